// QR Code and Micro QR through the engine's instance interface, on camera frames of the independent encoder's
// symbols: every strategy together, and each alone.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "decoders/integrated/core/api/property_id.h"
#include "decoders/integrated/integrated.h"
#include "decoders/integrated/matrix/qr/stages.h"
#include "support/frames.h"

namespace kestro {
namespace {

using Id = IntgPropertyId;

// Bit 1 is inverted QR Code and bit 3 is inverted Micro QR, as the masks in the inverted test
// show.
constexpr int32_t kAllQr = 15;  // QR Code and Micro QR, both reflectances
constexpr int32_t kMicroKind = 1;

// What the callback copies for one result. The -1 stored for a number that could not be had
// matches no expected value, so a failed query cannot pass as a read.
struct Read {
  int32_t modifier = 0;
  int32_t kind = -1;
  std::string data;
};

// Shared by the callback, which captures nothing, and by Decode, which clears it for each frame.
std::vector<Read> reads;

// Owns one engine handle per test and routes results from the callback through reads to
// ExpectOneRead. The frame size is fixed in SetUp, so the frames passed to Decode have to be of
// that size.
class QrReads : public testing::Test {
 protected:
  void SetUp() override {
    handle_ = IntgCreate();
    Set(Id::ImageWidth, kFrameWidth);
    Set(Id::ImageHeight, kFrameHeight);
    Set(Id::ImageStride, kFrameWidth);
    Set(Id::QrEnable, kAllQr);
    const PropertyValue::Callback read = [](int32_t handle, int32_t) {
      Read r;
      r.modifier = IntgGetNumber(handle, Id::ResultModifier).value_or(-1);
      r.kind = IntgGetNumber(handle, Id::ResultFlags).value_or(-1);
      std::array<uint8_t, 512> data{};
      PropertyValue out{std::span<uint8_t>(data)};
      if (IntgGetProperty(handle, Id::ResultData, out)) r.data = std::string(AsText(out.Bytes()));
      reads.push_back(r);
      return 1;
    };
    Set(Id::ResultCallback, PropertyValue(read));
  }
  void TearDown() override { IntgDestroy(handle_); }

  void Set(Id id, const PropertyValue& value) { ASSERT_TRUE(IntgSetProperty(handle_, id, value)); }

  // The pixels are set again for every call, so a test may change an option and decode the same
  // frame twice. A frame without a symbol still has to end as Finished.
  std::vector<Read> Decode(Image& frame) {
    reads.clear();
    Set(Id::ImagePixels, PropertyValue(frame.Pixels()));
    EXPECT_EQ(IntgDecode(handle_), IntgDecodeStatus::Finished);
    return reads;
  }

  // A second report of the same symbol counts as a failure. The assertion on the size leaves the
  // function before got[0] could be read from an empty list.
  void ExpectOneRead(Image& frame, const std::string& data, int32_t kind, const std::string& what) {
    const auto got = Decode(frame);
    ASSERT_EQ(got.size(), 1U) << what;
    EXPECT_EQ(got[0].data, data) << what;
    // A character, not the number 1: the modifier digit as it stands in the symbology identifier.
    EXPECT_EQ(got[0].modifier, '1') << what;
    EXPECT_EQ(got[0].kind, kind) << what;
  }

