#include "decoders/qvo/stacked/pdf417_rows.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "decoders/qvo/geometry/pixels.h"
#include "decoders/qvo/linear/context.h"
#include "decoders/symbology/galois_field.h"
#include "decoders/symbology/reed_solomon.h"

namespace kestro::qvo {

namespace {

using pdf417::IndicatorField;
using pdf417::Side;
using pdf417::SymbolSize;

constexpr int kElements = pdf417::kCodewordElements;
constexpr int kModules = pdf417::kCodewordModules;
constexpr int kLongestModule = 8;  // the start pattern's bar; no element of a codeword is wider than 6
constexpr int kMostElements = kQvoMaxElements + 2;
constexpr int kFewestCodewordsOnLine = 2;  // an indicator and one more codeword
constexpr int kMostFailuresInARow = 1;     // more unreadable codewords in a row mean the elements lost their count
// Check words kept unused by the correction, so that a badly read symbol does not correct into another one.
constexpr int kReserveChecks = 2;

// A codeword pattern as one number: four bits per element.
constexpr uint32_t PatternKey(const pdf417::CodewordPattern& pattern) {
  uint32_t key = 0;
  for (uint8_t modules : pattern) key = key << 4 | modules;
  return key;
}

struct KeyedCodeword {
  uint32_t key;
  uint16_t clusterValue;  // cluster x 929 + value
};

using CodewordTable = std::array<KeyedCodeword, pdf417::kCodewordPatterns.size()>;

CodewordTable SortedCodewords(uint32_t (*keyOf)(const pdf417::CodewordPattern&)) {
  CodewordTable keyed{};
  for (size_t i = 0; i < keyed.size(); ++i) keyed[i] = {keyOf(pdf417::kCodewordPatterns[i]), uint16_t(i)};
  std::ranges::sort(keyed, {}, &KeyedCodeword::key);
  return keyed;
}

// By element widths, and by edge sums (which tell every codeword of the three clusters apart).
const CodewordTable& CodewordsByKey() {
  static const CodewordTable table = SortedCodewords(PatternKey);
  return table;
}
const CodewordTable& CodewordsByEdges() {
  static const CodewordTable table =
      SortedCodewords([](const pdf417::CodewordPattern& pattern) { return QvoEdgeKey(QvoEdgeSumsOfPattern(pattern)); });
  return table;
}

QvoCodeword Lookup(const CodewordTable& table, uint32_t key) {
  const auto found = std::ranges::lower_bound(table, key, {}, &KeyedCodeword::key);
  if (found == table.end() || found->key != key) return {};
  return {found->clusterValue % pdf417::kCodewordValues, found->clusterValue / pdf417::kCodewordValues};
}

std::optional<pdf417::CodewordPattern> ModulesOf(std::span<const uint16_t> widths) {
  return QvoRoundToModules<kElements>(widths, kModules, kLongestModule);
}

bool IsPattern(std::span<const uint16_t> widths, const pdf417::CodewordPattern& wanted) {
  const auto pattern = ModulesOf(widths);
  return pattern && *pattern == wanted;
}

// The widths of one line in reading order: as sampled or turned round.
struct LineWidths {
  std::array<uint16_t, kMostElements> widths{};
  int count = 0;
  bool firstDark = false;
  bool reversed = false;

