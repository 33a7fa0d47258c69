// Aztec Code through the engine's instance interface, on camera frames of the independent encoder's symbols.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "decoders/integrated/core/api/property_id.h"
#include "decoders/integrated/integrated.h"
#include "sim/picture.h"
#include "support/frames.h"

namespace kestro {
namespace {

using Id = IntgPropertyId;

constexpr int32_t kNormalPass = 1;  // bits of the option word
constexpr int32_t kInvertedPass = 2;

struct Read {
  std::string data;
  int32_t modifier = 0;
};

std::vector<Read> reads;

class AztecFrames : public testing::Test {
 protected:
  void SetUp() override {
    handle_ = IntgCreate();
    Set(Id::ImageWidth, kFrameWidth);
    Set(Id::ImageHeight, kFrameHeight);
    Set(Id::ImageStride, kFrameWidth);
    Set(Id::AztecEnable, kNormalPass);
    const PropertyValue::Callback read = [](int32_t handle, int32_t) {
      Read r;
      r.modifier = IntgGetNumber(handle, Id::ResultModifier).value_or(-1);
      std::array<uint8_t, 4096> data{};
      PropertyValue out{std::span<uint8_t>(data)};
      if (IntgGetProperty(handle, Id::ResultData, out)) r.data = std::string(AsText(out.Bytes()));
      reads.push_back(r);
      return 1;
    };
    Set(Id::ResultCallback, PropertyValue(read));
  }
  void TearDown() override { IntgDestroy(handle_); }

  void Set(Id id, const PropertyValue& value) { ASSERT_TRUE(IntgSetProperty(handle_, id, value)); }

  std::vector<Read> Decode(Image& frame) {
    reads.clear();
    Set(Id::ImagePixels, PropertyValue(frame.Pixels()));
    EXPECT_EQ(IntgDecode(handle_), IntgDecodeStatus::Finished);
    return reads;
  }

