// Where the MaxiCode decoder looks: the bull's-eye's measurement and the two samplers of the hexagon grid.
#pragma once

#include <cstdint>

namespace kestro {

struct IntgMaxiCodeWork;

// The centre, the ellipse's axes and the symbol's turn; false when the bull's-eye does not measure.
bool IntgMaxiCodeLocate(IntgMaxiCodeWork& work, int32_t column, int32_t row, int32_t span);

enum class IntgMcSampler {
  Lattice,  // points grown outwards from six seeds, each refined against the module pitch
  Grid,     // a projective grid through four fitted corners, decided against each module's neighbours
};
// Fills the module samples and the context's quadrilateral; false when the sampler cannot be set up.
bool IntgMaxiCodeSample(IntgMaxiCodeWork& work, IntgMcSampler sampler);

}  // namespace kestro
