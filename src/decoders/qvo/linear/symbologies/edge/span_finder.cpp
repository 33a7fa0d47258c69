// Where on a line of elements the symbol lies, for the reader mode in which no front end reports a span: the level
// steps are binned along the line with the middle favoured, the busiest run of bins is taken, and the quiet zones are
// sought outward from its ends.
#include <algorithm>
#include <cstdlib>

#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/linear/symbologies/edge/edge_decoders.h"

namespace kestro::qvo {

namespace {

constexpr int kFewestElements = 16;
constexpr int kMiddleElements = 30;
constexpr uint32_t kWidestNarrowElement = 50;  // samples
constexpr uint32_t kFineBins = 40, kCoarseBins = 8;
constexpr uint32_t kLeastPeak = 100;
constexpr int kWindow = 10;  // elements over which the levels near an end are measured

struct LineView {
  const QvoLineElements& line;
  int Count() const { return line.Count(); }
  uint32_t Width(int i) const { return line.Width(i); }
  int Level(int i) const { return i >= 0 && size_t(i) < line.extremeLevels.size() ? line.extremeLevels[size_t(i)] : 0; }
  int Step(int i) const { return i > 0 ? std::abs(Level(i) - Level(i - 1)) : 0; }
  // The element in which `position` lies.
  int At(uint32_t position) const {
    // A position exactly on a boundary belongs to the element that starts there: with widths 10
    // and 20, position 10 lies in element 1. Positions past the line give the last element.
    uint32_t end = 0;
    for (int i = 0; i < Count(); ++i) {
      end += Width(i);
      if (end > position) return i;
    }
    return Count() - 1;
  }
};

uint32_t LineLength(const LineView& v) {
  uint32_t sum = 0;
  for (int i = 0; i < v.Count(); ++i) sum += v.Width(i);
  return sum;
}

void BuildHistogram(QvoSpanFinder& f, const LineView& v) {
  f.histogram.fill(0);
  f.peak = 0;
  uint32_t end = 0, sum = 0;
  uint32_t bin = 0;
  // With 8 bins the thresholds are 2, 3, 4 and 5, so bins 3 and 4 count one and a half times, bins
  // 2 and 5 one and a quarter times, and the rest once. A sum of 200 in bin 3 becomes 300.
  const auto close = [&](uint32_t b) {
    uint32_t value = sum;
    if (b >= f.binThresholds[1] && b <= f.binThresholds[2])
      value += sum / 2;
    else if (b >= f.binThresholds[0] && b <= f.binThresholds[3])
      value += sum / 4;
    f.histogram[b] = value;
    // Bin 0 is stored but kept out of the peak, so steps at the very start of the line do not
    // raise the limits derived from it.
    if (b != 0) f.peak = std::max(f.peak, value);
    sum = 0;
  };
  for (int i = 0; i < v.Count() && bin < f.binCount; ++i) {
    sum += uint32_t(v.Step(i));
    end += v.Width(i);
    // An element that crosses the boundary has its whole step counted in the bin being closed. A
    // bin that the line does not run past is never closed and stays 0.
    if (end <= (bin + 1) * f.binLength) continue;
    close(bin);
    bin = std::min<uint32_t>(end / std::max<uint32_t>(f.binLength, 1), f.binCount);  // skipped bins stay 0
  }
}

// The run of busy bins around the busiest one: its first bin and the bin after it.
std::optional<std::pair<uint32_t, uint32_t>> BusyBins(QvoSpanFinder& f, bool narrowBins) {
  if (f.peak < kLeastPeak) return std::nullopt;
  auto& h = f.histogram;
  const uint32_t n = f.binCount;
  // The histogram is thinned in place, first against the peak and later against the best bin, so
  // weak bins cannot join the run. Bins 0 and 1 are never cleared.
  for (uint32_t b = 2; b < n; ++b)
    if (h[b] <= f.peak / 5) h[b] = 0;
  uint32_t best = 0, most = 0;
  for (uint32_t b = 2; b + 2 <= n; ++b) {
    if (narrowBins && (h[b - 1] == 0 || h[b + 1] == 0)) continue;
    if (h[b] > most) most = h[b], best = b;
  }
  if (best == 0 || most < kLeastPeak) return std::nullopt;
  for (uint32_t b = 2; b < n; ++b)
    if (h[b] <= most / 3) h[b] = 0;
  uint32_t first = best, after = best + 1;
  while (first > 0 && h[first - 1] != 0) --first;
  while (after < n && h[after] != 0) ++after;
  // A run touching the first or last bin leaves no room for a quiet zone. Refusing it also keeps
  // the positions that QvoFindSymbolSpan derives from one bin before and after the run on the
  // line.
  if (first == 0 || after == n || first >= after) return std::nullopt;
  return std::pair{first, after};
}

struct Extremes {
  int level = 0, step = 0;
};

// Covers `from` and `to` and runs either way. An element at least quietZone wide ends the walk
// after being measured itself, unless it is the first; 0xFFFFFFFF in effect turns that stop off.
Extremes Measure(const LineView& v, int from, int to, uint32_t quietZone) {
  Extremes e;
  const int direction = to >= from ? 1 : -1;
  for (int i = from;; i += direction) {
    if (i < 0 || i >= v.Count()) break;
    e.level = std::max(e.level, v.Level(i));
    e.step = std::max(e.step, v.Step(i));
    if (i == to || (i != from && v.Width(i) >= quietZone)) break;
  }
  return e;
}

// The quiet zone met from `from` stepping by `direction`, not beyond `limit`.
std::optional<int> QuietZone(QvoEngine& engine, int32_t maxStep, uint32_t minLevel, int from, int limit,
                             int direction) {
  // An element qualifies by width alone, by being brighter than its inner neighbour and wide
  // enough, or by starting a bright run of sufficient total width. Walking outward makes the
  // result the qualifying element nearest to `from`, which may be `from` itself.
  const QvoSpanFinder& f = QvoLinear(engine).edgeDecoders.span;
  const LineView v{QvoLinear(engine).reading.line};
  const auto within = [&](int i) { return direction < 0 ? i >= limit : i <= limit; };
  const auto bright = [&](int i) { return v.Level(i) > int(minLevel); };
  for (int i = from; within(i) && i >= 0 && i < v.Count(); i += direction) {
    if (v.Width(i) > f.quietZone) return i;
    const int inner = i - direction;  // the neighbour toward the symbol
    if (v.Level(i) > v.Level(inner) && v.Level(i) >= int(minLevel) && v.Width(i) > f.brightRun) return i;
    uint32_t run = 0;
    for (int j = i; within(j) && j >= 0 && j < v.Count() && bright(j); j += direction) {
      // The first element of a run is not compared with its neighbour. With maxStep 0 each further
      // one breaks the run, so that first element must be wide enough alone.
      if (j != i && std::abs(v.Level(j) - v.Level(j - direction)) >= maxStep) break;
      run += v.Width(j);
      if (run >= f.brightRun) return i;
    }
  }
  return std::nullopt;
}

}  // namespace

void QvoSpanModuleSizes(QvoEngine& engine, uint32_t narrowest) {
  QvoSpanFinder& f = QvoLinear(engine).edgeDecoders.span;
  const LineView v{QvoLinear(engine).reading.line};
  const uint32_t length = LineLength(v);
  constexpr uint32_t kFineShare = 240;
  // A line of 2400 samples is fine when its narrowest element is at most 10: 40 bins of 60, a
  // bright run of 30 and a quiet zone of 100. At 11 it gets 8 bins of 300, with 88 and 133. The
  // choice is also stored in the pass result, where QvoFindSymbolSpan reads it for BusyBins.
  const bool fine = narrowest <= length / kFineShare;
  f.binCount = uint16_t(fine ? kFineBins : kCoarseBins);
  f.brightRun = uint16_t(length / (fine ? 80 : 27));
  f.quietZone = uint16_t(length / (fine ? 24 : 18));
  f.binLength = uint16_t(length / f.binCount);
  f.binThresholds = {uint16_t(3 * f.binCount / 10), uint16_t(2 * f.binCount / 5), uint16_t(3 * f.binCount / 5),
                     uint16_t(7 * f.binCount / 10)};
  QvoScanPass& pass = engine.scanPass;
  pass.result = fine ? uint8_t(pass.result | scan_pass_result::kNarrowBins)
                     : uint8_t(pass.result & ~scan_pass_result::kNarrowBins);
}

std::optional<uint32_t> QvoFindSpanStart(QvoEngine& engine, int32_t maxStep, uint32_t minLevel, uint32_t from,
                                         uint32_t limit) {
  const auto quiet = QuietZone(engine, maxStep, minLevel, int(from), int(limit), -1);
  // A quiet zone at the last element has no symbol element after it and is refused.
  if (!quiet || *quiet + 1 >= QvoLinear(engine).reading.line.Count()) return std::nullopt;
  return uint32_t(*quiet + 1);
}

std::optional<uint32_t> QvoFindSpanEnd(QvoEngine& engine, int32_t maxStep, uint32_t minLevel, uint32_t from,
                                       uint32_t limit) {
  // The trailing quiet zone's own index: the span's elements end before it.
  const auto quiet = QuietZone(engine, maxStep, minLevel, int(from), int(limit), +1);
  if (!quiet || *quiet <= 1) return std::nullopt;
  return uint32_t(*quiet);
}

bool QvoFindSymbolSpan(QvoEngine& engine) {
  QvoLinearContext& linear = QvoLinear(engine);
  QvoSpanFinder& f = linear.edgeDecoders.span;
  const LineView v{linear.reading.line};
  const int count = v.Count();
  if (count < kFewestElements || linear.reading.line.extremeLevels.empty()) return false;
  const int middle = count / 2;
  uint32_t narrowest = 0xFFFFFFFF;
  // Only about 30 elements around the middle are looked at, 35 to 64 of 100, so fine noise near
  // the ends of the line does not set the bin size.
  for (int i = std::max(0, middle - kMiddleElements / 2); i < std::min(count, middle + kMiddleElements / 2); ++i)
    narrowest = std::min(narrowest, v.Width(i));
  if (narrowest > kWidestNarrowElement) return false;
  QvoSpanModuleSizes(engine, narrowest);
  if (f.binLength == 0) return false;
  BuildHistogram(f, v);
  const auto bins = BusyBins(f, engine.scanPass.result & scan_pass_result::kNarrowBins);
  if (!bins) return false;
  const auto [first, after] = *bins;
  const uint32_t L = f.binLength;
  // The searches start inside the busy run so that a quiet zone beginning within its outer bins is
  // still met. With first 2, after 6 and bins of 100, the start is sought from position 300 back
  // to 100, and the end from 400 onward.
  const int s0 = v.At((first - 1) * L), s1 = v.At((first + 1) * L);
  const int e0 = v.At((after - 2) * L), e1 = v.At((after + 1) * L);
  const QvoEdgeBuffers& b = linear.edgeBuffers;
  const Extremes atStart = Measure(v, s1, std::min(count - 1, s1 + kWindow - 1), 0xFFFFFFFF);
  // Both limits are relative to the levels measured just inside the symbol, so they follow the
  // contrast of the line. The lower bound of 1 prevents a division by zero.
  const auto start = QvoFindSpanStart(engine, atStart.step / std::max<int>(b.spanLevels, 1),
                                      uint32_t(b.spanPercent * atStart.level / 100), uint32_t(s1), uint32_t(s0));
  if (!start) return false;
  // Levels are taken on both sides of e0 and the larger ones used, with e1 bounding only this
  // measurement: the search for the end itself may run to the last element.
  const Extremes back = Measure(v, e0, std::max(0, e0 - kWindow), f.quietZone);
  const Extremes ahead = Measure(v, e0, std::min(count - 1, e1), f.quietZone);
  const int level = std::max(back.level, ahead.level), step = std::max(back.step, ahead.step);
  const auto end = QvoFindSpanEnd(engine, step / std::max<int>(b.spanLevels, 1), uint32_t(b.spanPercent * level / 100),
                                  uint32_t(e0), uint32_t(count - 1));
  if (!end || *end <= *start) return false;
  // The span is written only once both ends are found and in order, so a failed search leaves the
  // previous values. The second one is the index of the trailing quiet zone, one past the symbol.
  engine.scanPass.spanFirstElement = uint16_t(*start);
  engine.scanPass.spanLastElement = uint16_t(*end);
  return true;
}

}  // namespace kestro::qvo
