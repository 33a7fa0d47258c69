#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "bench.h"
#include "decoders/qvo/linear/line/segment.h"
#include "decoders/qvo/linear/symbologies/codablock.h"
#include "decoders/qvo/linear/symbologies/pdf417.h"
#include "decoders/qvo/stacked/compaction.h"
#include "decoders/qvo/stacked/micropdf_rows.h"
#include "decoders/qvo/stacked/pdf417_rows.h"
#include "decoders/symbology/linear/code39.h"
#include "support/frames.h"

namespace kestro::qvo {
namespace {

std::string Interpreted(const std::vector<uint16_t>& codewords, bool suppressPrefix = false) {
  std::vector<uint8_t> out(256);
  const QvoInterpretation seen = QvoInterpretCodewords(codewords, out, {.suppressPrefix = suppressPrefix});
  return std::string(out.begin(), out.begin() + seen.length);
}

TEST(QvoPdf417Interpretation, CompactionModes) {
  struct Case {
    std::vector<uint16_t> codewords;
    std::string text;
  };
  const std::vector<Case> cases = {
      // Text: "Ab" (A, latch lower, b), then mixed "1", punctuation shift "!", space.
      {{0 * 30 + 27, 1 * 30 + 28, 1 * 30 + 29, 10 * 30 + 26}, "Ab1! "},
      // A shift to punctuation that pads the run does not leak into the text after the numeric block.
      {{1 * 30 + 29, 902, 1, 624, 900, 26 * 30 + 0}, "B524 A"},
      // Numeric: 902 then the digits of "1" + "000213298174000" in base 900.
      {{902, 1, 624, 434, 632, 282, 200}, "000213298174000"},
      // A byte shift inside text.
      {{0 * 30 + 1, 913, 0xE9, 2 * 30 + 3},
       "AB\xE9"
       "CD"},
  };
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(Interpreted(cases[i].codewords), cases[i].text) << i;
  // 901 with five codewords left: one byte each.
  EXPECT_EQ(Interpreted({901, 'a', 'b', 'c', 'd', 'e'}), "abcde");
  // 924: every group of five codewords is six bytes.
  const std::string six = "Kestro";
  uint64_t value = 0;
  for (const char c : six) value = value << 8 | uint8_t(c);
  std::vector<uint16_t> group = {924, 0, 0, 0, 0, 0};
  for (int i = 5; i >= 1; --i, value /= 900) group[size_t(i)] = uint16_t(value % 900);
  EXPECT_EQ(Interpreted(group), six);
}

TEST(QvoPdf417Interpretation, EscapeModeForEciAndBackslashes) {
  // ECI 3, then bytes "a\b".
  EXPECT_EQ(Interpreted({927, 3, 901, 'a', '\\', 'b'}), "]L1\\000003a\\\\b");
  EXPECT_EQ(Interpreted({927, 3, 901, 'a', '\\', 'b'}, true), "\\000003a\\\\b");
  EXPECT_EQ(Interpreted({901, 'a', '\\', 'b'}), "a\\b");  // no escape: backslashes as they are
  EXPECT_EQ(Interpreted({903, 1, 2}), "");                // Code 128 emulation is not read
}

TEST(QvoPdf417MacroHeader, RewritesTheControlBlock) {
  std::string text = "DATA\\92800012\\017\\053\\923\\00100300\\922";
  std::vector<uint8_t> buffer(text.begin(), text.end());
  buffer.resize(256);
  uint16_t length = uint16_t(text.size());
  ASSERT_TRUE(QvoPdf417MacroHeader(buffer, length, false));
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + length), "\\MI012\\MO1255\\MF017053\\MZ\\MYDATA");

  // Without a backslash behind the segment index the text stays as it is.
  const std::string broken = "DATA\\92800012017";
  std::vector<uint8_t> kept(broken.begin(), broken.end());
  kept.resize(64);
  length = uint16_t(broken.size());
  EXPECT_FALSE(QvoPdf417MacroHeader(kept, length, false));
  EXPECT_EQ(std::string(kept.begin(), kept.begin() + length), broken);
}

