/*
 * Encodes pixel buffers into complete files in memory, through libjpeg for JPEG and libtiff for
 * bilevel Group 4. Each public writer first checks the sides and the input length, then has the
 * library build the whole file in a growing buffer of its own. CopyOut moves the finished file to
 * the caller's span only if it fits whole, so 0 stands for every kind of failure. No state
 * outlives a call.
 */
#include "decoders/qvo/imaging/writers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#ifdef KESTRO_HAVE_LIBJPEG
#include <csetjmp>

#include <jpeglib.h>
#endif
#ifdef KESTRO_HAVE_LIBTIFF
#include <tiffio.h>
#endif

namespace kestro {
namespace {

// Both formats keep sizes in 16 bits somewhere; larger images are refused before the libraries see them.
constexpr int kLargestSide = 65500;

// Also guards the size arithmetic: the writers cast width and height to size_t, which is
// meaningful only once both are known to be positive.
bool Plausible(int width, int height) {
  return width > 0 && height > 0 && width <= kLargestSide && height <= kLargestSide;
}

// All or nothing: a file of exactly dst.size() bytes is copied, one byte more leaves dst untouched
// and returns 0.
uint32_t CopyOut(const uint8_t* data, size_t size, std::span<uint8_t> dst) {
  if (size == 0 || size > dst.size() || size > UINT32_MAX) return 0;
  std::copy_n(data, size, dst.begin());
  return static_cast<uint32_t>(size);
}

#ifdef KESTRO_HAVE_LIBJPEG

// libjpeg reports a failure by calling error_exit, which must not return; its documented way out is a longjmp back
// into the writer, which holds no C++ objects with destructors between the setjmp and the library calls.
struct JpegErrors {
  // Must stay the first member: libjpeg hands back only a pointer to this manager, and JpegFail
  // casts it to the enclosing JpegErrors to reach escape.
  jpeg_error_mgr manager;
  std::jmp_buf escape;
};
[[noreturn]] void JpegFail(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->escape, 1); }
// Replaces libjpeg's default, which prints messages to stderr.
void JpegQuiet(j_common_ptr) {}

// Fills row with one scan line of the encoder's input; the line of y.
using JpegRowFiller = void (*)(const uint8_t* image, int width, int y, int format, uint8_t* row);

// The caller owns row, which needs width * components bytes, so that its vector lies outside the
// frame that longjmp returns to.
uint32_t CompressJpeg(const uint8_t* image, int width, int height, int components, J_COLOR_SPACE space,
                      JpegRowFiller fill, int format, uint8_t* row, std::span<uint8_t> dst, int quality) {
  jpeg_compress_struct cinfo;
  JpegErrors errors;
  cinfo.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JpegFail;
  errors.manager.output_message = JpegQuiet;
  unsigned char* out = nullptr;
  unsigned long size = 0;
  if (setjmp(errors.escape) != 0) {
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return 0;
  }
  jpeg_create_compress(&cinfo);
  // With a null buffer and size 0 libjpeg allocates the output itself and enlarges it as needed;
  // the caller of the library has to free it.
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = components;
  cinfo.in_color_space = space;
  // Derives its settings from in_color_space, so that must be set before; quality comes after,
  // because the defaults would overwrite it.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, std::clamp(quality, 1, 100), TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  for (int y = 0; y < height; ++y) {
    fill(image, width, y, format, row);
    JSAMPROW rows[1] = {row};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  // Flushes the last data and stores the final out and size, so neither may be used before this
  // call. Destroying cinfo does not free out.
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  const uint32_t written = CopyOut(out, size, dst);
  std::free(out);
  return written;
}

void GreyRow(const uint8_t* image, int width, int y, int, uint8_t* row) {
  // The cast keeps the offset out of int: 65500 rows of 65500 bytes come to about 4.29 billion.
  std::memcpy(row, image + static_cast<size_t>(y) * width, static_cast<size_t>(width));
}

// Two pixels share one pair of chroma bytes; an odd last pixel uses the chroma of its own pair.
void YuvRow(const uint8_t* image, int width, int y, int format, uint8_t* row) {
  const size_t rowBytes = static_cast<size_t>(width) * 2;
  const uint8_t* line = image + static_cast<size_t>(y) * rowBytes;
  const bool uFirst = format == static_cast<int>(ImgYuvOrder::Yuyv);
  for (int x = 0; x < width; ++x) {
    const size_t pair = static_cast<size_t>(x / 2) * 4;
    // With width 5 a line has 10 bytes. Pixel 4 starts pair 8: its first chroma is byte 9, but the
    // second would be byte 11, already in the next line, so the neutral 128 stands in.
    const uint8_t first = pair + 1 < rowBytes ? line[pair + 1] : 128;
    const uint8_t second = pair + 3 < rowBytes ? line[pair + 3] : 128;
    // The output order is Y, Cb, Cr, as JCS_YCbCr expects, whichever chroma came first in the
    // input.
    row[3 * x] = line[2 * x];
    row[3 * x + 1] = uFirst ? first : second;
    row[3 * x + 2] = uFirst ? second : first;
  }
}

#endif

#ifdef KESTRO_HAVE_LIBTIFF

// A growing file in memory for libtiff's client interface.
struct MemoryFile {
  std::vector<uint8_t> bytes;
  toff_t position = 0;
};
tsize_t TiffRead(thandle_t handle, tdata_t data, tsize_t size) {
  auto& file = *static_cast<MemoryFile*>(handle);
  // Returning 0 at or past the end is how libtiff sees the end of the file.
  if (file.position >= file.bytes.size() || size <= 0) return 0;
  const size_t count = std::min<size_t>(static_cast<size_t>(size), file.bytes.size() - file.position);
  std::memcpy(data, file.bytes.data() + file.position, count);
  file.position += count;
  return static_cast<tsize_t>(count);
}
tsize_t TiffWrite(thandle_t handle, tdata_t data, tsize_t size) {
  auto& file = *static_cast<MemoryFile*>(handle);
  if (size <= 0) return 0;
  // Grows only when the write passes the end: 4 bytes at position 8 of a 10-byte file make it 12.
  // A write further back overwrites in place, as libtiff needs when it returns to the header to
  // link the directory.
  if (file.position + static_cast<size_t>(size) > file.bytes.size()) file.bytes.resize(file.position + size);
  std::memcpy(file.bytes.data() + file.position, data, static_cast<size_t>(size));
  file.position += static_cast<toff_t>(size);
  return size;
}
toff_t TiffSeek(thandle_t handle, toff_t offset, int whence) {
  auto& file = *static_cast<MemoryFile*>(handle);
  const toff_t base = whence == SEEK_CUR ? file.position : whence == SEEK_END ? file.bytes.size() : 0;
  // Moves the position only; a gap left by seeking past the end is filled with zeros by the next
  // write.
  file.position = base + offset;
  return file.position;
}
// Nothing to release: the MemoryFile belongs to ImgWriteTiffG4, which still reads its bytes after
// TIFFClose.
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t handle) { return static_cast<MemoryFile*>(handle)->bytes.size(); }
// 0 says that mapping is not available, so libtiff uses the read callback.
int TiffMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void TiffUnmap(thandle_t, tdata_t, toff_t) {}
// A non-zero result marks the message as handled, which keeps libtiff from passing it on to the
// global handlers.
int TiffQuiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

