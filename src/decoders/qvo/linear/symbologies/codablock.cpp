/*
 * Gathers the rows of a stacked symbol from separate scan lines until all are in, then tests the
 * two trailing check values and publishes one joined text. The Code 128 and Code 39 hooks share
 * one state per engine, so a row of the other kind drops what was collected. A hook validates the
 * row, reads its indicator, drops a collection the row contradicts and stores the row in the slot
 * of its number, so rows may arrive in any order. A finished result points into the shared text
 * buffer, which the next joined symbol overwrites.
 */
#include "decoders/qvo/linear/symbologies/codablock.h"

#include <algorithm>
#include <optional>
#include <span>

#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/linear/symbologies/codablock_store.h"
#include "decoders/qvo/stacked/pdf417_rows.h"
#include "decoders/symbology/linear/code128.h"
#include "decoders/symbology/linear/code39.h"

namespace kestro::qvo {

namespace {

constexpr uint8_t kCodablockA = 30;
constexpr uint8_t kCodablockF = 31;
constexpr uint8_t kFnc1Marker = 129;  // an FNC1 in the joined text until the check is done
constexpr uint8_t kGroupSeparator = 29;
constexpr int kRowOverhead = 4;  // start, row indicator, row check, stop
constexpr int kFnc4Offset = 128;
// Codablock A row indicators: values below 21 number rows 2 to 22, the others open a symbol of value - 20 rows.
constexpr int kFirstCountValue = 21;
constexpr int kCountOffset = 20;
constexpr int kLastCode39Value = 42;

QvoCodablockState& State(QvoEngine& engine) { return QvoStacked(engine).codablock; }

struct RowIndicator {
  int row = 0;   // from 1
  int rows = 0;  // announced by row 1, else 0
};

// The third value of a row after its code-set choice.
std::optional<RowIndicator> ReadIndicator(int codeSet, int x) {
  // Set C has two runs: 0 to 42 open a symbol of 2 to 44 rows, 43 to 85 number rows 2 to 44. So 3
  // is row 1 of 5, and 45 is row 4.
  if (codeSet == code128::kCodeC) {
    if (x < 43) return RowIndicator{1, x + 2};
    if (x <= 85) return RowIndicator{x - 41, 0};
    return std::nullopt;
  }
  // Outside set C both meanings are split in two, with the seams at odd places: rows 6 and 7 come
  // from 15 and 26, counts 33 and 34 from 95 and 0.
  if (x < 11) return RowIndicator{1, 34 + x};
  if (x <= 15) return RowIndicator{x - 9, 0};
  if (x <= 25) return std::nullopt;  // not used by the symbology
  if (x <= 63) return RowIndicator{x - 19, 0};
  if (x <= 95) return RowIndicator{1, x - 62};
  return std::nullopt;
}

// Maps a check number to the Code 128 value that carries it.
constexpr int CheckAlphabet(int number) {
  if (number < 32) return number + 64;
  if (number < 48) return number - 32;
  // Skips values 16 to 25, which are the digits in sets A and B.
  return number - 22;
}
static_assert(CheckAlphabet(0) == 64 && CheckAlphabet(31) == 95 && CheckAlphabet(32) == 0 && CheckAlphabet(47) == 15 &&
              CheckAlphabet(48) == 26 && CheckAlphabet(85) == 63);

enum class Set { A, B, C };

// The joined rows as text, the check values left out; false when a value has no meaning.
struct Joined {
  size_t length = 0;
  bool fnc1First = false;
  bool endsInSetC = false;
  int check1 = 0, check2 = 0;
};

// Must run before Restart zeroes the row count and length it reads. A row starts afresh in the set
// its first value names; no shift or FNC4 carries over from the row before.
std::optional<Joined> JoinRows(QvoCodablockState& s) {
  Joined j;
  const auto out = std::span(s.text);
  // With the present sizes the limit is not reached: 44 rows of 63 data values, two digits each,
  // make 5544 of 6000 characters.
  const auto put = [&](int c) {
    if (j.length >= out.size()) return false;
    out[j.length++] = uint8_t(c);
    return true;
  };
  for (int row = 0; row < s.rows; ++row) {
    const auto values = std::span(s.rowValues).subspan(size_t(row * kCodablockMostRowValues), size_t(s.rowLength));
    const bool last = row == s.rows - 1;
    const size_t dataEnd = last ? values.size() - 2 : values.size();
    // The last row needs its set value and two check values. With a single value dataEnd has
    // wrapped around, so this return has to come before its first use.
    if (last && values.size() < 3) return std::nullopt;
    Set set = values[0] == code128::kCodeC ? Set::C : values[0] == code128::kCodeB ? Set::B : Set::A;
    std::optional<Set> shifted;
    int fnc4 = 0;
    for (size_t i = 1; i < dataEnd; ++i) {
      const int v = values[i];
      // A shift lasts for one value: it is taken here and cleared at once, while set keeps the
      // lasting choice.
      const Set current = shifted.value_or(set);
      shifted.reset();
      if (v == code128::kFnc1) {
        if (i == 1) j.fnc1First = true;
        if (!put(kFnc1Marker)) return std::nullopt;
      } else if (current == Set::C && v < 100) {
        // Has to precede the code-set tests: in set C, 99 is the digit pair "99", while in sets A
        // and B the same value switches to C.
        if (!put('0' + v / 10) || !put('0' + v % 10)) return std::nullopt;
      } else if (v == code128::kShift && current != Set::C) {
        shifted = current == Set::A ? Set::B : Set::A;
      } else if (v == code128::kCodeC) {
        set = Set::C;
      } else if (v == code128::kCodeB) {
        // The value that selects set B means FNC4 when set B is already active. Value 33 is then
        // 'A' (65) on its own and 193 after an FNC4.
        if (current == Set::B)
          fnc4 = kFnc4Offset;
        else
          set = Set::B;
      } else if (v == code128::kCodeB + 1) {
        if (current == Set::A)
          fnc4 = kFnc4Offset;
        else
          set = Set::A;
      } else if (v < 96) {
        // Set A has control characters where set B has lower case: value 73 gives 9, a tab, in A
        // and 105, 'i', in B.
        const int c = current == Set::B ? v + 32 : (v < 64 ? v + 32 : v - 64);
        if (!put(c + fnc4)) return std::nullopt;
        fnc4 = 0;
      } else if (v != code128::kFnc2 && v != code128::kFnc3) {
        return std::nullopt;
      }
    }
    if (last) {
      j.endsInSetC = set == Set::C;
      j.check1 = values[dataEnd];
      j.check2 = values[dataEnd + 1];
    }
  }
  return j;
}

// Leaves the text, complete and fnc1 alone, so a caller can clear the collection and still use the
// message just joined.
void Restart(QvoCodablockState& s) {
  s.owner = 0;
  s.rowsSeen.reset();
  s.rows = s.rowLength = s.lastRow = 0;
  s.collecting = false;
}

// Every row in: check the symbol and make it the result.
void Finish(QvoEngine& engine, QvoCodablockState& s, QvoSymbolResult& result) {
  const auto joined = JoinRows(s);
  Restart(s);
  result.kind = QvoResultKind::None;
  if (!joined) return;
  // Computed with the FNC1 markers still in the text, hence before the loop that drops or replaces
  // them.
  const auto checks = code128::CodablockCheckValues(ByteView(s.text.data(), joined->length));
  // In set C the carried value is the plain check number, otherwise it is already mapped. Number
  // 40 arrives as 40 in set C and as 8 elsewhere; both compare as 8.
  const auto carried = [&](int value) { return joined->endsInSetC ? CheckAlphabet(value) : value; };
  if (CheckAlphabet(checks.first) != carried(joined->check1) || CheckAlphabet(checks.second) != carried(joined->check2))
    return;
  size_t length = 0;
  // Rewrites the text in place, which works because length never passes i.
  for (size_t i = 0; i < joined->length; ++i) {
    const uint8_t c = s.text[i];
    if (c == kFnc1Marker && joined->fnc1First) {
      if (length == 0) continue;  // a leading FNC1 marks the message, it is no data
      s.text[length++] = kGroupSeparator;
    } else {
      s.text[length++] = c;
    }
  }
  s.fnc1 = joined->fnc1First;
  s.complete = true;
  result.kind = QvoResultKind::Decoded;
  result.dataForm = QvoDataForm::Text;
  result.data = s.text.data();
  result.dataLength = uint16_t(std::min<size_t>(length, 0xFFFF));
  result.direction = 1;
  result.symbology = kCodablockF;
  result.postCheck = QvoCodablockAccept;
  result.secondPostCheck = nullptr;
  result.reencoder = nullptr;
  result.reencoderWord = 0;
  result.formatter = nullptr;
  (void)engine;
}

}  // namespace

void QvoCodablockReset(QvoEngine& engine) {
  QvoCodablockState& s = State(engine);
  Restart(s);
  s.complete = false;
}

bool QvoCodablockFRow(QvoEngine& engine, QvoSymbolResult& result) {
  const QvoCode128State& code128 = QvoLinear(engine).code128;
  const auto values = std::span(code128.ordered).first(std::min<size_t>(code128.valueCount, code128.ordered.size()));
  if (values.size() < size_t(kRowOverhead + 1) || values[0] != code128::kStartA) return false;
  const int codeSet = values[1];
  if (codeSet != code128::kShift && codeSet != code128::kCodeC && codeSet != code128::kCodeB) return false;
  const auto indicator = ReadIndicator(codeSet, values[2]);
  if (!indicator || indicator->row > kCodablockMostRows) return false;

  QvoCodablockState& s = State(engine);
  // Counts the set value and the data. Ten values give 6: the set value and the data at 3 to 7,
  // without the row check and stop.
  const int length = int(values.size()) - kRowOverhead;
  if (length > kCodablockMostRowValues) return false;  // wider than the row store: not taken
  if (s.owner != kCodablockF) Restart(s);
  s.owner = kCodablockF;
  // Rows may come in before row 1, while the count is still unknown. A count, row number or length
  // that disagrees with what is known drops the collection.
  const bool otherCount = indicator->rows != 0 && s.rows != 0 && indicator->rows != s.rows;
  const bool beyond = s.rows != 0 && indicator->row > s.rows;
  const bool otherLength = s.collecting && length != s.rowLength;
  if (otherCount || beyond || otherLength) Restart(s);
  if (indicator->rows != 0) {
    if (indicator->rows > kCodablockMostRows) return false;
    s.rows = indicator->rows;
    // Rows read before row 1 may carry numbers above the count now known; left marked, they would
    // count towards completeness below.
    for (int row = s.rows; row < kCodablockMostRows; ++row) s.rowsSeen.reset(size_t(row));
  }
  s.collecting = true;
  s.complete = false;
  s.rowLength = length;
  result.kind = QvoResultKind::StackedRows;
  result.symbology = kCodablockF;
  const size_t slot = size_t(indicator->row - 1);
  const bool fresh = !s.rowsSeen.test(slot);
  // A row met again right after itself is not copied again; met after another row, it replaces the
  // stored values.
  if (indicator->row != s.lastRow || fresh) {
    const auto row = std::span(s.rowValues).subspan(slot * kCodablockMostRowValues, size_t(length));
    row[0] = uint8_t(codeSet);
    std::copy_n(values.begin() + 3, length - 1, row.begin() + 1);
    s.rowsSeen.set(slot);
    s.lastRow = indicator->row;
  }
  if (s.rows != 0 && int(s.rowsSeen.count()) == s.rows) {
    Finish(engine, s, result);
  } else if (fresh) {
    result.flags |= result_flag::kStackedRowTaken;
  }
  return true;
}

// Codablock A: Code 39 rows with the row indicator repeated behind the start and before the stop.
bool QvoCodablockARow(QvoEngine& engine, QvoSymbolResult& result) {
  if (!result.data || result.dataLength < 5) return false;
  std::array<uint8_t, kCodablockMostRowValues + kRowOverhead> text{};
  const size_t n = result.dataLength;
  if (n > text.size()) return false;
  // With a negative direction, result.data points at the first character in reading order and the
  // rest lie at lower addresses.
  for (size_t i = 0; i < n; ++i) text[i] = result.direction >= 0 ? result.data[i] : *(result.data - i);
  const int v = QvoCode39Value(text[1]);
  if (text[1] != text[n - 2] || v > kLastCode39Value) return false;
  // Value 3 is row 5, value 25 is row 1 of 5.
  const RowIndicator indicator = v < kFirstCountValue ? RowIndicator{v + 2, 0} : RowIndicator{1, v - kCountOffset};

  QvoCodablockState& s = State(engine);
  const int length = int(n) - kRowOverhead;
  if (s.owner != kCodablockA) Restart(s);
  const bool otherCount = indicator.rows != 0 && s.rows != 0 && indicator.rows != s.rows;
  const bool beyond = s.rows != 0 && indicator.row > s.rows;
  const bool otherLength = s.collecting && length != s.rowLength;
  if (otherCount || beyond || otherLength) Restart(s);
  s.owner = kCodablockA;
  if (indicator.rows != 0) s.rows = indicator.rows;
  s.collecting = true;
  s.complete = false;
  s.rowLength = length;
  result.kind = QvoResultKind::StackedRows;
  result.symbology = kCodablockA;
  const size_t slot = size_t(indicator.row - 1);
  const bool fresh = !s.rowsSeen.test(slot);
  if (indicator.row != s.lastRow || fresh) {
    std::copy_n(text.begin() + 2, length, s.rowValues.begin() + long(slot * kCodablockMostRowValues));
    s.rowsSeen.set(slot);
    s.lastRow = indicator.row;
  }
  if (s.rows == 0 || int(s.rowsSeen.count()) != s.rows) {
    if (fresh) result.flags |= result_flag::kStackedRowTaken;
    return true;
  }
  // Every row in: the two characters at the end check the values of all before them.
  size_t joined = 0;
  for (int row = 0; row < s.rows; ++row)
    for (int i = 0; i < s.rowLength; ++i) s.text[joined++] = s.rowValues[size_t(row * kCodablockMostRowValues + i)];
  // Cleared before the check, so a symbol that fails it is forgotten; the hook still returns true,
  // with no result.
  Restart(s);
  result.kind = QvoResultKind::None;
  if (joined < 3) return true;
  int sum = 0, weighted = 0;
  for (size_t i = 0; i + 2 < joined; ++i) {
    const int c = QvoCode39Value(s.text[i]);
    if (c > kLastCode39Value) return true;
    sum += c;
    weighted += int(i + 1) * c;
  }
  // Weights count from 1 for the first check and from 0 for the second, hence the subtracted sum.
  // "AB" (10, 11) gives 10 + 22 = 32, 'W', and 32 - 21 = 11, 'B', so the symbol holds "ABWB".
  if (weighted % code39::kCheckModulus != QvoCode39Value(s.text[joined - 2]) ||
      (weighted - sum) % code39::kCheckModulus != QvoCode39Value(s.text[joined - 1]))
    return true;
  s.complete = true;
  result.kind = QvoResultKind::Decoded;
  result.dataForm = QvoDataForm::Text;
  result.data = s.text.data();
  result.dataLength = uint16_t(joined - 2);
  result.direction = 1;
  result.symbology = kCodablockA;
  result.postCheck = QvoCodablockAccept;
  result.secondPostCheck = nullptr;
  result.reencoder = nullptr;
  result.reencoderWord = 0;
  result.formatter = nullptr;
  return true;
}

int QvoCode39Value(uint32_t character) {
  const auto at = code39::kAlphabet.find(char(character));
  return at == std::string_view::npos || at >= size_t(code39::kStartStop) ? code39::kStartStop : int(at);
}

// Adds the identifiers and refuses nothing. The modifier of a Code 128 symbol comes from the
// shared state, so this must run before another symbol is finished.
uint32_t QvoCodablockAccept(QvoEngine& engine, QvoSymbolResult& result) {
  const auto store = QvoModuleStore(engine, codablock_store::kGroup);
  result.aimCode = 'O';
  if (result.symbology == kCodablockA) {
    result.aimModifier = '6';
    // The identifier spans two bytes, its low six bits first. The default 0xA8 gives 168 >> 2 =
    // 42, '*', and the next byte adds 0 for the two high bits.
    result.codeIdentifier = uint8_t(store.Bits(0, 2, 6) | store.Bits(1, 0, 2) << 6);
    result.identifierExtra = QvoStoreCodeString(engine, codablock_store::kGroup, codablock_store::kACodeString.offset);
    return 1;
  }
  result.aimModifier = State(engine).fnc1 ? '5' : '4';
  result.codeIdentifier = uint8_t(store.Bits(1, 2, 6) | store.Bits(2, 0, 2) << 6);
  result.identifierExtra = QvoStoreCodeString(engine, codablock_store::kGroup, codablock_store::kFCodeString.offset);
  return 1;
}

}  // namespace kestro::qvo
