// QR Code finder candidates from a row edge list: a dark-light-dark-light-dark run of 1:1:3:1:1 along the row,
// confirmed down the column through its centre, measured along eight directions, outlined by the best of four
// fitted squares, and handed to the QR Code decoder. Symbols lighter than their ground are found by a second pass
// with every polarity reversed.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace kestro {

struct IntgDecodeContext;

void IntgFindQrFinderCandidates(int32_t row, std::span<int32_t> edges, IntgDecodeContext& ctx);

// The outer ends of a finder crossing.
struct IntgFinderSpan {
  int32_t top = 0;
  int32_t bottom = 0;
};

// Looks through a list of light runs ({start, end} pairs, end exclusive) for the first four that frame a 1:1:3:1:1
// pattern of at least minTotal samples over its twelve modules whose middle element holds sample `centre`. The wide
// ratio table accepts looser patterns.
std::optional<IntgFinderSpan> IntgMatchFinderRuns(std::span<const int32_t> runs, int32_t centre, int32_t minTotal,
                                                  bool wideRatios);

}  // namespace kestro
