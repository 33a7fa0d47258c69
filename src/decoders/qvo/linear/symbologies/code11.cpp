/*
 * Reads Code 11 from a line of element widths, walking from the near quiet zone at q + 1 down to
 * lower indexes. Decoding finds the start/stop character in either direction, reads to its
 * counterpart, tests the far quiet zone and puts the characters in printed order, check characters
 * included. The accept step runs later as the post-check: it applies the length rule and the check
 * characters, and may cut them off. Re-encoding turns a text back into widths and needs those
 * check characters.
 */
#include "decoders/qvo/linear/symbologies/code11.h"

#include <algorithm>

#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/linear/core/reencode.h"
#include "decoders/qvo/linear/symbologies/code11_store.h"
#include "decoders/qvo/result/utilities.h"
#include "decoders/symbology/linear/code11.h"

namespace kestro::qvo {

namespace {

namespace store = code11_store;

constexpr QvoLineSymbology kSymbology{.number = 26, .postCheck = QvoCode11Accept, .reencoder = QvoCode11Reencode};

constexpr int kElements = 5;
constexpr int kBarColumns = 8, kSpaceRows = 4;
constexpr uint8_t kStartStop = '*', kReversedStartStop = '6';

// Characters by their wide elements: the spaces' bits choose the row, the bars' the column, the first element of
// each colour highest. The start/stop read backwards is the pattern of '6'.
constexpr std::array<uint8_t, kSpaceRows * kBarColumns> BuildTable() {
  std::array<uint8_t, kSpaceRows * kBarColumns> table{};
  for (auto& v : table) v = 255;
  const auto put = [&](uint32_t pattern, uint8_t value) {
    // Pattern 01100 has bars 010 and spaces 10, so it lands in slot 2 * 8 + 2 = 18.
    const uint32_t bars = (pattern >> 4 & 1) << 2 | (pattern >> 2 & 1) << 1 | (pattern & 1);
    const uint32_t spaces = (pattern >> 3 & 1) << 1 | (pattern >> 1 & 1);
    table[spaces * kBarColumns + bars] = value;
  };
  for (size_t v = 0; v < code11::kPatterns.size(); ++v) put(code11::kPatterns[v], uint8_t(code11::kAlphabet[v]));
  put(code11::kStartStop, kStartStop);
  return table;
}
constexpr auto kTable = BuildTable();
static_assert(code11::kPatterns[6] == ReversedBits(code11::kStartStop, kElements));

constexpr QvoWidthRatios kRatios{.maxRatio = 96, .minRatio = 24, .balanceRatio = 56, .tolerance = 34};
constexpr uint16_t kGapCheck = gap_check::kUpToCharacter;
constexpr int kMostCharacters = 255;
constexpr int kClaimAfter = 5;
constexpr uint32_t kNearQuietZoneFactor = 4, kFarQuietZoneFactor = 4, kFarQuietZoneFloor = 2;

uint32_t Get(const QvoEngine& engine, const GroupField& f) { return QvoStoreField(engine, store::kGroup, f); }
QvoLengthRule Lengths(const QvoEngine& engine) { return QvoStoreLengthRule(engine, store::kGroup, store::kLengths); }

int ValueOf(uint8_t c) { return c == '-' ? 10 : c - '0'; }

}  // namespace

void QvoCode11Setup(QvoEngine& engine) {
  QvoLinearContext& linear = QvoLinear(engine);
  const uint32_t m = Lengths(engine).Minimum();
  constexpr uint32_t kShortMinimum = 25;
  // Six elements for a character with its gap, two start/stop characters, no last gap and two
  // quiet zones: 6 * (m + 2) - 1 + 2. Three characters need 31; the short minimum of 25 is the
  // same sum for two.
  linear.code11.minElements = uint16_t(m < 3 ? kShortMinimum : 6 * (m + 2) + 1);
  // The element minimum of the scan is shared with other symbologies, so it is lowered only when
  // this one is enabled.
  if (Get(engine, store::kEnabled)) QvoLowerMinElements(linear.reading.scan, linear.code11.minElements);
}

void QvoCode11Reset(QvoEngine&) {}

uint8_t QvoCode11Decode(QvoEngine& engine, QvoSymbolResult& result) {
  auto [linear, context, line, reader, q] = QvoOpenAttempt(engine);
  if (q + 2 < linear.code11.minElements) return QvoLineFail(linear, QvoLineStatus::TooFew);
  if (line.Width(q + 1) < kNearQuietZoneFactor * line.Width(q))
    return QvoLineFail(linear, QvoLineStatus::NearQuietZone);

  reader = QvoElementReader{};
  reader.elementsPerCharacter = kElements;
  reader.gapCheck = kGapCheck;
  reader.SetRatios(kRatios);
  reader.mode = reader_mode::kGapElement | reader_mode::kAdaptive;
  // Every character has a wide bar; many have only narrow spaces.
  reader.widthReference = width_reference::kSpacesOneWidth;
  reader.values = kTable;
  reader.valueColumns = kBarColumns;
  reader.current = q;
  reader.output = linear.CharOutput();
  reader.outputAt = 0;
  // A failed read that still gave a character goes on, so the start/stop test comes first and a
  // gap error is reported after it.
  if (!QvoReadWidthCharacters(context, 1) && reader.charactersRead == 0)
    return QvoLineFail(linear, QvoLineStatus::NoStartStop);
  const uint8_t first = reader.output[0];
  if (first == kReversedStartStop)
    reader.mode |= reader_mode::kFirstReadLowest;  // met from its far end
  else if (first != kStartStop)
    return QvoLineFail(linear, QvoLineStatus::NoStartStop);
  if (reader.error == QvoReaderError::Gap) return QvoLineFail(linear, QvoLineStatus::CharactersFailed);

  const QvoClosing closing = QvoReadToClosing(context, kStartStop, kMostCharacters);
  if (closing == QvoClosing::Broken)
    return QvoLineFail(linear, QvoLineStatus::CharactersFailed, reader.charactersRead > kClaimAfter);
  const bool closed = closing == QvoClosing::Closed;
  const int count = reader.charactersRead;
  if (!closed) return QvoLineFail(linear, QvoLineStatus::CharactersFailed, count > kClaimAfter);
  const int length = count - 2;
  // The text needs one data character and one check character at least.
  if (length < 2) return QvoLineFail(linear, QvoLineStatus::TooFew);
  // Index of the far quiet zone. With q = 30 and five characters there are 5 * 5 + 4 = 29
  // elements, at 30 down to 2, and 30 - 30 + 1 = 1.
  const int quiet = q - count * (kElements + 1) + 1;
  const uint32_t inside = line.Width(quiet + 1);
  if (line.Width(quiet) < kFarQuietZoneFloor * inside)
    return QvoLineFail(linear, QvoLineStatus::FarQuietZone, count > kClaimAfter);
  // Between two and four times the neighbouring bar the line is still accepted, but noted as short
  // and its confirmation count set to 0. Beside a bar of 10, a zone of 19 fails, 30 is noted and
  // 40 passes.
  if (line.Width(quiet) < kFarQuietZoneFactor * inside) {
    linear.lineStatus = QvoLineStatus::ShortFarQuietZone;
    result.confirmationCount = 0;
  }

  // The characters between the start/stop characters, in printed order.
  const std::span<uint8_t> out = reader.output;
  const bool backward = reader.BackwardData();
  std::array<uint8_t, kQvoCharBufferSize> text{};
  // With six characters read, the four inside are at 1 to 4, taken as 4, 3, 2, 1 when backward.
  // The copy in text is needed because out is both source and target.
  for (int i = 0; i < length; ++i) text[size_t(i)] = out[size_t(backward ? count - 2 - i : i + 1)];
  std::copy_n(text.begin(), length, out.begin());
  QvoSetLineResult(line, q, quiet, kSymbology, out.first(size_t(length)), result);
  // Only a text that keeps its check characters can be encoded again.
  if (!Get(engine, store::kTransmitCheck)) result.reencoder = nullptr;
  return 1;
}

bool QvoCode11Check(std::span<const uint8_t> text, int maxWeight) {
  if (text.size() < 2) return false;
  std::array<int, kQvoCharBufferSize> values{};
  // A text longer than the value buffer is cut to its size, so the last value kept is then tested
  // as the check.
  const size_t n = std::min(text.size(), values.size());
  for (size_t i = 0; i < n; ++i) values[i] = ValueOf(text[i]);
  return EndsWithWeightedCheck(std::span(values.data(), n), maxWeight, code11::kCheckModulus);
}

uint32_t QvoCode11Accept(QvoEngine& engine, QvoSymbolResult& result) {
  // The length rule counts the check characters, as they are cut off only further down.
  if (!Lengths(engine).Allows(result.dataLength)) return 0;
  const uint32_t mode = Get(engine, store::kCheckMode);
  const bool transmit = Get(engine, store::kTransmitCheck);
  const std::span<const uint8_t> text(result.data, result.dataLength);
  // In mode 2 the last character checks everything before it, the first check character included.
  // "123-4552" is tested as "123-455" and then whole; without transmission "123-45" remains.
  const bool checked = mode == 2
                           ? text.size() >= 3 && QvoCode11Check(text.first(text.size() - 1), code11::kMaxWeightOfC) &&
                                 QvoCode11Check(text, code11::kMaxWeightOfK)
                           : QvoCode11Check(text, code11::kMaxWeightOfC);
  if (!checked) {
    QvoLinear(engine).lineStatus = QvoLineStatus::CheckFailed;
    return 0;
  }
  if (!transmit) result.dataLength = uint16_t(result.dataLength - (mode == 2 ? 2 : 1));
  result.aimCode = 'H';
  result.aimModifier = !transmit ? '3' : mode == 2 ? '1' : '0';
  QvoSetStoreIdentifier(engine, store::kGroup, store::kCodeIdentifier, store::kCodeString, result);
  return 1;
}

bool QvoCode11Reencode(QvoEngine&, const QvoSymbolResult& result, QvoWidthBuffer& widths, uint32_t) {
  if (!result.data) return false;
  const QvoTextView text = QvoTextView::Of(result);
  const auto character = [&](uint32_t pattern) {
    // Highest bit first, wide as 3 and narrow as 1: 00110 becomes 1 1 3 3 1, then a gap of 1.
    for (int e = kElements - 1; e >= 0; --e) appendElement(widths, pattern >> e & 1 ? 3 : 1);
    appendElement(widths, 1);
  };
  appendElement(widths, kQvoQuietZoneModules);
  character(code11::kStartStop);
  for (uint16_t i = 0; i < text.size(); ++i) {
    const size_t v = code11::kAlphabet.find(char(text[i]));
    // A character outside the alphabet ends the work with widths partly filled, so they are usable
    // only after true.
    if (v == code11::kAlphabet.npos) return false;
    character(code11::kPatterns[v]);
  }
  character(code11::kStartStop);
  --widths.count;  // no gap after the last character
  return true;
}

}  // namespace kestro::qvo
