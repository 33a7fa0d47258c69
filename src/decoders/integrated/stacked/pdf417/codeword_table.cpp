/*
 * Turns seven pair sums into a cluster and a codeword, and keeps per codeword what a check of the
 * reading needs. A lookup first derives the cluster from the sums, then packs them into one
 * integer key and searches that cluster's sorted keys. All lookups share one set of tables, built
 * on first use and constant afterwards, so the spans handed out stay valid until the program ends.
 * Out-of-range clusters and codewords get a harmless default or no result.
 */
#include "decoders/integrated/stacked/pdf417/codeword_table.h"

#include <algorithm>
#include <vector>

namespace kestro {
namespace {

using pdf417::CodewordPattern;
using pdf417::kClusters;
using pdf417::kCodewordElements;
using pdf417::kCodewordValues;

// Seven digits of three bits and ten bits of codeword make 31 bits. Even with the carries of sums
// up to 11, an entry still fits in 32.
constexpr int kKeyDigitBits = 3;  // a pair sum of 2..9 modules is one octal digit
constexpr int kValueBits = 10;    // a table entry is the key above the codeword
constexpr uint32_t kValueMask = (1U << kValueBits) - 1;
constexpr int kClusterModulus = 9;

// The pair sums in base 8, each less the narrowest pair; nothing when a sum is below it. A few patterns have sums
// of 10 or 11 modules, whose digits carry into the next place; the keys stay distinct within a cluster.
constexpr int kMostPairSum = pdf417::kCodewordModules - (pdf417::kCodewordElements - 2);
// Sums 4 2 2 2 2 4 9 become the digits 2 0 0 0 0 2 7, octal 2000027.
std::optional<uint32_t> Key(std::span<const int32_t, kIntgPdfPairSums> t) {
  uint32_t key = 0;
  for (const int32_t sum : t) {
    const int32_t digit = sum - pdf417::kNarrowestPair;
    if (digit < 0 || sum > kMostPairSum) return std::nullopt;
    key = key * (1U << kKeyDigitBits) + static_cast<uint32_t>(digit);
  }
  return key;
}

std::array<int32_t, kIntgPdfPairSums> PairSums(const CodewordPattern& e) {
  std::array<int32_t, kIntgPdfPairSums> t{};
  for (int i = 0; i < kIntgPdfPairSums; ++i) t[i] = e[i] + e[i + 1];
  return t;
}

// Widths are single digits, so different patterns give different numbers: 3 1 1 1 1 1 3 6 becomes
// 31111136.
int Digits(const CodewordPattern& e) {
  int n = 0;
  for (const uint8_t w : e) n = n * 10 + w;
  return n;
}

struct Tables {
  std::array<std::vector<uint32_t>, kClusters> keys;  // key << kValueBits | codeword, ascending
  std::array<std::array<int32_t, kCodewordElements>, kClusters * kCodewordValues> reference{};
  std::array<std::array<int16_t, kIntgPdfAlternatives>, kClusters * kCodewordValues> alternatives{};

  Tables() {
    for (int cluster = 0; cluster < kClusters; ++cluster) {
      std::vector<std::pair<int, int>> byPattern;  // digits, codeword
      for (int value = 0; value < kCodewordValues; ++value) {
        const CodewordPattern& e = pdf417::kCodewordPatterns[static_cast<size_t>(cluster * kCodewordValues + value)];
        // Taking the key unchecked relies on each pattern in the table having pair sums between 2
        // and 11.
        keys[cluster].push_back(*Key(PairSums(e)) << kValueBits | static_cast<uint32_t>(value));
        for (int i = 0; i < kCodewordElements; ++i)
          reference[Index(cluster, value)][i] = e[i] * kIntgPdfReferenceModule;
        byPattern.emplace_back(Digits(e), value);
      }
      // Both lists are searched by bisection, so they must be complete and sorted before the
      // alternatives are looked for.
      std::ranges::sort(keys[cluster]);
      std::ranges::sort(byPattern);
      for (int value = 0; value < kCodewordValues; ++value) FindAlternatives(cluster, value, byPattern);
    }
  }

  static size_t Index(int cluster, int value) { return static_cast<size_t>(cluster * kCodewordValues + value); }