// One row of modules as line widths between quiet zones of 20 modules.
std::vector<uint16_t> RowWidths(const std::vector<bool>& row, int unit) {
  std::vector<uint16_t> widths{uint16_t(20 * unit)};
  bool dark = true;
  int run = 0;
  for (const bool module : row) {
    if (module != dark) {
      widths.push_back(uint16_t(run * unit));
      dark = module;
      run = 0;
    }
    ++run;
  }
  widths.push_back(uint16_t(run * unit));
  widths.push_back(uint16_t(20 * unit));
  return widths;
}

struct FrameCase {
  std::string data;
  double angle;
};

TEST(QvoPdf417, ReadsZintFramesRowByRow) {
  const std::vector<FrameCase> cases = {
      {"Kestro reads PDF417 row by row", 0},
      {"0123456789012345678901234567890123456789", 180},  // numeric compaction
      {"Mixed: a+b=c; 42 & \"quotes\" {braces}", 0},
  };
  for (const FrameCase& c : cases) {
    LinearBench bench;
    bench.Show(
        Photograph(Encode({.symbology = BARCODE_PDF417, .data = c.data}), {.moduleSize = 2.5, .angle = c.angle}));
    EXPECT_GT(bench.ScanRows(2), 0) << c.data;
    EXPECT_EQ(bench.Text(), c.data);
    EXPECT_EQ(bench.engine.result.symbology, 33);
    QvoPdf417Accept(bench.engine, bench.engine.result);
    EXPECT_EQ(bench.Aim(), "]L0");
  }
}

TEST(QvoPdf417, ReadsBytesAndSurvivesPaintedOverCodewords) {
  const std::string data = "\x01\x02\xFF bytes \xE4\xF6 and text";
  const ModuleRows rows = EncodeModules({.symbology = BARCODE_PDF417, .data = data, .option1 = 4});
  LinearBench bench;
  constexpr int kUnit = 4;
  for (size_t r = 0; r < rows.size(); ++r) {
    // Every other row is read from the far end.
    std::vector<uint16_t> widths = RowWidths(rows[r], kUnit);
    // Paint over the third data codeword of every fourth row: the element after the start, indicator and two
    // codewords is made one wide bar.
    if (r % 4 == 1) {
      const size_t at = 1 + 8 * 3;
      uint16_t sum = 0;
      for (size_t k = at; k < at + 8; ++k) sum = uint16_t(sum + widths[k]);
      widths.erase(widths.begin() + long(at), widths.begin() + long(at + 8));
      widths.insert(widths.begin() + long(at), {uint16_t(sum / 2), uint16_t(sum - sum / 2)});
    }
    if (r % 2) std::reverse(widths.begin(), widths.end());
    bench.DecodeWidths(widths, false);
    if (bench.engine.result.kind == QvoResultKind::Decoded) break;
  }
  ASSERT_EQ(bench.engine.result.kind, QvoResultKind::Decoded);
  EXPECT_EQ(bench.Text(), data);
}

// Feeds the rows of a zint symbol as element widths until a line gives something other than a partial read.
void FeedRows(LinearBench& bench, const ModuleRows& rows) {
  for (const auto& row : rows) {
    bench.DecodeWidths(RowWidths(row, 4), false);
    if (bench.engine.result.kind != QvoResultKind::StackedRows && bench.engine.result.kind != QvoResultKind::None)
      return;
  }
}

// Once the rows read show a symbol of more than 14 data columns, every line is read at quarter samples; a
// narrower symbol leaves the methods alternating.
TEST(QvoPdf417, WideSymbolsAreReadAtQuarterSamples) {
  const std::string data = "Wide rows steer the edge method of every line";
  for (const int columns : {14, 15}) {
    const ModuleRows rows = EncodeModules({.symbology = BARCODE_PDF417, .data = data, .option2 = columns});
    LinearBench bench;
    for (size_t r = 0; r < 3; ++r) bench.DecodeWidths(RowWidths(rows[r], 4), false);
    ASSERT_EQ(QvoPdf417RowStateOf(bench.engine).dataColumns, columns);
    const std::vector<uint8_t> flat(200, 128);
    uint32_t postal = 0;
    std::vector<int> methods;
    for (int i = 0; i < 3; ++i) {
      QvoDecodeProfile(bench.engine, flat, nullptr, 0, postal);
      methods.push_back(bench.engine.lineMethod.edgeMethodCounter);
    }
    const std::vector<int> expected = columns > 14 ? std::vector<int>{1, 1, 1} : std::vector<int>{0, 1, 2};
    EXPECT_EQ(methods, expected) << columns;
  }
}

