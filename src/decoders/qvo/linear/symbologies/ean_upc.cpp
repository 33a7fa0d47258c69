#include "decoders/qvo/linear/symbologies/ean_upc.h"

#include <algorithm>

#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/linear/core/reencode.h"
#include "decoders/qvo/linear/symbologies/ean_upc_store.h"
#include "decoders/symbology/linear/check_digit.h"
#include "decoders/symbology/linear/upc_ean.h"

namespace kestro::qvo {

namespace {

namespace store = ean_upc_store;

constexpr uint8_t kG = 0x40;  // a digit of the G set
constexpr int kDigitElements = 4, kDigitModules = 7;
constexpr int kTableSide = 16;
constexpr int kDigitsOffset = 6;  // bytes kept in front of the digits

// Module counts of a digit in reading order (two bits each, count - 1): the elements 0 and 2 choose the row, 1 and
// 3 the column. L digits as printed; G digits are their mirror images; R digits read like L ones.
constexpr std::array<uint8_t, kTableSide * kTableSide> BuildTable() {
  std::array<uint8_t, kTableSide * kTableSide> table{};
  for (auto& v : table) v = 255;
  for (int d = 0; d < 10; ++d) {
    const auto& p = upc::kSetA[size_t(d)];
    for (const bool g : {false, true}) {
      std::array<int, 4> e{};
      for (int i = 0; i < 4; ++i) e[size_t(i)] = p[size_t(g ? 3 - i : i)] - 1;
      const int row = e[0] << 2 | e[2], column = e[1] << 2 | e[3];
      table[size_t(row * kTableSide + column)] = uint8_t('0' + d + (g ? kG : 0));
    }
  }
  return table;
}
constexpr auto kTable = BuildTable();

bool Get(const QvoEngine& engine, const GroupField& f) {
  return QvoModuleStore(engine, store::kGroup).Bits(f.offset, f.firstBit, f.width) != 0;
}
uint8_t GetByte(const QvoEngine& engine, const GroupField& f) {
  return QvoModuleStore(engine, store::kGroup).Byte(f.offset);
}
bool CompositeOn(const QvoEngine& engine) { return QvoModuleStore(engine, 'V').Bit(0, 0); }

struct Read {
  QvoEngine& engine;
  QvoLinearContext& linear;
  QvoElementReader& reader;
  const QvoLineElements& line;
  int q = 0;  // the candidate: the first guard bar
  int retries = 0;
  bool ambiguous = false;

  std::span<uint8_t> Digits() { return reader.output.subspan(kDigitsOffset); }

  void SetUp() {
    reader = QvoElementReader{};
    reader.elementsPerCharacter = kDigitElements;
    reader.modulesPerCharacter = kDigitModules;
    reader.mode = reader_mode::kUnitPerCharacter | reader_mode::kCorrectionPerCharacter | reader_mode::kAdaptive |
                  reader_mode::kMeasuredSign | reader_mode::kBarByteFirst;
    reader.values = kTable;
    reader.valueColumns = kTableSide;
    reader.output = linear.CharOutput();
    reader.outputAt = kDigitsOffset;
  }

  // `count` elements from `at` as module counts; each of the first `single` must be one module.
  bool Singles(int at, int count, int single, bool negated) {
    const int saved = reader.current;
    const uint16_t n = reader.elementsPerCharacter;
    const int32_t correction = reader.correction;
    reader.current = at;
    reader.elementsPerCharacter = uint16_t(count);
    if (negated) reader.correction = -correction;
    const uint16_t pattern = QvoClassifyModules(linear.reading);
    reader.elementsPerCharacter = n;
    reader.correction = correction;
    reader.current = saved;
    if (pattern == 0xFFFF) return false;
    // Bars in the high byte, spaces in the low one, the first element of each at the highest pair.
    for (int k = 0; k < single; ++k) {
      const int pair = k / 2;
      const int shift = reader.BackwardData() ? 2 * pair : count - 2 - 2 * pair;
      const uint8_t byte = reader.BackwardData() ? uint8_t(k % 2 == 0 ? pattern : pattern >> 8)
                                                 : uint8_t(k % 2 == 0 ? pattern >> 8 : pattern);
      if ((byte >> shift & 3) != 0) return false;
    }
    return true;
  }

