// The linked searches, each on its own: a composite's linear part is held from one line across it (or a stacked
// symbol is crossed by one line), and only the search under test lays further lines.
#include <gtest/gtest.h>

#include <string>

#include "bench.h"
#include "decoders/qvo/result/linked_search.h"
#include "decoders/qvo/result/result_context.h"
#include "decoders/qvo/result/symbology_ids.h"
#include "support/frames.h"

namespace kestro::qvo {
namespace {

constexpr uint8_t kComposite = 'V';
constexpr uint8_t kComponents = 1 << 0 | 1 << 1, kUpcEanAlways = 1 << 4, kWithoutAimPrefixes = 1 << 6;
constexpr int kMostAttempts = 3;
constexpr uint8_t kEan13CcA = 47, kGs1128CcC = 59;

const ZintSymbol kEanComposite{.symbology = BARCODE_EANX_CC,
                               .data = "[21]ABC123456",
                               .option1 = 1,
                               .primary = "590123412345",
                               .inputMode = GS1_MODE};
const ZintSymbol kGs1128Composite{.symbology = BARCODE_GS1_128_CC,
                                  .data = "[21]ABC123456",
                                  .option1 = 3,
                                  .primary = "[01]09501101530003",
                                  .inputMode = GS1_MODE};

// A frame of a composite, turned by a multiple of 90 degrees, with its linear part held from a line across it. Lines
// are given as offsets across the symbol from its centre, upwards in the symbol (toward the component).
class HeldComposite {
 public:
  HeldComposite(const ZintSymbol& symbol, int angle) : angle_(angle) {
    bench.SetByte(kComposite, 0, kComponents | kUpcEanAlways | kWithoutAimPrefixes);
    bench.Restart();
    bench.Show(Photograph(Encode(symbol), {.moduleSize = 3, .angle = double(angle)}));
    Scan(Across(-40));
    held = bench.engine.result.kind == QvoResultKind::PartContinues;
  }
  // The line across the whole frame at `up` pixels above the frame's centre, in the symbol's own up.
  QvoSegment Across(int up) const {
    const int w = bench.frame.Width(), h = bench.frame.Height();
    switch (angle_) {
      case 90:
        return {w / 2 + up, 0, w / 2 + up, h - 1};
      case 180:
        return {w - 1, h / 2 + up, 0, h / 2 + up};
      case 270:
        return {w / 2 - up, h - 1, w / 2 - up, 0};
      default:
        return {0, h / 2 - up, w - 1, h / 2 - up};
    }
  }
  int Scan(const QvoSegment& s) {
    return QvoScanLineSegment(bench.engine, s.x0, s.y0, s.x1, s.y1, 0, nullptr, nullptr, false);
  }
  QvoLinkedSearch& Counters() { return Results(bench.engine).linked; }

  LinearBench bench;
  bool held = false;

