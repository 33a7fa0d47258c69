/*
 * Encodes bytes for hosts that cannot take them raw, and computes a CRC over them. The functions
 * do not depend on each other; they share no state but constant tables and leave their input
 * unchanged.
 */
#include "output/packet/wire_encoding.h"

#include <array>

#include "output/text_edits.h"

namespace kestro::output {
namespace {

constexpr uint8_t kDle = 0x10;
constexpr uint8_t kFirstReservedByte = 0xF0;
constexpr uint8_t kEscape = 0xFE;

// Each entry is what one byte becomes after eight shifts to the right, low bit first, worked out
// at compile time. Entry 1 is 0xC0C1.
constexpr auto kCrcTable = [] {
  constexpr uint16_t kReflectedPolynomial = 0xA001;
  std::array<uint16_t, 256> table{};
  for (size_t byte = 0; byte < table.size(); ++byte) {
    uint16_t crc = byte;
    for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? crc >> 1 ^ kReflectedPolynomial : crc >> 1;
    table[byte] = crc;
  }
  return table;
}();

// The escape byte lies in the reserved range itself, so 0xFE in the input is escaped too and
// cannot pass for the start of an escape. 0xF5 becomes FE 3F 35 with nibbleBase '0' and FE 0F 05
// with 0.
Bytes Escape(ByteView bytes, bool (*needsEscape)(uint8_t), uint8_t nibbleBase) {
  Bytes escaped;
  for (const uint8_t byte : bytes) {
    if (needsEscape(byte)) {
      escaped.push_back(kEscape);
      escaped.push_back(nibbleBase + (byte >> 4));
      escaped.push_back(nibbleBase + (byte & 0x0F));
    } else {
      escaped.push_back(byte);
    }
  }
  return escaped;
}

constexpr uint8_t kLeftShiftCode = 0x2A;
constexpr uint8_t kBreak = 0x80;
// The same value as kBreak with another meaning: a flag in the table, not part of a code that is
// sent.
constexpr uint8_t kShifted = 0x80;

// By ASCII code: the key's make code, with kShifted where it takes Shift.
constexpr std::array<uint8_t, 128> kScanCodes = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0E, 0x0F, 0x00, 0x00, 0x00, 0x1C, 0x00, 0x00,  //
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,  //
    0x39, 0x00, 0x04, 0x00, 0x1B, 0xA8, 0x02, 0x05, 0x06, 0x0C, 0x2B, 0x8D, 0x32, 0x07, 0xB3, 0xB4,  // space to /
    0x8B, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x34, 0x33, 0x56, 0x0D, 0xD6, 0xB2,  // 0 to ?
    0x00, 0x90, 0xB0, 0xAE, 0xA0, 0x92, 0xA1, 0xA2, 0xA3, 0x97, 0xA4, 0xA5, 0xA6, 0xA7, 0xB1, 0x98,  // @ to O
    0x99, 0x9E, 0x93, 0x9F, 0x94, 0x96, 0xAF, 0xAC, 0xAD, 0x95, 0x91, 0x00, 0x00, 0x00, 0x00, 0x09,  // P to _
    0x00, 0x10, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x27, 0x31, 0x18,  // ` to o
    0x19, 0x1E, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x2C, 0x2D, 0x15, 0x11, 0x00, 0x00, 0x00, 0x00, 0x00,  // p to DEL
};

}  // namespace

uint16_t Crc16Arc(ByteView bytes) {
  // Starting from 0, "123456789" gives 0xBB3D.
  uint16_t crc = 0;
  for (const uint8_t byte : bytes) crc = kCrcTable[(crc ^ byte) & 0xFF] ^ crc >> 8;
  return crc;
}

Bytes StuffControlBytes(ByteView bytes) {
  Bytes stuffed;
  for (const uint8_t byte : bytes) {
    if (IsControlByte(byte)) stuffed.push_back(kDle);
    stuffed.push_back(byte);
  }
  return stuffed;
}

Bytes EscapeDataBytes(ByteView bytes) {
  const auto isReserved = [](uint8_t byte) { return byte >= kFirstReservedByte || (byte != 0 && byte <= ascii::kEtx); };
  return Escape(bytes, isReserved, '0');
}

Bytes EscapePacketBytes(ByteView bytes) {
  const auto isReserved = [](uint8_t byte) { return byte >= kFirstReservedByte; };
  return Escape(bytes, isReserved, 0);
}

Bytes ScanCodeConvert(ByteView bytes) {
  Bytes codes;
  for (const uint8_t byte : bytes) {
    const uint8_t entry = byte < kScanCodes.size() ? kScanCodes[byte] : 0;
    if (entry == 0) continue;
    // Shift is pressed and released around each shifted key, so none stays held down: entry 0x90
    // gives 2A 10 90 AA, entry 0x10 just 10 90.
    if (entry & kShifted) codes.push_back(kLeftShiftCode);
    codes.push_back(entry & ~kShifted);
    codes.push_back(entry | kBreak);
    if (entry & kShifted) codes.push_back(kLeftShiftCode | kBreak);
  }
  return codes;
}

}  // namespace kestro::output
