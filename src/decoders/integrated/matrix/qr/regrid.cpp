// Re-gridding a QR Code symbol from its own structure when the lattice over its outline does not decode: the seven
// module rows and columns of each finder are placed on the symbol's boundary lines from the finders' edges, the
// timing patterns are counted (which can change the size by whole versions) and every row and column between the
// finders is placed from the timing pattern's transitions. Each module is sampled where its row line crosses its
// column line.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/math/lines.h"
#include "decoders/integrated/core/math/numeric.h"
#include "decoders/integrated/core/math/profiles.h"
#include "decoders/integrated/core/matrix/lattice_map.h"
#include "decoders/integrated/matrix/qr/stages.h"
#include "decoders/symbology/qr/structure.h"

namespace kestro {
namespace {

constexpr int kFinderProfile = 160;  // samples over 20 half modules: 16 a module
constexpr int kSamplesPerModule = 16;
constexpr int32_t kMatchReach = 7;  // samples

using EdgeRecord = std::array<int32_t, 4>;  // outer edge, the light ring's two edges, inner edge; invalid at -1
constexpr EdgeRecord kInvalid{-1, 0, 0, 0};

struct Node {
  int32_t i;  // row node
  int32_t j;  // column node
};

using Lines = std::array<IntgLine, kQrMatrixSide>;

struct Regrid {
  IntgQrWork& work;
  IntgLatticeMap& lattice;
  int n;
  int polarity;
  Lines rows{};     // from the left boundary to the right
  Lines columns{};  // from the top boundary to the bottom
};

IntgPoint NodePoint(const IntgLatticeMap& lattice, Node a) {
  return IntgLatticeVectorSum(lattice, a.i, a.j).value_or(IntgPoint{});
}

// The signed edge list of a profile between two points; entries as IntgProfileToEdges gives them.
int EdgesBetween(const IntgQrWork& work, IntgPoint start, IntgPoint end, int samples, int shiftUpper, int shiftLower,
                 int contrast, std::span<int32_t> edges) {
  std::array<int32_t, qr::kMaxSize * kSamplesPerModule> profile{};
  std::array<int32_t, qr::kMaxSize * kSamplesPerModule> lower{};
  std::array<int32_t, qr::kMaxSize * kSamplesPerModule> upper{};
  const int32_t half = samples / 2;
  const IntgPoint step{(end.x - start.x + half) / samples, (end.y - start.y + half) / samples};
  IntgSampleLineBicubic(*work.image, start, step, std::span(profile).first(samples));
  IntgProfileEnvelopes(profile.data(), samples, lower.data(), upper.data(), shiftUpper, shiftLower);
  return IntgProfileToEdges(edges.data(), profile.data(), samples, lower.data(), upper.data(), contrast, 0);
}

int FinderEdges(const Regrid& g, Node from, Node to, std::span<int32_t> edges, int shiftUpper, int shiftLower,
                int contrast) {
  return EdgesBetween(g.work, NodePoint(g.lattice, from), NodePoint(g.lattice, to), kFinderProfile, shiftUpper,
                      shiftLower, contrast, edges);
}

bool Near(int32_t a, int32_t b) { return std::abs(std::abs(a) - std::abs(b)) <= kMatchReach; }

// A finder's edges from two profiles across it: through its outermost module line and the next one.
EdgeRecord MeasureFinderEdges(const Regrid& g, Node firstFrom, Node firstTo, Node secondFrom, Node secondTo) {
  std::array<int32_t, kFinderProfile + 1> first{};
  std::array<int32_t, kFinderProfile + 1> second{};
  const int nf = FinderEdges(g, firstFrom, firstTo, first, 9, 9, 3);
  const int ns = FinderEdges(g, secondFrom, secondTo, second, 9, 9, 3);
  if (nf <= 3 || ns <= 5) return kInvalid;
  int j = -1;
  for (int k = 1; k < ns - 4; ++k) {
    if (second[k] < 0) {
      j = k;
      break;
    }
  }
  if (j < 0) return kInvalid;
  int i = -1;
  for (int k = 1; k < nf - 2; ++k) {
    if (first[k] < 0 && Near(first[k], second[j])) {
      i = k;
      break;
    }
  }
  if (i < 0) return kInvalid;
  int m = -1;
  for (int k = i + 1; k < nf - 1; k += 2) {
    if (Near(first[k], second[j + 3])) {
      m = k;
      break;
    }
  }
  if (m < 0) return kInvalid;
  return {(first[i] + second[j]) >> 1, second[j + 1], second[j + 2], (second[j + 3] + first[m]) >> 1};
}

// Where the record's four edges stand in a list, each matched in turn; the list compacted to hold them at entries
// 1, 2, 5 and 6 with the finder centre's two edges between.
void CompactToRecord(std::span<int32_t> list, int& count, const EdgeRecord& record) {
  std::array<int, 4> at{};
  int from = 1;
  for (int r = 0; r < 4; ++r) {
    int found = -1;
    for (int k = from; k < count; k += 2) {
      if ((list[k] < 0) == (record[r] < 0) && Near(list[k], record[r])) {
        found = k;
        break;
      }
    }
    if (found < 0) return;  // used unchanged
    at[r] = found;
    from = found + 1;
  }
  if (at[2] - at[1] < 3) return;  // no centre between the ring's edges
  std::array<int32_t, kFinderProfile + 1> kept{};
  int n = 0;
  kept[n++] = list[0];
  kept[n++] = list[at[0]];
  kept[n++] = list[at[1]];
  kept[n++] = list[at[1] + 1];
  kept[n++] = list[at[2] - 1];
  kept[n++] = list[at[2]];
  kept[n++] = list[at[3]];
  for (int k = at[3] + 1; k < count; ++k) kept[n++] = list[k];
  std::copy_n(kept.begin(), n, list.begin());
  count = n;
}

enum PlaceMode : int {
  kFirstEnds = 1,   // on line a
  kSecondEnds = 2,  // on line a, or on line b when both are written
  kBackward = 4,    // the lines n - 1 down to n - 7
};

// The seven module lines of a finder placed on the boundary from a profile along its middle line.
bool PlaceFinderModules(Regrid& g, Node from, Node to, Node aFrom, Node aTo, std::optional<std::pair<Node, Node>> b,
                        Lines& lines, int mode, const EdgeRecord& record) {
  std::array<int32_t, kFinderProfile + 1> list{};
  int count = FinderEdges(g, from, to, list, 8, 10, 2);
  if (g.polarity == 0 && record[0] != -1) CompactToRecord(list, count, record);
  const int first = 1 + g.polarity;
  if (count <= 6 + g.polarity) return false;
  std::array<int32_t, 6> e{};
  for (int k = 0; k < 6; ++k) e[k] = std::abs(list[first + k]);
  const std::array<int32_t, 7> centres{(e[0] + e[1]) >> 1,       (e[1] + e[2]) >> 1,           e[2] + (e[3] - e[2]) / 6,
                                       e[2] + (e[3] - e[2]) / 2, e[2] + 5 * (e[3] - e[2]) / 6, (e[3] + e[4]) >> 1,
                                       (e[4] + e[5]) >> 1};
  const auto onLine = [](IntgPoint s, IntgPoint t, int32_t c) {
    return IntgPoint{s.x + static_cast<int32_t>(int64_t{t.x - s.x} * c / kFinderProfile),
                     s.y + static_cast<int32_t>(int64_t{t.y - s.y} * c / kFinderProfile)};
  };
  const IntgPoint a0 = NodePoint(g.lattice, aFrom);
  const IntgPoint a1 = NodePoint(g.lattice, aTo);
  for (int k = 0; k < 7; ++k) {
    const int index = (mode & kBackward) != 0 ? g.n - 1 - k : k;
    const IntgPoint onA = onLine(a0, a1, centres[k]);
    if (b) {
      lines[index].start = onA;
      lines[index].end = onLine(NodePoint(g.lattice, b->first), NodePoint(g.lattice, b->second), centres[k]);
    } else if ((mode & kFirstEnds) != 0) {
      lines[index].start = onA;
    } else {
      lines[index].end = onA;
    }
  }
  return true;
}

std::optional<IntgPoint> Cross(const IntgLine& a, const IntgLine& b) { return IntgIntersectFixLines(a, b); }

// The timing pattern's transitions from P to Q; the measured size, nothing when too few were found.
struct Timing {
  int size;
  std::array<int32_t, qr::kMaxSize> transitions;  // magnitudes of T(1)..T(size - 13)
};

std::optional<Timing> ReadTiming(const Regrid& g, IntgPoint p, IntgPoint q) {
  const int samples = (g.n - 13) * kSamplesPerModule;
  std::array<int32_t, qr::kMaxSize * kSamplesPerModule + 1> list{};
  const int c = EdgesBetween(g.work, p, q, samples, 8, 10, 2, list);
  Timing t{c + 10 + g.polarity, {}};
  const int k = t.size - 13;
  const int from = 2 - g.polarity;
  if (k < 2 || from + k > c) return std::nullopt;
  for (int i = 0; i < k; ++i) t.transitions[i] = list[from + i];
  return t;
}

// The pattern's even spacing restored where one interval came out narrow: its bounding transitions move apart.
void RepairTimingEdges(std::span<int32_t> t, int k) {
  if (k < 3) return;
  std::array<int32_t, qr::kMaxSize> d{};
  for (int i = 0; i + 1 < k; ++i) d[i] = std::abs(t[i + 1]) - std::abs(t[i]);
  const int intervals = k - 1;
  std::array<bool, qr::kMaxSize> flagged{};
  bool any = false;
  for (int i = 0; i < intervals; ++i) {
    const bool backward = i >= 2;
    const bool forward = i < std::max(2, k - 3);
    flagged[i] =
        (backward && d[i] < (5 * d[i - 2]) >> 3) || (forward && i + 2 < intervals && d[i] < (5 * d[i + 2]) >> 3);
    any |= flagged[i];
  }
  if (!any) return;
  const auto withSign = [](int32_t like, int32_t magnitude) { return like < 0 ? -magnitude : magnitude; };
  for (int i = 1; i <= k - 3; ++i) {
    if (!flagged[i] || flagged[i - 1] || flagged[i + 1]) continue;
    const int32_t q = 4 * d[i] / 5;
    if (q >= d[i - 1] || q >= d[i + 1]) continue;
    t[i] = withSign(t[i], std::abs(t[i - 1]) + q);
    t[i + 1] = withSign(t[i + 1], std::abs(t[i + 2]) - q);
    ++i;  // resumes at i + 2
  }
}

// The new size from the timing count; the far finder's lines move with it.
int AdjustTimingCount(int n, int measured, Lines& lines) {
  if (measured % 4 != 1 || measured < qr::SizeOfVersion(1) || measured > qr::kMaxSize) return 0;
  if (measured > n) {
    for (int k = 6; k >= 0; --k) lines[measured - 7 + k] = lines[n - 7 + k];
  } else if (measured < n) {
    for (int k = 0; k <= 6; ++k) lines[measured - 7 + k] = lines[n - 7 + k];
  }
  return measured;
}

// Lines 7 .. m - 8 between lines 6 and m - 7, placed at the timing transitions.
void PlaceBetween(Lines& lines, const Timing& t, int m, int nSamples) {
  const IntgLine a = lines[6];
  const IntgLine b = lines[m - 7];
  for (int i = 0; i <= m - 15; ++i) {
    const int64_t pos = (int64_t{std::abs(t.transitions[i])} + std::abs(t.transitions[i + 1])) >> 1;
    const auto along = [&](IntgPoint s, IntgPoint e) {
      return IntgPoint{s.x + static_cast<int32_t>((int64_t{e.x} - s.x) * pos / nSamples),
                       s.y + static_cast<int32_t>((int64_t{e.y} - s.y) * pos / nSamples)};
    };
    lines[7 + i] = {along(a.start, b.start), along(a.end, b.end)};
  }
}

bool PlaceFinders(Regrid& g) {
  const int n2 = 2 * g.n;
  EdgeRecord topLeftColumns = kInvalid, topLeftRows = kInvalid, topRightColumns = kInvalid, topRightRows = kInvalid,
             bottomLeftColumns = kInvalid, bottomLeftRows = kInvalid;
  if (g.polarity == 0) {
    topLeftColumns = MeasureFinderEdges(g, {-1, 1}, {19, 1}, {-1, 3}, {19, 3});
    topLeftRows = MeasureFinderEdges(g, {1, -1}, {1, 19}, {3, -1}, {3, 19});
    topRightColumns = MeasureFinderEdges(g, {-1, n2 - 1}, {19, n2 - 1}, {-1, n2 - 3}, {19, n2 - 3});
    topRightRows = MeasureFinderEdges(g, {1, n2 + 1}, {1, n2 - 19}, {3, n2 + 1}, {3, n2 - 19});
    bottomLeftColumns = MeasureFinderEdges(g, {n2 + 1, 1}, {n2 - 19, 1}, {n2 + 1, 3}, {n2 - 19, 3});
    bottomLeftRows = MeasureFinderEdges(g, {n2 - 1, -1}, {n2 - 1, 19}, {n2 - 3, -1}, {n2 - 3, 19});
  }
  using Pair = std::pair<Node, Node>;
  return PlaceFinderModules(g, {-1, 7}, {19, 7}, {-1, 0}, {19, 0}, std::nullopt, g.rows, kFirstEnds, topLeftColumns) &&
         PlaceFinderModules(g, {-1, n2 - 7}, {19, n2 - 7}, {-1, n2}, {19, n2}, std::nullopt, g.rows, kSecondEnds,
                            topRightColumns) &&
         PlaceFinderModules(g, {7, -1}, {7, 19}, {0, -1}, {0, 19}, std::nullopt, g.columns, kFirstEnds, topLeftRows) &&
         PlaceFinderModules(g, {n2 - 7, -1}, {n2 - 7, 19}, {n2, -1}, {n2, 19}, std::nullopt, g.columns, kSecondEnds,
                            bottomLeftRows) &&
         PlaceFinderModules(g, {7, n2 + 1}, {7, n2 - 19}, {0, n2 + 1}, {0, n2 - 19}, Pair{{n2, n2 + 1}, {n2, n2 - 19}},
                            g.columns, kFirstEnds | kSecondEnds | kBackward, topRightRows) &&
         PlaceFinderModules(g, {n2 + 1, 7}, {n2 - 19, 7}, {n2 + 1, 0}, {n2 - 19, 0}, Pair{{n2 + 1, n2}, {n2 - 19, n2}},
                            g.rows, kFirstEnds | kSecondEnds | kBackward, bottomLeftColumns);
}

}  // namespace

std::optional<int> IntgQrRegridAndDecode(IntgQrWork& work, IntgLatticeMap& lattice) {
  Regrid g{work, lattice, work.size, work.inverted ? 1 : 0};
  const int n = g.n;
  if (!PlaceFinders(g)) return std::nullopt;
  const int nSamples = (n - 13) * kSamplesPerModule;

  // Along row 6, then down column 6.
  const auto p = Cross(g.rows[6], g.columns[6]);
  const auto q = Cross(g.rows[6], g.columns[n - 7]);
  const auto r = Cross(g.rows[n - 7], g.columns[6]);
  if (!p || !q || !r) return std::nullopt;
  auto across = ReadTiming(g, *p, *q);
  if (!across) return std::nullopt;
  const int m = AdjustTimingCount(n, across->size, g.columns);
  if (m == 0) return std::nullopt;
  RepairTimingEdges(across->transitions, m - 13);
  PlaceBetween(g.columns, *across, m, nSamples);
  auto down = ReadTiming(g, *p, *r);
  if (!down || AdjustTimingCount(n, down->size, g.rows) != m) return std::nullopt;
  RepairTimingEdges(down->transitions, m - 13);
  PlaceBetween(g.rows, *down, m, nSamples);

  if (m != n) {
    lattice.stepsAlongU = 2 * m;
    lattice.stepsAlongV = 2 * m;
    if (!IntgLatticeVectorMean(lattice)) return std::nullopt;
  }
  work.size = m;
  work.version = qr::VersionOfSize(m);
  for (int row = 0; row < m; ++row) {
    for (int column = 0; column < m; ++column) {
      const auto at = Cross(g.rows[row], g.columns[column]);
      const uint8_t v = at ? IntgFixed8ToByte(IntgSampleBicubic(*work.image, *at)) : 255;
      work.matrix[row][column] = work.inverted ? static_cast<uint8_t>(255 - v) : v;
    }
  }
  if (!IntgQrDecodeMatrix(work)) return std::nullopt;
  return m;
}

}  // namespace kestro
