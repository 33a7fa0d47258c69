#include "decoders/integrated/core/matrix/lattice_fill.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

namespace kestro {

namespace {

using Node = IntgLatticeFill::Node;

int Index(const IntgLatticeFill& f, int r, int c) { return r * f.columns + c; }

bool InLattice(const IntgLatticeFill& f, int r, int c) {
  return r >= 0 && c >= 0 && r < f.rows && c < f.columns && f.rows * f.columns <= kIntgLatticeMaxModules;
}

// Only inner modules are ever decided: their eight neighbours lie inside the lattice.
bool Inner(const IntgLatticeFill& f, int r, int c) {
  return InLattice(f, r, c) && r > 0 && c > 0 && r < f.rows - 1 && c < f.columns - 1;
}
int32_t Value(const IntgLatticeFill& f, int r, int c) { return f.values[c + f.valueStride * r]; }
int Magnitude(int16_t priority) { return std::abs(int{priority}); }

void Unlink(IntgLatticeFill& f, int i) {
  Node& node = f.nodes[i];
  if (node.previous >= 0) {
    f.nodes[node.previous].next = node.next;
  } else {
    f.head = node.next;
  }
  if (node.next >= 0) f.nodes[node.next].previous = node.previous;
  node.previous = node.next = -1;
  node.listed = false;
}

void LinkBefore(IntgLatticeFill& f, int i, int before) {
  Node& node = f.nodes[i];
  node.next = static_cast<int16_t>(before);
  node.previous = before >= 0 ? f.nodes[before].previous : -1;
  node.listed = true;
  if (before >= 0) f.nodes[before].previous = static_cast<int16_t>(i);
  if (node.previous >= 0) {
    f.nodes[node.previous].next = static_cast<int16_t>(i);
  } else {
    f.head = static_cast<int16_t>(i);
  }
}

void LinkAfter(IntgLatticeFill& f, int i, int after) {
  Node& node = f.nodes[i];
  const int next = f.nodes[after].next;
  node.previous = static_cast<int16_t>(after);
  node.next = static_cast<int16_t>(next);
  node.listed = true;
  f.nodes[after].next = static_cast<int16_t>(i);
  if (next >= 0) f.nodes[next].previous = static_cast<int16_t>(i);
}

}  // namespace

void IntgLatticeFillInit(IntgLatticeFill& f) {
  assert(f.rows * f.columns <= kIntgLatticeMaxModules);
  const int modules = std::clamp(f.rows * f.columns, 0, kIntgLatticeMaxModules);
  std::fill_n(f.visited.begin(), modules, 0);
  std::fill_n(f.potential.begin(), modules, 0);
  std::fill_n(f.nodes.begin(), modules, Node{});
  f.head = -1;
}

void IntgLatticeFillMark(IntgLatticeFill& f, int r, int c) {
  if (InLattice(f, r, c)) f.visited[Index(f, r, c)] = 1;
}

void IntgLatticeFillSeed(IntgLatticeFill& f, int r0, int c0, int r1, int c1) {
  if (!InLattice(f, r0, c0) || !InLattice(f, r1, c1)) return;
  IntgLatticeFillMark(f, r0, c0);
  const int32_t difference = std::abs(Value(f, r1, c1) - Value(f, r0, c0));
  IntgLatticeQueuePush(f, r1, c1, static_cast<int16_t>(difference));
}

// The list runs from the largest |priority| down; a new node goes before the first that is not larger, a listed one
// moves only past neighbours its new priority passes.
void IntgLatticeQueuePush(IntgLatticeFill& f, int r, int c, int16_t priority) {
  if (!Inner(f, r, c)) return;
  const int i = Index(f, r, c);
  if (f.visited[i]) return;
  Node& node = f.nodes[i];
  const int magnitude = Magnitude(priority);
  if (!node.listed) {
    int before = f.head;
    int last = -1;
    while (before >= 0 && Magnitude(f.nodes[before].priority) > magnitude) {
      last = before;
      before = f.nodes[before].next;
    }
    if (before >= 0) {
      LinkBefore(f, i, before);
    } else if (last >= 0) {
      LinkAfter(f, i, last);
    } else {
      LinkBefore(f, i, -1);
    }
  } else if (node.previous >= 0 && magnitude > Magnitude(f.nodes[node.previous].priority)) {
    int before = node.previous;
    while (f.nodes[before].previous >= 0 && magnitude > Magnitude(f.nodes[f.nodes[before].previous].priority)) {
      before = f.nodes[before].previous;
    }
    Unlink(f, i);
    LinkBefore(f, i, before);
  } else if (node.next >= 0 && magnitude < Magnitude(f.nodes[node.next].priority)) {
    int after = node.next;
    while (f.nodes[after].next >= 0 && magnitude < Magnitude(f.nodes[f.nodes[after].next].priority)) {
      after = f.nodes[after].next;
    }
    Unlink(f, i);
    LinkAfter(f, i, after);
  }
  f.nodes[i].priority = priority;
}

namespace {

constexpr int32_t kDecisiveSum = 10;  // in value units before the fraction bits

constexpr int kNeighbours[4][2] = {{-1, 0}, {0, -1}, {0, 1}, {1, 0}};  // up, left, right, down

// Dark when the module lies below its neighbours: clearly so by the four differences (decided ones count double),
// else by the weighted mean of its 3 x 3 neighbourhood.
bool DecideDark(const IntgLatticeFill& f, int r, int c) {
  const int32_t v = Value(f, r, c);
  int32_t s = 0;
  for (const auto& [dr, dc] : kNeighbours) {
    const int32_t d = v - Value(f, r + dr, c + dc);
    s += f.visited[Index(f, r + dr, c + dc)] ? 2 * d : d;
  }
  const int32_t decisive = kDecisiveSum << f.fractionBits;
  if (s >= decisive || s <= -decisive) return s < 0;
  int64_t weights = 0;
  int64_t weighted = 0;
  for (int dr = -1; dr <= 1; ++dr) {
    for (int dc = -1; dc <= 1; ++dc) {
      const int w = f.visited[Index(f, r + dr, c + dc)] ? 2 : 1;
      weights += w;
      weighted += int64_t{w} * Value(f, r + dr, c + dc);
    }
  }
  return weights * v <= weighted;
}

}  // namespace

void IntgLatticeFillRun(IntgLatticeFill& f) {
  while (f.head >= 0) {
    const int i = f.head;
    Unlink(f, i);
    const int r = i / f.columns;
    const int c = i % f.columns;
    const bool dark = DecideDark(f, r, c);
    f.visited[i] = 1;
    f.output[f.outputStride * (r - 1) + (c - 1)] = dark ? 1 : 0;
    const int32_t v = Value(f, r, c);
    for (const auto& [dr, dc] : kNeighbours) {
      const int n = Index(f, r + dr, c + dc);
      if (f.visited[n]) continue;
      f.potential[n] = static_cast<uint16_t>(f.potential[n] + Value(f, r + dr, c + dc) - v);
      IntgLatticeQueuePush(f, r + dr, c + dc, static_cast<int16_t>(f.potential[n]));
    }
  }
}

IntgBlockStats IntgLatticeBlockStats(const int32_t* values, int32_t stride, int rows, int cols) {
  int32_t least = values[0];
  int32_t most = values[0];
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      least = std::min(least, values[c + stride * r]);
      most = std::max(most, values[c + stride * r]);
    }
  }
  return {(least + most) >> 1, least, most};
}