  IntgHandle handle_ = 0;
};

TEST_F(QrReads, SymbolsOfSeveralVersionsReadAtAnyTurn) {
  const std::vector<std::string> texts = {"HELLO", "Kestro reads QR Code 0123456789",
                                          std::string(120, 'q') + " the end of a long one"};
  for (const std::string& text : texts) {
    const Artwork artwork = Encode({.symbology = BARCODE_QRCODE, .data = text, .option1 = 2});
    for (const double angle : {0.0, 30.0, 90.0, 180.0, 250.0}) {
      Image frame = Photograph(artwork, {.moduleSize = 4.5, .angle = angle});
      ExpectOneRead(frame, text, 0, text.substr(0, 10) + " at " + std::to_string(angle));
    }
  }
}

// Each symbol is read with all kinds enabled and then refused with just its own bit cleared.
// Because the other three stay set, the refusal also shows that no other kind picks up an inverted
// symbol.
TEST_F(QrReads, InvertedSymbolsReadOnlyWithTheirBit) {
  struct Case {
    int symbology;
    int32_t kind;
    int32_t withoutItsBit;  // the option word with every other bit set
  };
  for (const Case c : {Case{BARCODE_QRCODE, 0, 0b1101}, Case{BARCODE_MICROQR, kMicroKind, 0b0111}}) {
    // The previous pass ended with a bit cleared; this makes both cases start from the same state.
    Set(Id::QrEnable, kAllQr);
    const Artwork artwork = Encode({.symbology = c.symbology, .data = "LIGHT ON DARK"});
    Image frame = Photograph(artwork, {.moduleSize = 5, .angle = 20, .inverted = true});
    ExpectOneRead(frame, "LIGHT ON DARK", c.kind, "inverted");
    Set(Id::QrEnable, c.withoutItsBit);
    EXPECT_TRUE(Decode(frame).empty());
  }
}

TEST_F(QrReads, MirroredSymbolReadsTransposed) {
  const Artwork artwork = Encode({.symbology = BARCODE_QRCODE, .data = "SEEN IN A MIRROR"});
  Image frame = Photograph(artwork, {.moduleSize = 5, .mirrored = true});
  ExpectOneRead(frame, "SEEN IN A MIRROR", 0, "mirrored");
}

// Version 2 at level H corrects up to 14 of its 44 codewords, and nine flipped modules can touch
// no more than nine.
TEST_F(QrReads, DamagedSymbolIsCorrectedToTheExactData) {
  const std::string text = "CORRECTED 2026";
  ModuleRows rows = EncodeModules({.symbology = BARCODE_QRCODE, .data = text, .option1 = 4, .option2 = 2});
  // A blot of 3 x 3 modules in the data area, away from the function patterns.
  for (int r = 12; r < 15; ++r) {
    for (int c = 12; c < 15; ++c) rows[r][c] = !rows[r][c];
  }
  Image frame = Photograph(DrawModules(rows), {.moduleSize = 5, .angle = 10});
  ExpectOneRead(frame, text, 0, "blotted");
}

// Covers each version with each level it offers, eight pairs in all, with data that the version's
// modes can hold.
TEST_F(QrReads, EveryMicroQrKindReadsInFourTurns) {
  struct Kind {
    int version;
    int level;
    std::string data;
  };
  const std::vector<Kind> kinds = {{1, 1, "12345"},   {2, 1, "AB12"},         {2, 2, "AB1"},        {3, 1, "MICRO 3L"},
                                   {3, 2, "MICRO3M"}, {4, 1, "Micro four L"}, {4, 2, "Micro four"}, {4, 3, "MICRO 4Q"}};
  for (const Kind& k : kinds) {
    const Artwork artwork =
        Encode({.symbology = BARCODE_MICROQR, .data = k.data, .option1 = k.level, .option2 = k.version});
    for (const double angle : {0.0, 90.0, 180.0, 270.0}) {
      // The offset of five degrees avoids exact right angles, which the sharp frames below cover
      // instead.
      Image frame = Photograph(artwork, {.moduleSize = 6, .angle = angle + 5});
      ExpectOneRead(frame, k.data, kMicroKind, "M" + std::to_string(k.version) + " at " + std::to_string(angle));
    }
  }
}

// As a screen or a file shows them: whole pixels a module, no blur, at the four right angles.
TEST_F(QrReads, SharpSymbolsReadAtEveryRightAngle) {
  // Runs 6 symbols at 9 module sizes in 4 turns, 216 frames. No level is given, so that choice is
  // left to the encoder.
  struct Case {
    int symbology;
    int version;
    std::string data;
    int32_t kind;
  };
  // Digits suit all four Micro QR versions, since M1 can hold nothing else. Version 7 is the first
  // QR Code version that carries version information.
  const Case cases[] = {
      {BARCODE_MICROQR, 1, "123", kMicroKind}, {BARCODE_MICROQR, 2, "123", kMicroKind},
      {BARCODE_MICROQR, 3, "123", kMicroKind}, {BARCODE_MICROQR, 4, "123", kMicroKind},
      {BARCODE_QRCODE, 1, "HELLO", 0},         {BARCODE_QRCODE, 7, "Kestro reads a sharp QR Code of version seven", 0}};
  for (const Case& c : cases) {
    const ModuleRows modules = EncodeModules({.symbology = c.symbology, .data = c.data, .option2 = c.version});
    // The sides range from 22 pixels, for the 11 modules of M1 at 2 pixels, to 450, for the 45
    // modules of version 7 at 10.
    for (const int moduleSize : {2, 3, 4, 5, 6, 7, 8, 9, 10}) {
      for (int turns = 0; turns < 4; ++turns) {
        Image frame = SharpFrame(modules, {.moduleSize = moduleSize, .quarterTurns = turns});
        ExpectOneRead(frame, c.data, c.kind,
                      std::string(c.kind == kMicroKind ? "M" : "version ") + std::to_string(c.version) + ", " +
                          std::to_string(moduleSize) + " px a module, " + std::to_string(turns) + " quarter turns");
      }
    }
  }
}

TEST_F(QrReads, BlankAndNoisyFramesGiveNothing) {
  Image blank = BlankFrame({.noise = 6});
  Develop(blank, {.noise = 6});
  EXPECT_TRUE(Decode(blank).empty());
}

// Each strategy of the driver on its own, since the others hide a dead one.
class QrStrategy : public QrReads {
 protected:
  // The choice of strategy is kept in the shared work space, not in the handle, so destroying the
  // handle would not undo it.
  void TearDown() override {
    IntgQrWorkSpace().strategies = kQrAllStrategies;
    QrReads::TearDown();
  }
};

// Each version is forced through option2, and the text is made longer with it: 56, 80 and 200
// filler characters.
TEST_F(QrStrategy, AlignmentTrackingReadsLargeSymbols) {
  IntgQrWorkSpace().strategies = kQrAlignment;
  for (const int version : {7, 10, 25}) {
    const std::string text = "Version " + std::to_string(version) + std::string(static_cast<size_t>(version) * 8, 'x');
    const Artwork artwork = Encode({.symbology = BARCODE_QRCODE, .data = text, .option1 = 1, .option2 = version});
    for (const double angle : {0.0, 20.0, 160.0}) {
      Image frame = Photograph(artwork, {.moduleSize = version == 25 ? 3.0 : 4.0, .angle = angle});
      ExpectOneRead(frame, text, 0, "version " + std::to_string(version) + " at " + std::to_string(angle));
    }
  }
}

// As a screen shows them: whole pixels a module, no blur, at the four right angles. A finder's cell is placed and
// measured from its reference point, three modules inside the pattern.
TEST_F(QrStrategy, AlignmentTrackingReadsSharpSymbolsAtEveryRightAngle) {
  IntgQrWorkSpace().strategies = kQrAlignment;
  // These versions are 45, 49 and 117 modules wide. At 4 pixels a module the largest takes 468
  // pixels.
  for (const int version : {7, 8, 25}) {
    const std::string text = "Version " + std::to_string(version) + std::string(static_cast<size_t>(version) * 8, 'x');
    const ModuleRows modules =
        EncodeModules({.symbology = BARCODE_QRCODE, .data = text, .option1 = 1, .option2 = version});
    for (const int moduleSize : {3, 4}) {
      for (int turns = 0; turns < 4; ++turns) {
        Image frame = SharpFrame(modules, {.moduleSize = moduleSize, .quarterTurns = turns});
        ExpectOneRead(frame, text, 0,
                      "version " + std::to_string(version) + ", " + std::to_string(moduleSize) + " px, " +
                          std::to_string(turns) + " turns");
      }
    }
  }
}

// The pattern holds no data, so painting it over costs no codeword. A failed read therefore points
// to the tracking and not to error correction.
TEST_F(QrStrategy, AlignmentTrackingGrowsIntoTheBlockOfAHiddenPattern) {
  IntgQrWorkSpace().strategies = kQrAlignment;
  const std::string text = "The middle alignment pattern is painted over";
  ModuleRows rows = EncodeModules({.symbology = BARCODE_QRCODE, .data = text, .option1 = 2, .option2 = 10});
  constexpr int kMiddle = 28;  // of version 10's alignment lines 6, 28, 50
  for (int r = kMiddle - 2; r <= kMiddle + 2; ++r) {
    for (int c = kMiddle - 2; c <= kMiddle + 2; ++c) rows[r][c] = false;
  }
  Image frame = Photograph(DrawModules(rows), {.moduleSize = 4, .angle = 15});
  ExpectOneRead(frame, text, 0, "hidden pattern");
}

// Four turns, each flat and with a tilt of 25 degrees, so the strategy has to cope with
// perspective as well as rotation.
TEST_F(QrStrategy, OutlineAndLatticeReadUndistortedSymbols) {
  IntgQrWorkSpace().strategies = kQrOutlineLattice;
  const std::string text = "Outline and lattice, version five";
  const Artwork artwork = Encode({.symbology = BARCODE_QRCODE, .data = text, .option1 = 2, .option2 = 5});
  for (const double angle : {0.0, 30.0, 90.0, 200.0}) {
    for (const double tilt : {0.0, 25.0}) {
      Image frame = Photograph(artwork, {.moduleSize = 4.5, .angle = angle, .tilt = tilt});
      ExpectOneRead(frame, text, 0, "at " + std::to_string(angle) + ", tilt " + std::to_string(tilt));
    }
  }
}

// One small symbol of 25 modules and one of 41 for each growth step, so that growth has to pass
// through different numbers of versions.
TEST_F(QrStrategy, GridGrowthReadsAloneAtEitherStep) {
  const std::string text = "GROWN A VERSION AT A TIME";
  for (const uint32_t strategy : {uint32_t{kQrGrowthByFour}, uint32_t{kQrGrowthByTwo}}) {
    IntgQrWorkSpace().strategies = strategy;
    for (const int version : {2, 6}) {
      const Artwork artwork = Encode({.symbology = BARCODE_QRCODE, .data = text, .option1 = 2, .option2 = version});
      for (const double angle : {0.0, 40.0, 270.0}) {
        Image frame = Photograph(artwork, {.moduleSize = 4.5, .angle = angle});
        ExpectOneRead(frame, text, 0,
                      "strategy " + std::to_string(strategy) + ", version " + std::to_string(version) + " at " +
                          std::to_string(angle));
      }
    }
  }
}

TEST_F(QrStrategy, AModuleRowTooFewIsRepairedOnlyWithTheSetting) {
  IntgQrWorkSpace().strategies = kQrGrowthByFour;
  const std::string text = "ONE ROW TOO FEW";
  // The row put back is a copy of its neighbour: a row of errors, which the highest level corrects.
  ModuleRows rows = EncodeModules({.symbology = BARCODE_QRCODE, .data = text, .option1 = 4, .option2 = 2});
  // The rows below close up, which leaves 24 rows against 25 columns and puts the bottom finder
  // one row too high.
  rows.erase(rows.begin() + 15);  // lost in printing, above the bottom finder
  Image frame = Photograph(DrawModules(rows), {.moduleSize = 5});
  EXPECT_TRUE(Decode(frame).empty());
  // Same frame and same strategy as the decode that found nothing, so the setting alone makes the
  // difference.
  Set(Id::QrUnevenModules, 1);
  ExpectOneRead(frame, text, 0, "repaired");
}

}  // namespace
}  // namespace kestro

