// The image pre-analysis of engine M: a coarse grid of blocks scored for bar-code-like texture, strengthened around
// the aim point, from which up to six candidate regions are grown for the matrix search. The entry points the decode
// loop and the dispatcher call are declared in services.h; the stages are declared here so that each can be tried
// alone.
#pragma once

#include <cstdint>

#include "decoders/qvo/api/services.h"

namespace kestro::qvo {

// How the blocks are scored in one pass.
enum class QvoAnalysisMode : int {
  Alternation = 0,         // edge alternation, the strongest block anywhere
  AlternationNearAim = 1,  // the same, the strongest block near the aim point
  Gradient = 2,            // plain gradient sums
  CrossingsNearAim = 3,    // crossings of the aim window's mean level, the strongest block near the aim point
};

// Sizes the grid to the image and zeroes its scores; a zero block size leaves it empty.
void QvoGridAlloc(const QvoLumaView& image, QvoBlockGrid& grid);

// Block scorers. Only inner blocks are scored: the ring of border blocks stays 0.
void QvoScoreEdgeAlternation(const QvoLumaView& image, QvoBlockGrid& grid, int distance);
void QvoScoreGradient(const QvoLumaView& image, QvoBlockGrid& grid, int distance);
void QvoScoreCrossingsAroundAim(const QvoLumaView& image, QvoPoint aim, QvoBlockGrid& grid);

// The strongest inner block into the grid's best column and row; the centre block when every score is 0.
void QvoGridBest(QvoBlockGrid& grid);
// The strongest block of the 4 x 4 window around the aim block.
void QvoGridBestNearAim(QvoBlockGrid& grid, QvoPoint aim);

// Grows one region around the grid's best block and takes its blocks out of the grid; false when no seed is left.
// An image smaller than 3 x 3 blocks is one region, the whole image.
bool QvoGrowRegion(int width, int height, QvoBlockGrid& grid, QvoRegion& region);
void QvoRegionSeedRect(int width, int height, const QvoBlockGrid& grid, QvoRegion& region);

}  // namespace kestro::qvo
