// Symbols from the independent encoder, on single lines and in frames.
#include <gmock/gmock.h>

#include <cmath>
#include <random>

#include "decoders/corvexa/core/bench.h"
#include "decoders/corvexa/core/requests.h"
#include "decoders/corvexa/stacked/pdf417/area/area.h"
#include "decoders/corvexa/stacked/pdf417/area/gaps.h"
#include "decoders/corvexa/stacked/pdf417/area/grid_walk.h"
#include "decoders/corvexa/stacked/pdf417/area/sweep.h"
#include "decoders/corvexa/stacked/pdf417/pdf417.h"

namespace kestro::cvx_pdf417 {
namespace {

using enum MenuTag;
using testing::HasSubstr;

const std::string kText = "Kestro reads PDF417: 12345678901234567890, and \x01\x80\xFF bytes!";

ZintSymbol Symbol(int columns, int level = 3, std::string data = kText) {
  return {BARCODE_PDF417, std::move(data), level, columns};
}

Artwork Draw(const ZintSymbol& symbol, int rowHeight = 3) { return DrawModules(EncodeModules(symbol), rowHeight); }

struct Rig : CvxRig {
  // The caller's settings are applied last, so they override these defaults. MaxRounds 0 lifts the
  // limit on search rounds.
  explicit Rig(Settings settings = {}) : CvxRig({{Pdf417On, 1}, {MaxRounds, 0}}) { Set(settings); }
};

// A line-only engine, swept down the symbol.
struct LineRig : CvxRig {
  explicit LineRig(Settings settings = {}) : CvxRig({{Pdf417On, 1}, {AimWindow, 0}}, kFrameWidth, 1) { Set(settings); }

  std::optional<CvxRead> Sweep(const ModuleRows& rows, bool reversed = false) {
    // The rows are passed twice, because votes stay in the matrix between requests and a second
    // pass can settle what the first left open.
    for (int line = 0; line < 2 * std::ssize(rows); ++line) {
      std::vector<bool> modules = rows[line % rows.size()];
      modules.insert(modules.begin(), 10, false);
      modules.insert(modules.end(), 10, false);
      if (reversed) std::reverse(modules.begin(), modules.end());
      EdgeList edges{{0}};
      for (int at = 1; at <= std::ssize(modules); ++at) {
        // An edge is set at each change of colour, 16 units to the module, so the ten light
        // modules in front put the first bar at 160. The end of the line also counts as an edge
        // and closes the last quiet zone.
        if (at == std::ssize(modules) || modules[at] != modules[at - 1]) edges.Add(16 * at);
      }
      if (const auto read = Request(edges)) return read;
    }
    return std::nullopt;
  }