TEST(QvoPdf417, OutputModesGiveRawCodewordsOrADescription) {
  // Ten rows of four data columns.
  const ModuleRows rows =
      EncodeModules({.symbology = BARCODE_PDF417, .data = "output modes", .option1 = 2, .option2 = 4, .option3 = 10});
  ASSERT_EQ(rows.size(), 10u);
  constexpr uint8_t kRawCodewords = 0x81, kDetails = 0x01;  // PDF417 on, output mode in bits 7 and 8
  {
    LinearBench bench;
    bench.SetByte('L', 0, kRawCodewords);
    bench.Restart();
    FeedRows(bench, rows);
    ASSERT_EQ(bench.engine.result.kind, QvoResultKind::Decoded);
    EXPECT_EQ(bench.engine.result.dataForm, QvoDataForm::Words);
    EXPECT_EQ(bench.engine.result.dataLength, 40);
  }
  {
    LinearBench bench;
    bench.SetByte('L', 0, kDetails);
    bench.SetByte('L', 1, 0x01);
    bench.Restart();
    FeedRows(bench, rows);
    ASSERT_EQ(bench.engine.result.kind, QvoResultKind::Decoded);
    EXPECT_EQ(bench.Text(), "Pdf417 details:  6 cols, 10 rows, s 2, nCwd  40, maxErr   3");
  }
}

TEST(QvoPdf417, ADisabledSymbolDecodesButIsNotReported) {
  const ModuleRows rows = EncodeModules({.symbology = BARCODE_PDF417, .data = "not reported"});
  LinearBench bench;
  bench.SetByte('L', 0, 0x02);  // only MicroPDF417 on: the PDF417 rows still run for it
  bench.Restart();
  QvoSetLinearMask(bench.engine, QvoLinearEnabledMask(bench.engine) | (1u << 15));
  FeedRows(bench, rows);
  EXPECT_EQ(bench.engine.result.kind, QvoResultKind::PartNotAllowed);
}

TEST(QvoMicroPdf417, ReadsRowsOfOneToFourColumnsFromEitherEnd) {
  const std::string data = "MicroPDF417 of engine M";
  for (int columns = 1; columns <= 4; ++columns) {
    const ModuleRows rows = EncodeModules({.symbology = BARCODE_MICROPDF417, .data = data, .option2 = columns});
    LinearBench bench;
    bench.SetByte('L', 0, 0x03);  // PDF417 and MicroPDF417 on
    bench.Restart();
    for (size_t r = 0; r < rows.size(); ++r) {
      std::vector<uint16_t> widths = RowWidths(rows[r], 3);
      if (r % 2) std::reverse(widths.begin(), widths.end());
      bench.DecodeWidths(widths, false);
      if (bench.engine.result.kind == QvoResultKind::Decoded) break;
      EXPECT_EQ(bench.engine.result.symbology, 36) << columns << " " << r;
    }
    ASSERT_EQ(bench.engine.result.kind, QvoResultKind::Decoded) << columns;
    EXPECT_EQ(bench.Text(), data);
    QvoPdf417Accept(bench.engine, bench.engine.result);
    EXPECT_EQ(bench.Aim(), "]L0");
  }
}

// Ink spread moves every edge between a bar and a space, so that single widths round to the wrong modules; the sums
// of a bar with its neighbouring space keep their length.
TEST(QvoPdf417, ReadsCodewordsOfSpreadInkEdgeToEdge) {
  constexpr int kUnit = 10;
  for (const int spread : {-6, 6}) {  // a bar 0.6 module too thin or too thick
    for (const size_t index : {size_t(0), size_t(900), size_t(929 + 417), size_t(2 * 929 + 928)}) {
      const auto& pattern = pdf417::kCodewordPatterns[index];
      std::vector<uint16_t> widths;
      for (size_t i = 0; i < pattern.size(); ++i) {
        const bool bar = i % 2 == 0;
        widths.push_back(uint16_t(pattern[i] * kUnit + (bar ? spread : -spread)));
      }
      const QvoCodeword word = QvoReadCodeword(widths);
      EXPECT_EQ(word.value, int(index % 929)) << index << " " << spread;
      EXPECT_EQ(word.cluster, int(index / 929)) << index << " " << spread;
    }
  }
}

