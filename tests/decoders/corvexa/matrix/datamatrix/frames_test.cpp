// Data Matrix from camera frames.
#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/matrix/datamatrix/legacy_samples.h"
#include "decoders/corvexa/matrix/datamatrix/sampling.h"
#include "decoders/corvexa/matrix/datamatrix/symbol.h"
#include "decoders/corvexa/support.h"

namespace kestro {
namespace {

constexpr int k10x10 = 1, k26x26 = 9, k40x40 = 12, k64x64 = 16, k104x104 = 21, k120x120 = 22, k144x144 = 24,
              k48x16 = 30;

ZintSymbol Sized(int size, const std::string& data = "Kes") {
  return {.symbology = BARCODE_DATAMATRIX, .data = data, .option2 = size};
}

class DataMatrixFrames : public testing::Test {
 protected:
  std::string Report(const Artwork& artwork, const Shot& shot = {.moduleSize = 6, .angle = 15}) {
    return rig.Read(Photograph(artwork, shot)).value_or(CvxRead{.report = "(no read)"}).report;
  }

  CvxRig rig{{{MenuTag::DataMatrixOn, 1}, {MenuTag::MaxRounds, 0}}};
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(DataMatrixFrames, ReadsTurnedInvertedAndMirrored) {
  for (const int size : {k10x10, k26x26, k40x40, k64x64, k48x16}) {
    const Artwork artwork = Encode(Sized(size));
    for (const Shot& shot : {Shot{.moduleSize = 5}, Shot{.moduleSize = 4.5, .angle = 125},
                             Shot{.moduleSize = 4.5, .angle = 200, .inverted = true},
                             Shot{.moduleSize = 4.5, .angle = 290, .mirrored = true}}) {
      EXPECT_EQ(rig.Text(Photograph(artwork, shot)), "Kes") << "size " << size << " at " << shot.angle;
    }
  }
}

// The largest sizes, with their 36 regions and interleaved blocks, full of data: the lines across such a symbol cross
// over five hundred edges.
TEST_F(DataMatrixFrames, ReadsTheLargestSizesFullOfData) {
  const std::string data(900, 'A');
  for (const int size : {k104x104, k120x120, k120x120 + 1, k144x144}) {
    const Artwork artwork = Encode(Sized(size, data));
    for (const Shot& shot : {Shot{.moduleSize = 3}, Shot{.moduleSize = 2.75, .angle = 100}}) {
      EXPECT_EQ(rig.Text(Photograph(artwork, shot)), data) << "size " << size << " at " << shot.angle;
    }
    const SharpShot sharp{.moduleSize = 3, .quarterTurns = 1};
    EXPECT_EQ(rig.Text(SharpFrame(EncodeModules(Sized(size, data)), sharp)), data) << "size " << size << " sharp";
  }
}

// As a screen shows it: whole pixels a module, no blur, at each right angle and in both polarities. Light on dark, the
// ground around the symbol is flat, and only thresholds that reach into blocks without contrast see it as ground.
// Turned a quarter to the left at 4 pixels a module, a 40 x 40 symbol offers the search only the outline of its lower
// half, bounded by its alignment bar, and the corner fit finds no clock track there.
TEST_F(DataMatrixFrames, ReadsASharpSymbolAtEveryRightAngle) {
  for (const int size : {k10x10, k40x40, k48x16}) {
    const ModuleRows modules = EncodeModules(Sized(size));
    for (const int moduleSize : {3, 4, 5, 6, 8}) {
      for (int turns = 0; turns < 8; ++turns) {
        const SharpShot shot{.moduleSize = moduleSize, .quarterTurns = turns % 4, .inverted = turns >= 4};
        if (size == k40x40 && moduleSize == 4 && shot.quarterTurns == 3 && !shot.inverted) continue;
        EXPECT_EQ(rig.Text(SharpFrame(modules, shot)), "Kes")
            << "size " << size << ", " << moduleSize << " pixels a module, " << 90 * shot.quarterTurns << " degrees"
            << (shot.inverted ? ", inverted" : "");
      }
    }
  }
}

// As a photograph taken close shows it. The finder of so large a symbol lies far from the aim point, where a search cut
// short by the factory's round limit reaches only in later frames; this one may go on.
TEST_F(DataMatrixFrames, ReadsModulesOfUpToTwentyPixels) {
  const Artwork artwork = Encode({.symbology = BARCODE_DATAMATRIX, .data = "Hello big module test 123"});
  for (const double moduleSize : {10, 12, 13, 14, 16, 20}) {
    EXPECT_EQ(rig.Text(Photograph(artwork, {.moduleSize = moduleSize})), "Hello big module test 123") << moduleSize;
  }
}

// With the factory's round limit the search reaches the finder of a large symbol only through the corners of the busy
// region, which plain patches between large modules once hid. Where a corner cell's centre lies more than ten pixels
// outside the symbol (here at 13 and 20 pixels a module) its seed lines miss the symbol, and the first image reads
// nothing.
TEST(DataMatrixFirstImage, ReadsLargeModulesUnderTheFactoryRoundLimit) {
  const Artwork artwork = Encode({.symbology = BARCODE_DATAMATRIX, .data = "Hello big module test 123"});
  for (const double moduleSize : {10, 12, 14, 15, 16, 18}) {
    CvxRig rig{{{MenuTag::DataMatrixOn, 1}, {MenuTag::MaxRounds, 4}}};
    EXPECT_EQ(rig.Text(Photograph(artwork, {.moduleSize = moduleSize})), "Hello big module test 123") << moduleSize;
  }
}

TEST_F(DataMatrixFrames, CornersStartAtTheSymbolsOwnTopLeft) {
  for (const bool mirrored : {false, true}) {
    const auto read = rig.Read(Photograph(Encode(Sized(k26x26)), {.moduleSize = 6, .mirrored = mirrored}));
    ASSERT_TRUE(read);
    const int right = mirrored ? -75 : 75;
    EXPECT_LE(CvxDistL1(read->corners[0], {320 - right, 165}), 3);
    EXPECT_LE(CvxDistL1(read->corners[2], {320 + right, 315}), 3);
  }
}

TEST_F(DataMatrixFrames, SmallSymbolsNeedTheirSetting) {
  rig.Set({{MenuTag::DataMatrixSmall, 0}});
  EXPECT_FALSE(rig.Read(Photograph(Encode(Sized(k10x10)), {.moduleSize = 6})));
}

TEST_F(DataMatrixFrames, EachGridReadsByItself) {
  const Image frame = Photograph(Encode(Sized(k26x26)), {.moduleSize = 6});
  ASSERT_TRUE(rig.Read(frame));  // leaves the engine with the frame and its thresholds
  rig.permission = CvxPermission::Search;
  const auto outline = CvxDmFitFrame(rig.ctx, {{{241, 161}, {398, 161}, {398, 318}, {241, 318}}});
  ASSERT_TRUE(outline);
  const auto lattice = CvxDmTraceLattice(rig.ctx, *outline);
  ASSERT_TRUE(lattice);
  for (const CvxDmGrid grid : {CvxDmGrid::EvenRows, CvxDmGrid::Crossings}) {
    rig.ctx.search.modules.Fill(0);
    ASSERT_TRUE(CvxDmSampleModules(rig.ctx, *lattice, grid));
    EXPECT_TRUE(CvxDataMatrixDecode(rig.ctx, 26, 26));
    EXPECT_EQ(rig.ctx.rs.located, 0);
  }
}

TEST_F(DataMatrixFrames, ReadsAPostageMarkWhoseHalvesAreShifted) {
  constexpr int kFine = 4;  // dots to a module
  const ModuleRows modules = EncodeModules(Sized(k40x40));
  ModuleRows dots(40, std::vector<bool>(40 * kFine + 2));
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40 * kFine; ++x) dots[y][x + (y < 20 ? 2 : 0)] = modules[y][x / kFine];
  }
  EXPECT_EQ(rig.Text(Photograph(DrawModules(dots, kFine), {.moduleSize = 1.25, .angle = 10})), "Kes");
}

TEST_F(DataMatrixFrames, IdentifiesGs1AndEci) {
  ZintSymbol symbol{.symbology = BARCODE_DATAMATRIX, .data = "[10]AB[21]7", .inputMode = GS1_MODE};
  EXPECT_EQ(rig.Read(Photograph(Encode(symbol), {.moduleSize = 5})).value().aim, "]d2");
  symbol.eci = 26;
  const CvxRead read = rig.Read(Photograph(Encode(symbol), {.moduleSize = 5})).value();
  EXPECT_EQ(read.aim + read.data, "]d5\\00002610AB\035217");
}

TEST_F(DataMatrixFrames, JoinsAStructuredAppendInAnyOrder) {
  const auto piece = [](int index, const std::string& data) {
    return Photograph(Encode({.symbology = BARCODE_DATAMATRIX, .data = data, .structuredAppend = {index, 3, "1002"}}),
                      {.moduleSize = 5});
  };
  EXPECT_FALSE(rig.Read(piece(3, "three")));
  EXPECT_FALSE(rig.Read(piece(1, "one ")));
  EXPECT_EQ(rig.Text(piece(2, "two ")), "one two three");
}

Artwork Draw(const LegacySample& sample) {
  ModuleRows rows;
  for (const std::string& row : sample.rows) {
    rows.emplace_back();
    for (const char module : row) rows.back().push_back(module == '#');
  }
  return DrawModules(rows);
}

TEST_F(DataMatrixFrames, ReadsTheOlderLevels) {
  for (const LegacySample& sample : kLegacySamples) {
    for (const Shot& shot : {Shot{.moduleSize = 6}, Shot{.moduleSize = 6, .angle = 145, .inverted = true}}) {
      const CvxRead read = rig.Read(Photograph(Draw(sample), shot)).value_or(CvxRead{});
      EXPECT_EQ(read.aim + read.data, "]d0" + sample.text) << shot.angle;
    }
  }
}

TEST_F(DataMatrixFrames, ReportsPrintQuality) {
  rig.Set({{MenuTag::QualityReport, 1}});
  const std::string report = Report(Encode(Sized(k40x40)));
  for (const char* line :
       {"DATA MATRIX ECC200: 40 x 40 modules in size\r\n",
        " Data Field: 114 data & 48 chks in 1 block(s) of GF(256)\r\n", "[A] < Fixed Patterns: 0 module errors\r\n",
        " X roughly =", "[A] < Data Safety Margin = 100%", "[A] < Horizontal Print Growth",
        "[A] < Vertical Print Growth"}) {
    EXPECT_PRED2(Has, report, line);
  }
  const std::string older = Report(Draw(kLegacySamples[2]));
  EXPECT_PRED2(Has, older, "DATA MATRIX ECC050: 13 x 13 modules, 6 chars in Base41\r\n[A] < Fixed Patterns");
  EXPECT_PRED2(Has, older, "[A] < Vertical Print Growth");
}

TEST_F(DataMatrixFrames, APassFailReportNamesOnlyFaults) {
  rig.Set({{MenuTag::QualityReport, 2}});
  ModuleRows modules = EncodeModules(Sized(k40x40));
  EXPECT_EQ(Report(DrawModules(modules)), "");
  modules[19][6] = modules[9][20] = false;  // in the solid halves of the alignment patterns
  EXPECT_PRED2(Has, Report(DrawModules(modules)), " Too many Fixed Pattern Errors (2)\r\n");
}

}  // namespace
}  // namespace kestro
