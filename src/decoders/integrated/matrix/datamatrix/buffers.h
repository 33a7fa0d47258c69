// The Data Matrix readers' work memory, made ready when the grid scan starts and put aside when it ends, so that no
// candidate allocates: three sampling buffers as long as 16 image sides, the grey module matrix and the lines of the
// timing count. Also the settings that the candidate drivers hand to the fitting routines.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "decoders/integrated/core/image/image.h"
#include "decoders/integrated/core/math/point.h"
#include "decoders/integrated/core/matrix/lattice_fill.h"
#include "decoders/integrated/matrix/datamatrix/context.h"
#include "decoders/integrated/matrix/datamatrix/grow.h"

namespace kestro {

inline constexpr int kIntgDmGreyStride = 144;
inline constexpr int kIntgDmMaxLines = 144;

// The record of the candidate being read.
struct IntgDmCandidate {
  IntgDmContext ctx;
  IntgDmQuad quad;
};

struct IntgDmBuffers {
  std::array<std::vector<int32_t>, 3> sampling;  // 16 x max(width, height) samples each
  int32_t samplingLength = 0;                    // what the crossing counter may use: 4 x max(width, height)
  std::vector<int32_t> grey;                     // 144 x 144 module values, 16-bit grey, row 0 at the bottom
  std::unique_ptr<IntgDmCandidate> candidate;
  std::unique_ptr<IntgDmGrowState> grow;
  std::unique_ptr<IntgLatticeFill> binariser;  // only its block pass is used

  // What the drivers set for the fitting routines of the current candidate.
  int32_t minEdgeContrast = 0;
  bool fineStep = false;  // the scan ran on a subsampled image

  int32_t* Grey(int r) { return grey.data() + static_cast<ptrdiff_t>(r) * kIntgDmGreyStride; }
  bool ready = false;  // between the start and the end of a grid scan
  bool Ready() const { return ready; }
};

IntgDmBuffers& IntgDmWork();

bool IntgDmAllocBuffers(const ImageDescriptor& image);
void IntgDmFreeBuffers();

}  // namespace kestro
