// The scan-pattern sub-engine, which feeds every linear decoder. Each run takes the next position of a plan that starts
// at the centre of the frame and then fills it ever more finely, and scans one whole row and one whole column there
// (and, when asked, one line in each diagonal direction). Each line becomes a sharpened and a smoothed grey profile,
// each profile is thresholded at once at a few grey levels with hysteresis, and every level's crossing list goes to the
// linear dispatcher.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "decoders/integrated/core/session/session.h"
#include "imaging/geometry.h"

namespace kestro {

struct IntgDecodeContext;

bool IntgScanPatternInit(IntgDecodeParams& request);
// False once every plan is done.
bool IntgScanPatternRun(IntgDecodeContext& ctx);
void IntgScanPatternDestroy(IntgDecodeParams& request);
// Sizes the buffers for frames up to width x height and every symbology, so that their decodes allocate nothing.
void IntgScanPatternReserve(int32_t width, int32_t height);

extern const SubEngineTable kIntgScanPatternSubEngine;

// A short crossing list beside the current scan line, for the stacked-code reader.
struct IntgSegmentRuns {
  int pairs = 0;                      // bar-space pairs
  const int16_t* edgesEnd = nullptr;  // just past the last entry; 16 sentinels precede the first
  Point start;                        // the first sample of the segment
};

// Scans positions a .. b of the current line again on a parallel line two tenths of their length away, at the current
// grey level and profile kind: side 0 for a find read forwards, 1 for one read backwards (the line above it in the
// symbol). Nothing when the segment leaves the frame, is too long, or crosses fewer than five edges.
std::optional<IntgSegmentRuns> IntgScanSegmentRuns(IntgDecodeContext& ctx, int32_t a, int32_t b, int side);

// The UPC/EAN reader's work buffer while it collects candidates; empty otherwise.
std::span<float> IntgUpcEanScanBuffer();

}  // namespace kestro
