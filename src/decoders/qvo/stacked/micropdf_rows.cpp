#include "decoders/qvo/stacked/micropdf_rows.h"

#include <algorithm>

#include "decoders/qvo/linear/context.h"
#include "decoders/symbology/galois_field.h"
#include "decoders/symbology/reed_solomon.h"

namespace kestro::qvo {

namespace {

using pdf417::kAddressElements;
using pdf417::kAddressModules;
using pdf417::kRowAddresses;

constexpr int kCodewordElements = pdf417::kCodewordElements;
constexpr int kCodewordModules = pdf417::kCodewordModules;
constexpr int kLongestAddressModule = 4;
constexpr int kReserveChecks = 2;
// A CC-A's centre address lies this far above its (unprinted) left one.
constexpr int kCcACentreRotation = 32;
constexpr int kStrayRowShare = 8;         // rows read beyond a size may be at most an eighth of those within
constexpr uint8_t kCompositeGroup = 'V';  // bit 0 of its first byte: CC-A and CC-B components are read
// How far the elements of one pattern may stray from the module width of the row, in percent.
constexpr int kWidthTolerancePercent = 20;

enum class AddressKind { SideAddress, CentreAddress };

struct Address {
  int value = -1;
  AddressKind kind = AddressKind::SideAddress;
};

Address AddressAt(size_t index) {
  const bool centre = index >= size_t(kRowAddresses);
  return {int(index % kRowAddresses), centre ? AddressKind::CentreAddress : AddressKind::SideAddress};
}

// Edge to edge first (the sums tell all 104 patterns apart), then by single widths.
Address ReadAddress(std::span<const uint16_t> widths) {
  if (const auto sums = QvoEdgeSums<kAddressElements>(widths, kAddressModules)) {
    for (size_t i = 0; i < pdf417::kRowAddressPatterns.size(); ++i)
      if (QvoEdgeSumsOfPattern(pdf417::kRowAddressPatterns[i]) == *sums) return AddressAt(i);
  }
  const auto pattern = QvoRoundToModules<kAddressElements>(widths, kAddressModules, kLongestAddressModule);
  if (!pattern) return {};
  for (size_t i = 0; i < pdf417::kRowAddressPatterns.size(); ++i)
    if (pdf417::kRowAddressPatterns[i] == *pattern) return AddressAt(i);
  return {};
}

uint32_t SumOf(std::span<const uint16_t> widths, int count) {
  uint32_t sum = 0;
  for (int i = 0; i < count && size_t(i) < widths.size(); ++i) sum += widths[size_t(i)];
  return sum;
}

// True when `count` elements span about `modules` modules of `unit` (in 1/16 of a width unit).
bool SpansModules(std::span<const uint16_t> widths, int count, int modules, uint32_t unit16) {
  const uint32_t expected = unit16 * uint32_t(modules);
  const uint32_t actual = SumOf(widths, count) * 16;
  const uint32_t slack = expected * kWidthTolerancePercent / 100;
  return actual + slack >= expected && actual <= expected + slack;
}

// One row as a line read it, left address first.
struct MicroRow {
  int leftAddress = -1;
  int rightAddress = -1;  // of a row read to its end
  int columns = 0;
  int firstColumn = 0;  // of a row read from its right end, the first column read; the columns are then all of them
  std::array<int, pdf417::kMostMicroColumns> codewords{};
  std::array<int, pdf417::kMostMicroColumns> addresses{};  // a slanted line moves on to the next row's address
  int firstElement = 0, lastElement = 0;

  int Read() const { return columns - firstColumn; }
};

// The right address of a row lies a size's rotation above its left one (two rotations with a centre address); a
// slanted line may have moved on by a row.
bool RightAddressFits(const MicroRow& row, int right) {
  if (row.columns == 0) return false;
  const int last = row.addresses[size_t(row.columns - 1)];
  const int rotations = row.columns >= 3 ? 2 : 1;
  for (const pdf417::MicroSize& size : pdf417::kMicroSizes) {
    if (!size.Has(row.columns)) continue;
    const int expected = (last + rotations * size.rotation) % kRowAddresses;
    for (const int drift : {0, 1, kRowAddresses - 1})
      if ((expected + drift) % kRowAddresses == right) return true;
  }
  return false;
}

// Where the columns lie: after a left address, centre addresses only for three and four columns.
bool StructureFits(int columns, int centreAfter) {
  if (columns == 1 || columns == 2) return centreAfter < 0;
  if (columns == 3) return centreAfter == 1;
  if (columns == 4) return centreAfter == 2;
  return false;
}

// Reads on from `element` after the left address. A codeword and an address can both seem to fit where the
// elements of one run into the next, so both readings are followed.
class RowReader {
 public:
  explicit RowReader(std::span<const uint16_t> widths) : widths_(widths) {}

