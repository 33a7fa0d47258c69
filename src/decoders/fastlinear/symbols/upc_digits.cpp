/*
 * Reads UPC and EAN digits in two independent ways, by distances between like edges and by the
 * nearest template. The constructor estimates from the guards how much the bars have grown, and
 * ByEdgeDistances uses this to tell shapes with equal distances apart. ReadRun turns each digit so
 * that its outer bar comes first, and passes the growth of one digit on to the next, which must
 * show a similar one. One unreadable digit fails the whole run.
 */
#include "decoders/fastlinear/symbols/upc_digits.h"

#include <cstdlib>

#include "decoders/fastlinear/line/widths.h"
#include "decoders/symbology/linear/upc_ean.h"

namespace kestro::fld {
namespace {

using upc::kDigitElements;
using upc::kDigitModules;

// Counted in eighths of a module in ByEdgeDistances but in sevenths in ByTemplate, where it
// amounts to one full module.
constexpr int kGrowthTolerance = 7;

// Digits are measured from their outer bar. Seen so, sets B and C have the first ten shapes and set A the others.
constexpr auto kTemplates = [] {
  std::array<Pattern<kDigitElements>, 20> templates{};
  for (size_t digit = 0; digit < 10; ++digit) {
    templates[digit] = upc::kSetA[digit];
    templates[digit + 10] = Reversed(upc::kSetA[digit]);
  }
  return templates;
}();

// 1 and 7 have the same edge distances, and so have 2 and 8. Their bars differ by two modules.
struct Candidates {
  int thin;
  int thick;
};

// Sums of two neighbours run from 2 to 5 modules, so their remainders by 4 are distinct. Widths 3,
// 2, 1, 1 have the sums 5 and 3 and the key 1 * 4 + 3 = 7.
constexpr int DistanceKey(int first, int second) { return first % 4 * 4 + second % 4; }

constexpr Candidates CandidatesOf(int key) {
  Candidates found{kNoValue, kNoValue};
  for (int shape = 0; shape < std::ssize(kTemplates); ++shape) {
    const auto& widths = kTemplates[shape];
    if (DistanceKey(widths[0] + widths[1], widths[1] + widths[2]) != key) continue;
    if (found.thin == kNoValue) found = {shape, shape};
    (BarModules(widths) < BarModules(kTemplates[found.thin]) ? found.thin : found.thick) = shape;
  }
  return found;
}

constexpr auto kCandidatesByDistances = [] {
  std::array<Candidates, 16> table{};
  for (int key = 0; key < std::ssize(table); ++key) table[key] = CandidatesOf(key);
  return table;
}();
// ByEdgeDistances uses the entry as an index into the templates without a test, so no key may be
// left without a shape.
static_assert(std::ranges::none_of(kCandidatesByDistances, [](Candidates c) { return c.thin == kNoValue; }));

// How much the two bars together exceed those of the shape, in 1/scale module.
int BarExcess(const Elements& digit, int shape, int scale) {
  // The width must not be zero; ReadDigit sees to that. A digit 70 wide with 33 of bar, against a
  // shape with 3 modules of bar, gives 8 * 21 / 70 = 2 eighths.
  const int width = digit.Span(0, kDigitElements);
  return scale * (kDigitModules * AlternateSum(digit, 2) - BarModules(kTemplates[shape]) * width) / width;
}

// Four bars of the guards, each against a space of the same nominal width, differ by eight times the growth.
int GuardBarGrowth(const Elements& symbol, int digitsBeforeCentre) {
  const Elements half = symbol.From(upc::kGuardElements);
  const Elements centre = half.From(digitsBeforeCentre * kDigitElements);
  const int halfWidth = half.Span(0, digitsBeforeCentre * kDigitElements);
  // The inner bar of the outer guard counts twice, to match the two bars of the centre guard. With
  // modules of 8 pixels and bars grown by one, the excess is 8, and six digits give 84 * 8 / 336 =
  // 2: two bars together exceed their nominal width by two eighths of a module.
  const int excess = 2 * (half.Width(-1) - half.Width(-2)) + AlternateSum(centre.From(1), 2) - AlternateSum(centre, 2);
  return halfWidth > 0 ? 2 * digitsBeforeCentre * kDigitModules * excess / halfWidth : 0;
}

}  // namespace

UpcDigitReader::UpcDigitReader(const Elements& symbol, int digitsBeforeCentre, const Settings& settings)
    : barGrowth_(GuardBarGrowth(symbol, digitsBeforeCentre)), needsEdgeDistances_(settings.MakesFullEffort()) {}

std::optional<UpcDigitReader::Match> UpcDigitReader::ByEdgeDistances(const Elements& digit) const {
  const int width = digit.Span(0, kDigitElements);
  const auto [thin, thick] = kCandidatesByDistances[DistanceKey(digit.PairModules(0, width, kDigitModules),
                                                                digit.PairModules(1, width, kDigitModules))];
  const int nominalBars = AlternateSum(digit, 2) - barGrowth_ * width / (8 * kDigitModules);
  // The limit lies halfway between two shapes whose bars differ by two modules. With a single
  // candidate both names hold the same shape.
  const int shape = kDigitModules * nominalBars > (BarModules(kTemplates[thin]) + 1) * width ? thick : thin;
  const int growth = BarExcess(digit, shape, 8);
  if (std::abs(growth - barGrowth_) > kGrowthTolerance) return std::nullopt;
  return Match{shape, growth};
}

std::optional<UpcDigitReader::Match> UpcDigitReader::ByTemplate(const Elements& digit) {
  const int width = digit.Span(0, kDigitElements);
  const std::array innerEdges = {digit.Span(0, 1), digit.Span(0, 2), digit.Span(0, 3)};
  int best = kNoValue;
  // One module counts as width here, so the errors of the three inner edges must add up to less
  // than two modules.
  int leastDistance = 2 * width;
  for (size_t shape = 0; shape < kTemplates.size(); ++shape) {
    int distance = 0;
    for (int i = 0, modules = 0; i < kDigitElements - 1; ++i) {
      modules += kTemplates[shape][i];
      distance += std::abs(kDigitModules * innerEdges[i] - modules * width);
    }
    if (distance >= leastDistance) continue;
    leastDistance = distance;
    best = static_cast<int>(shape);
  }
  if (best == kNoValue) return std::nullopt;
  const int growth = BarExcess(digit, best, kDigitModules);
  if (std::abs(growth) > kGrowthTolerance) return std::nullopt;
  return Match{best, growth};
}

std::optional<UpcDigitReader::Match> UpcDigitReader::ReadDigit(const Elements& digit,
                                                               std::optional<int> previousGrowth) const {
  if (digit.Span(0, kDigitElements) <= 0) return std::nullopt;
  const auto ifLikePrevious = [&](std::optional<Match> match) {
    if (match && previousGrowth && std::abs(match->growth - *previousGrowth) > kGrowthTolerance) match.reset();
    return match;
  };
  const auto byDistances = ifLikePrevious(ByEdgeDistances(digit));
  const auto byTemplate = ifLikePrevious(ByTemplate(digit));
  // Two readings that contradict each other are worse than none, so neither is preferred.
  if (byDistances && byTemplate && byDistances->shape != byTemplate->shape) return std::nullopt;
  // With full effort a template match alone is not enough: the edge distances must give a reading
  // as well.
  return byTemplate && !needsEdgeDistances_ ? byTemplate : byDistances;
}

std::optional<DigitRun> UpcDigitReader::ReadRun(const Elements& first, int count, int pitch) const {
  DigitRun run;
  std::optional<int> growth;
  for (int i = 0; i < count; ++i) {
    const Elements digit = first.From(i * pitch);
    const auto match = ReadDigit(digit.IsBar(0) ? digit : digit.BackFrom(kDigitElements), growth);
    if (!match) return std::nullopt;
    run.digits.Push('0' + match->shape % 10);
    // The first digit ends up in the highest bit, and a set bit stands for set A. A digit from set
    // B followed by one from set A gives 0b01.
    run.parity = run.parity << 1 | match->shape / 10;
    growth = match->growth;
  }
  return run;
}

}  // namespace kestro::fld