// With both patterns painted over, the side lines that earlier lines drew still say where the indicators lie.
TEST(QvoPdf417, ReadsRowsWithoutPatternsWithinTheScanSpan) {
  const std::string data = "The span between the side lines";
  const ModuleRows rows = EncodeModules({.symbology = BARCODE_PDF417, .data = data, .option2 = 3});
  constexpr int kUnit = 4, kQuiet = 20 * kUnit;
  constexpr size_t kStartElements = 8, kStopElements = 9;
  const auto painted = [&](const std::vector<bool>& row) {
    std::vector<uint16_t> widths = RowWidths(row, kUnit);
    // The start pattern becomes one bar and its last space; the stop pattern one bar.
    const auto sum = [&](size_t from, size_t count) {
      uint16_t total = 0;
      for (size_t k = from; k < from + count; ++k) total = uint16_t(total + widths[k]);
      return total;
    };
    const size_t stop = widths.size() - 1 - kStopElements;
    const uint16_t stopBar = sum(stop, kStopElements);
    widths.erase(widths.begin() + long(stop), widths.end() - 1);
    widths.insert(widths.end() - 1, stopBar);
    const uint16_t startBar = sum(1, kStartElements - 1);
    widths.erase(widths.begin() + 1, widths.begin() + long(kStartElements));
    widths.insert(widths.begin() + 1, startBar);
    return widths;
  };
  for (const bool spanGiven : {false, true}) {
    LinearBench bench;
    // Three rows read whole give the size.
    for (size_t r = 0; r < 3; ++r) bench.DecodeWidths(RowWidths(rows[r], kUnit), false);
    ASSERT_EQ(bench.engine.result.kind, QvoResultKind::StackedRows);
    for (size_t r = 3; r < rows.size() && bench.engine.result.kind != QvoResultKind::Decoded; ++r) {
      const std::vector<uint16_t> widths = painted(rows[r]);
      uint32_t length = 0;
      for (const uint16_t w : widths) length += w;
      if (spanGiven) QvoPdf417SetScanSpan(bench.engine, uint16_t(kQuiet), uint16_t(length - kQuiet));
      bench.DecodeWidths(widths, false);
      // Read from the far end, the span is given from the line's start as well.
      if (bench.engine.result.kind == QvoResultKind::Decoded) break;
      std::vector<uint16_t> reversed(widths.rbegin(), widths.rend());
      if (spanGiven) QvoPdf417SetScanSpan(bench.engine, uint16_t(length - kQuiet), uint16_t(kQuiet));
      bench.DecodeWidths(reversed, false);
    }
    if (!spanGiven) {
      EXPECT_NE(bench.engine.result.kind, QvoResultKind::Decoded);
      continue;
    }
    ASSERT_EQ(bench.engine.result.kind, QvoResultKind::Decoded);
    EXPECT_EQ(bench.Text(), data);
  }
}

