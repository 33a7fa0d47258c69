#include "decoders/qvo/linear/search/follow_up.h"

#include <algorithm>
#include <cstdlib>

#include "decoders/qvo/geometry/pixels.h"
#include "decoders/qvo/geometry/tracing.h"
#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/result/linked_search.h"
#include "decoders/qvo/stacked/pdf417_rows.h"

namespace kestro::qvo {

namespace {

constexpr int kFewestOutlineElements = 10;
constexpr int kLastTracedElement = 509;
constexpr int kMissStep = 10;
constexpr int kMostMisses = 4;
constexpr int kRowStep = 5;  // pixels across the rows of a stacked symbol
constexpr int kOtherPartial = -255;
constexpr uint8_t kDataBarOmni = 37, kDataBarExpanded = 39;

bool IsDataBarOmniOrExpanded(uint8_t symbology) { return symbology == kDataBarOmni || symbology == kDataBarExpanded; }
bool IsCodablock(uint8_t symbology) { return symbology == qvo_id::kCodablockA || symbology == qvo_id::kCodablockF; }

bool InImage(const QvoImageContext& image, QvoPoint p) {
  return p.x >= 0 && p.y >= 0 && p.x < image.workWidth && p.y < image.workHeight;
}

// The composite linkage module decides which results may have a linked part; it is not built on this engine yet.
bool MayHaveLinkedPart(const QvoSymbolResult&) { return false; }

QvoPoint Normal(QvoPoint a, QvoPoint b) {
  const QvoPoint v = QvoStepVector(a, b);
  return {v.y, -v.x};
}

int ScanOnce(QvoEngine& engine, const std::array<int32_t, 4>& s) {
  QvoPoll(engine);
  return QvoScanLineSegment(engine, s[0], s[1], s[2], s[3], 0, nullptr, nullptr, false);
}

}  // namespace

int QvoSideOfLine(int x0, int y0, int x1, int y1, int dy) {
  const QvoPoint v = QvoStepVector(x0, y0, x1, y1);
  if (v.x == 0 && v.y == 0) return 0;
  const QvoPoint u = QvoStepVector(x0, y0, x0, y0 + dy);
  return int64_t(u.x) * v.y - int64_t(v.x) * u.y <= 0 ? -1 : 1;
}

uint32_t QvoTraceSymbolOutline(QvoEngine& engine) {
  QvoLinearContext& linear = QvoLinear(engine);
  QvoLineGeometry& g = engine.lineGeometry;
  QvoSymbolResult& result = engine.result;
  if (MayHaveLinkedPart(result)) g.cache.bothDirectionsRequired = 0;
  const QvoElementWidths& e = engine.elements;
  const int count = int(std::min<uint32_t>(e.count, kLastTracedElement));
  const auto firstReaching = [&](uint32_t position) {
    uint32_t sum = 0;
    int i = 0;
    while (i < count && sum < position) sum += e.widths[size_t(i++)];
    return std::min(i, kLastTracedElement);
  };
  const int i0 = firstReaching(g.startPosition), i1 = firstReaching(g.endPosition);
  int a = i0, b = i1 - 1;
  if (i0 >= i1) a = i0 - 1, b = i1;
  const int lower = std::min(a, b), upper = std::max(a, b);
  if (upper - lower <= kFewestOutlineElements - 1 || lower < 0) return 0;
  // Among the elements of the first element's colour: the two widest, and the widest on the other half.
  const int middle = lower + (upper - lower) / 2;
  int widest = -1, second = -1;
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
  const auto samples = [&](int k) { return (e.widths[size_t(k)] + f / 2) / f; };
  const auto quad =
      QvoLinearSymbolBounds(tracer, p0, p1, 0, samples(low), samples(high), QvoIsEanUpcId(result.symbology));
  g.outlineStatus = quad ? 1 : 0;
  if (!quad) return 0;
  const auto& q = *quad;
  g.outlineFirst = q[0];
  g.outlineSecond = q[2];
  g.firstSideNormal = Normal(q[0], q[2]);
  g.sideCopyFirst = q[0];
  g.sideCopySecond = q[2];
  QvoSegment extended{q[0].x, q[0].y, q[2].x, q[2].y};
  QvoExtendSegmentToImage(engine.image, extended, false);
  g.outlineFirst = g.extendedFirst = extended.Start();
  g.outlineSecond = g.extendedSecond = extended.End();
  if (g.cache.bothDirectionsRequired == 0) {
    g.secondSideFirst = q[1];
    g.secondSideSecond = q[3];
    g.secondSideNormal = Normal(q[1], q[3]);
  }
  return g.outlineStatus;
}

int QvoSweep(QvoEngine& engine, std::array<int32_t, 4> s, int step, bool upward, uint32_t& found, uint32_t& hits) {
  QvoLineScanState& scan = engine.lineScan;
  QvoLineGeometry& g = engine.lineGeometry;
  const int height = engine.image.workHeight;
  int misses = 0;
  int status = 0;
  int move = upward ? -step : std::abs(step);
  for (;;) {
    s[1] += move, s[3] += move;
    const bool inside = upward ? s[1] >= 1 && s[3] >= 1 : s[1] < height && s[3] < height;
    if (!inside) break;
    scan.directionToggle ^= 1;
    if (found && g.decodeFound) break;
    status = ScanOnce(engine, s);
    if (status > 0 || scan.budgetExhausted) return status;
    const QvoSymbolResult& r = engine.result;
    const bool hit = IsDataBarOmniOrExpanded(r.symbology) &&
                     (r.kind == QvoResultKind::StackedRows || r.kind == QvoResultKind::PartContinues) &&
                     QvoTraceSymbolOutline(engine) != 0;
    if (hit && g.firstPartFlag == 1 && !found) {
      found = 1;
      break;
    }
    if (!hit) {
      move = upward ? -kMissStep : kMissStep;
      if (++misses >= kMostMisses) break;
    }
    if (g.decodeFound) break;
  }
  if (g.decodeFound) ++hits;
  return status;
}

int QvoStackedRowSearch(QvoEngine& engine, std::array<int32_t, 4> s) {
  QvoLineGeometry& g = engine.lineGeometry;
  g.outlineStatus = 0;
  uint32_t found = 0, hits = 0;
  const auto sweepFor = [&](int d0, int d1, int& step, bool& up) {
    if (d0 > 0 && d1 > 0) {
      up = true, step = std::max(std::min(d0, d1), kMissStep);
    } else if (d0 < 0 && d1 < 0) {
      up = false, step = std::max(d0, d1);
    } else {
      const int m = (g.extendedFirst.y + g.extendedSecond.y - s[1] - s[3]) / 2;
      up = m >= 1;
      step = up ? std::max(m, kMissStep) : (m == 0 ? -kMissStep : m);
    }
  };
  int status = 0;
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
      status = QvoSweep(engine, s, -step, !up, found, hits);
      if (found) keep();
    }
  }
  if (status > 0) return status;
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
  if (step.x == 0 && step.y == 0) return 0;
  bool noted = g.outlineStatus != 0 && g.firstPartFlag;
  QvoPoint notedFirst = g.extendedFirst, notedSecond = g.extendedSecond;
  for (const int direction : {1, -1}) {
    QvoPoint p{record[0], record[1]};
    for (;;) {
      const QvoSegment across = QvoSegmentAcrossImage(engine.image, {p.x, p.y, p.x + step.y, p.y - step.x});
      if (!InImage(engine.image, p) || (across.x0 == across.x1 && across.y0 == across.y1)) break;
      const int status = ScanOnce(engine, {across.x0, across.y0, across.x1, across.y1});
      if (status > 0 || engine.lineScan.budgetExhausted) return status;
      const QvoSymbolResult& r = engine.result;
      if (IsDataBarOmniOrExpanded(r.symbology) && g.firstPartFlag && !noted && QvoTraceSymbolOutline(engine)) {
        noted = true;
        notedFirst = g.extendedFirst, notedSecond = g.extendedSecond;
      }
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
  found = false;
  if (held.symbology == qvo_id::kPdf417 || held.symbology == qvo_id::kMicroPdf417) {
    QvoSetLinearMask(engine, linear_bit::kCode128);
    if (g.outlineStatus) status = QvoSweepRowLine(engine);
    QvoSetLinearMask(engine, linear_bit::kAll);
  }
  // The rescans along a linear symbol's outline for its two-dimensional part belong to the decode core and are not
  // built yet, so a linear part held first finds nothing here.
  found = status > 0;
  if (!found) {
    g.outlineStatus = 0;
    QvoHeldPartClear(engine);
  }
  g.linkedSearchMiss = found ? 0 : 1;
}

int QvoFollowUpLineDecode(QvoEngine& engine, int status, int x0, int y0, int x1, int y1, uint32_t* retried,
                          QvoLineGuide* guide) {
  QvoLineGeometry& g = engine.lineGeometry;
  if (status > 0 || engine.lineScan.budgetExhausted) return status;
  if (g.decodeFound) {
    const uint8_t held = QvoHeldPartData(engine).symbology;
    if (QvoHeldPartPresent(engine) && (held == qvo_id::kPdf417 || held == qvo_id::kMicroPdf417)) return status;
    if (MayHaveLinkedPart(engine.result) && g.outlineStatus == 0) QvoTraceSymbolOutline(engine);
  }
  if (status >= -2 || (retried && *retried)) return 0;
  if (retried) *retried = 1;
  if (status == kOtherPartial && IsDataBarOmniOrExpanded(engine.result.symbology)) {
    status = QvoStackedRowSearch(engine, {x0, y0, x1, y1});
  }
  const QvoSymbolResult& r = engine.result;
  const bool stackedRows =
      r.kind == QvoResultKind::StackedRows &&
      (r.symbology == qvo_id::kPdf417 || r.symbology == qvo_id::kMicroPdf417 || IsCodablock(r.symbology));
  if (status == kOtherPartial && stackedRows) {
    // Rows of a stacked symbol: rescans beside the line, then the stage finishes with what it has.
    status = QvoRescanForLinked(engine, {x0, y0, x1, y1}, engine.result);
    if (status <= 0 && !g.decodeFound) QvoPdf417RequestFinish(engine);
  }
  (void)guide;  // the guide slope from the bar extent is not used yet
  if (status > 0) return status;
  return g.decodeFound || engine.lineScan.budgetExhausted ? status : 0;
}

int QvoFollowUpLocatorDecode(QvoEngine& engine, int status, const std::array<int32_t, 4>& segment,
                             const std::array<int32_t, 4>& record) {
  QvoLineGeometry& g = engine.lineGeometry;
  if (status > 0 || engine.lineScan.budgetExhausted) return status;
  if (status >= -2) return 0;
  if (status == kOtherPartial && IsDataBarOmniOrExpanded(engine.result.symbology)) {
    if (g.outlineStatus) status = QvoSweepAcrossBars(engine, record);
  } else if (status == kOtherPartial) {
    status = QvoRescanAdjacentLines(engine, {segment[0], segment[1], segment[2], segment[3]}, engine.result);
  }
  const uint8_t held = QvoHeldPartData(engine).symbology;
  const bool heldStacked = QvoHeldPartPresent(engine) && (held == qvo_id::kPdf417 || held == qvo_id::kMicroPdf417);
  if ((g.outlineStatus && g.decodeFound) || status > 0 || engine.lineScan.budgetExhausted ||
      (heldStacked && g.decodeFound))
    return status;
  return 0;
}

}  // namespace kestro::qvo
