#include "decoders/integrated/linear/match/elements.h"

#include <algorithm>
#include <cstdlib>

namespace kestro {
namespace {

// The widths of a run in its reading order, and the narrowest of each colour.
struct OrderedWidths {
  std::array<int32_t, kIntgMostMatchElements> w{};
  int n = 0;
  std::array<int32_t, 2> narrowest{};

  std::span<const int32_t> View() const { return std::span(w).first(static_cast<size_t>(n)); }
};

// The narrowest element of each colour.
std::array<int32_t, 2> NarrowestByColour(std::span<const int32_t> w, int n) {
  std::array<int32_t, 2> narrowest{std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()};
  for (int i = 0; i < n; ++i)
    narrowest[static_cast<size_t>(i % 2)] = std::min(narrowest[static_cast<size_t>(i % 2)], w[i]);
  return narrowest;
}

std::optional<OrderedWidths> InReadingOrder(const IntgElementRun& run) {
  const auto& e = run.elements;
  if (e.empty() || e.size() > kIntgMostMatchElements) return std::nullopt;
  OrderedWidths out;
  out.n = static_cast<int>(e.size());
  for (int j = 0; j < out.n; ++j) out.w[j] = e[run.Forward() ? j : out.n - 1 - j].width;
  out.narrowest = NarrowestByColour(out.w, out.n);
  return out;
}

bool SameSign(int32_t a, int32_t b) { return (a >= 0 && b >= 0) || (a <= 0 && b <= 0); }

// Inserts rec before the first record whose key it beats strictly; the last record drops out.
template <typename Record, typename Key>
void InsertSorted(std::span<Record> records, const Record& rec, Key key) {
  const auto at = std::ranges::find_if(records, [&](const Record& r) { return key(rec) < key(r); });
  if (at == records.end()) return;
  std::move_backward(at, records.end() - 1, records.end());
  *at = rec;
}

// The bucket of distance d above offset: 0 up to 127, else d in units of 256, to the nearest.
struct Bucket {
  int32_t x;
  int32_t index;
};
Bucket BucketOf(int32_t d, int32_t offset) {
  const int32_t x = d - offset;
  if (x <= 127) return {0, 0};
  return {x, (x + 128) >> kIntgWidthUnitShift};
}

template <typename Index, typename DistanceOf>
std::optional<int> SearchTree(const IntgPatternTreeNodeOf<Index>& root, int32_t offset, int32_t tolerance,
                              IntgPatternTable table, std::span<IntgPatternEntry> out, DistanceOf distanceOf) {
  const IntgPatternTreeNodeOf<Index>* node = &root;
  for (;;) {
    const std::optional<int32_t> d = distanceOf(node->refWidths);
    if (!d) return std::nullopt;
    const Bucket b = BucketOf(*d, offset);
    const int count = static_cast<int>(node->buckets.size());
    if (b.index >= count) return std::nullopt;
    if (!node->children.empty() && node->children[static_cast<size_t>(b.index)] != nullptr) {
      node = node->children[static_cast<size_t>(b.index)];
      continue;
    }
    const int32_t c = b.x + 128;
    const int lo = std::max((c - tolerance) >> kIntgWidthUnitShift, 0);
    const int hi = std::min((c + tolerance) >> kIntgWidthUnitShift, count - 1);
    // Merge the ascending lists of the buckets lo..hi; the lowest bucket wins a tie.
    constexpr Index kEnd = -1;
    std::array<const Index*, 64> heads{};
    const int lists = std::min(hi - lo + 1, static_cast<int>(heads.size()));
    for (int i = 0; i < lists; ++i) {
      const Index* list = node->buckets[static_cast<size_t>(lo + i)];
      heads[static_cast<size_t>(i)] = list != nullptr ? list : &kEnd;
    }
    int written = 0;
    for (;;) {
      int best = -1;
      for (int i = 0; i < lists; ++i) {
        const Index v = *heads[static_cast<size_t>(i)];
        if (v >= 0 && (best < 0 || v < *heads[static_cast<size_t>(best)])) best = i;
      }
      if (best < 0) break;
      const auto row = static_cast<size_t>(*heads[static_cast<size_t>(best)]++);
      if (row < table.size() && written < static_cast<int>(out.size()))
        out[static_cast<size_t>(written++)] = table[row];
    }
    return written;
  }
}

}  // namespace

bool IntgNormalizeWidths(std::span<IntgElement> elements, int32_t total) {
  int64_t sum = 0;
  for (const IntgElement& e : elements) sum += e.width;
  if (sum < 1) return false;
  for (IntgElement& e : elements) e.width = static_cast<int32_t>(int64_t{e.width} * total / sum);
  return true;
}

void IntgResetMatchList(IntgMatchList& list) {
  for (IntgMatchRecord& r : list.records) {
    r.value = -1;
    r.key = kIntgNoMatchKey;
  }
}

int32_t IntgElementDistance(std::span<const int32_t> w, std::span<const int32_t> ref, int32_t enough) {
  const size_t n = std::min(w.size(), ref.size());
  if (n == 0) return 0;
  int32_t carry = 0;
  int32_t total = 0;
  for (size_t j = 0; j + 1 < n; ++j) {
    const int32_t e = ref[j] - w[j] + carry;
    total += std::abs(e);
    if (total >= enough) return total;  // it only grows
    const int32_t d = ref[j + 1] - w[j + 1];
    // Errors of opposite sign on either side of an edge are that edge displaced: count it once.
    if (SameSign(e, d)) {
      carry = 0;
    } else {
      carry = std::abs(e) >= std::abs(d) ? -d : e;
    }
  }
  return total + std::abs(ref[n - 1] - w[n - 1] + carry);
}

namespace {

// The two distances on widths already in reading order, so that a table match puts them in order once.
void PlainDistance(IntgMatchRecord& rec, const OrderedWidths& w, std::span<const int32_t> ref) {
  rec.distance = IntgElementDistance(w.View(), ref, rec.key);
  rec.shift = 0;
}

// IntgElementDistance depends on the errors (reference less width) alone. This is it on errors that a uniform bar
// growth has changed: shift is added to the errors of the elements of one colour and taken from the others.
int32_t ShiftedErrorDistance(const OrderedWidths& errors, int colour, int32_t shift, int32_t enough) {
  const int n = errors.n;
  if (n == 0) return 0;
  const std::array<int32_t, 2> shifts{colour == 0 ? shift : -shift, colour == 0 ? -shift : shift};  // even, odd
  int32_t carry = 0;
  int32_t total = 0;
  int32_t current = errors.w[0] + shifts[0];
  for (int j = 0; j + 1 < n; ++j) {
    const int32_t e = current + carry;
    total += std::abs(e);
    if (total >= enough) return total;
    const int32_t d = errors.w[j + 1] + shifts[static_cast<size_t>((j + 1) & 1)];
    if (SameSign(e, d)) {
      carry = 0;
    } else {
      carry = std::abs(e) >= std::abs(d) ? -d : e;
    }
    current = d;
  }
  return total + std::abs(current + carry);
}

void ShiftedDistance(IntgMatchRecord& rec, const OrderedWidths& e, int32_t s0, std::span<const int32_t> ref) {
  const int32_t mustBeat = rec.key;
  const int n = e.n;
  OrderedWidths errors;
  errors.n = n;
  for (int i = 0; i < n; ++i) errors.w[i] = ref[i] - e.w[i];
  rec.distance = ShiftedErrorDistance(errors, 0, 0, mustBeat) + std::abs(s0);
  rec.shift = 0;
  if (n <= 2) return;
  std::array<int32_t, 2> narrowRef{};
  bool narrowRefKnown = false;  // needed only where the widths cannot take a correction
  for (int j = 0; j < n; ++j) {
    const int32_t s = e.w[j] - ref[j];
    const int32_t cost = std::abs(s - s0);
    // A correction costs at least its distance from the expected one: one that cannot win is not tried.
    if (s == 0 || cost > rec.distance || cost >= mustBeat) continue;
    // Nor is a distance summed past the point where the correction could no longer be taken.
    const int32_t enough = std::min(mustBeat, rec.distance - cost + 1);
    // Every element of j's colour shrinks by s and every other grows by s, so that element j matches exactly. When
    // that leaves an element without width, the reference is corrected instead; the errors are the same either way.
    const auto colour = static_cast<size_t>(j % 2);
    if (e.narrowest[colour] - s <= 0 || e.narrowest[1 - colour] + s <= 0) {
      if (!narrowRefKnown) {
        narrowRef = NarrowestByColour(ref, n);
        narrowRefKnown = true;
      }
      if (narrowRef[colour] + s <= 0 || narrowRef[1 - colour] - s <= 0) continue;
    }
    const int32_t t = ShiftedErrorDistance(errors, j % 2, s, enough) + cost;
    if (t <= rec.distance) {
      rec.distance = t;
      rec.shift = s;
    }
  }
}

// A bound from below on the element distance of w against ref, also after any bar-growth correction, from the errors
// of bar-space pairs, which a correction leaves as they are. The walk counts the error of the pair that ends at
// element i + 1 at the elements i - 1 to i + 1 at most (i and i + 1 for the first pair), so the pairs three apart
// use apart parts of the distance.
int32_t PairErrorFloor(const OrderedWidths& w, std::span<const int32_t> ref) {
  std::array<int32_t, 3> sums{};  // by pair position modulo 3
  for (int i = 0, third = 0; i + 1 < w.n; ++i, third = third == 2 ? 0 : third + 1) {
    sums[static_cast<size_t>(third)] += std::abs(ref[i] + ref[i + 1] - w.w[i] - w.w[i + 1]);
  }
  return std::max({sums[0], sums[1], sums[2]});
}

}  // namespace

bool IntgPatternDistance(IntgMatchRecord& rec, const IntgElementRun& run, std::span<const int32_t> ref) {
  const auto w = InReadingOrder(run);
  if (!w || ref.size() < static_cast<size_t>(w->n)) return false;
  PlainDistance(rec, *w, ref);
  return true;
}

bool IntgPatternDistanceShifted(IntgMatchRecord& rec, const IntgElementRun& run, std::span<const int32_t> ref) {
  const auto e = InReadingOrder(run);
  if (!e || ref.size() < static_cast<size_t>(e->n)) return false;
  ShiftedDistance(rec, *e, run.expectedShift, ref);
  return true;
}

bool IntgPatternWeightDistance(IntgMatchRecord& rec, const IntgElementRun& run, std::span<const int32_t> refWeights) {
  const auto& e = run.elements;
  if (e.empty() || e.front().weight == kIntgNoElementWeights) {
    rec.weightDistance = kIntgNoWeightDistance;
    return false;
  }
  const size_t n = std::min(e.size(), refWeights.size());
  int32_t sum = 0;
  for (size_t j = 0; j < n; ++j) sum += std::abs(e[run.Forward() ? j : e.size() - 1 - j].weight - refWeights[j]);
  rec.weightDistance = sum;
  return true;
}

bool IntgMatchPatternTable(const IntgElementRun& run, IntgPatternTable table, IntgMatchList& list,
                           IntgDistanceFn distance) {
  if (distance == nullptr || run.elements.size() > kIntgMostMatchElements) return false;
  const size_t n = run.elements.size();
  // The library's own distances take the widths in reading order once for the whole table.
  const std::optional<OrderedWidths> ordered = InReadingOrder(run);
  const auto Distance = [distance](IntgMatchRecord& rec, const IntgElementRun& r, const std::optional<OrderedWidths>& w,
                                   std::span<const int32_t> ref) {
    const bool own = distance == IntgPatternDistance || distance == IntgPatternDistanceShifted;
    if (!own) return distance(rec, r, ref);
    if (!w || ref.size() < static_cast<size_t>(w->n)) return false;
    if (distance == IntgPatternDistance) {
      PlainDistance(rec, *w, ref);
    } else {
      ShiftedDistance(rec, *w, r.expectedShift, ref);
    }
    return true;
  };
  const auto kept = std::span(list.records).first(static_cast<size_t>(list.k));
  const bool floorApplies = ordered && (distance == IntgPatternDistance || distance == IntgPatternDistanceShifted);
  for (size_t i = 0; i < table.size(); ++i) {
    const IntgPatternEntry& row = table[i];
    const int32_t mustBeat = kept.back().key;  // what a pattern must beat to be kept
    // A pattern that cannot come under it is not measured.
    if (floorApplies && row.refWidths.size() >= static_cast<size_t>(ordered->n) &&
        PairErrorFloor(*ordered, row.refWidths) >= mustBeat) {
      continue;
    }
    IntgMatchRecord scratch;
    scratch.key = mustBeat;
    if (!Distance(scratch, run, ordered, row.refWidths)) return false;
    // A pattern that beats no kept record is not kept: spare writing it out.
    if (std::ranges::none_of(kept, [&](const IntgMatchRecord& r) { return scratch.distance < r.key; })) continue;
    scratch.value = row.value;
    scratch.index = static_cast<int32_t>(i);
    for (size_t j = 0; j < n && j < row.refWidths.size(); ++j) {
      scratch.reference[run.Forward() ? j : n - 1 - j] = row.refWidths[j] >> kIntgWidthUnitShift;
    }
    scratch.key = scratch.distance;
    InsertSorted(kept, scratch, [](const IntgMatchRecord& r) { return r.key; });
  }
  return true;
}

std::optional<int> IntgMatchCandidateList(const IntgElementRun& run, int32_t offset, const IntgPatternTreeNode& root,
                                          IntgPatternTable table, std::span<IntgPatternEntry> out, int32_t tolerance) {
  return SearchTree(root, offset, tolerance, table, out, [&](std::span<const int32_t> ref) -> std::optional<int32_t> {
    IntgMatchRecord rec;
    if (!IntgPatternDistance(rec, run, ref)) return std::nullopt;
    return rec.distance;
  });
}

void IntgScaleWidthsRounded(std::span<const int32_t> widths, bool reverse, int32_t total, std::span<int32_t> out) {
  const size_t n = std::min(widths.size(), out.size());
  uint64_t sum = 0;
  for (size_t i = 0; i < n; ++i) sum += static_cast<uint32_t>(widths[i]);
  for (size_t i = 0; i < n; ++i) {
    const auto w = static_cast<uint32_t>(widths[reverse ? n - 1 - i : i]);
    out[i] = sum == 0 ? 0 : static_cast<int32_t>((uint64_t{w} * static_cast<uint32_t>(total) + sum / 2) / sum);
  }
}

void IntgWidthDistance(IntgWidthMatchContext& c) { c.distance = IntgElementDistance(c.widths, c.ref); }

void IntgMatchWidthTable(IntgWidthMatchContext& c, IntgPatternTable table, IntgWidthDistanceFn distance, int k,
                         IntgWidthMatchList& list) {
  list.k = std::clamp(k, 0, IntgWidthMatchList::kMost);
  list.records.fill({});
  if (distance == nullptr) return;
  for (const IntgPatternEntry& row : table) {
    c.ref = row.refWidths;
    distance(c);
    const IntgWidthMatchRecord rec{.value = row.value, .distance = c.distance, .shift = c.shift, .entry = &row};
    InsertSorted(std::span(list.records).first(static_cast<size_t>(list.k)), rec,
                 [](const IntgWidthMatchRecord& r) { return r.distance; });
  }
}

const IntgWidthMatchRecord& IntgWidthMatchAt(const IntgWidthMatchList& list, int i) {
  static constexpr IntgWidthMatchRecord kEmpty{};
  if (i < 0 || i >= list.k || list.records[static_cast<size_t>(i)].value < 0) return kEmpty;
  return list.records[static_cast<size_t>(i)];
}

std::optional<int> IntgSearchWidthTree(std::span<const int32_t> widths, int32_t offset, const IntgWidthTreeNode& root,
                                       IntgPatternTable table, int32_t tolerance, std::span<IntgPatternEntry> out) {
  return SearchTree(root, offset, tolerance, table, out, [&](std::span<const int32_t> ref) -> std::optional<int32_t> {
    IntgWidthMatchContext c{.widths = widths, .ref = ref};
    IntgWidthDistance(c);
    return c.distance;
  });
}

}  // namespace kestro
