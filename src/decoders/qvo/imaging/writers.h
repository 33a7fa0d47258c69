// Image files written into memory: JPEG of grey and packed YUV images over libjpeg, and bilevel TIFF with CCITT
// Group 4 compression over libtiff. A build without a library writes nothing and answers size 0.
#pragma once

#include <cstdint>
#include <span>

namespace kestro {

// The byte order of packed YUV images: luma in the even bytes.
enum class ImgYuvOrder : uint8_t { Yuyv = 1, Yvyu = 2 };

// The number of bytes written into dst; 0 when the image is empty, the file would not fit or the library is missing.
uint32_t ImgWriteJpegGrey(std::span<const uint8_t> grey, int width, int height, std::span<uint8_t> dst, int quality);
uint32_t ImgWriteJpegYuv(std::span<const uint8_t> packed, int width, int height, ImgYuvOrder order,
                         std::span<uint8_t> dst, int quality);
// bits: rows of (width + 7) / 8 bytes, the first pixel in the top bit, 1 for dark.
uint32_t ImgWriteTiffG4(std::span<const uint8_t> bits, int width, int height, std::span<uint8_t> dst);

// Whether this build has each writer.
bool ImgJpegSupported();
bool ImgTiffSupported();

}  // namespace kestro
