#include "decoders/qvo/linear/symbologies/plessey.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/linear/core/reencode.h"
#include "decoders/qvo/linear/symbologies/plessey_store.h"
#include "decoders/qvo/result/utilities.h"

namespace kestro::qvo {

namespace {

namespace store = plessey_store;

constexpr QvoLineSymbology kSymbology{.number = 22, .postCheck = QvoPlesseyAccept, .reencoder = QvoPlesseyReencode};

constexpr int kBits = 4;
constexpr int kElements = 2 * kBits;
constexpr std::string_view kHex = "0123456789ABCDEF";
constexpr uint8_t kNarrow = kQvoNarrowModules, kWide = kQvoWideModules;
constexpr int kUnitScale = kQvoUnitScale;

// A one bit is a wide bar and a narrow space; bits are sent lowest first. The start is the digit B; the stop is a
// wide bar and space, then the bits 0, 1, 1 (as the pairs 13, 11, 31 would be) and a wide terminating bar.
constexpr uint8_t kStartValue = 0xB;
constexpr std::array<uint8_t, 9> kStop{3, 3, 1, 3, 1, 1, 3, 1, 3};
// The alternative stop, accepted on request: its second bar (the one after the first wide space) is wide too.
constexpr std::array<uint8_t, 9> kAlternativeStop{3, 3, 1, 3, 3, 1, 3, 1, 3};
using StopPattern = std::array<uint8_t, kStop.size()>;

constexpr int kMostCharacters = 255;
constexpr int kClaimAfter = 4;
constexpr int kFewestCharacters = 5;
constexpr uint32_t kNearQuietZoneFactor = 3, kFarQuietZoneFactor = 3;
constexpr int kRetryReach = 4;  // digits back to find one whose bars and spaces both have both widths

uint32_t Get(const QvoEngine& engine, const GroupField& f) { return QvoStoreField(engine, store::kGroup, f); }
QvoLengthRule Lengths(const QvoEngine& engine) { return QvoStoreLengthRule(engine, store::kGroup, store::kLengths); }

// Module widths of one colour, in sixteenths of a line unit.
struct Units {
  uint32_t bar = 0, space = 0;
};

// Element k of a run read from `first` toward the line start; `barFirst` tells the colour of the first.
uint8_t Classify(const QvoLineElements& line, int first, int k, bool barFirst, const Units& units) {
  const bool bar = (k % 2 == 0) == barFirst;
  return QvoOneOrThreeModules(line.Width(first - k), bar ? units.bar : units.space);
}

// The units that make `count` elements from `first` the given module counts (in reading order).
Units UnitsFrom(const QvoLineElements& line, int first, std::span<const uint8_t> modules, bool barFirst) {
  uint32_t barWidth = 0, barModules = 0, spaceWidth = 0, spaceModules = 0;
  for (size_t k = 0; k < modules.size(); ++k) {
    const bool bar = (k % 2 == 0) == barFirst;
    (bar ? barWidth : spaceWidth) += line.Width(first - int(k));
    (bar ? barModules : spaceModules) += modules[k];
  }
  return {barModules ? barWidth * kUnitScale / barModules : 0,
          spaceModules ? spaceWidth * kUnitScale / spaceModules : 0};
}

// The module counts of a digit in reading order.
std::array<uint8_t, kElements> DigitModules(uint32_t value, bool backward) {
  std::array<uint8_t, kElements> m{};
  for (int bit = 0; bit < kBits; ++bit) {
    const bool one = value >> bit & 1;
    m[size_t(2 * bit)] = one ? kWide : kNarrow;
    m[size_t(2 * bit + 1)] = one ? kNarrow : kWide;
  }
  if (backward) std::reverse(m.begin(), m.end());
  return m;
}

// One digit at `first`: its value, or -1.
int ReadDigit(const QvoLineElements& line, int first, bool backward, const Units& units) {
  uint32_t value = 0;
  for (int bit = 0; bit < kBits; ++bit) {
    // Printed order: bar then space of each bit, bit 0 first. Read backwards: space then bar, bit 3 first.
    const int b = backward ? kBits - 1 - bit : bit;
    const int barAt = backward ? 2 * bit + 1 : 2 * bit, spaceAt = backward ? 2 * bit : 2 * bit + 1;
    const uint8_t bar = Classify(line, first, barAt, !backward, units);
    const uint8_t space = Classify(line, first, spaceAt, !backward, units);
    if (bar == 0 || space == 0 || bar == space) return -1;
    if (bar == kWide) value |= 1u << b;
  }
  return int(value);
}

bool MatchesRun(const QvoLineElements& line, int first, std::span<const uint8_t> modules, bool barFirst,
                const Units& units) {
  for (size_t k = 0; k < modules.size(); ++k)
    if (Classify(line, first, int(k), barFirst, units) != modules[k]) return false;
  return true;
}

// The stops the settings accept, as printed.
std::span<const StopPattern> AcceptedStops(bool alternative) {
  static constexpr std::array<StopPattern, 2> kStops{kStop, kAlternativeStop};
  return std::span(kStops).first(alternative ? 2 : 1);
}

// Whether a stop lies at `first`, read in printed order.
bool StopAt(const QvoLineElements& line, int first, std::span<const StopPattern> stops, const Units& units) {
  for (const StopPattern& stop : stops)
    if (MatchesRun(line, first, stop, true, units)) return true;
  return false;
}

// A stop met from its terminating bar: the units it gives, or none.
std::optional<Units> StopFromItsEnd(const QvoLineElements& line, int first, std::span<const StopPattern> stops) {
  for (StopPattern stop : stops) {
    std::reverse(stop.begin(), stop.end());
    const Units units = UnitsFrom(line, first, stop, true);
    if (MatchesRun(line, first, stop, true, units)) return units;
  }
  return std::nullopt;
}

// The limits again from the nearest earlier digit whose bars and spaces both show both widths.
bool QvoPlesseyRetryChar(const QvoLineElements& line, std::span<const uint8_t> digits, int at, bool backward,
                         Units& units) {
  const int count = int(digits.size());
  for (int back = 1; back <= kRetryReach && back <= count; ++back) {
    const uint8_t v = digits[size_t(count - back)];
    if (v == 0 || v == 0xF) continue;
    const auto m = DigitModules(v, backward);
    units = UnitsFrom(line, at + back * kElements, m, !backward);
    return true;
  }
  return false;
}

}  // namespace

void QvoPlesseySetup(QvoEngine& engine) {
  QvoLinearContext& linear = QvoLinear(engine);
  const uint32_t m = Lengths(engine).Minimum();
  constexpr uint32_t kShortMinimum = 43;
  linear.plessey.minElements = uint16_t(m >= 6 ? 8 * m + 19 : kShortMinimum);
  if (Get(engine, store::kEnabled)) QvoLowerMinElements(linear.reading.scan, linear.plessey.minElements);
}

void QvoPlesseyReset(QvoEngine&) {}

uint8_t QvoPlesseyDecode(QvoEngine& engine, QvoSymbolResult& result) {
  auto [linear, context, line, reader, q] = QvoOpenAttempt(engine);
  if (q + 2 < linear.plessey.minElements) return QvoLineFail(linear, QvoLineStatus::TooFew);
  if (line.Width(q + 1) < kNearQuietZoneFactor * line.Width(q - 1))
    return QvoLineFail(linear, QvoLineStatus::NearQuietZone);

  // The start as printed (the data then run forwards), or the stop from its terminating bar.
  const std::span<const StopPattern> stops = AcceptedStops(Get(engine, store::kAlternativeStop) != 0);
  bool backward = false;
  int at = q;
  const auto start = DigitModules(kStartValue, false);
  Units units = UnitsFrom(line, q, start, true);
  if (MatchesRun(line, q, start, true, units)) {
    at = q - kElements;
  } else {
    const std::optional<Units> fromStop = StopFromItsEnd(line, q, stops);
    if (!fromStop) return QvoLineFail(linear, QvoLineStatus::NoStartStop);
    units = *fromStop;
    backward = true;
    at = q - int(kStop.size());
  }

  std::span<uint8_t> out = linear.CharOutput();
  std::array<uint8_t, kMostCharacters> digits{};
  int count = 0;
  bool closed = false;
  while (count < kMostCharacters) {
    // The far end: read backwards, the start (then the quiet zone); forwards, the stop.
    if (!backward && StopAt(line, at, stops, units)) {
      at -= int(kStop.size());
      closed = true;
      break;
    }
    int v = ReadDigit(line, at, backward, units);
    if (v < 0) {
      Units retry;
      if (QvoPlesseyRetryChar(line, std::span(digits.data(), size_t(count)), at, backward, retry)) {
        v = ReadDigit(line, at, backward, retry);
        if (v >= 0) units = retry;
      }
    }
    if (v < 0) break;
    digits[size_t(count++)] = uint8_t(v);
    at -= kElements;
    if (backward && v == kStartValue && line.Width(at) * kUnitScale >= 5 * units.space) {
      closed = true;
      --count;  // the start is no data
      break;
    }
  }
  context.reader.charactersRead = uint16_t(count);
  const bool claim = count > kClaimAfter;
  if (!closed) return QvoLineFail(linear, QvoLineStatus::CharactersFailed, claim);
  if (count + 2 < kFewestCharacters || count < 3) return QvoLineFail(linear, QvoLineStatus::TooFew);
  const int quiet = at;
  if (line.Width(quiet) < kFarQuietZoneFactor * line.Width(quiet + 2)) {
    linear.lineStatus = QvoLineStatus::ShortFarQuietZone;
    result.confirmationCount = 0;
  }
  if (backward) std::reverse(digits.begin(), digits.begin() + count);
  for (int i = 0; i < count; ++i) out[size_t(i)] = uint8_t(kHex[digits[size_t(i)]]);
  if (!QvoPlesseyCheckOk(out.first(size_t(count)))) return QvoLineFail(linear, QvoLineStatus::CheckFailed, true);

  result.confirmationCount = 0;
  QvoSetLineResult(line, q, quiet, kSymbology, out.first(size_t(count)), result);
  // Only a text that keeps its check characters can be encoded again.
  if (!Get(engine, store::kTransmitCheck)) result.reencoder = nullptr;
  return 1;
}

bool QvoPlesseyCheckOk(std::span<const uint8_t> text) {
  constexpr int kCheckCharacters = 2;
  constexpr uint32_t kGenerator = 0x1E9;  // x^8 + x^7 + x^6 + x^5 + x^3 + 1
  constexpr std::string_view kNibbles = "084C2A6E195D3B7F";
  if (text.size() < kCheckCharacters + 1) return false;
  // The remainder of the data bits in sending order (each digit lowest bit first), times x^8.
  uint32_t remainder = 0;
  const size_t data = text.size() - kCheckCharacters;
  for (size_t i = 0; i < data; ++i) {
    const size_t v = kHex.find(char(text[i]));
    if (v == kHex.npos) continue;  // keeps its place but adds nothing
    for (int bit = 0; bit < kBits; ++bit) {
      const bool feedback = ((remainder >> 7 & 1) ^ (v >> bit & 1)) != 0;
      remainder = remainder << 1 & 0xFF;
      if (feedback) remainder ^= kGenerator & 0xFF;
    }
  }
  return text[data] == uint8_t(kNibbles[remainder >> 4 & 15]) && text[data + 1] == uint8_t(kNibbles[remainder & 15]);
}

uint32_t QvoPlesseyAccept(QvoEngine& engine, QvoSymbolResult& result) {
  if (!Lengths(engine).Allows(result.dataLength)) return 0;
  const bool transmit = Get(engine, store::kTransmitCheck);
  if (!transmit) result.dataLength = uint16_t(result.dataLength - 2);
  result.aimCode = transmit ? 'P' : 'X';
  result.aimModifier = '0';
  QvoSetStoreIdentifier(engine, store::kGroup, store::kCodeIdentifier, store::kCodeString, result);
  return 1;
}

bool QvoPlesseyReencode(QvoEngine&, const QvoSymbolResult& result, QvoWidthBuffer& widths, uint32_t) {
  if (!result.data) return false;
  const QvoTextView text = QvoTextView::Of(result);
  appendElement(widths, kQvoQuietZoneModules);
  for (const uint8_t m : DigitModules(kStartValue, false)) appendElement(widths, m);
  for (uint16_t i = 0; i < text.size(); ++i) {
    const size_t v = kHex.find(char(text[i]));
    if (v == kHex.npos) return false;
    for (const uint8_t m : DigitModules(uint32_t(v), false)) appendElement(widths, m);
  }
  for (const uint8_t m : kStop) appendElement(widths, m);
  return true;
}

}  // namespace kestro::qvo
