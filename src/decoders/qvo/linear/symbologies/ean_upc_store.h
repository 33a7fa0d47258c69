// The store of setting group 'K' (EAN/UPC with ISBN, ISMN and ISSN): 36 bytes, saved as they lie.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/qvo/protocol/registry.h"

namespace kestro::qvo::ean_upc_store {

// Gives each one-byte parameter code of the group its place in a single block of settings, as a
// byte offset with a bit or a width. The fields are gathered into one table, a compile-time pass
// derives a rule for each from its shape, code and width, and the spec binds rules, fields and
// default bytes. The default bytes are written by position, so moving a field means moving its
// default too.
inline constexpr uint8_t kGroup = 'K';

// Byte 0 is filled from bit 0 up: its default 0x8F sets bits 0 to 3 and 7, leaving the add-on bits
// 4 to 6 clear.
inline constexpr GroupField kEan13 = BitField('C', 0, 0, 1);
inline constexpr GroupField kEan8 = BitField('B', 0, 1, 1);
inline constexpr GroupField kUpcA = BitField(0x40, 0, 2, 1);
inline constexpr GroupField kUpcE = BitField('A', 0, 3, 1);
inline constexpr GroupField kAddOn2 = BitField('E', 0, 4, 1);
inline constexpr GroupField kAddOn5 = BitField('F', 0, 5, 1);
inline constexpr GroupField kAddOnRequired = BitField(']', 0, 6, 1);
inline constexpr GroupField kUpcAAsEan13 = BitField('Z', 0, 7, 1);
// Default 0xFC for byte 1 clears bits 0 and 1, so these two conversions start off.
inline constexpr GroupField kEan8AsEan13 = BitField('\\', 1, 0, 1);
inline constexpr GroupField kUpcEAsUpcA = BitField('[', 1, 1, 1);
inline constexpr GroupField kUpcESystem = BitField('Y', 1, 2, 1);
inline constexpr GroupField kUpcASystem = BitField('X', 1, 3, 1);
inline constexpr GroupField kEan13Check = BitField('W', 1, 4, 1);
inline constexpr GroupField kEan8Check = BitField('V', 1, 5, 1);
inline constexpr GroupField kUpcACheck = BitField('T', 1, 6, 1);
inline constexpr GroupField kUpcECheck = BitField('U', 1, 7, 1);
inline constexpr GroupField kAddOnHold = ByteField('G', 2);
// Default 0x08 for byte 3 sets bit 3 alone.
inline constexpr GroupField kIsbn = BitField('D', 3, 0, 1);
inline constexpr GroupField kUpcESystemOne = BitField('L', 3, 1, 1);
inline constexpr GroupField kFourteenDigits = BitField(0x60, 3, 2, 1);
inline constexpr GroupField kEdgeDecoder = BitField('M', 3, 3, 1);
// Codes are case-sensitive: 'a' here and 'A' for kUpcE are different parameters.
inline constexpr GroupField kIsmn = BitField('a', 3, 4, 1);
inline constexpr GroupField kIssn = BitField('b', 3, 5, 1);
inline constexpr GroupField kEan13Identifier = ByteField('K', 4);
inline constexpr GroupField kEan8Identifier = ByteField('J', 5);
inline constexpr GroupField kUpcAIdentifier = ByteField('H', 6);
inline constexpr GroupField kUpcEIdentifier = ByteField('I', 7);
// Six bytes hold a length, a zero and up to four characters, the first of a pair in the higher
// byte: "A0" lies as 2, 0, '0', 'A', 0, 0.
inline constexpr GroupField kEan13String = StringField(0xC3, 8, 6);
inline constexpr GroupField kEan8String = StringField(0xC2, 14, 6);
inline constexpr GroupField kUpcAString = StringField(0xC0, 20, 6);
inline constexpr GroupField kUpcEString = StringField(0xC1, 26, 6);

// A field left out of this list gets no rule and does not reach kSpec.
inline constexpr auto kFields = std::to_array<GroupField>({
    kEan13,          kEan8,           kUpcA,           kUpcE,        kAddOn2,     kAddOn5,
    kAddOnRequired,  kUpcAAsEan13,    kEan8AsEan13,    kUpcEAsUpcA,  kUpcESystem, kUpcASystem,
    kEan13Check,     kEan8Check,      kUpcACheck,      kUpcECheck,   kAddOnHold,  kIsbn,
    kUpcESystemOne,  kFourteenDigits, kEdgeDecoder,    kIsmn,        kIssn,       kEan13Identifier,
    kEan8Identifier, kUpcAIdentifier, kUpcEIdentifier, kEan13String, kEan8String, kUpcAString,
    kUpcEString,
});
// Rule i belongs to field i, so reordering kFields reorders the rules with it.
inline constexpr auto kRules = [] {
  std::array<QvoParamRule, kFields.size()> rules{};
  for (size_t i = 0; i < kFields.size(); ++i) {
    const GroupField& f = kFields[i];
    // Shape is tested first because a string is limited by length, not by value.
    if (f.shape == FieldShape::PackedString)
      rules[i] = Length(f.code, 0, 4);
    else if (f.code == 'G')
      rules[i] = Range(f.code, 0, 100);
    else
      rules[i] = Range(f.code, 0, f.width == 8 ? 255 : 1);
  }
  return rules;
}();
// All four symbologies on, UPC-A as EAN-13, number systems and check digits sent, a hold of 10 for a read without
// its optional add-on, the edge decoder on; identifiers F, N, A, E and strings "F", "FF", "A0", "E0".
inline constexpr auto kDefaults = std::to_array<uint8_t>({
    0x8F, 0xFC, 10,   0x08, 'F', 'N', 'A', 'E',  //
    0x01, 0x00, 0x00, 'F',  0,   0,              //
    0x02, 0x00, 'F',  'F',  0,   0,              //
    0x02, 0x00, '0',  'A',  0,   0,              //
    0x02, 0x00, '0',  'E',  0,   0,
});

void Handler(QvoProtocol& protocol, QvoParamRequest& request);

inline constexpr GroupSpec kSpec{kRules, kFields, kDefaults};

}  // namespace kestro::qvo::ean_upc_store
