/*
 * Finds edges in the busy stretches of a fine profile, once cautiously and once keenly. A sliding
 * sum of changes marks the stretches, near ones are merged, and each is then tracked from extreme
 * to extreme under both rules over the same envelopes. Both lists share the line's coordinates and
 * start every stretch in a space, so an extra edge is put into the gap after a stretch that ends
 * in a bar. The keen list also records its extremes, by which runs of ripple can later be
 * collapsed.
 */
#include "decoders/corvexa/lines/dual_edges.h"

#include <utility>

#include "decoders/corvexa/lines/segment_edges.h"

namespace kestro {
namespace {

constexpr CvxFineEdgeRule kCautious{.hysteresis = {2, 2, 2048}, .decay = {8, 9}};
// The decay has to equal the cautious one, as the envelopes are worked out once per segment and
// serve both rules.
constexpr CvxFineEdgeRule kKeen{.hysteresis = {2, 3, 256}, .decay = kCautious.decay};

// The sum of the changes from sample to sample within a sliding window.
class Activity {
 public:
  static constexpr int kWindow = 32;

  explicit Activity(std::span<const int> values) : values_(values) {
    for (int index = 0; index < kWindow; ++index) sum_ += Change(index);
  }

  bool Stirring() const { return sum_ > kStirring; }
  bool Busy() const { return sum_ > kBusy; }
  void Slide() {
    // One change enters and one leaves, so a slide costs the same for any window size. Past the
    // end of the values a change counts as 0.
    sum_ += Change(first_ + kWindow) - Change(first_);
    ++first_;
  }

 private:
  // Over 32 changes this is a mean of about 469 a sample, and the busy level is 625.
  static constexpr int kStirring = 15000;
  static constexpr int kBusy = 20000;

  int Change(int index) const {
    return index + 1 < std::ssize(values_) ? CvxAbs(values_[index + 1] - values_[index]) : 0;
  }

