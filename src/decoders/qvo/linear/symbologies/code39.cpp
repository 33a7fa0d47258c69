/*
 * Reads Code 39 symbols from the element widths of a scan line, checks and converts their text,
 * and turns text back into widths. Setup derives the fewest elements worth trying; decoding
 * classifies characters through a table, tests quiet zones and ratios, and leaves a result that
 * points into the shared character buffer with a post-check attached. The post-check later edits
 * that text in place, so buffer and state flags must survive until then. TLC39 uses the same path:
 * a symbol with its linkage gets a shorter post-check that only removes start and stop. The
 * identifier depends on flags collected along the way, so it is set after conversion.
 */
#include "decoders/qvo/linear/symbologies/code39.h"

#include <algorithm>

#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/linear/core/reencode.h"
#include "decoders/qvo/linear/symbologies/code39_store.h"
#include "decoders/qvo/linear/symbologies/tlc39.h"
#include "decoders/qvo/linear/symbologies/tlc39_store.h"
#include "decoders/qvo/result/utilities.h"
#include "decoders/symbology/linear/code39.h"
#include "decoders/symbology/linear/full_ascii.h"

namespace kestro::qvo {

namespace {

constexpr int kElements = code39::kCharacterElements;
// Nine elements begin and end with a bar, which gives five bars and four spaces, so the table has
// 16 rows of 32 columns.
constexpr int kBarBits = 5, kSpaceBits = 4;
constexpr int kColumns = 1 << kBarBits, kRows = 1 << kSpaceBits;

// Values by classification: the spaces' wide bits choose the row, the bars' the column, the first element of each
// colour in the highest bit.
constexpr std::array<uint8_t, kRows * kColumns> BuildTable() {
  std::array<uint8_t, kRows * kColumns> table{};
  // 255 marks width patterns that belong to no character.
  for (auto& v : table) v = 255;
  for (size_t value = 0; value < code39::kPatterns.size(); ++value) {
    const uint16_t p = code39::kPatterns[value];
    uint32_t bars = 0, spaces = 0;
    for (int e = 0; e < kElements; ++e) {
      // The highest of the nine pattern bits is the first element. For '*' (010010100) the bars
      // give 00110 = 6 and the spaces 1000 = 8, so it lands at 8 * 32 + 6 = 262. Its mirror
      // 001010010 is the pattern of 'P'.
      const bool wide = p >> (kElements - 1 - e) & 1;
      if (e % 2 == 0)
        bars = bars << 1 | (wide ? 1 : 0);
      else
        spaces = spaces << 1 | (wide ? 1 : 0);
    }
    table[spaces * kColumns + bars] = uint8_t(code39::kAlphabet[value]);
  }
  return table;
}
constexpr auto kTable = BuildTable();

// A character read from the far end of a symbol is the mirror of another one.
constexpr uint8_t kStarMirror = 'P', kDollarMirror = '%';

// Start, one data character and stop.
constexpr int kFewestCharacters = 3;
constexpr uint32_t kTlc39LinkedKindCode = kind_code::kCode39SingleConfirmation;  // the scheduler lets it through
constexpr int kClaimAfterCharacters = 3;
constexpr uint32_t kGapRatio = 4;
constexpr uint8_t kCharRatio = 5;
constexpr QvoWidthRatios kRatios{.maxRatio = 96, .minRatio = 20, .balanceRatio = 56, .tolerance = 19};
// Differs from the normal ratios in its tolerance only; the relaxed setting chooses between them.
constexpr QvoWidthRatios kRelaxedRatios{.maxRatio = 96, .minRatio = 20, .balanceRatio = 56, .tolerance = 34};
constexpr uint16_t kGapCheck = gap_check::kUpToWideSpace, kRelaxedGapCheck = gap_check::kUpToCharacter;
constexpr uint8_t kWidthReference = width_reference::kWideBarMean | width_reference::kNarrowBarMean |
                                    width_reference::kNarrowSpaceMean | width_reference::kBarsOneWidth;

// The narrow width near a character's end: the first two elements, or the two next to the character's other end.
int NarrowEstimate(const QvoLineElements& line, int end, int toward) {
  const auto w = [&](int k) { return int(line.Width(end + toward * k)); };
  // Of the spaces next to the two outer bars, the narrower one is taken with its bar, since start
  // characters have one of them wide. A '*' with widths 2 6 2 2 6 2 6 2 2 has w(1) = 6 and w(7) =
  // 2, so the far pair gives 2 where the near one would give 4.
  return w(1) < w(7) ? (w(0) + w(1)) / 2 : (w(8) + w(7)) / 2;
}

bool IsTlc39Enabled(const QvoEngine& engine) { return QvoModuleStore(engine, 'N').Bit(0, 0); }

constexpr std::string_view kCpiAlphabet = "0123456789BCDFGHJKLMNPQRSTUVWXYZ";

}  // namespace

QvoCode39Settings QvoCode39SettingsOf(const QvoEngine& engine) {
  namespace store = code39_store;
  const QvoStoreBits bits = QvoModuleStore(engine, store::kGroup);
  const auto get = [&](const GroupField& f) {
    // Two bytes are joined so that a field may cross a byte boundary: one of two bits starting at
    // bit 7 takes its upper bit from the next byte. The result must fit in eight bits.
    const uint32_t word = uint32_t(bits.Byte(f.offset)) | uint32_t(bits.Byte(f.offset + 1u)) << 8;
    return uint8_t((word >> f.firstBit) & ((1u << f.width) - 1));
  };
  QvoCode39Settings s;
  s.enabled = get(store::kEnabled);
  s.fullAscii = get(store::kFullAscii);
  s.edgeDecoder = get(store::kEdgeDecoder);
  s.keepStartStop = get(store::kKeepStartStop);
  s.startStop = get(store::kStartStop);
  s.checkMode = get(store::kCheckMode);
  s.transmitCheck = get(store::kTransmitCheck);
  s.dotPairs = get(store::kDotPairs);
  s.security = get(store::kSecurity);
  s.lengthMode = get(store::kLengthMode);
  s.length1 = get(store::kLength1);
  s.length2 = get(store::kLength2);
  s.length3 = get(store::kLength3);
  s.codeIdentifier = get(store::kCodeIdentifier);
  s.relaxed = get(store::kRelaxed);
  return s;
}

// Clears the flags and works out the element minimum, so it has to run before decoding and again
// when the settings change.
void QvoCode39Setup(QvoEngine& engine) {
  QvoLinearContext& linear = QvoLinear(engine);
  QvoCode39State& state = linear.code39;
  state.flags = 0;
  const QvoCode39Settings s = QvoCode39SettingsOf(engine);
  const uint32_t m = QvoMinLength(s.lengthMode, s.length1, s.length2, s.length3);
  constexpr uint32_t kShortMinimum = 31, kModulo11Minimum = 91, kCpiLimit = 81;
  // Each character takes nine elements and a gap, and two quiet zones replace the last gap: 10 * m
  // + 1. Five characters, start and stop included, need 51; anything under four counts as three,
  // which is 31.
  uint32_t elements = m < 4 ? kShortMinimum : 10 * m + 1;
  if (s.checkMode == 2) elements = kModulo11Minimum;
  // A CPI symbol has eight characters, 81 elements, so a longer minimum would keep it from being
  // tried.
  if (s.checkMode == 3 && elements >= kCpiLimit + 1) elements = kCpiLimit;
  if (IsTlc39Enabled(engine)) elements = std::min(elements, kModulo11Minimum);
  state.minElements = uint16_t(elements);
  // The scan's minimum is shared, so it is lowered only when this decoder has something to read.
  if (s.enabled || IsTlc39Enabled(engine)) QvoLowerMinElements(linear.reading.scan, elements);
}

void QvoCode39Reset(QvoEngine&) {}

// The flag makes QvoCode39SetIdentifier report the symbol as 'X'.
void QvoCode39SetDollarFlag(QvoEngine& engine, bool on) {
  uint8_t& flags = QvoLinear(engine).code39.flags;
  flags = on ? uint8_t(flags | code39_flag::kDollarStartStop) : uint8_t(flags & ~code39_flag::kDollarStartStop);
}

uint8_t QvoCode39Decode(QvoEngine& engine, QvoSymbolResult& result) {
  QvoLinearContext& linear = QvoLinear(engine);
  QvoCode39State& state = linear.code39;
  const QvoLineElements& line = linear.reading.line;
  const QvoCode39Settings s = QvoCode39SettingsOf(engine);
  // The quiet zones must be this many narrow widths, more with higher security.
  const int f = s.security == 0 ? 4 : s.security == 1 ? 7 : 10;
  linear.lineStatus = QvoLineStatus::Decoded;
  result.confirmationCount = 0;
  const int candidate = linear.reading.scan.current;
  // The symbol runs from `candidate` down to lower indexes with its quiet zone at candidate + 1,
  // so candidate + 2 elements are available.
  if (candidate + 2 < state.minElements) return QvoLineFail(linear, QvoLineStatus::TooFew);
  if (int(line.Width(candidate + 1)) < f * NarrowEstimate(line, candidate, -1))
    return QvoLineFail(linear, QvoLineStatus::NearQuietZone);

  QvoElementReader& reader = linear.reading.reader;
  // A fresh reader for each attempt; the character count and error of the last one would otherwise
  // decide this one.
  reader = QvoElementReader{};
  reader.elementsPerCharacter = kElements;
  reader.gapCheck = s.relaxed ? kRelaxedGapCheck : kGapCheck;
  reader.SetRatios(s.relaxed ? kRelaxedRatios : kRatios);
  reader.mode = reader_mode::kGapElement | reader_mode::kAdaptive;
  reader.widthReference = kWidthReference;
  // The column count must match the index used in BuildTable, or patterns would find the wrong
  // characters.
  reader.values = kTable;
  reader.valueColumns = kColumns;
  reader.current = candidate;
  reader.output = linear.CharOutput();
  reader.outputAt = 0;

  // A false return with a character read goes on for now; a gap error is rejected below, once the
  // start character is known to be valid.
  if (!QvoReadWidthCharacters(linear.reading, 1) && reader.charactersRead == 0)
    return QvoLineFail(linear, QvoLineStatus::NoStartStop);
  uint8_t& first = reader.output[0];
  // With TLC39 on, '*' is accepted even when the settings exclude it; the test after the linkage
  // search drops the symbol again if no linkage was found.
  const bool starAllowed = (s.startStop & code39_store::kStarStartStop) || IsTlc39Enabled(engine);
  uint8_t startStop = 0;
  if ((first == '*' || first == kStarMirror) && starAllowed) {
    startStop = '*';
  } else if ((first == '$' || first == kDollarMirror) && (s.startStop & code39_store::kDollarStartStop)) {
    startStop = '$';
    state.flags |= code39_flag::kDollarStartStop;
  } else {
    return QvoLineFail(linear, QvoLineStatus::NoStartStop);
  }
  // The comparison must come before the next line overwrites the mirror character. A '*' met from
  // its far end was read as 'P' and is put right here, so the text holds the true delimiter.
  if (first != startStop) reader.mode |= reader_mode::kFirstReadLowest;  // met from its far end
  first = startStop;
  if (reader.error == QvoReaderError::Gap) return QvoLineFail(linear, QvoLineStatus::CharactersFailed);

  constexpr int kMostCharacters = 255;
  const QvoClosing closing = QvoReadToClosing(linear.reading, startStop, kMostCharacters);
  if (closing == QvoClosing::Broken)
    return QvoLineFail(linear, QvoLineStatus::CharactersFailed, reader.charactersRead > kClaimAfterCharacters);
  const bool closed = closing == QvoClosing::Closed;
  if (!closed)
    return QvoLineFail(linear, QvoLineStatus::CharactersFailed, reader.charactersRead > kClaimAfterCharacters);
  const int count = reader.charactersRead;
  if (count < kFewestCharacters) return QvoLineFail(linear, QvoLineStatus::TooFew);

  // The far quiet zone is the gap element after the closing character.
  const int quiet = candidate - count * (kElements + 1) + 1;
  const int estimate = NarrowEstimate(line, quiet + 1, +1);
  // At security 0 a far quiet zone of two to four narrow widths is still accepted, with its own
  // line status. For a narrow width of 3, less than 6 fails, 6 to 11 is marked short and 12
  // passes.
  if (int(line.Width(quiet)) < f * estimate) {
    if (s.security != 0 || int(line.Width(quiet)) < 2 * estimate)
      return QvoLineFail(linear, QvoLineStatus::FarQuietZone, count > kClaimAfterCharacters);
    linear.lineStatus = QvoLineStatus::ShortFarQuietZone;
    result.confirmationCount = 0;
  }
  result.geometry.corners[0].x = line.Position(candidate);
  result.geometry.corners[1].x = line.Position(quiet);
  result.firstElementPosition = result.geometry.corners[0].x;
  result.lastElementPosition = result.geometry.corners[1].x;
  constexpr int kTlc39Characters = 8;  // start, six data characters and stop
  // The linkage search runs only for a symbol of the right character count, and its outcome
  // selects both kind code and post-check.
  const bool linked = IsTlc39Enabled(engine) && count == kTlc39Characters &&
                      QvoTlc39FindLinkage(engine, {line, quiet + 1, candidate, reader.BackwardData()});
  result.kindCode = linked ? kTlc39LinkedKindCode : 0;
  // While TLC39 is on, an unlinked Code 39 symbol takes its confirmation count from the TLC39
  // store instead of 0, except on an imager.
  if (!linked && IsTlc39Enabled(engine) && s.enabled && engine.api.readerMode != QvoReaderMode::Imager)
    result.confirmationCount = QvoModuleStore(engine, tlc39_store::kGroup).Byte(tlc39_store::kUnlinkedHold.offset);
  // Without a TLC39 linkage, a '*' symbol read only because TLC39 is on is not Code 39.
  if (startStop == '*' && !(s.startStop & code39_store::kStarStartStop) && !linked)
    return QvoLineFail(linear, QvoLineStatus::NoStartStop);
  if (!QvoCheckGapRatio(linear.reading, candidate - kElements, uint32_t(count), kGapRatio))
    return QvoLineFail(linear, QvoLineStatus::RatiosFailed, count > kClaimAfterCharacters);
  // Character widths are compared only from security 1 on; the gap test above applies at every
  // level.
  if (s.security >= 1 && !QvoCheckCharRatios(linear.reading, candidate, uint32_t(count), kElements, true, kCharRatio))
    return QvoLineFail(linear, QvoLineStatus::RatiosFailed, count > kClaimAfterCharacters);

  const bool backward = reader.BackwardData();
  // Backward text is not turned round here: the data starts at the last character stored and
  // direction -1 makes readers step down. Five characters start at output[4].
  result.data = backward ? &reader.output[size_t(count - 1)] : reader.output.data();
  result.dataLength = uint16_t(count);
  result.direction = backward ? -1 : 1;
  result.symbology = qvo_id::kCode39;
  result.postCheck = linked ? QvoCode39AcceptLinked : QvoCode39Accept;
  result.reencoder = QvoCode39Reencode;
  result.dataForm = QvoDataForm::Text;
  return 1;
}

// The text must still have start and stop, so the shortest is start, one data character, check and
// stop. "*CODE39W*" passes: 12 + 24 + 13 + 14 + 3 + 9 = 75, and 75 mod 43 = 32 is 'W'.
bool QvoCode39Mod43Ok(std::span<const uint8_t> text) {
  if (text.size() < 4) return false;
  const auto checked = text.subspan(1, text.size() - 2);  // data and check, without start and stop
  // A character not in the alphabet gives npos, the largest size_t, so one comparison rejects it
  // and a '*' inside the text alike.
  for (const uint8_t c : checked)
    if (code39::kAlphabet.find(char(c)) >= size_t(code39::kStartStop)) return false;
  return code39::EndsWithCheck(checked);
}

// Reads six base-32 characters as a nine-digit number whose last digit is a check. The digits stay
// in the shared state, where QvoCode39Accept picks them up after success. "*0CSSBD*" gives
// 12345676, stored as 012345676.
bool QvoCode39CpiOk(QvoEngine& engine, std::span<const uint8_t> text) {
  constexpr size_t kCpiCharacters = 8, kDigits = 9;
  if (text.size() != kCpiCharacters) return false;
  uint64_t number = 0;
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    const size_t v = kCpiAlphabet.find(char(text[i]));
    if (v == kCpiAlphabet.npos) return false;
    number = number * kCpiAlphabet.size() + v;
  }
  auto& digits = QvoLinear(engine).code39.digits;
  for (size_t i = kDigits; i-- > 0; number /= 10) digits[i] = uint8_t('0' + number % 10);
  // Six characters can reach 32^6 - 1 = 1073741823; what remains after nine digits means the
  // number is too large.
  if (number != 0) return false;
  int sum = 0;
  for (size_t i = 0; i + 1 < kDigits; ++i) {
    int d = digits[i] - '0';
    // Every second digit is doubled and reduced to its digit sum. For 012345676 the sum is 0 + 2 +
    // 2 + 6 + 4 + 1 + 6 + 5 = 26, so the check digit is 6.
    if (i % 2 == 1) {
      d *= 2;
      if (d > 9) d -= 9;
    }
    sum += d;
  }
  return digits[kDigits - 1] - '0' == sum % 10;
}

