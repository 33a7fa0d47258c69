// The stages of the QR Code and Micro QR decoder as they call one another: the driver runs the strategies (grid
// growth, outline and lattice, version information with alignment tracking, Micro QR), each of which samples a module
// matrix and hands it to the matrix reader, which extracts, corrects and decodes the codewords.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "decoders/integrated/matrix/qr/work.h"

namespace kestro {

// The driver (driver.cpp).
void IntgDecodeQrCode(IntgQrContext& candidate);
void IntgQrResetDetails(IntgQrWork& work, IntgQrKind kind);
// The decode context's quad gets module (row, column) of the grid origin: gridOrigin + row A + column B.
void IntgQrSetCandidateCorner(IntgQrWork& work, int32_t row, int32_t column, int k);
void IntgQrMarkFinderRegion(IntgQrWork& work);
// Records the symbol's region, and on success reports the text.
void IntgQrReportResult(IntgQrWork& work, bool success);

// The sample grid (grid.cpp).
void IntgQrChooseSamplers(IntgQrWork& work);
void IntgQrInitGrid(IntgQrWork& work, int extent);
// p x p seeds round the grid origin, the last row and column of them queued.
void IntgQrSeedGrid(IntgQrWork& work, int seeds);
int32_t IntgQrSnapGridPoint(IntgQrWork& work, int i, int j, IntgPoint stepU, IntgPoint stepV);
void IntgQrQueuePoint(IntgQrWork& work, int i, int j);
void IntgQrGrowGrid(IntgQrWork& work);
void IntgQrFillGridRow(IntgQrWork& work, int from, int to, int row, int32_t status);
void IntgQrFillGridColumn(IntgQrWork& work, int from, int to, int column, int32_t status);
void IntgQrSampleModule(IntgQrWork& work, int row, int column);
void IntgQrSampleRing(IntgQrWork& work, int k);
bool IntgQrEnoughGoodPoints(const IntgQrWork& work);
bool IntgQrDecodeByGridGrowth(IntgQrWork& work, int step);

// The outline and lattice strategy (outline.cpp) and its re-gridding (regrid.cpp).
bool IntgQrLocateOutline(IntgQrWork& work, std::array<IntgPoint, 4>& quad);
bool IntgQrDecodeByLattice(IntgQrWork& work, const std::array<IntgPoint, 4>& quad);
struct IntgLatticeMap;
// The new size when the re-gridded matrix decoded.
std::optional<int> IntgQrRegridAndDecode(IntgQrWork& work, IntgLatticeMap& lattice);

// Version information and alignment tracking (version_align.cpp). Nothing when no version could be read.
std::optional<bool> IntgQrDecodeByAlignment(IntgQrWork& work);
struct IntgQrVersionRead {
  int version;
  int distance;
};
IntgQrVersionRead IntgQrDecodeVersionBits(uint32_t word18);

// The matrix reader (matrix.cpp).
bool IntgQrDecodeMatrix(IntgQrWork& work);
int IntgQrReadFormatInfo(IntgQrWork& work);
int IntgQrDecodeFormatBits(IntgQrWork& work, std::array<int32_t, 15>& bits);
int IntgQrCodewordFromSamples(int32_t& threshold, const int32_t* grey, const int32_t* mask, int n);
void IntgQrBinarizeMatrix(IntgQrWork& work, int size);

// Error correction and the data segments (segments.cpp).
bool IntgQrCorrectAndDecode(IntgQrWork& work);
void IntgQrDecodeSegments(IntgQrWork& work);
uint32_t IntgQrReadBits(IntgQrWork& work, int n);

// Micro QR (micro.cpp).
bool IntgDecodeMicroQr(IntgQrWork& work);
// Corrects the codewords of the symbol of work.version (0 .. 7: M1, M2-L .. M4-Q) in place.
bool IntgMicroQrCorrect(IntgQrWork& work);

}  // namespace kestro