  std::span<const uint16_t> At(int i) const { return std::span(widths).subspan(size_t(i), kElements); }
  bool Fits(int i) const { return i >= 0 && i + kElements <= count; }
  bool Dark(int i) const { return ((i & 1) == 0) == firstDark; }
  // Where element i begins on the sampled line.
  uint16_t Position(const QvoLineElements& line, int i) const {
    return reversed ? line.Position(count - 1 - i) : uint16_t(line.Position(i) - widths[size_t(i)]);
  }
};

LineWidths MakeLine(const QvoLineElements& line, bool reversed) {
  LineWidths out;
  out.count = std::min(line.Count(), kMostElements);
  out.reversed = reversed;
  for (int i = 0; i < out.count; ++i) out.widths[size_t(i)] = line.Width(reversed ? line.Count() - 1 - i : i);
  out.firstDark = reversed ? line.Dark(line.Count() - 1) : line.Dark(0);
  return out;
}

// Rows move by one along a slanted line, always the same way; a codeword's cluster says whether it moved.
class RowTrack {
 public:
  explicit RowTrack(int row) : row_(row) {}
  int Row() const { return row_; }
  bool Follow(int cluster) {
    if (row_ % pdf417::kClusters == cluster) return true;
    for (int step : {1, -1}) {
      const int next = row_ + step;
      if (next < 0 || next >= pdf417::kMaxRows || next % pdf417::kClusters != cluster) continue;
      if (step == -slope_) return false;  // back the other way: a misread
      slope_ = step;
      row_ = next;
      return true;
    }
    return false;
  }

