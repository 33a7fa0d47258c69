/*
 * Decodes Matrix 2 of 5, or China Post in its place when the store flag is set, from the element
 * widths of a scan line, and turns Matrix digits back into widths. Setup derives the smallest
 * element count and length from the settings and keeps them in linear.matrix25, which both
 * decoders consult. An attempt starts at index q and walks towards lower indexes: near quiet zone,
 * width limits, end pattern, digits, far pattern, far quiet zone. The result carries
 * QvoMatrix25Accept as its postCheck, which applies the length settings and sets the identifiers.
 */
#include "decoders/qvo/linear/symbologies/matrix25.h"

#include <algorithm>

#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/linear/core/reencode.h"
#include "decoders/qvo/linear/symbologies/matrix25_store.h"
#include "decoders/symbology/linear/two_of_five.h"

namespace kestro::qvo {

namespace {

namespace store = matrix25_store;

constexpr QvoLineSymbology kChinaPostSymbology{.number = 68, .postCheck = QvoMatrix25Accept, .reencoder = nullptr};
constexpr int kElements = 5, kProbeElements = 10;
constexpr int kBarColumns = 8, kSpaceRows = 4;
// 'S' is an internal marker for the start or stop character met from its other end; the decoder
// replaces it with '*' once the direction is known.
constexpr uint8_t kStartStop = '*', kMirroredStartStop = 'S';
constexpr uint8_t kStartStopPattern = 0b10000;  // a wide bar and four narrow elements

// Characters by their wide elements: the spaces' bits choose the row, the bars' the column, the first element of
// each colour highest.
constexpr std::array<uint8_t, kSpaceRows * kBarColumns> BuildTable() {
  std::array<uint8_t, kSpaceRows * kBarColumns> table{};
  // 255 marks a combination of wide elements that stands for no character.
  for (auto& v : table) v = 255;
  const auto put = [&](uint8_t pattern, uint8_t value) {
    // Pattern 10000 gives bars 100 and spaces 00, so '*' lands at index 0 * 8 + 4 = 4; its mirror
    // 00001 lands at index 1.
    const uint32_t bars = (pattern >> 4 & 1) << 2 | (pattern >> 2 & 1) << 1 | (pattern & 1);
    const uint32_t spaces = (pattern >> 3 & 1) << 1 | (pattern >> 1 & 1);
    table[spaces * kBarColumns + bars] = value;
  };
  for (int d = 0; d < 10; ++d) put(two_of_five::kPatterns[size_t(d)], uint8_t('0' + d));
  put(kStartStopPattern, kStartStop);
  put(0b00001, kMirroredStartStop);
  return table;
}
constexpr auto kTable = BuildTable();

constexpr QvoWidthRatios kRatios{.maxRatio = 96, .minRatio = 20, .balanceRatio = 56, .tolerance = 38};
constexpr uint16_t kGapCheck = gap_check::kUpToCharacter;
// Failures after more than this many characters pass true as the last argument of QvoLineFail.
// China Post counts digits alone, Matrix also counts the start character.
constexpr int kClaimAfter = 5;

uint32_t Get(const QvoEngine& engine, const GroupField& f) { return QvoStoreField(engine, store::kGroup, f); }
QvoLengthRule Lengths(const QvoEngine& engine) { return QvoStoreLengthRule(engine, store::kGroup, store::kLengths); }

// Replaces the whole reader, so no mode, count or output survives from an earlier attempt. The
// ten-element character size serves the limits only; callers must set it back to kElements before
// reading characters.
void SetUpReader(QvoLinearContext& linear, int probe) {
  QvoElementReader& reader = linear.reading.reader;
  reader = QvoElementReader{};
  reader.SetRatios(kRatios);
  reader.gapCheck = kGapCheck;
  reader.widthReference =
      width_reference::kWideBarMean | width_reference::kWideSpaceMean | width_reference::kSpacesOneWidth;
  reader.elementsPerCharacter = kProbeElements;
  reader.current = probe;
}

// The raw classification of `elements` elements from `first` with the reader's limits and bit order.
uint16_t RawMask(QvoReaderContext& context, int first, int elements) {
  // The whole reader is saved and put back, so a look at an end pattern moves neither the reading
  // position nor the character size.
  const QvoElementReader saved = context.reader;
  context.reader.current = first;
  context.reader.elementsPerCharacter = uint16_t(elements);
  const uint16_t mask = QvoClassifyWideNarrow(context);
  context.reader = saved;
  return mask;
}

// China Post: the Matrix 2 of 5 digits between a start of four narrow elements and a stop of a wide and a narrow bar,
// told apart by their raw masks, the first-read element lowest while the data are read backwards.
uint8_t DecodeChinaPost(QvoEngine& engine, QvoSymbolResult& result) {
  auto [linear, context, line, reader, q] = QvoOpenAttempt(engine);
  const QvoMatrix25State& state = linear.matrix25;
  constexpr int kEndElements = 4, kFarElements = 3, kInside = 4;
  constexpr uint16_t kStopSeen = 512, kStartSeen = 0;
  constexpr uint32_t kQuietZoneFactor = 3;
  if (q + 2 < state.minElements) return QvoLineFail(linear, QvoLineStatus::TooFew);
  if (line.Width(q + 1) < kQuietZoneFactor * line.Width(q)) return QvoLineFail(linear, QvoLineStatus::NearQuietZone);
  // Either end takes four elements before the first digit: the start's four, or the stop's three
  // and the gap beside it. The limits thus come from digits.
  SetUpReader(linear, q - kInside);
  if (!QvoDeriveWidthLimits(context)) return QvoLineFail(linear, QvoLineStatus::NoStartStop);
  // The mode must be set before the near mask is taken, since the bit order decides which mask a
  // stop gives.
  reader.mode = reader_mode::kGapElement | reader_mode::kFirstReadLowest;
  const uint16_t nearMask = RawMask(context, q, kEndElements);
  if (nearMask == kStartSeen)
    reader.mode &= uint8_t(~reader_mode::kFirstReadLowest);
  else if (nearMask != kStopSeen)
    return QvoLineFail(linear, QvoLineStatus::NoStartStop);
  const bool backward = reader.BackwardData();

  reader.elementsPerCharacter = kElements;
  reader.values = kTable;
  reader.valueColumns = kBarColumns;
  reader.current = q - kEndElements;
  reader.output = linear.CharOutput();
  reader.outputAt = 0;
  constexpr int kMostDigits = 255;
  int digits = 0;
  while (digits < kMostDigits && QvoReadWidthCharacters(linear.reading, 1)) {
    const uint8_t c = reader.output[size_t(reader.outputAt - 1)];
    // The table also holds '*' and 'S', which are no data here, so a character that was read
    // successfully can still end the attempt.
    if (c < '0' || c > '9') return QvoLineFail(linear, QvoLineStatus::CharactersFailed, digits > kClaimAfter);
    ++digits;
  }
  // The gap after the last digit belongs to the far pattern's side: the stop's space, or the start's last space.
  if (reader.error == QvoReaderError::Gap)
    return QvoLineFail(linear, QvoLineStatus::CharactersFailed, digits > kClaimAfter);
  const bool claim = digits > kClaimAfter;
  if (digits < 3 || digits < state.minLength) return QvoLineFail(linear, QvoLineStatus::TooFew, claim);
  const int farPattern = reader.current;
  // The far pattern must be the opposite of the near one: a start after backward reading, a stop
  // after forward reading. Three elements suffice, as the fourth was the gap after the last digit.
  const uint16_t farMask = RawMask(context, farPattern, kFarElements);
  if (farMask != (backward ? kStartSeen : kStopSeen)) return QvoLineFail(linear, QvoLineStatus::ClosingPattern, claim);
  const int quiet = farPattern - kFarElements;
  // The index is tested first, so a pattern that ends the line without a quiet zone fails before
  // its width is looked up.
  if (quiet < 0 || line.Width(quiet) < kQuietZoneFactor * reader.narrowBar)
    return QvoLineFail(linear, QvoLineStatus::FarQuietZone, claim);

  const std::span<uint8_t> out = reader.output;
  if (backward) std::reverse(out.begin(), out.begin() + digits);
  QvoSetLineResult(line, q, quiet, kChinaPostSymbology, out.first(size_t(digits)), result);
  return 1;
}

}  // namespace

void QvoMatrix25Setup(QvoEngine& engine) {
  QvoLinearContext& linear = QvoLinear(engine);
  QvoMatrix25State& state = linear.matrix25;
  const uint32_t m = Lengths(engine).Minimum();
  // A minimum of 6 gives 37 elements; minimums below 4 share 19, the value for three digits. This
  // is a cheap lower bound, as a full Matrix symbol of m digits has 6 * m + 11 elements.
  state.minElements = uint16_t(m < 4 ? 19 : 6 * m + 1);
  state.minLength = uint16_t(m);
  // The scan's shared limit is lowered only for an enabled symbology, so a disabled one does not
  // let shorter lines through.
  if (Get(engine, store::kEnabled)) QvoLowerMinElements(linear.reading.scan, state.minElements);
}

uint8_t QvoMatrix25Decode(QvoEngine& engine, QvoSymbolResult& result) {
  if (Get(engine, store::kChinaPost)) return DecodeChinaPost(engine, result);
  auto [linear, context, line, reader, q] = QvoOpenAttempt(engine);
  const QvoMatrix25State& state = linear.matrix25;
  if (q + 2 < state.minElements) return QvoLineFail(linear, QvoLineStatus::TooFew);
  if (line.Width(q + 1) < 3 * line.Width(q - 1)) return QvoLineFail(linear, QvoLineStatus::NearQuietZone);

  // Limits from ten elements past the start or stop character and its gap.
  SetUpReader(linear, q - (kElements + 1));
  if (!QvoDeriveWidthLimits(linear.reading)) return QvoLineFail(linear, QvoLineStatus::NoStartStop);
  reader.elementsPerCharacter = kElements;
  reader.mode = reader_mode::kGapElement;
  reader.values = kTable;
  reader.valueColumns = kBarColumns;
  reader.current = q;
  reader.output = linear.CharOutput();
  reader.outputAt = 0;
  // A failed read is fatal here only if it yielded no character; otherwise the character already
  // stored is judged below.
  if (!QvoReadWidthCharacters(linear.reading, 1) && reader.charactersRead == 0)
    return QvoLineFail(linear, QvoLineStatus::NoStartStop);
  uint8_t& first = reader.output[0];
  if (first == kMirroredStartStop) {
    constexpr int kMirroredQuiet = 6;
    // The mirrored end needs a quiet zone six times the first space instead of three: 60 beside a
    // space of 10. A width of 0xFFFF passes without the comparison.
    if (line.Width(q + 1) != 0xFFFF && line.Width(q + 1) < kMirroredQuiet * line.Width(q - 1))
      return QvoLineFail(linear, QvoLineStatus::NearQuietZone);
    // From here the first element read is the lowest bit, so backward characters match the same
    // table entries and the closing character is '*' in both directions.
    reader.mode |= reader_mode::kFirstReadLowest;
    first = kStartStop;
  } else if (first != kStartStop) {
    return QvoLineFail(linear, QvoLineStatus::NoStartStop);
  }
  constexpr int kMostCharacters = 255;
  const QvoClosing closing = QvoReadToClosing(linear.reading, kStartStop, kMostCharacters);
  if (closing == QvoClosing::Broken)
    return QvoLineFail(linear, QvoLineStatus::CharactersFailed, reader.charactersRead > kClaimAfter);
  const bool closed = closing == QvoClosing::Closed;
  const int count = reader.charactersRead;
  // The count includes both end characters, so three is the least that leaves a digit.
  if (!closed || count < 3 || count - 2 < state.minLength) return QvoLineFail(linear, QvoLineStatus::TooFew);
  // Each character takes five elements and a gap, except that the last has no gap. Six digits make
  // count 8 and 47 elements, so the far quiet zone is at q - 47.
  const int quiet = q - count * (kElements + 1) + 1;
  if (line.Width(quiet) < 3 * line.Width(quiet + 2)) return QvoLineFail(linear, QvoLineStatus::FarQuietZone);
  // The data are the digits between the start and stop characters.
  const std::span<uint8_t> out = reader.output;
  const bool backward = reader.BackwardData();
  // A separate array is needed because source and destination overlap. With count 8 read
  // backwards, digit 0 comes from out[6] and digit 5 from out[1].
  std::array<uint8_t, kQvoCharBufferSize> digits{};
  for (int i = 1; i + 1 < count; ++i) digits[size_t(i - 1)] = out[size_t(backward ? count - 1 - i : i)];
  std::copy_n(digits.begin(), count - 2, out.begin());
  // The result points into the reader's output and owns no copy, so it holds only until that
  // buffer is written again.
  result.data = out.data();
  result.dataLength = uint16_t(count - 2);
  result.direction = 1;
  result.symbology = 17;
  result.postCheck = QvoMatrix25Accept;
  result.reencoder = QvoMatrix25Reencode;
  result.dataForm = QvoDataForm::Text;
  result.geometry.corners[0].x = line.Position(q);
  result.geometry.corners[1].x = line.Position(quiet);
  // The direction was taken from this flag above, so it can be cleared only now.
  reader.mode &= uint8_t(~reader_mode::kFirstReadLowest);
  return 1;
}

// Returning 0 rejects the symbol for its length, before any identifier is set.
uint32_t QvoMatrix25Accept(QvoEngine& engine, QvoSymbolResult& result) {
  if (!Lengths(engine).Allows(result.dataLength)) return 0;
  result.aimCode = 'X';
  result.aimModifier = '0';
  QvoSetStoreIdentifier(engine, store::kGroup, store::kCodeIdentifier, store::kCodeString, result);
  return 1;
}

bool QvoMatrix25Reencode(QvoEngine&, const QvoSymbolResult& result, QvoWidthBuffer& widths, uint32_t) {
  if (!result.data) return false;
  appendElement(widths, kQvoQuietZoneModules);
  for (const uint8_t w : {3, 1, 1, 1, 1, 1}) appendElement(widths, w);
  // With a negative direction, data points at the last byte in memory, so six digits begin at data
  // - 5.
  const uint8_t* text = result.direction >= 0 ? result.data : result.data - (result.dataLength - 1);
  for (uint16_t i = 0; i < result.dataLength; ++i) {
    // Elements appended before a bad character stay in widths, so the buffer is usable only when
    // true is returned.
    if (text[i] < '0' || text[i] > '9') return false;
    const uint8_t p = two_of_five::kPatterns[size_t(text[i] - '0')];
    // The highest bit is printed first: pattern 10001 gives 3 1 1 1 3, and the narrow gap follows.
    for (int e = kElements - 1; e >= 0; --e) appendElement(widths, p >> e & 1 ? 3 : 1);
    appendElement(widths, 1);
  }
  // The stop has no gap after it, so six digits give the quiet zone and 47 elements.
  for (const uint8_t w : {3, 1, 1, 1, 1}) appendElement(widths, w);
  return true;
}

}  // namespace kestro::qvo
