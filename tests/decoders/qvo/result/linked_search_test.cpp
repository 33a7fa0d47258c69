#include "decoders/qvo/result/linked_search.h"
#include "decoders/qvo/result/linked_quad.h"

#include <gtest/gtest.h>

#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/result/engine.h"
#include "decoders/qvo/result/symbology_ids.h"
#include "support/frames.h"

namespace kestro::qvo {
namespace {

// An engine on a blank working image whose line decode records the lines it is given and answers from a script.
class QvoLinkedSearches : public ::testing::Test {
 protected:
  QvoLinkedSearches() {
    pixels.assign(size_t(kWidth) * kHeight, 255);
    QvoImageFrames& f = e.engine.image;
    f.fullPixels = f.workPixels = pixels.data();
    f.fullWidth = f.workWidth = kWidth;
    f.fullHeight = f.workHeight = kHeight;
    Results(e.engine).lineDecoder = [this](int x0, int y0, int x1, int y1, int mode, QvoLineResult*) {
      lines.push_back({x0, y0, x1, y1});
      modes.push_back(mode);
      return answer ? answer(lines.back()) : 0;
    };
  }
  QvoLinkedSearch& Linked() { return Results(e.engine).linked; }
  // A linear part held, read along `line` (its ends in reading order), whose partner rows are `partner`.
  void Hold(uint8_t symbology, QvoSegment line = {}, uint32_t partner = linear_bit::kMicroPdfRows) {
    QvoHeldPart& held = QvoLinear(e.engine).heldPart;
    held.linkage.heldKind = uint8_t(QvoResultKind::PartContinues);
    held.linkage.symbology = held.data.symbology = symbology;
    held.linkage.pairMask = partner | linear_bit::kEanUpc;
    held.lineEnds = {line.Start(), line.End()};
  }

  static constexpr int kWidth = 200, kHeight = 160;
  ResultEngine e;
  std::vector<uint8_t> pixels;
  std::vector<QvoSegment> lines;
  std::vector<int> modes;
  std::function<int(const QvoSegment&)> answer;
};

TEST_F(QvoLinkedSearches, ShiftedVariantsMoveOneEndAndStayInTheImage) {
  const QvoSegment wide{10, 1, 150, 40};
  EXPECT_EQ(QvoRescanShifted(e.engine, wide), 0);
  ASSERT_EQ(lines.size(), 4u);  // start -2 cannot move below row 3 and is not read again
  EXPECT_EQ(lines[0], wide);
  EXPECT_EQ(lines[1], (QvoSegment{10, 3, 150, 40}));  // start +2
  EXPECT_EQ(lines[2], (QvoSegment{10, 1, 150, 38}));  // end -2
  EXPECT_EQ(lines[3], (QvoSegment{10, 1, 150, 42}));  // end +2

  lines.clear();
  const QvoSegment steep{50, 10, 60, 150};
  answer = [](const QvoSegment& s) { return s.x0 == 48 ? kQvoLinkedPartExpected : -3; };
  EXPECT_EQ(QvoRescanShifted(e.engine, steep), kQvoLinkedPartExpected);  // the start -2 variant tells
  EXPECT_EQ(lines.size(), 3u);
}

// A read that waits for one more confirmation must get it from other pixels: a segment whose ends lie on the
// image's borders has variants that cannot move, and none of them may hand the same segment to the decoder again.
TEST_F(QvoLinkedSearches, ShiftedVariantsNeverReadTheSameSegmentTwice) {
  const QvoSegment segments[] = {
      {40, kHeight - 1, kWidth - 1, 12},  // across the frame, from the bottom border to the right one
      {0, 2, kWidth - 1, kHeight - 1},    // from near the top left corner to the bottom right one
      {1, 0, 4, kHeight - 1},             // steep, along the left border
      {kWidth - 2, kHeight - 1, kWidth - 1, 0},
  };
  for (const QvoSegment& segment : segments) {
    lines.clear();
    QvoRescanShifted(e.engine, segment);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), segment);
    for (size_t i = 0; i < lines.size(); ++i)
      for (size_t j = 0; j < i; ++j)
        EXPECT_NE(lines[i], lines[j]) << "segment " << segment.x0 << "," << segment.y0 << " line " << i;
  }

  // Along the adjacent lines, where the shifted form takes over after half the limit: no line follows itself.
  lines.clear();
  QvoRescanAdjacentLines(e.engine, {40, kHeight - 1, kWidth - 1, 12}, e.engine.result);
  ASSERT_GT(lines.size(), 8u);
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_NE(lines[i], lines[i - 1]) << "line " << i;
}

