/*
 * Turns the user's template into rows of character classes and looks for a row on a segmented
 * line. Matching tries each start and each reading of its first slot; a placement then fills the
 * remaining slots and has the check characters verified before it counts as found. For cheques,
 * one table serves both ends: it expands a symbol's letter into its printed parts in the template,
 * and folds those parts back into the letter once the message is complete.
 */
#include "decoders/corvexa/ocr/field.h"

#include <algorithm>

namespace kestro {
namespace {

struct MicrSymbol {
  char letter;
  std::string_view parts;
};
// The parts are capitals, which ClassMatch compares as literals. A symbol thus takes three slots
// on the line but one letter in the folded message.
constexpr MicrSymbol kMicrSymbols[] = {{'T', "ABB"}, {'A', "CDC"}, {'O', "EEF"}, {'D', "CCD"}};

// A literal marks its own place, whereas a class match at either end of a row also needs a space
// beside it.
enum class Match { None, InClass, Literal };

Match ClassMatch(const CvxMenu& menu, const CvxOcrFont& font, char wanted, uint8_t character) {
  const auto within = [&](MenuTag set) {
    return menu.Text(set).find(static_cast<char>(character)) != std::string_view::npos;
  };
  const auto inClass = [](bool yes) { return yes ? Match::InClass : Match::None; };
  switch (wanted) {
    case 'a':
      return inClass(IsDigit(character) || IsUpper(character));
    case 'd':
      return inClass(IsDigit(character));
    case 'l':
      return inClass(IsUpper(character));
    case 'c':
    case 'k':
      // The text that names the check scheme is also the set of characters allowed in a check
      // position.
      return inClass(within(MenuTag::OcrCheck));
    case 'e':
      return inClass(std::ranges::count(font.glyphs, character, &CvxOcrGlyph::character) > 0);
    case 'g':
      return inClass(within(MenuTag::OcrGroupG));
    case 'h':
      return inClass(within(MenuTag::OcrGroupH));
    case 'i':
      return inClass(within(MenuTag::OcrGroupG) || within(MenuTag::OcrGroupH));
    default:
      return static_cast<uint8_t>(wanted) == character ? Match::Literal : Match::None;
  }
}

// One row of classes laid over the slots of a line. It holds references and views, so the line and
// the classes must outlive it.
class Placement {
 public:
  Placement(const CvxMenu& menu, const CvxOcrFont& font, const CvxOcrLine& line, std::string_view classes)
      : menu_(menu), font_(font), slots_(line.slots), classes_(classes) {}

  // With `opening` as the first character, and each further one the best that its class accepts.
  std::optional<CvxOcrField> Try(size_t start, const CvxOcrAlternative& opening) const {
    if (!Accepts(start, 0, opening)) return std::nullopt;
    const int count = static_cast<int>(classes_.size());
    CvxOcrField field{{static_cast<char>(opening.character)},
                      slots_[start].centre,
                      slots_[start + count - 1].centre,
                      count,
                      opening.cost};
    for (size_t i = 1; i < classes_.size(); ++i) {
      const auto& alternatives = slots_[start + i].alternatives;
      // Alternatives are sorted by cost, so the first accepted is the cheapest. There is no going
      // back: when the checks fail, the caller tries another opening, not another choice here.
      const auto* const chosen =
          std::ranges::find_if(alternatives, [&](const auto& each) { return Accepts(start, i, each); });
      if (chosen == alternatives.end()) return std::nullopt;
      field.text += static_cast<char>(chosen->character);
      field.score += chosen->cost;
    }
    field.score /= count;
    // This comes last because it may shorten the text; `characters` keeps the full count, which
    // the outline needs.
    if (!CvxOcrVerifyChecks(field.text, classes_, menu_.Text(MenuTag::OcrCheck))) return std::nullopt;
    return field;
  }

 private:
  // A field ends at a literal or at a space: eight digits must not be found inside a longer number.
  bool Accepts(size_t start, size_t index, const CvxOcrAlternative& alternative) const {
    const Match match = ClassMatch(menu_, font_, classes_[index], alternative.character);
    if (match != Match::InClass) return match == Match::Literal;
    // At the very start of the line there is no slot before, so only a literal can open a row
    // there.
    if (index == 0) return start > 0 && slots_[start - 1].IsSpace();
    return index + 1 < classes_.size() || slots_[start + index + 1].IsSpace();
  }

  const CvxMenu& menu_;
  const CvxOcrFont& font_;
  std::span<const CvxOcrSlot> slots_;
  std::string_view classes_;
};

bool IsRoutingNumber(std::string_view digits) {
  int sum = 0;
  // The weights 3, 7, 1 repeat: 123456780 gives 20 + 53 + 77 = 150, a multiple of 10, and passes.
  for (size_t i = 0; i < digits.size(); ++i) sum += (digits[i] - '0') * std::array{3, 7, 1}[i % 3];
  return sum % 10 == 0;
}

}  // namespace

CvxOcrRows CvxOcrParseTemplate(std::string_view text, CvxTypeface typeface) {
  CvxOcrRows rows;
  // There is a row from the start, so rows.back() is valid for the first character.
  rows.Push({});
  for (const char c : text) {
    const auto* const symbol = std::ranges::find(kMicrSymbols, c, &MicrSymbol::letter);
    if (c == 'r' || c == 't') {
      // Leaving before the flag is set keeps the last row from pointing to one that does not
      // exist. "dddrddtll" gives "ddd" joined to "dd", and "ll" by itself.
      if (rows.Full()) break;
      rows.back().joinsBelow = c == 'r';
      rows.Push({.joinsAbove = c == 'r'});
    } else if (typeface == CvxTypeface::Micr && symbol != std::end(kMicrSymbols)) {
      rows.back().classes += symbol->parts;
    } else {
      rows.back().classes += c;
    }
  }
  return rows;
}

std::optional<CvxOcrField> CvxOcrMatchField(const CvxMenu& menu, const CvxOcrFont& font, const CvxOcrLine& line,
                                            std::string_view classes) {
  if (classes.empty() || classes.size() > kCvxOcrLongestRow) return std::nullopt;
  const Placement placement(menu, font, line, classes);
  // One slot must remain behind the row, because Accepts looks at it: a row of 8 on 10 slots can
  // start at 0 or 1.
  for (size_t start = 0; start + classes.size() < line.slots.size(); ++start) {
    for (const CvxOcrAlternative& opening : line.slots[start].alternatives) {
      if (auto field = placement.Try(start, opening)) return field;
    }
  }
  return std::nullopt;
}

bool CvxOcrFoldMicr(TextWriter& message) {
  constexpr size_t kRoutingDigits = 9;
  // The message shrinks as it is folded, so its size and text are fetched anew each time.
  for (size_t at = 0; at < message.Size(); ++at) {
    for (const auto& [letter, parts] : kMicrSymbols) {
      if (!message.Text().substr(at).starts_with(parts)) continue;
      message.Written()[at] = letter;
      message.Erase(at + 1, parts.size() - 1);
      break;
    }
  }
  const std::string_view text = message.Text();
  // Only a message that is nothing but nine characters between two T is judged; others pass.
  const bool isRouting = text.size() == kRoutingDigits + 2 && text.starts_with('T') && text.ends_with('T');
  return !isRouting || IsRoutingNumber(text.substr(1, kRoutingDigits));
}

}  // namespace kestro
