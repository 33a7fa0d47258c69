// The edits that come before the packet is framed: text conversions, symbology options and the programmable formats.
#pragma once

#include "output/packet/edited_result.h"
#include "output/packet/host_packet.h"

namespace kestro::output {

EditedResult PreEditResult(const PacketContext& context, const DecodeResult& result);

}  // namespace kestro::output
