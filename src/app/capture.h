// One frame's way from the camera through exposure control to the decoders.
#pragma once

#include <span>

#include "frontend/decode_result.h"

namespace kestro {

// In the scan task. Looks for as many symbols as `results` has room for and returns how many it found.
int CaptureAndDecode(std::span<DecodeResult> results, int frameIndex);

// In the presence task: leaves a frame in the raw image and sets the exposure for the next.
void CaptureForPresence();

// The first frame of a sensor that was just switched on is of no use.
void CameraWarmUp();

}  // namespace kestro