#endif

}  // namespace

bool ImgJpegSupported() {
#ifdef KESTRO_HAVE_LIBJPEG
  return true;
#else
  return false;
#endif
}

bool ImgTiffSupported() {
#ifdef KESTRO_HAVE_LIBTIFF
  return true;
#else
  return false;
#endif
}

uint32_t ImgWriteJpegGrey(std::span<const uint8_t> grey, int width, int height, std::span<uint8_t> dst, int quality) {
  if (!Plausible(width, height) || grey.size() < static_cast<size_t>(width) * height) return 0;
#ifdef KESTRO_HAVE_LIBJPEG
  std::vector<uint8_t> row(static_cast<size_t>(width));
  return CompressJpeg(grey.data(), width, height, 1, JCS_GRAYSCALE, GreyRow, 0, row.data(), dst, quality);
#else
  (void)dst;
  (void)quality;
  return 0;
#endif
}

uint32_t ImgWriteJpegYuv(std::span<const uint8_t> packed, int width, int height, ImgYuvOrder order,
                         std::span<uint8_t> dst, int quality) {
  if (!Plausible(width, height) || packed.size() < static_cast<size_t>(width) * height * 2) return 0;
#ifdef KESTRO_HAVE_LIBJPEG
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  return CompressJpeg(packed.data(), width, height, 3, JCS_YCbCr, YuvRow, static_cast<int>(order), row.data(), dst,
                      quality);
#else
  (void)order;
  (void)dst;
  (void)quality;
  return 0;
#endif
}

uint32_t ImgWriteTiffG4(std::span<const uint8_t> bits, int width, int height, std::span<uint8_t> dst) {
  const size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
  // Plausible has to come first: for a negative width rowBytes has wrapped and means nothing.
  if (!Plausible(width, height) || bits.size() < rowBytes * height) return 0;
#ifdef KESTRO_HAVE_LIBTIFF
  MemoryFile file;
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, TiffQuiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, TiffQuiet, nullptr);
  TIFF* tiff = TIFFClientOpenExt("memory", "w", &file, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize, TiffMap,
                                 TiffUnmap, options);
  TIFFOpenOptionsFree(options);
  if (tiff == nullptr) return 0;
  // The fields must be set before the first scan line, and the first failure skips the rest.
  // MINISWHITE makes a 1 bit dark, and RowsPerStrip equal to height puts the image in a single
  // strip.
  bool ok = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width)) == 1 &&
            TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height)) == 1 &&
            TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1) == 1 && TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1) == 1 &&
            TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4) == 1 &&
            TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE) == 1 &&
            TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB) == 1 &&
            TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == 1 &&
            TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(height)) == 1;
  std::vector<uint8_t> row(rowBytes);
  for (int y = 0; ok && y < height; ++y) {
    // TIFFWriteScanline takes a writable buffer, while bits is const, hence the copy.
    std::copy_n(bits.begin() + static_cast<ptrdiff_t>(rowBytes * y), rowBytes, row.begin());
    ok = TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0) == 1;
  }
  ok = ok && TIFFWriteDirectory(tiff) == 1;
  // Runs after a failure too, since it frees the handle; file must outlive it, as closing may
  // still write.
  TIFFClose(tiff);
  return ok ? CopyOut(file.bytes.data(), file.bytes.size(), dst) : 0;
#else
  (void)dst;
  return 0;
#endif
}

}  // namespace kestro
