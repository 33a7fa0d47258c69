// The store of setting group 'D' (Interleaved 2 of 5): 16 bytes, saved as they lie.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/qvo/linear/core/module_frame.h"
#include "decoders/qvo/protocol/registry.h"

namespace kestro::qvo::interleaved25_store {

inline constexpr uint8_t kGroup = 'D';

inline constexpr GroupField kEnabled = BitField(0x40, 0, 0, 1);
inline constexpr GroupField kCheckMode = BitField('L', 0, 1, 2);
inline constexpr GroupField kTransmitCheck = BitField('T', 0, 3, 1);
inline constexpr GroupField kLengthMode = BitField('S', 0, 4, 2);
inline constexpr GroupField kSecurity = BitField('O', 0, 6, 2);
inline constexpr GroupField kReported = BitField('G', 1, 0, 1);
inline constexpr GroupField kLength1 = BitField('P', 1, 1, 8);
inline constexpr GroupField kLength2 = BitField('Q', 2, 1, 8);
inline constexpr GroupField kLength3 = ByteField('R', 4);
inline constexpr QvoLengthFields kLengths{kLengthMode, kLength1, kLength2, kLength3};
inline constexpr GroupField kCodeIdentifier = ByteField('H', 5);
inline constexpr GroupField kCodeString = StringField(0xC0, 6, 6);

inline constexpr auto kRules = std::to_array<QvoParamRule>({
    Range(0x40, 0, 1),
    Range('L', 0, 2),
    Range('T', 0, 1),
    Range('S', 0, 2),
    Range('O', 0, 2),
    Range('G', 0, 1),
    Range('P', 0, 255),
    Range('Q', 0, 255),
    Range('R', 0, 255),
    Range('H', 0, 255),
    Length(0xC0, 0, 4),
});
inline constexpr auto kFields =
    std::to_array<GroupField>({kEnabled, kCheckMode, kTransmitCheck, kLengthMode, kSecurity, kReported, kLength1,
                               kLength2, kLength3, kCodeIdentifier, kCodeString});
// Off, 'G' on; L1 6 (bits 9 to 16 of the first word); code identifier 'I', code string "B2".
inline constexpr auto kDefaults = std::to_array<uint8_t>({0, 0x0D, 0, 0, 0, 'I', 0x02, 0x00, '2', 'B', 0, 0});

inline constexpr GroupSpec kSpec{kRules, kFields, kDefaults};

// Writing 'G' also marks the settings as changed.
void Handler(QvoProtocol& protocol, QvoParamRequest& request);

}  // namespace kestro::qvo::interleaved25_store