namespace {

constexpr int kBlock = 6;
// Ranges in value units before the fraction bits.
constexpr int32_t kFlatBlockRange = 6;  // below this a block takes the lattice's middle as its threshold
constexpr int32_t kModerateRange = 24;  // from here the band of doubt widens from 1/8 to 1/4 of the range
constexpr int32_t kHighRange = 48;      // and from here by a further 1/8

// A band of doubt around the threshold, wider for a block of high contrast; inside it a module is dark when it lies
// below the mean of its four neighbours.
void ClassifyBlock(const int32_t* values, int32_t stride, int32_t fractionBits, const IntgBlockStats& stats,
                   uint8_t* out, int32_t outStride, int rows, int cols) {
  const int32_t range = stats.max - stats.min;
  int32_t band = range < (kModerateRange << fractionBits) ? range >> 3 : range >> 2;
  if (range >= (kHighRange << fractionBits)) band += range >> 3;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const int32_t* v = values + c + stride * r;
      bool dark;
      if (*v > stats.threshold + band) {
        dark = false;
      } else if (*v < stats.threshold - band) {
        dark = true;
      } else {
        dark = 4 * v[0] - (v[-1] + v[1] + v[-stride] + v[stride]) < 1;
      }
      out[c + outStride * r] = dark ? 1 : 0;
    }
  }
}

// The first module of block b along an inner extent; the last block is moved back to end at its edge.
int BlockStart(int b, int inner) {
  const int start = kBlock * b;
  return start + kBlock - 1 < inner ? start : std::max(inner - kBlock, 0);
}

}  // namespace

void IntgLatticeClassifyBlock(const int32_t* values, int32_t stride, int32_t fractionBits, const IntgBlockStats& stats,
                              uint8_t* out, int32_t outStride) {
  ClassifyBlock(values, stride, fractionBits, stats, out, outStride, kBlock, kBlock);
}

void IntgLatticeBlockPass(const IntgLatticeFill& f) {
  const int innerRows = f.rows - 2;
  const int innerColumns = f.columns - 2;
  if (innerRows < 1 || innerColumns < 1) return;
  const int32_t* inner = f.values + 1 + f.valueStride;
  const int32_t overall = IntgLatticeBlockStats(inner, f.valueStride, innerRows, innerColumns).threshold;
  // A lattice smaller than a block is one block of its own size.
  const int blockRows = std::min(kBlock, innerRows);
  const int blockColumns = std::min(kBlock, innerColumns);
  for (int by = 0; by < (f.rows + 3) / kBlock; ++by) {
    const int y = BlockStart(by, innerRows);
    for (int bx = 0; bx < (f.columns + 3) / kBlock; ++bx) {
      const int x = BlockStart(bx, innerColumns);
      const int32_t* block = inner + x + f.valueStride * y;
      IntgBlockStats stats = IntgLatticeBlockStats(block, f.valueStride, blockRows, blockColumns);
      if (stats.max - stats.min < (kFlatBlockRange << f.fractionBits)) stats.threshold = overall;
      ClassifyBlock(block, f.valueStride, f.fractionBits, stats, f.output + x + f.outputStride * y, f.outputStride,
                    blockRows, blockColumns);
    }
  }
}

}  // namespace kestro
