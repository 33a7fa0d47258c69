/*
 * Reads Straight 2 of 5 lines in their Industrial or IATA form. Setup turns the length rule into
 * the smallest element and digit counts that Decode tests, so it has to run again after a settings
 * change. Decode works from the candidate toward element 0: end pattern, digits, opposite end
 * pattern, quiet zone, then the optional check digit. Accept and Reencode travel with the result
 * through kSymbology; Accept applies the full length rule and settles what is reported.
 */
#include "decoders/qvo/linear/symbologies/straight25.h"

#include <algorithm>

#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/linear/core/reencode.h"
#include "decoders/qvo/linear/symbologies/straight25_store.h"
#include "decoders/qvo/result/utilities.h"
#include "decoders/symbology/linear/two_of_five.h"

namespace kestro::qvo {

namespace {

namespace store = straight25_store;

constexpr QvoLineSymbology kSymbology{
    .number = 16, .postCheck = QvoStraight25Accept, .reencoder = QvoStraight25Reencode};

constexpr int kDigitElements = 9;  // five bars and the four spaces between them
constexpr int kDigitBits = 5;

// Digits by their bars' wide bits, the printed first bar highest.
constexpr std::array<uint8_t, 1 << kDigitBits> BuildTable() {
  std::array<uint8_t, 1 << kDigitBits> table{};
  for (auto& v : table) v = 255;
  for (int d = 0; d < 10; ++d) table[two_of_five::kPatterns[size_t(d)]] = uint8_t('0' + d);
  return table;
}
constexpr auto kTable = BuildTable();

// The two forms' end patterns: elements met at the candidate (with the space before the first digit) and at the
// far end, and their bar masks, the first-read bar lowest while the data are read backwards.
struct EndPatterns {
  int nearElements, farElements;
  uint16_t stopMask, reversedStartMask;  // at the candidate
  uint16_t startMask, reversedStopMask;  // at the far end, in the reading order then in force
};
// The Industrial start is wide, wide, narrow. Met from the start, the first bar lowest gives 3,
// the data run forwards and the stop, wide, narrow, wide, must read 5. Met from the stop the mask
// is 5, and the start seen backwards, narrow, wide, wide, must read 6.
constexpr EndPatterns kIndustrial{6, 5, 5, 3, 6, 5};
constexpr EndPatterns kIata{4, 3, 2, 0, 0, 2};

constexpr QvoWidthRatios kRatios{.maxRatio = 80, .minRatio = 24, .balanceRatio = 48, .tolerance = 34};
constexpr uint16_t kGapCheck = gap_check::kUpToWideSpace;
constexpr int kMostDigits = 255;
constexpr int kClaimAfterDigits = 5;
constexpr int kFewestDigits = 3;
constexpr uint32_t kQuietZoneFactor = 4;

uint32_t Get(const QvoEngine& engine, const GroupField& f) { return QvoStoreField(engine, store::kGroup, f); }
QvoLengthRule Lengths(const QvoEngine& engine) { return QvoStoreLengthRule(engine, store::kGroup, store::kLengths); }

// The bar mask of `elements` elements from `first` (a bar), with the reader's limits and bit order.
uint16_t BarMask(QvoReaderContext& context, int first, int elements) {
  QvoElementReader& reader = context.reader;
  // The position and character size go back afterwards, so a mask can be taken at either end
  // without moving the digit reading.
  const int savedCurrent = reader.current;
  const uint16_t savedElements = reader.elementsPerCharacter;
  reader.current = first;
  reader.elementsPerCharacter = uint16_t(elements);
  const uint16_t mask = QvoClassifyWideNarrow(context);
  reader.current = savedCurrent;
  reader.elementsPerCharacter = savedElements;
  return mask;
}

}  // namespace

void QvoStraight25Setup(QvoEngine& engine) {
  QvoLinearContext& linear = QvoLinear(engine);
  QvoStraight25State& state = linear.straight25;
  const uint32_t m = Lengths(engine).Minimum();
  constexpr uint32_t kShortMinimum = 43, kIataFewer = 4;
  // Ten elements a digit, 6 and 5 for the ends and two quiet zones: m = 6 gives 73, and 69 for
  // IATA, whose ends have 7 elements instead of 11. Three digits give 43, the floor for every
  // smaller m.
  uint32_t elements = m <= 3 ? kShortMinimum : 10 * m + 13;
  if (Get(engine, store::kIata)) elements -= kIataFewer;
  state.minElements = uint16_t(elements);
  state.minLength = uint16_t(m);
  if (Get(engine, store::kEnabled)) QvoLowerMinElements(linear.reading.scan, state.minElements);
}

uint8_t QvoStraight25Decode(QvoEngine& engine, QvoSymbolResult& result) {
  auto [linear, context, line, reader, q] = QvoOpenAttempt(engine);
  const QvoStraight25State& state = linear.straight25;
  const bool iata = Get(engine, store::kIata);
  const EndPatterns& ends = iata ? kIata : kIndustrial;
  // Elements 0 to q + 1 are counted, the last being the near quiet zone, hence q + 2 of them.
  if (q + 2 < state.minElements) return QvoLineFail(linear, QvoLineStatus::TooFew);
  if (line.Width(q + 1) < kQuietZoneFactor * line.Width(q)) return QvoLineFail(linear, QvoLineStatus::NearQuietZone);

  reader = QvoElementReader{};
  reader.elementsPerCharacter = kDigitElements;
  reader.SetRatios(kRatios);
  reader.gapCheck = kGapCheck;
  reader.widthReference = width_reference::kShared | width_reference::kWideBarMean | width_reference::kNarrowBarMean;
  reader.mode = reader_mode::kFirstReadLowest;
  reader.values = kTable;
  reader.valueColumns = 1;
  const int firstDigit = q - ends.nearElements;
  reader.current = firstDigit;
  // The limits come from the first digit, which has wide and narrow bars in either form; the end
  // patterns are then classified with them. An IATA start has narrow bars alone and could not show
  // the difference itself.
  if (!QvoDeriveWidthLimits(context)) return QvoLineFail(linear, QvoLineStatus::NoStartStop);
  const uint16_t nearMask = BarMask(context, q, ends.nearElements);
  if (nearMask != ends.stopMask && nearMask != ends.reversedStartMask)
    return QvoLineFail(linear, QvoLineStatus::NoStartStop);
  if (nearMask == ends.reversedStartMask) reader.mode = 0;  // met from its start: the data run forwards
  const bool backward = reader.BackwardData();

  reader.mode |= reader_mode::kGapElement;
  reader.output = linear.CharOutput();
  reader.outputAt = 0;
  while (reader.charactersRead < kMostDigits && QvoReadWidthCharacters(context, 1)) {
  }
  const int count = reader.charactersRead;
  const bool claim = count > kClaimAfterDigits;
  const int farPattern = reader.current;
  reader.mode &= uint8_t(~reader_mode::kGapElement);
  const uint16_t farMask = BarMask(context, farPattern, ends.farElements);
  if (farMask != (backward ? ends.startMask : ends.reversedStopMask))
    return QvoLineFail(linear, QvoLineStatus::ClosingPattern, claim);
  const int quiet = farPattern - ends.farElements;
  // A negative index means the line ended inside the closing pattern, so it has to be tested
  // before the quiet zone's width is read.
  if (quiet < 0 || count < kFewestDigits || count < state.minLength) return QvoLineFail(linear, QvoLineStatus::TooFew);
  if (line.Width(quiet) < kQuietZoneFactor * reader.narrowBar)
    return QvoLineFail(linear, QvoLineStatus::FarQuietZone, claim);

  const std::span<uint8_t> out = reader.output;
  if (backward) std::reverse(out.begin(), out.begin() + count);
  if (Get(engine, store::kCheck) && !QvoChecksumMod10W3(out, uint16_t(count), 1))
    return QvoLineFail(linear, QvoLineStatus::CheckFailed);

  result.confirmationCount = 0;
  QvoSetLineResult(line, q, quiet, kSymbology, out.first(size_t(count)), result);
  return 1;
}

uint32_t QvoStraight25Accept(QvoEngine& engine, QvoSymbolResult& result) {
  // The rule counts the check digit, because it is applied before that digit is dropped: a
  // six-digit symbol needs length 6 allowed even when five digits are reported.
  if (!Lengths(engine).Allows(result.dataLength)) return 0;
  const bool check = Get(engine, store::kCheck), transmit = Get(engine, store::kTransmitCheck);
  const bool iata = Get(engine, store::kIata);
  if (check && !transmit) --result.dataLength;
  // IATA tells three cases apart by modifier: no check, checked and sent, checked and dropped.
  // Industrial shows the last case in the code letter instead.
  if (iata) {
    result.aimCode = 'R';
    result.aimModifier = !check ? '0' : transmit ? '1' : '3';
  } else {
    result.aimCode = check && !transmit ? 'X' : 'S';
    result.aimModifier = '0';
  }
  QvoSetStoreIdentifier(engine, store::kGroup, store::kCodeIdentifier, store::kCodeString, result);
  return 1;
}

bool QvoStraight25Reencode(QvoEngine&, const QvoSymbolResult& result, QvoWidthBuffer& widths, uint32_t) {
  if (!result.data) return false;
  const QvoTextView text = QvoTextView::Of(result);
  constexpr uint8_t kWide = 3, kNarrow = 1;
  // A bar brings its narrow space with it, so n digits take 10n + 12 elements in all: 1 for the
  // leading quiet zone, 6 for the start, 10n for the digits and 5 for the stop once its last space
  // is taken off.
  const auto bar = [&](bool wide) {
    appendElement(widths, wide ? kWide : kNarrow);
    appendElement(widths, kNarrow);
  };
  appendElement(widths, kQvoQuietZoneModules);
  for (const bool wide : {true, true, false}) bar(wide);
  for (uint16_t i = 0; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    const uint8_t p = two_of_five::kPatterns[size_t(text[i] - '0')];
    for (int e = kDigitBits - 1; e >= 0; --e) bar(p >> e & 1);
  }
  for (const bool wide : {true, false, true}) bar(wide);
  --widths.count;  // the space behind the last bar is the quiet zone
  return true;
}

}  // namespace kestro::qvo
