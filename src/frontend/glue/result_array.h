// The caller's records for one frame, and how many of them are filled.
#pragma once

#include <span>

#include "frontend/decode_result.h"

namespace kestro {

class ResultArray {
 public:
  ResultArray() = default;
  explicit ResultArray(std::span<DecodeResult> records) : records_(records) {
    for (DecodeResult& record : records_) record.Clear();
  }

  int Count() const { return count_; }
  int Capacity() const { return static_cast<int>(records_.size()); }
  bool Full() const { return count_ >= Capacity(); }
  // Also true for a symbol that was taken back: the frame has been read, even if the read is not wanted.
  bool FirstHasData() const { return !records_.empty() && !records_.front().data.empty(); }
  const DecodeResult& First() const { return records_.front(); }
  const DecodeResult& Last() const { return records_[count_ - 1]; }

  // The record to fill next; it counts after Keep. The array must not be full.
  DecodeResult& Next() { return records_[count_]; }
  void Keep() { ++count_; }
  void TakeBackTo(int count) { count_ = count; }

 private:
  std::span<DecodeResult> records_;
  int count_ = 0;
};

}  // namespace kestro
