// Data Matrix symbols of the independent encoder, photographed: sizes, turns, mirror images and light on dark.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "decoders/integrated/core/session/entries.h"
#include "decoders/integrated/matrix/datamatrix/drivers.h"
#include "reads.h"

namespace kestro::testing_dm {
namespace {

struct Case {
  int size;  // zint's size option: 0 automatic, 1..24 square, 25..30 rectangular
  std::string data;
  double moduleSize;
  double angle;
};

class DmFrames : public DmReads, public testing::WithParamInterface<Case> {};

TEST_P(DmFrames, ReadsTheExactText) {
  const Case& c = GetParam();
  const Artwork art = Encode({.symbology = BARCODE_DATAMATRIX, .data = c.data, .option2 = c.size});
  Set(Id::DataMatrixMirror, 1);  // rectangles allowed
  Image frame = Photograph(art, {.moduleSize = c.moduleSize, .angle = c.angle});
  EXPECT_EQ(ReadOne(frame), c.data);
}

INSTANTIATE_TEST_SUITE_P(SizesAndTurns, DmFrames,
                         testing::Values(Case{1, "12", 6, 0}, Case{6, "KESTRO 20", 5, 33},
                                         Case{10, "THIRTY-SIX", 5, 140}, Case{15, "FIFTY TWO BY FIFTY TWO", 3.5, 200},
                                         Case{28, "TWELVE BY THIRTY-SIX", 5, 75}));

// As a screen or a file shows them: no blur, no noise, whole pixels a module, each right angle.
TEST_F(DmReads, SharpSymbolsReadAtEveryRightAngle) {
  Set(Id::DataMatrixMirror, 1);  // rectangles allowed
  struct Sharp {
    int size;  // zint's size option
    int moduleSize;
  };
  for (const auto& [size, moduleSize] :
       {Sharp{3, 3}, Sharp{8, 4}, Sharp{10, 5}, Sharp{14, 3}, Sharp{16, 4}, Sharp{25, 4}, Sharp{27, 3}, Sharp{28, 4},
        Sharp{29, 3}, Sharp{30, 5}, Sharp{6, 2}, Sharp{13, 2}, Sharp{24, 2}}) {
    for (int quarter = 0; quarter < 4; ++quarter) {
      const ZintSymbol s{
          .symbology = BARCODE_DATAMATRIX, .data = "S" + std::to_string(size * 10 + quarter), .option2 = size};
      Image frame = SharpFrame(EncodeModules(s), {.moduleSize = moduleSize, .quarterTurns = quarter});
      EXPECT_EQ(ReadOne(frame), s.data) << "size option " << size << ", " << moduleSize << " px, turn " << quarter;
    }
  }
}

TEST_F(DmReads, AMirroredRectangleReadsWithItsLegsExchanged) {
  Set(Id::DataMatrixMirror, 1);  // rectangles allowed
  const Artwork art = Encode({.symbology = BARCODE_DATAMATRIX, .data = "MIRRORED 12 X 36", .option2 = 28});
  for (const double angle : {0.0, 180.0}) {
    Image frame = Photograph(art, {.moduleSize = 5, .angle = angle, .mirrored = true});
    EXPECT_EQ(ReadOne(frame), "MIRRORED 12 X 36") << angle << " degrees";
  }
}

// Each reader alone, since either hides the other when it fails.
class DmOneReader : public DmReads {
 protected:
  void SetUp() override {
    DmReads::SetUp();
    saved_ = IntgEntries();
  }
  void TearDown() override {
    IntgEntries() = saved_;
    DmReads::TearDown();
  }
  IntgDecoderEntries saved_;
};

TEST_F(DmOneReader, TheGridGrowingReaderAloneReadsSingleRegionSquares) {
  IntgEntries().decodeDataMatrixQuad = [](IntgDmCorner&, IntgDecodeContext&, int, int, int, int) { return 0; };
  for (const auto& [size, angle] : {std::pair{1, 0.0}, std::pair{4, 20.0}, std::pair{7, 160.0}, std::pair{9, 290.0}}) {
    const std::string data = std::to_string(size);
    Image frame = Photograph(Encode({.symbology = BARCODE_DATAMATRIX, .data = data, .option2 = size}),
                             {.moduleSize = 5, .angle = angle});
    EXPECT_EQ(ReadOne(frame), data) << "size option " << size;
  }
}

// Growing stops where the outermost module row and column hold almost no dark module (the quiet zone) or almost
// nothing else; the data beside the timing patterns, half of it dark, must not stop it before the border.
TEST_F(DmOneReader, TheGridGrowingReaderGrowsToTheBorderWhateverTheDataBesideTheTimingPatterns) {
  IntgEntries().decodeDataMatrixQuad = [](IntgDmCorner&, IntgDecodeContext&, int, int, int, int) { return 0; };
  for (const int size : {7, 8, 9}) {  // 22, 24 and 26 modules a side
    for (int k = 0; k < 8; ++k) {
      const std::string data = "GROWS " + std::to_string(size * 1000 + k * 137);
      const ZintSymbol s{.symbology = BARCODE_DATAMATRIX, .data = data, .option2 = size};
      Image frame = k % 2 == 0 ? Photograph(Encode(s), {.moduleSize = 4, .angle = 90.0 * (k / 2) + 6})
                               : SharpFrame(EncodeModules(s), {.moduleSize = 4, .quarterTurns = k / 2});
      EXPECT_EQ(ReadOne(frame), data) << "size option " << size;
    }
  }
}

TEST_F(DmOneReader, TheGridGrowingReaderWalksItsWindowOverLargerSymbols) {
  IntgEntries().decodeDataMatrixQuad = [](IntgDmCorner&, IntgDecodeContext&, int, int, int, int) { return 0; };
  for (const auto& [size, angle] : {std::pair{10, 0.0}, std::pair{12, 25.0}, std::pair{16, 10.0}}) {
    const std::string data = "WINDOW WALK " + std::to_string(size);
    Image frame = Photograph(Encode({.symbology = BARCODE_DATAMATRIX, .data = data, .option2 = size}),
                             {.moduleSize = 4, .angle = angle});
    EXPECT_EQ(ReadOne(frame), data) << "size option " << size;
  }
}

// The rectangles of two data regions side by side reach beyond the grid the reader grows from the corner.
TEST_F(DmOneReader, TheGridGrowingReaderAloneReadsRectanglesOfTwoRegions) {
  IntgEntries().decodeDataMatrixQuad = [](IntgDmCorner&, IntgDecodeContext&, int, int, int, int) { return 0; };
  IntgEntries().decodeDataMatrixAtEdge = [](const IntgDmEdgeLeg&, const IntgDmEdgeLeg&, int, IntgDecodeContext&) {
    return 0;
  };
  Set(Id::DataMatrixMirror, 1);  // rectangles allowed
  struct Rectangle {
    int option;  // zint's size option
    std::string data;
  };
  for (const auto& [option, data] : {Rectangle{26, "8 X 32"}, Rectangle{28, "TWELVE BY 36"},
                                     Rectangle{29, "SIXTEEN BY 36 MODULES"}, Rectangle{30, "SIXTEEN BY FORTY-EIGHT"}}) {
    // Each frame its own text, so that none is taken for a repeat of the one before.
    int shot = 0;
    const auto symbol = [&] {
      return ZintSymbol{.symbology = BARCODE_DATAMATRIX, .data = data + std::to_string(++shot), .option2 = option};
    };
    for (const auto& [moduleSize, angle] : {std::pair{5.0, 0.0}, std::pair{4.0, 8.0}, std::pair{6.0, 185.0}}) {
      const ZintSymbol s = symbol();
      Image frame = Photograph(Encode(s), {.moduleSize = moduleSize, .angle = angle});
      EXPECT_EQ(ReadOne(frame), s.data) << "size option " << option << ", " << moduleSize << " px, " << angle
                                        << " degrees";
    }
    const ZintSymbol s = symbol();
    Image sharp = SharpFrame(EncodeModules(s), {.moduleSize = 5, .quarterTurns = 2});
    EXPECT_EQ(ReadOne(sharp), s.data) << "size option " << option << ", sharp";
  }
}

// A faint symbol's edges are weaker than the period estimate asks of them, unless the faint-symbol setting lets a
// corner of little contrast ask for less.
TEST_F(DmOneReader, TheGridGrowingReaderReadsFaintSymbolsWhenFaintSymbolsAreOn) {
  IntgEntries().decodeDataMatrixQuad = [](IntgDmCorner&, IntgDecodeContext&, int, int, int, int) { return 0; };
  for (const int faint : {1, 0}) {
    Set(Id::DataMatrixLowContrast, faint);
    for (const auto& [size, angle] : {std::pair{1, 0.0}, std::pair{4, 20.0}, std::pair{9, 0.0}}) {
      const std::string data = std::to_string(size);
      Image frame = Photograph(Encode({.symbology = BARCODE_DATAMATRIX, .data = data, .option2 = size}),
                               {.moduleSize = 5, .angle = angle, .blur = 1.0, .noise = 2, .ink = 120, .paper = 150});
      EXPECT_EQ(ReadOne(frame), faint != 0 ? data : "<0 reads>") << "size option " << size << ", faint " << faint;
    }
  }
}

// What the grid-growing reader is handed after the corner reader: the corner the grid scan found, or the one the
// corner reader fitted, unless the setting keeps the caller's corner.
struct Handed {
  IntgDmCorner given;
  IntgDmCorner passedOn;
};
std::vector<Handed> handed;

TEST_F(DmOneReader, TheCornerReaderHandsItsFittedCornerOnUnlessTheCallersIsKept) {
  IntgEntries().decodeDataMatrixQuad = [](IntgDmCorner& c, IntgDecodeContext& ctx, int mask, int contrast, int flag,
                                          int variant) {
    handed.push_back({c, {}});
    IntgDecodeDataMatrixQuad(c, ctx, mask, contrast, flag, variant);
    return 0;  // so that the grid-growing reader runs after it
  };
  IntgEntries().decodeDataMatrix = [](const IntgDmCorner& c, IntgDecodeContext&, int, int) {
    if (!handed.empty()) handed.back().passedOn = c;
    return 0;
  };
  const Artwork art = Encode({.symbology = BARCODE_DATAMATRIX, .data = "HANDED ON", .option2 = 6});
  for (const int keep : {0, 1}) {
    Set(Id::DataMatrixShiftedTiles, keep);
    handed.clear();
    Image frame = Photograph(art, {.moduleSize = 5, .angle = 20});
    Decode(frame);
    ASSERT_FALSE(handed.empty());
    int moved = 0;
    for (const Handed& h : handed) {
      const float dx = h.passedOn.corner.x - h.given.corner.x;
      const float dy = h.passedOn.corner.y - h.given.corner.y;
      if (dx != 0 || dy != 0) ++moved;
      EXPECT_LT(dx * dx + dy * dy, 25.0f);  // a fit moves the corner by a pixel or two, not across the symbol
    }
    if (keep != 0) {
      EXPECT_EQ(moved, 0);
    } else {
      EXPECT_GT(moved, 0);
    }
  }
}

// The edge-leg driver, given the two legs as the grid scan finds them: segments along each leg's outer edge that
// stop short of the corner.
TEST_F(DmOneReader, TheEdgeLegDriverAloneReadsFromTwoLegSegments) {
  IntgEntries().decodeDataMatrix = nullptr;
  IntgEntries().decodeDataMatrixQuad = [](IntgDmCorner& c, IntgDecodeContext& ctx, int mask, int, int, int) {
    const auto along = [&](IntgPointF arm, float from, float to) {
      const auto at = [&](float t) {
        return Point{static_cast<int>(std::lround(c.corner.x + t * arm.x)),
                     static_cast<int>(std::lround(c.corner.y + t * arm.y))};
      };
      return IntgDmEdgeLeg{at(from), at(to)};
    };
    return IntgDecodeDataMatrixAtEdge(along(c.armA, 6, 90), along(c.armB, 90, 6), mask, ctx);
  };
  for (const double angle : {0.0, 35.0, 250.0}) {
    Image frame = Photograph(Encode({.symbology = BARCODE_DATAMATRIX, .data = "EDGE LEGS", .option2 = 6}),
                             {.moduleSize = 5, .angle = angle});
    EXPECT_EQ(ReadOne(frame), "EDGE LEGS") << angle << " degrees";
  }
}

TEST_F(DmOneReader, TheCornerDriverAloneReadsLightOnDarkAndMirrored) {
  IntgEntries().decodeDataMatrix = nullptr;
  Set(Id::DataMatrixEnable, kDarkOnLight | kLightOnDark);
  const Artwork art = Encode({.symbology = BARCODE_DATAMATRIX, .data = "LIGHT ON DARK", .option2 = 8});
  Image inverted = Photograph(art, {.moduleSize = 5, .angle = 50, .inverted = true});
  EXPECT_EQ(ReadOne(inverted), "LIGHT ON DARK");
  Image mirrored = Photograph(art, {.moduleSize = 5, .angle = 120, .mirrored = true});
  EXPECT_EQ(ReadOne(mirrored), "LIGHT ON DARK");
}

}  // namespace
}  // namespace kestro::testing_dm