namespace {

// Full ASCII and dot pairs of the data characters, in place; the new length of the whole text.
size_t ConvertPairs(QvoCode39State& state, const QvoCode39Settings& s, std::span<uint8_t> text, size_t dataEnd) {
  // Both indexes start behind the start character. No pair grows, so `out` never passes `i` and
  // unread text is not overwritten.
  size_t out = 1;
  size_t i = 1;
  constexpr uint8_t kDotPrefix = 129;
  while (i < dataEnd) {
    const uint8_t c = text[i];
    // The last data character sees 0 as its neighbour, so no pair can take in the check or stop
    // character.
    const uint8_t next = i + 1 < dataEnd ? text[i + 1] : 0;
    // The byte after the prefix tells the three pair forms apart: ".A" to ".X" give 0 to 23, "0A"
    // to "0X" give 24 to 47, and ".0" to ".9" keep their character codes 48 to 57.
    if (s.dotPairs && c == '.' && next >= 'A' && next <= 'X') {
      text[out++] = kDotPrefix, text[out++] = uint8_t(next - 'A');
      state.flags |= code39_flag::kDotPairs;
      i += 2;
    } else if (s.dotPairs && c == '.' && next >= '0' && next <= '9') {
      text[out++] = kDotPrefix, text[out++] = next;
      state.flags |= code39_flag::kDotPairs;
      i += 2;
    } else if (s.dotPairs && c == '0' && next >= 'A' && next <= 'X') {
      constexpr int kSecondBank = 24;
      text[out++] = kDotPrefix, text[out++] = uint8_t(kSecondBank + next - 'A');
      state.flags |= code39_flag::kDotPairs;
      i += 2;
    } else if (s.fullAscii && full_ascii::IsShift(c) && next >= 'A' && next <= 'Z') {
      text[out++] = full_ascii::Shifted(c, next);
      state.flags |= code39_flag::kFullAsciiExpanded;
      i += 2;
    } else {
      text[out++] = c;
      ++i;
    }
  }
  // Check and stop move down behind the shortened data.
  for (size_t k = dataEnd; k < text.size(); ++k) text[out++] = text[k];
  return out;
}

}  // namespace