// A line from the start pattern to the stop pattern reports how the rows run across it: along it, or at the slope
// that the rows it climbed and the side points of earlier lines give. The rows at a line's ends and at the side
// points are whole numbers, so the slope is known to a row or two over the symbol's width.
TEST(QvoPdf417, GuidesTheRescansAlongTheRows) {
  // Many rows, so that the lines before the last one do not complete the symbol.
  const std::string data(120, 'r');
  const Artwork symbol = Encode({.symbology = BARCODE_PDF417, .data = data, .option1 = 5, .option2 = 3});
  for (const double angle : {0.0, 4.0, -4.0}) {
    LinearBench bench;
    bench.Show(Photograph(symbol, {.moduleSize = 3, .angle = angle}));
    const int middle = bench.frame.Height() / 2, width = bench.frame.Width();
    // Lines above and below the middle record points of both sides.
    for (int y = middle - 36; y <= middle + 36; y += 6) {
      const int status = QvoScanLineSegment(bench.engine, 0, y, width - 1, y, 0, nullptr, nullptr, false);
      ASSERT_LE(status, 0);
    }
    QvoLineGuide guide;
    QvoLineResult lineResult;  // the rescans' name for the same slope
    for (int y = middle; y < middle + 12 && guide.state == QvoLineGuide::State::Unknown; y += 3)
      QvoScanLineSegment(bench.engine, 0, y, width - 1, y, 0, &guide, &lineResult, false);
    EXPECT_EQ(lineResult.refinedSlopeAvailable, guide.state == QvoLineGuide::State::SlopeKnown);
    if (lineResult.refinedSlopeAvailable) {
      EXPECT_EQ(lineResult.refinedSlope, guide.slope);
    }
    ASSERT_EQ(bench.engine.result.kind, QvoResultKind::StackedRows) << angle;
    if (angle == 0) {
      EXPECT_EQ(guide.state, QvoLineGuide::State::RowsAlong);
      continue;
    }
    ASSERT_EQ(guide.state, QvoLineGuide::State::SlopeKnown) << angle;
    // Turned clockwise, the rows fall to the right in the frame, whose y runs down.
    const double expected = std::tan(angle * std::numbers::pi / 180) * 1024;
    constexpr double kOneRowOverTheWidth = 30;  // 9 pixels a row, 360 pixels wide, in 1/1024
    EXPECT_GT(guide.slope * expected, 0) << angle;
    EXPECT_NEAR(guide.slope, expected, 2 * kOneRowOverTheWidth) << angle;
  }
}

// Blurred and at 2.6 pixels a module, the narrow elements of a MicroPDF417 lose their width to the wide ones.
TEST(QvoMicroPdf417, ReadsABlurredFrameOfThreeColumns) {
  const std::string data = "Axxffy zumbbujbGFDDKFAOQnzqb qfvucd";
  LinearBench bench;
  bench.SetByte('L', 0, 0x03);
  bench.Restart();
  bench.Show(Photograph(Encode({.symbology = BARCODE_MICROPDF417, .data = data, .option2 = 3}),
                        {.moduleSize = 2.6, .angle = 1.6, .blur = 1.4, .noise = 2}));
  EXPECT_GT(bench.ScanRows(2), 0);
  EXPECT_EQ(bench.Text(), data);
}

// Lines that leave a row across a row edge, or meet a spoilt codeword, still give the codewords before.
TEST(QvoMicroPdf417, TakesTheCodewordsOfRowsReadInPart) {
  const std::string data = "Parts of rows count as well";
  const ModuleRows rows = EncodeModules({.symbology = BARCODE_MICROPDF417, .data = data, .option2 = 4});
  constexpr int kUnit = 3;
  // The quiet zone, the left address, two codewords, the centre address and one more codeword.
  constexpr size_t kLeftAndThreeColumns = 1 + 6 + 2 * 8 + 6 + 8;
  LinearBench bench;
  bench.SetByte('L', 0, 0x03);
  bench.Restart();
  for (size_t r = 0; r < rows.size() && bench.engine.result.kind != QvoResultKind::Decoded; ++r) {
    std::vector<uint16_t> widths = RowWidths(rows[r], kUnit);
    // Only the first two rows are read whole; of the others the last column onward is lost in light.
    if (r >= 2) {
      widths.resize(kLeftAndThreeColumns);
      widths.push_back(uint16_t(20 * kUnit));
      widths.push_back(uint16_t(20 * kUnit));
    }
    bench.DecodeWidths(widths, false);
  }
  ASSERT_EQ(bench.engine.result.kind, QvoResultKind::Decoded);
  EXPECT_EQ(bench.Text(), data);
}