TEST_F(QvoLinkedSearches, AdjacentLinesSearchTheSideTheHeldPartLeaves) {
  const QvoSegment row{20, 80, 180, 80};
  Hold(qvo_id::kEan13, {20, 80, 10, 80});  // read leftwards: the +1 side
  EXPECT_EQ(QvoRescanAdjacentLines(e.engine, row, e.engine.result), 0);
  ASSERT_FALSE(lines.empty());
  for (const QvoSegment& s : lines) EXPECT_GT(s.y0, 80);
  EXPECT_EQ(lines.front().y0, 81);

  lines.clear();
  Hold(qvo_id::kEan13, {20, 80, 30, 80});  // the -1 side
  QvoRescanAdjacentLines(e.engine, row, e.engine.result);
  ASSERT_FALSE(lines.empty());
  for (const QvoSegment& s : lines) EXPECT_LT(s.y0, 80);

  // Without a side both are searched, fifteen lines each, the later ones in shifted form; a decode ends it.
  lines.clear();
  QvoHeldPartClear(e.engine);
  answer = [](const QvoSegment& s) { return s.y0 == 75 ? 9 : 0; };
  EXPECT_EQ(QvoRescanAdjacentLines(e.engine, row, e.engine.result), 9);
  EXPECT_EQ(lines.front().y0, 81);
}

// The composite search run after each adjacent line narrows the scheduler to the component rows and then gives the
// adjacent lines back the mask they were laid with, not all symbologies.
TEST_F(QvoLinkedSearches, ANestedSearchGivesTheOuterOneItsMaskBack) {
  Hold(qvo_id::kEan13, {20, 80, 30, 80});
  QvoLinearScheduler& scheduler = QvoLinear(e.engine).scheduler;
  scheduler.enabledMask = linear_bit::kEanUpc | linear_bit::kCode128 | linear_bit::kMicroPdfRows;
  QvoSetLinearMask(e.engine, linear_bit::kMicroPdfRows);
  std::vector<uint32_t> masks;
  answer = [&](const QvoSegment&) {
    masks.push_back(scheduler.activeMask);
    return 0;
  };
  QvoRescanAdjacentLines(e.engine, {20, 80, 180, 80}, e.engine.result);
  ASSERT_GT(masks.size(), 2u);
  for (const uint32_t mask : masks) EXPECT_EQ(mask, linear_bit::kMicroPdfRows);
  EXPECT_EQ(scheduler.activeMask, linear_bit::kMicroPdfRows);

  // Without a narrowing of its own, a search leaves all enabled symbologies after it.
  QvoSetLinearMask(e.engine, linear_bit::kAll);
  SetupStore(e.engine.protocol, 'V')[0] = 1;  // CC-A and CC-B components
  EXPECT_EQ(QvoTryLinkedComponents(e.engine, -3, e.engine.result), -3);
  EXPECT_EQ(scheduler.activeMask, scheduler.enabledMask);
}

TEST_F(QvoLinkedSearches, ParallelLinesStepSidewaysAndEndWithTheGivenSegment) {
  EXPECT_EQ(QvoRescanParallelLines(e.engine, {30, 30, 30, 30}, e.engine.result), 0);
  EXPECT_TRUE(lines.empty());

  const QvoSegment row{20, 40, 180, 40};
  EXPECT_EQ(QvoRescanParallelLines(e.engine, row, e.engine.result), 0);
  ASSERT_EQ(lines.size(), 16u);  // fifteen empty lines, then the given one once more
  EXPECT_EQ(lines[0].y0, 38);    // two pixels a round
  EXPECT_EQ(lines[1].y0, 36);
  EXPECT_EQ(lines[0].x0, 0);  // extended to the borders
  EXPECT_EQ(lines[0].x1, kWidth - 1);
  EXPECT_EQ(lines.back(), row);

  lines.clear();
  answer = [](const QvoSegment& s) { return s.y0 == 34 ? 4 : 0; };
  EXPECT_EQ(QvoRescanParallelLines(e.engine, row, e.engine.result), 4);
}

TEST_F(QvoLinkedSearches, LinesForLinkedRowsGoBothWaysAndStopAfterEightMisses) {
  const QvoSegment row{20, 80, 180, 80};
  EXPECT_EQ(QvoRescanForLinked(e.engine, row, e.engine.result), 0);
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines[0].y0, 81);
  EXPECT_EQ(lines[8].y0, 79);
  EXPECT_EQ(e.engine.lineScan.extendedBudget, 0u);  // raised only while it runs
}

