#include "imaging/bars/edge_finder.h"

#include <algorithm>
#include <optional>

namespace kestro::bars {
namespace {

constexpr int kMinHysteresis = 5;  // grey levels

int Count(ByteView samples) { return static_cast<int>(samples.size()); }

bool IsPeak(int before, int grey, int after) { return grey >= before && grey >= after && before + after != 2 * grey; }

// Narrow elements do not reach the full swing, so the level between them is drawn towards its middle.
int CrossingLevel(int high, int low, int white, int black) {
  const int middle = (high + low) / 2;
  if (white <= black) return middle;
  const int level = middle - (high - low) * (2 * middle - white - black) / (2 * (white - black));
  if (level <= low) return low + 1;
  return std::min(level, high - 1);
}

}  // namespace

// The upper convex hull of the peaks and the two end samples.
void EdgeFinder::TraceWhiteEnvelope(ByteView samples) {
  envelope_.clear();
  const int last = Count(samples) - 1;
  for (int i = 0; i <= last; ++i) {
    if (i > 0 && i < last && !IsPeak(samples[i - 1], samples[i], samples[i + 1])) continue;
    const Extreme next{i, samples[i]};
    while (envelope_.size() >= 2) {
      const Extreme left = envelope_[envelope_.size() - 2];
      const Extreme middle = envelope_.back();
      const int turn = (next.grey - middle.grey) * (middle.index - left.index) -
                       (middle.grey - left.grey) * (next.index - middle.index);
      if (turn < 0) break;
      envelope_.pop_back();
    }
    envelope_.push_back(next);
  }
}

void EdgeFinder::InterpolateWhiteLevel() {
  constexpr int kOne = 1 << 16;
  white_.resize(envelope_.back().index + 1);
  for (size_t point = 1; point < envelope_.size(); ++point) {
    const Extreme from = envelope_[point - 1];
    const Extreme to = envelope_[point];
    const int slope = (to.grey - from.grey) * kOne / (to.index - from.index);
    int level = from.grey * kOne + kOne / 2;
    for (int i = from.index; i < to.index; ++i, level += slope) white_[i] = level / kOne;
  }
  white_[envelope_.back().index] = envelope_.back().grey;
}

int EdgeFinder::EdgeBetween(ByteView samples, Extreme from, Extreme to, int white, int black) const {
  const int level = CrossingLevel(std::max(from.grey, to.grey), std::min(from.grey, to.grey), white, black);
  const int sense = to.grey > from.grey ? 1 : -1;
  int at = from.index;
  while (at < to.index && sense * (samples[at] - level) < 0) ++at;
  const int step = at > from.index ? samples[at] - samples[at - 1] : 0;
  const int overshoot = step != 0 ? kEdgeUnitsPerSample * (samples[at] - level) / step : 0;
  return std::clamp(kEdgeUnitsPerSample * at - overshoot, edges_.back(), kEdgeUnitsPerSample * Count(samples));
}

// An edge is placed only when the extreme beyond it is known, that is when the grey value has turned back from it.
std::span<const int> EdgeFinder::Find(ByteView samples, bool darkOnLight) {
  TraceWhiteEnvelope(samples);
  InterpolateWhiteLevel();
  const int black = std::ranges::min(samples);
  const int last = Count(samples) - 1;

  int sense = darkOnLight ? 1 : -1;  // 1 while following a maximum
  std::optional<Extreme> previous;
  Extreme extreme{};
  int hysteresis = 0;
  const auto follow = [&](int i) {
    extreme = {i, samples[i]};
    hysteresis = std::max(kMinHysteresis, sense * (2 * extreme.grey - white_[i] - black) >> 2);
  };

  edges_.clear();
  edges_.push_back(0);
  follow(0);
  for (int i = 1; i <= last; ++i) {
    const int advance = sense * (samples[i] - extreme.grey);
    if (advance > 0) follow(i);
    if (advance >= -hysteresis && i < last) continue;
    if (previous) {
      // The envelope ends on the last sample, which on a dark background is far from white.
      const int white = white_[i < last ? i : previous->index];
      edges_.push_back(EdgeBetween(samples, *previous, extreme, white, black));
    }
    previous = extreme;
    sense = -sense;
    follow(i);
  }
  edges_.push_back(kEdgeUnitsPerSample * Count(samples));
  return edges_;
}

}  // namespace kestro::bars
