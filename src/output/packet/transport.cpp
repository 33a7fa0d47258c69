/*
 * Wraps a finished packet for its carrier: a layout and an optional prefix for point-of-sale use,
 * or a frame with its length in front and a check byte behind.
 */
#include "output/packet/transport.h"

#include <numeric>

#include "output/packet/code_identifiers.h"
#include "output/text_edits.h"
#include "settings/fields/packet.h"

namespace kestro::output {

HidPosLayout ResultReportLayout(const DecodeResult& record) {
  constexpr uint8_t kScannedDataReport = 0x02;
  constexpr size_t kSymbologyOffset = 61;
  HidPosLayout layout{
      .blank = {kScannedDataReport, kScannedDataReport}, .countOffset = 2, .dataOffset = 3, .dataCapacity = 56};
  // Data fills offsets 3 to 58 at most, so it does not reach this byte.
  layout.blank[kSymbologyOffset] = HidPosSymbologyId(record.symbologyLetter);
  return layout;
}

Bytes WithPointOfSalePrefix(const SettingsProfile& profile, ByteView packet) {
  Bytes text = profile[kPointOfSalePrefixEnabled] ? profile.CopyOut(kPointOfSalePrefix) : Bytes();
  std::erase(text, ascii::kNul);
  Append(text, packet);
  return text;
}

// The bytes and their check add up to 0xFF in the low byte: 01 02 gives FC.
uint8_t ComplementOfSum(ByteView bytes) {
  return static_cast<uint8_t>(~std::accumulate(bytes.begin(), bytes.end(), 0U));
}

Bytes CountedFrame(ByteView header, ByteView data) {
  const size_t length = header.size() + data.size();
  // High byte first. The length leaves out itself and the check byte, so a 4-byte header and 10
  // bytes of data give 00 0E. The check covers these two bytes as well.
  Bytes frame = {static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
  Append(frame, header);
  Append(frame, data);
  frame.push_back(ComplementOfSum(frame));
  return frame;
}

Bytes PackedFrame(const DecodeResult& record, ByteView packet) {
  constexpr uint8_t kDecodedDataCode = 0xEE;
  const uint8_t header[] = {kDecodedDataCode, 0x00, HidPosSymbologyId(record.symbologyLetter), 0xFF};
  return CountedFrame(header, packet);
}

}  // namespace kestro::output