  IntgHandle handle_ = 0;
};

// option2 1..4 are compact symbols of that many layers, 5..36 full-range ones of option2 - 4 layers.
Artwork Aztec(const std::string& data, int size, int inputMode = DATA_MODE) {
  return Encode({.symbology = BARCODE_AZTEC, .data = data, .option2 = size, .inputMode = inputMode});
}

TEST_F(AztecFrames, CompactAndFullRangeSizesReadAtEveryTurn) {
  struct Case {
    int size;
    std::string data;
    double moduleSize;
  };
  const Case cases[] = {
      {1, "Compact 1", 6},
      {4, "Compact, four layers: Mixed text 0123456789", 5},
      {9, "Full range, five layers, with 8-bit codewords and the reference grid around the bullseye.", 4},
      {16, std::string(200, 'z') + "0123456789", 4},
  };
  for (const Case& c : cases) {
    const Artwork artwork = Aztec(c.data, c.size);
    for (const double angle : {0.0, 90.0, 180.0, 270.0, 20.0, 225.0}) {
      Image frame = Photograph(artwork, {.moduleSize = c.moduleSize, .angle = angle});
      const auto got = Decode(frame);
      ASSERT_EQ(got.size(), 1U) << "size " << c.size << ", " << angle << " degrees";
      EXPECT_EQ(got[0].data, c.data);
    }
  }
}

// As a screen or a file shows them: whole pixels a module, no blur, at the four right angles. On a full-range bullseye
// every run is one module; the first window of runs that passed the cuts lay about the first ring at three pixels a
// module, and the scan line gave up when its mode message did not read.
TEST_F(AztecFrames, SharpSymbolsReadAtEveryModuleSizeAndTurn) {
  struct Case {
    int size;
    std::string data;
    int smallestModule;
  };
  const Case cases[] = {
      {1, "Sharp 1", 2},
      {9, "A sharp full-range symbol of five layers, its reference grid round the bullseye.", 3},
      {20, "Sixteen layers", 3},
  };
  for (const Case& c : cases) {
    const ModuleRows modules = EncodeModules({.symbology = BARCODE_AZTEC, .data = c.data, .option2 = c.size});
    for (int moduleSize = c.smallestModule; moduleSize <= 8; ++moduleSize) {
      if (static_cast<int>(modules.size()) * moduleSize > kFrameHeight) break;
      for (int turns = 0; turns < 4; ++turns) {
        Image frame = SharpFrame(modules, {.moduleSize = moduleSize, .quarterTurns = turns});
        const auto got = Decode(frame);
        EXPECT_TRUE(got.size() == 1 && got[0].data == c.data)
            << "size " << c.size << ", " << moduleSize << " px a module, " << turns << " quarter turns";
      }
    }
  }
}

// Where the scan lines miss the one-module centre by half a module, the radial profiles see the light first ring
// over the centre; the third ring still gives the bullseye's square.
TEST_F(AztecFrames, ABullseyeMeasuredBesideItsCentreModuleReads) {
  const std::string data = "Compact, three layers, measured off its centre";
  const Artwork artwork = Aztec(data, 3);
  int read = 0;
  int tried = 0;
  for (const double moduleSize : {4.0, 4.3, 4.6, 5.0}) {
    for (int dx = 0; dx < 4; ++dx) {
      for (int dy = 0; dy < 4; ++dy) {
        Image frame = Photograph(artwork, {.moduleSize = moduleSize, .centre = {320 + dx, 240 + dy}, .blur = 0.8});
        const auto got = Decode(frame);
        ++tried;
        if (got.size() == 1 && got[0].data == data) ++read;
      }
    }
  }
  EXPECT_EQ(read, tried);
}

// The label leans away, so the modules shrink across the symbol; the anchors, snapped one by one from the bullseye
// outward, follow them where the bullseye's square alone would drift off the outer layers.
TEST_F(AztecFrames, ALeaningSymbolReadsThroughItsAnchors) {
  struct Case {
    int size;
    double tilt;
  };
  for (const Case c : {Case{4, 35}, Case{10, 30}, Case{14, 25}}) {
    const std::string data = "Leaning away by " + std::to_string(static_cast<int>(c.tilt)) + " degrees, " +
                             std::to_string(c.size) + " layers or sizes in";
    Image frame = Photograph(Aztec(data, c.size), {.moduleSize = 4.5, .angle = 15, .tilt = c.tilt});
    const auto got = Decode(frame);
    ASSERT_EQ(got.size(), 1U) << "size " << c.size;
    EXPECT_EQ(got[0].data, data);
  }
}

// Two pixels a module, blurred by 0.8 pixel: the rings beside the centre are too faint to cross the mid grey of the
// central samples, which the diagonal cut of a larger bullseye uses; 18 of these 24 turns read with that threshold.
TEST_F(AztecFrames, SmallBlurredBullseyesAreCutBetweenTheirTurningPoints) {
  const std::string data = "Small modules, 2 layers";
  const Artwork artwork = Aztec(data, 2);
  int read = 0;
  for (int turn = 0; turn < 24; ++turn) {
    Image frame = Photograph(artwork, {.moduleSize = 2.0, .angle = 15.0 * turn + 1, .blur = 0.8, .noise = 2});
    const auto got = Decode(frame);
    if (got.size() == 1 && got[0].data == data) ++read;
  }
  EXPECT_GE(read, 22);
}

// At two or three pixels a module a centre placed a pixel or two off puts the diagonal cuts beside the bullseye.
TEST_F(AztecFrames, SmallModulesReadAtEveryTurn) {
  const std::string data = "Small modules, 2 layers";
  const Artwork artwork = Aztec(data, 2);
  for (const double moduleSize : {2.5, 3.0}) {
    for (const double angle : {0.0, 30.0, 45.0, 100.0}) {
      Image frame = Photograph(artwork, {.moduleSize = moduleSize, .angle = angle, .blur = 0.5});
      const auto got = Decode(frame);
      ASSERT_EQ(got.size(), 1U) << moduleSize << " pixels a module, " << angle << " degrees";
      EXPECT_EQ(got[0].data, data);
    }
  }
}

// Blurred by half a module, the one-module centre fades into the light ring about it: the scan line sees eight
// alternating edges, of which only the inner six, about one wide centre run, are a bullseye's.
TEST_F(AztecFrames, ABullseyeWhoseCentreModuleBlurredAwayReads) {
  const std::string data = "Blurred until the centre module is gone";
  const Artwork artwork = Aztec(data, 4);
  struct Case {
    double moduleSize;
    double angle;
  };
  // At 5.5 pixels and 30, 45 or 150 degrees three light modules of the mode message, each between dark ones, blur to
  // within a few grey levels of the bullseye's threshold and take the message one error past its correction.
  const Case cases[] = {{5.5, 15}, {5.5, 60}, {6.3, 60}, {6.3, 105}, {6.3, 150}};
  for (const Case c : cases) {
    Image frame = Photograph(artwork, {.moduleSize = c.moduleSize, .angle = c.angle, .blur = 0.52 * c.moduleSize});
    const auto got = Decode(frame);
    ASSERT_EQ(got.size(), 1U) << c.moduleSize << " pixels a module, " << c.angle << " degrees";
    EXPECT_EQ(got[0].data, data);
  }
}

TEST_F(AztecFrames, MirroredAndLightOnDarkSymbolsRead) {
  const Artwork artwork = Aztec("Seen from behind", 2);
  Image mirrored = Photograph(artwork, {.moduleSize = 5, .angle = 30, .mirrored = true});
  auto got = Decode(mirrored);
  ASSERT_EQ(got.size(), 1U);
  EXPECT_EQ(got[0].data, "Seen from behind");

  Image inverted = Photograph(Aztec("Light on dark", 2), {.moduleSize = 5, .angle = 10, .inverted = true});
  EXPECT_TRUE(Decode(inverted).empty());
  Set(Id::AztecEnable, kNormalPass | kInvertedPass);
  got = Decode(inverted);
  ASSERT_EQ(got.size(), 1U);
  EXPECT_EQ(got[0].data, "Light on dark");
}

// A photographed light-on-dark symbol on the contrast-stretched copy of its frame: the dark modules keep little but
// their noise, so the anchors round the bullseye find its edges only when every module of a patch away from its mid
// grey takes a side.
TEST_F(AztecFrames, AStretchedLightOnDarkPhotographReads) {
  Set(Id::AztecEnable, kNormalPass | kInvertedPass);
  Set(Id::ContrastStretch, 1);
  Image frame = LoadPicture(KESTRO_PICTURES "/aztec-light-on-dark.png");
  const auto got = Decode(frame);
  ASSERT_EQ(got.size(), 1U);
  EXPECT_EQ(got[0].data, "Light on dark");
}

TEST_F(AztecFrames, BinaryDataEndingInAllOnesKeepsItsLastByte) {
  const std::string data = "Bytes \x80\x81\xfe\xff";
  Image frame = Photograph(Aztec(data, 7), {.moduleSize = 5});
  const auto got = Decode(frame);
  ASSERT_EQ(got.size(), 1U);
  EXPECT_EQ(got[0].data, data);
}

TEST_F(AztecFrames, DamageWithinTheCorrectionGivesTheExactData) {
  const std::string data = "Aztec symbol with a blot on it";
  const Shot shot{.moduleSize = 5, .angle = 15};
  Image frame = BlankFrame(shot);
  Paint(frame, Aztec(data, 6), shot);
  for (int y = shot.centre.y + 30; y < shot.centre.y + 45; ++y) {
    for (int x = shot.centre.x - 40; x < shot.centre.x - 20; ++x) frame.At(x, y) = 220;
  }
  Develop(frame, shot);
  const auto got = Decode(frame);
  ASSERT_EQ(got.size(), 1U);
  EXPECT_EQ(got[0].data, data);
}

// At seven to nine pixels a module the radial profiles' square of the third ring lies too far off for the anchors to
// recover; the corners of the first three rings, each sought where the previous ring puts it, place the symbol.
TEST_F(AztecFrames, LargeModulesArePlacedByTheCornersOfTheBullseyesRings) {
  struct Case {
    int size;
    double moduleSize;
  };
  for (const Case c : {Case{2, 7}, Case{4, 9}, Case{9, 9}}) {
    const std::string data = "Large modules " + std::to_string(c.size);
    Image frame = Photograph(Aztec(data, c.size), {.moduleSize = c.moduleSize, .angle = 17});
    const auto got = Decode(frame);
    ASSERT_EQ(got.size(), 1U) << "size " << c.size << ", " << c.moduleSize << " pixels a module";
    EXPECT_EQ(got[0].data, data);
  }
}

// A shadow over a third of the symbol: its codewords all read dark against the bullseye's threshold, too many to
// correct. The second reading decides each module against its neighbours, block by block between the reference-grid
// lines (one block round the core of a compact symbol), and reads the layers from those decisions.
TEST_F(AztecFrames, AShadowedSymbolReadsFromItsModulesDecidedAgainstTheirNeighbours) {
  // A compact symbol, and full-range ones whose outer blocks start at the last grid line (4 layers) or, with the edge
  // within 5 modules of that line, take it in (5 layers).
  for (const int size : {4, 8, 9}) {
    const std::string data = "Shadowed symbol of size " + std::to_string(size) + " with text enough to fill it up";
    const Shot shot{.moduleSize = 4, .angle = 10};
    Image frame = BlankFrame(shot);
    Paint(frame, Aztec(data, size), shot);
    constexpr int kShadowFrom = 6;  // modules right of the centre
    constexpr double kShadowLight = 0.25;
    for (int y = 0; y < kFrameHeight; ++y) {
      for (int x = shot.centre.x + kShadowFrom * 4; x < kFrameWidth; ++x) {
        frame.At(x, y) = static_cast<uint8_t>(frame.At(x, y) * kShadowLight);
      }
    }
    Develop(frame, shot);
    const auto got = Decode(frame);
    EXPECT_EQ(got.size(), 1U) << "size " << size;
    if (got.size() == 1) {
      EXPECT_EQ(got[0].data, data);
    }
  }
}

}  // namespace
}  // namespace kestro
