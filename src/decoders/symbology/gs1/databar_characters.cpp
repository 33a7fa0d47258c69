/*
 * Turns element widths, counted in modules, into character values and checksum shares. The four
 * character kinds share one route: ValueIn splits the widths into odd and even elements, picks the
 * group by the modules of the odd ones, and has RankOf place each half among its permitted
 * arrangements, which are counted rather than listed. The check character of Limited is looked up
 * in a table instead. Nothing here keeps state, and widths that fit nothing give kNoValue.
 */
#include "decoders/symbology/gs1/databar_characters.h"

#include <algorithm>
#include <numeric>

#include "base/static_vector.h"

namespace kestro::databar {
namespace {

constexpr int Binomial(int n, int r) {
  if (r < 0 || r > n) return 0;
  int result = 1;
  // Each division is exact, because after step i the result is itself a binomial coefficient. For
  // 5 over 2 it goes 4, then 4 * 5 / 2 = 10.
  for (int i = 1; i <= r; ++i) result = result * (n - r + i) / i;
  return result;
}

// The ways to share modules among elements that are each narrowest..widest wide, by inclusion and exclusion.
constexpr int Arrangements(int modules, int elements, int narrowest, int widest) {
  int count = 0;
  for (int tooWide = 0; tooWide <= elements; ++tooWide) {
    const int spare = modules - elements * narrowest - tooWide * (widest - narrowest + 1);
    if (spare < 0) break;
    // The alternating sign corrects for arrangements with several elements over the limit. Four
    // modules in two elements of 1 to 2 give 3 - 2 = 1, namely 2 and 2.
    count += (tooWide % 2 == 0 ? 1 : -1) * Binomial(elements, tooWide) * Binomial(spare + elements - 1, elements - 1);
  }
  return count;
}

// How many permitted arrangements of the same modules come before this one in dictionary order.
int RankOf(Widths widths, int widest, bool needsNarrow) {
  const auto [least, most] = std::ranges::minmax(widths);
  if (least < 1 || most > widest || (needsNarrow && least > 1)) return kNoValue;
  int modules = std::accumulate(widths.begin(), widths.end(), 0);
  int following = static_cast<int>(widths.size());
  int rank = 0;
  // The last width follows from the others, so it is left out. For 2, 1, 1, 1 with widest 2, a
  // leading 1 would leave 4 modules for three elements, which is 3 ways, so the rank is 3.
  for (const int width : widths.first(widths.size() - 1)) {
    --following;
    for (int smaller = 1; smaller < width; ++smaller) {
      rank += Arrangements(modules - smaller, following, 1, widest);
      // Completions without a single-module element are not permitted and come off again. A
      // smaller width of 1 meets the need by itself.
      if (needsNarrow && smaller > 1) rank -= Arrangements(modules - smaller, following, 2, widest);
    }
    needsNarrow = needsNarrow && width > 1;
    modules -= width;
  }
  return rank;
}

// The characters whose odd elements (the first, third, ...) have the same number of modules.
struct Group {
  int oddModules;
  int widestOdd;  // the widest even element makes it up to 9
  int oddValues;
  int evenValues;
};

enum class Subset { Odd, Even };

struct CharacterSet {
  size_t elements;
  int modules;
  std::span<const Group> groups;
  Subset moreSignificant;
  Subset withNarrowElement;
};

// The order of the rows fixes the numbering, since a group's values start where those of the rows
// before it end.
constexpr Group kOutsideGroups[] = {{12, 8, 161, 1}, {10, 6, 80, 10}, {8, 4, 31, 34}, {6, 3, 10, 70}, {4, 1, 1, 126}};
constexpr Group kInsideGroups[] = {{5, 2, 4, 84}, {7, 4, 20, 35}, {9, 6, 48, 10}, {11, 8, 81, 1}};
constexpr Group kExpandedGroups[] = {{12, 7, 87, 4}, {10, 5, 52, 20}, {8, 4, 30, 52}, {6, 3, 10, 104}, {4, 1, 1, 204}};
constexpr Group kLimitedGroups[] = {{17, 6, 6538, 28},  {13, 5, 875, 728}, {9, 3, 28, 6454}, {15, 5, 2415, 203},
                                    {11, 4, 203, 2408}, {19, 8, 17094, 1}, {7, 1, 1, 16632}};

constexpr CharacterSet kOutside{kCharacterElements, kOutsideModules, kOutsideGroups, Subset::Odd, Subset::Even};
constexpr CharacterSet kInside{kCharacterElements, kInsideModules, kInsideGroups, Subset::Even, Subset::Odd};
constexpr CharacterSet kExpanded{kCharacterElements, kExpandedModules, kExpandedGroups, Subset::Odd, Subset::Odd};
constexpr CharacterSet kLimited{kLimitedElements, kLimitedModules, kLimitedGroups, Subset::Odd, Subset::Even};

int ValueIn(const CharacterSet& set, Widths widths) {
  if (widths.size() != set.elements || std::accumulate(widths.begin(), widths.end(), 0) != set.modules) return kNoValue;
  StaticVector<int, kLimitedElements / 2> odd, even;
  for (size_t i = 0; i < widths.size(); ++i) (i % 2 == 0 ? odd : even).Push(widths[i]);
  const int oddModules = std::accumulate(odd.begin(), odd.end(), 0);

  int firstValue = 0;
  for (const Group& group : set.groups) {
    if (group.oddModules != oddModules) {
      firstValue += group.oddValues * group.evenValues;
      continue;
    }
    const int oddRank = RankOf(odd, group.widestOdd, set.withNarrowElement == Subset::Odd);
    const int evenRank = RankOf(even, 9 - group.widestOdd, set.withNarrowElement == Subset::Even);
    // A rank can be permitted yet lie beyond the values in use. Inside, 9 odd modules have 56 - 4
    // = 52 arrangements with a narrow element but 48 values, so 6, 1, 1, 1 at rank 51 is refused.
    if (oddRank == kNoValue || oddRank >= group.oddValues || evenRank == kNoValue || evenRank >= group.evenValues)
      break;
    // Outside, with 10 odd modules, an odd rank of 3 and an even rank of 4 give 161 + 3 * 10 + 4 =
    // 195.
    return firstValue + (set.moreSignificant == Subset::Odd ? oddRank * group.evenValues + evenRank
                                                            : evenRank * group.oddValues + oddRank);
  }
  return kNoValue;
}

// A pattern's position is its value. The assertion below checks the count and the module sums, but
// would not notice two patterns changing places.
constexpr auto kLimitedChecks = Patterns<kLimitedElements>({
    11111111113311, 11111111123211, 11111111133111, 11111112113211, 11111112123111, 11111113113111, 11111211113211,
    11111211123111, 11111212113111, 11111311113111, 11121111113211, 11121111123111, 11121112113111, 11121211113111,
    11131111113111, 12111111113211, 12111111123111, 12111112113111, 12111211113111, 12121111113111, 13111111113111,
    11111111212311, 11111111222211, 11111111232111, 11111112212211, 11111112222111, 11111113212111, 11111211212211,
    11111211222111, 11111212212111, 11111311212111, 11121111212211, 11121111222111, 11121112212111, 11121211212111,
    11131111212111, 12111111212211, 12111111222111, 12111112212111, 12111211212111, 12121111212111, 13111111212111,
    11111111311311, 11111111321211, 11111112311211, 11121111311211, 12111111311211, 11111121112311, 11111121122211,
    11111121132111, 11111122112211, 11121121112211, 11121121122111, 11121122112111, 11121221112111, 11131121112111,
    12111121112211, 12111121122111, 12121121112111, 11112111112311, 11112111122211, 11112111132111, 11112112112211,
    11112112122111, 11112211112211, 12112111112211, 12112111122111, 12112112112111, 12112211112111, 12122111112111,
    13112111112111, 11211111112311, 11211111122211, 11211111132111, 11211112112211, 11211112122111, 11211113112111,
    11211211112211, 11211211122111, 11221111112211, 21111111122211, 21111111132111, 21111112112211, 21111112122111,
    21111113112111, 21111211122111, 21111212112111, 21121111122111, 21111111221211,
});
static_assert(kLimitedChecks.size() == kLimitedModulus && AllSpan(kLimitedChecks, kLimitedCheckModules));

}  // namespace

int OutsideValue(Widths widths) { return ValueIn(kOutside, widths); }
int InsideValue(Widths widths) { return ValueIn(kInside, widths); }
int ExpandedValue(Widths widths) { return ValueIn(kExpanded, widths); }
int LimitedValue(Widths widths) { return ValueIn(kLimited, widths); }

int LimitedCheckValue(Widths widths) {
  const auto found =
      std::ranges::find_if(kLimitedChecks, [&](const auto& pattern) { return std::ranges::equal(pattern, widths); });
  return found == kLimitedChecks.end() ? kNoValue : static_cast<int>(found - kLimitedChecks.begin());
}

int ChecksumShare(Widths widths, int place, int modulus) {
  int weight = 1;
  // Skips the weights used up by earlier characters: for place 1, eight elements and modulus 79,
  // the first weight is 3^8 mod 79 = 4. A negative place would turn into a huge unsigned bound.
  for (size_t i = 0; i < place * widths.size(); ++i) weight = weight * 3 % modulus;
  int share = 0;
  for (const int width : widths) {
    share += width * weight;
    weight = weight * 3 % modulus;
  }
  return share % modulus;
}

}  // namespace kestro::databar