  std::string Data(const ZintSymbol& symbol, bool reversed = false) {
    return Sweep(EncodeModules(symbol), reversed).value_or(CvxRead{"(no read)"}).data;
  }
};

TEST(Pdf417Lines, ReadsEveryWidthBothWays) {
  for (const int symbology : {BARCODE_PDF417, BARCODE_PDF417COMP}) {
    for (int columns = 1; columns <= 30; ++columns) {
      for (const bool reversed : {false, true}) {
        // A new rig for each symbol keeps the votes for one width out of the next.
        EXPECT_EQ(LineRig().Data({symbology, kText, 1 + columns % 4, columns}, reversed), kText)
            << symbology << ' ' << columns << ' ' << reversed;
      }
    }
  }
}

TEST(Pdf417Lines, ReadsEveryCharacterAndTheLargestSymbols) {
  std::string bytes;
  for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
  std::string text = "\t\r\n";
  // Each printable character stands beside itself, a small letter, a capital and a digit, which
  // makes the text switch between character sets in many ways.
  for (char c = ' '; c < 127; ++c) text += {c, c, c, 'a', c, 'B', c, '1'};
  for (const std::string& data : {bytes, text, std::string(2700, '7')}) {
    // Level 0 has just two check codewords, which leaves room for 2700 digits. The length limit
    // has to be raised for them.
    EXPECT_EQ(LineRig({{Pdf417Max, 2750}}).Data(Symbol(29, 0, data)), data);
  }
  EXPECT_EQ(LineRig().Data(Symbol(20, 8)), kText);
}

TEST(Pdf417Lines, ObeysItsSettings) {
  EXPECT_EQ(LineRig({{Pdf417Max, 20}}).Data(Symbol(4)), "(no read)");
  // With PDF417 off and Stacked on, ordinary data is refused, but the symbol marked for reader
  // initialisation below still comes through as a menu.
  EXPECT_EQ(LineRig({{Pdf417On, 0}, {Stacked, 1}}).Data(Symbol(4)), "(no read)");
  const ZintSymbol menu{.symbology = BARCODE_PDF417, .data = "SET", .outputOptions = READER_INIT};
  EXPECT_TRUE(LineRig({{Pdf417On, 0}, {Stacked, 1}}).Sweep(EncodeModules(menu)).value().menuFlag);
  EXPECT_THAT(LineRig({{QualityReport, 1}}).Sweep(EncodeModules(Symbol(4))).value().report, HasSubstr("4 cols"));

  LineRig ticking({{Pdf417Ticks, 1}});
  ticking.Data(Symbol(4));
  EXPECT_GT(ticking.notices, 0);
}

TEST(Pdf417Lines, GivesMacroSymbolsAloneOrJoined) {
  const auto part = [](int index, const char* data) {
    return ZintSymbol{.symbology = BARCODE_PDF417, .data = data, .structuredAppend = {index, 2, "017053"}};
  };
  EXPECT_EQ(LineRig({{MacroPdfCollect, 0}, {MacroPdfKeepControlBlock, 0}}).Data(part(1, "First ")), "First ");
  LineRig rig({{MacroPdfCollect, 1}, {MacroPdfKeepControlBlock, 0}});
  // The second part arrives first and is held back. Once part 1 completes the set, the text is
  // joined by index and not by arrival, so both calls need the same rig.
  EXPECT_EQ(rig.Data(part(2, "second")), "(no read)");
  EXPECT_EQ(rig.Data(part(1, "First ")), "First second");
}

TEST(Pdf417Frames, ReadsAtAnyAngleAndKnowsItsCorners) {
  const ModuleRows rows = EncodeModules(Symbol(3));
  for (int angle = 0; angle < 360; angle += 20) {
    const auto read = Rig().Read(Photograph(DrawModules(rows, 3), {.moduleSize = 2.8, .angle = 1.0 * angle}));
    ASSERT_TRUE(read) << angle;
    EXPECT_EQ(read->letter + read->aim + read->data, "r]L2" + kText);
    // Three data columns of 17 modules plus 69 for the start, stop and indicator patterns make 120
    // modules.
    EXPECT_EQ(read->size, (std::array<int, 3>{3, static_cast<int>(rows.size()), 120}));
    // Clockwise from the start of the first row, as the symbol is printed.
    constexpr std::array<std::array<int, 2>, 4> kSides{{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}};
    const double turn = angle * M_PI / 180;
    for (size_t corner = 0; corner < kSides.size(); ++corner) {
      // Offsets are from the centre of the symbol in pixels: half the width is 2.8 * 120 / 2 =
      // 168, so without a turn the first corner lies at x = 152.
      const double x = kSides[corner][0] * 2.8 * 120 / 2;
      const double y = kSides[corner][1] * 2.8 * 3 * rows.size() / 2;
      EXPECT_NEAR(read->corners[corner].x, 320 + x * std::cos(turn) - y * std::sin(turn), 12) << angle << corner;
      EXPECT_NEAR(read->corners[corner].y, 240 + x * std::sin(turn) + y * std::cos(turn), 12) << angle << corner;
    }
  }
}

// Each row three modules high, as the encoder prints it.
ModuleRows TallRows(const ZintSymbol& symbol) {
  ModuleRows rows;
  for (const auto& row : EncodeModules(symbol)) rows.insert(rows.end(), 3, row);
  return rows;
}

// As a screen shows it: whole pixels a module, no blur, at each right angle.
TEST(Pdf417Frames, ReadsASharpSymbolAtEveryRightAngle) {
  for (const int columns : {2, 6, 12}) {
    const ModuleRows rows = TallRows(Symbol(columns));
    for (const int moduleSize : {2, 3, 4}) {
      for (int turns = 0; turns < 4; ++turns) {
        const SharpShot shot{.moduleSize = moduleSize, .quarterTurns = turns};
        if (std::ssize(rows[0]) * moduleSize > kFrameHeight - 20) continue;  // it must fit when turned
        EXPECT_EQ(Rig().Text(SharpFrame(rows, shot)), kText)
            << columns << " columns, " << moduleSize << " pixels a module, " << 90 * turns << " degrees";
        EXPECT_EQ(Rig({{MaxRounds, 4}}).Text(SharpFrame(rows, shot), 4), kText)
            << columns << " columns, " << moduleSize << " pixels a module, " << 90 * turns << " degrees, factory";
      }
    }
  }
}

TEST(Pdf417Frames, ReadsADrivingLicenceWithTheFactorySearch) {
  std::string data = "@\n\x1E\rANSI 636000090002DL00410278ZV03190008DL";
  // Each field adds 19 characters to a header of 43, so the loop ends after 14 fields, DAA to DAN,
  // with 309 characters.
  for (int field = 0; data.size() < 300; ++field) data += "DA" + std::string(1, 'A' + field) + "SAMPLE 19860606\n";
  for (const int columns : {10, 13}) {
    for (const double angle : {0, 3, 20, 180, 205}) {
      const Image frame = Photograph(Draw(Symbol(columns, 5, data)), {.moduleSize = 2, .angle = angle});
      EXPECT_EQ(Rig({{MaxRounds, 4}}).Text(frame), data) << columns << " columns at " << angle;
    }
  }
}

TEST(Pdf417Frames, ReadsThroughABlotAndWithOnePatternOnly) {
  ModuleRows blotted = EncodeModules(Symbol(4, 4));
  // Data begins at module 34, so modules 55 to 84 hit the second and third columns. Over six rows
  // that spoils 12 codewords, within reach of the 32 check codewords of level 4.
  for (int row = 4; row < 10; ++row) std::fill_n(blotted[row].begin() + 55, 30, true);
  ModuleRows torn = EncodeModules(Symbol(4));
  // Clearing the first 17 modules removes the start pattern and leaves the stop pattern to find
  // the rows by. The compact symbol below is the opposite case, with a start pattern alone.
  for (auto& row : torn) std::fill_n(row.begin(), 17, false);
  for (const ModuleRows& rows : {blotted, torn, EncodeModules({BARCODE_PDF417COMP, kText, 3, 4})}) {
    for (const double angle : {20, 180}) {
      EXPECT_EQ(Rig().Text(Photograph(DrawModules(rows, 3), {.angle = angle})), kText) << angle;
    }
  }
}

TEST(Pdf417Frames, NeverMisreadsRuinedOrCutOffSymbols) {
  std::mt19937 random(1);
  Rig rig({{AimWindow, 0}, {MaxRounds, 12}});  // the matrix carries over from frame to frame
  for (int run = 0; run < 40; ++run) {
    // The text differs from run to run, so votes left over from an earlier frame would show up as
    // wrong data.
    const std::string data = kText + std::to_string(run);
    ModuleRows rows = EncodeModules(Symbol(1 + run % 6, run % 4, data));
    for (int flaw = 0; flaw < 3 * run; ++flaw) rows[random() % rows.size()][random() % rows[0].size()].flip();
    const Shot shot{.angle = 37.0 * run, .tilt = 1.0 * run, .centre = {120 + 10 * run, 400 - 8 * run}};
    const auto read = rig.Read(Photograph(DrawModules(rows, 3), shot));
    // A failed read is replaced by the expected text and passes. The test fails on wrong data, not
    // on missing data.
    EXPECT_EQ(read.value_or(CvxRead{data}).data, data);
  }
}

TEST(Pdf417Frames, JoinsCompositeDataToItsLinearSymbol) {
  const std::pair<std::string, std::string> cases[] = {
      {"[21]A1b2-345", "21A1b2-345"},
      {"[17]261231[10]LOT7[21]5",
       "1726123110LOT7\x1D"
       "215"},
      {"[11]260101", "11260101"},
      {"[11]260101[21]42", "112601012142"},
      {"[10]ABC", "10ABC"},
      {"[90]12BCDEF", "9012BCDEF"},
      {"[90]345A77[21]9",
       "90345A77\x1D"
       "219"},
      {"[90]XAB[8004]12",
       "90XAB\x1D"
       "800412"},
  };
  for (const auto& [data, expected] : cases) {
    const ZintSymbol symbol{BARCODE_GS1_128_CC, data, 3, 0, 0, "[01]09501101530003", GS1_MODE};
    // The component is read although PDF417 itself is switched off, since CompositeOn is what
    // admits it.
    Rig rig({{CompositeOn, 1}, {Gs1Code128On, 1}, {Pdf417On, 0}, {Code128SendFunctions, 0}});
    EXPECT_EQ(rig.Text(Photograph(Encode(symbol))), "0109501101530003" + expected);
  }
}

TEST(Pdf417Frames, ReportsPrintQuality) {
  const Image good = Photograph(Draw(Symbol(4), 4), {.angle = 10});
  // The 14 rows of 4 make 56 codewords, of which level 3 takes 16 as check codewords and leaves 40
  // for data.
  const std::string report = Rig({{QualityReport, 1}}).Read(good).value().report;
  for (const char* line : {"PDF417: 14 rows x 4 cols, 40 data & 16 chks (ECL = 3)\r\n", "[A] < Row Height = 4.0 X",
                           "[A] < Useful Row Height", "[A] < Data Safety Margin = 200% (0 Erasures & 0 Errors)",
                           "[A] < Edge Accuracy", "[A] < Print Growth"}) {
    EXPECT_THAT(report, HasSubstr(line));
  }
  EXPECT_EQ(Rig({{QualityReport, 4}}).Read(good).value().report, "");
  EXPECT_THAT(Rig({{QualityReport, 4}}).Read(Photograph(Draw(Symbol(4), 2))).value().report,
              HasSubstr(" Rows are Too Short (2.0 X)"));
}

// An upright symbol of three pixels to the module, for trying each means of the area reader alone.
struct AreaBench : CvxBench {
  explicit AreaBench(const ModuleRows& rows)
      : CvxBench({{Pdf417On, 1}}, Photograph(DrawModules(rows, 3))), rowCount(static_cast<int>(rows.size())) {
    permission = CvxPermission::Search;
    // A module is 3 pixels wide and a row 9 pixels high. The extra 24 pixels leave 8 modules of
    // quiet zone on each side, so that a scan line starts and ends on paper.
    const Point half{3 * static_cast<int>(rows[0].size()) / 2 + 24, 9 * rowCount / 2};
    quad = {{{320 - half.x, 240 - half.y},
             {320 + half.x, 240 - half.y},
             Point{320, 240} + half,
             {320 - half.x, 240 + half.y}}};
  }

