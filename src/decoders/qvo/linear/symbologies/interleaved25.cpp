/*
 * Decodes Interleaved 2 of 5 from the element widths of one scan line, working from a candidate
 * element toward lower indexes. Setup turns the stored length rule into the minimums that decoding
 * tests. Decoding tries the stop and then the start at the candidate, reads the pairs, checks the
 * far end and fills the result, handing over the accept and re-encode functions as callbacks. All
 * steps share the element reader inside the linear context, so its position, limits and output
 * buffer carry from one step to the next. Acceptance then applies check digit, length and
 * identifier rules.
 */
#include "decoders/qvo/linear/symbologies/interleaved25.h"

#include <algorithm>

#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/linear/core/reencode.h"
#include "decoders/qvo/linear/symbologies/interleaved25_store.h"
#include "decoders/qvo/result/utilities.h"
#include "decoders/symbology/linear/two_of_five.h"

namespace kestro::qvo {

namespace {

namespace store = interleaved25_store;

constexpr int kPairElements = 10;
constexpr int kDigitBits = 5, kColumns = 1 << kDigitBits;
// Marks table slots no digit pair maps to. It must stay apart from the pair values 0 to 99 and the
// odd-count values 100 to 109.
constexpr uint8_t kInvalid = 255;
// A pair whose bars are a digit and whose spaces are all narrow: the last digit of an odd count.
constexpr uint8_t kOddPairBase = 100;
// Placeholder for the missing second digit of an odd pair. Any character outside '0' to '9' would
// do, since it is trimmed or rejected before the text is stored.
constexpr uint8_t kInvalidDigit = 'I';

// Pair values by classification: the spaces' bits choose the row, the bars' the column, the printed first element
// of each colour highest. A value is ten times the bars' digit plus the spaces' digit.
constexpr std::array<uint8_t, kColumns * kColumns> BuildTable() {
  std::array<uint8_t, kColumns * kColumns> table{};
  for (auto& v : table) v = kInvalid;
  for (int bars = 0; bars < 10; ++bars) {
    const uint8_t b = two_of_five::kPatterns[size_t(bars)];
    // Bars 3 with spaces 8 give 38, while bars 3 with no wide space give 103. Row 0 is free for
    // the odd form because a 2 of 5 digit has two wide elements, so no digit has an all-narrow
    // pattern.
    for (int spaces = 0; spaces < 10; ++spaces)
      table[size_t(two_of_five::kPatterns[size_t(spaces)]) * kColumns + b] = uint8_t(10 * bars + spaces);
    table[b] = uint8_t(kOddPairBase + bars);
  }
  return table;
}
constexpr auto kTable = BuildTable();

constexpr uint8_t kMaxRatio = 80, kMinRatio = 24, kBalance = 48, kTolerance = 34;
constexpr int kMostPairs = 255;
constexpr int kClaimAfterDigits = 7;
constexpr int kProbeElementsAvailable = 27;
// Raw masks of the end patterns, in the reader's bit order.
constexpr int kStopElements = 3, kStartElements = 4;
// The start is four narrow elements, so its mask is 0 in both directions. The stop has one wide
// bar, whose bit moves with the reading order, hence two different values.
constexpr uint16_t kStopSeenBackward = 2, kStartSeenForward = 0;
constexpr uint16_t kStopSeenForward = 512, kStartSeenBackward = 0;
// Elements between the candidate and the first pair: the stop (backward) or the start (forward).
constexpr int kInsideStop = 3, kInsideStart = 4;

uint32_t Get(const QvoEngine& engine, const GroupField& f) { return QvoStoreField(engine, store::kGroup, f); }
QvoLengthRule Lengths(const QvoEngine& engine) { return QvoStoreLengthRule(engine, store::kGroup, store::kLengths); }

// Starts from a fresh reader on each attempt, so limits derived for one direction cannot leak into
// the other. The output is shared storage, and each attempt writes it from the beginning.
void SetUpReader(QvoLinearContext& linear, bool backward, int first) {
  QvoElementReader& reader = linear.reading.reader;
  reader = QvoElementReader{};
  reader.elementsPerCharacter = kPairElements;
  reader.maxRatio = kMaxRatio;
  reader.minRatio = kMinRatio;
  reader.balanceRatio = kBalance;
  reader.tolerance = kTolerance;
  reader.widthReference = width_reference::kWideBarMean | width_reference::kNarrowBarMean |
                          width_reference::kWideSpaceMean | width_reference::kNarrowSpaceMean |
                          width_reference::kBarsOneWidth | width_reference::kSpacesOneWidth;
  reader.mode = backward ? reader_mode::kFirstReadLowest : 0;
  reader.values = kTable;
  reader.valueColumns = kColumns;
  reader.current = first;
  reader.output = linear.CharOutput();
  reader.outputAt = 0;
}

// The reader's limits are those of the first pair's colours: "bars" are the colour of its first-read element.
const QvoWidthLimits& LimitsOf(const QvoReaderContext& context, int firstPair, bool dark) {
  // Read backwards, the first pair begins with a space, so the reader's "bars" limits then apply
  // to light elements.
  const bool firstDark = context.line.Dark(firstPair);
  return dark == firstDark ? context.reader.bars : context.reader.spaces;
}

// The raw classification of `elements` elements from `first` with the reader's limits and bit order.
uint16_t RawMask(QvoReaderContext& context, int firstPair, int first, int elements) {
  // The reader is borrowed and put back whole, so pair limits, position and character size survive
  // the check. The limits are swapped when the pattern begins in the other colour, as with a stop
  // at the candidate: three elements lie between it and the first pair.
  const QvoElementReader saved = context.reader;
  QvoElementReader& reader = context.reader;
  const bool sameColours = context.line.Dark(first) == context.line.Dark(firstPair);
  reader.bars = sameColours ? saved.bars : saved.spaces;
  reader.spaces = sameColours ? saved.spaces : saved.bars;
  reader.current = first;
  reader.elementsPerCharacter = uint16_t(elements);
  const uint16_t mask = QvoClassifyWideNarrow(context);
  reader = saved;
  return mask;
}

}  // namespace

// The first two pairs: the first sets the width limits (the next pair's when that is the wider one, since ink
// spread narrows the first-read spaces most), the second is read with them.
uint32_t QvoItfReadPairs(QvoEngine& engine, uint32_t elementsAvailable) {
  QvoReaderContext& context = QvoLinear(engine).reading;
  QvoElementReader& reader = context.reader;
  const int first = reader.current;
  int probe = first;
  // The comparison reaches down to first - 14. With more than 27 elements and first three below
  // the candidate, that index is at least 10.
  if (elementsAvailable > kProbeElementsAvailable && reader.BackwardData()) {
    uint32_t here = 0, further = 0;
    for (int k = 0; k < kDigitBits; ++k) {
      here += context.line.Width(first - k);
      further += context.line.Width(first - kPairElements - k);
    }
    if (further > here) probe = first - kPairElements;
  }
  reader.current = probe;
  if (!QvoDeriveWidthLimits(context)) return 0;
  // Reading must restart at the first pair even when the limits came from the second, or a pair
  // would be skipped.
  reader.current = first;
  return QvoReadWidthCharacters(context, 2);
}

void QvoItfSetup(QvoEngine& engine) {
  QvoLinearContext& linear = QvoLinear(engine);
  QvoItfState& state = linear.itf;
  const uint32_t m = Lengths(engine).Minimum();
  const bool sevenDigits = Get(engine, store::kCheckMode) == 2;
  constexpr uint32_t kShortMinimum = 19, kSevenDigitMinimum = 49, kSevenDigits = 7;
  // Each digit takes five elements; start, stop and the two quiet zones add 4 + 3 + 2 = 9. Six
  // digits need 39, and seven are printed as four pairs, so 5 * 8 + 9 = 49. Minimums below 3 use
  // one pair: 19.
  state.minElements = uint16_t(sevenDigits ? kSevenDigitMinimum : m < 3 ? kShortMinimum : 5 * m + 9);
  state.minLength = uint16_t(sevenDigits ? kSevenDigits : m);
  if (Get(engine, store::kEnabled)) QvoLowerMinElements(linear.reading.scan, state.minElements);
}

// Nothing to clear: the state is written by setup and only read while decoding.
void QvoItfReset(QvoEngine&) {}

uint8_t QvoItfDecode(QvoEngine& engine, QvoSymbolResult& result) {
  QvoLinearContext& linear = QvoLinear(engine);
  const QvoItfState& state = linear.itf;
  QvoReaderContext& context = linear.reading;
  const QvoLineElements& line = context.line;
  QvoElementReader& reader = context.reader;
  linear.lineStatus = QvoLineStatus::Decoded;
  const uint32_t security = Get(engine, store::kSecurity);
  // Quiet zones must be at least this many times as wide as the element or narrow mean they are
  // compared with. At factor 5, an end bar of width 3 needs 15.
  const uint32_t f = security == 0 ? 4 : 5;
  const int q = context.scan.current;
  if (q + 2 < state.minElements) return QvoLineFail(linear, QvoLineStatus::TooFew);
  if (security == 2 && line.Dark(q + 1)) return QvoLineFail(linear, QvoLineStatus::NearQuietZone);
  if (line.Width(q + 1) < f * line.Width(q)) return QvoLineFail(linear, QvoLineStatus::NearQuietZone);

  // Which end is at the candidate: the stop (data read backwards) or the start.
  bool found = false, backward = true;
  // The loop's step flips the direction even after a match, before the condition ends the loop.
  for (int attempt = 0; attempt < 2 && !found; ++attempt, backward = !backward) {
    const int firstPair = q - (backward ? kInsideStop : kInsideStart);
    SetUpReader(linear, backward, firstPair);
    if (!QvoItfReadPairs(engine, uint32_t(q + 1))) continue;
    const uint16_t mask = RawMask(context, firstPair, q, backward ? kStopElements : kStartElements);
    found = mask == (backward ? kStopSeenBackward : kStartSeenForward);
  }
  // Undoes that last flip: a stop found on the first attempt leaves false here, which becomes true
  // again.
  backward = !backward;
  if (!found) return QvoLineFail(linear, QvoLineStatus::NoStartStop);

  // With the limits fixed, the pairs from the first again; then once more with each pair's own limits.
  const QvoElementReader limits = reader;
  const int firstPair = q - (backward ? kInsideStop : kInsideStart);
  const auto readPass = [&](bool adaptive) {
    reader = limits;
    reader.current = firstPair;
    reader.outputAt = 0;
    reader.charactersRead = 0;
    if (adaptive) reader.mode |= reader_mode::kAdaptive;
    while (reader.charactersRead < kMostPairs && QvoReadWidthCharacters(context, 1)) {
    }
    return int(reader.charactersRead);
  };
  // The adaptive pass contributes just its count. It runs first because both passes write the same
  // buffer, and what follows needs the digits and limits of the fixed pass.
  const int secondCount = readPass(true);
  const int firstCount = readPass(false);
  if (firstCount == 0 || secondCount == 0) return QvoLineFail(linear, QvoLineStatus::CharactersFailed);
  const int pairs = std::min(firstCount, secondCount);
  // The position is computed from the smaller count, since the last pass may have stopped
  // elsewhere. With q = 40 read backwards, the first pair is at 37; three pairs put the far
  // pattern at 7 and its quiet zone at 3.
  reader.current = firstPair - pairs * kPairElements;
  const int digitCount = 2 * pairs;
  const bool claim = digitCount > kClaimAfterDigits;

  const int farPattern = reader.current;
  const uint16_t farMask = RawMask(context, firstPair, farPattern, backward ? kStartElements : kStopElements);
  if (farMask != (backward ? kStartSeenBackward : kStopSeenForward))
    return QvoLineFail(linear, QvoLineStatus::ClosingPattern, claim);
  const int quiet = farPattern - (backward ? kStartElements : kStopElements);
  // A negative index means the line ends before a quiet zone, so this must precede the width
  // lookup below. The digit count still includes the padding of an odd pair; the exact length is
  // tested on acceptance.
  if (quiet < 0 || pairs < 1 || digitCount < state.minLength) return QvoLineFail(linear, QvoLineStatus::TooFew);
  const uint32_t narrow = (reader.narrowBar + reader.narrowSpace + 1) / 2;
  if (line.Width(quiet) < f * narrow) return QvoLineFail(linear, QvoLineStatus::FarQuietZone, claim);

  // Digits in printed order; the pairs came last-first when read backwards.
  const std::span<uint8_t> out = reader.output;
  // Built apart from the output because each pair byte becomes two characters, and expanding in
  // place would overwrite pairs not yet read.
  std::array<uint8_t, kQvoCharBufferSize> digits{};
  int n = 0;
  for (int i = 0; i < pairs; ++i) {
    const uint8_t v = out[size_t(backward ? pairs - 1 - i : i)];
    if (v >= kOddPairBase) {
      digits[size_t(n++)] = uint8_t('0' + v - kOddPairBase);
      digits[size_t(n++)] = kInvalidDigit;
    } else {
      digits[size_t(n++)] = uint8_t('0' + v / 10);
      digits[size_t(n++)] = uint8_t('0' + v % 10);
    }
  }
  // The placeholder is allowed only at the very end, where an odd count puts it. Anywhere else the
  // line fails, as does a text of a single digit.
  if (digits[size_t(n - 1)] == kInvalidDigit) --n;
  if (std::find(digits.begin(), digits.begin() + n, kInvalidDigit) != digits.begin() + n || n < 2)
    return QvoLineFail(linear, QvoLineStatus::TooFew);
  std::copy_n(digits.begin(), n, out.begin());

  result.confirmationCount = 0;
  QvoSetLineResult(line,
                   {.text = out.first(size_t(n)),
                    .symbology = 15,
                    .postCheck = QvoItfAccept,
                    .reencoder = QvoItfReencode,
                    .candidate = q,
                    .quiet = quiet},
                   result);
  // The symbol's width in narrow elements.
  uint32_t narrowSum = 0, narrowCount = 0;
  for (int e = quiet + 1; e <= q; ++e) {
    const uint16_t w = line.Width(e);
    // Wide elements are left out by the limit of their own colour, so ink spread does not distort
    // the mean.
    if (w < LimitsOf(context, firstPair, line.Dark(e)).narrowMax) narrowSum += w, ++narrowCount;
  }
  const uint32_t span = uint32_t(result.geometry.corners[0].x - result.geometry.corners[1].x);
  // Span divided by the mean narrow width, multiplied first to keep precision: span 300 with 20
  // narrow elements totalling 60 gives 100. Without narrow elements the answer is 1, avoiding a
  // division by zero.
  result.moduleWidth = uint16_t(narrowSum == 0 ? 1 : span * narrowCount / narrowSum);
  return 1;
}

uint32_t QvoItfAccept(QvoEngine& engine, QvoSymbolResult& result) {
  const uint32_t checkMode = Get(engine, store::kCheckMode);
  const bool transmit = Get(engine, store::kTransmitCheck);
  const QvoTextView text = QvoTextView::Of(result);
  constexpr uint16_t kSevenDigits = 7;
  // Mode 1 uses the modulo 10 check; mode 2 uses modulo 11 and demands exactly seven digits. Mode
  // 0 yields false here, which the next test ignores.
  const bool checked = checkMode == 1
                           ? QvoChecksumMod10W3(std::span(result.data, result.dataLength), result.dataLength, 1)
                           : checkMode == 2 && result.dataLength == kSevenDigits && QvoChecksumMod11W72(text, 7);
  if (checkMode != 0 && !checked) {
    QvoLinear(engine).lineStatus = QvoLineStatus::CheckFailed;
    return 0;
  }
  // Lengths count the check digit, so this must come before it is dropped: a 14-digit text is
  // tested as 14 and delivered as 13. A length failure leaves the line status unchanged.
  if (checkMode == 2 ? result.dataLength != kSevenDigits : !Lengths(engine).Allows(result.dataLength)) return 0;
  if (checkMode != 0 && !transmit) --result.dataLength;
  result.aimCode = checkMode == 2 && !transmit ? 'X' : 'I';
  result.aimModifier = checkMode == 1 ? (transmit ? '1' : '3') : '0';
  QvoSetStoreIdentifier(engine, store::kGroup, store::kCodeIdentifier, store::kCodeString, result);
  return 1;
}

// Rebuilds the widths in printed order behind one leading quiet zone. A non-digit returns false
// with the elements so far already appended.
bool QvoItfReencode(QvoEngine&, const QvoSymbolResult& result, QvoWidthBuffer& widths, uint32_t) {
  if (!result.data) return false;
  const QvoTextView text = QvoTextView::Of(result);
  constexpr uint8_t kWide = 3, kNarrow = 1;
  appendElement(widths, kQvoQuietZoneModules);
  for (int e = 0; e < kStartElements; ++e) appendElement(widths, kNarrow);
  for (uint16_t i = 0; i < text.size(); i += 2) {
    // For an odd count the '0' merely passes the digit test; the spaces below stay all narrow,
    // matching the odd pairs of the table.
    const uint8_t a = text[i], b = i + 1 < text.size() ? text[i + 1] : '0';
    if (a < '0' || a > '9' || b < '0' || b > '9') return false;
    const uint8_t bars = two_of_five::kPatterns[size_t(a - '0')];
    const uint8_t spaces = i + 1 < text.size() ? two_of_five::kPatterns[size_t(b - '0')] : 0;
    // The highest bit is printed first, as in the table, with bars and spaces alternating.
    for (int e = kDigitBits - 1; e >= 0; --e) {
      appendElement(widths, bars >> e & 1 ? kWide : kNarrow);
      appendElement(widths, spaces >> e & 1 ? kWide : kNarrow);
    }
  }
  appendElement(widths, kWide);
  appendElement(widths, kNarrow);
  appendElement(widths, kNarrow);
  return true;
}

}  // namespace kestro::qvo
