// The font tables, the character cells and the acceptance rules of engine I's OCR classifier. The cells are checked
// against glyphs drawn at sizes and blurs that the reference-cell generator did not use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "decoders/integrated/core/image/image.h"
#include "decoders/integrated/ocr/cells.h"
#include "decoders/integrated/ocr/classifier.h"
#include "tools/ocr_cells/glyphs.h"

namespace kestro {
namespace {

// Takes the OCR classifier apart in the order a character passes through it: character codes and
// font tables, the sampled feature cell, the distance to the reference cells, the pruning of
// candidates and the final verdict. CellOfGlyph draws a glyph and samples its cell, NearestCode
// finds the closest reference cell, and ReadsAsItself decides whether that match counts as right.
// The later tests skip the image and hand made-up distances straight to the pruning and judging
// functions, so a failure there points at the rules and not at the sampling. The constants below
// are the font indices as plain integers, the form the table functions take.
constexpr int kOcrA = static_cast<int>(IntgOcrFontIndex::OcrA);
constexpr int kOcrB = static_cast<int>(IntgOcrFontIndex::OcrB);
constexpr int kMicr = static_cast<int>(IntgOcrFontIndex::Micr);
constexpr int kSemi = static_cast<int>(IntgOcrFontIndex::Semi);

TEST(OcrFonts, MapsSetsAndTwinsFollowTheFonts) {
  EXPECT_EQ(IntgOcrCharClass(kOcrB, '.'), 52);
  EXPECT_EQ(IntgOcrCharClass(kSemi, '.'), 36);  // a SEMI point is its dash
  EXPECT_EQ(IntgOcrCharClass(kSemi, '-'), 36);
  EXPECT_EQ(IntgOcrClassChar(kSemi, 36), '-');
  EXPECT_EQ(IntgOcrCharClass(kOcrA, 0xA3), 50);
  EXPECT_EQ(IntgOcrCharClass(kMicr, 'D'), 13);
  EXPECT_EQ(IntgOcrCharClass(kMicr, 'E'), kIntgOcrNoClass);
  EXPECT_EQ(IntgOcrClassChar(kOcrB, kIntgOcrSecondOneClass), '1');
  EXPECT_EQ(IntgOcrClassChar(kMicr, 14), 'C');
  EXPECT_EQ(IntgOcrClassChar(kOcrA, kIntgOcrSecondOneClass), 0);  // OCR-A has no second "1"
  EXPECT_EQ(IntgOcrCharClass(kOcrB, ' '), kIntgOcrSpaceClass);

  // A mask holds one bit per class, so a set allows a class exactly when its bit is on. The option
  // must clear the second "1" from each of the three sets, while without it the class is present
  // in all of them.
  const IntgOcrClassMask secondOne = IntgOcrClassBit(kIntgOcrSecondOneClass);
  for (const IntgOcrFontSet set : {IntgOcrFontSet::Digits, IntgOcrFontSet::Alphanumeric, IntgOcrFontSet::Full}) {
    EXPECT_NE(IntgOcrFontSetMask(kOcrB, set, 0) & secondOne, 0U);
    EXPECT_EQ(IntgOcrFontSetMask(kOcrB, set, kIntgOcrOptionNoSecondOne) & secondOne, 0U);
  }
  // The full SEMI set is classes 0 to 36, the low 37 bits, with the dash at 36 as the last of
  // them. Bit 63 stands apart from that run and has to be added by hand.
  EXPECT_EQ(IntgOcrFontSetMask(kSemi, IntgOcrFontSet::Full, 0), ((IntgOcrClassMask{1} << 37) - 1) | (1ULL << 63));

  // The twin is what a glyph reads as when turned by 180 degrees, and it depends on the font: "3"
  // has the twin "E" in OCR-A but none in OCR-B, which is reported as 0. A character may also be
  // its own twin, like the backslash.
  EXPECT_EQ(IntgOcrTwin(kOcrA, '3'), 'E');
  EXPECT_EQ(IntgOcrTwin(kOcrB, '3'), 0);
  EXPECT_EQ(IntgOcrTwin(kOcrB, 'M'), 'W');
  EXPECT_EQ(IntgOcrTwin(kMicr, '6'), '9');
  EXPECT_EQ(IntgOcrTwin(kSemi, 'F'), 'J');
  EXPECT_EQ(IntgOcrTwin(kOcrA, '\\'), '\\');
}

// A glyph blurred and boxed the way the row reader boxes it: the tight box of the pixels below the middle level.
std::optional<IntgOcrFeatureCell> CellOfGlyph(IntgOcrFontIndex font, int cls, double height, double blur, bool turn) {
  Image glyph = DrawOcrGlyph(font, cls, height, 0.3, 0.6);
  // The margin must be wider than the blur's reach, or the blurred edge would be cut at the border
  // and the box would shift. At a blur of 0.7 the reach is ceil(2.1) = 3 pixels, well inside 8.
  const int pad = 8;
  Image image(glyph.Width() + 2 * pad, glyph.Height() + 2 * pad, 255);
  for (int y = 0; y < glyph.Height(); ++y) {
    for (int x = 0; x < glyph.Width(); ++x) {
      // Reversing both axes is a half turn. Reversing only one would give a mirror image, which is
      // a different variant for the distance function.
      const int tx = turn ? glyph.Width() - 1 - x : x;
      const int ty = turn ? glyph.Height() - 1 - y : y;
      image.At(tx + pad, ty + pad) = glyph.At(x, y);
    }
  }
  // A separable Gaussian blur.
  const int radius = static_cast<int>(std::ceil(3 * blur));
  // One weight for each offset from -radius to radius, so a blur of 0.7 gives seven. The sum in
  // total later divides each result, which keeps plain white at 255. The blur must be above zero
  // because its square is a divisor.
  std::vector<double> k(static_cast<size_t>(2 * radius + 1));
  double total = 0;
  for (int i = -radius; i <= radius; ++i)
    total += k[static_cast<size_t>(i + radius)] = std::exp(-i * i / (2 * blur * blur));
  // The horizontal pass is kept in doubles so that rounding to a grey level happens once, after
  // the vertical pass.
  std::vector<double> tmp(static_cast<size_t>(image.Width() * image.Height()));
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      double s = 0;
      for (int i = -radius; i <= radius; ++i)
        s += k[static_cast<size_t>(i + radius)] * image.At(std::clamp(x + i, 0, image.Width() - 1), y);
      tmp[static_cast<size_t>(y * image.Width() + x)] = s / total;
    }
  }
  Image blurred(image.Width(), image.Height());
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      double s = 0;
      for (int i = -radius; i <= radius; ++i)
        s += k[static_cast<size_t>(i + radius)] *
             tmp[static_cast<size_t>(std::clamp(y + i, 0, image.Height() - 1) * image.Width() + x)];
      blurred.At(x, y) = static_cast<uint8_t>(std::lround(s / total));
    }
  }
  int darkest = 255;
  for (const uint8_t v : blurred.Pixels()) darkest = std::min<int>(darkest, v);
  // The middle between the darkest pixel and the white ground of 255: a darkest value of 55 gives
  // 155. Taking it from the blurred image matters, since thin strokes lose depth in the blur and a
  // fixed level could miss them.
  const int level = (darkest + 255) / 2;
  // The start values lie outside any image, so the first ink pixel replaces all four. The box
  // can't stay empty, because the darkest pixel is never above the level.
  int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
  for (int y = 0; y < blurred.Height(); ++y) {
    for (int x = 0; x < blurred.Width(); ++x) {
      if (blurred.At(x, y) > level) continue;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
  }
  constexpr int kOne = 1 << kIntgOcrSubPixelBits;
  IntgOcrCellSource source;
  // Box corners are in sub-pixel units and run top left, bottom left, top right, bottom right:
  // down the left side, then down the right side, not around the outline. x1 and y1 are the last
  // ink pixels themselves, not one past them.
  source.box = {Point{x0 * kOne, y0 * kOne}, Point{x0 * kOne, y1 * kOne}, Point{x1 * kOne, y0 * kOne},
                Point{x1 * kOne, y1 * kOne}};
  // Only the nearness of the cell is under test here, so a glyph made pale by the blur must not be
  // turned away for low contrast.
  source.faintAllowed = true;
  const ImageDescriptor d = IntgWholeImage(blurred.Pixels().data(), blurred.Width(), blurred.Height(), blurred.Width());
  return IntgOcrSampleCell(d, source);
}

