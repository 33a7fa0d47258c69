/*
 * Reads Codabar symbols from the element widths of a scan line, optionally joins two neighbouring
 * ones, and shapes an accepted read into output text. QvoCodabarSetup fixes the size limits;
 * QvoCodabarDecode runs QvoCodabarReadSymbol, which drives QvoCodabarReadChars and stores
 * QvoCodabarAccept and QvoCodabarReencode in the result as callbacks. Elements are walked from
 * high indexes to low and characters are stored in reading order, so a backward read has direction
 * -1 and a data pointer at its last byte. The join kind (bits 0 and 1) and the sixteen-character
 * format (bit 2) reach Accept through the state's flags.
 */
#include "decoders/qvo/linear/symbologies/codabar.h"

#include <algorithm>

#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/linear/core/reencode.h"
#include "decoders/qvo/linear/symbologies/codabar_store.h"
#include "decoders/symbology/linear/codabar.h"

namespace kestro::qvo {

namespace {

namespace store = codabar_store;
constexpr int kElements = codabar::kCharacterElements;

// Characters by their wide elements, first element highest; the start and stop characters are 'a'..'d', and read
// from their far end 'z'..'}'.
constexpr std::array<uint8_t, 128> BuildTable() {
  // Indexed by a 7-bit pattern; an entry left at 0 means that no character has that pattern, which
  // QvoCodabarReadChars reports as Unclassified.
  std::array<uint8_t, 128> table{};
  for (size_t v = 0; v < codabar::kPatterns.size(); ++v) {
    const uint8_t p = codabar::kPatterns[v];
    const char c = codabar::kAlphabet[v];
    const bool startStop = codabar::IsStartStop(uint8_t(c));
    table[p] = uint8_t(startStop ? c - 'A' + 'a' : c);
    // Only start and stop characters get a mirrored entry, because they reveal the reading
    // direction. Other characters cannot: 0000110 reversed is 0110000, which is a valid character
    // too.
    if (startStop) {
      uint8_t mirrored = 0;
      for (int e = 0; e < kElements; ++e) mirrored = uint8_t(mirrored | ((p >> e & 1) << (kElements - 1 - e)));
      table[mirrored] = uint8_t('z' + (c - 'A'));
    }
  }
  return table;
}
constexpr auto kTable = BuildTable();

bool IsStartStop(uint8_t c) { return c >= 'a' && c <= 'd'; }
bool IsMirroredStartStop(uint8_t c) { return c >= 'z' && c <= '}'; }

uint32_t Get(const QvoEngine& engine, const GroupField& f) { return QvoStoreField(engine, store::kGroup, f); }
QvoLengthRule Lengths(const QvoEngine& engine) { return QvoStoreLengthRule(engine, store::kGroup, store::kLengths); }

constexpr int kClaimAfter = 5;

}  // namespace

// Clears the state, flags included, and sets the smallest symbol worth trying. A symbol of m
// characters has 7m elements, m - 1 gaps and two quiet zones, so 8m + 1 elements: 25 for 3
// characters, 129 for 16.
void QvoCodabarSetup(QvoEngine& engine) {
  QvoLinearContext& linear = QvoLinear(engine);
  QvoCodabarState& state = linear.codabar;
  state = {};
  // Joining comes first and ignores the length settings here, since each half may be shorter than
  // the whole; Accept applies them to the joined text.
  if (Get(engine, store::kJoin) != 0) {
    state.minElements = 25, state.minLength = 3;
  } else if (Get(engine, store::kSixteenFormat)) {
    state.minElements = 129, state.minLength = 16;
  } else {
    const uint32_t m = Lengths(engine).Minimum();
    state.minElements = uint16_t(m > 3 ? 8 * m + 1 : 25);
    state.minLength = uint16_t(m > 3 ? m : 3);
  }
  // The scan's own element threshold is touched only when the symbology is enabled, though the
  // state above is filled in either way.
  if (Get(engine, store::kEnabled)) QvoLowerMinElements(linear.reading.scan, state.minElements);
}

// Clears the join kind and the sixteen-character bit, so that a read does not inherit them from
// the one before; the upper four bits stay.
void QvoCodabarReset(QvoEngine& engine) { QvoLinear(engine).codabar.flags &= uint8_t(~0x0F); }

// Appends up to maxCount characters from reader.current on, keeping position, count and last width
// in the reader so that a second call continues the first. It stops after a start or stop
// character. False leaves the cause in reader.error and keeps the characters already stored; true
// may also mean that maxCount ran out before a stop character.
bool QvoCodabarReadChars(QvoEngine& engine, uint32_t maxCount) {
  QvoLinearContext& linear = QvoLinear(engine);
  QvoElementReader& reader = linear.reading.reader;
  const QvoLineElements& line = linear.reading.line;
  const bool mirrored = reader.BackwardData();
  for (uint32_t read = 0; read < maxCount; ++read) {
    if (reader.current - (kElements - 1) < 0) {
      reader.error = QvoReaderError::LineStart;
      return false;
    }
    std::array<int, kElements> e{};
    uint32_t sum = 0;
    for (int k = 0; k < kElements; ++k) sum += uint32_t(e[size_t(k)] = line.Width(reader.current - k));
    // A character must differ from the one before by less than a quarter of that one's width:
    // after 40, a difference of 9 passes and 10 fails. The slack is needed because characters have
    // two or three wide elements and so are not equally wide.
    if (reader.charactersRead > 0 && 4 * uint32_t(std::abs(int(sum) - int(reader.widthSum))) >= reader.widthSum) {
      reader.error = QvoReaderError::Ratio;
      return false;
    }
    // Every character has both wide and narrow bars, so the widest must be 1.25 to 6 times the
    // narrowest. Equal bars fail here.
    const int bmax = std::max({e[0], e[2], e[4], e[6]}), bmin = std::min({e[0], e[2], e[4], e[6]});
    if (16 * bmax > 96 * bmin || 16 * bmax < 20 * bmin) {
      reader.error = QvoReaderError::Ratio;
      return false;
    }
    // Halfway between the extremes, and a bar on the split counts as wide: with bars from 2 to 6
    // the split is 4. Bars and spaces get separate splits, so ink spread that widens one and thins
    // the other does not upset the sorting.
    const int barSplit = bmax - (bmax - bmin) / 2;
    const int smax = std::max({e[1], e[3], e[5]}), smin = std::min({e[1], e[3], e[5]});
    uint8_t pattern = 0;
    int wideBars = 0, wideSpaces = 0;
    for (int k = 0; k < kElements; k += 2)
      if (e[size_t(k)] >= barSplit) pattern |= uint8_t(1 << (kElements - 1 - k)), ++wideBars;
    if (wideBars != 1 && wideBars != 3) {
      reader.error = QvoReaderError::Ratio;
      return false;
    }
    // Three wide bars go with narrow spaces only, so the spaces must be nearly equal: with a
    // widest space of 8, the narrowest must be at least 6.
    if (wideBars == 3) {
      if (smax - smax / 4 > smin) {
        reader.error = QvoReaderError::SpacesUniform;
        return false;
      }
    } else {
      // With three equal spaces the split equals their width and all three count as wide, which
      // the test below rejects; one wide bar needs one or two wide spaces.
      const int spaceSplit = smax - (smax - smin) / 2;
      for (int k = 1; k < kElements; k += 2)
        if (e[size_t(k)] >= spaceSplit) pattern |= uint8_t(1 << (kElements - 1 - k)), ++wideSpaces;
      if (wideSpaces != 1 && wideSpaces != 2) {
        reader.error = QvoReaderError::SpacesUniform;
        return false;
      }
    }
    const int narrowSpace = wideBars == 3 ? smin : smin;
    // Ties the separately sorted bars and spaces together. For a narrowest space of 2, the widest
    // bar must lie between 2.5 and 12, and the narrowest bar, by the next test, may not exceed 7.
    if (16 * bmax < 20 * narrowSpace || 16 * bmax > 96 * narrowSpace) {
      reader.error = QvoReaderError::SpacesUniform;
      return false;
    }
    if (16 * bmin > 56 * narrowSpace) {
      reader.error = QvoReaderError(3);
      return false;
    }
    // In a backward read the elements arrive last first, so the bits are reversed before the
    // lookup: 1100000 becomes 0000011.
    if (mirrored) {
      uint8_t m = 0;
      for (int k = 0; k < kElements; ++k) m = uint8_t(m | ((pattern >> k & 1) << (kElements - 1 - k)));
      pattern = m;
    }
    const uint8_t c = kTable[pattern];
    if (c == 0) {
      reader.error = QvoReaderError::Unclassified;
      return false;
    }
    if (reader.outputAt >= int(reader.output.size())) {
      reader.error = QvoReaderError::OutputFull;
      return false;
    }
    reader.output[size_t(reader.outputAt++)] = c;
    ++reader.charactersRead;
    reader.widthSum = uint16_t(std::min<uint32_t>(sum, 0xFFFF));
    reader.current -= kElements;
    // The character is stored and the position moved past the gap before the gap is checked. A
    // stop character followed by a quiet zone therefore fails with a Gap error but is already
    // counted, which QvoCodabarReadSymbol relies on.
    const int gap = reader.current;
    reader.current -= 1;
    if (!QvoCheckGap(linear.reading, gap)) return false;
    if (IsStartStop(c) || IsMirroredStartStop(c)) return true;
  }
  return true;
}

// Reads one symbol whose first bar is at scan.current, with its quiet zone one element higher.
// Returns 1 with the result filled in, or what QvoLineFail gives. The text lies in the shared
// character buffer, so the next read overwrites it.
uint8_t QvoCodabarReadSymbol(QvoEngine& engine, QvoSymbolResult& result) {
  QvoLinearContext& linear = QvoLinear(engine);
  QvoCodabarState& state = linear.codabar;
  const QvoLineElements& line = linear.reading.line;
  linear.lineStatus = QvoLineStatus::Decoded;
  const int q = linear.reading.scan.current;
  // Elements 0 to q + 1 are what is left of the line, quiet zone included, hence q + 2.
  if (q + 2 < state.minElements) return QvoLineFail(linear, QvoLineStatus::TooFew);
  // The near quiet zone must be at least twice the first gap and four times the narrower of the
  // first character's two outer spaces.
  const int quiet = line.Width(q + 1);
  if (quiet < 2 * line.Width(q - 7) || quiet < 4 * std::min(line.Width(q - 1), line.Width(q - 5)))
    return QvoLineFail(linear, QvoLineStatus::NearQuietZone);
  QvoElementReader& reader = linear.reading.reader;
  reader = QvoElementReader{};
  reader.elementsPerCharacter = kElements;
  reader.gapCheck = gap_check::kUpToCharacter;
  reader.current = q;
  reader.output = linear.CharOutput();
  reader.outputAt = 0;
  // The first character is read alone because it decides the direction. The mode bit set below
  // makes the second call reverse the patterns that follow, so the closing character then comes
  // out as 'a'..'d'.
  if (!QvoCodabarReadChars(engine, 1) && reader.charactersRead == 0)
    return QvoLineFail(linear, QvoLineStatus::NoStartStop);
  uint8_t& first = reader.output[0];
  if (IsMirroredStartStop(first)) {
    first = uint8_t(first - 'z' + 'a');
    reader.mode |= reader_mode::kFirstReadLowest;
  } else if (!IsStartStop(first)) {
    return QvoLineFail(linear, QvoLineStatus::NoStartStop);
  }
  constexpr uint32_t kMostCharacters = 254;
  if (!QvoCodabarReadChars(engine, kMostCharacters)) {
    // A gap failure right after a stop character is the normal end of a symbol, the "gap" being
    // the far quiet zone. Other failures reject the line.
    const bool stopped = reader.charactersRead > 1 && IsStartStop(reader.output[size_t(reader.outputAt - 1)]) &&
                         reader.error == QvoReaderError::Gap;
    if (!stopped) return QvoLineFail(linear, QvoLineStatus::CharactersFailed, reader.charactersRead > kClaimAfter);
  }
  const int count = reader.charactersRead;
  // Also catches a read that ran out of characters and one ended by a start or stop character seen
  // from the wrong end.
  if (!IsStartStop(reader.output[size_t(count - 1)])) return QvoLineFail(linear, QvoLineStatus::ClosingPattern);
  if (count <= 2 || count < state.minLength) return QvoLineFail(linear, QvoLineStatus::TooFew);
  // The far quiet zone is the gap element after the closing character.
  const int farQuiet = q - count * (kElements + 1) + 1;
  // With q = 40 and 4 characters, the far quiet zone is element 40 - 32 + 1 = 9 and the closing
  // character covers elements 10 to 16, whose four bars are at 10, 12, 14 and 16.
  int narrowBar = 0xFFFF;
  for (int k = 0; k < kElements; k += 2) narrowBar = std::min<int>(narrowBar, line.Width(farQuiet + 1 + k));
  const int fq = line.Width(farQuiet);
  if (fq < 2 * line.Width(farQuiet + 9) || fq < 4 * narrowBar)
    return QvoLineFail(linear, QvoLineStatus::FarQuietZone, count > kClaimAfter);
  // Stricter than the near side: a narrowest bar of 3 calls for a far quiet zone of at least 24.
  constexpr int kFullQuiet = 8;
  if (fq < kFullQuiet * narrowBar) return QvoLineFail(linear, QvoLineStatus::FarQuietZone, count > kClaimAfter);
  const bool backward = reader.BackwardData();
  if (Get(engine, store::kCheck)) {
    if (count < 4) return QvoLineFail(linear, QvoLineStatus::CheckFailed);
    // The sum includes the start and stop characters, worth 16 to 19, and does not depend on
    // reading direction. For a modulus of 16, two 'a' around characters worth 1 and 2 give 35, so
    // a check character worth 13 completes 48.
    uint32_t sum = 0;
    for (int i = 0; i < count; ++i) {
      const uint8_t c = reader.output[size_t(i)];
      sum += IsStartStop(c) ? 16u + (c - 'a') : uint32_t(codabar::kAlphabet.find(char(c)));
    }
    if (sum % codabar::kCheckModulus != 0) return QvoLineFail(linear, QvoLineStatus::CheckFailed, true);
  }
  result.data = backward ? &reader.output[size_t(count - 1)] : reader.output.data();
  result.dataLength = uint16_t(count);
  result.direction = backward ? -1 : 1;
  result.symbology = 19;
  result.postCheck = QvoCodabarAccept;
  result.reencoder = QvoCodabarReencode;
  result.dataForm = QvoDataForm::Text;
  result.geometry.corners[0].x = line.Position(q);
  result.geometry.corners[1].x = line.Position(farQuiet);
  return 1;
}

namespace {

// The text of a read in printed order into `out`; its length.
size_t PrintedText(const QvoSymbolResult& result, std::span<uint8_t> out) {
  const size_t n = std::min<size_t>(result.dataLength, out.size());
  for (size_t i = 0; i < n; ++i) out[i] = result.direction < 0 ? *(result.data - i) : result.data[i];
  return n;
}

}  // namespace

// Without joining, this is a plain read. Otherwise a second symbol is sought further along the
// line: join setting 1 demands a pair, while other nonzero settings fall back to the first symbol
// alone.
uint8_t QvoCodabarDecode(QvoEngine& engine, QvoSymbolResult& result) {
  QvoLinearContext& linear = QvoLinear(engine);
  QvoCodabarState& state = linear.codabar;
  result.confirmationCount = 0;
  QvoCodabarReset(engine);
  const uint8_t answer = QvoCodabarReadSymbol(engine, result);
  const uint32_t join = Get(engine, store::kJoin);
  if (join == 0 || answer == 0) return answer;
  if (!QvoStatusDecoded(linear.lineStatus)) return answer;
  // The first symbol, in printed order, while the line is searched for a second one beyond its far end.
  std::array<uint8_t, kQvoCharBufferSize> first{};
  // Copied out because reading the second symbol reuses the reader, the result and the character
  // buffer.
  const size_t firstLength = PrintedText(result, first);
  const bool backward = linear.reading.reader.BackwardData();
  const uint16_t firstStart = result.geometry.corners[0].x, firstEnd = result.geometry.corners[1].x;
  // Rebuilds the first symbol from the copy after a failed second read. The copy is already in
  // printed order, so the direction becomes 1 and the reader's backward bit is cleared to match.
  const auto alone = [&]() -> uint8_t {
    if (join == 1) return QvoLineFail(linear, QvoLineStatus::CharactersFailed, true);
    const std::span<uint8_t> out = linear.CharOutput();
    std::copy_n(first.begin(), std::min(firstLength, out.size()), out.begin());
    result.data = out.data();
    result.dataLength = uint16_t(std::min(firstLength, out.size()));
    result.direction = 1;
    result.symbology = 19;
    result.geometry.corners[0].x = firstStart;
    result.geometry.corners[1].x = firstEnd;
    linear.lineStatus = QvoLineStatus::Decoded;
    linear.reading.reader.mode &= uint8_t(~reader_mode::kFirstReadLowest);
    return 1;
  };
  // The first symbol's far quiet zone is the second one's quiet zone.
  linear.reading.scan.current = linear.reading.reader.current + 1;
  if (!QvoNextCandidate(linear.reading)) return alone();
  if (QvoCodabarReadSymbol(engine, result) == 0 || !QvoStatusDecoded(linear.lineStatus)) return alone();
  std::array<uint8_t, kQvoCharBufferSize> second{};
  const size_t secondLength = PrintedText(result, second);
  // Printed left to right the symbols run toward higher indexes when read backward: the second one comes first.
  const bool secondLeads = backward;
  const std::span<const uint8_t> lead(secondLeads ? second.data() : first.data(),
                                      secondLeads ? secondLength : firstLength);
  const std::span<const uint8_t> follow(secondLeads ? first.data() : second.data(),
                                        secondLeads ? firstLength : secondLength);
  if (lead.empty() || follow.empty()) return alone();
  const uint8_t a = lead.back(), b = follow.front();
  // Kind 3 is 'd' meeting 'd', 2 any other equal pair, 1 an unequal pair. Rule 1 refuses unequal
  // pairs and rule 2 accepts only 'd' with 'd'.
  const uint8_t kind = a == 'd' && b == 'd' ? 3 : a == b ? 2 : 1;
  const uint32_t rule = Get(engine, store::kJoinRule);
  if ((rule == 1 && kind == 1) || (rule == 2 && kind != 3))
    return QvoLineFail(linear, QvoLineStatus::CharactersFailed, true);
  const std::span<uint8_t> out = linear.CharOutput();
  // The two characters that meet are dropped: "a12b" and "b34a" give "a1234a", 4 + 4 - 2 = 6. Both
  // sources are local copies, so writing to the shared buffer cannot damage them.
  const size_t joined = lead.size() + follow.size() - 2;
  if (joined > out.size()) return QvoLineFail(linear, QvoLineStatus::CharactersFailed, true);
  std::copy(lead.begin(), lead.end() - 1, out.begin());
  std::copy(follow.begin() + 1, follow.end(), out.begin() + (lead.size() - 1));
  result.data = out.data();
  result.dataLength = uint16_t(joined);
  result.direction = 1;
  result.symbology = 19;
  state.flags = uint8_t((state.flags & ~3) | kind);
  // The joined symbol spans from the lowest to the highest of the four end positions, whichever
  // symbol came first.
  const auto [low, high] =
      std::minmax({firstStart, firstEnd, result.geometry.corners[0].x, result.geometry.corners[1].x});
  result.geometry.corners[0].x = low;
  result.geometry.corners[1].x = high;
  linear.reading.reader.mode &= uint8_t(~reader_mode::kFirstReadLowest);
  linear.lineStatus = QvoLineStatus::Decoded;
  return 1;
}

// Final check and formatting; 0 rejects the read. It expects start and stop characters still coded
// 'a'..'d', and puts a backward text into printed order in place before anything relies on
// positions.
uint32_t QvoCodabarAccept(QvoEngine& engine, QvoSymbolResult& result) {
  QvoCodabarState& state = QvoLinear(engine).codabar;
  if (!result.data) return 0;
  if (result.direction < 0) {
    uint8_t* first = result.data - (result.dataLength - 1);
    std::reverse(first, result.data + 1);
    result.data = first;
    result.direction = 1;
  }
  std::span<uint8_t> text(result.data, result.dataLength);
  std::array<uint8_t, 160> work{};
  size_t n = std::min(text.size(), work.size());
  std::copy_n(text.begin(), n, work.begin());
  // This format replaces the length rule: exactly 16 characters, start and stop included, become
  // 19 in groups of 2, 4, 5 and 5. The flag keeps the identifier below at 'X'.
  if (Get(engine, store::kSixteenFormat)) {
    constexpr size_t kFixed = 16;
    if (n != kFixed) return 0;
    // Spaces before the characters at 2, 6 and 11 of the text as read.
    std::array<uint8_t, kFixed + 3> spaced{};
    size_t o = 0;
    for (size_t i = 0; i < n; ++i) {
      if (i == 2 || i == 6 || i == 11) spaced[o++] = ' ';
      spaced[o++] = work[i];
    }
    std::copy_n(spaced.begin(), o, work.begin());
    n = o;
    state.flags |= 1 << 2;
  } else if (!Lengths(engine).Allows(uint32_t(n))) {
    // The length rule counts the start and stop characters, even when they are not output.
    return 0;
  }
  const uint32_t output = Get(engine, store::kStartStopOutput);
  size_t begin = 0, end = n;
  // 0 drops the start and stop characters, 2 makes them upper case, 3 recodes only the last ('a'
  // to 't', 'd' to 'e'), and 4 sends the control codes 17 to 20. Other values leave them in lower
  // case.
  switch (output) {
    case 0:
      begin = 1, end = n - 1;
      break;
    case 2:
      work[0] = uint8_t(work[0] - 'a' + 'A'), work[n - 1] = uint8_t(work[n - 1] - 'a' + 'A');
      break;
    case 3: {
      constexpr char kStops[] = "tn*e";
      work[n - 1] = uint8_t(kStops[work[n - 1] - 'a']);
      break;
    }
    case 4: {
      constexpr uint8_t kFirstControl = 17;
      work[0] = uint8_t(kFirstControl + work[0] - 'a'), work[n - 1] = uint8_t(kFirstControl + work[n - 1] - 'a');
      break;
    }
    default:
      break;
  }
  const bool check = Get(engine, store::kCheck), transmit = Get(engine, store::kTransmitCheck);
  // Removes a verified check character that is not to be sent. With the stop character already cut
  // off it is the last one; otherwise the stop character moves over it, so "A12/A" becomes "A12A".
  if (check && !transmit && end > begin + 1) {
    if (output == 0) {
      --end;
    } else {
      work[end - 2] = work[end - 1];
      --end;
    }
  }
  const std::span<uint8_t> out = QvoLinear(engine).CharOutput();
  const size_t length = std::min(end - begin, out.size());
  std::copy_n(work.begin() + begin, length, out.begin());
  result.data = out.data();
  result.dataLength = uint16_t(length);
  uint8_t letter = 'X', modifier = '0';
  // 'F' needs upper-case start and stop characters, no sixteen-character format, and either a
  // single symbol or a 'd' to 'd' join. Its modifier is 1 for the join, 2 for a check character
  // sent, 4 for one removed, else 0.
  if (output == 2 && !(state.flags & (1 << 2)) && (state.flags & 3) != 1 && (state.flags & 3) != 2) {
    letter = 'F';
    modifier = (state.flags & 3) == 3 ? '1' : check ? (transmit ? '2' : '4') : '0';
  }
  result.aimCode = letter;
  result.aimModifier = modifier;
  QvoSetStoreIdentifier(engine, store::kGroup, store::kCodeIdentifier, store::kCodeString, result);
  return 1;
}

// Turns the text back into ideal element widths, narrow 1 and wide 3. Text whose ends are no
// longer 'a'..'d', as after most of Accept's output settings, is refused.
bool QvoCodabarReencode(QvoEngine&, const QvoSymbolResult& result, QvoWidthBuffer& widths, uint32_t) {
  if (!result.data || result.dataLength < 2) return false;
  const uint8_t* first = result.direction >= 0 ? result.data : result.data - (result.dataLength - 1);
  const std::span<const uint8_t> text(first, result.dataLength);
  const auto value = [](uint8_t c) {
    if (c >= 'a' && c <= 'd') c = uint8_t(c - 'a' + 'A');
    return codabar::kAlphabet.find(char(c));
  };
  if (!IsStartStop(text.front()) || !IsStartStop(text.back())) return false;
  appendElement(widths, kQvoQuietZoneModules);
  for (const uint8_t c : text) {
    const size_t v = value(c);
    if (v == codabar::kAlphabet.npos) return false;
    // Highest bit first, as in the table: 0000011 gives 1 1 1 1 1 3 3.
    for (int e = 0; e < kElements; ++e) appendElement(widths, codabar::kPatterns[v] >> (kElements - 1 - e) & 1 ? 3 : 1);
    appendElement(widths, 1);
  }
  // Takes back the gap appended after the last character, since gaps belong only between
  // characters.
  widths.count = uint16_t(widths.count - 1);
  return true;
}

}  // namespace kestro::qvo