TEST_F(QvoLinkedSearches, ALocatedQuadIsScannedTwiceAtMost) {
  const std::array<QvoPoint, 4> quad{QvoPoint{40, 40}, {40, 60}, {160, 40}, {160, 60}};
  QvoScanLinkedQuad(e.engine, quad, QvoQuadReach::ByTenth);
  const size_t first = lines.size();
  EXPECT_GT(first, 100u);  // both rails and seven levels of lines between them
  EXPECT_EQ(modes.front(), 2);
  EXPECT_EQ(lines[0], (QvoSegment{28, 40, 172, 40}));  // a tenth longer at both ends
  EXPECT_EQ(lines[2], (QvoSegment{28, 50, 172, 50}));  // between the rails: cut to the quad's sides, then lengthened
  QvoScanLinkedQuad(e.engine, quad, QvoQuadReach::ByTenth);
  EXPECT_EQ(lines.size(), 2 * first);
  lines.clear();
  EXPECT_EQ(QvoScanLinkedQuad(e.engine, quad, QvoQuadReach::ByTenth), 0);
  EXPECT_TRUE(lines.empty());

  // Too near the top of the image: nothing is scanned.
  Linked().quadScans = 0;
  EXPECT_EQ(QvoScanLinkedQuad(e.engine, {QvoPoint{40, 1}, {40, 20}, {160, 1}, {160, 20}}, QvoQuadReach::ByTenth), 0);
  EXPECT_TRUE(lines.empty());
  // A decode on a rail ends the scan.
  answer = [](const QvoSegment&) { return 3; };
  EXPECT_EQ(QvoScanLinkedQuad(e.engine, quad, QvoQuadReach::ByTenth), 3);
  EXPECT_EQ(lines.size(), 1u);
}

TEST_F(QvoLinkedSearches, ALinkedQuadIsNotFoundOutsideOrOnABlankImage) {
  EXPECT_FALSE(QvoLocateLinkedQuad(e.engine, pixels.data(), {-5, 50}, {100, 50}, e.engine.result));
  EXPECT_FALSE(QvoLocateLinkedQuad(e.engine, pixels.data(), {20, 50}, {180, 50}, e.engine.result));
  EXPECT_EQ(e.engine.linkedRegion.found, 0u);
}

TEST_F(QvoLinkedSearches, TheCompositeSearchNeedsAHeldMicroPdfPartAndItsOutline) {
  QvoSymbolResult& r = e.Decoded(36, "");
  r.kind = QvoResultKind::CaptureRegion;
  EXPECT_EQ(QvoDecodeCompositeAbove(e.engine, -4, r), -4);  // nothing held
  Hold(qvo_id::kEan13);
  QvoLineScanState& scan = e.engine.lineScan;
  scan.microPdfStart = {20, 50};
  scan.microPdfEnd = {180, 50};
  scan.microPdfStartMisses = 3;
  scan.microPdfEndMisses = 1;
  EXPECT_EQ(QvoDecodeCompositeAbove(e.engine, -4, r), -4);  // blank image: no quad
  EXPECT_EQ(scan.microPdfStart, QvoPoint{});                // the older half is dropped
  EXPECT_EQ(scan.microPdfEnd, (QvoPoint{180, 50}));
  e.engine.lineGeometry.decodeFound = 1;  // the last line recognised a part read elsewhere
  EXPECT_EQ(QvoDecodeCompositeAbove(e.engine, -4, r), 0);
}

// A GS1-128 composite from the independent encoder, 3 pixels a module: its CC-A component spans x 166..461 and
// y 165..182, and the linear part below it is wider. The held part's outline points lie on the component's lower
// edge, B to the left of A, so that the first search direction leads away from the linear part.
TEST(QvoLinkedQuad, LocatesTheComponentOfAComposite) {
  const ZintSymbol symbol{.symbology = BARCODE_GS1_128_CC,
                          .data = "[21]A1B2",
                          .option1 = 1,
                          .primary = "[01]12345678901231",
                          .inputMode = GS1_MODE};
  const Image frame = Photograph(Encode(symbol), {.moduleSize = 3, .blur = 0.3});
  ResultEngine e;
  QvoImageFrames& f = e.engine.image;
  f.fullPixels = f.workPixels = frame.View().pixels;
  f.fullWidth = f.workWidth = uint16_t(frame.Width());
  f.fullHeight = f.workHeight = uint16_t(frame.Height());
  QvoSymbolResult& r = e.engine.result;
  ASSERT_TRUE(QvoLocateLinkedQuad(e.engine, f.workPixels, {463, 181}, {164, 181}, r));
  const auto near = [](QvoResultPoint p, int x, int y) { return std::abs(p.x - x) <= 3 && std::abs(p.y - y) <= 3; };
  EXPECT_TRUE(near(r.geometry.corners[2], 462, 165)) << r.geometry.corners[2].x << "," << r.geometry.corners[2].y;
  EXPECT_TRUE(near(r.geometry.corners[3], 165, 165)) << r.geometry.corners[3].x << "," << r.geometry.corners[3].y;
  // The far corners follow the component's sides down until a run across them is long.
  EXPECT_GT(r.geometry.corners[0].y, 181);
  EXPECT_GT(r.geometry.corners[1].y, 181);
  EXPECT_EQ(e.engine.linkedRegion.found, 1u);
  EXPECT_EQ(e.engine.linkedRegion.corners[2], (QvoPoint{r.geometry.corners[2].x, r.geometry.corners[2].y}));

  // The outline the other way round: the first direction runs into the linear part, and the quad is not plausible.
  e.engine.linkedRegion = {};
  EXPECT_FALSE(QvoLocateLinkedQuad(e.engine, f.workPixels, {164, 181}, {463, 181}, r));
}

}  // namespace
}  // namespace kestro::qvo
