// Han Xin Code through the engine's instance interface, on camera frames of the independent encoder's symbols.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "decoders/integrated/core/api/property_id.h"
#include "decoders/integrated/integrated.h"
#include "support/frames.h"

namespace kestro {
namespace {

using Id = IntgPropertyId;

constexpr int32_t kNormalPass = 1;  // bits of the option word
constexpr int32_t kInvertedPass = 2;

struct Read {
  std::string data;
  int32_t quality = 0;
};

std::vector<Read> reads;

class HanXinFrames : public testing::Test {
 protected:
  void SetUp() override {
    handle_ = IntgCreate();
    Set(Id::ImageWidth, kFrameWidth);
    Set(Id::ImageHeight, kFrameHeight);
    Set(Id::ImageStride, kFrameWidth);
    Set(Id::HanXinEnable, kNormalPass);
    const PropertyValue::Callback read = [](int32_t handle, int32_t) {
      Read r;
      r.quality = IntgGetNumber(handle, Id::ResultQuality).value_or(-1);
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

Artwork HanXin(const std::string& data, int version, int level = 2) {
  return Encode({.symbology = BARCODE_HANXIN, .data = data, .option1 = level, .option2 = version});
}

TEST_F(HanXinFrames, ReadsEverySizeAtEveryTurn) {
  struct Case {
    int version;
    std::string data;
    double moduleSize;
  };
  const Case cases[] = {
      {1, "Han Xin 1", 6},
      {4, "0123456789012345678901234567890123456789", 5},
      {11, "Mixed Text 0123 and punctuation: every version reads.", 4},
      {24, std::string(300, 'Q'), 3},
  };
  for (const Case& c : cases) {
    const Artwork artwork = HanXin(c.data, c.version);
    for (const double angle : {0.0, 90.0, 180.0, 270.0, 30.0, 200.0}) {
      Image frame = Photograph(artwork, {.moduleSize = c.moduleSize, .angle = angle});
      const auto got = Decode(frame);
      ASSERT_EQ(got.size(), 1U) << "version " << c.version << ", " << angle << " degrees";
      EXPECT_EQ(got[0].data, c.data);
    }
  }
}

// Frames in which the finder square's outline gives module vectors a tenth or so too short: dark modules that lost a
// pixel on every side (thin ink), and heavy blur at small modules. Without measuring the origin and the vectors again
// from the finder's outer sides 12 and 14 of them read.
TEST_F(HanXinFrames, FindersWithMisleadingSquaresReadFromTheirOuterSides) {
  struct Case {
    double moduleSize;
    double blur;
    bool thinInk;
    int leastRead;  // of 16 turns
  };
  const Case cases[] = {{8, 0.9, true, 15}, {4.5, 2.1, false, 15}};
  const std::string data = "The finder square misleads";
  const Artwork artwork = HanXin(data, 7);
  for (const Case& c : cases) {
    int read = 0;
    for (int turn = 0; turn < 16; ++turn) {
      const Shot shot{
          .moduleSize = c.moduleSize, .angle = 22.5 * turn + 3, .blur = c.blur, .noise = 2, .ink = 80, .paper = 170};
      Image frame = BlankFrame(shot);
      Paint(frame, artwork, shot);
      if (c.thinInk) {
        const Image printed = frame;
        for (int y = 1; y + 1 < frame.Height(); ++y) {
          for (int x = 1; x + 1 < frame.Width(); ++x) {
            uint8_t lightest = 0;
            for (int dy = -1; dy <= 1; ++dy) {
              for (int dx = -1; dx <= 1; ++dx) lightest = std::max(lightest, printed.At(x + dx, y + dy));
            }
            frame.At(x, y) = lightest;
          }
        }
      }
      Develop(frame, shot);
      const auto got = Decode(frame);
      if (got.size() == 1 && got[0].data == data) ++read;
    }
    EXPECT_GE(read, c.leastRead) << c.moduleSize << " px a module, blur " << c.blur;
  }
}

TEST_F(HanXinFrames, LightOnDarkReadsInTheInvertedPassOnly) {
  const Artwork artwork = HanXin("Inverted", 3);
  Image frame = Photograph(artwork, {.moduleSize = 5, .angle = 20, .inverted = true});
  EXPECT_TRUE(Decode(frame).empty());
  Set(Id::HanXinEnable, kNormalPass | kInvertedPass);
  const auto got = Decode(frame);
  ASSERT_EQ(got.size(), 1U);
  EXPECT_EQ(got[0].data, "Inverted");
}

TEST_F(HanXinFrames, DamageWithinTheCorrectionGivesTheExactData) {
  const std::string data = "Damaged but corrected, level four";
  const Artwork artwork = HanXin(data, 8, 4);
  const Shot shot{.moduleSize = 5, .angle = 10};
  Image frame = BlankFrame(shot);
  Paint(frame, artwork, shot);
  // A blot of some 4 x 4 modules in the data area, right of the symbol's centre.
  const Point centre = shot.centre;
  for (int y = centre.y - 10; y < centre.y + 10; ++y) {
    for (int x = centre.x + 10; x < centre.x + 30; ++x) frame.At(x, y) = 30;
  }
  Develop(frame, shot);
  const auto got = Decode(frame);
  ASSERT_EQ(got.size(), 1U);
  EXPECT_EQ(got[0].data, data);
  EXPECT_LT(got[0].quality, 100);
}

// As a screen or a file shows it: every module a square of whole pixels, edges one pixel wide. Edge points of the
// lattice that took the sample nearest the threshold moved a quarter module toward the dark side, and the lattice
// grew past the symbol.
TEST_F(HanXinFrames, SharpSymbolsReadAtEveryModuleSizeAndTurn) {
  struct Case {
    int version;
    std::string data;
  };
  const Case cases[] = {{1, "Hello HX"}, {9, "A sharp Han Xin symbol of version nine, 39 modules a side"}};
  for (const Case& c : cases) {
    const ModuleRows modules = EncodeModules({.symbology = BARCODE_HANXIN, .data = c.data, .option2 = c.version});
    for (int moduleSize = 2; moduleSize <= 8; ++moduleSize) {
      for (int turns = 0; turns < 4; ++turns) {
        Image frame = SharpFrame(modules, {.moduleSize = moduleSize, .quarterTurns = turns});
        const auto got = Decode(frame);
        EXPECT_TRUE(got.size() == 1 && got[0].data == c.data)
            << "version " << c.version << ", " << moduleSize << " px a module, " << turns << " quarter turns";
      }
    }
  }
}

TEST_F(HanXinFrames, NothingIsReadWhereThereIsNoSymbol) {
  Image frame = Photograph(Encode({.symbology = BARCODE_QRCODE, .data = "Not Han Xin"}), {.moduleSize = 5});
  EXPECT_TRUE(Decode(frame).empty());
  Image blank = BlankFrame();
  Develop(blank, {});
  EXPECT_TRUE(Decode(blank).empty());
}

}  // namespace
}  // namespace kestro