  std::optional<MicroRow> ReadAt(int start) {
    // The quiet zone first: most elements of a line have none before them, and it costs far less than an address.
    const uint32_t unit16 = SumOf(At(start), kAddressElements) * 16 / kAddressModules;
    if (!QuietBefore(start, unit16)) return std::nullopt;
    const Address left = ReadAddress(At(start));
    if (left.value < 0 || left.kind != AddressKind::SideAddress) return std::nullopt;
    MicroRow row;
    row.leftAddress = left.value;
    row.firstElement = start;
    slope_ = 0;
    partial_.reset();
    return Continue(row, start + kAddressElements, -1, unit16);
  }

  // The most columns read after the last left address, where the row as a whole did not read: a line that left
  // the row across a row edge, or a codeword spoilt further on.
  const std::optional<MicroRow>& Partial() const { return partial_; }

  // The end of a row whose first columns the line lost: the right address at `at` before the stop bar, then the
  // codewords back towards the left. The column count and the step from the last column's row address to the
  // right address come from rows read whole. Nullopt when not even the last column reads.
  std::optional<MicroRow> ReadFromRight(int at, int columns, int rightStep) {
    if (columns < 1 || !Has(at, kAddressElements)) return std::nullopt;
    const Address right = ReadAddress(At(at));
    if (right.value < 0 || right.kind != AddressKind::SideAddress) return std::nullopt;
    uint32_t unit16 = SumOf(At(at), kAddressElements) * 16 / kAddressModules;
    if (!StopAt(at + kAddressElements, unit16)) return std::nullopt;
    MicroRow row;
    row.columns = columns;
    row.firstColumn = columns;
    row.rightAddress = right.value;
    row.lastElement = at + kAddressElements + 1;
    // The centre address stands before the last two columns of three and four.
    const int centreBefore = columns >= 3 ? columns - 2 : -1;
    int address = (right.value - rightStep + kRowAddresses) % kRowAddresses, element = at;
    slope_ = 0;
    for (int column = columns - 1; column >= 0; --column) {
      if (column == centreBefore - 1) {
        element -= kAddressElements;
        if (element < 0 || !SpansModules(At(element), kAddressElements, kAddressModules, unit16)) break;
        const Address centre = ReadAddress(At(element));
        if (centre.value < 0 || centre.kind != AddressKind::CentreAddress) break;
      }
      element -= kCodewordElements;
      if (element < 0 || !SpansModules(At(element), kCodewordElements, kCodewordModules, unit16)) break;
      const QvoCodeword word = QvoReadCodeword(At(element));
      if (word.value < 0) break;
      const auto next = NextAddress(address, word.cluster, slope_);
      if (!next) break;
      address = *next;
      row.addresses[size_t(column)] = address;
      row.codewords[size_t(column)] = word.value;
      row.firstColumn = column;
      row.firstElement = element;
      unit16 = SumOf(At(element), kCodewordElements) * 16 / kCodewordModules;
    }
    if (row.Read() == 0) return std::nullopt;
    row.leftAddress = row.addresses[size_t(row.firstColumn)];
    return row;
  }