 private:
  int angle_;
};

// From one line across the component, its quad is located beside the line's crossings and scanned row by row. The
// corners are found only where the component reaches more than ten pixels beyond the line, so not from every line.
TEST(QvoLinkedParts, TheComponentAboveIsLocatedFromOneLineAcrossIt) {
  for (const int angle : {0, 180}) {
    int tried = 0, read = 0;
    for (int up = 66; up <= 84; up += 2) {
      HeldComposite c(kEanComposite, angle);
      ASSERT_TRUE(c.held) << angle;
      const int status = c.Scan(c.Across(up));
      const QvoSymbolResult& r = c.bench.engine.result;
      if (r.symbology != qvo_id::kMicroPdf417 || r.kind != QvoResultKind::StackedRows) continue;
      ++tried;
      EXPECT_LE(status, 0);  // one row does not make the component
      QvoSetLinearMask(c.bench.engine, linear_bit::kMicroPdfRows);
      if (QvoDecodeCompositeAbove(c.bench.engine, status, c.bench.engine.result) <= 0) continue;
      ++read;
      EXPECT_EQ(r.symbology, kEan13CcA) << angle << " " << up;
      EXPECT_EQ(c.bench.Text(), "590123412345721ABC123456") << angle << " " << up;
    }
    EXPECT_GE(tried, 5) << angle;
    EXPECT_GE(3 * read, tried) << angle;
  }
}

// From one line across a PDF417 component, the quad between its start and stop bars is traced from the line's
// crossings and scanned row by row.
TEST(QvoLinkedParts, ThePdf417ComponentIsBoundedFromOneLineAcrossIt) {
  for (const int angle : {0, 180}) {
    int tried = 0, read = 0;
    for (int up = 40; up <= 76; up += 4) {
      HeldComposite c(kGs1128Composite, angle);
      ASSERT_TRUE(c.held) << angle;
      const int status = c.Scan(c.Across(up));
      const QvoSymbolResult& r = c.bench.engine.result;
      if (r.symbology != qvo_id::kPdf417 || r.kind != QvoResultKind::StackedRows) continue;
      ++tried;
      EXPECT_LT(status, 0);  // some codewords of one row
      QvoSetLinearMask(c.bench.engine, linear_bit::kPdf417Rows);
      if (QvoDecodeLinkedPdfSegment(c.bench.engine, status, c.bench.engine.result) <= 0) continue;
      ++read;
      EXPECT_EQ(r.symbology, kGs1128CcC) << angle << " " << up;
      EXPECT_EQ(c.bench.Text(), "010950110153000321ABC123456") << angle << " " << up;
    }
    EXPECT_GE(tried, 5) << angle;
    EXPECT_GE(3 * read, tried) << angle;
  }
}

// Lines next to the linear part, one pixel apart, on the side the component stands (only that side is searched):
// above the symbol in its own frame, which on an upright line is the column to its left or right.
TEST(QvoLinkedParts, AdjacentLinesReachTheComponentOnItsSide) {
  for (const int angle : {0, 90, 180, 270}) {
    HeldComposite c(kEanComposite, angle);
    ASSERT_TRUE(c.held) << angle;
    c.Counters().compositeAttempts = kMostAttempts;  // the located quad plays no part
    QvoSetLinearMask(c.bench.engine, linear_bit::kMicroPdfRows);
    EXPECT_GT(QvoRescanAdjacentLines(c.bench.engine, c.Across(35), c.bench.engine.result), 0) << angle;
    EXPECT_EQ(c.bench.engine.result.symbology, kEan13CcA) << angle;
    EXPECT_EQ(c.bench.Text(), "590123412345721ABC123456") << angle;
  }
}

// Rounds two pixels apart on the left of the segment: a segment laid against the linear part's reading direction
// still steps toward the component.
TEST(QvoLinkedParts, ParallelLinesStepTowardThePdf417Component) {
  for (const int angle : {0, 180}) {
    for (const bool reversed : {false, true}) {
      HeldComposite c(kGs1128Composite, angle);
      ASSERT_TRUE(c.held) << angle;
      c.Counters().pdfAttempts = kMostAttempts;  // the quad around a row line plays no part
      QvoSetLinearMask(c.bench.engine, linear_bit::kPdf417Rows);
      QvoSegment line = c.Across(25);
      if (reversed) line = {line.x1, line.y1, line.x0, line.y0};
      EXPECT_GT(QvoRescanParallelLines(c.bench.engine, line, c.bench.engine.result), 0) << angle << reversed;
      EXPECT_EQ(c.bench.engine.result.symbology, kGs1128CcC) << angle << reversed;
    }
  }
}

// Rows of a PDF417 symbol beside a line that read some of its codewords: lines through points one pixel further on
// each side, along the rows, until the collection completes.
TEST(QvoLinkedParts, RowsBesideAPartialLineCompleteAPdf417) {
  for (const int angle : {0, 180}) {
    LinearBench bench;
    bench.Show(Photograph(Encode({.symbology = BARCODE_PDF417, .data = "Linked rows 0123456789", .option2 = 3}),
                          {.moduleSize = 3, .angle = double(angle)}));
    const int y = bench.frame.Height() / 2, width = bench.frame.Width();
    const int status = QvoScanLineSegment(bench.engine, 0, y, width - 1, y, 0, nullptr, nullptr, false);
    ASSERT_LT(status, 0) << angle;  // codewords of one row
    EXPECT_GT(QvoRescanForLinked(bench.engine, {0, y, width - 1, y}, bench.engine.result), 0) << angle;
    EXPECT_EQ(bench.engine.result.symbology, qvo_id::kPdf417) << angle;
    EXPECT_EQ(bench.Text(), "Linked rows 0123456789") << angle;
    EXPECT_EQ(bench.engine.lineScan.extendedBudget, 0u);  // raised only while the search runs
  }
}

}  // namespace
}  // namespace kestro::qvo
