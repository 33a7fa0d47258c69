#include "decoders/integrated/matrix/datamatrix/buffers.h"

#include <algorithm>
#include <memory>
#include <new>

namespace kestro {

IntgDmBuffers& IntgDmWork() {
  static IntgDmBuffers buffers;
  return buffers;
}

namespace {

// A fresh record in the memory of the last one, or in new memory the first time.
template <typename T>
void Renew(std::unique_ptr<T>& record) {
  if (!record) {
    record = std::make_unique<T>();
    return;
  }
  std::destroy_at(record.get());
  std::construct_at(record.get());
}

}  // namespace

bool IntgDmAllocBuffers(const ImageDescriptor& image) {
  IntgDmBuffers& work = IntgDmWork();
  work.ready = false;
  work.samplingLength = 0;
  const int32_t side = std::max(image.width, image.height);
  if (side <= 0) return false;
  try {
    for (std::vector<int32_t>& buffer : work.sampling) buffer.assign(static_cast<size_t>(16 * side), 0);
    work.grey.assign(static_cast<size_t>(kIntgDmGreyStride * kIntgDmGreyStride), 0);
    Renew(work.candidate);
    Renew(work.grow);
    Renew(work.binariser);
  } catch (const std::bad_alloc&) {
    IntgDmFreeBuffers();
    return false;
  }
  work.samplingLength = 4 * side;
  work.ready = true;
  return true;
}

// The memory stays for the next grid scan, so that a frame no larger than the last allocates nothing.
void IntgDmFreeBuffers() {
  IntgDmBuffers& work = IntgDmWork();
  work.ready = false;
  work.samplingLength = 0;
}

}  // namespace kestro
