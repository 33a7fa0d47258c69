// QR Code and Micro QR through the engine's instance interface, on camera frames of the independent encoder's
// symbols; and the data segments from hand-made bit streams.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "decoders/integrated/core/api/property_id.h"
#include "decoders/integrated/core/image/image.h"
#include "decoders/integrated/core/matrix/lattice_map.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/integrated.h"
#include "decoders/integrated/matrix/qr/stages.h"
#include "decoders/symbology/qr/format.h"
#include "decoders/symbology/qr/placement.h"
#include "support/frames.h"

namespace kestro {
namespace {

using Id = IntgPropertyId;

// Four option bits, one for each pairing of symbol kind and reflectance. Bit 0 by itself leaves
// dark-on-light QR Code, the state the inverted test falls back to.
constexpr int32_t kAllQr = 15;  // QR Code and Micro QR, both reflectances
// The value ResultFlags must hold for a Micro QR read; tests of the full-size code expect 0.
constexpr int32_t kMicroKind = 1;

// A result copied out of the engine while its callback runs. A number the engine does not give
// becomes -1 and data it does not give stays empty, so either shows up as a mismatch in
// ExpectOneRead.
struct Read {
  int32_t modifier = 0;
  int32_t kind = -1;
  std::string data;
};

// Kept at namespace scope because the callback is a lambda without captures and cannot reach the
// fixture.
std::vector<Read> reads;

// Each test gets its own engine instance, set up for one frame size with all QR kinds enabled.
// Results arrive through the callback, not from IntgDecode: the callback appends to reads, and
// Decode hands the test a copy. Options changed with Set go away with the handle in TearDown.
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
      // Large enough for the longest text used here, version 25 with 10 + 200 = 210 bytes.
      std::array<uint8_t, 512> data{};
      PropertyValue out{std::span<uint8_t>(data)};
      if (IntgGetProperty(handle, Id::ResultData, out)) r.data = std::string(AsText(out.Bytes()));
      reads.push_back(r);
      return 1;
    };
    Set(Id::ResultCallback, PropertyValue(read));
  }
  void TearDown() override { IntgDestroy(handle_); }

  // ASSERT_TRUE returns from this helper and not from the test, so a refused property is reported
  // as a failure while the caller runs on.
  void Set(Id id, const PropertyValue& value) { ASSERT_TRUE(IntgSetProperty(handle_, id, value)); }

  // Empties reads first, so the returned list belongs to this frame alone and one handle can
  // decode many frames in a row. Finished is expected even when the frame holds no symbol; an
  // empty list is what says that nothing was read.
  std::vector<Read> Decode(Image& frame) {
    reads.clear();
    Set(Id::ImagePixels, PropertyValue(frame.Pixels()));
    EXPECT_EQ(IntgDecode(handle_), IntgDecodeStatus::Finished);
    return reads;
  }

  // Asks for exactly one result, so a symbol reported twice, or by two strategies, fails as surely
  // as one that is missed. The size is asserted before got[0] is touched.
  void ExpectOneRead(Image& frame, const std::string& data, int32_t kind, const std::string& what) {
    const auto got = Decode(frame);
    ASSERT_EQ(got.size(), 1U) << what;
    EXPECT_EQ(got[0].data, data) << what;
    // The modifier is compared as a character, 49 and not 1. It is the digit that follows ]Q in
    // the symbology identifier, and 1 stands for a Model 2 symbol without ECI or FNC1.
    EXPECT_EQ(got[0].modifier, '1') << what;
    EXPECT_EQ(got[0].kind, kind) << what;
  }

  IntgHandle handle_ = 0;
};

// No option2 is given, so the encoder picks the version from the text: 5, 31 and 142 characters
// lead to symbols of different sizes. Each is shot at right angles and at slanted ones.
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

TEST_F(QrReads, InvertedSymbolsReadOnlyWithTheirBit) {
  const Artwork artwork = Encode({.symbology = BARCODE_QRCODE, .data = "LIGHT ON DARK"});
  Image frame = Photograph(artwork, {.moduleSize = 5, .angle = 20, .inverted = true});
  ExpectOneRead(frame, "LIGHT ON DARK", 0, "inverted");
  // Keeps bit 0 and drops the other three. The frame and the handle stay the same, so the empty
  // result comes from the option and not from the picture.
  Set(Id::QrEnable, 1);
  EXPECT_TRUE(Decode(frame).empty());
}