// The nearest class in both orientations: class x 2 + 1 when nearest turned.
int NearestCode(IntgOcrFontIndex font, const IntgOcrFeatureCell& cell) {
  const IntgOcrFontData& data = IntgOcrFont(font);
  int best = -1;
  // Larger than any distance, which ends at 65535, so the first comparison always sets a class.
  int bestDistance = 1 << 30;
  for (int k = 0; k < data.classCount; ++k) {
    for (const bool turned : {false, true}) {
      const int d = IntgOcrCellDistance(cell, data.cells[static_cast<size_t>(k)].cell,
                                        turned ? IntgOcrCellVariant::Turned : IntgOcrCellVariant::Upright);
      // The strict comparison lets the earlier candidate win a tie: the lower class, and upright
      // before turned within one class. A symmetric glyph therefore tends to come out upright even
      // when it was drawn turned, which ReadsAsItself has to allow for.
      if (d < bestDistance) {
        bestDistance = d;
        // Class 9 turned becomes 19; the caller gets the class back as 19 / 2 = 9 and the
        // orientation from 19 % 2 = 1.
        best = 2 * k + (turned ? 1 : 0);
      }
    }
  }
  return best;
}

// Nearest in either orientation counts when it reads the same, or as the glyph's twin turned.
bool ReadsAsItself(IntgOcrFontIndex font, int cls, int code, bool turned) {
  const int f = static_cast<int>(font);
  // Characters are compared, not classes, so the two OCR-B classes that both read "1" count as the
  // same answer.
  const uint8_t want = IntgOcrClassChar(f, static_cast<uint8_t>(cls));
  const uint8_t got = IntgOcrClassChar(f, static_cast<uint8_t>(code / 2));
  // A glyph that looks the same turned (an "8") may match itself in either orientation.
  if (got == want) return true;
  // A symmetric glyph matches its twin in the other orientation equally well.
  return IntgOcrTwin(f, got) == want && (code % 2 == 1) != turned;
}

