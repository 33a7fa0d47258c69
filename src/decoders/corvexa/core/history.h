// Re-read voting: a symbol with a weak check is believed only after other scan lines have read the same.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "decoders/corvexa/core/result.h"

namespace kestro {

class CvxReadHistory {
 public:
  struct Sighting {
    std::array<CvxPoint, 2> line;
    bool anyLineCounts = false;
    std::optional<uint32_t> now;  // without a clock no minimum age is waited for
  };

  // Counts the read, and answers whether it is to be believed now.
  bool Confirm(MxResult& result, const Sighting& sighting);

  void Age();  // once per scan line
  void ForgetLines();
  void Clear() { entries_ = {}; }

 private:
  struct Fingerprint {
    CvxLetter letter = CvxLetter::None;
    size_t length = 0;
    uint8_t sum = 0;
    uint8_t sumOfSums = 0;

    friend bool operator==(const Fingerprint&, const Fingerprint&) = default;
  };
  struct Entry {
    Fingerprint fingerprint;
    int credit = 0;
    int voteLevel = 0;
    uint32_t firstSeen = 0;
    std::array<CvxPoint, 2> line{};
  };

  static Fingerprint FingerprintOf(const MxResult& result);

  std::array<Entry, 4> entries_{};  // the newest first
};

}  // namespace kestro