  // Up to `count` digits with one retry: the unit from the last two digits, then one digit without adaptation.
  int Digits(int count, bool& retried) {
    int read = 0;
    while (read < count) {
      const uint16_t before = reader.charactersRead;
      if (QvoReadModuleCharacters(linear.reading, uint32_t(count - read))) {
        read += reader.charactersRead - before;
        break;
      }
      read += reader.charactersRead - before;
      if (retried || read < 2) return read;
      retried = true;
      ++retries;
      uint32_t sum = 0;
      for (int k = 1; k <= 2 * kDigitElements; ++k) sum += line.Width(reader.current + k);
      const uint16_t unit = reader.unit;
      reader.unit = uint16_t((8 * sum + 2 * kDigitModules) / (4 * kDigitModules));
      const uint8_t mode = reader.mode;
      reader.mode &=
          uint8_t(~(reader_mode::kAdaptive | reader_mode::kUnitPerCharacter | reader_mode::kCorrectionPerCharacter));
      const uint16_t again = reader.charactersRead;
      const bool one = QvoReadModuleCharacters(linear.reading, 1) != 0;
      reader.mode = mode;
      if (!one) {
        reader.unit = unit;
        return read;
      }
      read += reader.charactersRead - again;
    }
    return read;
  }
};

uint8_t Failed(QvoLinearContext& linear, QvoSymbolResult& result, int digits) {
  linear.lineStatus = QvoLineStatus::CharactersFailed;
  constexpr int kClaimAfter = 5;
  if (digits > kClaimAfter) return 1;
  result.formatter = nullptr;
  result.secondPostCheck = nullptr;
  result.postCheck = nullptr;
  return 0;
}

// Digits in printed order with their parity bits (set for G), from the reader's output.
struct Printed {
  std::array<uint8_t, 13> digits{};
  uint32_t gBits = 0;  // first digit highest
  int count = 0;
};

Printed InPrintedOrder(std::span<const uint8_t> read, bool backward) {
  Printed p;
  p.count = int(read.size());
  for (int i = 0; i < p.count; ++i) {
    const uint8_t c = read[size_t(backward ? p.count - 1 - i : i)];
    p.digits[size_t(i)] = uint8_t(c & ~kG);
    p.gBits = p.gBits << 1 | (c & kG ? 1u : 0u);
  }
  return p;
}

bool EnabledOrComposite(const QvoEngine& engine, const GroupField& f) { return Get(engine, f) || CompositeOn(engine); }

// Writes the digits in printed order as the result's data.
void Deliver(QvoLinearContext& linear, QvoSymbolResult& result, const Printed& p, int count, uint8_t symbology) {
  const std::span<uint8_t> out = linear.CharOutput().subspan(kDigitsOffset);
  std::copy_n(p.digits.begin(), count, out.begin());
  result.data = out.data();
  result.dataLength = uint16_t(count);
  result.direction = 1;
  result.symbology = symbology;
}

bool FinishUpcE(QvoEngine& engine, QvoLinearContext& linear, QvoSymbolResult& result, const Printed& p) {
  if (std::popcount(p.gBits) != 3) return false;
  // The parity word with its bits set for set A digits.
  const unsigned parity = ~p.gBits & 0x3F;
  const bool systemOne = parity & 0x20;
  if (systemOne && !Get(engine, store::kUpcESystemOne)) return false;
  const auto complete = upc::CompleteUpcE(std::span<const uint8_t, 6>(p.digits.data(), 6), parity);
  if (!complete) return false;
  Printed full;
  std::copy(complete->begin(), complete->end(), full.digits.begin());
  Deliver(linear, result, full, 8, ean_id::kUpcE);
  return true;
}

}  // namespace

void QvoEanUpcSetup(QvoEngine& engine) {
  QvoLinearContext& linear = QvoLinear(engine);
  uint16_t m = 1;
  if (Get(engine, store::kUpcE) || CompositeOn(engine))
    m = 34;
  else if (Get(engine, store::kEan8))
    m = 44;
  else if (Get(engine, store::kEan13) || Get(engine, store::kUpcA))
    m = 57;
  linear.eanUpc.minElements = m;
  if (QvoModuleStore(engine, store::kGroup).Bits(0, 0, 4) != 0 || CompositeOn(engine))
    QvoLowerMinElements(linear.reading.scan, m);
}

void QvoEanUpcReset(QvoEngine&) {}

bool QvoEanUpcDisabled(const QvoEngine& engine, uint32_t symbology) {
  const uint32_t family = (symbology - 1) % 4;
  const GroupField* enables[] = {&store::kEan13, &store::kEan8, &store::kUpcA, &store::kUpcE};
  return symbology >= 1 && symbology <= 12 && !Get(engine, *enables[family]);
}

bool QvoUpcEExpand(std::span<uint8_t, 13> out, std::span<const uint8_t, 8> upcE) {
  upc::UpcEDigits digits;
  std::copy(upcE.begin(), upcE.end(), digits.begin());
  const upc::UpcADigits a = upc::ExpandUpcE(digits);
  out[0] = '0';
  std::copy(a.begin(), a.end(), out.begin() + 1);
  return EndsWithMod10Check(ByteView(a.data(), a.size()));
}

namespace {

bool AddOnStep(QvoEngine& engine, QvoLinearContext& linear, QvoSymbolResult& result, int endElement, bool backward);

// A UPC-E met from its six-element end guard; its add-on lies behind the start of the read.
uint8_t ReverseUpcE(QvoEngine& engine, QvoLinearContext& linear, QvoSymbolResult& result) {
  if (!EnabledOrComposite(engine, store::kUpcE)) return Failed(linear, result, 0);
  Read r{engine, linear, linear.reading.reader, linear.reading.line, linear.reading.scan.current};
  r.SetUp();
  const int q = r.q;
  constexpr int kEndGuard = 6, kStartGuard = 3;
  linear.lineStatus = QvoLineStatus::Decoded;
  r.reader.mode |= reader_mode::kFirstReadLowest;
  r.reader.current = q - kEndGuard;
  if (!QvoReadModuleCharacters(linear.reading, 1)) {
    linear.lineStatus = QvoLineStatus::NoStartStop;
    return Failed(linear, result, 0);
  }
  // Both guards begin with a bar, as the digits do when met from this end: the digit's spread applies unchanged.
  if (!r.Singles(q, kEndGuard, kEndGuard, false)) {
    linear.lineStatus = QvoLineStatus::ClosingPattern;
    return Failed(linear, result, 0);
  }
  r.reader.outputAt = kDigitsOffset;
  r.reader.charactersRead = 0;
  r.reader.current = q - kEndGuard;
  bool retried = false;
  const int digits = r.Digits(6, retried);
  if (digits != 6) return Failed(linear, result, digits);
  const int beyond = r.reader.current - kStartGuard;
  // The start guard's bar and space are single modules.
  if (!r.Singles(r.reader.current, 2, 2, false)) return Failed(linear, result, digits);
  if (beyond < 0) {
    linear.lineStatus = QvoLineStatus::FarQuietZone;
    return Failed(linear, result, digits);
  }
  if (r.line.Width(beyond) < 4 * r.line.Width(beyond + 2)) {
    linear.lineStatus = QvoLineStatus::ShortFarQuietZone;
    result.confirmationCount = 0;
  }
  const Printed p = InPrintedOrder(std::span<const uint8_t>(&r.reader.output[kDigitsOffset], 6), true);
  if (!FinishUpcE(engine, linear, result, p)) {
    linear.lineStatus = QvoLineStatus::CheckFailed;
    return 1;
  }
  result.geometry.corners[0].x = r.line.Position(q);
  result.geometry.corners[1].x = r.line.Position(beyond);
  result.moduleWidth = 51;
  if (!AddOnStep(engine, linear, result, q, true)) return Failed(linear, result, digits);
  return 1;
}

}  // namespace

namespace {

constexpr int kAddOnDigitsAt = kDigitsOffset + 13;  // behind the main digits in the character buffer

// The two- or five-digit add-on beyond the main symbol's right end, read in printed order from its gap. Answers the
// digits read (0 when none started), and whether they checked.
struct AddOnRead {
  int digits = 0;
  bool ok = false;
  std::array<uint8_t, 5> text{};
};

AddOnRead ReadAddOn(QvoEngine& engine, QvoLinearContext& linear, int gap, bool required) {
  AddOnRead out;
  const bool two = Get(engine, store::kAddOn2), five = Get(engine, store::kAddOn5);
  const int least = !required ? 5 : (two ? 11 : 29);
  if (gap < least) return out;
  Read r{engine, linear, linear.reading.reader, linear.reading.line, gap};
  r.SetUp();
  r.reader.outputAt = kAddOnDigitsAt;
  r.reader.current = gap - 4;
  if (!QvoReadModuleCharacters(linear.reading, 1)) return out;
  // The add-on's start guard: a bar and a space of one module and a bar of two.
  const int32_t correction = r.reader.correction;
  r.reader.correction = -correction;
  r.reader.current = gap - 1;
  const uint16_t guard = QvoClassifyModules(linear.reading);
  r.reader.correction = correction;
  constexpr uint16_t kGuardBars = 0b0001, kGuardSpace = 0b00;  // counts - 1 of bar 1 and bar 3; of space 2
  if (guard == 0xFFFF || (guard >> 8 & 0xF) != kGuardBars || ((guard & 0xF) >> 2) != kGuardSpace) return out;
  r.reader.outputAt = kAddOnDigitsAt;
  r.reader.charactersRead = 0;
  r.reader.current = gap - 4;
  uint32_t gBits = 0;
  for (int k = 0; k < 5; ++k) {
    if (k > 0) {
      // A later digit takes the unit and ink spread of the one before it, across their delineator, as a symbol's
      // digits do: one of another width is no digit, and a line that ends inside a five-digit add-on does not
      // leave two digits that pass for a short one.
      const int at = r.reader.current;
      r.reader.current = at + kDigitElements + 2;
      QvoDeriveModuleUnit(linear.reading);
      r.reader.current = at;
      r.reader.mode &= uint8_t(~reader_mode::kAdaptive);
    }
    if (r.reader.current - 3 < 0 || !QvoReadModuleCharacters(linear.reading, 1)) break;
    const uint8_t c = r.reader.output[size_t(kAddOnDigitsAt + k)];
    out.text[size_t(k)] = uint8_t(c & ~kG);
    gBits = gBits << 1 | (c & kG ? 1u : 0u);
    out.digits = k + 1;
    // Three more digits with their delineators must fit before the line ends.
    constexpr int kThreeMore = 3 * (kDigitElements + 2);
    if (k == 1 && (r.reader.current < kThreeMore || !r.Singles(r.reader.current, 2, 2, false))) break;
    if (k < 4) {
      if (!r.Singles(r.reader.current, 2, 2, false)) break;
      r.reader.current -= 2;
    }
  }
  if (out.digits == 2 && two) {
    const int last = r.reader.current + 1;  // the last element of the second digit
    const bool quiet = r.line.Width(r.reader.current) >= 2 * r.line.Width(last);
    const int value = 2 * (out.text[0] - '0') + (out.text[1] - '0');
    out.ok = quiet && int(gBits) == value % 4;
  } else if (out.digits == 5 && five) {
    const auto d = [&](int k) { return out.text[size_t(k)] - '0'; };
    const int c = (3 * (d(0) + d(2) + d(4)) + 9 * (d(1) + d(3))) % 10;
    out.ok = (~gBits & 0x1F) == upc::kAddOn5Parities[size_t(c)];
  }
  return out;
}

// The add-on step after a main read; false when the read must fail.
bool AddOnStep(QvoEngine& engine, QvoLinearContext& linear, QvoSymbolResult& result, int endElement, bool backward) {
  if (linear.lineStatus == QvoLineStatus::CheckFailed) return true;
  const bool two = Get(engine, store::kAddOn2), five = Get(engine, store::kAddOn5);
  const auto starts = [&](std::string_view prefix) {
    return result.symbology == ean_id::kEan13 && result.dataLength >= 3 &&
           std::equal(prefix.begin(), prefix.end(), result.data);
  };
  const bool required = Get(engine, store::kAddOnRequired) || ((starts("379") || starts("378")) && five);
  AddOnRead addOn;
  const bool sought = (two || five) && !Get(engine, store::kFourteenDigits);
  if (sought) {
    QvoLineElements& line = linear.reading.line;
    if (!backward) {
      addOn = ReadAddOn(engine, linear, endElement - 1, required);
    } else {
      // Beyond the candidate toward the line end: read on a reversed copy, its gap on top.
      auto& reversed = linear.shiftedWidths;
      const int from = linear.reading.scan.current + 1;
      const int n = std::min<int>(line.Count() - from, int(reversed.size()));
      for (int i = 0; i < n; ++i) reversed[size_t(i)] = line.Width(line.Count() - 1 - i);
      const QvoLineElements saved = line;
      line.widths = std::span<const uint16_t>(reversed.data(), size_t(std::max(n, 0)));
      addOn = ReadAddOn(engine, linear, n - 1, required);
      line = saved;
    }
  }
  if (addOn.ok) {
    std::copy_n(addOn.text.begin(), addOn.digits, result.data + result.dataLength);
    result.dataLength = uint16_t(result.dataLength + addOn.digits);
    result.symbology = uint8_t(result.symbology + (addOn.digits == 2 ? ean_id::kAddOn2 : ean_id::kAddOn5));
    result.reencoder = [](QvoEngine&, const QvoSymbolResult& r, QvoWidthBuffer& widths, uint32_t) {
      if (!r.data) return false;
      return reencodeUpcEanAddOn({r.data, r.dataLength, r.symbology, r.direction}, widths);
    };
    linear.lineStatus = QvoLineStatus::Decoded;
    return true;
  }
  if (addOn.digits == 0 && !required) {
    // Only a read that might have missed its optional add-on waits for more reads; without add-ons there is none.
    if (sought) result.confirmationCount = GetByte(engine, store::kAddOnHold);
    return true;
  }
  linear.lineStatus = QvoLineStatus::CharactersFailed;
  return false;
}

}  // namespace

uint8_t QvoEanUpcDecode(QvoEngine& engine, QvoSymbolResult& result) {
  QvoLinearContext& linear = QvoLinear(engine);
  linear.eanUpc.upcEConverted = false;
  linear.lineStatus = QvoLineStatus::Decoded;
  Read r{engine, linear, linear.reading.reader, linear.reading.line, linear.reading.scan.current};
  r.SetUp();
  result.confirmationCount = 0;
  result.secondPostCheck = QvoEanUpcFormat;
  result.reencoder = QvoEanUpcReencode;
  const int q = r.q;
  if (q + 1 < linear.eanUpc.minElements || r.line.Width(q + 1) < 3 * r.line.Width(q - 1))
    return Failed(linear, result, 0);

  // One digit first, for the unit and the ink spread; then the start guard with the spread of a bar.
  r.reader.current = q - 3;
  if (!QvoReadModuleCharacters(linear.reading, 1)) return ReverseUpcE(engine, linear, result);
  const bool firstIsG = r.reader.output[kDigitsOffset] & kG;
  if (!r.Singles(q, 4, 3, true)) return ReverseUpcE(engine, linear, result);
  r.reader.outputAt = kDigitsOffset;
  r.reader.charactersRead = 0;
  if (firstIsG) r.reader.mode |= reader_mode::kFirstReadLowest;  // read from the symbol's right end
  r.reader.current = q - 3;

  bool retriedLeft = false, retriedRight = false;
  const int left = r.Digits(6, retriedLeft);
  const bool ean8 = left == 4;
  if (left != 6 && !ean8) return ReverseUpcE(engine, linear, result);
  if (!r.Singles(r.reader.current, 6, 5, false)) return ReverseUpcE(engine, linear, result);
  const int inFront = q + 1;
  const bool backward = r.reader.BackwardData();
  const auto read = [&](int n) { return std::span<const uint8_t>(&r.reader.output[kDigitsOffset], size_t(n)); };
  const auto upcE = [&]() -> uint8_t {
    if (!EnabledOrComposite(engine, store::kUpcE)) return Failed(linear, result, left);
    // Read from its start: the digits are in printed order; a first digit of set G made the reader mirror every
    // digit, which swaps the parity of all six.
    // Its end guard ends in two single modules and a quiet zone of four times its last bar.
    const int guard = r.reader.current;
    if (!r.Singles(guard - 4, 2, 2, false) || r.line.Width(guard - 6) < 4 * r.line.Width(guard - 5))
      return Failed(linear, result, left);
    Printed p = InPrintedOrder(read(6), false);
    if (backward) p.gBits ^= 0x3F;
    if (!FinishUpcE(engine, linear, result, p)) {
      linear.lineStatus = QvoLineStatus::CheckFailed;
      return 1;
    }
    const int end = r.reader.current - 5;
    result.geometry.corners[0].x = r.line.Position(q);
    result.geometry.corners[1].x = r.line.Position(end);
    result.moduleWidth = 51;
    if (!AddOnStep(engine, linear, result, end, false)) return Failed(linear, result, 6);
    return 1;
  };
  if (inFront < 56) {
    if (left == 6) return upcE();
    if (inFront < 43) return ReverseUpcE(engine, linear, result);
  }
  r.reader.current -= 5;  // past the centre guard
  const int rightWanted = ean8 ? 4 : 6;
  const int right = r.Digits(rightWanted, retriedRight);
  if (right == 0 && left == 6) {
    r.reader.current += 5;
    return upcE();
  }
  if (right != rightWanted || (retriedLeft && retriedRight)) {
    if (ean8) return ReverseUpcE(engine, linear, result);
    return Failed(linear, result, left + right);
  }
  // A digit read only at its second attempt leaves the read to be confirmed by one more.
  if (retriedLeft || retriedRight || r.reader.retries != 0) {
    linear.lineStatus = QvoLineStatus::ShortFarQuietZone;
    result.confirmationCount = 0;
  }
  // The end guard: a bar and a space of one module, then its last bar.
  if (!r.Singles(r.reader.current, 2, 2, true) && !r.Singles(r.reader.current, 2, 2, false))
    return Failed(linear, result, left + right);
  const int end = r.reader.current - 2;
  if (ean8 && r.line.Width(end - 1) < 4 * r.line.Width(end + 1)) return Failed(linear, result, left + right);
  result.geometry.corners[0].x = r.line.Position(q);
  result.geometry.corners[1].x = r.line.Position(end - 1);

  const int count = left + right;
  const Printed p = InPrintedOrder(read(count), backward);
  Printed digits;
  uint8_t symbology = ean_id::kEan8;
  const uint32_t rightHalf = p.gBits & ((1u << right) - 1);
  if (rightHalf != 0) return Failed(linear, result, count);
  if (ean8) {
    if (p.gBits != 0 || !EnabledOrComposite(engine, store::kEan8)) return Failed(linear, result, count);
    digits = p;
  } else {
    const unsigned parity = ~(p.gBits >> 6) & 0x3F;  // set A digits of the left half
    const auto lead = upc::Ean13LeadingDigit(parity);
    if (!lead) return Failed(linear, result, count);
    digits.digits[0] = *lead;
    std::copy_n(p.digits.begin(), 12, digits.digits.begin() + 1);
    symbology = *lead == '0' ? ean_id::kUpcA : ean_id::kEan13;
    if (!EnabledOrComposite(engine, symbology == ean_id::kUpcA ? store::kUpcA : store::kEan13))
      return Failed(linear, result, count);
  }
  const int length = ean8 ? 8 : 13;
  if (!EndsWithMod10Check(ByteView(digits.digits.data(), size_t(length)))) {
    linear.lineStatus = QvoLineStatus::CheckFailed;
    return 1;
  }
  Deliver(linear, result, digits, length, symbology);
  result.moduleWidth = ean8 ? 67 : 95;
  if (!AddOnStep(engine, linear, result, end, backward)) return Failed(linear, result, count);
  if (QvoEanUpcDisabled(engine, result.symbology)) result.flags |= result_flag::kNotEnabledVariant;
  return 1;
}

uint32_t QvoEanUpcFormat(QvoEngine& engine, QvoSymbolResult& result) {
  QvoLinearContext& linear = QvoLinear(engine);
  if (!result.data) return 0;
  const bool fourteen = Get(engine, store::kFourteenDigits);
  std::span<uint8_t> out = linear.CharOutput().subspan(kDigitsOffset);
  std::array<uint8_t, 20> text{};
  // An add-on is set apart while the main part is converted.
  const size_t addOn = result.symbology > ean_id::kUpcE + ean_id::kAddOn2 ? 5
                       : result.symbology > ean_id::kUpcE                 ? 2
                                                                          : 0;
  size_t n = std::min<size_t>(result.dataLength, text.size());
  std::array<uint8_t, 5> addOnText{};
  if (addOn > n) return 0;
  n -= addOn;
  std::copy_n(result.data + n, addOn, addOnText.begin());
  std::copy_n(result.data, n, text.begin());
  uint8_t symbology = uint8_t(result.symbology - (addOn == 5 ? ean_id::kAddOn5 : addOn == 2 ? ean_id::kAddOn2 : 0));
  if (symbology == ean_id::kEan8 && (Get(engine, store::kEan8AsEan13) || fourteen)) {
    std::copy_backward(text.begin(), text.begin() + n, text.begin() + n + 5);
    std::fill_n(text.begin(), 5, '0');
    n += 5;
    symbology = ean_id::kEan13;
  }
  if (symbology == ean_id::kUpcE && !linear.eanUpc.upcEConverted && (Get(engine, store::kUpcEAsUpcA) || fourteen)) {
    std::array<uint8_t, 13> a{};
    if (!QvoUpcEExpand(a, std::span<const uint8_t, 8>(text.data(), 8))) return 0;
    std::copy(a.begin(), a.end(), text.begin());
    n = 13;
    symbology = ean_id::kUpcA;
    linear.eanUpc.upcEConverted = true;
  }
  bool book = false;
  if (symbology == ean_id::kEan13 && !fourteen) {
    const auto starts = [&](std::string_view prefix) { return std::equal(prefix.begin(), prefix.end(), text.begin()); };
    const auto isbnCheck = [&](size_t from) {
      int sum = 0;
      for (size_t i = 0; i < 9; ++i) sum += (text[from + i] - '0') * int(10 - i);
      text[from + 9] = uint8_t("0X987654321"[sum % 11]);
    };
    if (Get(engine, store::kIsbn) && (starts("978") || starts("979")) && !starts("9790")) {
      std::copy(text.begin() + 3, text.begin() + n, text.begin());
      n -= 3;
      isbnCheck(0);
      symbology = ean_id::kIsbn;
      book = true;
    } else if (Get(engine, store::kIsmn) && starts("9790")) {
      std::copy(text.begin() + 3, text.begin() + n, text.begin());
      n -= 3;
      text[0] = 'M';
      symbology = ean_id::kIsmn;
      book = true;
    } else if (Get(engine, store::kIssn) && starts("977")) {
      std::copy(text.begin() + 3, text.begin() + n, text.begin());
      n -= 3;
      isbnCheck(0);
      symbology = ean_id::kIssn;
      book = true;
    }
  }
  bool asEan13 = false;
  if (symbology == ean_id::kUpcA && (Get(engine, store::kUpcAAsEan13) || fourteen)) {
    if (n == 12) {
      std::copy_backward(text.begin(), text.begin() + n, text.begin() + n + 1);
      text[0] = '0';
      n = 13;
    }
    symbology = ean_id::kEan13;
    asEan13 = true;
  }
  if (fourteen && symbology == ean_id::kEan13) {
    std::copy_backward(text.begin(), text.begin() + n, text.begin() + n + 1);
    text[0] = '0';
    ++n;
  }
  // Check digits and number systems as the settings send them.
  size_t begin = 0;
  if (!fourteen && !book) {
    const auto drop = [&](const GroupField& keep) {
      if (!Get(engine, keep) && n > begin) --n;
    };
    if (symbology == ean_id::kEan13) drop(asEan13 ? store::kUpcACheck : store::kEan13Check);
    if (symbology == ean_id::kEan8) drop(store::kEan8Check);
    if (symbology == ean_id::kUpcE) {
      if (!Get(engine, store::kUpcESystem)) begin = 1;
      drop(store::kUpcECheck);
    }
    if (symbology == ean_id::kUpcA) {
      if (n == 13) begin = 1;
      if (!Get(engine, store::kUpcASystem)) ++begin;
      drop(store::kUpcACheck);
    }
  } else if (symbology == ean_id::kUpcA && n == 13) {
    begin = 1;
  }
  std::copy(text.begin() + begin, text.begin() + n, out.begin());
  const size_t kept = book ? 0 : addOn;
  std::copy_n(addOnText.begin(), kept, out.begin() + (n - begin));
  result.data = out.data();
  result.dataLength = uint16_t(n - begin + kept);
  result.direction = 1;
  const uint8_t base = symbology;
  result.symbology = uint8_t(symbology + (kept == 5 ? ean_id::kAddOn5 : kept == 2 ? ean_id::kAddOn2 : 0));
  const size_t length = result.dataLength;
  uint8_t aim = 'E', modifier = '0';
  if (kept != 0) {
    constexpr size_t kWithTwo = 15, kWithFive = 18;
    const bool standard = base != ean_id::kEan8 && length == (kept == 2 ? kWithTwo : kWithFive);
    aim = standard ? 'E' : 'X';
    modifier = standard ? '3' : '0';
  } else if (book || (symbology == ean_id::kEan8 && length != 8) || (symbology != ean_id::kEan8 && length != 13)) {
    aim = 'X';
  } else if (symbology == ean_id::kEan8) {
    modifier = '4';
  }
  result.aimCode = aim;
  result.aimModifier = modifier;
  const bool upcAFamily = symbology == ean_id::kUpcA;
  const GroupField& id = symbology == ean_id::kEan8   ? store::kEan8Identifier
                         : symbology == ean_id::kUpcE ? store::kUpcEIdentifier
                         : upcAFamily                 ? store::kUpcAIdentifier
                                                      : store::kEan13Identifier;
  const GroupField& string = symbology == ean_id::kEan8   ? store::kEan8String
                             : symbology == ean_id::kUpcE ? store::kUpcEString
                             : upcAFamily                 ? store::kUpcAString
                                                          : store::kEan13String;
  result.codeIdentifier = GetByte(engine, id);
  result.identifierExtra = QvoStoreCodeString(engine, store::kGroup, string.offset);
  return 1;
}

bool QvoEanUpcReencode(QvoEngine&, const QvoSymbolResult& result, QvoWidthBuffer& widths, uint32_t) {
  if (!result.data) return false;
  const QvoReencodeSource source{result.data, result.dataLength, result.symbology, result.direction};
  return result.symbology > ean_id::kUpcE ? reencodeUpcEanAddOn(source, widths) : reencodeUpcEan(source, widths);
}

std::span<const uint8_t> QvoEanUpcValueTable() { return kTable; }

bool QvoEanUpcDeliverDigits(QvoEngine& engine, QvoSymbolResult& result, std::span<const uint8_t> digits) {
  QvoLinearContext& linear = QvoLinear(engine);
  const Printed p = InPrintedOrder(digits, false);
  if (p.count == 6) return EnabledOrComposite(engine, store::kUpcE) && FinishUpcE(engine, linear, result, p);
  Printed checked = p;
  uint8_t symbology = ean_id::kEan8;
  if (p.count == 8) {
    if (p.gBits != 0 || !EnabledOrComposite(engine, store::kEan8)) return false;
  } else if (p.count == 12) {
    if ((p.gBits & 0x3F) != 0) return false;  // the right half is all set C
    const auto lead = upc::Ean13LeadingDigit(~(p.gBits >> 6) & 0x3F);
    if (!lead) return false;
    checked.digits[0] = *lead;
    std::copy_n(p.digits.begin(), 12, checked.digits.begin() + 1);
    checked.count = 13;
    symbology = *lead == '0' ? ean_id::kUpcA : ean_id::kEan13;
    if (!EnabledOrComposite(engine, symbology == ean_id::kUpcA ? store::kUpcA : store::kEan13)) return false;
  } else {
    return false;
  }
  if (!EndsWithMod10Check(ByteView(checked.digits.data(), size_t(checked.count)))) return false;
  Deliver(linear, result, checked, checked.count, symbology);
  result.moduleWidth = checked.count == 8 ? 67 : 95;
  if (QvoEanUpcDisabled(engine, result.symbology)) result.flags |= result_flag::kNotEnabledVariant;
  return true;
}

bool QvoEanUpcAppendAddOn(QvoEngine& engine, QvoSymbolResult& result, std::span<const uint8_t> digits) {
  const Printed p = InPrintedOrder(digits, false);
  const bool two = p.count == 2 && Get(engine, store::kAddOn2), five = p.count == 5 && Get(engine, store::kAddOn5);
  constexpr int kLongestMain = 13;
  if ((!two && !five) || !result.data || result.dataLength > kLongestMain) return false;
  const unsigned parity = ~p.gBits & ((1u << p.count) - 1);  // set A digits
  if (parity != upc::AddOnParity(ByteView(p.digits.data(), size_t(p.count)))) return false;
  std::copy_n(p.digits.begin(), p.count, result.data + result.dataLength);
  result.dataLength = uint16_t(result.dataLength + p.count);
  result.symbology = uint8_t(result.symbology + (two ? ean_id::kAddOn2 : ean_id::kAddOn5));
  return true;
}

}  // namespace kestro::qvo
