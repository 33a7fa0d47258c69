#include "decoders/integrated/matrix/datamatrix/buffers.h"

#include <algorithm>
#include <new>

namespace kestro {

IntgDmBuffers& IntgDmWork() {
  static IntgDmBuffers buffers;
  return buffers;
}

bool IntgDmAllocBuffers(const ImageDescriptor& image) {
  IntgDmFreeBuffers();
  IntgDmBuffers& work = IntgDmWork();
  const int32_t side = std::max(image.width, image.height);
  if (side <= 0) return false;
  try {
    for (std::vector<int32_t>& buffer : work.sampling) buffer.assign(static_cast<size_t>(16 * side), 0);
    work.grey.assign(static_cast<size_t>(kIntgDmGreyStride * kIntgDmGreyStride), 0);
    work.candidate = std::make_unique<IntgDmCandidate>();
    work.grow = std::make_unique<IntgDmGrowState>();
    work.binariser = std::make_unique<IntgLatticeFill>();
  } catch (const std::bad_alloc&) {
    IntgDmFreeBuffers();
    return false;
  }
  work.samplingLength = 4 * side;
  return true;
}

void IntgDmFreeBuffers() {
  IntgDmBuffers& work = IntgDmWork();
  for (std::vector<int32_t>& buffer : work.sampling) std::vector<int32_t>().swap(buffer);
  std::vector<int32_t>().swap(work.grey);
  work.candidate.reset();
  work.grow.reset();
  work.binariser.reset();
  work.samplingLength = 0;
}

}  // namespace kestro
