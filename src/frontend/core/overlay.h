// Marks drawn into a frame to show where the decoders look. What falls outside the image is left out.
#pragma once

#include "frontend/core/decode_window.h"
#include "frontend/core/kept_properties.h"
#include "imaging/image.h"

namespace kestro {

// The window's outline, a cross on its centre and a small diagonal cross on the centre point.
void DrawAimMarks(MutableImageView frame, const DecodeWindow& window, const KeptProperties& properties);

// The box between a symbol's first and third corner.
void DrawSymbolBox(MutableImageView image, const Quad& corners, const KeptProperties& properties);

}  // namespace kestro
