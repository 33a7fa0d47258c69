// Reading the symbol characters of one Code 128 symbol from the current candidate, in either direction.
#include <algorithm>

#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/linear/symbologies/code128_store.h"
#include "decoders/qvo/result/linear_links.h"
#include "decoders/symbology/linear/code128.h"

namespace kestro::qvo {

namespace {

// The table goes one past the stop: the stop read from its terminating bar has a value of its own,
// which is how the direction is recognised.
constexpr int kValues = code128::kReversedStop + 1;

constexpr auto kPairTable = QvoBuildPairTable<kValues>([](size_t v) { return code128::kPatterns[v]; });
static_assert(QvoPairSumsDistinct(kPairTable), "the pair sums of every pattern must differ");

// Bar modules of each pattern: 4, 6 or 8.
constexpr std::array<uint8_t, kValues> BuildBarModules() {
  std::array<uint8_t, kValues> bars{};
  for (int v = 0; v < kValues; ++v) {
    const auto& p = code128::kPatterns[size_t(v)];
    bars[size_t(v)] = uint8_t(p[0] + p[2] + p[4]);
  }
  return bars;
}
constexpr auto kBarModules = BuildBarModules();

// With the first character this makes 256 values, and the closing check of the stop stores one
// more, which still fits the 258 places.
constexpr uint8_t kMaxFurtherCharacters = 255;
// Compared with the space next to the outer bar, which is one module wide at both ends of a
// symbol, so a factor of 3 asks for three modules.
constexpr int kNearQuietZoneFactor = 3;
constexpr int kFarQuietZoneFactor = 3;
// Start, one data character, check character and stop.
constexpr int kFewestCharacters = 4;
constexpr int kClaimAfterCharacters = 2;  // a failure after more characters still claims the line

uint8_t Fail(QvoLinearContext& linear, QvoLineStatus status, uint8_t claim = 0) {
  linear.lineStatus = status;
  return claim;
}

void SetUpReader(QvoEngine& engine, QvoLinearContext& linear, int candidate) {
  QvoElementReader& reader = linear.reading.reader;
  reader = QvoElementReader{};
  reader.elementsPerCharacter = code128::kCharacterElements;
  reader.modulesPerCharacter = code128::kCharacterModules;
  reader.pairTable = kPairTable;
  reader.firstPairHighest = true;
  reader.current = candidate;
  reader.output = linear.code128.values;
  // One before the first place, as outputAt names the value stored last; the first character then
  // lands at index 0.
  reader.outputAt = -1;
  reader.valueCheck = QvoCode128CharCheck;
  reader.valueCheckContext = &engine;
}

}  // namespace

// Checks that the bars take the share of the character that its value demands; 1 accepts, 0
// rejects. Level 0 and values outside the table pass unchecked.
uint32_t QvoCode128CharCheck(void* context, uint16_t value) {
  QvoEngine& engine = *static_cast<QvoEngine*>(context);
  const uint8_t level = QvoCode128SettingsOf(engine).security;
  if (level == 0 || value >= kValues) return 1;
  const QvoElementReader& reader = QvoLinear(engine).reading.reader;
  // Tolerance in quarter modules: 1.5 modules at level 1, 1.25 at higher levels.
  const int64_t t = level == 1 ? 6 : 5;
  const int64_t k = kBarModules[value];
  const int64_t total = int64_t(reader.barSum) + reader.spaceSum;
  const int64_t share = 44 * int64_t(reader.barSum);
  // Compares 11 * bars / total with k in quarter modules, multiplied out to avoid division. For k
  // = 6 at level 1 the bars must take more than 4.5 and at most 7.5 of the 11 modules: bars 60 and
  // spaces 50 give 2640, between 18 * 110 = 1980 and 30 * 110 = 3300.
  return share > (4 * k - t) * total && share <= (4 * k + t) * total ? 1 : 0;
}

uint8_t QvoCode128ReadSymbol(QvoEngine& engine, QvoSymbolResult& result) {
  QvoLinearContext& linear = QvoLinear(engine);
  QvoCode128State& state = linear.code128;
  const QvoLineElements& line = linear.reading.line;
  QvoElementReader& reader = linear.reading.reader;
  const int candidate = linear.reading.scan.current;
  linear.lineStatus = QvoLineStatus::Decoded;
  // Rejects cheaply, before any character is read, when the line has too few elements left for the
  // shortest allowed symbol.
  if (candidate - linear.reading.scan.lineStart + 2 < state.minElements) return Fail(linear, QvoLineStatus::TooFew);
  // Reading runs towards lower indices, so candidate + 1 is the quiet zone and candidate - 1 the
  // first space inside the symbol.
  if (line.Width(candidate + 1) < kNearQuietZoneFactor * line.Width(candidate - 1))
    return Fail(linear, QvoLineStatus::NearQuietZone);

  SetUpReader(engine, linear, candidate);
  if (!QvoReadPairCharacter(linear.reading)) return Fail(linear, QvoLineStatus::NoStartStop);
  uint8_t value = state.values[size_t(reader.outputAt)];
  // Values up to FNC1 are data or function characters, which cannot open a symbol from either end.
  if (value <= code128::kFnc1) return Fail(linear, QvoLineStatus::NoStartStop);
  state.printedDirection = value == code128::kReversedStop;
  if (state.printedDirection) {
    // Met from its terminating bar: the stop's first six elements lie one further in, read the other way round.
    --reader.outputAt;
    --reader.charactersRead;
    reader.firstPairHighest = false;
    reader.mode |= reader_mode::kFirstReadLowest;
    // The stop has seven elements, so stepping over its terminating bar brings the reader onto the
    // six-element grid of the other characters. The two decrements above let the stop replace the
    // reversed value and count once.
    reader.current = candidate - 1;
    if (!QvoReadPairCharacter(linear.reading) || state.values[size_t(reader.outputAt)] != code128::kStop)
      return Fail(linear, QvoLineStatus::NoStartStop);
  }

  if (!QvoReadPairCharacters(linear.reading, kMaxFurtherCharacters, code128::kStartA)) {
    const bool claim = reader.charactersRead > kClaimAfterCharacters;
    return Fail(linear, QvoLineStatus::CharactersFailed, claim);
  }
  if (reader.charactersRead < kFewestCharacters) return Fail(linear, QvoLineStatus::TooFew);
  const uint8_t last = state.values[size_t(reader.outputAt)];
  // The closing character depends on the direction: a symbol entered at its stop must end in a
  // start character, one entered at its start in the stop.
  if (state.printedDirection) {
    if (!code128::IsStart(last)) return Fail(linear, QvoLineStatus::ClosingPattern, 1);
  } else {
    if (last != code128::kStop) return Fail(linear, QvoLineStatus::ClosingPattern, 1);
    // The stop's last six elements, from its terminating bar.
    const int stopEnd = reader.current;
    // stopEnd is the seventh element; with stopEnd = 10 the six elements 15 to 10 are read, and in
    // the opposite order they must form the reversed stop.
    reader.current = stopEnd + 5;
    reader.firstPairHighest = false;
    const int stored = reader.outputAt;
    const uint16_t count = reader.charactersRead;
    const bool closing =
        QvoReadPairCharacter(linear.reading) && state.values[size_t(reader.outputAt)] == code128::kReversedStop;
    // The closing read stored and counted one more value, which is taken back here. reader.current
    // is not put back: it now stands beyond the terminating bar, where farEnd is taken from.
    reader.outputAt = stored;
    reader.charactersRead = count;
    reader.firstPairHighest = true;
    if (!closing) return Fail(linear, QvoLineStatus::NoStartStop);
  }

  const int farEnd = reader.current;  // the element beyond the symbol's far end
  result.geometry.corners[0].x = line.Position(candidate);
  result.geometry.corners[1].x = line.Position(farEnd);
  result.firstElementPosition = result.geometry.corners[0].x;
  result.lastElementPosition = result.geometry.corners[1].x;
  // farEnd + 2 is the last space inside the symbol. A narrow zone here does not reject the symbol,
  // unlike at the near end; it changes the status and clears the confirmations.
  if (line.Width(farEnd) < kFarQuietZoneFactor * line.Width(farEnd + 2)) {
    linear.lineStatus = QvoLineStatus::ShortFarQuietZone;
    result.confirmationCount = 0;
  }

  state.valueCount = uint16_t(reader.outputAt + 1);
  for (int i = 0; i < state.valueCount; ++i)
    state.ordered[size_t(i)] = state.values[size_t(state.printedDirection ? state.valueCount - 1 - i : i)];
  // Against the print direction the pointer names the last value stored, the start character, and
  // the direction of -1 walks back to the stop. QvoCode128ReencodeValues relies on this pairing.
  result.symbolValues = state.printedDirection ? &state.values[size_t(reader.outputAt)] : state.values.data();
  result.symbolValueCount = state.valueCount;
  result.symbolValueDirection = state.printedDirection ? -1 : 1;
  result.symbology = qvo_id::kCode128;
  return QvoCode128Interpret(engine, result);
}

// The minimum element count follows from the shortest length the settings allow.
void QvoCode128Setup(QvoEngine& engine) {
  QvoLinearContext& linear = QvoLinear(engine);
  QvoCode128State& state = linear.code128;
  state.flags = 0;
  state.link = 0;
  const QvoCode128Settings s = QvoCode128SettingsOf(engine);
  uint32_t m = QvoMinLength(s.lengthMode, s.length1, s.length2, s.length3);
  constexpr uint32_t kPrefixLength = 3, kGtinLength = 16, kFixedLength = 14;
  // The bound of 4 keeps the length at 1 or more after the subtraction.
  if (s.gs1Prefix && s.gs1Enabled && m >= 4) m -= kPrefixLength;
  if (s.gtinMode && s.gs1Enabled && m >= kGtinLength) m = kGtinLength;
  if (s.enabled && s.fixedFormat && m >= kFixedLength) m = kFixedLength;
  constexpr uint32_t kFewestElements = 27;
  // Two digits can share one six-element character in set C, so each character of text needs at
  // least 3 elements: m = 14 gives 63. For m of 0, 1 or 2 the floor of 27 holds.
  const uint32_t elements = m > 0 && 3 * m + 21 > kFewestElements - 1 ? 3 * m + 21 : kFewestElements;
  // The field has eight bits: m = 78 just reaches 255, and longer lengths are capped there instead
  // of wrapping to a small minimum.
  state.minElements = state.savedMinElements = uint8_t(std::min<uint32_t>(elements, 255));
  const auto composite = QvoModuleStore(engine, 'V');
  // The scan's minimum is shared, so it is lowered only when a setting that uses this module is
  // on.
  if (s.enabled || s.isbtJoining || s.gs1Enabled || composite.Bits(0, 0, 2) != 0)
    QvoLowerMinElements(linear.reading.scan, state.minElements);
}

// Forced, it drops the minimum to 27 and lowers the scan's as well. The saved value stays
// untouched, so a later unforced call can bring back what the setup worked out; that call leaves
// the scan's minimum alone.
void QvoCode128RestoreMinElements(QvoEngine& engine, bool force) {
  QvoLinearContext& linear = QvoLinear(engine);
  constexpr uint8_t kBoostedMinimum = 27;
  if (!force) {
    linear.code128.minElements = linear.code128.savedMinElements;
    return;
  }
  linear.code128.minElements = kBoostedMinimum;
  QvoLowerMinElements(linear.reading.scan, kBoostedMinimum);
}

void QvoCode128Reset(QvoEngine&) {}

// QvoCode128OptionByte hands out the raw byte, so the edge decoder's bit has to coincide with the
// flag that is tested in it.
static_assert(code128_store::kEdgeDecoder.offset == code128_store::kOptionByte &&
              kQvoIsbtFewerConfirmations == 1 << code128_store::kEdgeDecoder.firstBit);

uint8_t QvoCode128OptionByte(const QvoEngine& engine) {
  return QvoModuleStore(engine, code128_store::kGroup).Byte(code128_store::kOptionByte);
}

// Unpacks the store afresh on each call, so a changed setting takes effect without a reset, but a
// caller in a loop pays for the whole unpacking.
QvoCode128Settings QvoCode128SettingsOf(const QvoEngine& engine) {
  namespace store = code128_store;
  const QvoStoreBits bits = QvoModuleStore(engine, store::kGroup);
  const auto get = [&](const GroupField& f) { return uint8_t(bits.Bits(f.offset, f.firstBit, f.width)); };
  QvoCode128Settings s;
  s.fnc1Replacement = get(store::kFnc1Replacement);
  s.enabled = get(store::kEnabled);
  s.gs1Prefix = get(store::kGs1Prefix);
  s.isbtJoining = get(store::kIsbtJoining);
  s.joinMode = get(store::kJoinMode);
  s.joinAny = get(store::kJoinAny);
  s.fixedFormat = get(store::kFixedFormat);
  s.gtinMode = get(store::kGtinMode);
  s.security = get(store::kSecurity);
  s.gs1Enabled = get(store::kGs1Enabled);
  s.edgeDecoder = get(store::kEdgeDecoder);
  s.rawValues = get(store::kRawValues);
  s.options = get(store::kOptions);
  s.length1 = get(store::kLength1);
  s.length2 = get(store::kLength2);
  s.length3 = get(store::kLength3);
  s.lengthMode = get(store::kLengthMode);
  s.codeIdentifier = get(store::kCodeIdentifier);
  s.gs1CodeIdentifier = get(store::kGs1CodeIdentifier);
  return s;
}

}  // namespace kestro::qvo