  std::span<const int> values_;
  int first_ = 0;
  int sum_ = 0;
};

// Finds the edges of one segment, deciding only where the signal turns. `offset` is the segment's place in the line.
// Answers whether it ended in the colour that it began with.
bool TrackSegment(const CvxFineEdgeRule& rule, const CvxProfile& segment, int offset, EdgeList& edges,
                  std::vector<int>* extremes) {
  const std::span<const int> values = segment.values;
  // The first swing is taken to head towards space, so the first edge written leads into a bar.
  CvxSwing swing{-rule.IntoBar()};
  const auto writeEdge = [&] {
    edges.Add(kCvxSubsamples * offset + rule.PlaceEdge(segment, swing));
    if (extremes) extremes->push_back(offset + swing.from);
  };

  bool turned = false;
  int slope = values[1] > values[0] ? CvxSwing::kRising : CvxSwing::kFalling;
  for (int index = 1; index + 1 < segment.Count(); ++index) {
    // Flat steps do not count as a turn, so a plateau is judged at its last sample: in 10, 20, 20,
    // 15 that is the second 20.
    if (slope * (values[index + 1] - values[index]) >= 0) continue;
    const int setback = swing.sign * (values[swing.to] - values[index]);
    if (slope == swing.sign) {
      if (setback < 0) swing.to = index;
    } else if (setback >= rule.hysteresis.At(segment, index)) {
      // An edge is written only when the next turn is certain, because until then the far extreme
      // of its swing can still move. The first turn merely ends the lead-in.
      if (std::exchange(turned, true)) writeEdge();
      swing.Turn(index);
    }
    slope = -slope;
  }
  writeEdge();
  if (extremes) extremes->push_back(offset + swing.to);
  return swing.sign != rule.IntoBar();
}

// Of the edges between the extremes `first` and `last`, only the parity is believed.
void CollapseRun(std::vector<int>& positions, int first, int last) {
  const int from = kCvxSubsamples * first;
  const int to = kCvxSubsamples * last;
  auto begin = std::ranges::find_if(positions, [from](int position) { return position >= from; });
  auto end = std::find_if(begin, positions.end(), [to](int position) { return position >= to; });
  if (begin == end) return;

  // Extremes on neighbouring samples have one edge between each two, so extremes 10 to 13 call for
  // three edges, an odd number. Those at 170, 185 and 200 become one at (160 + 208) / 2 = 184,
  // while the two edges between extremes 10 and 12 would both go.
  const bool leavesAnEdge = (last - first) % 2 == 1;
  // One edge too many belongs to a swing outside the run and is left in place. If an edge is due,
  // at least one remains to be overwritten.
  if (((end - begin) % 2 == 1) != leavesAnEdge) {
    const bool firstIsAStray = end != positions.end() && *begin - from < *end - to;
    firstIsAStray ? ++begin : --end;
  }
  if (leavesAnEdge) *begin++ = (from + to) / 2;
  positions.erase(begin, end);
}

}  // namespace

void CvxActiveSegments(std::span<const int> values, std::vector<CvxActiveSegment>& segments) {
  constexpr int kHalfWindow = Activity::kWindow / 2;
  constexpr int kBusyWindowsNeeded = 64;  // in a row

  segments.clear();
  Activity activity(values);
  int position = kHalfWindow;  // counted from the end of the last segment
  int run = activity.Stirring() ? kHalfWindow : 0;
  int busyNeeded = activity.Busy() ? 0 : kBusyWindowsNeeded;
  for (int slidesLeft = static_cast<int>(values.size()) - Activity::kWindow - 1; slidesLeft > 0; --slidesLeft) {
    activity.Slide();
    if (activity.Stirring()) {
      for (; activity.Stirring() && slidesLeft > 0; --slidesLeft) {
        ++run;
        ++position;
        // A quiet window restarts the count, but once 64 busy ones in a row are seen the stretch
        // is accepted for good.
        if (busyNeeded > 0) busyNeeded = activity.Busy() ? busyNeeded - 1 : kBusyWindowsNeeded;
        activity.Slide();
      }
      // A stretch that is turned down leaves position running, so its samples become part of the
      // next gap.
      if (busyNeeded == 0) {
        segments.push_back({position - run, run});
        position = 0;
      }
      run = 0;
      busyNeeded = kBusyWindowsNeeded;
    }
    ++position;
  }
  // If the slides run out inside a busy stretch, the loop has already stored it. This then adds
  // the last half window as a segment of 16 behind a gap of 1, which CvxMergeSegments joins to it.
  if (activity.Busy() || (activity.Stirring() && busyNeeded == 0)) {
    segments.push_back({position - run, run + kHalfWindow});
  }
}

void CvxMergeSegments(std::vector<CvxActiveSegment>& segments) {
  constexpr int kLeastSeparation = 30;  // samples
  size_t kept = 0;
  for (const CvxActiveSegment next : segments) {
    // Two stretches of 400 need a gap of (400 + 400) / 16 = 50 to stay apart, so a gap of 40 joins
    // them. The first segment always stays and keeps its gap from the start of the line.
    if (kept == 0 || (next.gap >= kLeastSeparation && next.gap >= (segments[kept - 1].length + next.length) / 16)) {
      segments[kept++] = next;
    } else {
      segments[kept - 1].length += next.gap + next.length;
    }
  }
  segments.resize(kept);
}

void CvxDualEdgeLists(const CvxProfile& profile, bool darkOnLight, CvxDualEdges& dual) {
  dual.cautious.positions.assign(dual.segments.empty() ? 0 : 1, 0);
  dual.keen = dual.cautious;
  dual.keenExtremes.clear();

  const CvxFineEdgeRule cautious = kCautious.For(darkOnLight);
  int last = 0;
  for (size_t index = 0; index < dual.segments.size(); ++index) {
    const int first = last + dual.segments[index].gap;
    const int length = std::min(dual.segments[index].length, profile.Count() - first);
    // TrackSegment reads the second value at once, so it needs two.
    if (length < 2) break;
    last = first + length - 1;
    const CvxProfile segment{profile.values.subspan(first, length), profile.upper.subspan(first, length),
                             profile.lower.subspan(first, length)};
    CvxFineEnvelopes(segment, cautious.decay);

    const auto track = [&](const CvxFineEdgeRule& rule, EdgeList& edges, std::vector<int>* extremes) {
      const bool endsInSpace = TrackSegment(rule, segment, first, edges, extremes);
      if (endsInSpace || index + 1 == dual.segments.size()) return;
      // The bar is closed halfway through the gap, so that the next segment starts in a space
      // again. After a last sample 499 and with a gap of 101, that is sample 550, position 8800.
      edges.Add(kCvxSubsamples * (last + 1 + dual.segments[index + 1].gap / 2));
    };
    track(cautious, dual.cautious, nullptr);
    track(kKeen.For(darkOnLight), dual.keen, &dual.keenExtremes);
  }
}

void CvxTwoListEdges(const CvxProfile& profile, bool darkOnLight, CvxDualEdges& dual) {
  CvxActiveSegments(profile.values, dual.segments);
  CvxMergeSegments(dual.segments);
  CvxDualEdgeLists(profile, darkOnLight, dual);
  dual.cautious.Add(kCvxSubsamples * profile.Count());
  dual.keen.Add(kCvxSubsamples * profile.Count());
}

void CvxCollapseRuns(EdgeList& edges, std::span<const int> extremes) {
  if (extremes.empty()) return edges.Clear();
  size_t runStart = extremes[0] == 0 ? 1 : 0;  // the start of the line is no extreme
  for (size_t index = runStart + 1; index < extremes.size(); ++index) {
    if (extremes[index] == extremes[index - 1] + 1) continue;
    // Extremes 40, 57, 58, 59, 60, 75 hold the run 57 to 60. CollapseRun looks edges up by
    // position and not by index, so earlier erasures do not upset it. Two neighbours alone are
    // left as they are.
    if (index - runStart >= 3) CollapseRun(edges.positions, extremes[runStart], extremes[index - 1]);
    runStart = index;
  }
}

}  // namespace kestro
