// From the codewords of a MaxiCode symbol to its message.
#pragma once

#include <array>
#include <optional>

#include "decoders/corvexa/core/result.h"
#include "decoders/symbology/maxicode/layout.h"

namespace kestro {

using CvxMaxiCodewords = std::array<int, maxicode::kCodewords>;

struct CvxMaxiMode {
  int number = 0;

  // Nothing for the numbers that are not assigned.
  static std::optional<CvxMaxiMode> Of(const CvxMaxiCodewords& words) {
    const CvxMaxiMode mode{static_cast<int>(maxicode::kModeField.Of(words.front()))};
    return mode.number <= 6 || mode.IsOld() ? std::optional(mode) : std::nullopt;
  }

  bool IsOld() const { return number <= 1 || number == 15; }
  bool HasCarrierMessage() const { return number == 0 || number == 2 || number == 3 || number == 15; }
  bool IsReaderProgramming() const { return number == 6; }
  int SecondaryDataWords() const { return number == 5 ? 68 : 84; }
};

// The old modes have four consecutive blocks.
inline constexpr int kCvxMaxiOldBlockWords = 31;
inline constexpr int kCvxMaxiOldBlockDataWords = 21;

// The words are corrected ones. Writes and labels the result; a structured-append header is skipped.
void CvxMaxiDecodeMessage(const CvxMaxiCodewords& words, CvxMaxiMode mode, MxResult& result);

}  // namespace kestro