// A part read again tells the collection nothing new: the rescans walk on only while lines add to it (the bars of a
// linear part beside a component give the same part on every line across them).
TEST(QvoMicroPdf417, KnowsAPartReadAgainAddsNothing) {
  const ModuleRows rows =
      EncodeModules({.symbology = BARCODE_MICROPDF417, .data = "Parts read again add nothing", .option2 = 4});
  constexpr int kUnit = 3;
  constexpr size_t kLeftAndThreeColumns = 1 + 6 + 2 * 8 + 6 + 8;
  LinearBench bench;
  bench.SetByte('L', 0, 0x03);
  bench.Restart();
  for (size_t r = 0; r < 2; ++r) {
    bench.DecodeWidths(RowWidths(rows[r], kUnit), false);
    EXPECT_FALSE(QvoMicroPdfPartAddedNothing(bench.engine)) << r;  // read whole
  }
  std::vector<uint16_t> part = RowWidths(rows[2], kUnit);
  part.resize(kLeftAndThreeColumns);
  part.push_back(uint16_t(20 * kUnit));
  part.push_back(uint16_t(20 * kUnit));
  bench.DecodeWidths(part, false);
  ASSERT_EQ(bench.engine.result.kind, QvoResultKind::StackedRows);
  EXPECT_FALSE(QvoMicroPdfPartAddedNothing(bench.engine));  // its codewords are new
  bench.DecodeWidths(part, false);
  ASSERT_EQ(bench.engine.result.kind, QvoResultKind::StackedRows);
  EXPECT_TRUE(QvoMicroPdfPartAddedNothing(bench.engine));
  bench.DecodeWidths(RowWidths(rows[2], kUnit), false);
  EXPECT_FALSE(QvoMicroPdfPartAddedNothing(bench.engine));  // the same row read whole
}

// Lines that meet a row only after its first columns read the rest back from the right address.
TEST(QvoMicroPdf417, TakesTheEndsOfRowsReadFromTheRight) {
  const std::string data = "Ends of rows count as well";
  const ModuleRows rows = EncodeModules({.symbology = BARCODE_MICROPDF417, .data = data, .option2 = 4});
  constexpr int kUnit = 3;
  constexpr size_t kLeftAndFirstColumn = 6 + 8;  // behind the quiet zone
  LinearBench bench;
  bench.SetByte('L', 0, 0x03);
  bench.Restart();
  for (size_t r = 0; r < rows.size() && bench.engine.result.kind != QvoResultKind::Decoded; ++r) {
    std::vector<uint16_t> widths = RowWidths(rows[r], kUnit);
    // Only the first two rows are read whole; of the others the left address and the first column are lost.
    if (r >= 2) widths.erase(widths.begin() + 1, widths.begin() + 1 + long(kLeftAndFirstColumn));
    if (r % 2) std::reverse(widths.begin(), widths.end());
    bench.DecodeWidths(widths, false);
  }
  ASSERT_EQ(bench.engine.result.kind, QvoResultKind::Decoded);
  EXPECT_EQ(bench.Text(), data);
}

// Cells on which the lines disagree are erased on a second try: a wrong codeword read first keeps a tie with the
// right one read later, and too many such ties are more errors than the check words correct.
TEST(QvoMicroPdf417, ErasesTheCellsOnWhichLinesDisagree) {
  const std::string data = "Disagreeing lines";
  const ModuleRows rows = EncodeModules({.symbology = BARCODE_MICROPDF417, .data = data, .option2 = 2});
  constexpr int kUnit = 3;
  constexpr size_t kFirstCodeword = 1 + 6;  // behind the quiet zone and the left address
  constexpr size_t kSpoiltRows = 4;
  ASSERT_GT(rows.size(), kSpoiltRows);
  LinearBench bench;
  bench.SetByte('L', 0, 0x03);
  bench.Restart();
  // The first rows with another codeword of the same cluster in their first column, then every row as printed.
  for (size_t r = 0; r < kSpoiltRows; ++r) {
    std::vector<uint16_t> widths = RowWidths(rows[r], kUnit);
    const auto first = std::span<const uint16_t>(widths).subspan(kFirstCodeword, 8);
    const QvoCodeword word = QvoReadCodeword(first);
    ASSERT_GE(word.value, 0);
    const auto& other = pdf417::kCodewordPatterns[size_t(word.cluster * 929 + (word.value + 1) % 929)];
    for (size_t k = 0; k < other.size(); ++k) widths[kFirstCodeword + k] = uint16_t(other[k] * kUnit);
    bench.DecodeWidths(widths, false);
  }
  for (size_t r = 0; r < rows.size() && bench.engine.result.kind != QvoResultKind::Decoded; ++r)
    bench.DecodeWidths(RowWidths(rows[r], kUnit), false);
  ASSERT_EQ(bench.engine.result.kind, QvoResultKind::Decoded);
  EXPECT_EQ(bench.Text(), data);
}

