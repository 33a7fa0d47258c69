// Delivers one record to the host port in use, or to the barcode log.
#pragma once

#include "frontend/decode_result.h"

namespace kestro {

enum class SendStatus { Delivered, ReportFailed, NotSent };

// A HID host counts as present once it has taken a report, so this may write an empty one to find out.
bool HostOutputReady();

SendStatus SendResult(const DecodeResult& record);

}  // namespace kestro