// Call it after the text is converted, since the flags for expanded and dot pairs decide the
// result.
void QvoCode39SetIdentifier(QvoEngine& engine, QvoSymbolResult& result) {
  const QvoCode39State& state = QvoLinear(engine).code39;
  const QvoCode39Settings s = QvoCode39SettingsOf(engine);
  uint8_t letter = '0', modifier = '0';
  const bool plainX = s.keepStartStop || (state.flags & code39_flag::kDollarStartStop) ||
                      ((state.flags & code39_flag::kModulo11Form) && !s.transmitCheck) ||
                      (s.dotPairs && (state.flags & code39_flag::kDotPairs));
  // Symbology 29 is what QvoCode39Accept assigns to a valid CPI symbol.
  if (plainX || result.symbology == 29) {
    letter = 'X';
  } else if (result.symbology == qvo_id::kCode39) {
    letter = 'A';
    // A check character gives 1 when sent and 3 when removed, and an expanded Full ASCII pair adds
    // 4. Check removed and pairs expanded make 7, so the identifier is ]A7.
    int m = s.checkMode == 1 ? (s.transmitCheck ? 1 : 3) : 0;
    if (s.fullAscii && (state.flags & code39_flag::kFullAsciiExpanded)) m += 4;
    modifier = uint8_t('0' + m);
  }
  result.aimCode = letter;
  result.aimModifier = modifier;
  result.codeIdentifier = s.codeIdentifier;
  constexpr uint32_t kCodeStringAt = 6;
  result.identifierExtra = QvoStoreCodeString(engine, code39_store::kGroup, kCodeStringAt);
}

