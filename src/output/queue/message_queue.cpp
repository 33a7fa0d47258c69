#include "output/queue/message_queue.h"

#include <algorithm>

namespace kestro::output {
namespace {

// As texts that end at a zero byte, and only as far as the shorter one goes.
int Compare(const DecodeResult& a, const DecodeResult& b) {
  const size_t length = std::min(a.data.size(), b.data.size());
  return UpToNul(AsText(a.data).substr(0, length)).compare(UpToNul(AsText(b.data).substr(0, length)));
}

}  // namespace

bool MessageQueue::MessageQueuePush(std::span<const DecodeResult> batch) {
  if (batch.size() > slots_.size() - used_) return false;
  for (const DecodeResult& record : batch) {
    DecodeResult& slot = Slot(used_++);
    slot = record;
    slot.batchLast = static_cast<int>(batch.size()) - 1;
  }
  return true;
}

std::vector<DecodeResult> MessageQueue::MessageQueuePop() {
  const size_t size = used_ == 0 ? 0 : Slot(0).batchLast + 1;
  std::vector<DecodeResult> batch;
  batch.reserve(size);
  while (batch.size() < size) batch.push_back(Slot(batch.size()));
  read_ = (read_ + size) % slots_.size();
  used_ -= size;
  return batch;
}

void NumberBatch(std::span<DecodeResult> batch) {
  int index = 0;
  for (DecodeResult& record : batch) {
    record.batchIndex = index++;
    record.batchLast = static_cast<int>(batch.size()) - 1;
  }
}

// An insertion sort, since this comparison is not the strict weak order that the library's sorts need.
void SortBatch(std::span<DecodeResult> batch, bool descending) {
  const int direction = descending ? -1 : 1;
  for (auto next = batch.begin(); next != batch.end(); ++next) {
    auto place = next;
    while (place != batch.begin() && direction * Compare(place[-1], *next) > 0) --place;
    std::rotate(place, next, next + 1);
  }
}

}  // namespace kestro::output