TEST(QvoMicroPdf417, IsNotReportedWhileDisabled) {
  const ModuleRows rows = EncodeModules({.symbology = BARCODE_MICROPDF417, .data = "off by default", .option2 = 2});
  LinearBench bench;
  for (const auto& row : rows) {
    bench.DecodeWidths(RowWidths(row, 3), false);
    EXPECT_NE(bench.engine.result.kind, QvoResultKind::Decoded);
  }
}

TEST(QvoCodablockF, JoinsRowsReadInAnyOrderIntoOneMessage) {
  const std::string data = "Codablock F joins rows: 0123456789 abc";
  const ModuleRows rows = EncodeModules({.symbology = BARCODE_CODABLOCKF, .data = data, .option2 = 12});
  LinearBench bench;
  bench.SetByte('M', 0, 0x02);  // Codablock F on
  bench.Restart();
  int decoded = 0;
  std::string text;
  // From the bottom up, each row twice.
  for (size_t r = rows.size(); r-- > 0;) {
    for (int repeat = 0; repeat < 2; ++repeat) {
      bench.DecodeWidths(RowWidths(rows[r], 3), false);
      QvoSymbolResult& result = bench.engine.result;
      if (result.kind == QvoResultKind::Decoded && result.postCheck && result.postCheck(bench.engine, result)) {
        ++decoded;
        text = bench.Text();
        EXPECT_EQ(result.symbology, 31);
        EXPECT_EQ(bench.Aim(), "]O4");
      }
    }
  }
  EXPECT_EQ(decoded, 1);
  EXPECT_EQ(text, data);
}

// A Code 39 line of our own: narrow 1, wide 3, a narrow gap between characters.
std::vector<uint16_t> Code39Widths(const std::string& text, int unit) {
  std::vector<uint16_t> widths{uint16_t(20 * unit)};
  for (size_t c = 0; c < text.size(); ++c) {
    const uint16_t pattern = code39::kPatterns[code39::kAlphabet.find(text[c])];
    for (int e = code39::kCharacterElements - 1; e >= 0; --e)
      widths.push_back(uint16_t((pattern >> e & 1 ? 3 : 1) * unit));
    if (c + 1 < text.size()) widths.push_back(uint16_t(unit));
  }
  widths.push_back(uint16_t(20 * unit));
  return widths;
}

TEST(QvoCodablockA, JoinsStackedCode39RowsAndChecksThem) {
  // Three rows of four characters; the last row ends with the two check characters.
  std::string message = "CODABLOCKA";
  int sum = 0, weighted = 0;
  for (size_t i = 0; i < message.size(); ++i) {
    const int v = QvoCode39Value(uint8_t(message[i]));
    sum += v;
    weighted += int(i + 1) * v;
  }
  const std::string checked =
      message + code39::kAlphabet[size_t(weighted % 43)] + code39::kAlphabet[size_t((weighted - sum) % 43)];
  const std::vector<std::string> indicators = {std::string(1, code39::kAlphabet[20 + 3]), "0", "1"};
  for (const bool damaged : {false, true}) {
    LinearBench bench;
    bench.SetByte('M', 0, 0x01);  // Codablock A on
    bench.Restart();
    int decoded = 0;
    for (int row = 2; row >= 0; --row) {
      std::string data = checked.substr(size_t(row) * 4, 4);
      if (damaged && row == 1) data[0] = data[0] == 'Z' ? 'Y' : 'Z';
      const std::string line = "*" + indicators[size_t(row)] + data + indicators[size_t(row)] + "*";
      bench.DecodeWidths(Code39Widths(line, 3), false);
      QvoSymbolResult& result = bench.engine.result;
      if (result.kind == QvoResultKind::Decoded && result.symbology == 30 && result.postCheck(bench.engine, result)) {
        ++decoded;
        EXPECT_EQ(bench.Text(), message);
        EXPECT_EQ(bench.Aim(), "]O6");
      }
    }
    EXPECT_EQ(decoded, damaged ? 0 : 1) << damaged;
  }
}

}  // namespace
}  // namespace kestro::qvo
