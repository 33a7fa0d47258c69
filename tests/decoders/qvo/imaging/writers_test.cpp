/*
 * Encodes images to JPEG and TIFF in memory and reads them back with libjpeg and libtiff, so the
 * writers are judged by independent decoders. Each writer fills a buffer supplied by the caller
 * and returns the number of bytes used, with 0 for failure; the readers must therefore be given
 * only that first part of the buffer. JPEG is lossy and compared within a tolerance, while Group 4
 * is lossless and must match bit for bit.
 */
#include "decoders/qvo/imaging/writers.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <tiffio.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "decoders/qvo/imaging/thresholds.h"

namespace kestro {
namespace {

// Components are interleaved without row padding. The zeros remain when no header could be read,
// so the size checks fail in that case.
struct Decoded {
  int width = 0;
  int height = 0;
  int components = 0;
  std::vector<uint8_t> pixels;
};

Decoded ReadJpeg(std::span<const uint8_t> file) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr errors;
  // The error handler must be in place before the decompressor is created, since creating it can
  // already report errors through it.
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
  Decoded decoded;
  if (jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK) {
    // By default libjpeg would turn YCbCr into RGB; asking for YCbCr keeps the chroma comparable
    // with what was written. The choice has to fall between reading the header, which sets the
    // defaults, and starting the decompression.
    cinfo.out_color_space = cinfo.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_YCbCr;
    jpeg_start_decompress(&cinfo);
    decoded = {static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height), cinfo.output_components};
    decoded.pixels.resize(static_cast<size_t>(decoded.width) * decoded.height * decoded.components);
    // Reading a row advances output_scanline. All rows must be taken before the decompression can
    // be finished.
    while (cinfo.output_scanline < cinfo.output_height) {
      JSAMPROW row = &decoded.pixels[static_cast<size_t>(cinfo.output_scanline) * decoded.width * decoded.components];
      jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
  }
  jpeg_destroy_decompress(&cinfo);
  return decoded;
}

std::vector<uint8_t> Gradient(int width, int height) {
  std::vector<uint8_t> grey(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    // Values run from 40 to 209 and then jump back to 40, which gives smooth slopes with some
    // sharp edges.
    for (int x = 0; x < width; ++x) grey[y * width + x] = static_cast<uint8_t>(40 + (x + 2 * y) % 170);
  }
  return grey;
}

TEST(QvoWriters, JpegGreyReadsBack) {
  ASSERT_TRUE(ImgJpegSupported());
  // Both sides are one more than a multiple of 8, so the last column and row fall into partly
  // filled JPEG blocks.
  const auto grey = Gradient(641, 481);
  std::vector<uint8_t> file(400000);
  const uint32_t size = ImgWriteJpegGrey(grey, 641, 481, file, 90);
  ASSERT_GT(size, 0u);
  const Decoded decoded = ReadJpeg(std::span(file).first(size));
  EXPECT_EQ(decoded.width, 641);
  EXPECT_EQ(decoded.height, 481);
  EXPECT_EQ(decoded.components, 1);
  int worst = 0;
  for (size_t i = 0; i < grey.size(); ++i) worst = std::max(worst, std::abs(decoded.pixels[i] - grey[i]));
  EXPECT_LE(worst, 12);
  // Three refusals follow: an output buffer too small, a width of zero, and 1000 input pixels
  // where 308321 are needed.
  std::vector<uint8_t> tiny(100);
  EXPECT_EQ(ImgWriteJpegGrey(grey, 641, 481, tiny, 90), 0u);
  EXPECT_EQ(ImgWriteJpegGrey(grey, 0, 481, file, 90), 0u);
  EXPECT_EQ(ImgWriteJpegGrey(std::span(grey).first(1000), 641, 481, file, 90), 0u);
}

TEST(QvoWriters, JpegYuvKeepsLumaAndChromaInEitherOrder) {
  constexpr int kWidth = 64, kHeight = 32;
  const auto luma = Gradient(kWidth, kHeight);
  for (const ImgYuvOrder order : {ImgYuvOrder::Yuyv, ImgYuvOrder::Yvyu}) {
    std::vector<uint8_t> packed(kWidth * kHeight * 2);
    for (int i = 0; i < kWidth * kHeight; ++i) {
      packed[2 * i] = luma[i];
      // Even pixels carry U in YUYV and V in YVYU. Both orders describe the same picture, so the
      // decoded values below do not depend on the order.
      const bool uSlot = (i % 2 == 0) == (order == ImgYuvOrder::Yuyv);
      packed[2 * i + 1] = uSlot ? 90 : 170;  // U 90, V 170
    }
    std::vector<uint8_t> file(100000);
    const uint32_t size = ImgWriteJpegYuv(packed, kWidth, kHeight, order, file, 95);
    ASSERT_GT(size, 0u);
    const Decoded decoded = ReadJpeg(std::span(file).first(size));
    ASSERT_EQ(decoded.components, 3);
    // Pixel 100 is column 36 of row 1, with luma 40 + 36 + 2 = 78. The chroma is flat, so
    // subsampling it costs no accuracy.
    EXPECT_NEAR(decoded.pixels[3 * 100], luma[100], 10);
    EXPECT_NEAR(decoded.pixels[3 * 100 + 1], 90, 6);
    EXPECT_NEAR(decoded.pixels[3 * 100 + 2], 170, 6);
  }
}

// The file that libtiff sees through the callbacks below: borrowed bytes and a read position. Both
// the bytes and this object must outlive the TIFF handle.
struct MemoryRead {
  std::span<const uint8_t> bytes;
  toff_t position = 0;
};
tsize_t Read(thandle_t h, tdata_t data, tsize_t size) {
  auto& f = *static_cast<MemoryRead*>(h);
  // The position is limited to the size first, so a read beyond the end yields 0 bytes instead of
  // a wrapped, huge count.
  const size_t count = std::min<size_t>(size, f.bytes.size() - std::min<size_t>(f.position, f.bytes.size()));
  std::memcpy(data, f.bytes.data() + f.position, count);
  f.position += count;
  return static_cast<tsize_t>(count);
}
tsize_t Write(thandle_t, tdata_t, tsize_t) { return 0; }
toff_t Seek(thandle_t h, toff_t offset, int whence) {
  auto& f = *static_cast<MemoryRead*>(h);
  f.position = (whence == SEEK_CUR ? f.position : whence == SEEK_END ? f.bytes.size() : 0) + offset;
  return f.position;
}
int Close(thandle_t) { return 0; }
toff_t Size(thandle_t h) { return static_cast<MemoryRead*>(h)->bytes.size(); }
// Returning 0 refuses memory mapping, which makes libtiff fetch the data through Read and Seek.
int Map(thandle_t, tdata_t*, toff_t*) { return 0; }
void Unmap(thandle_t, tdata_t, toff_t) {}

TEST(QvoWriters, TiffGroup4ReadsBackBitForBit) {
  ASSERT_TRUE(ImgTiffSupported());
  constexpr int kWidth = 101, kHeight = 40;
  std::vector<uint8_t> codes(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) codes[y * kWidth + x] = ((x / 7 + y / 5) % 3 == 0) ? 0 : 255;
  }
  // Packs in place: each row of 101 pixels becomes 13 bytes, so only the first 520 bytes of the
  // vector hold the image from here on.
  const auto size = ImgPackBits1bpp(codes, kWidth, kHeight, false);
  ASSERT_TRUE(size);
  const size_t rowBytes = (kWidth + 7) / 8;
  std::vector<uint8_t> file(20000);
  const uint32_t written = ImgWriteTiffG4(std::span(codes).first(rowBytes * kHeight), kWidth, kHeight, file);
  ASSERT_GT(written, 0u);