// A linked symbol skips the length, check character and conversion settings; fewer than two
// characters cannot hold start and stop.
uint32_t QvoCode39AcceptLinked(QvoEngine& engine, QvoSymbolResult& result) {
  if (!result.data || result.dataLength < 2) return 0;
  QvoCode39SetIdentifier(engine, result);
  // Start and stop go; the text stays where it is, in either direction.
  result.data += result.direction < 0 ? -1 : 1;
  result.dataLength = uint16_t(result.dataLength - 2);
  return 1;
}

// The order matters: checks work on the characters as printed, conversion follows, lengths are
// tested on the converted text, and only then are start, stop and check removed. Returning 0
// rejects the result.
uint32_t QvoCode39Accept(QvoEngine& engine, QvoSymbolResult& result) {
  QvoCode39State& state = QvoLinear(engine).code39;
  const QvoCode39Settings s = QvoCode39SettingsOf(engine);
  if (!result.data || result.dataLength == 0) return 0;
  if (result.symbology == qvo_id::kCodablockA) {
    QvoCodablockSetIdA(engine, result);
    return 1;
  }
  // Work on the text in reading order.
  if (result.direction < 0) {
    // Backward data points at its last stored character, so the text begins dataLength - 1 bytes
    // lower. Everything below relies on forward order.
    uint8_t* first = result.data - (result.dataLength - 1);
    std::reverse(first, result.data + 1);
    result.data = first;
    result.direction = 1;
  }
  std::span<uint8_t> text(result.data, result.dataLength);
  // '*', six digits, the check digit and '*'; the check is the 8th character.
  constexpr size_t kModulo11Length = 9, kModulo11Position = 8;
  if (s.checkMode == 2) {
    if (text[0] != '*' || text.size() != kModulo11Length ||
        !QvoChecksumMod11W72(QvoTextView::Of(result), kModulo11Position)) {
      QvoLinear(engine).lineStatus = QvoLineStatus::CheckFailed;
      return 0;
    }
    state.flags |= code39_flag::kModulo11Form;
  }
  // A text that fails the CPI test is not rejected; it goes on as ordinary Code 39.
  if (s.checkMode == 3 && text[0] == '*' && QvoCode39CpiOk(engine, text)) {
    result.symbology = 29;
    constexpr size_t kCpiLength = 11;
    // Eight characters grow to eleven, '*', nine digits and '*', so this needs room in the buffer
    // and a text that starts at its beginning. Otherwise the eight characters stay.
    if (QvoLinear(engine).CharOutput().size() >= kCpiLength && text.data() == QvoLinear(engine).chars.data()) {
      auto out = QvoLinear(engine).CharOutput();
      out[0] = '*';
      std::copy(state.digits.begin(), state.digits.begin() + 9, out.begin() + 1);
      out[10] = '*';
      result.data = out.data();
      result.dataLength = uint16_t(kCpiLength);
      text = std::span<uint8_t>(result.data, result.dataLength);
    }
  }
  // This has to happen before pairs are converted, because the check covers the symbol's own
  // characters.
  if (s.checkMode == 1 && result.symbology == qvo_id::kCode39 && !QvoCode39Mod43Ok(text)) {
    QvoLinear(engine).lineStatus = QvoLineStatus::CheckFailed;
    return 0;
  }
  const bool hasCheck = (result.symbology == qvo_id::kCode39 && (s.checkMode == 1 || s.checkMode == 2)) ||
                        (result.symbology == 29 && s.checkMode == 3);
  if ((s.fullAscii || s.dotPairs) && text.size() > 3 && result.symbology == qvo_id::kCode39) {
    // The check character is kept out of the pairs: in "*A+B*" with a modulo-43 check, 'B' is the
    // check and must not join the '+'.
    const size_t dataEnd = text.size() - 1 - (hasCheck ? 1 : 0);
    result.dataLength = uint16_t(ConvertPairs(state, s, text, dataEnd));
    text = std::span<uint8_t>(result.data, result.dataLength);
  }
  if (result.symbology == qvo_id::kCode39) {
    // Start, stop and check characters still count towards the length here.
    const bool lengthOk = s.checkMode == 2 ? text.size() == kModulo11Length
                                           : QvoLengthAllowed(static_cast<uint16_t>(text.size()), s.lengthMode,
                                                              s.length1, s.length2, s.length3);
    if (!lengthOk) {
      // The identifier is filled in even for a result rejected by its length.
      QvoCode39SetIdentifier(engine, result);
      return 0;
    }
  }
  // Start, stop and check characters as the settings keep them.
  size_t begin = 0, end = text.size();
  if (!s.keepStartStop) ++begin, --end;
  if (hasCheck && !s.transmitCheck && end > begin) {
    // With start and stop kept, the stop character moves onto the check: "*CODE39W*" becomes
    // "*CODE39*".
    if (s.keepStartStop && end >= 2) {
      text[end - 2] = text[end - 1];
    }
    --end;
  }
  result.data = text.data() + begin;
  // A text of one character leaves `end` below `begin`, which must give length 0 and not wrap
  // round.
  result.dataLength = uint16_t(end > begin ? end - begin : 0);
  QvoCode39SetIdentifier(engine, result);
  return 1;
}