  // A CC-A of three columns has no left address: a codeword, the centre address, two codewords and the right one.
  std::optional<MicroRow> ReadFromCodeword(int start) {
    if (!Has(start, kCodewordElements + kAddressElements)) return std::nullopt;
    const uint32_t unit16 = SumOf(At(start), kCodewordElements) * 16 / kCodewordModules;
    if (!QuietBefore(start, unit16)) return std::nullopt;
    const QvoCodeword word = QvoReadCodeword(At(start));
    const int centreAt = start + kCodewordElements;
    if (word.value < 0 || !SpansModules(At(centreAt), kAddressElements, kAddressModules, unit16)) return std::nullopt;
    const Address centre = ReadAddress(At(centreAt));
    if (centre.value < 0 || centre.kind != AddressKind::CentreAddress) return std::nullopt;
    MicroRow row;
    row.leftAddress = (centre.value - kCcACentreRotation + kRowAddresses) % kRowAddresses;
    row.firstElement = start;
    slope_ = 0;
    const auto address = NextAddress(row.leftAddress, word.cluster, slope_);
    if (!address) return std::nullopt;
    row.addresses[0] = *address;
    row.codewords[0] = word.value;
    row.columns = 1;
    return Continue(row, centreAt + kAddressElements, row.columns, unit16);
  }

 private:
  std::span<const uint16_t> At(int i) const { return widths_.subspan(std::min(size_t(i), widths_.size())); }
  bool Has(int i, int count) const { return size_t(i + count) <= widths_.size(); }

  std::optional<MicroRow> Continue(MicroRow row, int element, int centreAfter, uint32_t unit16) {
    bool endsHere = false;
    if (Has(element, kAddressElements) && SpansModules(At(element), kAddressElements, kAddressModules, unit16)) {
      const Address next = ReadAddress(At(element));
      if (next.value >= 0 && next.kind == AddressKind::CentreAddress && centreAfter < 0) {
        if (auto done = Continue(row, element + kAddressElements, row.columns, unit16)) return done;
      } else if (next.value >= 0 && next.kind == AddressKind::SideAddress && StructureFits(row.columns, centreAfter) &&
                 StopAt(element + kAddressElements, unit16) && RightAddressFits(row, next.value)) {
        endsHere = true;
        row.rightAddress = next.value;
      }
    }
    // The first elements of a codeword can pass for the right address and the stop: the longer reading wins.
    const int slope = slope_;
    if (auto longer = MoreColumns(row, element, centreAfter, unit16)) return longer;
    slope_ = slope;
    if (!endsHere) return std::nullopt;
    row.lastElement = element + kAddressElements;  // the stop bar
    return row;
  }

  std::optional<MicroRow> MoreColumns(MicroRow row, int element, int centreAfter, uint32_t unit16) {
    if (row.columns >= pdf417::kMostMicroColumns || !Has(element, kCodewordElements) ||
        !SpansModules(At(element), kCodewordElements, kCodewordModules, unit16))
      return std::nullopt;
    const QvoCodeword word = QvoReadCodeword(At(element));
    if (word.value < 0) return std::nullopt;
    const int address = row.columns == 0 ? row.leftAddress : row.addresses[size_t(row.columns - 1)];
    const auto next = NextAddress(address, word.cluster, slope_);
    if (!next) return std::nullopt;
    row.addresses[size_t(row.columns)] = *next;
    row.codewords[size_t(row.columns++)] = word.value;
    row.lastElement = element + kCodewordElements;
    if (!partial_ || partial_->columns < row.columns) partial_ = row;
    return Continue(row, element + kCodewordElements, centreAfter,
                    SumOf(At(element), kCodewordElements) * 16 / kCodewordModules);
  }

  // Consecutive rows have consecutive addresses, and a row's cluster is its address modulo 3; a line moves by one
  // row at a time, always the same way.
  static std::optional<int> NextAddress(int address, int cluster, int& slope) {
    for (int step : {0, 1, -1}) {
      const int next = (address + step + kRowAddresses) % kRowAddresses;
      if (next % pdf417::kClusters != cluster) continue;
      if (step != 0 && step == -slope) return std::nullopt;
      if (step != 0) slope = step;
      return next;
    }
    return std::nullopt;
  }

  bool QuietBefore(int start, uint32_t unit16) const {
    return start == 0 || uint32_t(widths_[size_t(start - 1)]) * 16 >= kQuietModules * unit16;
  }
  // The stop bar of one module, then light of at least the quiet width or the end of the line.
  bool StopAt(int element, uint32_t unit16) const {
    if (!Has(element, 1)) return false;
    const uint32_t bar = uint32_t(widths_[size_t(element)]) * 16;
    if (bar * 2 < unit16 || bar > 2 * unit16) return false;
    return !Has(element + 1, 1) || uint32_t(widths_[size_t(element + 1)]) * 16 >= kQuietModules * unit16;
  }

