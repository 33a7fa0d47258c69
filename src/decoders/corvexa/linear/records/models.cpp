/*
 * Builds the character models at compile time. Each catalogue expands a pattern into its whole
 * form and the forms in which neighbouring narrow elements have merged, filed by the number of
 * elements left, so that a window is compared only with models of its own length. The exported
 * sets are views into these catalogues.
 */
#include "decoders/corvexa/linear/records/models.h"

#include "base/static_vector.h"
#include "decoders/corvexa/lines/element_records.h"
#include "decoders/symbology/linear/code128.h"
#include "decoders/symbology/linear/upc_ean.h"

namespace kestro::records {
namespace {

constexpr int8_t kMidGrey = CvxElementRecord::kMidGrey;

enum class Colour { Dark, Light };

// The wider an element, the deeper it gets and the surer one can be of that.
constexpr ElementModel WholeElement(int8_t modules, bool dark) {
  // Indexed by width, 1 to 4 modules: a dark element of 3 modules is expected 3 below mid-grey,
  // give or take 2, while a single module sits at mid-grey in either colour.
  constexpr int8_t kDepths[] = {0, 0, 2, 3, 3};
  constexpr int8_t kTolerances[] = {0, 3, 2, 2, 1};
  return {modules, static_cast<int8_t>(kMidGrey + (dark ? -1 : 1) * kDepths[modules]), kTolerances[modules]};
}

template <size_t kCapacity>
struct Catalogue {
  std::array<StaticVector<Model, kCapacity>, kMaxElements + 1> lists;

  template <size_t kElements>
  constexpr void Add(int value, const Pattern<kElements>& pattern, Colour first) {
    for (unsigned lostEdges = 0; lostEdges < 1U << (kElements - 1); ++lostEdges) {
      AddVariant(value, pattern, first, lostEdges);
    }
  }

  // Bit i of lostEdges joins the elements i and i + 1, which only narrow ones allow.
  constexpr void AddVariant(int value, std::span<const uint8_t> pattern, Colour first, unsigned lostEdges) {
    Model model{static_cast<uint8_t>(value)};
    int count = 0;
    for (size_t index = 0; index < pattern.size(); ++index) {
      if (index > 0 && (lostEdges >> (index - 1) & 1) != 0) {
        // Returning before the Push drops the whole variant, so no half-built model is filed.
        if (pattern[index - 1] != 1 || pattern[index] != 1) return;
        // The run took its grey shade from its first narrow element: widths 2 1 1 4 1 2 with
        // lostEdges 2 become 2 2 4 1 2, still 11 modules.
        ++model.elements[count - 1].modules;
      } else if (lostEdges != 0 && pattern[index] == 1) {
        model.elements[count++] = {1, kMidGrey, 1};
      } else {
        model.elements[count++] = WholeElement(pattern[index], (index % 2 == 0) == (first == Colour::Dark));
      }
    }
    lists[count].Push(model);
  }

  // The spans point into this catalogue, so it must outlive the set, as the namespace-scope
  // constants below do.
  constexpr ModelSet Set(int elements, int modules) const {
    ModelSet set{elements, modules, {}};
    std::ranges::copy(lists, set.byElementCount.begin());
    return set;
  }

  constexpr bool Holds(std::array<int, kMaxElements + 1> counts) const {
    return std::ranges::equal(lists, counts, {}, [](const auto& list) { return list.Count(); });
  }
};

constexpr auto kEnds = [] {
  using namespace code128;
  Catalogue<5> catalogue;
  for (const int start : {kStartA, kStartB, kStartC}) catalogue.Add(start, kPatterns[start], Colour::Dark);
  // Filed under the stop's value but with the pattern met from its far end, so the value alone
  // tells a caller that the symbol runs backwards.
  catalogue.Add(kStop, kPatterns[kReversedStop], Colour::Dark);
  return catalogue;
}();

constexpr auto kData = [] {
  Catalogue<code128::kStop + 1> catalogue;
  for (int value = 0; value <= code128::kStop; ++value) catalogue.Add(value, code128::kPatterns[value], Colour::Dark);
  return catalogue;
}();

constexpr Catalogue<20> Digits(Colour first, bool withSetB) {
  Catalogue<20> catalogue;
  for (int digit = 0; digit < 10; ++digit) catalogue.Add(digit, upc::kSetA[digit], first);
  // Set B mirrors set A; the added 10 keeps the two apart.
  for (int digit = 0; withSetB && digit < 10; ++digit) catalogue.Add(10 + digit, Reversed(upc::kSetA[digit]), first);
  return catalogue;
}

constexpr auto kSetA = Digits(Colour::Light, false);
constexpr auto kSetsAB = Digits(Colour::Light, true);
constexpr auto kSetC = Digits(Colour::Dark, false);

constexpr auto kGuard = [] {
  Catalogue<1> catalogue;
  // Add would also file the guard's merged forms; this files the whole one alone.
  catalogue.AddVariant(0, Pattern<3>{1, 1, 1}, Colour::Dark, 0);
  return catalogue;
}();

// Counts by number of elements, 0 to 6: the data has 107 whole characters, 98 forms with one edge
// lost, 29 with two and 3 with three.
static_assert(kEnds.Holds({0, 0, 0, 0, 1, 5, 4}) && kData.Holds({0, 0, 0, 3, 29, 98, 107}));
static_assert(kSetC.Holds({0, 0, 1, 6, 10, 0, 0}) && kSetsAB.Holds({0, 0, 2, 12, 20, 0, 0}));

}  // namespace

constinit const ModelSet kCode128Ends = kEnds.Set(code128::kCharacterElements, code128::kCharacterModules);
constinit const ModelSet kCode128Data = kData.Set(code128::kCharacterElements, code128::kCharacterModules);
constinit const ModelSet kUpcSetA = kSetA.Set(upc::kDigitElements, upc::kDigitModules);
constinit const ModelSet kUpcSetsAB = kSetsAB.Set(upc::kDigitElements, upc::kDigitModules);
constinit const ModelSet kUpcSetC = kSetC.Set(upc::kDigitElements, upc::kDigitModules);
constinit const ModelSet kUpcGuard = kGuard.Set(3, 3);

}  // namespace kestro::records
