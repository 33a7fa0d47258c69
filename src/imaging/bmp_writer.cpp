#include "imaging/bmp_writer.h"

namespace kestro {
namespace {

constexpr uint32_t kPixelsOffset = kBmpFileHeaderSize + kBmpInfoHeaderSize + kBmpPaletteSize;
constexpr uint32_t kPixelsPerMetre = 20000;
constexpr int kRowAlignment = 4;

void Put16(Bytes& file, uint16_t value) {
  file.push_back(value & 0xFF);
  file.push_back(value >> 8);
}

void Put32(Bytes& file, uint32_t value) {
  Put16(file, value & 0xFFFF);
  Put16(file, value >> 16);
}

void PutFileHeader(Bytes& file, uint32_t pixelBytes) {
  file.push_back('B');
  file.push_back('M');
  Put32(file, kPixelsOffset + pixelBytes);
  Put32(file, 0);  // reserved
  Put32(file, kPixelsOffset);
}

void PutInfoHeader(Bytes& file, ImageView image) {
  Put32(file, kBmpInfoHeaderSize);
  Put32(file, image.width);
  Put32(file, image.height);
  Put16(file, 1);  // colour planes
  Put16(file, 8);  // bits per pixel
  Put32(file, 0);  // no compression,
  Put32(file, 0);  // so the image size need not be given
  Put32(file, kPixelsPerMetre);
  Put32(file, kPixelsPerMetre);
  Put32(file, 0);  // every colour is used,
  Put32(file, 0);  // and all are important
}

void PutGreyPalette(Bytes& file) {
  for (int grey = 0; grey <= UINT8_MAX; ++grey) {
    file.insert(file.end(), 3, static_cast<uint8_t>(grey));
    file.push_back(UINT8_MAX);
  }
}

}  // namespace

Bytes EncodeBmp(ImageView image) {
  const int filler = (kRowAlignment - image.width % kRowAlignment) % kRowAlignment;
  const uint32_t pixelBytes = (image.width + filler) * image.height;
  Bytes file;
  file.reserve(kPixelsOffset + pixelBytes);
  PutFileHeader(file, pixelBytes);
  PutInfoHeader(file, image);
  PutGreyPalette(file);
  for (int y = image.height - 1; y >= 0; --y) {
    const auto row = image.Row(y);
    file.insert(file.end(), row.begin(), row.end());
    file.insert(file.end(), filler, 0);
  }
  return file;
}

}  // namespace kestro
