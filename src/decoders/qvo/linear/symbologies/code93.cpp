#include "decoders/qvo/linear/symbologies/code93.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/linear/core/reencode.h"
#include "decoders/qvo/linear/symbologies/code93_store.h"
#include "decoders/qvo/protocol/protocol.h"
#include "decoders/symbology/galois_field.h"
#include "decoders/symbology/linear/code93.h"
#include "decoders/symbology/reed_solomon.h"

namespace kestro::qvo {

namespace {

namespace store = code93_store;

constexpr int kElements = code93::kCharacterElements;
constexpr int kModules = code93::kCharacterModules;

// Values of this module: 0 to 52 as the shared table has them, 53 the extended start/stop, 54 the standard one.
constexpr uint8_t kExtendedStartStop = 53, kStartStop = 54;
constexpr int kValues = kStartStop + 1;
// A stop met from its terminating bar reads as one of these.
constexpr uint8_t kStopFromBar = 51, kExtendedStopFromBar = 42;
constexpr uint8_t kSplit = 52;
constexpr uint8_t kErasure = 255;

constexpr Pattern<kElements> PatternOf(int v) {
  if (v == kExtendedStartStop) return code93::kPatterns[code93::kSecondStart];
  if (v == kStartStop) return code93::kPatterns[code93::kStart];
  return code93::kPatterns[size_t(v)];
}

constexpr auto kPairTable = QvoBuildPairTable<kValues>([](size_t v) { return PatternOf(int(v)); });
static_assert(QvoPairSumsDistinct(kPairTable), "the pair sums of every pattern must differ");
static_assert(PatternOf(kStopFromBar) == Pattern<kElements>{1, 1, 4, 1, 1, 1});  // bar, then the stop backwards
static_assert(PatternOf(kExtendedStopFromBar) == Pattern<kElements>{2, 1, 1, 1, 3, 1});

constexpr int kMostCharacters = 255;
constexpr int kFewestForPartial = 3;
constexpr int kFewestCharacters = 5;
constexpr uint32_t kNearQuietZoneFactor = 5, kFarQuietZoneFactor = 3, kOtherHalfQuietZoneFactor = 3;
constexpr int kCheckValues = 2, kCorrectionValues = 6;
constexpr uint32_t kMostCorrection = 4;  // twice the errors plus the erasures

enum class ReadOutcome { Nothing, Failed, Complete };

uint32_t Get(const QvoEngine& engine, const GroupField& f) { return QvoStoreField(engine, store::kGroup, f); }
QvoLengthRule Lengths(const QvoEngine& engine) { return QvoStoreLengthRule(engine, store::kGroup, store::kLengths); }

// Reads one value at `at`; `reversed` reads the elements against the printed order of the pattern table.
bool ReadValueAt(QvoReaderContext& context, int at, bool reversed, uint8_t& value) {
  QvoElementReader& reader = context.reader;
  reader.current = at;
  reader.firstPairHighest = !reversed;
  const int stored = reader.outputAt;
  const uint16_t count = reader.charactersRead;
  const bool ok = QvoReadPairCharacter(context);
  value = ok ? reader.output[size_t(reader.outputAt)] : 0;
  reader.outputAt = stored;
  reader.charactersRead = count;
  return ok;
}

// The terminating bar differs from the stop's bar two elements inside by more than half of that bar.
bool TerminatingBarOk(const QvoLineElements& line, int bar, int inward) {
  const int w = line.Width(bar), inside = line.Width(bar + 2 * inward);
  return 2 * std::abs(w - inside) > inside;
}

// What one read from an end of the line gave: a whole symbol, or the part of one up to where reading failed.
struct Half {
  ReadOutcome outcome = ReadOutcome::Nothing;
  bool fromStop = false;                              // met from the stop: the values are the symbol's last ones
  uint8_t form = 0;                                   // the form bits of the ends that were read
  std::array<uint8_t, kQvoCode93MaxValues> values{};  // in reading order
  int count = 0;
  int nearEnd = 0, innerEnd = 0;  // the end element, and the first element not read
  uint32_t widthSum = 0;          // of the characters read
};

// Reads from `q` in direction `dir` (-1 toward the line start, +1 toward its end). The near quiet zone must be
// `quietFactor` times the element inside the end.
Half ReadHalf(QvoLinearContext& linear, int q, int dir, uint32_t quietFactor, QvoSymbolResult& result) {
  QvoReaderContext& context = linear.reading;
  const QvoLineElements& line = context.line;
  QvoElementReader& reader = context.reader;
  Half half;
  half.nearEnd = q;
  if (line.Width(q - dir) < quietFactor * line.Width(q + dir)) {
    linear.lineStatus = QvoLineStatus::NearQuietZone;
    return half;
  }
  reader = QvoElementReader{};
  reader.elementsPerCharacter = kElements;
  reader.modulesPerCharacter = kModules;
  reader.pairTable = kPairTable;
  reader.towardEnd = dir > 0;
  reader.output = half.values;
  reader.outputAt = -1;

  // The first character tells the end and the form.
  uint8_t first = 0;
  if (!ReadValueAt(context, q, false, first)) {
    linear.lineStatus = QvoLineStatus::NoStartStop;
    return half;
  }
  int firstCharacter = q;
  if (first == kStopFromBar || first == kExtendedStopFromBar) {
    // Met from the terminating bar: the stop lies one element further in, read the other way round.
    const uint8_t wanted = first == kStopFromBar ? kStartStop : kExtendedStartStop;
    uint8_t stop = 0;
    if (!ReadValueAt(context, q + dir, true, stop) || stop != wanted || !TerminatingBarOk(line, q, dir)) {
      linear.lineStatus = QvoLineStatus::NoStartStop;
      return half;
    }
    if (first == kExtendedStopFromBar) half.form |= code93_form::kExtendedStop;
    half.fromStop = true;
    firstCharacter = q + dir;
    reader.firstPairHighest = false;
    reader.mode |= reader_mode::kFirstReadLowest;
    first = wanted;
  } else if (first == kExtendedStartStop || first == kStartStop) {
    if (first == kExtendedStartStop) half.form |= code93_form::kExtendedStart;
    reader.firstPairHighest = true;
  } else {
    linear.lineStatus = QvoLineStatus::NoStartStop;
    return half;
  }
  reader.current = firstCharacter + dir * kElements;
  half.values[0] = first;
  reader.outputAt = 0;
  reader.charactersRead = 1;
  uint32_t sum = 0;
  for (int k = 0; k < kElements; ++k) sum += line.Width(firstCharacter + dir * k);
  reader.widthSum = uint16_t(std::min<uint32_t>(sum, 0xFFFF));

  const bool ok = QvoReadPairCharacters(context, kMostCharacters, kExtendedStartStop);
  half.count = reader.outputAt + 1;
  half.innerEnd = reader.current;
  const int spanEnd = dir < 0 ? half.innerEnd : half.innerEnd - 1;
  half.widthSum = uint32_t(std::abs(int(line.Position(q)) - int(line.Position(spanEnd))));
  const uint8_t last = half.values[size_t(half.count - 1)];
  if (!ok || last < kExtendedStartStop) {
    linear.lineStatus = QvoLineStatus::CharactersFailed;
    half.outcome = half.count < kFewestForPartial ? ReadOutcome::Nothing : ReadOutcome::Failed;
    return half;
  }
  int farEnd = reader.current;  // the element beyond the far end
  if (half.fromStop) {
    if (last == kExtendedStartStop) half.form |= code93_form::kExtendedStart;
  } else {
    // Read from the start: the stop and its terminating bar close the symbol.
    if (last == kExtendedStartStop) half.form |= code93_form::kExtendedStop;
    if (!TerminatingBarOk(line, farEnd, -dir)) {
      linear.lineStatus = QvoLineStatus::ClosingPattern;
      half.outcome = ReadOutcome::Failed;
      return half;
    }
    farEnd += dir;
  }
  if (half.count < kFewestCharacters) {
    linear.lineStatus = QvoLineStatus::TooFew;
    return half;
  }
  if (line.Width(farEnd) < kFarQuietZoneFactor * line.Width(farEnd - dir)) {
    linear.lineStatus = QvoLineStatus::ShortFarQuietZone;
    result.confirmationCount = 0;
  } else {
    linear.lineStatus = QvoLineStatus::Decoded;
  }
  half.innerEnd = farEnd;
  half.outcome = ReadOutcome::Complete;
  return half;
}

// Values in printed order into the state; a half met from its stop holds the symbol's last values.
void StoreValues(QvoCode93State& state, const Half& half) {
  state.valueCount = uint16_t(half.count);
  for (int i = 0; i < half.count; ++i)
    state.values[size_t(i)] = half.values[size_t(half.fromStop ? half.count - 1 - i : i)];
}

// The part of a two-half symbol: from its extended start, or from its standard stop.
bool IsPartOfCorrected(const Half& half) {
  if (half.outcome != ReadOutcome::Failed) return false;
  return half.fromStop ? half.values[0] == kStartStop && !(half.form & code93_form::kExtendedStop)
                       : (half.form & code93_form::kExtendedStart) != 0;
}

// The length the split character gives: the value after it in printed order counts the data values, and the symbol
// has ten values more. 0 when the half holds no split.
int SplitLength(const Half& half) {
  constexpr int kFirstSplitPosition = 4, kOtherValues = 10;
  for (int i = kFirstSplitPosition; i < half.count; ++i) {
    if (half.values[size_t(i)] != kSplit) continue;
    // In reading order the length follows the split from the start, and precedes it from the stop.
    const int at = half.fromStop ? i - 1 : i + 1;
    if (at >= 0 && at < half.count) return half.values[size_t(at)] + kOtherValues;
  }
  return 0;
}

// Whether the two halves make one symbol: a start part and a stop part that agree wherever they overlap.
bool QvoCode93JoinCheck(const Half& start, const Half& stop, int total) {
  if (total <= start.count || total <= stop.count || total > kQvoCode93MaxValues) return false;
  if (total - start.count - stop.count > int(kMostCorrection)) return false;
  for (int i = 0; i < stop.count; ++i) {
    const int at = total - 1 - i;
    if (at < start.count && start.values[size_t(at)] != stop.values[size_t(i)]) return false;
  }
  return true;
}

// The whole value string in printed order, 255 where neither half reached.
void QvoCode93Join(QvoCode93State& state, const Half& start, const Half& stop, int total) {
  std::fill(state.values.begin(), state.values.begin() + total, kErasure);
  for (int i = 0; i < start.count; ++i) state.values[size_t(i)] = start.values[size_t(i)];
  for (int i = 0; i < stop.count; ++i) state.values[size_t(total - 1 - i)] = stop.values[size_t(i)];
  state.valueCount = uint16_t(total);
  state.form = code93_form::kCorrected;
}

// Corrects the values between start and stop (split characters removed) over GF(53); false when the errors and
// erasures pass what the code may be trusted with.
bool Correct(std::span<uint8_t> block) {
  if (block.size() <= size_t(kCorrectionValues)) return false;
  std::array<int, kQvoCode93MaxValues> words{};
  uint32_t erasures = 0;
  for (size_t i = 0; i < block.size(); ++i) {
    words[i] = block[i] == kErasure ? kValues : block[i];  // no element of the field: an erasure
    if (block[i] == kErasure) ++erasures;
  }
  if (erasures > kCorrectionValues) return false;
  std::array<int, RsWorkSize(kCorrectionValues)> work{};
  const RsBlock layout{.dataWords = int(block.size()) - kCorrectionValues, .checkWords = kCorrectionValues};
  const RsLimits limits{.erasures = kCorrectionValues};
  const RsOutcome outcome = CorrectRsBlock(kGf53, std::span(words.data(), block.size()), layout, {}, limits, work);
  if (!outcome.decoded) return false;
  const uint32_t errors = uint32_t(outcome.located) - uint32_t(outcome.erasures);
  if (2 * errors + uint32_t(outcome.erasures) > kMostCorrection) return false;
  for (size_t i = 0; i + kCorrectionValues < block.size(); ++i) block[i] = uint8_t(words[i]);
  return true;
}

// The AIM modifier of the interpretation flags.
uint8_t Modifier(uint8_t flags, bool extended) {
  constexpr std::string_view kModifiers = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklm";
  uint32_t f = flags;
  if (extended) f = f < code93_flag::kIdentifier ? f + 1 : f - 7;
  return uint8_t(kModifiers[std::min<size_t>(f, kModifiers.size() - 1)]);
}

}  // namespace

void QvoCode93SetBuffers(QvoEngine& engine, std::span<uint8_t> buffer) { QvoLinear(engine).code93.buffer = buffer; }

void QvoCode93Setup(QvoEngine& engine) {
  QvoLinearContext& linear = QvoLinear(engine);
  QvoCode93State& state = linear.code93;
  const std::span<uint8_t> buffer = state.buffer;
  state = QvoCode93State{};
  state.buffer = buffer;
  constexpr uint32_t kFewestElements = 33;
  state.minElements = uint16_t(std::max(kFewestElements, 6 * Lengths(engine).Minimum() + 27));
  if (Get(engine, store::kEnabled)) QvoLowerMinElements(linear.reading.scan, state.minElements);
}

void QvoCode93Reset(QvoEngine& engine) { QvoCode93Setup(engine); }

uint32_t QvoCode93CheckOk(std::span<const uint8_t> values, uint32_t modulus, uint32_t addend) {
  if (values.size() < 3) return 0;
  const size_t data = values.size() - kCheckValues;
  const auto weighted = [&](size_t count, uint32_t maxWeight) {
    uint32_t sum = 0;
    for (size_t i = 0; i < count; ++i) sum += values[count - 1 - i] * (1 + i % maxWeight);
    return sum;
  };
  constexpr uint32_t kWeightsOfC = 20, kWeightsOfK = 15;
  const uint32_t c = weighted(data, kWeightsOfC) % modulus;
  const uint32_t k = (weighted(data + 1, kWeightsOfK) + addend) % modulus;
  return values[data] == c && values[data + 1] == k ? 1 : 0;
}

uint8_t QvoCode93Decode(QvoEngine& engine, QvoSymbolResult& result) {
  QvoLinearContext& linear = QvoLinear(engine);
  QvoCode93State& state = linear.code93;
  const QvoLineElements& line = linear.reading.line;
  linear.lineStatus = QvoLineStatus::Decoded;
  result.confirmationCount = 0;
  const int q = linear.reading.scan.current;
  if (q + 2 < state.minElements) return QvoLineFail(linear, QvoLineStatus::TooFew);
  const Half first = ReadHalf(linear, q, -1, kNearQuietZoneFactor, result);
  if (first.outcome == ReadOutcome::Nothing) return 0;
  const uint16_t characters = uint16_t(first.count);
  if (first.outcome == ReadOutcome::Complete) {
    state.form = first.form;
    StoreValues(state, first);
    result.geometry.corners[1].x = line.Position(first.innerEnd);
  } else {
    // A part of a two-half symbol: the other part is read from the line's other end.
    const QvoLineStatus failed = linear.lineStatus;
    if (!IsPartOfCorrected(first)) return QvoLineFail(linear, failed, characters > kFewestCharacters);
    const int otherEnd = line.Dark(0) ? 0 : 1;
    const Half second = ReadHalf(linear, otherEnd, +1, kOtherHalfQuietZoneFactor, result);
    if (!IsPartOfCorrected(second) || second.fromStop == first.fromStop)
      return QvoLineFail(linear, QvoLineStatus::CharactersFailed, characters > kFewestCharacters);
    const Half& start = first.fromStop ? second : first;
    const Half& stop = first.fromStop ? first : second;
    int total = std::max(SplitLength(start), SplitLength(stop));
    if (total == 0) {
      // No split read: the values missing between the halves from the gap's width.
      const uint32_t gap =
          uint32_t(std::abs(int(line.Position(first.innerEnd)) - int(line.Position(second.innerEnd - 1))));
      const uint32_t perValue = (first.widthSum + second.widthSum) / uint32_t(first.count + second.count);
      const uint32_t missing = perValue == 0 ? kMostCorrection + 1 : (2 * gap + perValue) / (2 * perValue);
      if (missing > kMostCorrection) return QvoLineFail(linear, QvoLineStatus::CharactersFailed, true);
      total = start.count + stop.count + int(missing);
    }
    if (!QvoCode93JoinCheck(start, stop, total)) return QvoLineFail(linear, QvoLineStatus::CharactersFailed, true);
    QvoCode93Join(state, start, stop, total);
    linear.lineStatus = QvoLineStatus::Decoded;
    result.geometry.corners[1].x = line.Position(otherEnd);
  }
  result.geometry.corners[0].x = line.Position(q);
  result.firstElementPosition = result.geometry.corners[0].x;
  result.lastElementPosition = result.geometry.corners[1].x;
  result.moduleWidth = uint16_t(kModules * state.valueCount + 1);
  const QvoLineStatus readStatus = linear.lineStatus;

  // Between start and stop.
  const std::span<uint8_t> inner = std::span(state.values).subspan(1, size_t(state.valueCount - 2));
  std::span<uint8_t> chars = linear.CharOutput();
  const uint8_t kind = state.form & code93_form::kKindMask;
  if (Get(engine, store::kRawValues)) {
    std::copy(inner.begin(), inner.end(), chars.begin());
    result.data = chars.data();
    result.dataLength = uint16_t(std::min(inner.size(), chars.size()));
    result.dataForm = QvoDataForm::WidenBytes;
  } else {
    std::array<uint8_t, kQvoCode93MaxValues> block{};
    size_t n = 0;
    std::optional<size_t> lengthAt;  // the value after the split counts the data and is none of them
    for (const uint8_t v : inner) {
      if (kind == code93_form::kCorrected && v == kSplit) {
        if (!lengthAt) lengthAt = n;
        continue;
      }
      block[n++] = v;
    }
    std::span<uint8_t> data;
    if (kind == code93_form::kCorrected) {
      if (!Correct(std::span(block.data(), n))) return QvoLineFail(linear, QvoLineStatus::ConversionFailed);
      size_t dataCount = n - kCorrectionValues;
      if (lengthAt && *lengthAt < dataCount) {
        std::copy(block.begin() + *lengthAt + 1, block.begin() + dataCount, block.begin() + *lengthAt);
        --dataCount;
      }
      data = std::span(block.data(), dataCount);
    } else {
      const uint32_t modulus = kind == 0 ? code93::kStandardValues : code93::kExtendedValues;
      const uint32_t addend = kind == 3 ? 1 : 0;
      if (!QvoCode93CheckOk(std::span(block.data(), n), modulus, addend))
        return QvoLineFail(linear, QvoLineStatus::ConversionFailed);
      data = std::span(block.data(), n - kCheckValues);
    }
    state.flags = 0;
    const bool extended = kind != 0;
    if (kind == 3) {
      state.identifierValue = 43;
      state.flags |= code93_flag::kIdentifier;
    } else if (extended && !data.empty()) {
      const uint8_t lowest = kind == 1 ? 47 : 43;
      if (data.back() >= lowest && data.back() <= 51) {
        state.identifierValue = data.back();
        state.flags |= code93_flag::kIdentifier;
        data = data.first(data.size() - 1);
      }
    }
    state.out = chars.data();
    state.outLimit = uint32_t(chars.size());
    state.outCount = 0;
    state.lastFunction = state.latchedByte = 0;
    if (!QvoCode93Interpret(state, data, extended) || (state.form & code93_form::kOverflow) || state.outCount == 0)
      return QvoLineFail(linear, QvoLineStatus::ConversionFailed);
    result.data = chars.data();
    result.dataLength = uint16_t(state.outCount);
    result.dataForm = state.lastFunction == 50 ? QvoDataForm::Special : QvoDataForm::Text;
    char prefix[8] = {};
    if (state.structure)
      std::snprintf(prefix, sizeof prefix, "%02d%02d%02d", state.position % 100, state.total % 100,
                    state.fileIdentifier % 100);
    else if (state.flags & code93_flag::kIdentifier)
      std::snprintf(prefix, sizeof prefix, "(%02d)", state.identifierValue % 100);
    result.aimExtra = {};
    for (size_t i = 0; i < 6 && prefix[i]; ++i) {
      result.aimExtra.words[i / 2] |= uint16_t(uint8_t(prefix[i]) << (i % 2 ? 0 : 8));
      result.aimExtra.length = uint16_t(i + 1);
    }
    result.aimModifier = Modifier(state.flags, extended);
  }
  linear.lineStatus = readStatus;
  result.direction = 1;
  result.symbology = 25;
  result.symbolValues = state.values.data();
  result.symbolValueCount = state.valueCount;
  result.symbolValueDirection = 1;
  result.postCheck = QvoCode93Accept;
  result.reencoder = QvoCode93Reencode;
  return 1;
}

uint32_t QvoCode93Accept(QvoEngine& engine, QvoSymbolResult& result) {
  if (result.symbology != 25) return 1;
  if (!Lengths(engine).Allows(result.dataLength)) return 0;
  result.aimCode = 'G';
  if (result.aimModifier == 0) result.aimModifier = '0';
  QvoSetStoreIdentifier(engine, store::kGroup, store::kCodeIdentifier, store::kCodeString, result);
  return 1;
}

bool QvoCode93Reencode(QvoEngine&, const QvoSymbolResult& result, QvoWidthBuffer& widths, uint32_t) {
  if (!result.symbolValues || result.symbolValueCount == 0) return false;
  appendElement(widths, kQvoQuietZoneModules);
  for (uint16_t i = 0; i < result.symbolValueCount; ++i) {
    const uint8_t v = result.symbolValues[i];
    if (v >= kValues) return false;
    for (const uint8_t w : PatternOf(v)) appendElement(widths, w);
  }
  const bool standardStop = result.symbolValues[result.symbolValueCount - 1] == kStartStop;
  appendElement(widths, standardStop ? 1 : 2);
  return true;
}

}  // namespace kestro::qvo