TEST(OcrCells, GlyphsAtUnseenSizesAreNearestToTheirOwnClass) {
  for (const IntgOcrFontIndex font :
       {IntgOcrFontIndex::OcrA, IntgOcrFontIndex::OcrB, IntgOcrFontIndex::Micr, IntgOcrFontIndex::Semi}) {
    const IntgOcrFontData& data = IntgOcrFont(font);
    for (const double height : {15.0, 24.0}) {
      for (const bool turn : {false, true}) {
        int misses = 0;
        // Misses are gathered as pairs such as "6->G" and judged once per font, height and
        // orientation, so that one failure shows all confused characters together.
        std::string missed;
        for (int k = 0; k < data.classCount; ++k) {
          // A point boxed tightly is a solid square like a short dash; the row reader's dot mark decides it.
          if (IntgOcrClassChar(static_cast<int>(font), static_cast<uint8_t>(k)) == '.') continue;
          const auto cell = CellOfGlyph(font, k, height, 0.7, turn);
          ASSERT_TRUE(cell);
          const int code = NearestCode(font, *cell);
          if (ReadsAsItself(font, k, code, turn)) continue;
          ++misses;
          missed +=
              std::string(1, static_cast<char>(IntgOcrClassChar(static_cast<int>(font), static_cast<uint8_t>(k)))) +
              "->" +
              std::string(1,
                          static_cast<char>(IntgOcrClassChar(static_cast<int>(font), static_cast<uint8_t>(code / 2)))) +
              " ";
        }
        EXPECT_EQ(misses, 0) << "font " << static_cast<int>(font) << " at " << height << (turn ? " turned: " : ": ")
                             << missed;
      }
    }
  }
}

TEST(OcrCells, TooLittleContrastFailsUnlessTheCellIsAMark) {
  std::vector<uint8_t> pixels(40 * 40, 200);
  // The stroke is one pixel wide, in column 20 from row 10 to row 29, and only 20 levels darker
  // than its ground of 200.
  for (int y = 10; y < 30; ++y) pixels[static_cast<size_t>(y * 40 + 20)] = 180;  // a faint stroke
  const ImageDescriptor d = IntgWholeImage(pixels.data(), 40, 40, 40);
  constexpr int kOne = 1 << kIntgOcrSubPixelBits;
  IntgOcrCellSource source;
  // The box spans columns 15 to 25, with the stroke in its middle, and exactly the rows the stroke
  // covers.
  source.box = {Point{15 * kOne, 10 * kOne}, Point{15 * kOne, 29 * kOne}, Point{25 * kOne, 10 * kOne},
                Point{25 * kOne, 29 * kOne}};
  EXPECT_FALSE(IntgOcrSampleCell(d, source));
  // Nothing but this flag changes between the two calls, so the contrast rule alone explains the
  // different results.
  source.faintAllowed = true;
  EXPECT_TRUE(IntgOcrSampleCell(d, source));
}