// The text and the kind must be those of an unmirrored symbol; the reflection leaves no trace in
// the result.
TEST_F(QrReads, MirroredSymbolReadsTransposed) {
  const Artwork artwork = Encode({.symbology = BARCODE_QRCODE, .data = "SEEN IN A MIRROR"});
  Image frame = Photograph(artwork, {.moduleSize = 5, .mirrored = true});
  ExpectOneRead(frame, "SEEN IN A MIRROR", 0, "mirrored");
}

// Level 4 is H. A version 2-H symbol has 28 check words among its 44 and can correct 14 wrong
// ones; nine damaged modules spoil nine words at most, so the exact text must come back.
TEST_F(QrReads, DamagedSymbolIsCorrectedToTheExactData) {
  const std::string text = "CORRECTED 2026";
  ModuleRows rows = EncodeModules({.symbology = BARCODE_QRCODE, .data = text, .option1 = 4, .option2 = 2});
  // A blot of 3 x 3 modules in the data area, away from the function patterns.
  for (int r = 12; r < 15; ++r) {
    // Flipping, unlike painting, makes each of the nine modules wrong whatever its colour was.
    // Rows and columns 12 to 14 stay clear of the alignment pattern, which covers 16 to 20 in
    // version 2.
    for (int c = 12; c < 15; ++c) rows[r][c] = !rows[r][c];
  }
  Image frame = Photograph(DrawModules(rows), {.moduleSize = 5, .angle = 10});
  ExpectOneRead(frame, text, 0, "blotted");
}

// The eight entries are the version and level pairs that Micro QR defines. The data follows what
// each version can carry: digits alone in M1, the alphanumeric set from M2, lower-case letters
// from M3 up.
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
      // The five extra degrees keep the module edges off the pixel grid, so the shots are at 5,
      // 95, 185 and 275 degrees. The failure message names the angle without them.
      Image frame = Photograph(artwork, {.moduleSize = 6, .angle = angle + 5});
      ExpectOneRead(frame, k.data, kMicroKind, "M" + std::to_string(k.version) + " at " + std::to_string(angle));
    }
  }
}

TEST_F(QrReads, BlankAndNoisyFramesGiveNothing) {
  Image blank = BlankFrame({.noise = 6});
  Develop(blank, {.noise = 6});
  EXPECT_TRUE(Decode(blank).empty());
}

// Bit streams written by hand, decoded by the segment reader.
class QrSegments : public testing::Test {
 protected:
  // The settings belong to the engine as a whole and not to an instance. Tests below change them,
  // so each test starts by putting both back to 0.
  void SetUp() override {
    IntgEngineSettings()[IntgSetting::EciTransmission] = 0;
    IntgEngineSettings()[IntgSetting::MisencodedReports] = 0;
  }

  // fields: {value, bits}
  std::string Decode(std::initializer_list<std::pair<uint32_t, int>> fields, int version = 1) {
    // Packs the fields one after another, highest bit first, and runs the segment reader on the
    // shared work space without image or matrix. The fields {4, 4}, {5, 8}, {'A', 8} become the
    // bytes 0x40, 0x54, 0x10.
    IntgQrWork& work = IntgQrWorkSpace();
    // Bits are ORed in below, so whatever an earlier stream left would show through.
    work.data.fill(0);
    int bit = 0;
    for (const auto& [value, bits] : fields) {
      for (int k = bits - 1; k >= 0; --k, ++bit) {
        if ((value >> k) & 1) work.data[bit >> 3] |= static_cast<uint8_t>(0x80 >> (bit & 7));
      }
    }
    // Rounded up to whole bytes, as a symbol carries whole codewords: 20 bits become 24, and the
    // four added bits are zero.
    work.dataBits = (bit + 7) / 8 * 8;
    // The version sets the width of the count fields. For versions 1 to 9 these are 10 bits for
    // digits, 9 for alphanumeric and 8 for bytes, the widths the tests write out.
    work.version = version;
    // Model 2 gives identifiers from ]Q1 up; a Model 1 symbol would give ]Q0.
    work.model = 2;
    IntgQrDecodeSegments(work);
    return std::string(reinterpret_cast<const char*>(work.text.bytes.data()), static_cast<size_t>(work.text.length));
  }
};

