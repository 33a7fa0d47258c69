// How engine I looks up a PDF417 codeword from what its trackers measure: the seven sums of neighbouring element
// widths (bar and space), which ink spread does not change, and the cluster that they imply. Built once from the
// standard's patterns, with each codeword's reference widths and the codewords it is most easily taken for.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "decoders/symbology/pdf417/patterns.h"

namespace kestro {

inline constexpr int kIntgPdfPairSums = pdf417::kCodewordElements - 1;
inline constexpr int32_t kIntgPdfReferenceModule = 256;  // reference widths are in 1/256 module
inline constexpr int32_t kIntgPdfReferenceTotal = pdf417::kCodewordModules * kIntgPdfReferenceModule;
inline constexpr int kIntgPdfAlternatives = 2;
inline constexpr int16_t kIntgPdfNoAlternative = -1;

// Builds the tables now, at start-up, so that the first symbol read does not wait for them.
void IntgPdfPrepareTables();

// The cluster index (0, 1, 2 for the standard's clusters 0, 3, 6) that pair sums t1..t7 in modules imply, or nothing.
std::optional<int> IntgPdfClusterOf(std::span<const int32_t, kIntgPdfPairSums> pairSums);

// The codeword of the cluster with these pair sums, or nothing.
std::optional<int> IntgPdfCodewordOfPairSums(int cluster, std::span<const int32_t, kIntgPdfPairSums> pairSums);

// The width in modules of the codeword's first bar.
int IntgPdfFirstBar(int cluster, int codeword);

// The eight element widths in 1/256 module; they sum to kIntgPdfReferenceTotal.
std::span<const int32_t, pdf417::kCodewordElements> IntgPdfReferenceWidths(int cluster, int codeword);

// Codewords of the same cluster whose pattern differs only in that the ends of bars 1 and 2, or of bars 3 and 4, lie
// together one module earlier or later; kIntgPdfNoAlternative in an empty slot.
std::span<const int16_t, kIntgPdfAlternatives> IntgPdfAlternatives(int cluster, int codeword);

}  // namespace kestro
