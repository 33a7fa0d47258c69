// The store of setting group 'w' (image-based linear locator and region capture): 68 bytes, saved as they lie.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/qvo/protocol/registry.h"

namespace kestro::qvo::locator_settings {

inline constexpr uint8_t kGroup = 'w';

inline constexpr GroupField kMode = ByteField(0x40, 0);  // 0 off, 1 after the scan lines, 2 before them
inline constexpr GroupField kSteadiness = ByteField(0x44, 1);
inline constexpr GroupField kMinimumSize = ByteField(0x48, 2);  // percent of the image; 0 no check
inline constexpr GroupField kRectify = ByteField(0x50, 3);
inline constexpr GroupField kOptionA = ByteField(0x54, 4);
inline constexpr GroupField kOptionB = ByteField(0x58, 5);
inline constexpr GroupField kOptionBValue = ByteField(0x4C, 6);
inline constexpr GroupField kOption1 = ByteField(0x5C, 7);
inline constexpr GroupField kOption2 = ByteField(0x60, 8);
inline constexpr GroupField kOption5 = ByteField(0x64, 9);
inline constexpr GroupField kOption3 = ByteField(0x68, 10);
inline constexpr GroupField kOption7 = ByteField(0x70, 11);
inline constexpr GroupField kConditioning = StringField(0xC0, 12, 52);
inline constexpr uint16_t kControlFlagAt = 64;

inline constexpr auto kRules = std::to_array<QvoParamRule>({
    Range(0x40, 0, 2),
    Range(0x44, 0, 2),
    Range(0x48, 0, 100),
    Range(0x50, 0, 1),
    Range(0x54, 0, 1),
    Range(0x58, 0, 2),
    Range(0x4C, 0, 100),
    Range(0x5C, 0, 1),
    Range(0x60, 0, 1),
    Range(0x64, 0, 255),
    Range(0x68, 0, 3),
    Range(0x70, 0, 1),
    Length(0xC0, 0, 50),
});
inline constexpr auto kFields =
    std::to_array<GroupField>({kMode, kSteadiness, kMinimumSize, kRectify, kOptionA, kOptionB, kOptionBValue, kOption1,
                               kOption2, kOption5, kOption3, kOption7, kConditioning});
// Off; size 30 %, rectified; option 'B' value 50, option 2 on, option 5 at 30; the conditioning string 0x00 'B' 1 60,
// 2 2, 5 3 (a length word, then its bytes two to a word, first byte high); the control flag byte 1.
inline constexpr auto kDefaults = [] {
  std::array<uint8_t, kControlFlagAt + 1> d{};
  const std::array<uint8_t, 12> bytes = {0, 0, 30, 1, 0, 0, 50, 0, 1, 30, 0, 0};
  for (size_t i = 0; i < bytes.size(); ++i) d[i] = bytes[i];
  const std::array<uint8_t, 10> conditioning = {0x08, 0x00, 0x42, 0x00, 0x3C, 0x01, 0x02, 0x02, 0x03, 0x05};
  for (size_t i = 0; i < conditioning.size(); ++i) d[12 + i] = conditioning[i];
  d[kControlFlagAt] = 1;
  return d;
}();

inline constexpr GroupSpec kSpec{kRules, kFields, kDefaults};

// The group's handler: a new conditioning string must be empty or one the image pipeline accepts (status 0xC0 with
// its report as the detail otherwise); the other fields are plain.
void Handler(QvoProtocol& protocol, QvoParamRequest& request);

}  // namespace kestro::qvo::locator_settings
