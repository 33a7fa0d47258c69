// What a finished packet travels in: point-of-sale reports, or the packed frame of the serial ports.
#pragma once

#include "base/bytes.h"
#include "devices/hid_port.h"
#include "frontend/decode_result.h"
#include "settings/profile.h"

namespace kestro::output {

HidPosLayout ResultReportLayout(const DecodeResult& record);
Bytes WithPointOfSalePrefix(const SettingsProfile& profile, ByteView packet);

// The check byte of the frames in both directions.
uint8_t ComplementOfSum(ByteView bytes);
// What goes to the host: two length bytes, the header, the data and the check byte.
Bytes CountedFrame(ByteView header, ByteView data);

Bytes PackedFrame(const DecodeResult& record, ByteView packet);

}  // namespace kestro::output