  static constexpr uint32_t kQuietModules = 2;  // the least light around a row that the reader accepts

  std::span<const uint16_t> widths_;
  int slope_ = 0;
  std::optional<MicroRow> partial_;
};

// The widths in reading order, as sampled or turned round, and the first dark element.
struct Oriented {
  std::array<uint16_t, kQvoMaxElements + 2> widths{};
  int count = 0;
  bool firstDark = false;
};

Oriented Orient(const QvoLineElements& line, bool reversed) {
  Oriented out;
  out.count = std::min<int>(line.Count(), int(out.widths.size()));
  for (int i = 0; i < out.count; ++i) out.widths[size_t(i)] = line.Width(reversed ? line.Count() - 1 - i : i);
  out.firstDark = reversed ? line.Dark(line.Count() - 1) : line.Dark(0);
  return out;
}

QvoCellVotes& Cell(QvoMicroPdfStage& stage, int columns, int address, int column) {
  return stage.cells[size_t(columns - 1)][size_t(address * pdf417::kMostMicroColumns + column)];
}

// The symbol's codewords by the size's row addresses; false when a row seen lies outside the size.
// With `erasingDoubts`, cells whose votes are split become erasures.
bool Gather(QvoMicroPdfStage& stage, const pdf417::MicroSize& size, int columns, bool erasingDoubts,
            std::span<int> words, int& missing) {
  // Rows read beyond the size rule it out, unless they are few beside those within it: a line that misread a row
  // address.
  int inside = 0, outside = 0;
  for (int address = 0; address < kRowAddresses; ++address) {
    const int row = (address - size.firstAddress + kRowAddresses) % kRowAddresses;
    (row < size.rows ? inside : outside) += stage.rowSeen[size_t(address)][size_t(columns - 1)];
  }
  if (outside * kStrayRowShare > inside) return false;
  missing = 0;
  for (int row = 0; row < size.rows; ++row) {
    const int address = (size.firstAddress + row) % kRowAddresses;
    for (int column = 0; column < columns; ++column) {
      const QvoCellVotes& cell = Cell(stage, columns, address, column);
      const int best = erasingDoubts && cell.Doubtful() ? -1 : cell.Best();
      words[size_t(row * columns + column)] = best;
      missing += best < 0;
    }
  }
  return true;
}

bool TrySize(QvoEngine& engine, QvoMicroPdfStage& stage, size_t sizeIndex, int columns, bool erasingDoubts) {
  const pdf417::MicroSize& size = pdf417::kMicroSizes[sizeIndex];
  std::array<int, kMicroPdfCells> words{};
  int missing = 0;
  if (!Gather(stage, size, columns, erasingDoubts, words, missing)) return false;
  if (missing > size.checkWords - 2 * kReserveChecks) return false;  // room for an error or two
  const int count = size.rows * columns;
  std::array<int, RsWorkSize(pdf417::kMostMicroRows + 6)> work{};
  const RsBlock block{.dataWords = count - size.checkWords, .checkWords = size.checkWords};
  const RsLimits limits{.erasures = size.checkWords - kReserveChecks,
                        .reserve = kReserveChecks,
                        .reserveWithManyErasures = kReserveChecks};
  QvoPoll(engine);
  if (!CorrectRsBlock(kGf929, std::span(words).first(size_t(count)), block, {}, limits, work).decoded) return false;
  for (int i = 0; i < count; ++i) stage.codewords[size_t(i)] = uint16_t(words[size_t(i)]);
  stage.codewordCount = uint16_t(count);
  stage.checkCount = uint16_t(size.checkWords);
  stage.size = int8_t(sizeIndex);
  stage.columns = uint8_t(columns);
  stage.descriptor = size.IsCcA() ? micropdf_descriptor::kCcA : 0;
  return true;
}

int VotedColumns(const QvoMicroPdfStage& stage) {
  const auto best = std::ranges::max_element(stage.columnVotes);
  return *best == 0 ? 0 : int(best - stage.columnVotes.begin()) + 1;
}

// How far the right address of the rows read whole lay above their last column's row address; -1 before any.
int VotedRightStep(const QvoMicroPdfStage& stage) {
  const auto best = std::ranges::max_element(stage.rightStepVotes);
  return *best == 0 ? -1 : int(best - stage.rightStepVotes.begin());
}

// Where a row of the part's address has been read whole, its cell holds the codeword that both the row's ends
// confirmed. A part confirms only one end, and a line that slips into the next row within a codeword reads a
// pattern of two rows that can pass for a codeword of either: a part that contradicts a row read whole has misread.
bool AgreesWithWholeRows(const QvoMicroPdfStage& stage, const MicroRow& part, int columns) {
  for (int column = part.firstColumn; column < part.columns; ++column) {
    const int address = part.addresses[size_t(column)];
    if (stage.rowSeen[size_t(address)][size_t(columns - 1)] == 0) continue;
    const int best = stage.cells[size_t(columns - 1)][size_t(address * pdf417::kMostMicroColumns + column)].Best();
    if (best >= 0 && best != part.codewords[size_t(column)]) return false;
  }
  return true;
}

// A part of a row belongs to the symbol being collected when it holds two codewords, no more than the symbol's
// columns, and lies within a few rows of a row read whole or of a part taken. A row of one column is read whole or
// not at all: its part would be a left address and one codeword, which other patterns imitate too easily.
bool PartFits(const QvoMicroPdfStage& stage, const MicroRow& part) {
  constexpr int kNearRows = 4;
  const int columns = VotedColumns(stage);
  if (columns < 2 || part.columns > columns || part.Read() < 2) return false;
  if (stage.partsMustAgree && !AgreesWithWholeRows(stage, part, columns)) return false;
  for (int step = -kNearRows; step <= kNearRows; ++step) {
    const size_t address = size_t((part.leftAddress + step + kRowAddresses) % kRowAddresses);
    if (stage.rowSeen[address][size_t(columns - 1)] != 0 || stage.partSeen[address]) return true;
  }
  return false;
}

}  // namespace

bool QvoMicroPdfPartAddedNothing(QvoEngine& engine) {
  const QvoMicroPdfStage& stage = *QvoStacked(engine).micro;
  return stage.partTaken && !stage.partNew;
}

QvoStackedContext::QvoStackedContext() : micro(std::make_unique<QvoMicroPdfStage>()) {}
QvoStackedContext::~QvoStackedContext() = default;

void QvoMicroPdfResetRows(QvoEngine& engine) {
  QvoMicroPdfStage& stage = *QvoStacked(engine).micro;
  for (auto& byColumns : stage.cells) std::ranges::fill(byColumns, QvoCellVotes{});
  stage.rowSeen = {};
  stage.partSeen = {};
  stage.columnVotes = {};
  stage.rightStepVotes = {};
  stage.size = -1;
  stage.columns = 0;
  stage.rowEnds = {};
  stage.rowAddress = -1;
  stage.digestAtLastTry = 0;
  stage.flags = 0;
  stage.descriptor = 0;
  stage.codewordCount = stage.checkCount = 0;
  stage.done = false;
  stage.partTaken = stage.partNew = false;
}

void QvoMicroPdfReset(QvoEngine& engine) {
  QvoMicroPdfResetRows(engine);
  QvoStacked(engine).composite = {};
}

uint16_t QvoMicroPdfRowsRead(QvoEngine& engine) { return QvoStacked(engine).micro->rowsOnLine; }

QvoRowOutcome QvoMicroPdfRowDecode(QvoEngine& engine, QvoSymbolResult& result) {
  QvoMicroPdfStage& stage = *QvoStacked(engine).micro;
  const QvoLineElements& elements = QvoLinear(engine).reading.line;
  stage.rowsOnLine = 0;
  stage.partTaken = stage.partNew = false;
  if (stage.done) QvoMicroPdfResetRows(engine);
  std::optional<MicroRow> found;
  bool foundReversed = false;
  // A row without its left address is sought only where no row has one: from its first codeword, a MicroPDF417
  // row of three columns would look like a CC-A row.
  const bool ccAWithoutLeft = QvoModuleStore(engine, kCompositeGroup).Bit(0, 0);
  std::optional<MicroRow> partial;
  bool partialReversed = false;
  const int votedColumns = VotedColumns(stage), rightStep = VotedRightStep(stage);
  for (const bool fromCodeword : {false, true}) {
    if (fromCodeword && !ccAWithoutLeft) break;
    for (bool reversed : {false, true}) {
      const Oriented line = Orient(elements, reversed);
      const auto widths = std::span<const uint16_t>(line.widths).first(size_t(line.count));
      for (int i = line.firstDark ? 0 : 1; i + kAddressElements < line.count && !found; i += 2) {
        RowReader reader(widths);
        found = fromCodeword ? reader.ReadFromCodeword(i) : reader.ReadAt(i);
        foundReversed = reversed;
        if (found) break;
        auto part = reader.Partial();
        if (!fromCodeword && rightStep >= 0) {
          if (auto end = reader.ReadFromRight(i, votedColumns, rightStep); end && (!part || end->Read() > part->Read()))
            part = end;
        }
        if (part && (!partial || part->Read() > partial->Read())) {
          partial = part;
          partialReversed = reversed;
        }
      }
      if (found) break;
    }
    if (found) break;
  }
  // A part of a row gives its cells, but no count of columns; it is taken only beside rows read whole.
  const bool whole = found.has_value();
  if (!found && partial && PartFits(stage, *partial)) {
    found = partial;
    foundReversed = partialReversed;
  }
  if (!found) return QvoRowOutcome::NothingFound;
  const MicroRow& row = *found;
  stage.partTaken = !whole;
  for (int column = row.firstColumn; column < row.columns; ++column) {
    const int address = row.addresses[size_t(column)];
    QvoCellVotes& cell = Cell(stage, whole ? row.columns : votedColumns, address, column);
    if (!whole && !cell.Holds(row.codewords[size_t(column)])) stage.partNew = true;
    cell.Add(row.codewords[size_t(column)]);
    if (!whole) continue;
    uint8_t& seen = stage.rowSeen[size_t(address)][size_t(row.columns - 1)];
    if (seen < 255) ++seen;
  }
  if (whole) {
    ++stage.columnVotes[size_t(row.columns - 1)];
    const int step = (row.rightAddress - row.addresses[size_t(row.columns - 1)] + kRowAddresses) % kRowAddresses;
    if (row.rightAddress >= 0 && stage.rightStepVotes[size_t(step)] < 0xFFFF) ++stage.rightStepVotes[size_t(step)];
  }
  stage.partSeen[size_t(row.leftAddress)] = true;
  stage.rowsOnLine = 1;
  stage.rowReversed = foundReversed;
  stage.rowAddress = int8_t(row.leftAddress);

  // Where the row lay on the line, for the partial result.
  const int n = elements.Count();
  int first = row.firstElement, last = std::min(row.lastElement, n - 1);
  if (foundReversed) first = n - 1 - first, last = n - 1 - last;
  if (first > last) std::swap(first, last);
  result.geometry.corners[0].x = uint16_t(elements.Position(first) - elements.Width(first));
  result.geometry.corners[1].x = elements.Position(last);
  result.firstElementPosition = result.geometry.corners[0].x;
  result.lastElementPosition = result.geometry.corners[1].x;
  result.symbology = 36;
  result.partialCount = 1;

  const int columns = VotedColumns(stage);
  uint32_t digest = 0;
  constexpr uint32_t kDigestFactor = 0x01000193;  // a 32-bit FNV prime; the digest wraps
  for (const QvoCellVotes& cell : stage.cells[size_t(std::max(columns, 1) - 1)])
    digest = (digest ^ uint32_t(cell.Best() + 1)) * kDigestFactor;
  if (digest != stage.digestAtLastTry) {
    stage.digestAtLastTry = digest;
    for (size_t i = 0; i < pdf417::kMicroSizes.size(); ++i) {
      const pdf417::MicroSize& size = pdf417::kMicroSizes[i];
      if (!size.Has(columns)) continue;
      // A second try erases the cells whose lines disagree.
      if (TrySize(engine, stage, i, columns, false) || TrySize(engine, stage, i, columns, true)) {
        stage.done = true;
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
