// Turning the instance's properties into what one decode reads: the request with its option word per symbology, and
// the settings words of the engine.
#pragma once

#include "decoders/integrated/core/api/instance.h"
#include "decoders/integrated/core/session/request.h"
#include "decoders/integrated/core/session/settings.h"

namespace kestro {

// The request has no image when the pixel property holds none, or fewer bytes than its geometry needs.
IntgDecodeParams IntgBuildDecodeRequest(IntgInstance& instance);
void IntgWriteSettings(IntgInstance& instance, const IntgDecodeParams& request, IntgSettings& settings);

// The internal callbacks that the request carries, on the one instance.
void IntgResultAdapter(const IntgResult& result);
int IntgMayContinueAdapter();
int IntgNotifyAdapter(int code);

}  // namespace kestro