namespace kestro {
namespace {

// The version words of ISO/IEC 18004 Annex D for versions 7 and 40, whole, with one and with two bits wrong: one
// wrong bit still names the version at distance 1, which the strategy accepts; two give distance 2, which it refuses.
TEST(QrVersionInformation, WordsReadToTheirVersionWithTheirDistance) {
  struct Case {
    uint32_t word;
    int version;
    int distance;
  };
  // The version is in the top six of 18 bits and the other twelve are check bits: 0x07C94 >> 12 is
  // 7 and 0x28C69 >> 12 is 40.
  constexpr uint32_t kVersion7 = 0x07C94, kVersion40 = 0x28C69;
  // The flips cover both parts of the word. 0x20000 hits the version bits, so the top six then
  // spell 39, yet the nearest valid word is still that of version 7; 0x00801 hits two check bits.
  const Case cases[] = {
      {kVersion7, 7, 0},           {kVersion7 ^ 0x00001, 7, 1}, {kVersion7 ^ 0x20000, 7, 1},
      {kVersion7 ^ 0x00801, 7, 2}, {kVersion40, 40, 0},         {kVersion40 ^ 0x00100, 40, 1},
  };
  for (const Case& c : cases) {
    // At distance 2 the version is still expected to be named. The function reports how far off
    // the word was, and acceptance is left to its caller.
    const IntgQrVersionRead read = IntgQrDecodeVersionBits(c.word);
    EXPECT_EQ(read.version, c.version) << std::hex << c.word;
    EXPECT_EQ(read.distance, c.distance) << std::hex << c.word;
  }
}

}  // namespace
}  // namespace kestro
