#include "decoders/corvexa/stacked/pdf417/codeword.h"

#include <cstdint>

namespace kestro::cvx_pdf417 {
namespace {

constexpr int kPairChoices = 8;

// The codewords are numbered as in kCodewordPatterns.
constexpr int kStartNumber = kCodewordPatterns.size();
constexpr int kStopNumber = kStartNumber + 1;
constexpr int kPatternCount = kStopNumber + 1;

// A pattern's pair widths as octal digits, the first pair lowest. The last pair follows from the others and is left
// out: it alone can be wider than nine modules.
using Key = uint32_t;
constexpr int kKeyPairs = 6;

constexpr bool IsPairWidth(int modules) { return modules >= kNarrowestPair && modules < kNarrowestPair + kPairChoices; }

constexpr Key KeyOf(const PairWidths& pairs) {
  Key key = 0;
  for (int i = kKeyPairs; i-- > 0;) key = key * kPairChoices + (pairs[i] - kNarrowestPair);
  return key;
}

constexpr auto kPatternCheck = [] {
  std::array<Key, kPatternCount> keys{};
  Key* key = keys.data();
  for (const CodewordPattern& pattern : kCodewordPatterns) *key++ = KeyOf(PairWidthsOf(pattern));
  keys[kStartNumber] = KeyOf(kStartPairs);
  keys[kStopNumber] = KeyOf(kStopPairs);
  return keys;
}();

// A trie over the pair widths. It branches only until one pattern is left, whose key then settles the rest.
template <int kMaxNodes>
struct PatternTree {
  // Positive: a node. Negative: the complement of a pattern's number. 0: no pattern begins like this.
  int16_t branches[kMaxNodes][kPairChoices]{};
  int nodes = 1;

  constexpr PatternTree() {
    for (int number = 0; number < kPatternCount; ++number) Insert(number);
  }

  constexpr void Insert(int number) {
    int node = 0;
    for (Key place = 1;; place *= kPairChoices) {
      int16_t& branch = branches[node][kPatternCheck[number] / place % kPairChoices];
      if (branch == 0) {
        branch = static_cast<int16_t>(~number);
        return;
      }
      if (branch < 0) {
        branches[nodes][kPatternCheck[~branch] / place / kPairChoices % kPairChoices] = branch;
        branch = static_cast<int16_t>(nodes++);
      }
      node = branch;
    }
  }

  // A pattern's number, or kNoValue.
  constexpr int Find(Key key) const {
    int branch = 0;
    Key rest = key;
    do {
      branch = branches[branch][rest % kPairChoices];
      rest /= kPairChoices;
    } while (branch > 0);
    return branch < 0 && kPatternCheck[~branch] == key ? ~branch : kNoValue;
  }
};

constexpr int kTreeNodes = PatternTree<kPatternCount>().nodes;
constexpr PatternTree<kTreeNodes> kPatternTree;

}  // namespace

Codeword CvxPdf417LookupPattern(const PairWidths& pairs) {
  if (pairs[0] + pairs[2] + pairs[4] + pairs[6] != kCodewordModules) return kUnreadable;
  if (!std::all_of(pairs.begin(), pairs.begin() + kKeyPairs, IsPairWidth)) return kUnreadable;
  switch (const int number = kPatternTree.Find(KeyOf(pairs))) {
    case kNoValue:
      return kUnreadable;
    case kStartNumber:
      return kStart;
    case kStopNumber:
      return kStop;
    default:
      return {number % kCodewordValues, number / kCodewordValues};
  }
}

Codeword ReadPattern(CvxElements elements) {
  const int width = elements.Width(0, kCodewordElements);
  PairWidths pairs;
  for (int i = 0; i < std::ssize(pairs); ++i) {
    pairs[i] = CvxPairWidthScaled(elements.From(i), width, kCodewordModules);
    if (i < kKeyPairs && !IsPairWidth(pairs[i])) return kUnreadable;
  }
  return CvxPdf417LookupPattern(pairs);
}

Codeword CvxPdf417CodewordAt(const EdgeList& edges, int entry) {
  if (entry < 0 || entry + kCodewordElements >= edges.Count()) return kUnreadable;
  const Codeword codeword = ReadPattern({edges, CvxSpan{entry, entry + kCodewordElements}, entry % 2 == 0});
  return codeword.Readable() ? codeword : kUnreadable;
}

}  // namespace kestro::cvx_pdf417