// The four-bit mode indicators that open a segment.
constexpr uint32_t kNumeric = 1, kAlpha = 2, kByte = 4, kFnc1First = 5, kEci = 7, kFnc1Second = 9;
constexpr uint32_t kPercent = 38;  // in the alphanumeric set

// Alphanumeric characters travel in pairs as 45 times the first plus the second, in 11 bits, and a
// last odd one in 6. A is 10 and B is 11, so A% is 488 and %B is 1721. The doubled percent sign is
// split over two pairs here, so it has to be recognised across the pair boundary.
TEST_F(QrSegments, PercentSignsAfterFnc1) {
  // A, %, %, B: a percent sign; A, %, B: a field separator.
  EXPECT_EQ(Decode({{kFnc1First, 4}, {kAlpha, 4}, {4, 9}, {10 * 45 + kPercent, 11}, {kPercent * 45 + 11, 11}}),
            "]Q3A%B");
  // The expected literal is cut after \x1D because B is a hexadecimal digit and would otherwise be
  // taken into the escape.
  EXPECT_EQ(Decode({{kFnc1First, 4}, {kAlpha, 4}, {3, 9}, {10 * 45 + kPercent, 11}, {11, 6}}),
            "]Q3A\x1D"
            "B");
  // The rule holds after FNC1 in second position too.
  EXPECT_EQ(Decode({{kFnc1Second, 4}, {37, 8}, {kAlpha, 4}, {3, 9}, {10 * 45 + kPercent, 11}, {11, 6}}),
            "]Q537A\x1D"
            "B");
  // Without FNC1 the characters are copied.
  EXPECT_EQ(Decode({{kAlpha, 4}, {2, 9}, {10 * 45 + kPercent, 11}}), "]Q1A%");
}

// One stream, an ECI 26 followed by a single backslash, under three settings. With 0 the ECI is
// sent as a backslash and six digits and a data backslash stays single; with 1 the data backslash
// is doubled, so it cannot be mistaken for an escape; with 2 no escape is sent and the modifier
// drops from 2 to 1.
TEST_F(QrSegments, EciEscapesFollowTheSetting) {
  const auto eciAndBackslash = [&] { return Decode({{kEci, 4}, {26, 8}, {kByte, 4}, {1, 8}, {'\\', 8}}); };
  EXPECT_EQ(eciAndBackslash(), "]Q2\\000026\\");
  IntgEngineSettings()[IntgSetting::EciTransmission] = 1;
  EXPECT_EQ(eciAndBackslash(), "]Q2\\000026\\\\");
  IntgEngineSettings()[IntgSetting::EciTransmission] = 2;
  EXPECT_EQ(eciAndBackslash(), "]Q1\\");
}

TEST_F(QrSegments, SegmentsThatCannotBeInTheSymbolAreMisencoded) {
  // A count beyond the bits that remain, an alphanumeric value past the set, digits that are no digits.
  EXPECT_EQ(Decode({{kByte, 4}, {5, 8}, {'A', 8}}), "");
  // The alphanumeric set ends at 44, yet six bits can hold up to 63.
  EXPECT_EQ(Decode({{kAlpha, 4}, {1, 9}, {45, 6}}), "");
  // Three digits reach 999 at most, while ten bits can hold up to 1023.
  EXPECT_EQ(Decode({{kNumeric, 4}, {3, 10}, {1000, 10}}), "");
  // With bit 14 set, the stream that gave an empty text above gives a message in its place, still
  // behind the identifier.
  IntgEngineSettings()[IntgSetting::MisencodedReports] = 1 << 14;
  EXPECT_EQ(Decode({{kByte, 4}, {5, 8}, {'A', 8}}), "]Q1MISENCODED SYMBOL");
  // A stream may end without its terminator.
  EXPECT_EQ(Decode({{kNumeric, 4}, {2, 10}, {42, 7}}), "]Q142");
}

}  // namespace
}  // namespace kestro

