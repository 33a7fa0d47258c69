/*
 * Draws Aztec symbols with zint, turns them into camera frames and checks the text, identifier and
 * print report that come back. A lone symbol goes from Encode through Photograph; a frame with
 * several drawings starts blank, takes one Paint for each and ends with a single Develop; sharp
 * and dotted symbols start from the bare modules. Settings go in as a list when a CvxRig is made,
 * and each read has a rig of its own, so nothing carries over from one case to the next.
 */
#include <gmock/gmock.h>

#include <string>

#include "decoders/corvexa/support.h"

namespace kestro {
namespace {

using enum MenuTag;
using testing::HasSubstr;

// zint numbers the sizes: 1 to 4 are compact, and from 5 on full-range with one layer more each.
constexpr int Compact(int layers) { return layers; }
// FullRange(1) is 5, and FullRange(32), the largest, is 36.
constexpr int FullRange(int layers) { return 4 + layers; }

// Size 0 leaves the choice of size to zint.
ZintSymbol Aztec(std::string data, int size = 0) {
  return {.symbology = BARCODE_AZTEC, .data = std::move(data), .option2 = size};
}

TEST(Aztec, ReadsEverySamplerTurnedMirroredAndInverted) {
  const Shot shots[] = {
      {.angle = 0}, {.angle = 115, .tilt = 15}, {.angle = 200, .mirrored = true}, {.angle = 305, .inverted = true}};
  // The full-range sizes straddle the reference grid, whose lines lie 16 modules apart: 4 layers
  // (31 modules) have only the lines through the centre, 5 (37) gain the next pair each way, and
  // 12 (67) the pair after that.
  for (const int size : {Compact(1), Compact(4), FullRange(4), FullRange(5), FullRange(12)}) {
    const Artwork symbol = Encode(Aztec("Aztec 123", size));
    for (Shot shot : shots) {
      // The array is const, so the loop works on a copy and fills in the module size there.
      shot.moduleSize = 4.6;
      const Image frame = Photograph(symbol, shot);
      for (const int vigour : {1, 2}) {
        CvxRig rig({{AztecOn, 1}, {Vigour, vigour}});
        EXPECT_EQ(rig.Text(frame), "Aztec 123") << "size " << size << ", angle " << shot.angle << ", vigour " << vigour;
      }
    }
  }
}

// As a screen shows it: whole pixels a module, no blur, at each right angle and in both polarities.
TEST(Aztec, ReadsASharpSymbolAtEveryRightAngle) {
  for (const int size : {Compact(1), FullRange(4), FullRange(12)}) {
    const ModuleRows modules = EncodeModules(Aztec("Aztec 123", size));
    for (const int moduleSize : {2, 3, 5}) {
      for (int turns = 0; turns < 8; ++turns) {
        // Turns 0 to 3 are dark on light, 4 to 7 the same four inverted: 6 gives two quarter
        // turns, inverted.
        const SharpShot shot{.moduleSize = moduleSize, .quarterTurns = turns % 4, .inverted = turns >= 4};
        EXPECT_EQ(CvxRig({{AztecOn, 1}, {MaxRounds, 0}}).Text(SharpFrame(modules, shot)), "Aztec 123")
            << "size " << size << ", " << moduleSize << " pixels a module, " << 90 * shot.quarterTurns << " degrees"
            << (shot.inverted ? ", inverted" : "");
      }
    }
  }
}

TEST(Aztec, ReadsTheLargestSymbol) {
  const std::string data(1500, 'x');
  // The symbol has 151 modules a side, 453 pixels at this module size.
  EXPECT_EQ(CvxRig({{AztecOn, 1}}).Text(Photograph(Encode(Aztec(data, FullRange(32))), {.moduleSize = 3})), data);
}

TEST(Aztec, GivesTheExactDataAndIdentifier) {
  std::string allBytes;
  // The counter is an int because an unsigned char would wrap before 256 and never end the loop.
  // The string holds a zero byte too, so its length must travel with it.
  for (int byte = 0; byte < 256; ++byte) allBytes += static_cast<char>(byte);
  // The identifier's last character tells the kinds apart: 0 plain, 1 GS1, 3 with an ECI, C a
  // rune. An ECI comes out as a backslash and six digits, so a backslash in the data is then
  // doubled; a rune gives three digits, 25 as 025.
  const struct {
    ZintSymbol symbol;
    std::string data;
    std::string aim;
  } cases[] = {
      {Aztec(allBytes), allBytes, "]z0"},
      {Aztec("1234567\xE9\xE8 Ab. c, d: e\r\n@"), "1234567\xE9\xE8 Ab. c, d: e\r\n@", "]z0"},
      {{.symbology = BARCODE_AZTEC, .data = "[10]AB[21]7", .inputMode = GS1_MODE},
       "10AB\035"
       "217",
       "]z1"},
      {{.symbology = BARCODE_AZTEC, .data = "a\\b", .eci = 26}, "\\000026a\\\\b", "]z3"},
      {{BARCODE_AZRUNE, "25"}, "025", "]zC"},
  };
  for (const auto& [symbol, data, aim] : cases) {
    const auto read =
        CvxRig({{AztecOn, 1}, {AztecRunes, 1}}).Read(Photograph(Encode(symbol), {.moduleSize = 5, .angle = 10}));
    ASSERT_TRUE(read) << data;
    EXPECT_EQ(read->data, data);
    EXPECT_EQ(read->aim, aim);
  }
}

TEST(Aztec, ObeysItsSettings) {
  const Shot shot{.moduleSize = 5};
  EXPECT_FALSE(CvxRig({{AztecOn, 1}}).Read(Photograph(Encode({BARCODE_AZRUNE, "25"}), shot)));
  const Image frame = Photograph(Encode(Aztec("DATA")), shot);
  // Four characters fall short of a minimum of five.
  EXPECT_FALSE(CvxRig({{AztecOn, 1}, {AztecMin, 5}}).Read(frame));
  EXPECT_FALSE(CvxRig({{Matrix, 1}}).Read(frame));

  // The Matrix setting alone has just refused an ordinary symbol, yet it lets one with the reader
  // initialisation flag through, marked by menuFlag.
  const ZintSymbol programming{.symbology = BARCODE_AZTEC, .data = "WM 1", .outputOptions = READER_INIT};
  const auto read = CvxRig({{Matrix, 1}}).Read(Photograph(Encode(programming), shot));
  EXPECT_TRUE(read && read->menuFlag && read->data == "WM 1");
}

TEST(Aztec, CorrectsABlotAndACornerOutsideTheFrame) {
  const Artwork symbol = Encode(Aztec("Still the right data", FullRange(6)));
  Image frame = BlankFrame();
  // 41 modules of 9 pixels make a side of 369, so at 45 degrees the corners lie 261 pixels from
  // the centre, with only 240 rows above it.
  Paint(frame, symbol, {.moduleSize = 9, .angle = 45});
  // Painted after the symbol so that it covers it: columns 430 to 470, clear of the bull's-eye, so
  // only error correction can restore the text.
  Paint(frame, DrawModules({{true}}), {.moduleSize = 40, .centre = {450, 240}});
  Develop(frame, {});
  EXPECT_EQ(CvxRig({{AztecOn, 1}}).Text(frame), "Still the right data");
}

TEST(Aztec, FollowsAStructuredSetToBothSides) {
  Image frame = BlankFrame();
  for (int index = 0; index < 3; ++index) {
    ZintSymbol part = Aztec(std::string(4, static_cast<char>('a' + index)), Compact(2));
    part.structuredAppend = {.index = index + 1, .count = 3, .id = "ID"};
    // The centres fall at 200, 320 and 440. A symbol is 19 modules wide, so a step of 20 leaves
    // one light module between neighbours, and the second part sits in the middle with one on
    // either side.
    Paint(frame, Encode(part), {.moduleSize = 6, .centre = {320 + (index - 1) * 20 * 6, 240}});
  }
  Develop(frame, {});
  const auto read = CvxRig({{AztecOn, 1}, {AimWindow, 0}}).Read(frame);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->data, "aaaabbbbcccc");
  EXPECT_EQ(read->aim, "]z0");
}

TEST(Aztec, ReportsPrintQuality) {
  for (const auto& [size, shape] :
       {std::pair(Compact(2), "2 layers (Compact) => 19x19"), {FullRange(3), "27x27"}, {FullRange(5), "37x37"}}) {
    Artwork symbol = Encode(Aztec("Quality", size));
    const Image clean = Photograph(symbol, {.moduleSize = 8});
    const auto read = CvxRig({{AztecOn, 1}, {QualityReport, 1}}).Read(clean);
    ASSERT_TRUE(read);
    EXPECT_THAT(read->report, HasSubstr(shape));
    EXPECT_THAT(read->report, HasSubstr("[A] < Core Symbol: 0 errors"));
    EXPECT_THAT(read->report, HasSubstr("[A] < Horizontal Print Growth"));
    EXPECT_EQ(CvxRig({{AztecOn, 1}, {QualityReport, 4}}).Read(clean).value().report, "");

    Image wide = BlankFrame();
    // Two prints 2 pixels apart widen the dark modules by a quarter of their 8 pixels, sideways
    // only, which is why the report blames horizontal growth.
    for (const int x : {319, 321}) Paint(wide, symbol, {.moduleSize = 8, .centre = {x, 240}});
    Develop(wide, {});
    const std::string report = CvxRig({{AztecOn, 1}, {QualityReport, 2}}).Read(wide).value().report;
    EXPECT_THAT(report, HasSubstr("Symbol Fails \"A\" Grade"));
    EXPECT_THAT(report, HasSubstr("Excessive Horizontal Print Growth"));
  }
}

// Draws each dark module as a round dot that does not touch its neighbours: 11 pixels across in a
// cell of 16, which leaves 5 light ones between. The row count serves for both dimensions, so the
// symbol must be square.
Artwork AsDots(const ModuleRows& rows) {
  constexpr int kPitch = 16;
  constexpr int kRadius = 5;
  const int size = static_cast<int>(rows.size()) * kPitch;
  Image image(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const Point offset{x % kPitch - kPitch / 2, y % kPitch - kPitch / 2};
      // Offsets run from -8 to 7 about the middle of the cell. Squares are compared to avoid a
      // root: (3, 4) gives 25 and is ink, (4, 4) gives 32 and is paper.
      const bool ink = rows[y / kPitch][x / kPitch] && offset.x * offset.x + offset.y * offset.y <= kRadius * kRadius;
      image.At(x, y) = ink ? 0 : 255;
    }
  }
  // The pitch goes along as the pixels per module, so a shot's module size scales the whole cell
  // and not the dot.
  return {image, kPitch};
}

TEST(Aztec, ReadsSymbolsPrintedAsDots) {
  for (const int size : {Compact(2), FullRange(3)}) {
    const Artwork dots = AsDots(EncodeModules(Aztec("Dot peen", size)));
    for (const Shot& shot :
         {Shot{.moduleSize = 7}, {.moduleSize = 7, .angle = 20}, {.moduleSize = 7, .angle = 250, .mirrored = true}}) {
      EXPECT_EQ(CvxRig({{AztecOn, 1}}).Text(Photograph(dots, shot)), "Dot peen") << size << " at " << shot.angle;
    }
  }
}

}  // namespace
}  // namespace kestro
