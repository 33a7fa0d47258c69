// The 768-byte image that holds every setting, and the bit fields that name its parts (see settings/fields/).
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "base/bytes.h"

namespace kestro {

inline constexpr int kProfileSize = 768;

// Bits of one byte. Bits that would lie beyond bit 7 do not exist, so a field never spills into its neighbour.
struct Field {
  int byte = 0;
  int firstBit = 0;
  int width = 1;

  constexpr uint8_t Mask() const {
    if (width < 1 || firstBit < 0 || firstBit > 7) return 0;
    return static_cast<uint8_t>(((1U << std::min(width, 8)) - 1) << firstBit);
  }
  friend constexpr bool operator==(const Field&, const Field&) = default;
};

constexpr Field WholeByte(int byte) { return {.byte = byte, .firstBit = 0, .width = 8}; }
// The field together with its neighbours in the same byte.
constexpr Field ByteOf(Field field) { return WholeByte(field.byte); }

// Consecutive bytes: a text or a table.
struct ByteRange {
  int first = 0;
  int count = 0;

  constexpr Field operator[](int index) const { return WholeByte(first + index); }
};

// A field and the value it is to have.
struct Setting {
  Field field;
  unsigned value = 0;
};

// The profile as plain bytes, as the files hold it.
using ProfileImage = std::array<uint8_t, kProfileSize>;

// Any thread may read while another writes: each byte is atomic. Writers are serialised by their callers.
class SettingsProfile {
 public:
  SettingsProfile() = default;
  explicit SettingsProfile(const ProfileImage& image) { CopyIn(0, image); }
  SettingsProfile(const SettingsProfile& other) : SettingsProfile(other.Image()) {}
  SettingsProfile& operator=(const SettingsProfile& other) {
    CopyIn(0, other.Image());
    return *this;
  }

  int operator[](Field field) const {
    const int mask = field.Mask();
    return mask == 0 ? 0 : (Load(field.byte) & mask) >> field.firstBit;
  }

  bool Any(std::initializer_list<Field> fields) const {
    return std::ranges::any_of(fields, [this](Field field) { return (*this)[field] != 0; });
  }

  // A value too wide for the field is masked.
  void Set(Field field, unsigned value) {
    const unsigned mask = field.Mask();
    if (mask != 0) Store(field.byte, (Load(field.byte) & ~mask) | (value << field.firstBit & mask));
  }

  void Apply(std::span<const Setting> settings) {
    for (const Setting& setting : settings) Set(setting.field, setting.value);
  }
  void Apply(std::initializer_list<Setting> settings) { Apply(std::span(settings.begin(), settings.size())); }

  Bytes CopyOut(ByteRange range) const {
    Bytes bytes(range.count);
    for (int i = 0; i < range.count; ++i) bytes[i] = Load(range.first + i);
    return bytes;
  }

  void CopyIn(int first, ByteView bytes) {
    for (const uint8_t value : bytes) Store(first++, value);
  }

  void Clear(ByteRange range) {
    for (int i = 0; i < range.count; ++i) Store(range.first + i, 0);
  }

  ProfileImage Image() const {
    ProfileImage image;
    for (int byte = 0; byte < kProfileSize; ++byte) image[byte] = Load(byte);
    return image;
  }

 private:
  uint8_t Load(int byte) const { return bytes_[byte].load(std::memory_order_relaxed); }
  void Store(int byte, uint8_t value) { bytes_[byte].store(value, std::memory_order_relaxed); }

  std::array<std::atomic<uint8_t>, kProfileSize> bytes_{};
};

// The live copy: the settings in force.
SettingsProfile& ActiveProfile();

}  // namespace kestro