  // The bars' trailing edges move together: bar 2k + 1 grows and its space shrinks, bar 2k + 3 likewise.
  void FindAlternatives(int cluster, int value, const std::vector<std::pair<int, int>>& byPattern) {
    const CodewordPattern& e = pdf417::kCodewordPatterns[Index(cluster, value)];
    auto& slots = alternatives[Index(cluster, value)];
    slots.fill(kIntgPdfNoAlternative);
    size_t found = 0;
    // Moves of the first bar pair and of the second, each -1, 0 or +1 module, the single moves first.
    constexpr std::array<std::array<int, 2>, 8> kMoves{
        {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {-1, 1}, {1, -1}, {1, 1}}};
    // Moving a pair leaves the cluster and all pair sums but the fourth unchanged: 3 2 1 2 becomes
    // 4 1 2 1, whose sums are still 5 3 3. One module in one sum is all that separates such
    // codewords. Single moves come first, so they get the two slots before combined ones.
    for (const auto& move : kMoves) {
      CodewordPattern moved = e;
      bool valid = true;
      for (int pair = 0; pair < 2; ++pair) {
        for (int bar = 0; bar < 2; ++bar) {
          const int i = 4 * pair + 2 * bar;
          const int bigger = moved[i] + move[pair], smaller = moved[i + 1] - move[pair];
          valid = valid && bigger >= 1 && smaller >= 1 && bigger <= 6 && smaller <= 6;
          // Clamped so that a negative width does not wrap in the unsigned type; such a pattern is
          // already marked invalid.
          moved[i] = static_cast<uint8_t>(std::max(bigger, 0));
          moved[i + 1] = static_cast<uint8_t>(std::max(smaller, 0));
        }
      }
      if (!valid || moved == e) continue;
      // Codeword 0 in the probe sorts before any other entry with the same digits, so the search
      // lands on the match if there is one.
      const auto at = std::ranges::lower_bound(byPattern, std::pair{Digits(moved), 0});
      if (at == byPattern.end() || at->first != Digits(moved)) continue;
      slots[found++] = static_cast<int16_t>(at->second);
      if (found == slots.size()) return;
    }
  }
};

const Tables& TheTables() {
  static const Tables tables;
  return tables;
}

bool Valid(int cluster, int codeword) {
  return cluster >= 0 && cluster < kClusters && codeword >= 0 && codeword < kCodewordValues;
}

}  // namespace

void IntgPdfPrepareTables() { TheTables(); }

std::optional<int> IntgPdfClusterOf(std::span<const int32_t, kIntgPdfPairSums> t) {
  // The spaces cancel out: with sums 4 2 2 2 2 4 9 this is 4 - 2 + 2 - 4 = 0, the first bar less
  // the second plus the third less the fourth. The remainder is taken twice because C++ gives a
  // negative one for a negative difference: -3 becomes 6, cluster index 2.
  const int k = ((t[0] - t[1] + t[4] - t[5]) % kClusterModulus + kClusterModulus) % kClusterModulus;
  if (k % kClusters != 0) return std::nullopt;
  return k / kClusters;
}

std::optional<int> IntgPdfCodewordOfPairSums(int cluster, std::span<const int32_t, kIntgPdfPairSums> t) {
  if (cluster < 0 || cluster >= kClusters) return std::nullopt;
  const auto key = Key(t);
  if (!key) return std::nullopt;
  const std::vector<uint32_t>& table = TheTables().keys[static_cast<size_t>(cluster)];
  const uint32_t probe = *key << kValueBits;
  // The codeword bits are masked off, so entries are compared by key alone. The search stops at
  // the first key not below the probe, which still has to be tested for equality.
  const auto at = std::ranges::lower_bound(table, probe, {}, [](uint32_t entry) { return entry & ~kValueMask; });
  if (at == table.end() || (*at & ~kValueMask) != probe) return std::nullopt;
  return static_cast<int>(*at & kValueMask);
}

int IntgPdfFirstBar(int cluster, int codeword) {
  if (!Valid(cluster, codeword)) return 0;
  return pdf417::kCodewordPatterns[static_cast<size_t>(cluster * kCodewordValues + codeword)][0];
}

std::span<const int32_t, kCodewordElements> IntgPdfReferenceWidths(int cluster, int codeword) {
  // Invalid arguments get the widths of the first codeword, so the span always refers to a real
  // pattern.
  if (!Valid(cluster, codeword)) cluster = codeword = 0;
  return TheTables().reference[static_cast<size_t>(cluster * kCodewordValues + codeword)];
}

std::span<const int16_t, kIntgPdfAlternatives> IntgPdfAlternatives(int cluster, int codeword) {
  static constexpr std::array<int16_t, kIntgPdfAlternatives> kNone{kIntgPdfNoAlternative, kIntgPdfNoAlternative};
  if (!Valid(cluster, codeword)) return kNone;
  return TheTables().alternatives[static_cast<size_t>(cluster * kCodewordValues + codeword)];
}

}  // namespace kestro
