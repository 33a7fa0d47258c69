// A decoded (or located but undecodable) symbol as the engine hands it to the host.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>

#include "base/bytes.h"

namespace kestro {

// Symbology-specific words that the host's result reader looks up by position. A word that the decoder did not write
// reads 0, so a reader never looks through a record that is shorter than it expects or missing.
class IntgResultDetails {
 public:
  static constexpr int kCapacity = 16;

  constexpr IntgResultDetails() = default;
  // The words from position 0 on, as the decoder lays them out.
  constexpr IntgResultDetails(std::initializer_list<int32_t> words) {
    count_ = static_cast<int>(std::min<size_t>(words.size(), kCapacity));
    std::copy_n(words.begin(), count_, words_.begin());
  }
  // The usual layout: position 0 holds the record's size in bytes, the given words follow from position 1.
  static constexpr IntgResultDetails Sized(std::initializer_list<int32_t> words) {
    IntgResultDetails details;
    details.count_ = static_cast<int>(std::min<size_t>(words.size() + 1, kCapacity));
    details.words_[0] = details.count_ * kWordBytes;
    std::copy_n(words.begin(), details.count_ - 1, details.words_.begin() + 1);
    return details;
  }

  constexpr int32_t operator[](int position) const { return position >= 0 && position < count_ ? words_[position] : 0; }
  constexpr void Set(int position, int32_t value) {
    if (position < 0 || position >= kCapacity) return;
    words_[position] = value;
    count_ = std::max(count_, position + 1);
  }
  constexpr bool Empty() const { return count_ == 0; }
  constexpr int Count() const { return count_; }

  friend bool operator==(const IntgResultDetails&, const IntgResultDetails&) = default;

 private:
  static constexpr int kWordBytes = 4;

  std::array<int32_t, kCapacity> words_{};
  int count_ = 0;
};

// Flags that a decoder may set in IntgResult::letter beside the letter itself.
inline constexpr uint32_t kIntgLetterFlagA = 1U << 29;
inline constexpr uint32_t kIntgLetterFlagB = 1U << 30;
inline constexpr uint32_t kIntgLetterMask = (1U << 29) - 1;

inline constexpr int kIntgNoData = -1;  // IntgResult::length of a result without data

struct IntgResult {
  static constexpr uint32_t kRecordSize = 68;  // what the size word says to the host

  uint32_t size = kRecordSize;
  uint32_t letter = 0;            // the AIM letter in the low byte, with the flags above
  int32_t modifier = 0;           // the AIM modifier; negative for a misencoded symbol's error
  const uint8_t* data = nullptr;  // begins with the AIM identifier text; stays the decoder's
  int32_t length = kIntgNoData;
  int32_t centreX = 0;
  int32_t centreY = 0;
  std::array<int32_t, 4> x{};  // corners, image pixels
  std::array<int32_t, 4> y{};
  uint32_t extra = 0;
  IntgResultDetails details;

  bool HasData() const { return length != kIntgNoData; }
  ByteView Data() const {
    return HasData() && data != nullptr ? ByteView(data, static_cast<size_t>(length)) : ByteView();
  }
  uint8_t LetterByte() const { return static_cast<uint8_t>(letter & 0xFF); }
};

}  // namespace kestro