TEST(OcrCells, DistanceVariantsTurnAndMirrorTheReference) {
  IntgOcrFeatureCell a{};
  a.fill(255);
  a[0] = 0;  // top left ink
  IntgOcrFeatureCell b = a;
  EXPECT_EQ(IntgOcrCellDistance(a, b, IntgOcrCellVariant::Upright), 1);  // identical cells are 1, not 0
  IntgOcrFeatureCell turned{};
  turned.fill(255);
  // A half turn sends the first value of the cell to the last place, top left to bottom right.
  turned[kIntgOcrCellSize - 1] = 0;
  EXPECT_EQ(IntgOcrCellDistance(a, turned, IntgOcrCellVariant::Turned), 1);
  IntgOcrFeatureCell mirrored{};
  mirrored.fill(255);
  // Mirroring swaps left and right but keeps the row, so the top left value lands at the end of
  // the first row.
  mirrored[kIntgOcrCellColumns - 1] = 0;
  EXPECT_EQ(IntgOcrCellDistance(a, mirrored, IntgOcrCellVariant::Mirrored), 1);
  // Unmirrored, the two ink spots miss each other and two positions differ by 255 each: 2 x 65025
  // = 130050, and shifted right by 8 bits that is 508.
  EXPECT_EQ(IntgOcrCellDistance(a, mirrored, IntgOcrCellVariant::Upright), (2 * 255 * 255) >> 8);
  IntgOcrFeatureCell black{};
  IntgOcrFeatureCell white{};
  white.fill(255);
  // Black against white is the greatest difference there can be, and it must still fit the 16 bits
  // in which a candidate stores its distance.
  EXPECT_EQ(IntgOcrCellDistance(black, white, IntgOcrCellVariant::Upright), 65535);
}

// Builds the classifier's input by hand, with each code upright. The list must hold at most four
// entries and is taken in the order given, so the cases write the nearest candidate first.
IntgOcrSurvivors Survivors(int font, std::initializer_list<std::pair<char, uint16_t>> list) {
  IntgOcrSurvivors s;
  for (const auto& [c, d] : list) {
    s.kept[static_cast<size_t>(s.count++)] = {IntgOcrMakeCode(IntgOcrCharClass(font, static_cast<uint8_t>(c)), false),
                                              d};
  }
  for (int i = s.count; i < 4; ++i) s.kept[static_cast<size_t>(i)] = {};
  return s;
}