bool QvoCode39ReencodeSpan(std::span<const uint8_t> text, QvoWidthBuffer& widths) {
  appendElement(widths, kQvoQuietZoneModules);
  // Text that already begins and ends with the same '*' or '$' keeps its own delimiters; any other
  // text gets '*' on both sides.
  const bool ownStartStop =
      text.size() >= 2 && text.front() == text.back() && (text.front() == '*' || text.front() == '$');
  constexpr uint8_t kNarrowModules = 1, kWideModules = 3;
  const auto put = [&](uint8_t c) {
    // Characters outside the Code 39 alphabet cannot be encoded, so expanded text such as "a"
    // makes the whole call fail.
    const size_t value = code39::kAlphabet.find(char(c));
    if (value == code39::kAlphabet.npos) return false;
    const uint16_t p = code39::kPatterns[value];
    // Six narrow and three wide elements make 15 modules, and the narrow gap brings each character
    // to 16.
    for (int e = 0; e < kElements; ++e)
      appendElement(widths, p >> (kElements - 1 - e) & 1 ? kWideModules : kNarrowModules);
    appendElement(widths, kNarrowModules);
    return true;
  };
  if (!ownStartStop && !put('*')) return false;
  for (const uint8_t c : text)
    if (!put(c)) return false;
  // The gap that follows the closing '*' is taken off again, so the widths end with a bar.
  if (!ownStartStop) return put('*') && (widths.count = uint16_t(widths.count - 1), true);
  widths.count = uint16_t(widths.count - 1);  // no gap after the closing character
  return true;
}

bool QvoCode39Reencode(QvoEngine&, const QvoSymbolResult& result, QvoWidthBuffer& widths, uint32_t) {
  if (!result.data) return false;
  // For a backward result the data points at the last stored character, so the span has to begin
  // at the lowest address.
  const uint8_t* first = result.direction >= 0 ? result.data : result.data - (result.dataLength - 1);
  return QvoCode39ReencodeSpan(std::span<const uint8_t>(first, result.dataLength), widths);
}

}  // namespace kestro::qvo