 private:
  int row_;
  int slope_ = 0;
};

struct LineRead {
  int codewords = 0;
  int firstElement = -1, lastElement = -1;
  int startRow = -1, stopRow = -1;
  int startPattern = -1, stopPattern = -1;  // elements where the patterns were read
  int leftIndicator = -1, rightIndicator = -1;
  uint32_t codewordSamples = 0;
};

void VoteIndicator(QvoPdf417Stage& stage, Side side, QvoCodeword word) {
  stage.indicators.Add(pdf417::FieldOfIndicator(side, word.cluster), word.value % pdf417::kIndicatorFieldValues);
}

// From the left indicator at element `element` towards the stop pattern, columns counted from the left indicator;
// `start` is where the start pattern was read in front of it.
void ReadFromStart(QvoPdf417Stage& stage, const LineWidths& line, int element, int start, LineRead& read) {
  if (!line.Fits(element)) return;
  const QvoCodeword indicator = QvoReadCodeword(line.At(element));
  if (indicator.value < 0) return;
  int row = pdf417::RowOfIndicator(indicator.value, indicator.cluster);
  if (row >= pdf417::kMaxRows) return;
  VoteIndicator(stage, Side::Left, indicator);
  stage.Cell(row, 0).Add(indicator.value);
  read.startRow = row;
  read.firstElement = start;
  read.startPattern = start;
  read.leftIndicator = element;
  read.lastElement = element + kElements;
  read.codewordSamples = 0;
  int column = 1, failures = 0;
  RowTrack track(row);
  QvoCodeword previous = indicator;
  for (element += kElements; line.Fits(element) && column < kPdf417CellColumns; element += kElements, ++column) {
    if (IsPattern(line.At(element), pdf417::kStopPattern)) {
      // The codeword before the stop is the right indicator, when it read: after a codeword that did not, the last
      // one read is a data codeword, and its row may lie behind.
      if (column >= 2 && failures == 0) {
        VoteIndicator(stage, Side::Right, previous);
        read.stopRow = row;
      }
      read.lastElement = element + kElements + 1;
      read.stopPattern = element;
      break;
    }
    const QvoCodeword word = QvoReadCodeword(line.At(element));
    if (word.value < 0 || !track.Follow(word.cluster)) {
      // A codeword cut by the edge between two rows; the elements still count eight.
      if (++failures > kMostFailuresInARow) break;
      continue;
    }
    failures = 0;
    row = track.Row();
    stage.Cell(row, column).Add(word.value);
    ++read.codewords;
    previous = word;
    read.lastElement = element + kElements;
  }
  ++read.codewords;  // the indicator
}

// From the right indicator at element `element` back towards the start, once the column count is known; `stop` is
// where the stop pattern was read behind it.
void ReadFromStop(QvoPdf417Stage& stage, const LineWidths& line, int element, int stop, int dataColumns,
                  LineRead& read) {
  if (!line.Fits(element) || element < 0) return;
  const QvoCodeword indicator = QvoReadCodeword(line.At(element));
  if (indicator.value < 0) return;
  int row = pdf417::RowOfIndicator(indicator.value, indicator.cluster);
  if (row >= pdf417::kMaxRows) return;
  VoteIndicator(stage, Side::Right, indicator);
  if (dataColumns <= 0) return;
  stage.Cell(row, dataColumns + 1).Add(indicator.value);
  read.stopRow = row;
  read.lastElement = stop >= 0 ? stop + kElements + 1 : element + kElements;
  read.stopPattern = stop;
  read.rightIndicator = element;
  read.firstElement = element;
  ++read.codewords;
  int failures = 0;
  RowTrack track(row);
  for (int column = dataColumns; column >= 0; --column) {
    element -= kElements;
    if (element < 0) break;
    if (IsPattern(line.At(element), pdf417::kStartPattern)) break;
    const QvoCodeword word = QvoReadCodeword(line.At(element));
    if (word.value < 0 || !track.Follow(word.cluster)) {
      if (++failures > kMostFailuresInARow) break;
      continue;
    }
    failures = 0;
    row = track.Row();
    stage.Cell(row, column).Add(word.value);
    if (column == 0) {
      VoteIndicator(stage, Side::Left, word);
      read.startRow = row;
    }
    ++read.codewords;
    read.firstElement = element;
  }
}

// The symbol's side lines on this line in reading order: where the start pattern begins and the stop pattern ends.
struct SideSpan {
  bool known = false;
  uint32_t start = 0, stop = 0;
};

SideSpan SpanInReadingOrder(const QvoPdf417Stage& stage, const LineWidths& line, uint32_t length) {
  if (!stage.span.Both()) return {};
  // Forward when the start side comes first on the line as sampled.
  const bool forward = stage.span.start < stage.span.stop;
  if (forward == line.reversed) return {};
  const auto ordered = [&](uint32_t p) { return line.reversed ? length - std::min(p, length) : p; };
  return {true, ordered(stage.span.start), ordered(stage.span.stop)};
}

// The dark element that begins nearest to `position`, or -1.
int DarkElementAt(const LineWidths& line, uint32_t position) {
  int best = -1;
  uint32_t bestDistance = UINT32_MAX, begin = 0;
  for (int i = 0; i < line.count; begin += line.widths[size_t(i)], ++i) {
    if (!line.Dark(i)) continue;
    const uint32_t distance = begin > position ? begin - position : position - begin;
    if (distance < bestDistance) bestDistance = distance, best = i;
  }
  return best;
}

uint32_t BeginOf(const LineWidths& line, int element) {
  uint32_t begin = 0;
  for (int i = 0; i < element && i < line.count; ++i) begin += line.widths[size_t(i)];
  return begin;
}

// Where the side lines say the row indicators lie, for a line on which neither the start nor the stop pattern
// read (painted over, or lost in a reflection): the left indicator 17 modules inside the start side, the right
// one 18 modules plus its own width inside the stop side.
void ReadWithinSpan(QvoPdf417Stage& stage, const LineWidths& line, const SideSpan& sides, int dataColumns,
                    LineRead& read) {
  if (!sides.known || dataColumns <= 0) return;
  constexpr int kStartModules = pdf417::kCodewordModules, kStopModules = pdf417::kCodewordModules + 1;
  const int symbolModules = kStartModules + kModules * (dataColumns + 2) + kStopModules;
  const uint32_t width = sides.stop - sides.start;
  const auto modules = [&](int count) {
    return uint32_t((uint64_t(width) * uint64_t(count)) / uint64_t(symbolModules));
  };
  const int left = DarkElementAt(line, sides.start + modules(kStartModules));
  if (left >= 0) {
    LineRead here;
    ReadFromStart(stage, line, left, -1, here);
    here.firstElement = DarkElementAt(line, sides.start);
    if (here.codewords > read.codewords) read = here;
  }
  const uint32_t rightBegins = sides.stop - std::min(sides.stop, modules(kStopModules + kModules));
  const int right = DarkElementAt(line, rightBegins);
  if (right >= 0) {
    LineRead here;
    ReadFromStop(stage, line, right, -1, dataColumns, here);
    if (here.codewords > read.codewords) read = here;
  }
}

// Reads one line in one direction; the best of its start- and stop-anchored reads is kept in `read`.
void ReadLine(QvoPdf417Stage& stage, const LineWidths& line, uint32_t length, LineRead& read) {
  const int dataColumns = stage.indicators.Best(IndicatorField::Columns) + 1;
  const SideSpan sides = SpanInReadingOrder(stage, line, length);
  bool startRead = false;
  for (int i = 0; line.Fits(i); ++i) {
    if (!line.Dark(i)) continue;
    if (IsPattern(line.At(i), pdf417::kStartPattern)) {
      LineRead here;
      ReadFromStart(stage, line, i + kElements, i, here);
      if (here.codewords > read.codewords) read = here;
      startRead = here.stopRow >= 0;
      i += kElements - 1;
    } else if (!startRead && IsPattern(line.At(i), pdf417::kStopPattern)) {
      LineRead here;
      ReadFromStop(stage, line, i - kElements, i, dataColumns, here);
      if (here.codewords > read.codewords) read = here;
      i += kElements - 1;
    }
  }
  if (read.codewords < kFewestCodewordsOnLine) ReadWithinSpan(stage, line, sides, dataColumns, read);
}

// The cells the lines have read, and a digest of their best values: a correction is tried again only when the
// digest changed.
struct Filling {
  int filled = 0;
  uint32_t digest = 0;
};

Filling FilledCells(QvoPdf417Stage& stage, const SymbolSize& size) {
  Filling f;
  constexpr uint32_t kDigestFactor = 0x01000193;  // a 32-bit FNV prime; the digest wraps
  for (int row = 0; row < size.rows; ++row) {
    for (int column = 1; column <= size.columns; ++column) {
      const int best = stage.Cell(row, column).Best();
      f.filled += best >= 0;
      f.digest = (f.digest ^ uint32_t(best + 1)) * kDigestFactor;
    }
  }
  return f;
}

std::optional<SymbolSize> VotedSize(const QvoPdf417Stage& stage) {
  const int groups = stage.indicators.Best(IndicatorField::RowGroups);
  const int level = stage.indicators.Best(IndicatorField::Level);
  const int columns = stage.indicators.Best(IndicatorField::Columns);
  if (groups < 0 || level < 0 || columns < 0) return std::nullopt;
  const SymbolSize size = SymbolSize::FromIndicators(groups, level, columns);
  if (!size.Valid()) return std::nullopt;
  return size;
}

// Corrects the voted codewords; true leaves the data codewords in the stage.
// With `erasingDoubts`, cells whose votes are split or single become erasures.
bool CorrectSymbol(QvoEngine& engine, QvoPdf417Stage& stage, const SymbolSize& size, bool erasingDoubts) {
  std::array<int, pdf417::kMaxCodewords> words{};
  const int count = size.Codewords();
  int erased = 0;
  for (int row = 0, i = 0; row < size.rows; ++row) {
    for (int column = 1; column <= size.columns; ++column, ++i) {
      const QvoCellVotes& cell = stage.Cell(row, column);
      words[size_t(i)] = erasingDoubts && cell.Doubtful() ? -1 : cell.Best();
      erased += words[size_t(i)] < 0;
    }
  }
  if (erased > size.CheckWords() - kReserveChecks) return false;
  std::array<int, RsWorkSize(2 << pdf417::kMaxLevel)> work{};
  const RsBlock block{.dataWords = size.DataWords(), .checkWords = size.CheckWords()};
  const RsLimits limits{.erasures = size.CheckWords() - kReserveChecks,
                        .reserve = kReserveChecks,
                        .reserveWithManyErasures = kReserveChecks};
  QvoPoll(engine);
  const RsOutcome outcome = CorrectRsBlock(kGf929, std::span(words).first(size_t(count)), block, {}, limits, work);
  if (!outcome.decoded) return false;
  // Option bit 0 of group 'L' takes a zero length descriptor for the whole data area.
  constexpr uint32_t kLengthFromSize = 1;
  const bool lengthFromSize = QvoModuleStore(engine, 'L').Bits(0, 4, 2) & kLengthFromSize;
  const int length = words[0] == 0 && lengthFromSize ? size.DataWords() : words[0];
  if (length < 1 || length > size.DataWords()) return false;
  for (int i = 0; i < length; ++i) stage.codewords[size_t(i)] = uint16_t(words[size_t(i)]);
  stage.codewordCount = uint16_t(length);
  return true;
}

void FillPartial(QvoEngine& engine, QvoSymbolResult& result, const LineWidths& line, const LineRead& read) {
  QvoPdf417Stage& stage = QvoStacked(engine).pdf417;
  const QvoLineElements& elements = QvoLinear(engine).reading.line;
  QvoPdf417RowState& state = stage.rowState;
  state.flags = uint8_t(line.reversed ? pdf417_row_flag::kReversed | pdf417_row_flag::kStartAtLineEnd : 0);
  const auto patternWidths = [&](int at, std::array<uint16_t, pdf417::kCodewordElements>& out) {
    out = {};
    if (at >= 0 && line.Fits(at)) std::copy_n(line.At(at).begin(), out.size(), out.begin());
  };
  patternWidths(read.startPattern, state.startWidths);
  patternWidths(read.stopPattern, state.stopWidths);
  // A row beyond the rows the indicators give is a misread, and would stretch the side lines the rows' ends draw.
  const auto size = VotedSize(stage);
  const auto plausible = [&](int row) { return size && row >= size->rows ? -1 : row; };
  state.startRow = int16_t(plausible(read.startRow));
  state.stopRow = int16_t(plausible(read.stopRow));
  state.rowsOnLine = uint16_t(std::min(read.codewords, pdf417::kMaxColumns + 1));
  state.dataColumns = uint16_t(std::max(stage.indicators.Best(IndicatorField::Columns) + 1, 0));
  uint32_t samples = 0;
  for (int i = read.firstElement; i < read.lastElement && i < line.count; ++i) samples += line.widths[size_t(i)];
  state.codewordWidth = uint16_t(std::min<uint32_t>(samples / uint32_t(std::max(read.codewords + 2, 1)), 0xFFFF));
  uint16_t first = line.Position(elements, read.firstElement);
  uint16_t last = line.Position(elements, std::min(read.lastElement, line.count - 1));
  if (first > last) std::swap(first, last);
  result.geometry.corners[0].x = first;
  result.geometry.corners[1].x = last;
  result.firstElementPosition = first;
  result.lastElementPosition = last;
  result.symbology = 33;
  result.partialCount = state.rowsOnLine;
}

// The direction of the rows relative to the line as sampled, from the rows of its two ends: the line from the
// start side to the stop side, less the rows it climbed (one row is the step between the side points the earlier
// lines recorded on a side, per row). Both ends in one row: the rows run along the line. Unknown without two rows
// on a side.
QvoRowDirection RowDirectionOf(QvoEngine& engine, const LineWidths& line, uint32_t length, const LineRead& read) {
  const QvoPdf417RowState& state = QvoStacked(engine).pdf417.rowState;  // the rows as FillPartial kept them
  if (state.startRow < 0 || state.stopRow < 0 || read.firstElement < 0 || read.lastElement <= read.firstElement)
    return {};
  constexpr int kUnit = 1024;  // the length the direction is given at
  const int rows = state.stopRow - state.startRow;
  if (rows == 0) return {.x = kUnit, .y = 0, .valid = 1};
  const QvoSegment& segment = engine.lineGeometry.segment;
  const double dx = segment.x1 - segment.x0, dy = segment.y1 - segment.y0;
  const double pixels = std::sqrt(dx * dx + dy * dy);
  if (pixels < 1 || length == 0) return {};
  // One row up a side, in pixels; a side whose rows lie closer than two modules holds a misread row.
  const double module = double(state.codewordWidth) / kModules * pixels / length;
  const QvoImageContext& image = engine.image;
  const QvoPdf417Sides& sides = QvoLinear(engine).pdf417Sides;
  int sideRows = 0;
  double rowX = 0, rowY = 0;
  for (const QvoPdf417Side* side : {&sides.start, &sides.stop}) {
    const int range = side->highestRow - side->lowestRow;
    if (side->lowestRow == 0 || range < 1 || range <= sideRows) continue;
    const QvoPoint low = QvoToWorkingCoords(image, side->lowest), high = QvoToWorkingCoords(image, side->highest);
    const double x = double(high.x - low.x) / range, y = double(high.y - low.y) / range;
    constexpr double kFewestModulesARow = 2;
    if (std::sqrt(x * x + y * y) < kFewestModulesARow * module) continue;
    sideRows = range, rowX = x, rowY = y;
  }
  if (sideRows == 0) return {};
  // Along the line as sampled, in pixels.
  const auto sampled = [&](uint32_t p) { return double(line.reversed ? length - std::min(p, length) : p); };
  const double along =
      (sampled(BeginOf(line, read.lastElement)) - sampled(BeginOf(line, read.firstElement))) * pixels / length;
  // One row up the side, in the line's terms: along it and to its left, (-dy, dx).
  const double rowAlong = (rowX * dx + rowY * dy) / pixels, rowAcross = (-rowX * dy + rowY * dx) / pixels;
  // The guide runs along x - y (-dy, dx): the across part is given negated.
  double x = along - rows * rowAlong, y = rows * rowAcross;
  if (x < 0) x = -x, y = -y;
  const double norm = std::sqrt(x * x + y * y);
  if (norm < 1e-9) return {};
  return {.x = uint16_t(std::lround(x * kUnit / norm)), .y = int16_t(std::lround(y * kUnit / norm)), .valid = 1};
}

}  // namespace

void QvoCellVotes::Add(int value) {
  for (int i = 0; i < kCandidates; ++i) {
    if (counts[size_t(i)] != 0 && values[size_t(i)] == value) {
      if (counts[size_t(i)] < 255) ++counts[size_t(i)];
      return;
    }
  }
  // A new value replaces the weakest one.
  const auto weakest = size_t(std::ranges::min_element(counts) - counts.begin());
  values[weakest] = uint16_t(value);
  counts[weakest] = 1;
}

bool QvoCellVotes::Holds(int value) const {
  for (int i = 0; i < kCandidates; ++i)
    if (counts[size_t(i)] != 0 && values[size_t(i)] == value) return true;
  return false;
}

bool QvoCellVotes::Doubtful() const {
  std::array<uint8_t, kCandidates> sorted = counts;
  std::ranges::sort(sorted, std::greater{});
  return sorted[1] != 0 && sorted[0] <= 2 * sorted[1];
}

int QvoCellVotes::Best() const {
  const auto best = size_t(std::ranges::max_element(counts) - counts.begin());
  return counts[best] == 0 ? -1 : values[best];
}

int QvoIndicatorVotes::Best(IndicatorField field) const {
  const auto& votes = counts[size_t(field)];
  const auto best = std::ranges::max_element(votes);
  return *best == 0 ? -1 : int(best - votes.begin());
}

QvoCodeword QvoReadCodeword(std::span<const uint16_t> widths) {
  if (widths.size() < size_t(kElements)) return {};
  // Edge to edge first, as the standard measures; single widths where a sum fell between two module counts.
  if (const auto sums = QvoEdgeSums<kElements>(widths, kModules)) {
    const QvoCodeword word = Lookup(CodewordsByEdges(), QvoEdgeKey(*sums));
    if (word.value >= 0) return word;
  }
  const auto pattern = ModulesOf(widths);
  if (!pattern) return {};
  return Lookup(CodewordsByKey(), PatternKey(*pattern));
}

QvoStackedContext& QvoStacked(QvoEngine& engine) { return QvoLinear(engine).stacked; }

void QvoPdf417ResetRows(QvoEngine& engine) {
  QvoPdf417Stage& stage = QvoStacked(engine).pdf417;
  std::ranges::fill(stage.cells, QvoCellVotes{});
  stage.indicators = {};
  stage.rowState = {};
  stage.columns = stage.rows = stage.checkWordsLess2 = stage.maxErrors = 0;
  stage.status = 0;
  stage.compositeFlag = 0;
  stage.seen = 0;
  stage.finishRequested = false;
  stage.digestAtLastTry = 0;
  stage.codewordCount = 0;
}

void QvoPdf417Reset(QvoEngine& engine) {
  QvoPdf417ResetRows(engine);
  QvoStacked(engine).pdf417.pendingRows = 0;
}

void QvoPdf417PassStart(QvoEngine& engine) { QvoStacked(engine).pdf417.rowState.rowsOnLine = 0; }

void QvoPdf417RequestFinish(QvoEngine& engine) { QvoStacked(engine).pdf417.finishRequested = true; }

void QvoPdf417SetScanSpan(QvoEngine& engine, uint16_t start, uint16_t stop) {
  QvoStacked(engine).pdf417.span = {start, stop};
}

const QvoPdf417RowState& QvoPdf417RowStateOf(QvoEngine& engine) { return QvoStacked(engine).pdf417.rowState; }

QvoRowOutcome QvoPdf417RowDecode(QvoEngine& engine, QvoSymbolResult& result) {
  QvoPdf417Stage& stage = QvoStacked(engine).pdf417;
  const QvoLineElements& elements = QvoLinear(engine).reading.line;
  stage.rowState.rowsOnLine = 0;
  if (stage.status & pdf417_status::kDone) QvoPdf417ResetRows(engine);
  if (elements.Count() < 2 * kElements) {
    stage.span = {};
    return QvoRowOutcome::NothingFound;
  }
  const uint32_t length = elements.Position(elements.Count() - 1);
  LineRead best;
  bool bestReversed = false;
  for (bool reversed : {false, true}) {
    const LineWidths line = MakeLine(elements, reversed);
    LineRead read;
    ReadLine(stage, line, length, read);
    if (read.codewords > best.codewords) {
      best = read;
      bestReversed = reversed;
    }
  }
  stage.span = {};  // given again before the next line
  if (best.codewords < kFewestCodewordsOnLine) return QvoRowOutcome::NothingFound;
  stage.status |= pdf417_status::kCollecting;
  const LineWidths line = MakeLine(elements, bestReversed);
  FillPartial(engine, result, line, best);
  result.rowDirection = RowDirectionOf(engine, line, length, best);

  const auto size = VotedSize(stage);
  if (size) {
    stage.columns = uint16_t(size->columns + 2);
    stage.rowState.dataColumns = uint16_t(size->columns);
    stage.rows = uint16_t(size->rows);
    stage.checkWordsLess2 = uint16_t(size->CheckWords() - 2);
    stage.maxErrors = uint16_t((size->CheckWords() - kReserveChecks) / 2);
    const Filling filling = FilledCells(stage, *size);
    const int filled = filling.filled;
    const int missing = size->Codewords() - filled;
    // Erasures cost one check word each; what is left beyond the reserve corrects an error or two.
    const bool enough = missing <= size->CheckWords() - 2 * kReserveChecks || stage.finishRequested;
    if (enough && filling.digest != stage.digestAtLastTry) {
      stage.digestAtLastTry = filling.digest;
      if (CorrectSymbol(engine, stage, *size, false) || CorrectSymbol(engine, stage, *size, true)) {
        stage.status = uint8_t(pdf417_status::kDone | pdf417_status::kComplete);
        result.kind = QvoResultKind::Decoded;
        result.direction = 1;
        result.familyMask = engine.api.readerMode == QvoReaderMode::Imager ? 0 : 0x8000;
        return QvoRowOutcome::Complete;
      }
    }
  }
  result.kind = QvoResultKind::StackedRows;
  return QvoRowOutcome::Collecting;
}

}  // namespace kestro::qvo
