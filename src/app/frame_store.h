// The two images of the scan: the raw frame last captured, and the work image that is enhanced or sent to the host.
#pragma once

#include <optional>

#include "imaging/image.h"

namespace kestro {

// Belongs to the one task that captures: the scan task or the presence task.
Image& RawImage();
// A new frame is in the raw image, so the work image no longer shows it.
void MarkFrameRaw();

void CopyRawToWorkImage();
// Keeps the enhanced image, when the present frame has one.
void KeepFrameInWorkImage();
// Any thread may ask.
Image WorkImageCopy();

// Enhances the raw frame into the work image, when it is this frame's turn: "RU" takes every other one, "RUA" all.
std::optional<ImageView> MaybeEnhanceImage(int frameIndex);

}  // namespace kestro
