// Narrow and wide told apart without a threshold: a character's two-element spans, sorted, are cut into classes
// (both narrow, one wide, both wide) wherever the cut leaves the widest gaps between classes and the tightest classes.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace kestro {

struct IntgSortedSpan {
  int32_t width;
  int position;  // in the character, first span 0
};

// The spans of the character whose first edge is first: edges[first + j + 2] - edges[first + j], shifted right.
template <int kSpans, typename Edges>
std::array<IntgSortedSpan, kSpans> IntgSortSpans(const Edges& edges, int first, int shift) {
  std::array<IntgSortedSpan, kSpans> spans{};
  for (int j = 0; j < kSpans; ++j) {
    const auto at = [&](int i) { return edges[static_cast<size_t>(first + i)]; };
    spans[static_cast<size_t>(j)] = {(at(j + 2) - at(j)) >> shift, j};
  }
  // Insertion keeps equal widths in character order and needs no buffer, which a library stable sort may allocate.
  for (size_t i = 1; i < spans.size(); ++i) {
    const IntgSortedSpan span = spans[i];
    size_t j = i;
    for (; j > 0 && span.width < spans[j - 1].width; --j) spans[j] = spans[j - 1];
    spans[j] = span;
  }
  return spans;
}

// A cut of the sorted spans: the sorted index that ends each class, -1 for a class that the cut leaves out.
using IntgSpanSplit = std::array<int, 3>;

struct IntgSplitScore {
  int32_t gap = INT32_MAX;  // the least step from one class to the next
  int32_t spread = 0;       // the widest class, from its first span to its last
  int32_t Margin() const { return gap - spread; }
};

template <size_t kSpans>
IntgSplitScore IntgScoreSplit(const std::array<IntgSortedSpan, kSpans>& sorted, const IntgSpanSplit& split) {
  IntgSplitScore score;
  int first = 0;
  for (size_t c = 0; c < split.size() && split[c] >= 0; ++c) {
    const int last = split[c];
    score.spread =
        std::max(score.spread, sorted[static_cast<size_t>(last)].width - sorted[static_cast<size_t>(first)].width);
    if (first > 0) {
      score.gap =
          std::min(score.gap, sorted[static_cast<size_t>(first)].width - sorted[static_cast<size_t>(first - 1)].width);
    }
    first = last + 1;
  }
  return score;
}

struct IntgBestSplit {
  const IntgSpanSplit* split = nullptr;
  IntgSplitScore score;
};

// The cut of the largest margin, the first on a tie.
template <size_t kSpans, size_t kSplits>
IntgBestSplit IntgChooseSplit(const std::array<IntgSortedSpan, kSpans>& sorted,
                              const std::array<IntgSpanSplit, kSplits>& splits) {
  constexpr int32_t kNoMargin = -10000;
  IntgBestSplit best;
  int32_t bestMargin = kNoMargin;
  for (const IntgSpanSplit& split : splits) {
    const IntgSplitScore score = IntgScoreSplit(sorted, split);
    if (score.Margin() > bestMargin) {
      bestMargin = score.Margin();
      best = {&split, score};
    }
  }
  return best;
}

// The class of each sorted span under a cut, 0 for the narrowest.
template <size_t kSpans>
std::array<int, kSpans> IntgSpanClasses(const IntgSpanSplit& split) {
  std::array<int, kSpans> classes{};
  int first = 0;
  for (size_t c = 0; c < split.size() && split[c] >= 0; ++c) {
    for (int i = first; i <= split[c]; ++i) classes[static_cast<size_t>(i)] = static_cast<int>(c);
    first = split[c] + 1;
  }
  return classes;
}

// The character code of a cut: each span's class times base^position.
template <size_t kSpans>
int IntgSplitCode(const std::array<IntgSortedSpan, kSpans>& sorted, const IntgSpanSplit& split, int base) {
  const auto classes = IntgSpanClasses<kSpans>(split);
  int code = 0;
  for (size_t i = 0; i < kSpans; ++i) {
    int weight = 1;
    for (int k = 0; k < sorted[i].position; ++k) weight *= base;
    code += classes[i] * weight;
  }
  return code;
}

}  // namespace kestro
