#include "decoders/qvo/linear/symbologies/msi.h"

#include <algorithm>

#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/linear/core/reencode.h"
#include "decoders/qvo/linear/symbologies/msi_store.h"
#include "decoders/qvo/result/utilities.h"
#include "decoders/symbology/linear/check_digit.h"

namespace kestro::qvo {

namespace {

namespace store = msi_store;

constexpr QvoLineSymbology kSymbology{.number = 21, .postCheck = QvoMsiAccept, .reencoder = QvoMsiReencode};

constexpr int kElements = 8;  // four bits of a bar and a space
constexpr int kBits = 4, kColumns = 1 << kBits;

// Digits by their wide bars (columns) and wide spaces (rows), the printed first bit highest: a one bit is a wide bar
// and a narrow space, so the spaces are the bars' complement.
constexpr std::array<uint8_t, kColumns * kColumns> BuildTable() {
  std::array<uint8_t, kColumns * kColumns> table{};
  for (auto& v : table) v = 255;
  for (uint32_t d = 0; d < 10; ++d) table[(~d & (kColumns - 1)) * kColumns + d] = uint8_t('0' + d);
  return table;
}
constexpr auto kTable = BuildTable();

constexpr QvoWidthRatios kRatios{.maxRatio = 96, .minRatio = 20, .balanceRatio = 56, .tolerance = 34};
constexpr int kMostCharacters = 255;
constexpr int kClaimAfter = 3;
constexpr uint32_t kQuietZoneFactor = 4;

uint32_t Get(const QvoEngine& engine, const GroupField& f) { return QvoStoreField(engine, store::kGroup, f); }
QvoLengthRule Lengths(const QvoEngine& engine) { return QvoStoreLengthRule(engine, store::kGroup, store::kLengths); }

// A '0' whose uniform bars and spaces give the limits nothing to tell apart: its eight elements alternate short and
// long, every bar narrower than the spaces beside it.
bool ZeroDigit(const QvoLineElements& line, int first, bool barFirst) {
  for (int k = 0; k + 1 < kElements; ++k) {
    const bool bar = (k % 2 == 0) == barFirst;
    const uint16_t w = line.Width(first - k), next = line.Width(first - k - 1);
    if (bar ? w >= next : w <= next) return false;
  }
  return true;
}

// The far end: read from the stop, the start's wide bar; read from the start, the stop's narrow bar, wide space and
// narrow bar.
bool StopOk(const QvoLineElements& line, int at, bool backward) {
  if (backward) return line.Width(at) < line.Width(at - 1);
  return line.Width(at) < line.Width(at - 1) && line.Width(at - 2) < line.Width(at - 1);
}

}  // namespace

bool QvoMsiZeroDigit(const QvoLineElements& line, int first, bool barFirst) { return ZeroDigit(line, first, barFirst); }
bool QvoMsiStopOk(const QvoLineElements& line, int at, bool backward) { return StopOk(line, at, backward); }

void QvoMsiSetup(QvoEngine& engine) {
  QvoLinearContext& linear = QvoLinear(engine);
  const uint32_t m = Lengths(engine).Minimum();
  constexpr uint32_t kTwoChecksMinimum = 31, kMinimum = 23;
  linear.msi.minElements = uint16_t(m > 2                                 ? 8 * m + 7
                                    : Get(engine, store::kCheckMode) == 2 ? kTwoChecksMinimum
                                                                          : kMinimum);
  if (Get(engine, store::kEnabled)) QvoLowerMinElements(linear.reading.scan, linear.msi.minElements);
}

void QvoMsiReset(QvoEngine&) {}

uint8_t QvoMsiDecode(QvoEngine& engine, QvoSymbolResult& result) {
  auto [linear, context, line, reader, q] = QvoOpenAttempt(engine);
  if (q + 2 < linear.msi.minElements) return QvoLineFail(linear, QvoLineStatus::TooFew);
  if (line.Width(q + 1) < kQuietZoneFactor * line.Width(q - 1))
    return QvoLineFail(linear, QvoLineStatus::NearQuietZone);

  reader = QvoElementReader{};
  reader.elementsPerCharacter = kElements;
  reader.SetRatios(kRatios);
  reader.widthReference = width_reference::kBarsOneWidth | width_reference::kSpacesOneWidth;
  reader.values = kTable;
  reader.valueColumns = kColumns;
  reader.output = linear.CharOutput();
  reader.outputAt = 0;
  // A wide bar at the candidate is the start: the symbol is met from its start and the data run forwards.
  int first = 0;
  if (line.Width(q) > line.Width(q - 1)) {
    first = q - 2;
  } else {
    if (line.Width(q - 2) >= line.Width(q - 1)) return QvoLineFail(linear, QvoLineStatus::NoStartStop);
    reader.mode = reader_mode::kFirstReadLowest;
    first = q - 3;
  }
  const bool backward = reader.BackwardData();

  // Leading zeros cannot set the limits; the first digit that can sets them for the whole symbol.
  for (int at = first, zeros = 0;; at -= kElements, ++zeros) {
    if (at - (kElements - 1) < 0) return QvoLineFail(linear, QvoLineStatus::CharactersFailed, zeros > kClaimAfter);
    reader.current = at;
    const bool derived = QvoDeriveWidthLimits(context);
    if (derived && QvoLookupWidthValue(reader, QvoClassifyWideNarrow(context)) != 255) break;
    if (!QvoMsiZeroDigit(line, at, !backward))
      return QvoLineFail(linear, zeros == 0 ? QvoLineStatus::NoStartStop : QvoLineStatus::CharactersFailed,
                         zeros > kClaimAfter);
  }
  reader.current = first;
  while (reader.charactersRead < kMostCharacters && QvoReadWidthCharacters(context, 1)) {
  }
  const int count = reader.charactersRead;
  const bool claim = count > kClaimAfter;
  // Reading ends at the far pattern, or where too few elements are left for a character.
  const int end = reader.current;
  if (count == 0 || !QvoMsiStopOk(line, end, backward))
    return QvoLineFail(linear, QvoLineStatus::CharactersFailed, claim);
  const int quiet = end - (backward ? 2 : 3);
  if (line.Width(quiet) < kQuietZoneFactor * line.Width(quiet + 1))
    return QvoLineFail(linear, QvoLineStatus::FarQuietZone, claim);

  const std::span<uint8_t> out = reader.output;
  if (backward) std::reverse(out.begin(), out.begin() + count);
  result.confirmationCount = 0;
  QvoSetLineResult(line, q, quiet, kSymbology, out.first(size_t(count)), result);
  return 1;
}

bool QvoMsiLuhnOk(std::span<const uint8_t> digits) { return EndsWithLuhnCheck(digits); }

uint32_t QvoMsiAccept(QvoEngine& engine, QvoSymbolResult& result) {
  if (!Lengths(engine).Allows(result.dataLength)) return 0;
  const uint32_t mode = Get(engine, store::kCheckMode);
  const bool transmit = Get(engine, store::kTransmitCheck);
  const std::span<const uint8_t> digits(result.data, result.dataLength);
  const bool checked = mode == 2
                           ? digits.size() >= 3 && QvoMsiLuhnOk(digits.first(digits.size() - 1)) && QvoMsiLuhnOk(digits)
                           : QvoMsiLuhnOk(digits);
  if (!checked) {
    QvoLinear(engine).lineStatus = QvoLineStatus::CheckFailed;
    return 0;
  }
  if (!transmit) result.dataLength = uint16_t(result.dataLength - (mode == 2 ? 2 : 1));
  result.aimCode = mode == 2 ? 'X' : 'M';
  result.aimModifier = mode == 2 || transmit ? '0' : '1';
  QvoSetStoreIdentifier(engine, store::kGroup, store::kCodeIdentifier, store::kCodeString, result);
  return 1;
}

bool QvoMsiReencode(QvoEngine&, const QvoSymbolResult& result, QvoWidthBuffer& widths, uint32_t) {
  if (!result.data) return false;
  const QvoTextView text = QvoTextView::Of(result);
  appendElement(widths, kQvoQuietZoneModules);
  QvoAppendDigitElements(widths, "31");
  for (uint16_t i = 0; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    const uint32_t d = text[i] - '0';
    for (int bit = kBits - 1; bit >= 0; --bit) QvoAppendDigitElements(widths, d >> bit & 1 ? "31" : "13");
  }
  QvoAppendDigitElements(widths, "131");  // narrow bar, wide space, narrow bar
  return true;
}

}  // namespace kestro::qvo
