/*
 * Reads UPC/EAN digits by measuring each in two ways and comparing the answers. CvxUpcInk::Of
 * first estimates from the guards how much the bars have grown. CvxUpcReadDigits then steps
 * through the digits, and for each CvxUpcDigit asks a Digit for a verdict by edge distances and
 * one by best match. A verdict counts only if the ink it implies is near that of the guards and of
 * the last digit on which both ways agreed.
 */
#include "decoders/corvexa/linear/upc/digit.h"

#include "decoders/corvexa/core/context.h"
#include "decoders/symbology/linear/upc_ean.h"

namespace kestro {
namespace {

using upc::kDigitElements;
using upc::kDigitModules;

constexpr int kInkTolerance = 7;  // eighths of a module
constexpr int kSecurityNeedingEdgeDistances = 3;

// Every digit is measured from its bar end. Seen so, sets B and C are the first ten shapes and set A is the other ten.
constexpr int kShapeCount = 20;
constexpr auto kShapes = [] {
  std::array<Pattern<kDigitElements>, kShapeCount> shapes{};
  for (int digit = 0; digit < 10; ++digit) {
    shapes[digit] = upc::kSetA[digit];
    shapes[10 + digit] = Reversed(upc::kSetA[digit]);
  }
  return shapes;
}();

// A pair is two to five modules wide, and modulo 4 these become 2, 3, 0 and 1, all different. The
// 20 shapes fill all 16 places, four of them twice.
constexpr int EdgeDistanceKey(int firstPair, int secondPair) { return 4 * (secondPair & 3) + (firstPair & 3); }

// 1 and 7 have the same edge distances, and so have 2 and 8. They differ by two modules of bar.
struct Twins {
  int thin = kNoValue;
  int thick = kNoValue;
};

constexpr auto kShapesByEdgeDistances = [] {
  std::array<Twins, 16> table{};
  for (int shape = 0; shape < kShapeCount; ++shape) {
    const auto& widths = kShapes[shape];
    Twins& twins = table[EdgeDistanceKey(widths[0] + widths[1], widths[1] + widths[2])];
    // A shape without a twin stands in both fields, so the lookup needs no special case.
    if (twins.thin == kNoValue) twins = {shape, shape};
    (BarModules(widths) < BarModules(kShapes[twins.thin]) ? twins.thin : twins.thick) = shape;
  }
  return table;
}();

struct Verdict {
  int shape;
  int ink;  // that the digit has if it is that shape
};

class Digit {
 public:
  // A digit that begins with a space is mirrored to start at its bar. The width is at least 1
  // because it is divided by.
  explicit Digit(CvxElements elements)
      : elements_(elements.IsBar(0) ? elements : elements.Mirrored(kDigitElements)),
        width_(std::max(elements_.Width(0, kDigitElements), 1)),
        bars_(CvxSumAlternateWidths(elements_, 2)) {}

  Verdict ByEdgeDistances(int ink) const {
    const auto pair = [&](int first) { return CvxPairWidthScaled(elements_.From(first), width_, kDigitModules); };
    const Twins twins = kShapesByEdgeDistances[EdgeDistanceKey(pair(0), pair(1))];
    const int nominalBars = kDigitModules * (bars_ - ink * width_ / (8 * kDigitModules));
    // The limit lies midway between the twins. With a width of 70, bars of 25 and ink of 4,
    // nominalBars is 7 * (25 - 5) = 140; 7 has two modules of bar, 140 is below 3 * 70, so it is 7
    // and not 1.
    const int shape = nominalBars < (BarModules(kShapes[twins.thin]) + 1) * width_ ? twins.thin : twins.thick;
    // An excess of half a module at width 70 is 35: (560 + 2030) / 140 - 14 = 4 eighths. The bias
    // keeps the dividend positive for moderately thin bars, where division would otherwise round
    // towards zero.
    return {shape, (16 * BarExcess(shape) + 29 * width_) / (2 * width_) - 14};  // biased so as to round
  }

