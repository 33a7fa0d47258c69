// The ring in which batches of records wait for the message thread. It has no lock of its own.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "frontend/decode_result.h"

namespace kestro::output {

inline constexpr size_t kMaxBatchSize = 50;

class MessageQueue {
 public:
  // All of the batch, or nothing when it does not fit.
  bool MessageQueuePush(std::span<const DecodeResult> batch);
  // The oldest batch; empty when there is none.
  std::vector<DecodeResult> MessageQueuePop();

 private:
  DecodeResult& Slot(size_t offset) { return slots_[(read_ + offset) % slots_.size()]; }

  std::array<DecodeResult, kMaxBatchSize> slots_;
  size_t read_ = 0;
  size_t used_ = 0;
};

// Gives the records their places in the batch.
void NumberBatch(std::span<DecodeResult> batch);

// Records compare as texts over the shorter of their lengths; equal ones keep their order.
void SortBatch(std::span<DecodeResult> batch, bool descending);

}  // namespace kestro::output
