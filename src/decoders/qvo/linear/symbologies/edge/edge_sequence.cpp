// What the three edge decoders share: the width classes with their self-adjusting means, the grid of expected centre
// distances, and the module sequence rebuilt from the significant elements and the stretches between them.
#include <algorithm>
#include <cstdlib>

#include "decoders/qvo/imaging/maths.h"
#include "decoders/qvo/linear/symbologies/edge/edge_decoders.h"

namespace kestro::qvo {

namespace {

constexpr uint32_t kPercent = 100;
constexpr int kLongestRun = 14;      // single modules a stretch may hold
constexpr uint32_t kBandShare = 64;  // the undecided band around a midpoint, as a share of the column spacing

uint32_t Weighted(int16_t deviation, uint16_t width) { return uint32_t(std::abs(int32_t(deviation))) * width; }

bool SameColour(int16_t a, int16_t b) {
  return (QvoEdgeSignPositive(a) && QvoEdgeSignPositive(b)) || (QvoEdgeSignNegative(a) && QvoEdgeSignNegative(b));
}

// Each boundary is a point between two estimates, upperShare percent of the way up or lowerShare
// percent of the way down. Estimates 200, 300 and 400 with both shares 50 give 100 to 250, 250 to
// 350 and 350 to 600. Shares adding up to less than 100 leave gaps whose widths stay unclassified;
// where windows overlap, the narrower class wins because it is tried first.
void SetWindows(QvoEdgeDecoderState& s, bool light, uint32_t lowerShare, uint32_t upperShare) {
  QvoEdgeClass& c2 = s.Class(2, light);
  QvoEdgeClass& c3 = s.Class(3, light);
  QvoEdgeClass& c4 = s.Class(4, light);
  const uint64_t e2 = c2.estimate, e3 = c3.estimate, e4 = c4.estimate, u = upperShare, l = lowerShare;
  c2.lower = uint32_t(e2 / 2);
  c2.upper = uint32_t((e3 * u + e2 * (kPercent - u)) / kPercent);
  c3.lower = uint32_t((e2 * l + e3 * (kPercent - l)) / kPercent);
  c3.upper = uint32_t((e4 * u + e3 * (kPercent - u)) / kPercent);
  c4.lower = uint32_t((e3 * l + e4 * (kPercent - l)) / kPercent);
  c4.upper = uint32_t(3 * e4 / 2);
}

}  // namespace

// Unsets the sequence buffer, so s.sequence must be assigned after this call or both sequence
// builders return false. The caps on columns and rows keep later loops inside the grid.
void QvoEdgeDecoderInit(QvoEdgeDecoders& edge, uint8_t columns, uint8_t rows, uint8_t topClass) {
  QvoEdgeDecoderState& s = edge.state;
  s.columns = std::min<uint8_t>(columns, kQvoGridColumns);
  s.rows = std::min<uint8_t>(rows, kQvoGridRows);
  s.topClass = topClass;
  s.characterCount = 0;
  s.sequenceLength = 0;
  s.sequence = nullptr;
  s.referenceColumn = 0;
  s.largestReferenceColumn = 0;
  s.referenceDistance = 0;
}

// Needs the class estimates set beforehand. Merged stretches take no slot, so an index into
// classList counts significant elements, not entries of widths. The means hold sums until the
// division near the end and are usable only after a true result.
bool QvoEdgeClassify(QvoEdgeDecoders& edge, std::span<const uint16_t> widths, std::span<const int16_t> deviations,
                     uint32_t lowerShare, uint32_t upperShare) {
  QvoEdgeDecoderState& s = edge.state;
  for (auto& byClass : s.classes)
    for (QvoEdgeClass& c : byClass) c.mean = c.members = 0;
  SetWindows(s, false, lowerShare, upperShare);
  SetWindows(s, true, lowerShare, upperShare);
  size_t slot = 0;
  uint32_t classified = 0;
  const size_t n = std::min(widths.size(), deviations.size());
  for (size_t i = 0; i < n && slot < kQvoClassListSize; ++i) {
    const int16_t deviation = deviations[i];
    if (deviation == 0) continue;
    const bool light = QvoEdgeSignPositive(deviation);
    int16_t& entry = edge.classList[slot++];
    entry = 0;
    for (int modules = 2; modules <= kQvoLargestClass; ++modules) {
      QvoEdgeClass& c = s.Class(modules, light);
      if (widths[i] < c.lower || widths[i] > c.upper) continue;
      c.mean += Weighted(deviation, widths[i]);  // summed here, divided below
      ++c.members;
      ++classified;
      entry = int16_t(light ? modules : -modules);
      break;
    }
  }
  edge.classList[slot] = 0;
  if (s.Class(2, false).members + s.Class(2, true).members == 0 || classified == 0) return false;
  for (auto& byClass : s.classes)
    for (QvoEdgeClass& c : byClass) c.mean = c.members ? c.mean / c.members : 0;
  if (!QvoEdgeClassMeansComplete(s)) {
    for (const bool light : {false, true}) {
      const uint32_t two = s.Class(2, light).mean;
      // The factors are the squares of 3/2 and 4/2, as if contrast grew in step with width: 400
      // for two modules gives 900 and 1600.
      if (s.Class(3, light).mean == 0) s.Class(3, light).mean = 9 * two / 4;
      if (s.Class(4, light).mean == 0) s.Class(4, light).mean = 4 * two;
    }
  }
  return true;
}

// Fills missing means as well as testing them, even when it returns false. A topClass above 4 ends
// it after the two-module means, which leaves the other gaps to the factors in QvoEdgeClassify.
bool QvoEdgeClassMeansComplete(QvoEdgeDecoderState& s) {
  for (const bool light : {false, true}) {
    uint32_t& two = s.Class(2, light).mean;
    if (two != 0) continue;
    const uint32_t three = s.Class(3, light).mean, four = s.Class(4, light).mean;
    two = three ? 2 * three / 3 : four ? four / 2 : s.Class(2, !light).mean;
  }
  if (s.topClass > kQvoLargestClass) return false;
  bool complete = true;
  for (const bool light : {false, true}) {
    const uint32_t two = s.Class(2, light).mean;
    uint32_t& three = s.Class(3, light).mean;
    uint32_t& four = s.Class(4, light).mean;
    // Equal steps between classes are assumed: with 400 for two modules, 800 for four gives 600
    // for three, and the reverse. The comparisons keep the unsigned subtraction from wrapping; the
    // mean then stays 0 and counts as missing.
    if (three == 0 && four != 0) three = four > two / 2 ? four - two / 2 : 0;
    if (four == 0 && three != 0) four = 2 * three > two ? 2 * three - two : 0;
    complete = complete && two != 0 && three != 0 && four != 0;
  }
  return complete;
}

// Sorts by weighted width against the midpoints between means, so no element it handles is left
// without a class. The old mean enters as one member and moves with each element, which makes the
// result depend on their order. With means 400, 600 and 800, a value of 500 joins class 2, lifts
// its mean to 450 and shifts the midpoint from 500 to 525.
void QvoEdgeRefine(QvoEdgeDecoders& edge, std::span<const uint16_t> widths, std::span<const int16_t> deviations,
                   QvoSequenceMode mode) {
  QvoEdgeDecoderState& s = edge.state;
  for (auto& byClass : s.classes)
    for (QvoEdgeClass& c : byClass) {
      c.refineSum = c.mean;
      c.refineCount = 1;
    }
  size_t slot = 0;
  const size_t n = std::min(widths.size(), deviations.size());
  for (size_t i = 0; i < n && slot < kQvoClassListSize; ++i) {
    const int16_t deviation = deviations[i];
    if (deviation == 0) continue;
    int16_t& entry = edge.classList[slot++];
    if (mode == QvoSequenceMode::KeepClasses && entry != 0) continue;
    const bool light = QvoEdgeSignPositive(deviation);
    const uint32_t v = Weighted(deviation, widths[i]);
    const uint32_t m2 = s.Class(2, light).mean, m3 = s.Class(3, light).mean, m4 = s.Class(4, light).mean;
    const int modules = v <= (m2 + m3) / 2 ? 2 : v > (m3 + m4) / 2 ? 4 : 3;
    QvoEdgeClass& c = s.Class(modules, light);
    c.refineSum += v;
    ++c.refineCount;
    c.mean = c.refineSum / c.refineCount;
    entry = int16_t(light ? modules : -modules);
  }
  edge.classList[slot] = 0;
}

// Unlike in QvoEdgeClassify, a deviation of 0 takes a slot too and is marked with the negative
// value, so entry i belongs to deviation i.
void QvoEdgeMarkSigns(QvoEdgeDecoders& edge, std::span<const int16_t> deviations, int16_t value) {
  size_t slot = 0;
  for (const int16_t deviation : deviations) {
    if (slot >= kQvoClassListSize) break;
    edge.classList[slot++] = QvoEdgeSignPositive(deviation) ? value : int16_t(-value);
  }
  edge.classList[slot] = 0;
}

// Classes p and q with c single modules between them lie (p + q) / 2 + c modules apart, which is c
// + 2 + r / 2 for row r. With a module of 100, classes 2 and 3 around one single module give 350.
void QvoEdgePositionGrid(QvoEdgeDecoderState& s, uint32_t module) {
  for (int r = 0; r < s.rows; ++r)
    for (int c = 0; c < s.columns; ++c)
      s.grid[size_t(r)][size_t(c)] = uint32_t(c + 2) * module + uint32_t(r) * (module / 2);
}

void QvoEdgeGridRow(QvoEdgeDecoderState& s, uint32_t row) {
  if (row >= kQvoGridRows) return;
  for (int c = 0; c < s.columns; ++c) s.grid[row][size_t(c)] = s.rowBase + uint32_t(c) * s.rowStep;
}

// Distances are taken as proportional to c + ratio / 100 modules: with ratio 250, a distance of
// 450 at column 2 puts column 3 at 550. Only a column larger than the largest since the last reset
// rescales the row, as a longer stretch spreads a measuring error over more modules. Columns 0 to
// 2 keep their values.
void QvoEdgeRowScale(QvoEdgeDecoderState& s) {
  if (s.referenceColumn <= s.largestReferenceColumn) return;
  s.largestReferenceColumn = s.referenceColumn;
  constexpr int kFirstScaled = 3;
  const uint64_t r = s.ratio;
  const uint64_t below = kPercent * uint64_t(s.largestReferenceColumn) + r;
  for (int c = kFirstScaled; c < kQvoGridColumns; ++c) {
    const uint64_t above = uint64_t(s.referenceDistance) * (kPercent * uint64_t(c) + r);
    s.grid[1][size_t(c)] = uint32_t(below == 0 ? 0 : (above + below / 2) / below);
  }
}

// Stepping by 2 preserves the parity of startColumn, which tells whether the neighbours share a
// colour. With columns 1 and 3 at 300 and 500 the band is 3: up to 397 gives 1, 398 to 402 gives
// -1, and 403 gives 3. A distance at or past the last column of that parity gives -1.
int QvoEdgeClassLookup(const QvoEdgeDecoderState& s, uint32_t row, uint32_t startColumn, uint32_t distance) {
  if (row >= kQvoGridRows || startColumn >= s.columns) return -1;
  const auto& values = s.grid[row];
  if (distance <= values[startColumn]) return int(startColumn);
  for (uint32_t c = startColumn; c + 2 < s.columns; c += 2) {
    const uint32_t low = values[c], high = values[c + 2];
    if (!(low <= distance && distance < high)) continue;
    const uint32_t mid = (low + high) / 2, band = (high - low) / kBandShare;
    if (distance <= mid - band) return int(c);
    if (distance < mid + band) return -1;
    return int(c + 2);
  }
  return -1;
}

int QvoModuleRunLength(uint8_t columns, bool sameColour, uint32_t width, uint32_t module) {
  if (module == 0) return -1;
  // The count is truncated first and its parity then corrected upward: 250 at module 100 gives 2
  // between different colours and 3 between equal ones.
  uint32_t k = width / module;
  if (sameColour == (k % 2 == 0)) ++k;  // an odd count between elements of one colour, an even one between two
  return k > columns ? -1 : int(k);
}

// d[i] leads up to element i and d[to - 1] follows the last element, so the elements end at to -
// 2. Writing starts at index `from` of the sequence, and entries before it stay untouched.
bool QvoBuildModuleSequence(QvoEdgeDecoders& edge, std::span<const uint16_t> d, int from, int to, QvoSequenceMode mode,
                            uint32_t module) {
  QvoEdgeDecoderState& s = edge.state;
  if (!s.sequence || from < 0 || to > int(d.size()) || to - 1 > kQvoClassListSize) return false;
  const auto c = [&](int i) { return i >= 0 && i <= kQvoClassListSize ? edge.classList[size_t(i)] : int16_t(0); };
  const bool code39 = mode == QvoSequenceMode::WideNarrow;
  if (code39) {
    s.referenceColumn = 2;
    // Clearing this makes the following call replace the scaling left by an earlier sequence.
    // Column 2 of row 1 is the first reference and must be set beforehand.
    s.largestReferenceColumn = 0;
    s.referenceDistance = s.grid[1][2];
    QvoEdgeRowScale(s);
  }
  int at = from;
  const auto write = [&](int k, int16_t cls) {
    if (at + k + (cls != 0 ? 1 : 0) > kQvoSequenceSize) return false;
    for (int j = 0; j < k; ++j) s.sequence[at++] = 1;
    if (cls != 0) s.sequence[at++] = uint16_t(std::abs(cls));
    return true;
  };
  for (int i = from; i < to; ++i) {
    int k = 0;
    if (i == 0 || i == to - 1) {
      const int16_t end = i == 0 ? c(0) : c(to - 2);
      const int modules = std::abs(end);
      if (modules < 2 || modules > kQvoLargestClass) return false;
      // The area beyond either end counts as light, so the end element's own colour decides the
      // parity: odd beside a light element, even beside a dark one.
      const bool light = QvoEdgeSignPositive(end);
      const int32_t r = int32_t(d[size_t(i)]) - int32_t(s.Class(modules, light).estimate / 2);
      // A distance shorter than half the end element stops the loop without failing: the sequence
      // closes with what has been written so far.
      if (r < 0) break;
      k = QvoModuleRunLength(s.columns, light, uint32_t(r), module);
      if (k < 0 || k >= kLongestRun) return false;
    } else {
      if (c(i) == 0) return false;
      const bool pairs = mode == QvoSequenceMode::ClassPairs || mode == QvoSequenceMode::KeepClasses;
      // Classes -2 and 3 give row 1 in the pair modes. Otherwise class 2 alone gives row 1, the
      // row that QvoEdgeRowScale adjusts.
      const int row = pairs ? std::abs(c(i - 1)) + std::abs(c(i)) - 4 : std::abs(c(i)) - 1;
      if (row < 0) return false;
      k = QvoEdgeClassLookup(s, uint32_t(row), SameColour(c(i - 1), c(i)) ? 1 : 0, d[size_t(i)]);
      if (k < 0 || k >= kLongestRun) return false;
      if (code39) {
        s.referenceColumn = uint16_t(k);
        s.referenceDistance = d[size_t(i)];
        QvoEdgeRowScale(s);
      }
    }
    if (!write(k, i == to - 1 ? int16_t(0) : c(i))) return false;
  }
  s.sequenceLength = uint16_t(at);
  return true;
}

// Works on widths instead of centre distances: a significant element writes its class and a merged
// stretch its count of single modules. The class is read at the element's own index, merged
// stretches counted. At index 0 and at the last element the missing neighbour is taken as light.
bool QvoAddOnModuleSequence(QvoEdgeDecoders& edge, std::span<const uint16_t> widths,
                            std::span<const int16_t> deviations, int from, int to, uint32_t module) {
  QvoEdgeDecoderState& s = edge.state;
  if (!s.sequence || from < 0) return false;
  const int end = std::min<int>(to, int(std::min(widths.size(), deviations.size())));
  int at = 0;
  for (int k = from; k < end; ++k) {
    if (deviations[size_t(k)] != 0) {
      if (at >= kQvoSequenceSize || k > kQvoClassListSize) return false;
      s.sequence[at++] = uint16_t(std::abs(edge.classList[size_t(k)]));
      continue;
    }
    const bool previousLight = k > 0 && QvoEdgeSignPositive(deviations[size_t(k - 1)]);
    const bool nextLight = k + 1 < end && QvoEdgeSignPositive(deviations[size_t(k + 1)]);
    const bool sameColour = k == 0 ? nextLight : k + 1 == end ? previousLight : previousLight == nextLight;
    const int run = QvoModuleRunLength(s.columns, sameColour, widths[size_t(k)], module);
    if (run < 0 || at + run > kQvoSequenceSize) return false;
    for (int j = 0; j < run; ++j) s.sequence[at++] = 1;
  }
  s.sequenceLength = uint16_t(at);
  return true;
}

}  // namespace kestro::qvo