  std::optional<Verdict> ByBestMatch(int ink) const {
    const int barGrowth = width_ * ink * kDigitModules / 128;
    // The middle distance runs between two like edges, which ink moves together, so only the outer
    // two are corrected.
    const std::array edges{kDigitModules * elements_.Width(0, 1) - barGrowth, kDigitModules * elements_.Width(0, 2),
                           kDigitModules * elements_.Width(0, 3) - barGrowth};
    std::optional<Verdict> best;
    // On this scale a module equals width_, so the three deviations must total less than two
    // modules.
    int bestDistance = 2 * width_;
    for (int shape = 0; shape < kShapeCount; ++shape) {
      int distance = 0;
      int worst = 0;
      for (int edge = 0, modules = 0; edge < std::ssize(edges); ++edge) {
        modules += kShapes[shape][edge];
        const int deviation = CvxAbs(edges[edge] - modules * width_);
        distance += deviation;
        worst = std::max(worst, deviation);
      }
      if (distance >= bestDistance) continue;
      bestDistance = distance;
      best = {shape, kDigitModules * BarExcess(shape) / width_};
      // Every edge is within half a module, so no other shape can lie closer.
      if (worst < width_ / 2) break;
    }
    return best;
  }

 private:
  // In modules times the digit's width.
  int BarExcess(int shape) const { return kDigitModules * bars_ - BarModules(kShapes[shape]) * width_; }

  // Must stay declared first: width_ and bars_ are initialised from it.
  CvxElements elements_;
  int width_;
  int bars_;
};

// Answers the shape. The digit's ink must be like the guards' and like that of the digit before it.
std::optional<int> CvxUpcDigit(CorvexaContext& ctx, CvxElements elements, int ink, std::optional<int>& previousInk) {
  const auto plausible = [&](std::optional<Verdict> verdict) {
    const auto near = [&](int other) { return CvxAbs(verdict->ink - other) <= kInkTolerance; };
    return verdict && near(ink) && near(previousInk.value_or(ink)) ? verdict : std::nullopt;
  };
  const Digit digit(elements);
  const auto measured = plausible(digit.ByEdgeDistances(ink));
  const auto matched = plausible(digit.ByBestMatch(ink));
  const bool lenient = ctx.menu[MenuTag::Security] < kSecurityNeedingEdgeDistances;
  if (measured && matched) {
    if (measured->shape != matched->shape) return std::nullopt;
    // Updated only when both ways agree, so a doubtful digit does not become the measure for the
    // next.
    previousInk = (lenient ? matched : measured)->ink;
    return measured->shape;
  }
  // One way alone costs a penalty. From the security level above on, it must be the edge
  // distances.
  if (measured || matched) ++ctx.linear.widthPenalty;
  if (measured) return measured->shape;
  if (matched && lenient) return matched->shape;
  return std::nullopt;
}

}  // namespace

CvxUpcInk CvxUpcInk::Of(CvxElements countedTwice, CvxElements twoPairs, int digitsWidth, int digits) {
  const auto excess = [](CvxElements pair) { return pair[1] - pair[0]; };
  // Growth g per bar makes a bar exceed its space by 2g, and the weights add up to four pairs: 8g.
  // With ten units to a module, g = 5 and 12 digits 840 wide, 40 * 168 / 840 = 8 eighths, the one
  // module that two bars gain.
  const int sum = 2 * excess(countedTwice) + excess(twoPairs) + excess(twoPairs.From(2));
  return {CvxMulDiv(sum, 2 * kDigitModules * digits, digitsWidth)};
}

std::optional<CvxUpcDigits> CvxUpcReadDigits(CorvexaContext& ctx, CvxElements first, CvxUpcInk ink, int count,
                                             int pitch) {
  CvxUpcDigits digits;
  std::optional<int> previousInk;
  for (int index = 0; index < count; ++index) {
    const auto shape = CvxUpcDigit(ctx, first.From(index * pitch), ink.eighths, previousInk);
    if (!shape) return std::nullopt;
    // Shape 17 is digit 7 with a parity bit of 1.
    digits.text.Push('0' + *shape % 10);
    digits.parity = digits.parity << 1 | *shape / 10;
  }
  return digits;
}

}  // namespace kestro
