/*
 * Takes a scan line that read only part of a symbol and searches near it for the rest.
 * FollowUpParts first tries the linked half of a composite; what remains goes to a sweep or a
 * rescan, chosen by status and symbology. The steps communicate through the engine: the tracer
 * turns the last line's elements into an outline in lineGeometry, outlineStatus and decodeFound
 * carry results onward, and the outline gives the line where a 2D component is sought. Later scans
 * and traces may overwrite that geometry, so the sweeps copy the outline side they need and put it
 * back. A positive status or an exhausted budget ends a sweep at once.
 */
#include "decoders/qvo/linear/search/follow_up.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "decoders/qvo/geometry/pixels.h"
#include "decoders/qvo/geometry/tracing.h"
#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/linear/symbologies/composite.h"
#include "decoders/qvo/linear/symbologies/databar.h"
#include "decoders/qvo/result/linked_search.h"
#include "decoders/qvo/result/symbology_ids.h"
#include "decoders/qvo/stacked/pdf417_rows.h"

namespace kestro::qvo {

namespace {

constexpr int kFewestOutlineElements = 10;
// Caps the element indices that outline tracing sums and chooses from, whatever count the line
// scan reports.
constexpr int kLastTracedElement = 509;
constexpr int kMissStep = 10;
constexpr int kMostMisses = 4;
constexpr int kRowStep = 5;  // pixels across the rows of a stacked symbol
// This partial status is sorted further by symbology; other values below -2 are treated as PDF417
// rows.
constexpr int kOtherPartial = -255;
constexpr uint32_t kGs1128ToPdf417 = 2;  // the GS1-128 kind code of a link to a CC-C
bool IsCodablock(uint8_t symbology) { return symbology == qvo_id::kCodablockA || symbology == qvo_id::kCodablockF; }

bool InImage(const QvoImageContext& image, QvoPoint p) {
  return p.x >= 0 && p.y >= 0 && p.x < image.workWidth && p.y < image.workHeight;
}

bool MayHaveLinkedPart(const QvoEngine& engine, const QvoSymbolResult& result) {
  return QvoMayHaveLinkedPart(engine, result.symbology, uint32_t(result.kind));
}

// Scheduler masks of the searches for a linked part.
constexpr uint32_t kComponentRows = linear_bit::kMicroPdfRows;
constexpr uint32_t kAnyComponentRows = linear_bit::kPdf417Rows | linear_bit::kMicroPdfRows;

QvoSegment ExtendedLine(const QvoLineGeometry& g) {
  return {g.extendedFirst.x, g.extendedFirst.y, g.extendedSecond.x, g.extendedSecond.y};
}

// Where a linear part's 2D component is sought: along the outline's side above the symbol when both sides are
// known, else along its first side.
QvoSegment ComponentLine(QvoEngine& engine) {
  // A successful trace resets this side before setting it again, so it belongs to the same outline
  // as the fallback line.
  const auto& side = QvoLinear(engine).componentSide;
  return side ? *side : ExtendedLine(engine.lineGeometry);
}

// The linear part that a held 2D component was read with: by the component's column count (5: TLC39).
uint32_t LinearPartnerMask(uint32_t columns) {
  using namespace linear_bit;
  // A mask of 0 means no linear partner is known for the width, and QvoSeekLinkedPart then skips
  // its row sweep. A held component with 3 columns, for example, leaves only DataBar Limited and
  // EAN/UPC to look for.
  switch (columns) {
    case 2:
      return kDataBarOmni | kEanUpc;
    case 3:
      return kDataBarLimited | kEanUpc;
    case 4:
      return kDataBarExpanded | kDataBarOmni | kCode128 | kEanUpc;
    case 5:
      return kCode39;
    default:
      return 0;
  }
}

QvoPoint Normal(QvoPoint a, QvoPoint b) {
  // A quarter turn of the step vector: for a side running left to right, (2048, 0) becomes (0,
  // -2048), which points up in the image.
  const QvoPoint v = QvoStepVector(a, b);
  return {v.y, -v.x};
}

int ScanOnce(QvoEngine& engine, const std::array<int32_t, 4>& s) {
  // The three sweeps scan through here, so QvoPoll runs before each of their lines.
  QvoPoll(engine);
  return QvoScanLineSegment(engine, s[0], s[1], s[2], s[3], 0, nullptr, nullptr, false);
}

// The slope of the rows of the PDF417 symbol crossed by the line, from the sides of its start or stop pattern; with
// it the segment becomes the line through its midpoint along the rows. False when that line misses the image.
bool GuideLine(QvoEngine& engine, QvoLineGuide* guide, QvoSegment& segment) {
  constexpr int kGapLimit = 2;
  // Without a guide the segment stays as it is and the caller rescans along the original line.
  if (!guide) return true;
  const QvoLineScanState& scan = engine.lineScan;
  // A slope found once is kept in the guide, so later lines skip the trace. A failed trace leaves
  // the state Unknown and the next line tries again.
  if (guide->state == QvoLineGuide::State::Unknown) {
    // A nonzero x marks a start pattern that was seen. The stop side serves only when there is
    // none.
    const bool startSide = scan.pdfStart.x != 0;
    const bool stopSide = !startSide && (scan.pdfStart.y != 0 || scan.pdfStop.x != 0 || scan.pdfStop.y != 0);
    if (startSide || stopSide) {
      QvoOutlineTracer tracer{engine.image, engine.lineGeometry.cache, QvoLinear(engine).outlineTrace};
      // The tracer starts in the middle of the side's wide bar: 8 modules wide at the start, 7 at the stop, whose
      // far end lies 18 modules from the crossing.
      constexpr int kStartBar = 8, kStopBar = 7, kStopPattern = 18;
      const int module = startSide ? scan.startModuleWidth : scan.stopModuleWidth;
      const QvoPoint d = QvoStepVector(scan.pdfStart, scan.pdfStop);
      // With a module width of 2, the start point moves in by 8, half of the 8-module bar. The
      // stop point moves back by 2 * 29 / 2 = 29, which is 14.5 modules: the 18 of the pattern
      // less half of its 7-module bar.
      const QvoPoint start = scan.pdfStart + QvoStepRounded(d, module * kStartBar / 2);
      const QvoPoint stop = scan.pdfStop - QvoStepRounded(d, module * (2 * kStopPattern - kStopBar) / 2);
      const QvoPoint along =
          QvoTraceBarExtent(tracer, start, stop, kGapLimit, startSide, module * (startSide ? kStartBar : kStopBar));
      // The x extent is the divisor of the slope, so a zero cannot be used.
      if (along.x != 0) {
        guide->state = QvoLineGuide::State::SlopeKnown;
        // The slope is y over x in 1/1024, with half the divisor added for rounding: an extent of
        // (200, 10) gives (100 + 10240) / 200 = 51. The 64-bit product avoids overflow.
        guide->slope = int32_t((along.x / 2 + int64_t(along.y) * 1024) / along.x);
      }
    }
  }
  // An unknown slope is no failure: the segment is left unchanged and the rescan still takes
  // place.
  if (guide->state != QvoLineGuide::State::SlopeKnown) return true;
  const auto across = QvoLineThroughImage(engine.image, (segment.x0 + segment.x1 + 1) >> 1,
                                          (segment.y0 + segment.y1 + 1) >> 1, guide->slope);
  if (!across) return false;
  segment = *across;
  return true;
}

// A composite's 2D component stands above its linear part: on the left of the reading direction, which runs from
// the decoded part's start to its end. Of the outline's two long sides, the one on that side, extended.
QvoSegment ComponentSide(const QvoImageFrames& image, const QvoLineGeometry& g, const QvoQuad& q,
                         const QvoSegment& firstExtended) {
  // Positions count interpolated steps, f to a sample, so they are divided by f before being
  // placed on the segment. The lower bounds of 1 keep both divisions valid.
  const int f = std::max(g.interpolation, 1), n = std::max(g.sampleCount - 1, 1);
  const QvoSegment& s = g.segment;
  const auto at = [&](int position) {
    const int i = (position + f / 2) / f;
    return QvoPoint{s.x0 + ((s.x1 - s.x0) * i + n / 2) / n, s.y0 + ((s.y1 - s.y0) * i + n / 2) / n};
  };
  const QvoPoint reading = at(g.endPosition) - at(g.startPosition);
  // Image y grows downward, so a reading vector of (100, 0) gives (0, -100), which is up. A symbol
  // read right to left gives the opposite side.
  const QvoPoint above{reading.y, -reading.x};
  const QvoPoint between = (q[1] + q[3]) - (q[0] + q[2]);  // from the first side toward the second, doubled
  // The sign of the dot product tells which side lies above. With the first side at row 40 and the
  // second at row 10, between is (0, -60) and the product with (0, -100) is 6000, so the second
  // side is taken. Zero, as when start and end coincide, falls back to the first side.
  if (int64_t(between.x) * above.x + int64_t(between.y) * above.y <= 0) return firstExtended;
  QvoSegment second{q[1].x, q[1].y, q[3].x, q[3].y};
  QvoExtendSegmentToImage(image, second, false);
  return second;
}

}  // namespace

int QvoSideOfLine(int x0, int y0, int x1, int y1, int dy) {
  const QvoPoint v = QvoStepVector(x0, y0, x1, y1);
  // A line without length has no sides, and 0 reports that.
  if (v.x == 0 && v.y == 0) return 0;
  const QvoPoint u = QvoStepVector(x0, y0, x0, y0 + dy);
  // The sign of the cross product of a vertical step and the line. For a line running right, a
  // positive dy gives -1 and a negative dy gives 1; a vertical line gives a product of 0 and so
  // -1.
  return int64_t(u.x) * v.y - int64_t(v.x) * u.y <= 0 ? -1 : 1;
}

uint32_t QvoTraceSymbolOutline(QvoEngine& engine) {
  QvoLinearContext& linear = QvoLinear(engine);
  QvoLineGeometry& g = engine.lineGeometry;
  QvoSymbolResult& result = engine.result;
  // Zero here makes the end of this method store the second side as well and choose the component
  // side from the two. It must be set before the tracer is given the cache.
  if (MayHaveLinkedPart(engine, result)) g.cache.bothDirectionsRequired = 0;
  const QvoElementWidths& e = engine.elements;
  const int count = int(std::min<uint32_t>(e.count, kLastTracedElement));
  // Counts the elements needed for their summed widths to reach a position. With widths 4, 2, 3
  // and position 5 the sums are 4 and 6, so the answer is 2.
  const auto firstReaching = [&](uint32_t position) {
    uint32_t sum = 0;
    int i = 0;
    while (i < count && sum < position) sum += e.widths[size_t(i++)];
    return std::min(i, kLastTracedElement);
  };
  const int i0 = firstReaching(g.startPosition), i1 = firstReaching(g.endPosition);
  int a = i0, b = i1 - 1;
  // The symbol may have been read against the scan direction, so that its start lies beyond its
  // end. The two ends are then swapped in role and the range still covers the same elements.
  if (i0 >= i1) a = i0 - 1, b = i1;
  const int lower = std::min(a, b), upper = std::max(a, b);
  // The difference must be at least 10, which is 11 elements counted with both ends. This exit and
  // the one for a missing second bar leave outlineStatus as it was, so callers that need a fresh
  // trace must test the return value.
  if (upper - lower <= kFewestOutlineElements - 1 || lower < 0) return 0;
  // Among the elements of the first element's colour: the two widest, and the widest on the other half.
  const int middle = lower + (upper - lower) / 2;
  int widest = -1, second = -1;
  // Bars and spaces alternate, so a step of 2 stays on one colour. On equal widths the later
  // element wins.
  for (int i = lower; i <= upper; i += 2) {
    if (widest < 0 || e.widths[size_t(i)] >= e.widths[size_t(widest)]) {
      second = widest;
      widest = i;
    } else if (second < 0 || e.widths[size_t(i)] >= e.widths[size_t(second)]) {
      second = i;
    }
  }
  if (second < 0) return 0;
  const bool bothBefore = widest < middle && second < middle;
  int third = -1;
  for (int i = lower; i <= upper; i += 2) {
    // If both wide elements lie before the middle, the third comes from behind it; otherwise it
    // comes from before it. This spreads the two trace points over the symbol. The third may
    // repeat one already chosen, which does no harm to the lowest and highest picked below.
    if (bothBefore ? i <= middle : i >= middle) continue;
    if (third < 0 || e.widths[size_t(i)] > e.widths[size_t(third)]) third = i;
  }
  const auto startOf = [&](int k) {
    uint32_t sum = 0;
    for (int i = 0; i < k; ++i) sum += e.widths[size_t(i)];
    return int(sum);
  };
  std::array<int, 3> chosen = {widest, second, third};
  int low = -1, high = -1;
  // Of the three choices only the outermost two are traced, since a longer base fixes the
  // direction of the sides better.
  for (const int k : chosen) {
    if (k < 0) continue;
    const int centre = startOf(k) + e.widths[size_t(k)] / 2;
    if (low < 0 || centre < startOf(low) + e.widths[size_t(low)] / 2) low = k;
    if (high < 0 || centre > startOf(high) + e.widths[size_t(high)] / 2) high = k;
  }
  const int f = std::max(g.interpolation, 1), n = std::max(g.sampleCount, 1);
  const QvoSegment& s = g.segment;
  const auto pointAt = [&](int k) {
    const int centre = startOf(k) + e.widths[size_t(k)] / 2;
    const int i = (centre + f / 2) / f;
    return QvoPoint{s.x0 + ((s.x1 - s.x0) * i + n / 2) / n, s.y0 + ((s.y1 - s.y0) * i + n / 2) / n};
  };
  const QvoPoint p0 = pointAt(low), p1 = pointAt(high);
  g.outlineFirst = g.partStart = p0;
  g.outlineSecond = g.partEnd = p1;
  QvoOutlineTracer tracer{engine.image, g.cache, linear.outlineTrace};
  // Widths are in interpolated steps; the tracer is given them rounded to samples.
  const auto samples = [&](int k) { return (e.widths[size_t(k)] + f / 2) / f; };
  const auto quad =
      QvoLinearSymbolBounds(tracer, p0, p1, 0, samples(low), samples(high), QvoIsEanUpcId(result.symbology));
  g.outlineStatus = quad ? 1 : 0;
  if (!quad) return 0;
  const auto& q = *quad;
  g.outlineFirst = q[0];
  g.outlineSecond = q[2];
  // Corners 0 and 2 bound the first long side, 1 and 3 the second. The normals and the side copies
  // are taken from the corners before the side is extended to the image border.
  g.firstSideNormal = Normal(q[0], q[2]);
  g.sideCopyFirst = q[0];
  g.sideCopySecond = q[2];
  QvoSegment extended{q[0].x, q[0].y, q[2].x, q[2].y};
  QvoExtendSegmentToImage(engine.image, extended, false);
  g.outlineFirst = g.extendedFirst = extended.Start();
  g.outlineSecond = g.extendedSecond = extended.End();
  // Cleared first so that a side from an earlier symbol cannot outlive this outline.
  linear.componentSide.reset();
  if (g.cache.bothDirectionsRequired == 0) {
    g.secondSideFirst = q[1];
    g.secondSideSecond = q[3];
    g.secondSideNormal = Normal(q[1], q[3]);
    linear.componentSide = ComponentSide(engine.image, g, q, extended);
  }
  return g.outlineStatus;
}

int QvoSweep(QvoEngine& engine, std::array<int32_t, 4> s, int step, bool upward, uint32_t& found, uint32_t& hits) {
  QvoLineScanState& scan = engine.lineScan;
  QvoLineGeometry& g = engine.lineGeometry;
  const int height = engine.image.workHeight;
  int misses = 0;
  int status = 0;
  // A downward sweep accepts either sign of step, but an upward one needs it positive, because it
  // is negated to reduce y.
  int move = upward ? -step : std::abs(step);
  for (;;) {
    s[1] += move, s[3] += move;
    const bool inside = upward ? s[1] >= 1 && s[3] >= 1 : s[1] < height && s[3] < height;
    if (!inside) break;
    // The toggle flips before each line, so successive lines of a sweep see alternating values.
    scan.directionToggle ^= 1;
    if (found && g.decodeFound) break;
    status = ScanOnce(engine, s);
    if (status > 0 || scan.budgetExhausted) return status;
    const QvoSymbolResult& r = engine.result;
    // A hit is a partial DataBar row whose outline can also be traced; the trace replaces the
    // extended side in lineGeometry.
    const bool hit = QvoIsDataBarOmniOrExpanded(r.symbology) &&
                     (r.kind == QvoResultKind::StackedRows || r.kind == QvoResultKind::PartContinues) &&
                     QvoTraceSymbolOutline(engine) != 0;
    // The first part ends the sweep as soon as it is found. If the caller already has it, the
    // sweep goes on until decodeFound is set.
    if (hit && g.firstPartFlag == 1 && !found) {
      found = 1;
      break;
    }
    if (!hit) {
      move = upward ? -kMissStep : kMissStep;
      // Misses add up over the whole sweep and a hit does not reset them. The first miss changes
      // the step to 10 pixels and the fourth ends the sweep.
      if (++misses >= kMostMisses) break;
    }
    if (g.decodeFound) break;
  }
  if (g.decodeFound) ++hits;
  return status;
}

int QvoStackedRowSearch(QvoEngine& engine, std::array<int32_t, 4> s) {
  QvoLineGeometry& g = engine.lineGeometry;
  // An outline left from before must not count as this search's own, since the trace has exits
  // that leave the status untouched.
  g.outlineStatus = 0;
  uint32_t found = 0, hits = 0;
  const auto sweepFor = [&](int d0, int d1, int& step, bool& up) {
    // The sweep moves away from the traced side. If that side lies 14 and 22 rows below the line's
    // ends, the step is 14 upward; at 4 and 6 rows it is raised to 10. A side above gives a
    // downward step by the nearer distance, without that minimum.
    if (d0 > 0 && d1 > 0) {
      up = true, step = std::max(std::min(d0, d1), kMissStep);
    } else if (d0 < 0 && d1 < 0) {
      up = false, step = std::max(d0, d1);
    } else {
      // The side crosses the line, so the mean distance decides: ends at 12 and -4 give 4, which
      // means upward by 10. A mean of 0 goes down by 10.
      const int m = (g.extendedFirst.y + g.extendedSecond.y - s[1] - s[3]) / 2;
      up = m >= 1;
      step = up ? std::max(m, kMissStep) : (m == 0 ? -kMissStep : m);
    }
  };
  int status = 0;
  // Traces made during a sweep overwrite the extended side, so the side of the first part is
  // copied whenever it becomes known.
  QvoPoint keptFirst = g.extendedFirst, keptSecond = g.extendedSecond;
  const auto keep = [&] { keptFirst = g.extendedFirst, keptSecond = g.extendedSecond; };
  if (g.firstPartFlag == 1) {
    if (QvoTraceSymbolOutline(engine)) {
      found = 1;
      keep();
      int step = 0;
      bool up = true;
      sweepFor(g.extendedFirst.y - s[1], g.extendedSecond.y - s[3], step, up);
      status = QvoSweep(engine, s, step, up, found, hits);
    } else {
      // The line read the first part but its outline failed, so the search creeps by 2 rows from
      // the line itself, up and then down, to find a line that can be traced.
      status = QvoSweep(engine, s, 2, true, found, hits);
      if (status <= 0 && !(found && hits)) status = QvoSweep(engine, s, -2, false, found, hits);
      if (found) keep();
    }
  } else {
    if (!QvoTraceSymbolOutline(engine)) return 0;
    int step = 0;
    bool up = true;
    sweepFor(g.extendedFirst.y - s[1], g.extendedSecond.y - s[3], step, up);
    status = QvoSweep(engine, s, step, up, found, hits);
    if (found) keep();
    if (status <= 0 && !(found && hits)) {
      // The segment is passed by value, so the opposite sweep starts again from the original line.
      // What the first sweep found carries over in found and hits.
      status = QvoSweep(engine, s, -step, !up, found, hits);
      if (found) keep();
    }
  }
  if (status > 0) return status;
  // Both the first part and a completed decode are needed before the kept side is published as the
  // symbol's outline.
  if (found && hits && status == 0) {
    g.extendedFirst = keptFirst;
    g.extendedSecond = keptSecond;
    g.outlineStatus = 1;
    g.decodeFound = hits;
  }
  return status;
}

int QvoSweepAcrossBars(QvoEngine& engine, const std::array<int32_t, 4>& record) {
  QvoLineGeometry& g = engine.lineGeometry;
  const QvoPoint step{record[2] - record[0], record[3] - record[1]};
  // With no step the lines would have no direction and the loop would never leave its point.
  if (step.x == 0 && step.y == 0) return 0;
  // An outline that the caller already traced from the first part is kept, and no new one is
  // taken.
  bool noted = g.outlineStatus != 0 && g.firstPartFlag;
  QvoPoint notedFirst = g.extendedFirst, notedSecond = g.extendedSecond;
  for (const int direction : {1, -1}) {
    QvoPoint p{record[0], record[1]};
    for (;;) {
      // The line is perpendicular to the step. For a record of (100, 50) to (100, 80) the step is
      // (0, 30): the lines are horizontal, at rows 50, 80, 110 and so on, and then again from row
      // 50 upward.
      const QvoSegment across = QvoSegmentAcrossImage(engine.image, {p.x, p.y, p.x + step.y, p.y - step.x});
      if (!InImage(engine.image, p) || (across.x0 == across.x1 && across.y0 == across.y1)) break;
      const int status = ScanOnce(engine, {across.x0, across.y0, across.x1, across.y1});
      if (status > 0 || engine.lineScan.budgetExhausted) return status;
      const QvoSymbolResult& r = engine.result;
      if (QvoIsDataBarOmniOrExpanded(r.symbology) && g.firstPartFlag && !noted && QvoTraceSymbolOutline(engine)) {
        noted = true;
        notedFirst = g.extendedFirst, notedSecond = g.extendedSecond;
      }
      // Success is reported through outlineStatus and decodeFound, not through the status, which
      // stays 0.
      if (noted && g.decodeFound) {
        g.extendedFirst = notedFirst, g.extendedSecond = notedSecond;
        return 0;
      }
      p = {p.x + direction * step.x, p.y + direction * step.y};
    }
  }
  return 0;
}

int QvoSweepRowLine(QvoEngine& engine) {
  QvoLineGeometry& g = engine.lineGeometry;
  const QvoPoint v = QvoStepVector(g.rowLineFirst, g.rowLineSecond);
  if (v.x == 0 && v.y == 0) return 0;
  // The step vector has 2048 to a pixel, so this is a move of 5 pixels at right angles. For a line
  // running right it is (0, 10752 >> 11), or 5 rows down. The sweep goes to this one side of the
  // row line only.
  const QvoPoint move{(-kRowStep * v.y + 512) >> 11, (kRowStep * v.x + 512) >> 11};
  QvoSegment line{g.rowLineFirst.x, g.rowLineFirst.y, g.rowLineSecond.x, g.rowLineSecond.y};
  for (;;) {
    line = {line.x0 + move.x, line.y0 + move.y, line.x1 + move.x, line.y1 + move.y};
    QvoExtendSegmentToImage(engine.image, line, true);
    if (!InImage(engine.image, line.Start()) || !InImage(engine.image, line.End())) return 0;
    const int status = ScanOnce(engine, {line.x0, line.y0, line.x1, line.y1});
    if (status > 0 || engine.lineScan.budgetExhausted) return status;
  }
}

void QvoSeekLinkedPart(QvoEngine& engine, int& status, bool& found) {
  QvoLineGeometry& g = engine.lineGeometry;
  const QvoHeldData& held = QvoHeldPartData(engine);
  const uint8_t id = held.symbology;
  const auto rescan = [&](uint32_t mask, bool parallel) {
    // The mask narrows the scans to the wanted partner and must return to kAll afterwards, or
    // later lines would miss other symbologies.
    QvoSetLinearMask(engine, mask);
    const QvoSegment line = ComponentLine(engine);
    status = parallel ? QvoRescanParallelLines(engine, line, engine.result)
                      : QvoRescanAdjacentLines(engine, line, engine.result);
    QvoSetLinearMask(engine, linear_bit::kAll);
  };
  const auto traced = [&] { return g.outlineStatus != 0 || QvoTraceSymbolOutline(engine) != 0; };
  found = false;
  if (id == qvo_id::kPdf417 || id == qvo_id::kMicroPdf417) {
    const uint32_t mask = id == qvo_id::kPdf417 ? linear_bit::kCode128 : LinearPartnerMask(held.kindCode);
    if (mask != 0) {
      QvoSetLinearMask(engine, mask);
      // The row line is used only while an outline is valid; without one, no sweep is made and the
      // incoming status stands.
      if (g.outlineStatus) status = QvoSweepRowLine(engine);
      QvoSetLinearMask(engine, linear_bit::kAll);
    }
  } else if (QvoIsEanUpcId(id) || id == qvo_id::kCode39 ||
             (id >= qvo_id::kDataBarOmni && id <= qvo_id::kDataBarExpanded)) {
    if (traced()) rescan(kComponentRows, false);
  } else if (id == qvo_id::kGs1128) {
    const bool toPdf417 = held.kindCode == kGs1128ToPdf417;
    if (traced()) rescan(toPdf417 ? linear_bit::kPdf417Rows : kComponentRows, toPdf417);
    if (status <= 0) {
      // Second try, now for PDF417 rows. The outline status and the tracer's cache are cleared
      // first, because traced() would otherwise accept the old outline without tracing again.
      g.outlineStatus = 0;
      g.cache.traced = {};
      g.cache.attempts = {};
      g.linkedSearchFallback = 1;
      if (traced()) rescan(linear_bit::kPdf417Rows, toPdf417);
    }
  }
  found = status > 0;
  // A miss gives up the held part too, so that it cannot be joined to some later symbol.
  if (!found) {
    g.outlineStatus = 0;
    QvoHeldPartClear(engine);
  }
  g.linkedSearchMiss = found ? 0 : 1;
}

namespace {

// What both follow-ups do first: the linked components of a PDF417 part, and the search for the other part of a
// composite just read. An answer ends the follow-up with that status.
std::optional<int> FollowUpParts(QvoEngine& engine, int& status) {
  QvoLineGeometry& g = engine.lineGeometry;
  if (status < 0 && engine.result.symbology == qvo_id::kPdf417 && g.linkedSearchFallback)
    status = QvoTryLinkedComponents(engine, status, engine.result);
  // An engaged result ends the follow-up, even when its status is 0 or negative; an empty one lets
  // the caller go on to its own sweeps.
  if (status > 0 || engine.lineScan.budgetExhausted) return status;
  if (!g.decodeFound) return std::nullopt;
  const uint8_t held = QvoHeldPartData(engine).symbology;
  // The 2D half is already held, so looking above the symbol for another would be pointless.
  if (QvoHeldPartPresent(engine) && (held == qvo_id::kPdf417 || held == qvo_id::kMicroPdf417)) return status;
  // The 2D component lies along the symbol's long side, which is searched once for each outline traced: the
  // symbol read again on a later line finds the same side.
  const bool linked = MayHaveLinkedPart(engine, engine.result);
  const bool traced = linked && g.outlineStatus == 0 && QvoTraceSymbolOutline(engine) != 0;
  // DataBar leaves here for its own sweeps, with the outline just traced still in place;
  // QvoFollowUpLocatorDecode depends on that outline.
  if (!traced || QvoIsDataBarOmniOrExpanded(engine.result.symbology)) return std::nullopt;
  // A PDF417 component (CC-C) has rows of many lines: the parallel rescan keeps going while lines read rows.
  const bool toPdf417 = engine.result.symbology == qvo_id::kGs1128 && engine.result.kindCode == kGs1128ToPdf417;
  QvoSetLinearMask(engine, kAnyComponentRows);
  const QvoSegment line = ComponentLine(engine);
  status = toPdf417 ? QvoRescanParallelLines(engine, line, engine.result)
                    : QvoRescanAdjacentLines(engine, line, engine.result);
  QvoSetLinearMask(engine, linear_bit::kAll);
  return status;
}

bool StackedRows(const QvoSymbolResult& r) {
  return r.kind == QvoResultKind::StackedRows &&
         (r.symbology == qvo_id::kPdf417 || r.symbology == qvo_id::kMicroPdf417);
}

// Rows of a stacked symbol: rescans beside the line, then the stage finishes with what it has.
int RescanRows(QvoEngine& engine, const QvoSegment& segment) {
  const int status = QvoRescanForLinked(engine, segment, engine.result);
  if (status <= 0 && !engine.lineGeometry.decodeFound) QvoPdf417RequestFinish(engine);
  return status;
}

}  // namespace

int QvoFollowUpLineDecode(QvoEngine& engine, int status, int x0, int y0, int x1, int y1, uint32_t* retried,
                          QvoLineGuide* guide) {
  QvoLineGeometry& g = engine.lineGeometry;
  if (const auto answer = FollowUpParts(engine, status)) return *answer;
  // The linked search above runs regardless of the retry flag. The sweeps below run once for each
  // flag, and the flag is set before GuideLine, so a guide line that misses the image uses up the
  // retry.
  if (status >= -2 || (retried && *retried)) return 0;
  if (retried) *retried = 1;
  if (status == kOtherPartial && QvoIsDataBarOmniOrExpanded(engine.result.symbology)) {
    status = QvoStackedRowSearch(engine, {x0, y0, x1, y1});
  } else if (status == kOtherPartial && (StackedRows(engine.result) || IsCodablock(engine.result.symbology))) {
    // Codablock rows too: the shifted variants of the plain adjacent lines repeat segments across the rows of a
    // turned symbol, and a Code 128 misread there is confirmed by its own repeat.
    status = RescanRows(engine, {x0, y0, x1, y1});
  } else if (status != kOtherPartial) {
    // A PDF417 partial line: the rescans follow the rows, whose slope the symbol's sides give.
    QvoSegment segment{x0, y0, x1, y1};
    if (!GuideLine(engine, guide, segment)) return 0;
    status = RescanRows(engine, segment);
  }
  if (status > 0) return status;
  // A negative status is passed on only with a decode found or the budget spent; otherwise 0 lets
  // scanning continue.
  return g.decodeFound || engine.lineScan.budgetExhausted ? status : 0;
}

int QvoFollowUpLocatorDecode(QvoEngine& engine, int status, const std::array<int32_t, 4>& segment,
                             const std::array<int32_t, 4>& record) {
  QvoLineGeometry& g = engine.lineGeometry;
  if (const auto answer = FollowUpParts(engine, status)) return *answer;
  if (status >= -2) return 0;
  const QvoSegment line{segment[0], segment[1], segment[2], segment[3]};
  if (status == kOtherPartial && QvoIsDataBarOmniOrExpanded(engine.result.symbology)) {
    // The sweep needs an outline, which FollowUpParts traces for symbols that may have a linked
    // part. Without one the partial status is kept for the test below.
    if (g.outlineStatus) status = QvoSweepAcrossBars(engine, record);
  } else if (status != kOtherPartial || StackedRows(engine.result)) {
    status = RescanRows(engine, line);
  } else {
    // Other symbologies, Codablock included, get plain adjacent lines here, unlike in
    // QvoFollowUpLineDecode.
    status = QvoRescanAdjacentLines(engine, line, engine.result);
  }
  const uint8_t held = QvoHeldPartData(engine).symbology;
  const bool heldStacked = QvoHeldPartPresent(engine) && (held == qvo_id::kPdf417 || held == qvo_id::kMicroPdf417);
  // A decode found counts only together with an outline or a held 2D part; otherwise a negative
  // status becomes 0.
  if ((g.outlineStatus && g.decodeFound) || status > 0 || engine.lineScan.budgetExhausted ||
      (heldStacked && g.decodeFound))
    return status;
  return 0;
}

}  // namespace kestro::qvo