  MemoryRead source{std::span(file).first(written)};
  TIFF* tiff = TIFFClientOpen("memory", "r", &source, Read, Write, Seek, Close, Size, Map, Unmap);
  ASSERT_NE(tiff, nullptr);
  uint32_t width = 0, height = 0;
  // TIFFGetField is variadic and writes through the pointer unchecked, so the widths of these
  // variables must match the tags: 32 bits for the sizes, 16 for the compression.
  uint16_t compression = 0;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
  EXPECT_EQ(width, static_cast<uint32_t>(kWidth));
  EXPECT_EQ(height, static_cast<uint32_t>(kHeight));
  EXPECT_EQ(compression, COMPRESSION_CCITTFAX4);
  std::vector<uint8_t> row(TIFFScanlineSize(tiff));
  for (int y = 0; y < kHeight; ++y) {
    // Group 4 codes a row by its differences from the row above, so the rows are read in order
    // from the top.
    ASSERT_EQ(TIFFReadScanline(tiff, row.data(), y, 0), 1);
    EXPECT_TRUE(std::equal(row.begin(), row.begin() + rowBytes, codes.begin() + rowBytes * y)) << y;
  }
  TIFFClose(tiff);
  std::vector<uint8_t> tiny(10);
  EXPECT_EQ(ImgWriteTiffG4(std::span(codes).first(rowBytes * kHeight), kWidth, kHeight, tiny), 0u);
}

}  // namespace
}  // namespace kestro