TEST(OcrClassifier, AcceptanceRulesFollowTheLimits) {
  const IntgOcrClassifierLimits plain{9765, 15, 12, 4, 1};
  const IntgOcrClassifierLimits mrz{9765, 125, 100, 4, 1};
  struct Case {
    const char* name;
    int font;
    // The list only refers to its characters and distances. They live as long as the cases array
    // because each case is initialised in place; a list copied out of a temporary would be left
    // dangling.
    std::initializer_list<std::pair<char, uint16_t>> candidates;
    uint8_t flags;
    bool micr;
    // A reference and not a copy, because the loop below tells MRZ cases by the address of their
    // limits.
    const IntgOcrClassifierLimits& limits;
    bool accepted;
    bool zeroOrO;
  };
  // The plain cases pin the margin exactly: 1000 is 1.25 times 800 and passes, 999 just misses.
  // When "0" and "O" lead together at 800 and 810, the third candidate is held to that margin
  // instead, so 1000 passes and 900 fails. With "O" at 900, 4.5 times the 200 of "0", the pair
  // counts as decided. The dash and dot cases carry distances that would fail by themselves, which
  // shows that the flag overrides them.
  const Case cases[] = {
      {"800 against 1000", kOcrA, {{'A', 800}, {'B', 1000}, {'C', 2000}}, 0, false, plain, true, false},
      {"800 against 999", kOcrA, {{'A', 800}, {'B', 999}, {'C', 2000}}, 0, false, plain, false, false},
      {"beyond the largest distance", kOcrA, {{'A', 9766}, {'B', 60000}}, 0, false, plain, false, false},
      {"OCR-B 0 over a near O judged by the third",
       kOcrB,
       {{'0', 800}, {'O', 810}, {'8', 1000}},
       0,
       false,
       plain,
       true,
       true},
      {"OCR-B 0 over O, third too near", kOcrB, {{'0', 800}, {'O', 810}, {'8', 900}}, 0, false, plain, false, false},
      {"OCR-B 0 well ahead of O is decided",
       kOcrB,
       {{'0', 200}, {'O', 900}, {'8', 1000}},
       0,
       false,
       plain,
       true,
       false},
      {"MRZ mode: every 0/O pair undecided", kOcrB, {{'O', 800}, {'0', 3000}, {'8', 5000}}, 0, false, mrz, true, true},
      {"a dash becomes -", kOcrA, {{'A', 20000}, {'B', 20001}}, kIntgOcrCharDash, false, plain, true, false},
      {"a dot becomes .", kOcrB, {{'A', 800}, {'B', 801}}, kIntgOcrCharDot, false, plain, true, false},
      {"SEMI B with runner-up 0", kSemi, {{'B', 800}, {'0', 810}, {'8', 1000}}, 0, false, plain, true, false},
      {"MICR D must be wide", kMicr, {{'D', 100}, {'1', 5000}}, 0, true, plain, false, false},
      {"MICR wide D", kMicr, {{'D', 100}, {'1', 5000}}, kIntgOcrCharWide, true, plain, true, false},
      {"MICR wide but not D", kMicr, {{'1', 100}, {'D', 5000}}, kIntgOcrCharWide, true, plain, false, false},
  };
  for (const Case& c : cases) {
    IntgOcrJudgement j;
    j.fontIndex = c.font;
    j.survivors = Survivors(c.font, c.candidates);
    j.cellFlags = c.flags;
    // All bits set, so no class is ruled out by the template slot and the verdict rests on
    // distances and flags alone.
    j.slotMask = ~IntgOcrClassMask{0};
    j.micrPass = c.micr;
    j.mrzMode = &c.limits == &mrz;
    const IntgOcrVerdict v = IntgOcrJudge(j, c.limits);
    EXPECT_EQ(v.accepted, c.accepted) << c.name;
    EXPECT_EQ(v.zeroOrO, c.zeroOrO) << c.name;
  }
}

TEST(OcrClassifier, PruningRemovesTwinsAndRepeatedOnes) {
  const auto code = [](int font, char c, bool turned) {
    return IntgOcrMakeCode(IntgOcrCharClass(font, static_cast<uint8_t>(c)), turned);
  };
  // OCR-A "6" upright and "9" turned are the same glyph: the second goes.
  const std::vector<IntgOcrCandidate> sorted = {{code(kOcrA, '6', false), 100},
                                                {code(kOcrA, '9', true), 101},
                                                {code(kOcrA, 'G', false), 300},
                                                {code(kOcrA, 'B', false), 400}};
  // Left in, the turned "9" at 101 would sit right behind the "6" at 100 and make a clear reading
  // look doubtful. With it gone the runner-up is "G" at 300.
  const IntgOcrSurvivors s = IntgOcrPruneCandidates(kOcrA, sorted);
  ASSERT_EQ(s.count, 3);
  EXPECT_EQ(s.kept[1].code, code(kOcrA, 'G', false));
  // OCR-B: both forms of "1" are one candidate.
  const std::vector<IntgOcrCandidate> ones = {{IntgOcrMakeCode(1, false), 100},
                                              {IntgOcrMakeCode(kIntgOcrSecondOneClass, false), 120},
                                              {code(kOcrB, '7', false), 300}};
  const IntgOcrSurvivors t = IntgOcrPruneCandidates(kOcrB, ones);
  // An assertion rather than an expectation, because the next line reads the second survivor and
  // needs it to exist.
  ASSERT_EQ(t.count, 2);
  EXPECT_EQ(t.kept[1].code, code(kOcrB, '7', false));
}

}  // namespace
}  // namespace kestro
