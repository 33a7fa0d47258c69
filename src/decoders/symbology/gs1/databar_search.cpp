#include "decoders/symbology/gs1/databar_search.h"

#include <cstdlib>
#include <optional>

#include "decoders/symbology/gs1/databar_characters.h"

namespace kestro::databar {
namespace {

constexpr int kPieceElements = kCharacterElements + kFinderElements;

// The widths of the elements that follow one of known width, peeled off the sums of neighbours so that ink spread
// cancels out.
template <size_t kCount>
std::array<int, kCount> WidthsAfter(const Elements& known, int knownModules, int totalWidth, int totalModules) {
  std::array<int, kCount> widths;
  int previous = knownModules;
  for (size_t i = 0; i < kCount; ++i) {
    previous = widths[i] = known.PairModules(static_cast<int>(i), totalWidth, totalModules) - previous;
  }
  return widths;
}

// The same for the elements before it, in the order they lie in the view.
template <size_t kCount>
std::array<int, kCount> WidthsBefore(const Elements& known, int knownModules, int totalWidth, int totalModules) {
  auto widths = WidthsAfter<kCount>(known.BackFrom(1), knownModules, totalWidth, totalModules);
  std::ranges::reverse(widths);
  return widths;
}

// How a finder and a character can lie in a window of 13 elements.
struct Shape {
  bool finderFirst;
  bool finderMirrored;  // its two narrow elements come first

  bool CharacterAtWideEnd() const { return finderFirst == finderMirrored; }
  // Where the piece before this one in the same row ends, counted back from the end of the window.
  int PreviousEnd() const { return finderFirst ? kCharacterElements : kPieceElements; }
  // Where the next one does, counted forwards.
  int NextEnd() const { return finderFirst ? kPieceElements : kCharacterElements; }
};

constexpr std::array<Shape, 4> kShapes = {{{false, false}, {false, true}, {true, true}, {true, false}}};

// The finder is seen from its wide end.
class Window {
 public:
  Window(const Elements& line, int end, Shape shape)
      : finder_(FinderIn(line, end, shape)), atWideEnd_(shape.CharacterAtWideEnd()) {}

  bool HasNarrowEnd() const { return 24 * finder_.Span(1, 2) > 19 * finder_.Span(1, 4); }

  // Within a tenth of the finder's width.
  bool FitsCharacterOf(int modules) const {
    constexpr int kTolerance = 3;
    return std::abs(30 * CharacterWidth() - 2 * modules * FinderWidth()) <= kTolerance * FinderWidth();
  }

  int FinderValue(std::span<const Pattern<kFinderElements>> finders) const {
    const auto pair = [&](int i) { return finder_.PairModules(i, FinderWidth(), kFinderModules); };
    const std::array pairs = {pair(0), pair(1), pair(2)};
    const auto found = std::ranges::find(finders, pairs, [](const Pattern<kFinderElements>& finder) {
      return std::array{finder[0] + finder[1], finder[1] + finder[2], finder[2] + finder[3]};
    });
    return found == finders.end() ? kNoValue : static_cast<int>(found - finders.begin());
  }

  auto CharacterWidths(const Pattern<kFinderElements>& finder, int modules) const {
    return WidthsBefore<kCharacterElements>(FromCharacter(), atWideEnd_ ? finder.front() : finder.back(),
                                            CharacterWidth(), modules);
  }

  // A finder that begins with a bar at its wide end is printed mirrored: the right one of an Omnidirectional symbol,
  // and form 2 of an Expanded one.
  bool PrintedMirrored() const { return finder_.IsBar(0); }
  bool SymbolReversed() const { return PrintedMirrored() != finder_.IsReversed(); }

 private:
  static Elements FinderIn(const Elements& line, int end, Shape shape) {
    const int start = end - (shape.finderFirst ? kPieceElements : kFinderElements);
    return shape.finderMirrored ? line.BackFrom(start + kFinderElements) : line.From(start);
  }

  Elements FromCharacter() const { return atWideEnd_ ? finder_ : finder_.BackFrom(kFinderElements); }
  int FinderWidth() const { return finder_.Span(0, kFinderElements); }
  int CharacterWidth() const { return FromCharacter().Span(-kCharacterElements, kCharacterElements); }

