// Writes an image as an uncompressed BMP file with a grey palette.
#pragma once

#include <cstddef>

#include "base/bytes.h"
#include "imaging/image.h"

namespace kestro {

// The file holds these in this order, and then the rows from the bottom up.
inline constexpr size_t kBmpFileHeaderSize = 14;
inline constexpr size_t kBmpInfoHeaderSize = 40;
inline constexpr size_t kBmpPaletteSize = 1024;

Bytes EncodeBmp(ImageView image);

}  // namespace kestro
