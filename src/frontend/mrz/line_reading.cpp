/*
 * Turns the bytes of one OCR line into characters graded by certainty, mends them by layout and
 * folds two readings into one. ParseReading comes first, because it sets the certainty that the
 * later steps go by. CorrectReading picks a field mask or the filler repair by the line's kind and
 * changes only characters marked certain. MergeReadings compares position by position, so a
 * misread mended beforehand no longer keeps two readings apart.
 */
#include "frontend/mrz/line_reading.h"

#include <algorithm>
#include <span>

#include "base/console.h"

namespace kestro::mrz {
namespace {

constexpr uint8_t kPlaceholder = '~';
constexpr Character kCertainFiller{kFiller, Certainty::Certain};

// One mark for each position of a line: 'd' must be a digit, 's' is the sex, '.' may be anything.
constexpr std::string_view kLowerLineFields = ".........d...dddddddsddddddd";
constexpr std::string_view kTd2LowerLineFields = ".........d...dddddddsddddddd.......d";
constexpr std::string_view kTd1UpperLineFields = "..............d";
constexpr std::string_view kTd1MiddleLineFields = "dddddddsddddddd..............d";

void CorrectFields(Characters& line, std::string_view fields) {
  // The shorter length bounds the loop, so the 28-mark mask serves lines of different lengths and
  // a short reading is not overrun.
  for (size_t i = 0; i < std::min(line.size(), fields.size()); ++i) {
    if (!line[i].IsCertain()) continue;
    uint8_t& value = line[i].value;
    if (fields[i] == 'd' && value == 'O') value = '0';
    if (fields[i] == 's' && value == 'E') value = 'F';
    if (fields[i] == 's' && value == 'K') value = kFiller;
  }
}

// A name is the surname, two fillers, the given names, and fillers to the end of the line.
void CorrectNameFillers(std::span<Character> line) {
  constexpr int kLeastFillers = 6;
  const auto pairFrom = [&](auto from) { return std::search_n(from, line.end(), 2, kCertainFiller); };
  // Without given names this is the end of the line; the next search then finds nothing and the
  // line stays as it is.
  const auto givenNames =
      std::find_if(pairFrom(line.begin()), line.end(), [](Character c) { return c.IsCertain() && c.value != kFiller; });
  const auto padding = pairFrom(givenNames);
  if (padding == line.end()) return;

  // The tail starts at the second filler of the pair and runs to the end of the line.
  const std::span tail(padding + 1, line.end());
  const auto fillers = std::ranges::count(tail, kCertainFiller);
  const auto lookalikes = std::ranges::count(tail, Character{'K', Certainty::Certain});
  // Any other or uncertain character in the tail stops the repair, as it may belong to a name. Six
  // fillers allow four K (12 <= 12) but not five (15 > 12).
  if (fillers + lookalikes == std::ssize(tail) && fillers >= kLeastFillers && 3 * lookalikes <= 2 * fillers) {
    std::ranges::fill(tail, kCertainFiller);
  }
}

// The lower lines of sibling documents look alike.
bool AreCompatible(OcrKind a, OcrKind b) {
  const auto lineA = ZoneLineOf(a);
  const auto lineB = ZoneLineOf(b);
  return a == b || (lineA && lineB && lineA->SharesFormat(*lineB) && lineA->index == 1 && lineB->index == 1);
}

// Two different values clash only at equal certainty; otherwise the merge can choose between them.
bool Agree(Character a, Character b) { return a.value == b.value || a.certainty != b.certainty; }

}  // namespace

std::string MultiCodeEntry::Text() const {
  std::string text;
  for (const Character character : characters) text += static_cast<char>(character.value);
  return text;
}

bool MultiCodeEntry::IsCertain() const { return std::ranges::all_of(characters, &Character::IsCertain); }

std::optional<Characters> ParseReading(ByteView data) {
  Characters characters;
  for (auto at = data.begin(); at != data.end();) {
    Character character{*at++};
    if (character.value == ascii::kGs) {
      if (at == data.end()) break;
      const auto end = std::find(at, data.end(), ascii::kGs);
      // A, GS, B, 8, GS, C gives a certain A, an ambiguous B and a certain C. One guess alone is
      // doubtful, and an empty pair gives the placeholder.
      character = at == end ? Character{kPlaceholder, Certainty::Unread}
                            : Character{*at, end - at == 1 ? Certainty::Doubtful : Certainty::Ambiguous};
      // A missing closing GS makes the rest of the data one group.
      at = end == data.end() ? end : end + 1;
    }
    if (!characters.Push(character)) return std::nullopt;
  }
  return characters;
}

void CorrectReading(MultiCodeEntry& reading) {
  Characters& line = reading.characters;
  switch (reading.kind) {
    using enum OcrKind;
    case PassportLower:
    case VisaALower:
    case VisaBLower:
      return CorrectFields(line, kLowerLineFields);
    case Td2Lower:
      return CorrectFields(line, kTd2LowerLineFields);
    case Td1Upper:
      return CorrectFields(line, kTd1UpperLineFields);
    case Td1Middle:
      return CorrectFields(line, kTd1MiddleLineFields);
    default:
      const auto place = ZoneLineOf(reading.kind);
      if (place && line.size() >= place->layout->lineLength)
        CorrectNameFillers({line.data(), place->layout->lineLength});
  }
}

bool MergeReadings(MultiCodeEntry& a, MultiCodeEntry& b) {
  if (!AreCompatible(a.kind, b.kind) || !std::ranges::equal(a.characters, b.characters, Agree)) return false;
  for (size_t i = 0; i < a.characters.size(); ++i) {
    Character& first = a.characters[i];
    Character& second = b.characters[i];
    ConsolePrint("d1=0x%2x, d2=0x%2x, u1=0x%2x, u2=0x%2x\r\n", first.value, second.value,
                 static_cast<unsigned>(first.certainty), static_cast<unsigned>(second.certainty));
    // On equal certainty the second is taken, which loses nothing because Agree has already
    // required equal values.
    first = second = first.certainty < second.certainty ? first : second;
  }
  return true;
}

}  // namespace kestro::mrz
