// Reading one codeword, for the whole PDF417 family.
#pragma once

#include <array>

#include "decoders/corvexa/linear/elements.h"
#include "decoders/symbology/pdf417/patterns.h"

namespace kestro::cvx_pdf417 {

using namespace pdf417;  // what the standard fixes

// No element of the field, so the Reed-Solomon decoder takes it for an erasure.
inline constexpr int kErased = kCodewordValues;

struct Codeword {
  static constexpr int kNoCluster = -1;

  int value = kErased;
  int cluster = kNoCluster;  // 0..2

  friend constexpr bool operator==(Codeword, Codeword) = default;
  constexpr bool Readable() const { return cluster != kNoCluster; }
};

// What a read can give in place of a readable codeword.
inline constexpr Codeword kUnreadable;
inline constexpr Codeword kStart{.value = kErased + 1};
inline constexpr Codeword kStop{.value = kErased + 2};

// How many rows lower (-1, 0 or 1) a line has got when the cluster changes like this.
constexpr int RowStep(int fromCluster, int toCluster) {
  return (toCluster - fromCluster + kClusters + 1) % kClusters - 1;
}

// From each edge to the next similar one, in modules.
using PairWidths = std::array<int, kCodewordElements - 1>;

constexpr PairWidths PairWidthsOf(const CodewordPattern& pattern) {
  PairWidths pairs{};
  for (size_t i = 0; i < pairs.size(); ++i) pairs[i] = pattern[i] + pattern[i + 1];
  return pairs;
}

inline constexpr PairWidths kStartPairs = PairWidthsOf(kStartPattern);
inline constexpr PairWidths kStopPairs = PairWidthsOf(kStopPattern);

// A codeword, kStart, kStop or kUnreadable.
Codeword CvxPdf417LookupPattern(const PairWidths& pairs);

// Likewise, from eight elements that begin with a bar.
Codeword ReadPattern(CvxElements elements);

// The codeword between the entries `entry` and `entry + 8`, or kUnreadable. At an even entry it lies backwards.
Codeword CvxPdf417CodewordAt(const EdgeList& edges, int entry);

}  // namespace kestro::cvx_pdf417