  Elements finder_;
  bool atWideEnd_;
};

std::optional<Sighting> SightOmni(const Window& window, bool outside) {
  const int modules = outside ? kOutsideModules : kInsideModules;
  if (!window.HasNarrowEnd() || !window.FitsCharacterOf(modules)) return std::nullopt;
  const int finder = window.FinderValue(kOmniFinders);
  if (finder == kNoValue) return std::nullopt;
  const auto widths = window.CharacterWidths(kOmniFinders[finder], modules);
  const int value = outside ? OutsideValue(widths) : InsideValue(widths);
  if (value == kNoValue) return std::nullopt;
  const int place = 2 * window.PrintedMirrored() + !outside;
  return Sighting{place, value, ChecksumShare(widths, place, kOmniModulus), finder};
}

std::optional<Sighting> SightExpanded(const Window& window, bool atWideEnd) {
  if (!window.HasNarrowEnd() || !window.FitsCharacterOf(kExpandedModules)) return std::nullopt;
  const int finder = window.FinderValue(kExpandedFinders);
  if (finder == kNoValue) return std::nullopt;
  const auto widths = window.CharacterWidths(kExpandedFinders[finder], kExpandedModules);
  const int value = ExpandedValue(widths);
  if (value == kNoValue) return std::nullopt;
  const bool rightOfFinder = atWideEnd == window.PrintedMirrored();
  const int place = 4 * finder + 2 * window.PrintedMirrored() + rightOfFinder;
  const bool isCheckCharacter = place == 0;
  return Sighting{place, value, isCheckCharacter ? 0 : ChecksumShare(widths, place - 1, kExpandedModulus), finder};
}

// window: a data character and the check character in either order, seen in the direction of their symbol.
std::optional<Sighting> SightLimited(const Elements& window) {
  const int first = window.Span(0, kLimitedElements);
  const int second = window.Span(kLimitedElements, kLimitedElements);
  const int dataWidth = std::max(first, second);
  const int checkWidth = std::min(first, second);
  if (9 * dataWidth < 12 * checkWidth || 9 * dataWidth > 14 * checkWidth) return std::nullopt;

  // The check character ends with two single modules, which anchor its other widths.
  const bool left = first > second;
  const Elements check = window.From(left ? kLimitedElements : 0);
  const Elements lastOfCheck = check.From(kLimitedElements - 1);
  std::array<int, kLimitedElements> checkWidths;
  std::ranges::copy(WidthsBefore<kLimitedElements - 1>(lastOfCheck, 1, checkWidth, kLimitedCheckModules),
                    checkWidths.begin());
  checkWidths.back() = 1;
  const int checkValue = LimitedCheckValue(checkWidths);
  if (checkValue == kNoValue) return std::nullopt;

  const auto widths = left ? WidthsBefore<kLimitedElements>(check, checkWidths.front(), dataWidth, kLimitedModules)
                           : WidthsAfter<kLimitedElements>(lastOfCheck, 1, dataWidth, kLimitedModules);
  const int value = LimitedValue(widths);
  if (value == kNoValue) return std::nullopt;
  const int place = left ? 0 : 1;
  return Sighting{place, value, ChecksumShare(widths, place, kLimitedModulus), checkValue};
}

}  // namespace

void LineSearch::NotePiece(int start, int end, int continuesAt, int resumeAt, bool reversed) {
  if (runEnd_ == 0 || runEnd_ != continuesAt) runStart_ = start;
  runEnd_ = end;
  resumeAt_ = resumeAt;
  reversed_ = reversed;
}

Sightings LineSearch::OmniAt(const Elements& line, int edge) {
  constexpr int kSkipPastSymbol = 17;
  Sightings sightings;
  if (edge < kPieceElements || edge < resumeAt_) return sightings;
  for (const Shape shape : kShapes) {
    const Window window(line, edge, shape);
    const bool outside = shape.CharacterAtWideEnd();
    const auto sighting = SightOmni(window, outside);
    if (!sighting) continue;
    sightings.Push(*sighting);
    const bool beginsSymbol = outside && !shape.finderFirst;
    const bool endsSymbol = outside && shape.finderFirst;
    NotePiece(edge - kPieceElements, edge, beginsSymbol ? 0 : edge - shape.PreviousEnd(),
              edge + (endsSymbol ? kSkipPastSymbol : shape.NextEnd()), window.SymbolReversed());
    break;
  }
  return sightings;
}

Sightings LineSearch::LimitedAt(const Elements& line, int edge) {
  constexpr int kWindowElements = 2 * kLimitedElements;
  Sightings sightings;
  if (edge < kWindowElements || edge < resumeAt_) return sightings;
  // Characters begin with a space.
  const int start = edge - kWindowElements;
  const Elements window = line.IsBar(start) ? line.BackFrom(edge) : line.From(start);
  if (const auto sighting = SightLimited(window)) {
    sightings.Push(*sighting);
    NotePiece(start, edge, edge - kLimitedElements, edge + kLimitedElements, window.IsReversed());
  }
  return sightings;
}

Sightings LineSearch::ExpandedAt(const Elements& line, int edge) {
  Sightings sightings;
  if (edge < kPieceElements || edge < resumeAt_) return sightings;
  for (const Shape shape : kShapes) {
    const Window window(line, edge, shape);
    const auto sighting = SightExpanded(window, shape.CharacterAtWideEnd());
    if (!sighting) continue;
    sightings.Push(*sighting);
    NotePiece(edge - kPieceElements, edge, edge - shape.PreviousEnd(), edge + shape.NextEnd(), window.SymbolReversed());
  }
  return sightings;
}

}  // namespace kestro::databar
