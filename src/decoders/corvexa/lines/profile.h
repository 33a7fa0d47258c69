// The grey values along a line between their brightness envelopes.
#pragma once

#include <span>
#include <vector>

namespace kestro {

// Three rows of one length. Their units depend on the edge finder that they are prepared for.
struct CvxProfile {
  std::span<int> values;
  std::span<int> upper;
  std::span<int> lower;

  int Count() const { return static_cast<int>(values.size()); }
};

class CvxProfileBuffers {
 public:
  explicit CvxProfileBuffers(int capacity = 0) : values_(capacity), upper_(capacity), lower_(capacity) {}

  int Capacity() const { return static_cast<int>(values_.size()); }
  CvxProfile First(int count) {
    return {std::span(values_).first(count), std::span(upper_).first(count), std::span(lower_).first(count)};
  }

 private:
  std::vector<int> values_;
  std::vector<int> upper_;
  std::vector<int> lower_;
};

// A fine profile holds grey x 256.
inline constexpr int kCvxFineGreyBits = 8;

}  // namespace kestro
