// The Integrated engine as its host sees it: one instance, set up through numbered properties, that decodes one grey
// image per call and hands each symbol to the host's result callback, inside which the result properties are read.
#pragma once

#include <cstdint>
#include <optional>

#include "base/property_value.h"
#include "decoders/integrated/core/api/property_id.h"

namespace kestro {

// 1 for the one instance; 0 is no instance.
using IntgHandle = int32_t;

enum class IntgError : int32_t {
  None = 0,
  InvalidHandle = 1001,  // or the engine is not initialised
  ReadOnly = 1002,
  UnknownProperty = 1003,
  NoFreeInstance = 1004,
  NotNow = 1005,  // a result property outside the callback, or one that this result does not have
  NotAvailable = 1006,
  NotEnabled = 1007,
  InvalidValue = 1008,
  InvalidImage = 1009,
  OutOfMemory = 1010,
};

// What a decode came to.
enum class IntgDecodeStatus : int { Failed = 0, Finished = 1, Stopped = -1 };

// Values of the stop property.
inline constexpr int32_t kIntgRun = 0;
inline constexpr int32_t kIntgStop = 1;

IntgHandle IntgCreate();
bool IntgDestroy(IntgHandle handle);
IntgError IntgLastError();
// Sizes every buffer of a decode for the frame geometry now set, the largest the host will give, so that no decode
// allocates. False, with the last error, when that memory is not to be had.
bool IntgReserveFrame(IntgHandle handle);

// A pointer or callback property takes bytes or a callback, or 0 for none; any other number is refused.
bool IntgSetProperty(IntgHandle handle, IntgPropertyId id, const PropertyValue& value);
// Numbers, pointers and callbacks replace value. Texts, lists and blocks are copied into the buffer that value
// holds, which then holds the part written; a buffer too small for them is refused.
bool IntgGetProperty(IntgHandle handle, IntgPropertyId id, PropertyValue& value);
std::optional<int32_t> IntgGetNumber(IntgHandle handle, IntgPropertyId id);

// Decodes the image of the pixel properties; the host's callbacks run on the caller's thread inside the call.
IntgDecodeStatus IntgDecode(IntgHandle handle);

}  // namespace kestro
