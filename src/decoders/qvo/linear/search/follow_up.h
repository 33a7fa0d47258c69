// What follows a scan line that read only part of what is printed: the outline of the symbol just read, sweeps of
// parallel lines above and below it, along the rows of a stacked symbol and across bars found by the axis search.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/qvo/api/services.h"
#include "decoders/qvo/geometry/outline.h"

namespace kestro::qvo {

uint32_t QvoTraceSymbolOutline(QvoEngine& engine);
int QvoSideOfLine(int x0, int y0, int x1, int y1, int dy);
// Moves the segment by `step` rows (negative: down) and keeps scanning while the lines stay in the image.
int QvoSweep(QvoEngine& engine, std::array<int32_t, 4> segment, int step, bool upward, uint32_t& found, uint32_t& hits);
int QvoStackedRowSearch(QvoEngine& engine, std::array<int32_t, 4> segment);
// The record: a point and the step between the parallel segments laid across the bars.
int QvoSweepAcrossBars(QvoEngine& engine, const std::array<int32_t, 4>& record);
int QvoSweepRowLine(QvoEngine& engine);
int QvoFollowUpLocatorDecode(QvoEngine& engine, int status, const std::array<int32_t, 4>& segment,
                             const std::array<int32_t, 4>& record);

}  // namespace kestro::qvo