namespace kestro {
namespace {

// Each strategy of the driver on its own, since the others hide a dead one.
class QrStrategy : public QrReads {
 protected:
  // The strategies live in the shared work space and outlast the handle. Without this reset the
  // tests that follow would run with the last strategy chosen here.
  void TearDown() override {
    IntgQrWorkSpace().strategies = kQrAllStrategies;
    QrReads::TearDown();
  }
};

// From version 7 on a symbol has several alignment patterns, which gives this strategy points to
// track across the symbol. The text grows with the version, from 65 to 210 characters.
TEST_F(QrStrategy, AlignmentTrackingReadsLargeSymbols) {
  IntgQrWorkSpace().strategies = kQrAlignment;
  for (const int version : {7, 10, 25}) {
    const std::string text = "Version " + std::to_string(version) + std::string(static_cast<size_t>(version) * 8, 'x');
    const Artwork artwork = Encode({.symbology = BARCODE_QRCODE, .data = text, .option1 = 1, .option2 = version});
    for (const double angle : {0.0, 20.0, 160.0}) {
      // Version 25 is 117 modules wide: 351 pixels at 3 a module, where 4 would take 468.
      Image frame = Photograph(artwork, {.moduleSize = version == 25 ? 3.0 : 4.0, .angle = angle});
      ExpectOneRead(frame, text, 0, "version " + std::to_string(version) + " at " + std::to_string(angle));
    }
  }
}

// The 25 painted modules are the alignment pattern itself and carry no data, so no codeword is
// damaged. What is tested is whether the grid can be carried through the middle without its
// reference point.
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

// The tilted shots add perspective to the rotation, so the four corners no longer form a square.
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

// Versions 2 and 6 are 25 and 41 modules wide, so growth has to stop at different sizes. Each of
// the two steps must get there without the other, which is why the strategy is set inside the
// loop.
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
  // Leaves 24 rows of 25 columns. Everything below moves up by one row, the alignment pattern and
  // the bottom finder included.
  rows.erase(rows.begin() + 15);  // lost in printing, above the bottom finder
  Image frame = Photograph(DrawModules(rows), {.moduleSize = 5});
  EXPECT_TRUE(Decode(frame).empty());
  // The setting was left untouched for the decode above, so the pair of results shows that it is
  // off unless asked for.
  Set(Id::QrUnevenModules, 1);
  ExpectOneRead(frame, text, 0, "repaired");
}

// Where a point of the artwork (its own pixels) lands in the frame of an untilted, unmirrored shot, 20.12.
IntgPoint InFrame(const Artwork& artwork, const Shot& shot, double x, double y) {
  // Artwork pixels for each frame pixel. With 10 artwork pixels a module and a module size of 5 it
  // is 2, and a point 100 pixels from the artwork's centre lands 50 from the shot's centre.
  const double scale = artwork.pixelsPerModule / shot.moduleSize;
  const double across = (x - artwork.image.Width() / 2.0) / scale;
  const double down = (y - artwork.image.Height() / 2.0) / scale;
  const double radians = shot.angle * std::numbers::pi / 180;
  // With y pointing down, a positive angle turns the point clockwise as seen in the frame.
  const double fx = shot.centre.x + across * std::cos(radians) - down * std::sin(radians);
  const double fy = shot.centre.y + across * std::sin(radians) + down * std::cos(radians);
  // Twelve fraction bits: 100.5 becomes 411648.
  return {static_cast<int32_t>(std::lround(fx * 4096)), static_cast<int32_t>(std::lround(fy * 4096))};
}

// Calls the regridding stage directly, without an engine handle, so the test fills in the work
// fields that stage needs. Version 5 is 37 modules wide; the guesses 33 and 41 are versions 4 and
// 6, one too small and one too large.
TEST(QrRegrid, ASizeOffByOneVersionIsCorrectedFromTheTimingPatterns) {
  const std::string text = "Re-gridded from its timing patterns";
  const Artwork artwork = Encode({.symbology = BARCODE_QRCODE, .data = text, .option1 = 2, .option2 = 5});
  const Shot shot{.moduleSize = 5, .angle = 12};
  Image frame = Photograph(artwork, shot);
  const ImageDescriptor image = IntgWholeImage(frame.Pixels().data(), kFrameWidth, kFrameHeight, kFrameWidth);
  const double w = artwork.image.Width();
  const double h = artwork.image.Height();
  // The corners run from the artwork's top left to top right, bottom right and bottom left, and
  // the lattice depends on that order.
  const std::array<IntgPoint, 4> quad{InFrame(artwork, shot, 0, 0), InFrame(artwork, shot, w, 0),
                                      InFrame(artwork, shot, w, h), InFrame(artwork, shot, 0, h)};
  for (const int guess : {33, 41}) {
    IntgQrWork& work = IntgQrWorkSpace();
    // The work space holds the address, so image has to stay alive through the decode.
    work.image = &image;
    work.inverted = false;
    work.rotateA = 0;  // the lattice strategy reads its matrix unturned
    work.rotateB = 0;
    work.size = guess;
    // Two steps for each module of the guessed size, 66 for 33 and 82 for 41. The quad is exact,
    // so the step count is the sole thing that is wrong.
    IntgLatticeMap lattice{.stepsAlongV = 2 * guess, .stepsAlongU = 2 * guess, .quad = *IntgLatticeOffset(quad)};
    ASSERT_TRUE(IntgLatticeVectorMean(lattice));
    const auto size = IntgQrRegridAndDecode(work, lattice);
    ASSERT_TRUE(size.has_value()) << "from " << guess;
    EXPECT_EQ(*size, 37);
    // The first three bytes are the symbology identifier and are left out of the comparison.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&work.text.bytes[3]), work.text.length - 3), text);
  }
}

// No available encoder makes the original QR Code, Model 1: a small one of our own, digits only.
class Model1Encoder {
 public:
  // The module matrix of a symbol of `version` holding `digits` at a level given by its format value.
  static void Encode(IntgQrWork& work, int version, int levelBits, int mask, const std::string& digits) {
    // Format information numbers the levels M, L, H, Q from 0 to 3, not by strength.
    const qr::Level level = std::array{qr::Level::M, qr::Level::L, qr::Level::H, qr::Level::Q}[levelBits];
    const qr::BlockLayout layout = *qr::BlocksOf(qr::Model::One, version, level);
    // All blocks take the same number of data words, so dataWords must divide evenly by blocks.
    const int k = layout.dataWords / layout.blocks;
    // Four leading bits that the corner pattern takes, then mode, count, digits and the terminator.
    std::vector<bool> bits(4, false);
    const auto put = [&](uint32_t v, int n) {
      for (int i = n - 1; i >= 0; --i) bits.push_back(((v >> i) & 1) != 0);
    };
    put(1, 4);
    put(static_cast<uint32_t>(digits.size()), 10);
    for (size_t i = 0; i < digits.size(); i += 3) {
      const std::string group = digits.substr(i, 3);
      // Groups of three, two and one digits take 10, 7 and 4 bits. 01234567891 is put as 12, 345,
      // 678 and 91; the fixed width of a group is what lets the reader restore the leading zero.
      put(static_cast<uint32_t>(std::stoi(group)), std::array{0, 4, 7, 10}[group.size()]);
    }
    put(0, 4);
    std::vector<int32_t> data(static_cast<size_t>(layout.dataWords));
    for (size_t i = 0; i < data.size() * 8; ++i) {
      // Past the terminator the bits come from 0xEC and 0x11 in turn, picked by their place in the
      // word. They belong to the data that the check words cover.
      const bool b = i < bits.size() ? bits[i] : ((i - bits.size()) / 8 % 2 == 0 ? 0xEC : 0x11) >> (7 - i % 8) & 1;
      data[i / 8] = data[i / 8] << 1 | (b ? 1 : 0);
    }
    std::vector<int32_t> words = data;
    for (int b = 0; b < layout.blocks; ++b) {
      const auto checks =
          Checks(std::span(data).subspan(static_cast<size_t>(k * b), static_cast<size_t>(k)), layout.checksPerBlock);
      words.insert(words.end(), checks.begin(), checks.end());
    }
    // The check words of all blocks follow all data words, block by block.
    std::vector<int32_t> ordered(data.begin(), data.end());
    for (int b = 0; b < layout.blocks; ++b) {
      ordered.insert(ordered.end(), words.begin() + layout.dataWords + b * layout.checksPerBlock,
                     words.begin() + layout.dataWords + (b + 1) * layout.checksPerBlock);
    }
    // Starts all light, 255, and later draws data and format modules alone. Finder and timing
    // patterns are not needed, as the matrix goes straight to the decoder.
    for (auto& row : work.matrix) row.fill(255);
    int bit = 0;
    qr::WalkModel1(version, [&](int x, int y) {
      const int word = bit / 8;
      const bool dark = word < static_cast<int>(ordered.size()) && ((ordered[word] >> (7 - bit % 8)) & 1) != 0;
      // The mask flips the module where it applies, and dark is stored as 0. The matrix is indexed
      // by row first, so y comes before x.
      work.matrix[y][x] = dark != qr::MaskInverts(mask, x, y) ? 0 : 255;
      ++bit;
    });
    const uint32_t format = qr::kFormatWords[levelBits << 3 | mask] ^ qr::kModel1FormatMask;
    const int size = qr::SizeOfVersion(version);
    // Row and column of format bits 0 to 14 around the top left finder: down column 8, then back
    // along row 8. Row 6 and column 6 are skipped because the timing patterns run there.
    const std::array<std::pair<int, int>, 15> copy1{{{0, 8},
                                                     {1, 8},
                                                     {2, 8},
                                                     {3, 8},
                                                     {4, 8},
                                                     {5, 8},
                                                     {7, 8},
                                                     {8, 8},
                                                     {8, 7},
                                                     {8, 5},
                                                     {8, 4},
                                                     {8, 3},
                                                     {8, 2},
                                                     {8, 1},
                                                     {8, 0}}};
    for (int i = 0; i < 15; ++i) {
      const uint8_t v = ((format >> i) & 1) != 0 ? 0 : 255;
      work.matrix[copy1[i].first][copy1[i].second] = v;
      // The second copy puts bits 0 to 7 on row 8, leftwards from the right edge, and bits 8 to 14
      // down column 8 to the bottom. In a 21-module symbol bit 8 lands on row 14 and bit 14 on row
      // 20.
      if (i < 8) {
        work.matrix[8][size - 1 - i] = v;
      } else {
        work.matrix[size - 15 + i][8] = v;
      }
    }
  }

