// Rows of grey values along a line, as the samplers leave them and as line requests bring them.
#pragma once

#include <cstdint>
#include <span>

namespace kestro {

struct CvxLineSamples {
  enum class Kind {
    Grey,    // the values are in `samples`
    Direct,  // the values and their envelopes are in the context's profile buffers
  };

  Kind kind = Kind::Grey;
  int count = 0;
  bool darkOnLight = true;
  const uint8_t* samples = nullptr;

  static CvxLineSamples Of(std::span<const uint8_t> row, bool darkOnLight = true) {
    return {Kind::Grey, static_cast<int>(row.size()), darkOnLight, row.data()};
  }
  std::span<const uint8_t> Grey() const { return {samples, static_cast<size_t>(count)}; }
};

// A grey row together with the way a line-only engine is to condition it.
struct CvxModeLineSamples {
  static constexpr int kFastEnvelopes = -1;  // for uneven light; all other modes are alike

  int lineMode = 0;
  CvxLineSamples line;
};

// A grey row too blurred or too small for an edge list, to be read through element records.
struct CvxBlurredLineSamples {
  CvxLineSamples line;
};

}  // namespace kestro
