/*
 * Tests the way from settings and raw pixels to a finished read. The bench tests look into the
 * context after an image was thresholded and its regions located, and compare the quick pixel
 * lookups with plain arithmetic. The image loop tests hand whole frames to a rig and check the
 * text, the corners and the state that the last request left behind. Frames are noise, ramps or
 * drawn symbols, so the right answer is known beforehand.
 */
#include <algorithm>
#include <random>

#include "decoders/corvexa/core/bench.h"
#include "decoders/corvexa/core/pixels.h"

namespace kestro {
namespace {

using enum MenuTag;

// The generator starts from its default seed, so every call gives the same sequence and a failure
// can be repeated.
Image Noise(int width, int height) {
  Image image(width, height);
  std::minstd_rand random;
  for (uint8_t& pixel : image.Pixels()) pixel = static_cast<uint8_t>(random() >> 8);
  return image;
}

TEST(CvxMenu, RefusesWhatDoesNotFit) {
  CvxRig rig;
  EXPECT_TRUE(CvxSetMenu(rig.ctx, InterleavedCheck, 4));
  EXPECT_FALSE(CvxSetMenu(rig.ctx, InterleavedCheck, 5));
  EXPECT_FALSE(CvxSetMenu(rig.ctx, InterleavedCheck, -1));
  // This setting holds text, so a number is refused.
  EXPECT_FALSE(CvxSetMenu(rig.ctx, OcrTemplate, 1));
  EXPECT_FALSE(CvxGetMenu(rig.ctx, MenuTag{5000}));
  EXPECT_FALSE(CvxSetMenuString(rig.ctx, AlwaysEnabledLetters, "abcdefghijk"));
  // The value is kept in eight bits: 300 - 256 = 44.
  rig.Set({{Vigour, 300}});
  EXPECT_EQ(CvxGetMenu(rig.ctx, Vigour), 44);
}

TEST(CvxPixels, TheBitImageAgreesWithTheThresholdsAtEverySize) {
  for (const Point size : {Point{33, 33}, {39, 41}, {64, 64}, {65, 47}, {151, 97}}) {
    for (const int vigour : {0, 1, 2}) {
      // The odd print weight and margins must not upset the bit image. The constructor has already
      // thresholded the noise as dark on light; the NextFrame below does it again with the
      // polarity under test.
      CvxBench bench({{Vigour, vigour}, {PrintWeight, 99}, {MarginLeft, -5}, {MarginTop, 9999}}, Noise(size.x, size.y));
      const bool darkOnLight = vigour != 1;
      bench.NextFrame(darkOnLight);
      for (int i = 0; i < size.x * size.y; ++i) {
        const Point p{i % size.x, i / size.x};
        // The threshold carries kCvxGreyBits of fraction, which are shifted off to compare it with
        // a whole grey.
        const int above = bench.frame.At(p.x, p.y) - (CvxThresholdAt(bench.ctx, p) >> kCvxGreyBits);
        const bool border = !Rect{1, 1, size.x - 2, size.y - 2}.Contains(p);
        // This close to the threshold the rounding of either side may decide, so the pixel proves
        // nothing.
        if (!border && CvxAbs(above) <= 2) continue;
        // A bit is set for the colour of the bars. Grey 90 against threshold 100 gives above =
        // -10, which is set when dark on light and clear otherwise. Border pixels are set whatever
        // they hold.
        ASSERT_EQ(CvxBitAt(bench.ctx, p.x, p.y), border || (above < 0) == darkOnLight) << p.x << ',' << p.y;
      }
    }
  }
}

TEST(CvxPixels, InterpolatesAtEveryPrecision) {
  Image ramp(64, 64);
  // Each column is 4 greys lighter than the one before, so the grey at any x inside is 4x and can
  // be worked out by hand.
  for (int i = 0; i < 64 * 64; ++i) ramp.Pixels()[i] = static_cast<uint8_t>(i % 64 * 4);
  CvxBench bench({}, ramp);
  for (int bits = 1; bits <= 8; ++bits) {
    bench.ctx.frame = {.fractionBits = bits};
    // Shifting by one bit less than the precision halves the position: x is 20.5 at every
    // precision, and 20.5 * 4 = 82.
    const CvxPoint between = CvxPoint{41, 40} << (bits - 1);
    EXPECT_EQ(CvxGreyBilinear(bench.ctx, between), 82 << kCvxGreyBits);
    EXPECT_EQ(CvxGreyBicubic(bench.ctx, between), 82 << kCvxGreyBits);
    EXPECT_EQ(CvxPixelClass(bench.ctx, CvxPoint{63, 63} << bits), 0);
    EXPECT_EQ(CvxPixelClassBicubic(bench.ctx, CvxPoint{64, 0} << bits), kCvxOutside);
  }
  // The loop left eight fraction bits, so this is 1/256 pixel short of column 21. The exact grey
  // would be 83.98; getting 84 shows that the bicubic lookup rounds positions to a coarser step.
  EXPECT_EQ(CvxGreyBicubic(bench.ctx, {21 * 256 - 1, 20 * 256}), 84 << kCvxGreyBits);
}

// The class of a position compares its bilinear grey with its bilinear threshold, both in 1/65536.
TEST(CvxPixels, ClassesCompareTheGreyWithItsThresholdAtEveryPrecision) {
  CvxBench bench({{Vigour, 1}}, Noise(97, 61));
  std::minstd_rand random;
  for (const bool darkOnLight : {true, false}) {
    bench.NextFrame(darkOnLight);
    for (int bits = 0; bits <= 6; ++bits) {
      // The classes swap with the polarity, so that 1 stands for the bars both times.
      bench.ctx.frame = {.fractionBits = bits, .light = darkOnLight ? 0 : 1, .dark = darkOnLight ? 1 : 0};
      for (int i = 0; i < 4000; ++i) {
        // The range includes the last column and row, where interpolation has no further neighbour
        // to draw on.
        const CvxPoint p{static_cast<int>(random() % ((96 << bits) + 1)),
                         static_cast<int>(random() % ((60 << bits) + 1))};
        // A grey equal to its threshold counts as light.
        const bool light = CvxGreyBilinear(bench.ctx, p) >= CvxThresholdAt(bench.ctx, p);
        const int expected = light ? bench.ctx.frame.light : bench.ctx.frame.dark;
        ASSERT_EQ(CvxPixelClass(bench.ctx, p), expected) << bits << ": " << p.x << ',' << p.y;
        // The classifier handed to the callback must agree with the direct call.
        ASSERT_EQ(CvxWithPixelClassifier(bench.ctx, [&](const auto& classOf) { return classOf(p); }), expected);
      }
      // One fraction step beyond the last column, or before the first row below, is already
      // outside.
      EXPECT_EQ(CvxPixelClass(bench.ctx, (CvxPoint{96, 0} << bits) + CvxPoint{1, 0}), kCvxOutside);
      EXPECT_EQ(CvxPixelClass(bench.ctx, CvxPoint{0, -1}), kCvxOutside);
    }
  }
}

TEST(CvxRegions, FindsTheSymbolBesideTheAimPoint) {
  const CvxBench bench({}, Photograph(Encode({BARCODE_QRCODE, "Hello"}), {.moduleSize = 6, .centre = {400, 208}}));
  const CvxGrid& region = bench.ctx.regions.region;
  const auto best = static_cast<int>(std::ranges::max_element(region.cells) - region.cells.begin());
  // Cells are 16 pixels wide, so the centre (400, 208) lies in cell (25, 13).
  EXPECT_LE(CvxDistL1({best % region.Columns(), best / region.Columns()}, {25, 13}), 2);
}

// Modules larger than a cell leave plain cells inside the symbol; the outline is still that of the whole symbol.
TEST(CvxRegions, OutlineTheWholeSymbolRoundPlainPatchesInside) {
  const Artwork artwork = Encode({.symbology = BARCODE_DATAMATRIX, .data = "Hello big module test 123"});
  for (const double moduleSize : {8, 13, 16, 20}) {
    const CvxBench bench({}, Photograph(artwork, {.moduleSize = moduleSize}));
    const CvxGrid& region = bench.ctx.regions.region;
    // Starts inside out, so the first marked cell sets all four sides. If no cell is marked the
    // extents stay negative and the test fails.
    Rect marked{region.Columns(), region.Rows(), 0, 0};
    for (int i = 0; i < std::ssize(region.cells); ++i) {
      if (region.cells[i] == 0) continue;
      const Point cell{i % region.Columns(), i / region.Columns()};
      marked = {std::min(marked.left, cell.x), std::min(marked.top, cell.y), std::max(marked.right, cell.x),
                std::max(marked.bottom, cell.y)};
    }
    // At least 18 modules must be covered: at 8 pixels each that is 144 pixels or 9 cells, at 20
    // pixels 360 or 22.
    const int symbolCells = static_cast<int>(18 * moduleSize / kCvxCell);
    EXPECT_GE(marked.right - marked.left, symbolCells) << moduleSize;
    EXPECT_GE(marked.bottom - marked.top, symbolCells) << moduleSize;
  }
}

TEST(CvxImageLoop, ReadsAlongStripsAndFixedLines) {
  const Artwork symbol = Encode({BARCODE_CODE128, "Strip"});
  const Image level = Photograph(symbol);
  const Image upright = Photograph(symbol, {.angle = 90});
  EXPECT_EQ(CvxRig({{DecodeMode, 2}}).Text(level), "Strip");
  EXPECT_EQ(CvxRig({{DecodeMode, 5}}).Text(upright), "Strip");
  EXPECT_FALSE(CvxRig({{DecodeMode, 2}}).Read(upright));
  EXPECT_FALSE(CvxRig({{DecodeMode, 2}, {StripSpacing, 7}}).Read(level));

  // The first fixed line runs along row 100 and misses the symbol around row 240. Seven lines, 30
  // apart, reach row 280 and so cross it.
  CvxRig fixed({{DecodeMode, 2}, {FixedLines, 1}, {FixedStartY, 100}, {FixedEndX, 639}, {FixedEndY, 100}});
  fixed.Set({{FixedSpacing, 30}, {FixedCount, 1}});
  EXPECT_FALSE(fixed.Read(level));
  fixed.Set({{FixedCount, 7}});
  EXPECT_EQ(fixed.Text(level), "Strip");
}

// Horizontal strips run from right to left and vertical ones downwards; two or three quarter turns reverse both.
TEST(CvxImageLoop, StripsRunAsTheImageIsTurned) {
  const Artwork symbol = Encode({BARCODE_CODE128, "Strip"});
  // Code 128 takes 11 modules each for the start, the five letters and the check character, and 13
  // for the stop: 77 + 13 = 90.
  constexpr int kModules = 90;
  for (const bool vertical : {false, true}) {
    const Image frame = Photograph(symbol, {.angle = vertical ? 90.0 : 0.0});
    for (int rotation = 0; rotation < 4; ++rotation) {
      CvxRig rig({{DecodeMode, vertical ? 5 : 2}, {AimWindow, 0}});
      const auto read = rig.Request(CvxImage{.view = frame.View(), .rotation = rotation});
      ASSERT_TRUE(read) << vertical << rotation;
      EXPECT_EQ(read->data, "Strip");
      // For horizontal strips this is true at rotations 0 and 1, when they start at x = 639 and
      // end at 0. For vertical strips it is true at 2 and 3.
      const bool backwards = vertical == (rotation >= 2);
      const Point last{kFrameWidth - 1, kFrameHeight - 1};
      const CvxLineState& line = rig.ctx.line;
      EXPECT_EQ(vertical ? line.start.y : line.start.x, backwards ? (vertical ? last.y : last.x) : 0) << rotation;
      EXPECT_EQ(vertical ? line.end.y : line.end.x, backwards ? 0 : (vertical ? last.y : last.x)) << rotation;
      // The samples lie where the line says: the symbol is found where it was printed.
      const Point middle{kFrameWidth / 2, kFrameHeight / 2};
      // At 3 pixels to the module the symbol is 270 long, so its ends lie 135 from the middle.
      // Either end may come first, as that depends on the direction of the line.
      const Point halfSymbol = vertical ? Point{0, 3 * kModules / 2} : Point{3 * kModules / 2, 0};
      const auto near = [](Point a, Point b) { return CvxDistL1(a, b) <= 8; };
      EXPECT_TRUE(near(read->corners[0], middle - halfSymbol) || near(read->corners[0], middle + halfSymbol));
      EXPECT_TRUE(near(read->corners[1], middle - halfSymbol) || near(read->corners[1], middle + halfSymbol));
    }
  }
}

TEST(CvxImageLoop, CountsImagesTooSmallForTheEngineButNotTooSmallToSearch) {
  const Image frame(kFrameWidth, kFrameHeight);
  CvxRig small({}, kFrameWidth / 2, kFrameHeight / 2);
  small.Request(CvxImage{.view = frame.View()});
  EXPECT_EQ(small.ctx.times.images, 1);
  // The view is the top left corner of the same pixels, so it keeps the stride of the full frame.
  // It is too small to search and leaves the count at 1.
  small.Request(CvxImage{.view = {frame.View().pixels, 20, 20, frame.View().stride}});
  EXPECT_EQ(small.ctx.times.images, 1);
}

TEST(CvxImageLoop, CornersAreTheCallersDespiteTheDecodeBox) {
  CvxRig rig({{DecodeMode, 2}, {DecodeBox, 2}, {BoxWidth, 70}});
  const CvxRead read = rig.Read(Photograph(Encode({BARCODE_CODE128, "Strip"}))).value();
  constexpr int kModules = 90;
  // The size is in modules while the corners are in pixels of the whole frame, not of the box: x
  // runs from 185 to 455.
  EXPECT_EQ(read.size[0], kModules);
  EXPECT_LE(CvxDistL1(read.corners[0], {320 - 3 * kModules / 2, 240}), 8);
  EXPECT_LE(CvxDistL1(read.corners[1], {320 + 3 * kModules / 2, 240}), 8);
}

// As a screen shows it: the outline of the bars is found to the pixel whichever way the symbol is turned.
TEST(CvxImageLoop, TheOutlineOfASharpSymbolIsThatOfItsBars) {
  const ModuleRows rows = EncodeModules({BARCODE_CODE128, "Kestro 128"});
  const int length = static_cast<int>(rows.front().size());
  for (const int moduleSize : {2, 3}) {
    for (const int turns : {0, 1, 2, 3}) {
      CvxRig rig;
      const CvxRead read =
          rig.Read(SharpFrame(rows, {.moduleSize = moduleSize, .quarterTurns = turns, .barHeight = 20})).value();
      // Odd turns stand the symbol on end, so its length goes into y and the bar height into x.
      const CvxPoint half =
          turns % 2 == 0 ? CvxPoint{length, 20} * moduleSize / 2 : CvxPoint{20, length} * moduleSize / 2;
      const Quad box{{{320 - half.x, 240 - half.y},
                      {320 + half.x, 240 - half.y},
                      {320 + half.x, 240 + half.y},
                      {320 - half.x, 240 + half.y}}};
      for (const CvxPoint corner : read.corners) {
        // Which corner comes first depends on the turn, so each one found may match any of those
        // drawn.
        EXPECT_TRUE(std::ranges::any_of(box, [&](CvxPoint drawn) { return CvxDistL1(corner, drawn) <= 2; }))
            << moduleSize << " px, " << turns << " turns: " << corner.x << "," << corner.y;
      }
    }
  }
}

TEST(CvxImageLoop, PlacesTheBoxAndTheAimPoint) {
  const Image frame(kFrameWidth, kFrameHeight);
  CvxRig rig;
  rig.Request(CvxImage{.view = frame.View(), .centre = {100, 50}});
  // The aim point is one less than the centre given, in both directions.
  EXPECT_EQ(rig.ctx.aim, (Point{99, 49}));
  rig.Set({{DecodeBox, 1}});
  rig.Request(CvxImage{.view = frame.View(), .centre = {600, 40}});
  // Around a centre this near the top, the box would begin above the image; its origin stops at
  // row 0.
  EXPECT_EQ(rig.ctx.boxOrigin, (Point{319, 0}));
}

// Symbols that are gathered from several lines and images keep what was gathered until they are read. Whenever the
// host stops a search, the gathering must still lead to a read in the images that follow.
TEST(CvxImageLoop, AStopAtAnyMomentLeavesTheNextImageReadable) {
  // DataBar adds to what was encoded: 0123456789012 is read with 01 in front and its check digit 8
  // behind. The square brackets of the expanded symbol are input notation and are not part of the
  // text.
  const struct {
    ZintSymbol symbol;
    MenuTag on;
    std::string text;
  } kGathered[] = {
      {{BARCODE_PDF417, "LOT10007"}, Pdf417On, "LOT10007"},
      {{.symbology = BARCODE_MICROPDF417, .data = "LOT10007", .option2 = 2}, MicroPdfOn, "LOT10007"},
      {{BARCODE_CODABLOCKF, "LOT10007 IN ROWS OF CODE 128"}, CodablockOn, "LOT10007 IN ROWS OF CODE 128"},
      {{BARCODE_DBAR_OMNSTK, "0123456789012"}, DataBarOn, "0101234567890128"},
      {{.symbology = BARCODE_DBAR_EXPSTK, .data = "[01]98898765432106[15]991231", .inputMode = GS1_MODE},
       DataBarExpandedOn,
       "019889876543210615991231"},
  };
  constexpr int kImagesOfARead = 2;
  constexpr int kImagesToMakeUp = 3;  // for the stopped one, and for the search passes that take turns
  for (const auto& [symbol, on, text] : kGathered) {
    const Image frame = Photograph(Encode(symbol));
    CvxRig whole({{on, 1}});
    // An undisturbed read comes first, since its number of polls sets the range of moments to stop
    // at. If it failed, that number would mean nothing, so the test ends here.
    ASSERT_EQ(whole.Text(frame, kImagesOfARead), text);
    const int pollsOfARead = whole.polls;
    for (int stopAt = 1; stopAt < pollsOfARead; ++stopAt) {
      // A new rig for every stop, so nothing gathered in an earlier round can help this one.
      CvxRig rig({{on, 1}});
      rig.stopAtPoll = stopAt;
      EXPECT_EQ(rig.Text(frame, kImagesOfARead + kImagesToMakeUp), text)
          << "stopped at poll " << stopAt << " of " << pollsOfARead;
    }
  }
}

TEST(CvxImageLoop, SurvivesImagesOfAnySizeInEveryMode) {
  for (const Point size : {Point{1, 1}, {32, 200}, {33, 33}, {640, 9}, {641, 480}}) {
    // Noise must neither be read as a symbol nor lead outside the image, even where it is a single
    // pixel or wider than the usual frame.
    for (const int mode : {1, 2, 3, 5}) EXPECT_FALSE(CvxRig({{DecodeMode, mode}}).Read(Noise(size.x, size.y)));
  }
}

}  // namespace
}  // namespace kestro
