#include "decoders/qvo/linear/symbologies/telepen.h"

#include <algorithm>
#include <string_view>

#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/linear/symbologies/telepen_store.h"
#include "decoders/symbology/linear/telepen.h"

namespace kestro::qvo {

namespace {

namespace store = telepen_store;

constexpr int kModules = telepen::kCharacterModules;
constexpr int kMostElements = 16;
constexpr uint8_t kStart = '_', kStop = 'z';
constexpr uint8_t kInvalid = 255;
constexpr uint8_t kNarrow = 1, kWide = 3;
constexpr int kUnitScale = 16;  // module widths are kept in sixteenths of a line unit
constexpr int kMostCharacters = 255;
constexpr int kClaimAfter = 5;
constexpr uint32_t kQuietZoneFactor = 4;
// The start character as it is printed, and the stop met from its terminating bar: its last space is the quiet
// zone, so one element and one module fewer are seen.
constexpr std::array<uint8_t, 12> kStartModules{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3, 3};
constexpr int kStopSeenElements = 11;

uint32_t Get(const QvoEngine& engine, const GroupField& f) { return QvoStoreField(engine, store::kGroup, f); }
QvoLengthRule Lengths(const QvoEngine& engine) { return QvoStoreLengthRule(engine, store::kGroup, store::kLengths); }

// One or three modules; 0 for an element that is neither.
uint8_t ModulesOf(uint32_t width, uint32_t unit) {
  const uint32_t w = width * kUnitScale;
  if (unit == 0 || w < unit / 2) return 0;
  if (w < 2 * unit) return kNarrow;
  if (w < 5 * unit) return kWide;
  return 0;
}

// The module widths of each colour that make `count` elements from `first` (the first one a bar) the given modules.
QvoTelepenUnits UnitsOf(const QvoLineElements& line, int first, std::span<const uint8_t> modules) {
  uint32_t widths[2] = {}, counts[2] = {};
  for (size_t k = 0; k < modules.size(); ++k) {
    widths[k % 2] += line.Width(first - int(k));
    counts[k % 2] += modules[k];
  }
  return {counts[0] ? widths[0] * kUnitScale / counts[0] : 0, counts[1] ? widths[1] * kUnitScale / counts[1] : 0};
}

// Whether `count` elements from `first` are the start as printed, or the stop met from its terminating bar.
bool MatchesStart(const QvoLineElements& line, int first, int count, QvoTelepenUnits& units) {
  std::array<uint8_t, kStartModules.size()> expected{};
  // The stop backwards is the start as printed: met from its terminating bar, the start's first element is missing.
  const size_t skipped = kStartModules.size() - size_t(count);
  for (int k = 0; k < count; ++k) expected[size_t(k)] = kStartModules[size_t(k) + skipped];
  const std::span<const uint8_t> modules(expected.data(), size_t(count));
  units = UnitsOf(line, first, modules);
  for (int k = 0; k < count; ++k)
    if (ModulesOf(line.Width(first - k), k % 2 == 0 ? units.bar : units.space) != modules[size_t(k)]) return false;
  return true;
}

}  // namespace

uint8_t QvoTelepenBits(std::span<const uint8_t> modules) {
  std::array<char, kMostElements> pairs{};
  const size_t n = modules.size();
  if (n < 2 || n > kMostElements) return kInvalid;
  for (size_t i = 0; i + 1 < n; ++i) pairs[i] = char('0' + modules[i] + modules[i + 1]);
  const std::string_view written(pairs.data(), n - 1);
  uint8_t value = kInvalid;
  for (const telepen::Character& c : telepen::kCharacters) {
    if (c.elements == n && c.pairs == written) {
      value = c.value < 128 ? c.value : kInvalid;
      break;
    }
  }
  // NUL and 'f' have the same neighbour sums: NUL starts with a wide bar, 'f' with a narrow one.
  constexpr uint8_t kNul = 0, kLowerF = 'f';
  if (value == kNul || value == kLowerF) value = modules[0] == kWide ? kNul : kLowerF;
  return value;
}

QvoTelepenChar QvoTelepenReadChar(const QvoLineElements& line, int first, const QvoTelepenUnits& units, bool backward) {
  QvoTelepenChar c;
  std::array<uint8_t, kMostElements> modules{};
  int sum = 0, n = 0;
  // Printed from a bar; read backwards, from the space that ends it.
  const auto unitOf = [&](int k) { return (k % 2 == 0) != backward ? units.bar : units.space; };
  while (sum < kModules && n < kMostElements) {
    const uint16_t w = line.Width(first - n);
    const uint8_t m = ModulesOf(w, unitOf(n));
    if (m == 0) {
      // A stop met from its start: its last narrow space lies in the quiet zone.
      if (!backward && sum == kModules - 1 && w * kUnitScale >= 5 * unitOf(n)) {
        modules[size_t(n)] = kNarrow;
        c.endsInQuietZone = true;
        ++n;
        sum = kModules;
        break;
      }
      return c;
    }
    modules[size_t(n)] = m;
    sum += m;
    ++n;
  }
  if (sum != kModules) return c;
  c.elements = c.endsInQuietZone ? n - 1 : n;
  // The character's own module widths, bars first.
  uint32_t widths[2] = {}, counts[2] = {};
  for (int k = 0; k < c.elements; ++k) {
    const int colour = (k % 2 == 0) != backward ? 0 : 1;
    widths[colour] += line.Width(first - k);
    counts[colour] += modules[size_t(k)];
  }
  c.units = {counts[0] ? widths[0] * kUnitScale / counts[0] : units.bar,
             counts[1] ? widths[1] * kUnitScale / counts[1] : units.space};
  if (backward) std::reverse(modules.begin(), modules.begin() + n);
  c.value = QvoTelepenBits(std::span(modules.data(), size_t(n)));
  return c;
}

void QvoTelepenSetup(QvoEngine& engine) {
  QvoLinearContext& linear = QvoLinear(engine);
  const uint32_t m = Lengths(engine).Minimum();
  constexpr uint32_t kShortMinimum = 31;
  const uint32_t perCharacter = Get(engine, store::kNumeric) ? 3 : 6;
  linear.telepen.minElements = uint16_t(m >= 2 ? perCharacter * m + 25 : kShortMinimum);
  if (Get(engine, store::kEnabled)) QvoLowerMinElements(linear.reading.scan, linear.telepen.minElements);
}

void QvoTelepenReset(QvoEngine&) {}

uint8_t QvoTelepenDecode(QvoEngine& engine, QvoSymbolResult& result) {
  QvoLinearContext& linear = QvoLinear(engine);
  QvoReaderContext& context = linear.reading;
  const QvoLineElements& line = context.line;
  QvoElementReader& reader = context.reader;
  linear.lineStatus = QvoLineStatus::Decoded;
  const int q = context.scan.current;
  if (q + 1 < linear.telepen.minElements) return QvoLineFail(linear, QvoLineStatus::TooFew);
  if (line.Width(q + 1) < kQuietZoneFactor * line.Width(q)) return QvoLineFail(linear, QvoLineStatus::NearQuietZone);

  // The end at the candidate: the start as printed (the data then run forwards), or the stop from its bar, which
  // is the start backwards without its first element.
  QvoTelepenUnits units;
  bool backward = false;
  int at = q;
  if (MatchesStart(line, q, int(kStartModules.size()), units)) {
    at = q - int(kStartModules.size());
  } else if (MatchesStart(line, q, kStopSeenElements, units)) {
    backward = true;
    at = q - kStopSeenElements;
  } else {
    return QvoLineFail(linear, QvoLineStatus::NoStartStop);
  }
  reader = QvoElementReader{};
  reader.output = linear.CharOutput();
  std::span<uint8_t> out = reader.output;
  out[0] = backward ? kStop : kStart;
  int count = 1;
  bool ended = false;
  const QvoTelepenUnits endUnits = units;
  while (count < kMostCharacters && count < int(out.size())) {
    QvoTelepenChar c = QvoTelepenReadChar(line, at, units, backward);
    // Once more with the end character's module widths, when the last character's own misled the reading.
    if (c.value == kInvalid) c = QvoTelepenReadChar(line, at, endUnits, backward);
    if (c.value == kInvalid) {
      reader.charactersRead = uint16_t(count);
      return QvoLineFail(linear, QvoLineStatus::CharactersFailed, count > kClaimAfter);
    }
    out[size_t(count++)] = c.value;
    units = c.units;
    at -= c.elements;
    if (c.endsInQuietZone || line.Width(at) * kUnitScale >= 5 * std::max(units.bar, units.space)) {
      ended = true;
      break;
    }
  }
  reader.charactersRead = uint16_t(count);
  const bool claim = count > kClaimAfter;
  if (!ended || out[size_t(count - 1)] != (backward ? kStart : kStop))
    return QvoLineFail(linear, QvoLineStatus::CharactersFailed, claim);
  const int quiet = at;
  if (line.Width(quiet) < kQuietZoneFactor * line.Width(quiet + 1))
    return QvoLineFail(linear, QvoLineStatus::FarQuietZone, claim);
  if (count < 3) return QvoLineFail(linear, QvoLineStatus::TooFew);
  if (backward) std::reverse(out.begin(), out.begin() + count);
  // The characters after the start up to the check character add up to a multiple of 127.
  uint32_t sum = 0;
  for (int i = 1; i + 1 < count; ++i) sum += out[size_t(i)];
  if (sum % telepen::kCheckModulus != 0) return QvoLineFail(linear, QvoLineStatus::CheckFailed);

  result.confirmationCount = 0;
  QvoSetLineResult(line,
                   {.text = out.first(size_t(count)),
                    .symbology = 27,
                    .postCheck = QvoTelepenAccept,
                    .reencoder = nullptr,
                    .candidate = q,
                    .quiet = quiet},
                   result);
  return 1;
}

uint32_t QvoTelepenAccept(QvoEngine& engine, QvoSymbolResult& result) {
  if (!result.data || result.dataLength < 3) return 0;
  // Without the start, check and stop characters.
  uint8_t* text = result.data;
  const uint16_t length = uint16_t(result.dataLength - 3);
  std::copy_n(text + 1, length, text);
  result.dataLength = length;
  const bool numeric = Get(engine, store::kNumeric);
  if (numeric) {
    // Two digits a character, converted beside the text so that the longer result cannot overwrite it.
    constexpr uint8_t kFirstPair = 27, kLastPair = 126, kFirstHalf = 17, kLastHalf = 26, kShift = 16;
    std::array<uint8_t, kQvoCharBufferSize - kQvoCharWriteMargin> converted{};
    size_t n = 0;
    const auto put = [&](uint8_t c) {
      if (n >= converted.size()) return false;
      converted[n++] = c;
      return true;
    };
    for (uint16_t i = 0; i < length; ++i) {
      uint8_t c = text[i];
      if (c == kShift && i + 1 < length) c = text[++i];
      bool ok = true;
      if (c >= kFirstPair && c <= kLastPair)
        ok = put(uint8_t('0' + (c - kFirstPair) / 10)) && put(uint8_t('0' + (c - kFirstPair) % 10));
      else if (c >= kFirstHalf && c <= kLastHalf)
        ok = put(uint8_t('0' + c - kFirstHalf)) && put('X');
      else
        ok = put(c);
      if (!ok) return 0;
    }
    std::copy_n(converted.begin(), n, text);
    result.dataLength = uint16_t(n);
  }
  if (!Lengths(engine).Allows(result.dataLength)) return 0;
  result.aimCode = 'B';
  result.aimModifier = numeric ? '1' : '0';
  QvoSetStoreIdentifier(engine, store::kGroup, store::kCodeIdentifier, store::kCodeString, result);
  return 1;
}

}  // namespace kestro::qvo