 private:
  // Reed-Solomon check words over GF(256), x^8 + x^4 + x^3 + x^2 + 1, generator roots from alpha^0.
  static std::vector<int32_t> Checks(std::span<const int32_t> data, int n) {
    std::array<int, 512> exp{};
    std::array<int, 256> log{};
    for (int i = 0, v = 1; i < 255; ++i, v = v << 1 ^ (v & 0x80 ? 0x11D : 0)) {
      // The powers are stored twice over, so the sum of two logarithms, 508 at most, needs no
      // reduction modulo 255.
      exp[i] = exp[i + 255] = v;
      log[v] = i;
    }
    // Zero has no logarithm and is handled apart.
    const auto mul = [&](int a, int b) { return a == 0 || b == 0 ? 0 : exp[log[a] + log[b]]; };
    // Coefficients of the generator, highest power first, multiplied by one root in each pass. For
    // n = 2 it grows from {1} to {1, 1} to {1, 3, 2}.
    std::vector<int> g{1};
    for (int i = 0; i < n; ++i) {
      std::vector<int> next(g.size() + 1, 0);
      for (size_t j = 0; j < g.size(); ++j) {
        next[j] ^= g[j];
        next[j + 1] ^= mul(g[j], exp[i]);
      }
      g = next;
    }
    // The remainder of a long division, kept as a shift register of n words. The factor f must be
    // taken before the shift drops r[0]; g[0] is 1 and cancels that word, so the loop starts from
    // g[1].
    std::vector<int32_t> r(static_cast<size_t>(n), 0);
    for (const int32_t d : data) {
      const int f = d ^ r[0];
      r.erase(r.begin());
      r.push_back(0);
      for (int j = 0; j < n; ++j) r[j] ^= mul(f, g[j + 1]);
    }
    return r;
  }
};

TEST(QrModel1, OriginalSymbolsReadWithModifierZero) {
  IntgEngineSettings()[IntgSetting::EciTransmission] = 2;
  struct Case {
    int version;
    int levelBits;
    int mask;
    int codewords;
  };
  for (const Case c : {Case{1, 1, 3, 26}, Case{2, 0, 5, 46}, Case{7, 3, 6, 212}}) {
    IntgQrWork& work = IntgQrWorkSpace();
    const std::string digits = "0123456789" + std::to_string(c.version);
    Model1Encoder::Encode(work, c.version, c.levelBits, c.mask, digits);
    // Version and turn are given by hand, as no earlier stage has run to find them. The model is
    // left for the decoder to establish.
    work.version = c.version;
    work.rotateA = 0;
    work.rotateB = 0;
    ASSERT_TRUE(IntgQrDecodeMatrix(work)) << "version " << c.version;
    EXPECT_EQ(work.model, 1);
    EXPECT_EQ(work.codewordCount, c.codewords);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(work.text.bytes.data()), work.text.length), "]Q0" + digits);
  }
}

}  // namespace
}  // namespace kestro
