// Engine I's MaxiCode reader: given a bull's-eye that the core's row and column checks confirmed, it measures the
// bull's-eye, samples the hexagon grid and decodes the message.
#pragma once

#include <cstdint>

namespace kestro {

struct IntgDecodeContext;
struct IntgMaxiCodeWork;

// span: the length of the column profile that confirmed the bull's-eye. Answers 1 when a symbol was reported.
int IntgDecodeMaxiCode(IntgDecodeContext& ctx, int32_t column, int32_t row, int32_t span);

// What the module samples give, once the symbol has been sampled into work.
enum class IntgMcOutcome {
  Reported,
  NextSampler,  // nothing here; another sampler may do better
  Stop,         // nothing, and no other sampler is to be tried
};
IntgMcOutcome IntgMaxiCodeDecodeSamples(IntgMaxiCodeWork& work);

void IntgInstallMaxiCode();

}  // namespace kestro
