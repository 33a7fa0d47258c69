/*
 * Turns six element widths into a Code 128 value in two ways: by the distance of the inner edges
 * from each pattern, or by a table lookup on rounded pair widths. The reader class runs one of
 * them for every character of a symbol and remembers the range of bar excess, so a reader must not
 * be reused for another symbol.
 */
#include "decoders/corvexa/linear/code128/characters.h"

#include <array>
#include <cstdlib>

#include "decoders/symbology/linear/code128.h"

namespace kestro {
namespace {

using code128::kCharacterElements;
using code128::kCharacterModules;
using code128::kPatterns;

constexpr int kInnerEdges = kCharacterElements - 1;
constexpr int kPairs = 4;

// In modules from the start of the character. The even ones end a bar.
constexpr auto kPatternEdges = [] {
  std::array<Pattern<kInnerEdges>, kPatterns.size()> edges{};
  for (size_t value = 0; value < kPatterns.size(); ++value) {
    std::partial_sum(kPatterns[value].begin(), kPatterns[value].end() - 1, edges[value].begin());
  }
  return edges;
}();

// Pairs reach from an edge to the next of the same kind, so even ink spread cancels out. Widths 2
// 1 2 2 2 2 give pairs 3, 3, 4, 4, remainders 3, 3, 0, 0 and code 240.
template <typename PairWidth>
constexpr unsigned PairCode(PairWidth modulesOfPair) {
  unsigned code = 0;
  for (int pair = 0; pair < kPairs; ++pair) code = code << 2 | modulesOfPair(pair) % 4;
  return code;
}

constexpr auto kPairCodes = [] {
  std::array<unsigned, kPatterns.size()> codes{};
  std::ranges::transform(kPatterns, codes.begin(), [](const auto& widths) {
    return PairCode([&](int pair) { return widths[pair] + widths[pair + 1]; });
  });
  return codes;
}();
constexpr auto kValueOfPairCode = ValuesByPattern<2 * kPairs>(kPairCodes);
static_assert(std::ranges::count(kValueOfPairCode, kNoValue) + kPatterns.size() == kValueOfPairCode.size(),
              "two bits of each pair width tell all characters apart");

}  // namespace

std::optional<int> CvxCode128CharBest(CvxElements character) {
  const int module = character.Width(0, kCharacterElements);  // once all widths are scaled by the module count
  std::array<int, kInnerEdges> measured{};
  for (int edge = 0; edge < kInnerEdges; ++edge) measured[edge] = kCharacterModules * character.Width(0, edge + 1);

  std::optional<int> best;
  int leastDistance = 4 * module;
  // Stops early once a pattern lies within half a module in total; four modules or more is no
  // match.
  for (int value = 0; value < std::ssize(kPatternEdges) && leastDistance >= module / 2; ++value) {
    const auto error = [&](int edge) { return measured[edge] - kPatternEdges[value][edge] * module; };
    // Edges 1 and 3 begin bars, as the character itself does, so ink spread does not move them and
    // they need no correction.
    int distance = std::abs(error(1)) + std::abs(error(3));
    if (distance >= leastDistance) continue;
    // Only part of the spread is forgiven: three errors of 0.3 module give 0.155, and about 0.145
    // remains on each.
    const int inkSpread = (error(0) + error(2) + error(4)) * 11 / 64;  // about half the mean
    for (const int barEnd : {0, 2, 4}) distance += std::abs(error(barEnd) - inkSpread);
    if (distance < leastDistance) {
      leastDistance = distance;
      best = value;
    }
  }
  return best;
}

std::optional<int> CvxCode128CharTable(CvxElements character) {
  const int width = character.Width(0, kCharacterElements);
  const int value = kValueOfPairCode[PairCode(
      [&](int pair) { return CvxPairWidthScaled(character.From(pair), width, kCharacterModules); })];
  return value == kNoValue ? std::nullopt : std::optional(value);
}

std::optional<int> CvxCode128CharReader::Read(CvxElements character) {
  const auto value = method_ == Method::Table ? CvxCode128CharTable(character) : CvxCode128CharBest(character);
  if (!value) return std::nullopt;

  const int width = character.Width(0, kCharacterElements);
  const int excess = CvxSumAlternateWidths(character, kCharacterElements / 2) -
                     width * BarModules(kPatterns[*value]) / kCharacterModules;
  const Range known = spread_.value_or(Range{excess, excess});
  spread_ = {std::min(known.least, excess), std::max(known.most, excess)};
  // A large excess is accepted if it is steady. At width 110, excesses of 24 and 15 pass, as they
  // differ by only 9; 24 and 8 exceed both limits, 22 and 13.
  const bool extreme = spread_->most > width / 5 || spread_->least < -width / 5;
  return extreme && SpreadRange() > width / 8 ? std::nullopt : value;
}

}  // namespace kestro