  void ScanRows(std::initializer_list<int> rows) {
    // The odd numerator aims at the middle of a row: row 6 of 14 is 13/28 of the way down, not on
    // the border between two rows.
    for (const int row : rows) CvxPdf417ScanLine(ctx, LineAcross(quad, 2 * row + 1, 2 * rowCount));
  }

  int Missing() const {
    // Size() must be known here, so rows from all three clusters have to be scanned before this is
    // called.
    std::vector<int> slots(ctx.pdf417.matrix.Size().value().Codewords());
    return static_cast<int>(slots.size()) - ctx.pdf417.matrix.CopySlots(slots, 1);
  }

  int rowCount;
  Quad quad;
};

TEST(Pdf417Area, WalksTheGridFromOneIndicatorOnEitherSide) {
  for (const bool fromRight : {false, true}) {
    AreaBench bench(EncodeModules(Symbol(4)));
    bench.ScanRows({6});
    // Column -1 is the left indicator. Clearing it leaves the right one as the sole starting point
    // for the walk.
    if (fromRight) bench.ctx.pdf417.matrix.SetCell({6, -1}, std::nullopt);
    WalkGrid(bench.ctx);
    EXPECT_TRUE(bench.ctx.result.Is(CvxState::Read));
    EXPECT_EQ(bench.ctx.result.message.Text(), kText);
  }
}

TEST(Pdf417Area, FillsGapsAlongRowsOrAlongColumns) {
  AreaBench rows(EncodeModules(Symbol(4)));
  // Rows 3, 4 and 8 belong to clusters 0, 1 and 2, which between them give all the size fields.
  // The indicator columns must be filled first, as they bound the gaps in each row.
  rows.ScanRows({3, 4, 8});
  CvxPdf417FillIndicatorColumn(rows.ctx, Side::Left);
  CvxPdf417FillIndicatorColumn(rows.ctx, Side::Right);
  for (int row = 0; row < rows.rowCount; ++row) FillRowGaps(rows.ctx, row);
  EXPECT_EQ(rows.Missing(), 0);

  AreaBench columns(EncodeModules(Symbol(4)));
  // Rows 4 and 5 give a start, and the first and last rows make every gap in a column lie between
  // known cells.
  columns.ScanRows({4, 5, 0, columns.rowCount - 1});
  for (int column = 0; column < 4; ++column) FillColumnGaps(columns.ctx, column);
  EXPECT_EQ(columns.Missing(), 0);
}

TEST(Pdf417Area, SweepsRowsWhosePatternsAreSpoilt) {
  for (const auto [keepStart, keepStop] : {std::array{true, true}, {true, false}, {false, true}}) {
    ModuleRows rows = EncodeModules(Symbol(4));
    for (int row = 0; row < std::ssize(rows); ++row) {
      const bool spoilt = row > 2 && row < std::ssize(rows) - 3;
      // Three light modules inside the wide first bar of a pattern break it. The outer three rows
      // at the top and bottom keep the pattern under test, and the rows between them lose both.
      if (spoilt || !keepStart) std::fill_n(rows[row].begin() + 2, 3, false);
      if (spoilt || !keepStop) std::fill_n(rows[row].end() - 16, 3, false);
    }
    AreaBench bench(rows);
    Sweeper sweeper(bench.ctx);
    sweeper.CvxPdf417SweepArea(bench.quad, bench.rowCount);
    // The coarse sweep must leave gaps, or the dense sweep after it would prove nothing.
    EXPECT_GT(bench.Missing(), 20);
    sweeper.SweepDensely(bench.quad, 0, 5);
    EXPECT_EQ(bench.Missing(), 0) << keepStart << keepStop;
  }
}

TEST(Pdf417Area, DoesWithoutWeakVotesThatBlockTheCorrection) {
  AreaBench bench(EncodeModules(Symbol(4)));
  for (int row = 0; row < bench.rowCount; ++row) bench.ScanRows({row});
  auto& matrix = bench.ctx.pdf417.matrix;
  matrix.Age();
  for (int row = 0; row < 3; ++row) {
    // The wrong value takes all 12 slots of the first three rows, where ageing has weakened the
    // true votes. Rows 3 onward are scanned again below and so become stronger than these.
    for (int column = 0; column < 4; ++column) matrix.CvxPdf417VoteSlot({row, column}, 777);
  }
  for (int row = 3; row < bench.rowCount; ++row) bench.ScanRows({row});

  int attempts = 0;
  // Twelve errors at unknown places would need 24 check codewords and the symbol has 16, but as
  // erasures they need 12. Repeated attempts must therefore come to leave out the weak votes, and
  // the seventh succeeds.
  for (; attempts < 10 && !bench.ctx.result.Is(CvxState::Read); ++attempts) CvxPdf417DecodeMatrix(bench.ctx);
  EXPECT_EQ(attempts, 7);
  EXPECT_EQ(bench.ctx.result.message.Text(), kText);
}

TEST(Pdf417Area, ReadsAlthoughTheFarSideOfTheOutlineIsWrong) {
  AreaBench bench(EncodeModules(Symbol(4)));
  // Corners 1 and 2 form the right side. Moving it down by 60 pixels shifts it by more than six
  // rows of 9 pixels, so straight lines across the outline cut through many rows.
  for (const int corner : {1, 2}) bench.quad[corner].y += 60;
  EXPECT_EQ(bench.Run([&] { CvxPdf417ReadArea(bench.ctx, bench.quad, 0); }).value().data, kText);
}

}  // namespace
}  // namespace kestro::cvx_pdf417
