#include "decoders/qvo/linear/symbologies/codablock.h"

#include <algorithm>
#include <optional>
#include <span>
#include <utility>

#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/linear/symbologies/codablock_store.h"
#include "decoders/qvo/result/utilities.h"
#include "decoders/symbology/linear/code128.h"
#include "decoders/symbology/linear/code39.h"

namespace kestro::qvo {

namespace {

using namespace codablock_flag;

// While rows are collected only the row symbology is tried for half a second, and the rows go after a second.
constexpr uint16_t kNarrowMs = 500;
constexpr uint16_t kDiscardMs = 1000;
constexpr size_t kMinimumRowSymbols = 5;  // characters of a Code 39 row, values of a Code 128 row
constexpr uint8_t kFnc1Marker = 129;      // an FNC1 in the joined text until the check has been made
constexpr uint8_t kGroupSeparator = 29;

QvoCodablockState& State(QvoEngine& engine) { return QvoLinear(engine).codablock; }

uint64_t FullMask(uint32_t rows) { return rows >= 64 ? ~uint64_t(0) : (uint64_t(1) << rows) - 1; }

// What a row indicator says: the row number, and for the first row the number of rows it announces.
struct RowIndicator {
  uint8_t number = 0;
  uint8_t announcedRows = 0;
};

// The row's place in the collection: owner, consistency with the rows already seen, its cells stored. True when
// the row completes the symbol; false also when the row cannot be kept.
bool PlaceRow(QvoEngine& engine, QvoSymbolResult& result, uint8_t symbology, uint32_t schedulerBit, RowIndicator row,
              std::span<const uint8_t> cells) {
  QvoCodablockState& s = State(engine);
  result.kind = QvoResultKind::StackedRows;
  result.symbology = symbology;
  QvoHoldPartialRead(engine, schedulerBit, kNarrowMs, 0, QvoStackedCode39Reset, kDiscardMs);

  const bool collecting = s.flags & kCollecting;
  const bool restart = QvoRowOwnerGet(engine) != symbology ||
                       (row.announcedRows != 0 && s.rowCount != 0 && s.rowCount != row.announcedRows) ||
                       (row.announcedRows == 0 && s.rowCount != 0 && row.number > s.rowCount) ||
                       (collecting && s.rowLength != cells.size());
  if (restart) QvoStackedCode39Reset(engine);
  QvoRowOwnerSet(engine, symbology);
  if (size_t(row.number) * cells.size() > s.rows.size()) {  // never for the row lengths the readers deliver
    QvoStackedCode39Reset(engine);
    result.kind = QvoResultKind::None;
    return false;
  }
  if (row.announcedRows != 0) {
    s.rowCount = row.announcedRows;
    s.rowMask &= FullMask(s.rowCount);
  }
  if (!(s.flags & kCollecting)) {
    s.flags |= kCollecting;
    s.rowLength = uint16_t(cells.size());
    s.lastRow = 0;
  }
  s.direction = result.direction;
  s.currentRow = row.number;
  const bool isNew = QvoCodablockRowNew(engine, row.number);
  s.flags = uint8_t(isNew ? s.flags | kRowNew : s.flags & ~kRowNew);
  if (row.number != s.lastRow) {
    std::copy(cells.begin(), cells.end(), s.rows.begin() + (row.number - 1) * s.rowLength);
    s.rowMask |= uint64_t(1) << (row.number - 1);
    s.lastRow = row.number;
  }
  const bool complete = s.rowCount != 0 && s.rowMask == FullMask(s.rowCount);
  if (!complete && isNew) result.flags |= result_flag::kStackedRowTaken;
  return complete;
}

// The two weighted sums of both check characters: S1 = sum of i x c(i), S2 = S1 - sum of c(i).
template <typename Value>
std::pair<uint32_t, uint32_t> CheckSums(std::span<const uint8_t> characters, Value value) {
  uint32_t s1 = 0, plain = 0;
  for (size_t i = 0; i < characters.size(); ++i) {
    s1 += uint32_t(i + 1) * value(characters[i]);
    plain += value(characters[i]);
  }
  return {s1, s1 - plain};
}

void Deliver(QvoEngine& engine, QvoSymbolResult& result, size_t length) {
  QvoCodablockState& s = State(engine);
  result.data = s.text.data();
  result.dataLength = uint16_t(length);
  result.direction = 1;
  result.kind = QvoResultKind::Decoded;
  result.reencoder = nullptr;  // the rows' own symbology would rebuild a different symbol
  result.symbolValues = nullptr;
  result.symbolValueCount = 0;
  s.complete = true;
}

// --- Codablock A ---

// The row indicator: values below 21 number rows 2 to 22; from 21 it is the first row of a symbol of v - 20 rows.
constexpr uint32_t kFirstRowIndicatorA = 21;

void FinishA(QvoEngine& engine, QvoSymbolResult& result) {
  QvoCodablockState& s = State(engine);
  const size_t size = size_t(s.rowCount) * s.rowLength;
  constexpr size_t kCheckCharacters = 2;
  result.kind = QvoResultKind::None;
  if (size > kCheckCharacters && size <= s.text.size()) {
    const std::span<const uint8_t> joined(s.rows.data(), size);
    const auto [s1, s2] = CheckSums(joined.first(size - kCheckCharacters), [](uint8_t c) { return QvoCode39Value(c); });
    constexpr uint32_t kModulus = 43;
    if (s1 % kModulus == QvoCode39Value(joined[size - 2]) && s2 % kModulus == QvoCode39Value(joined[size - 1])) {
      std::copy_n(joined.begin(), size - kCheckCharacters, s.text.begin());
      Deliver(engine, result, size - kCheckCharacters);
    }
  }
  QvoStackedCode39Reset(engine);
}

// --- Codablock F ---

// The alphabet of the two check characters: a check number 0-85 to the Code 128 value that carries it.
constexpr uint8_t CheckAlphabet(uint32_t number) {
  constexpr uint32_t kControls = 32, kPunctuationEnd = 48;
  if (number < kControls) return uint8_t(number + 64);
  if (number < kPunctuationEnd) return uint8_t(number - kControls);
  return uint8_t(number - 22);
}
constexpr uint32_t kCheckModulus = 86;
static_assert(CheckAlphabet(0) == 64 && CheckAlphabet(31) == 95 && CheckAlphabet(32) == 0 && CheckAlphabet(47) == 15 &&
              CheckAlphabet(48) == 26 && CheckAlphabet(kCheckModulus - 1) == 63);

// The row indicator after the code-set value (Code C, or Shift / Code B, in which 16 to 25 are unused).
std::optional<RowIndicator> ReadIndicatorF(uint8_t codeSet, uint8_t x) {
  if (codeSet == code128::kCodeC) {
    constexpr uint8_t kRowsFrom = 43, kEnd = 86;
    if (x < kRowsFrom) return RowIndicator{1, uint8_t(x + 2)};
    if (x < kEnd) return RowIndicator{uint8_t(x - 41), 0};
    return std::nullopt;
  }
  constexpr uint8_t kLowRows = 11, kLowRowsEnd = 16, kUnusedEnd = 26, kHighRowsEnd = 64, kEnd = 96;
  if (x < kLowRows) return RowIndicator{1, uint8_t(34 + x)};
  if (x < kLowRowsEnd) return RowIndicator{uint8_t(x - 9), 0};
  if (x < kUnusedEnd) return std::nullopt;
  if (x < kHighRowsEnd) return RowIndicator{uint8_t(x - 19), 0};
  if (x < kEnd) return RowIndicator{1, uint8_t(x - 62)};
  return std::nullopt;
}

enum class CodeSet : uint8_t { A, B, C };

// The rows' values to text in the text buffer. The check values of the last row are left out and returned.
struct ConvertedF {
  size_t length = 0;
  uint8_t check1 = 0, check2 = 0;
  bool endsInCodeSetC = false;
};

std::optional<ConvertedF> ConvertF(QvoCodablockState& s) {
  const size_t limit = s.text.size() - 3;
  ConvertedF out;
  const auto put = [&](uint8_t c) {
    if (out.length >= limit) return false;
    s.text[out.length++] = c;
    return true;
  };
  CodeSet set = CodeSet::A;
  for (uint32_t row = 0; row < s.rowCount; ++row) {
    std::span<const uint8_t> cells(s.rows.data() + row * s.rowLength, s.rowLength);
    const bool last = row + 1 == s.rowCount;
    if (last) {
      if (cells.size() < 3) return std::nullopt;
      out.check1 = cells[cells.size() - 2];
      out.check2 = cells[cells.size() - 1];
      cells = cells.first(cells.size() - 2);
    }
    set = cells[0] == code128::kCodeC ? CodeSet::C : cells[0] == code128::kCodeB ? CodeSet::B : CodeSet::A;
    bool shift = false, fnc4 = false;
    for (size_t j = 1; j < cells.size(); ++j) {
      const uint8_t v = cells[j];
      const CodeSet now = shift ? (set == CodeSet::A ? CodeSet::B : CodeSet::A) : set;
      shift = false;
      if (now == CodeSet::C && v < 100) {
        if (!put(uint8_t('0' + v / 10)) || !put(uint8_t('0' + v % 10))) return std::nullopt;
        continue;
      }
      if (now != CodeSet::C && v < code128::kFnc3) {
        uint8_t c = now == CodeSet::B || v < 64 ? uint8_t(v + 32) : uint8_t(v - 64);
        if (fnc4) c = uint8_t(c + 128);
        fnc4 = false;
        if (!put(c)) return std::nullopt;
        continue;
      }
      switch (v) {
        case code128::kShift:
          shift = true;
          break;
        case code128::kCodeC:
          set = CodeSet::C;
          break;
        case code128::kCodeB:
        case code128::kCodeA: {
          const CodeSet named = v == code128::kCodeB ? CodeSet::B : CodeSet::A;
          if (now == named) {
            fnc4 = true;
            s.flags |= kFnc4Used;
          } else {
            set = named;
          }
          break;
        }
        case code128::kFnc1:
          if (!put(kFnc1Marker)) return std::nullopt;
          if (j == 1) s.flags |= kFnc1RowStart;
          break;
        default:  // FNC2, FNC3 or a start: not Codablock F
          return std::nullopt;
      }
    }
  }
  out.endsInCodeSetC = set == CodeSet::C;
  return out;
}

bool ChecksHold(std::span<const uint8_t> text, const ConvertedF& converted) {
  const auto [s1, s2] = CheckSums(text, [](uint8_t c) { return uint32_t(c); });
  uint8_t check1 = converted.check1, check2 = converted.check2;
  if (converted.endsInCodeSetC) {
    if (check1 >= kCheckModulus || check2 >= kCheckModulus) return false;
    check1 = CheckAlphabet(check1);
    check2 = CheckAlphabet(check2);
  }
  return CheckAlphabet(s1 % kCheckModulus) == check1 && CheckAlphabet(s2 % kCheckModulus) == check2;
}

// A valid symbol's FNC1 markers: GS when a row began with FNC1 (one at the very start goes), else kept as 129.
size_t PlaceFnc1(QvoCodablockState& s, size_t length) {
  s.fnc1 = s.flags & kFnc1RowStart;
  if (!s.fnc1) return length;
  size_t at = 0;
  for (size_t k = 0; k < length; ++k) {
    if (s.text[k] == kFnc1Marker) {
      if (k == 0) continue;
      s.text[at++] = kGroupSeparator;
    } else {
      s.text[at++] = s.text[k];
    }
  }
  return at;
}

// False when the collection ends because the rows are not Codablock F.
bool FinishF(QvoEngine& engine, QvoSymbolResult& result) {
  QvoCodablockState& s = State(engine);
  const auto converted = ConvertF(s);
  if (!converted) {
    QvoStackedCode39Reset(engine);
    return false;
  }
  result.kind = QvoResultKind::None;
  if (ChecksHold(std::span<const uint8_t>(s.text.data(), converted->length), *converted))
    Deliver(engine, result, PlaceFnc1(s, converted->length));
  QvoStackedCode39Reset(engine);
  return true;
}

void Identify(QvoEngine& engine, QvoSymbolResult& result, uint8_t modifier, uint32_t identifierAt,
              uint32_t codeStringAt) {
  const QvoStoreBits store = QvoModuleStore(engine, codablock_store::kGroup);
  constexpr uint32_t kIdentifierShift = 2;
  result.aimCode = 'O';
  result.aimModifier = modifier;
  result.codeIdentifier = uint8_t((store.Byte(identifierAt) | store.Byte(identifierAt + 1) << 8) >> kIdentifierShift);
  result.identifierExtra = QvoStoreCodeString(engine, codablock_store::kGroup, codeStringAt);
}

}  // namespace

uint32_t QvoCode39Value(uint32_t character) {
  const size_t at = code39::kAlphabet.find(char(character));
  constexpr uint32_t kNotAValue = 43;
  return character < 0x80 && at != std::string_view::npos && at < kNotAValue ? uint32_t(at) : kNotAValue;
}

bool QvoCodablockRowNew(const QvoEngine& engine, uint32_t row) {
  if (!engine.linear || row == 0 || row > kQvoCodablockMaxRows) return false;
  return !(engine.linear->codablock.rowMask >> (row - 1) & 1);
}

void QvoStackedCode39Reset(QvoEngine& engine) {
  QvoCodablockState& s = State(engine);
  s.rowMask = 0;
  s.rowCount = 0;
  s.rowLength = 0;
  s.lastRow = 0;
  s.flags = 0;
}

void QvoStackedCode39Discard(QvoEngine& engine) {
  QvoStackedCode39Reset(engine);
  QvoCodablockState& s = State(engine);
  s.currentRow = 255;
  s.complete = false;
}

bool QvoCodablockARow(QvoEngine& engine, QvoSymbolResult& result) {
  if (!result.data || result.dataLength < kMinimumRowSymbols) return false;
  // The text in reading order, its start and stop characters included.
  std::array<uint8_t, kQvoCodablockMaxRowLength> text{};
  const size_t n = std::min<size_t>(result.dataLength, text.size());
  for (size_t i = 0; i < n; ++i) text[i] = result.direction < 0 ? *(result.data - i) : result.data[i];
  const uint8_t indicator = text[1];
  if (indicator != text[n - 2]) return false;
  const uint32_t v = QvoCode39Value(indicator);
  constexpr uint32_t kHighestValue = 42;
  if (v > kHighestValue) return false;
  const RowIndicator row = v < kFirstRowIndicatorA ? RowIndicator{uint8_t(v + 2), 0}
                                                   : RowIndicator{1, uint8_t(v - (kFirstRowIndicatorA - 1))};
  // Start, indicator ... indicator, stop.
  const std::span<const uint8_t> cells(text.data() + 2, n - 4);
  if (PlaceRow(engine, result, qvo_id::kCodablockA, linear_bit::kCode39, row, cells)) FinishA(engine, result);
  return true;
}

bool QvoCodablockFRow(QvoEngine& engine, QvoSymbolResult& result) {
  const QvoCode128State& code128 = QvoLinear(engine).code128;
  const std::span<const uint8_t> values(code128.ordered.data(), code128.valueCount);
  if (values.size() < kMinimumRowSymbols || values[0] != code128::kStartA) return false;
  const uint8_t codeSet = values[1];
  if (codeSet != code128::kShift && codeSet != code128::kCodeC && codeSet != code128::kCodeB) return false;
  const auto row = ReadIndicatorF(codeSet, values[2]);
  if (!row) return false;
  // Stored with the code-set value first: start, indicator, check and stop are left out.
  std::array<uint8_t, kQvoCodablockMaxRowLength> cells{};
  const size_t length = values.size() - 4;
  cells[0] = codeSet;
  std::copy_n(values.begin() + 3, length - 1, cells.begin() + 1);
  const QvoResultKind kind = result.kind;
  const uint8_t symbology = result.symbology, flags = result.flags;
  if (!PlaceRow(engine, result, qvo_id::kCodablockF, linear_bit::kCode128, *row,
                std::span<const uint8_t>(cells.data(), length)))
    return true;
  if (FinishF(engine, result)) return true;
  result.kind = kind;  // not Codablock F after all: the row stays the Code 128 symbol it was read as
  result.symbology = symbology;
  result.flags = flags;
  return false;
}

void QvoCodablockSetIdA(QvoEngine& engine, QvoSymbolResult& result) {
  constexpr uint32_t kIdentifierAt = 0;
  Identify(engine, result, '6', kIdentifierAt, codablock_store::kCodeStringAAt);
}

void QvoCodablockSetIdF(QvoEngine& engine, QvoSymbolResult& result) {
  constexpr uint32_t kIdentifierAt = 1;
  Identify(engine, result, QvoLinear(engine).codablock.fnc1 ? '5' : '4', kIdentifierAt,
           codablock_store::kCodeStringFAt);
}

}  // namespace kestro::qvo
