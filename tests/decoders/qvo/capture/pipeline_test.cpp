/*
 * Takes image conditioning from the parsing of its command block to the finished pixels or file. A
 * block is a zero byte followed by tags with their values. QvoParseConditioning turns it into
 * settings or a report, and QvoProcessImage applies the steps while the picture moves between the
 * input and a spare image, so its result says which of the two holds the picture.
 * ImageConditioning puts the result where the caller expects it. Encoded results are read back
 * with libjpeg and libtiff, and Reply collects the error reports to compare.
 */
#include "decoders/qvo/capture/pipeline.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "decoders/qvo/protocol/events.h"

namespace kestro::qvo {
namespace {

using Bytes = std::vector<uint8_t>;

// The reply buffer of one call and the reports it holds.
struct Reply {
  // The event buffer is opened on this array's address, so a Reply must stay where it was built; a
  // copy's buffer would still refer to the first one's memory.
  std::array<uint8_t, 256> memory{};
  QvoEventBuffer buffer;
  Reply() { QvoEventOpen(buffer, memory.data(), uint32_t(memory.size())); }
  // The value of the only event, or empty.
  Bytes Report() const {
    // An event starts with a two-byte code and a two-byte length, both high byte first. For the
    // report {11, 5} the length is 2 and the buffer ends at 6; a further event would break the
    // second check.
    if (buffer.length < 4) return {};
    EXPECT_EQ(memory[0] << 8 | memory[1], kQvoConditioningEvent);
    const size_t length = size_t(memory[2]) << 8 | memory[3];
    EXPECT_EQ(buffer.length, 4 + length);
    return Bytes(memory.begin() + 4, memory.begin() + 4 + long(length));
  }
};

TEST(QvoConditioningParse, BadBlocksReportOnceWithTheirTag) {
  struct Case {
    Bytes block;
    Bytes report;
  };
  // An empty block and one that doesn't begin with zero give the bare reason 3. Otherwise the tag
  // follows the reason: 9 for a repeated tag, 8 for an unknown one, 11 for a value out of range or
  // cut short.
  const std::vector<Case> cases{
      {{}, {3}},
      {{0x01, 0x09, 0x01}, {3}},
      {{0x00, 0x05, 0x0A}, {11, 0x05}},
      {{0x00, 0x03, 0x01, 0x03, 0x02}, {9, 0x03}},
      {{0x00, 0x0A, 0x02}, {11, 0x0A}},
      {{0x00, 0x0B, 0x00}, {8, 0x0B}},
      {{0x00, 0x06, 0x01}, {11, 0x06}},                             // gamma below 0.2
      {{0x00, 0x40, 0x65, 0x00}, {11, 0x40}},                       // brightness 101
      {{0x00, 0x40, 0x9C, 0x9C}, {}},                               // -100, -100 is allowed
      {{0x00, 0x41, 0x01}, {11, 0x41}},                             // cut value
      {{0x00, 0x80, 0x00, 0x07, 0, 0, 0, 0, 0, 0, 0}, {11, 0x80}},  // a crop item must hold 8 bytes
      {{0x00, 0x80, 0x00, 0x08, 0, 0, 0}, {11, 0x80}},              // cut by the end of the block
      {{0x00, 0x80, 0x00}, {11, 0x80}},
      {{0x00, 0x42, 0x01, 0x3C, 0x3F, 0x00}, {}},
  };
  for (const Case& c : cases) {
    Reply reply;
    const auto parsed = QvoParseConditioning(c.block, &reply.buffer);
    EXPECT_EQ(parsed.has_value(), c.report.empty());
    EXPECT_EQ(reply.Report(), c.report) << testing::PrintToString(c.block);
  }
}

TEST(QvoConditioningParse, AdjustmentsAfterParsing) {
  // Encoding 2 is TIFF, but without a binarization under tag 0x41 it falls back to JPEG, and the
  // quality byte 0 becomes 50.
  const auto jpegFallback = QvoParseConditioning(Bytes{0x00, 0x42, 0x02, 0x00}, nullptr);
  EXPECT_EQ(jpegFallback->encoding, QvoEncoding::Jpeg);
  EXPECT_EQ(jpegFallback->quality, 50);
  const auto capped = QvoParseConditioning(Bytes{0x00, 0x42, 0x01, 100}, nullptr);
  EXPECT_EQ(capped->quality, 90);
  // Sub-pixel binarization, mode 2, needs TIFF output; with no encoding asked for it drops to
  // plain.
  const auto subPixelJpeg = QvoParseConditioning(Bytes{0x00, 0x41, 0x02, 0x00}, nullptr);
  EXPECT_EQ(subPixelJpeg->binarization, QvoBinarization::Plain);
  const auto subPixelTiff = QvoParseConditioning(Bytes{0x00, 0x41, 0x02, 0x00, 0x42, 0x02, 0x00}, nullptr);
  EXPECT_EQ(subPixelTiff->binarization, QvoBinarization::SubPixel);
  EXPECT_EQ(subPixelTiff->encoding, QvoEncoding::Tiff);
}

// Owns the pixels and a record that points at them. A copied Image would keep a record pointing at
// the first one's pixels, so the tests build each in place.
struct Image {
  Bytes pixels;
  QvoImageBuffer record;
  Image(int w, int h, QvoImageFormat format, size_t capacity = 0) {
    const size_t bytes = size_t(w) * h * (format == QvoImageFormat::Grey ? 1 : 2);
    pixels.resize(std::max(capacity, bytes));
    for (size_t i = 0; i < bytes; ++i) pixels[i] = uint8_t(i * 7 % 251);
    record = {pixels.data(), uint32_t(pixels.size()), uint32_t(bytes), uint16_t(w), uint16_t(h), format};
  }
  Bytes Content() const { return Bytes(pixels.begin(), pixels.begin() + record.size); }
};

TEST(QvoConditioningRun, CropRotateAndInvertGiveTheExpectedPixels) {
  // 4 x 3: values 1..12 row by row.
  Image in(4, 3, QvoImageFormat::Grey), out(4, 3, QvoImageFormat::Grey);
  for (int i = 0; i < 12; ++i) in.pixels[size_t(i)] = uint8_t(i + 1);
  // Crop x 1, y 1, width 0 (to the edge), height 2; then a quarter turn clockwise and inversion.
  const Bytes block{0x00, 0x80, 0x00, 0x08, 0, 1, 0, 1, 0, 0, 0, 2, 0x03, 0x01, 0x09, 0x01};
  const QvoProcessResult r = QvoProcessImage(&in.record, block, &out.record, nullptr);
  // Crop into the spare, rotation back into the input.
  ASSERT_EQ(r, QvoProcessResult::InInput);
  EXPECT_EQ(in.record.width, 2);
  EXPECT_EQ(in.record.height, 3);
  // Cropped: 6 7 8 / 10 11 12. Turned: 10 6 / 11 7 / 12 8. Inverted.
  EXPECT_EQ(in.Content(), (Bytes{245, 249, 244, 248, 243, 247}));
}

TEST(QvoConditioningRun, StepsThatDoNotFitReportAndStop) {
  struct Case {
    Bytes block;
    uint32_t spare;
    Bytes report;
  };
  // Two spares are one byte short: the turn needs 640 * 48 = 30720 bytes and gets 30719, tag 0x04
  // needs 320 * 24 = 7680 and gets 7679. A lack of room is reason 12 without a tag, while a crop
  // starting right of the image names its tag.
  const std::vector<Case> cases{
      {{0x00, 0x80, 0x00, 0x08, 0x02, 0xBC, 0, 0, 0, 0, 0, 0}, 640 * 48, {11, 0x80}},  // x = 700
      {{0x00, 0x03, 0x01}, 640 * 48 - 1, {12}},
      {{0x00, 0x04, 0x01}, 320 * 24 - 1, {12}},
      {{0x00, 0x41, 0x02, 0x02, 0x42, 0x02, 0x00}, 640 * 48 * 3, {12}},  // sub-pixel codes need four bytes a pixel
  };
  for (const Case& c : cases) {
    Image in(640, 48, QvoImageFormat::Grey);
    Bytes spare(c.spare);
    QvoImageBuffer out{spare.data(), c.spare, 0, 0, 0, QvoImageFormat::Grey};
    Reply reply;
    EXPECT_EQ(QvoProcessImage(&in.record, c.block, &out, &reply.buffer), QvoProcessResult::Error);
    EXPECT_EQ(reply.Report(), c.report);
  }
  // A YUV frame made grey into a spare too small.
  Image yuv(64, 8, QvoImageFormat::Yuyv);
  Bytes spare(64 * 8 - 1);
  QvoImageBuffer out{spare.data(), uint32_t(spare.size()), 0, 0, 0, QvoImageFormat::Grey};
  Reply reply;
  EXPECT_EQ(QvoProcessImage(&yuv.record, Bytes{0x00, 0x0A, 0x01}, &out, &reply.buffer), QvoProcessResult::Error);
  EXPECT_EQ(reply.Report(), Bytes{12});
}

TEST(QvoConditioningRun, LaterStepsWorkOnTheSmoothedImage) {
  Image a(64, 32, QvoImageFormat::Grey), spareA(64, 32, QvoImageFormat::Grey);
  Image b(64, 32, QvoImageFormat::Grey), spareB(64, 32, QvoImageFormat::Grey);
  // Smoothing alone, then inverting by hand, equals smoothing and inverting in one run.
  auto r = QvoProcessImage(&a.record, Bytes{0x00, 0x05, 0x06}, &spareA.record, nullptr);
  ASSERT_EQ(r, QvoProcessResult::InOutput);
  for (size_t i = 0; i < spareA.record.size; ++i) spareA.pixels[i] = uint8_t(255 - spareA.pixels[i]);
  r = QvoProcessImage(&b.record, Bytes{0x00, 0x05, 0x06, 0x09, 0x01}, &spareB.record, nullptr);
  ASSERT_EQ(r, QvoProcessResult::InOutput);
  EXPECT_EQ(spareA.Content(), spareB.Content());
  EXPECT_NE(spareB.Content(), Image(64, 32, QvoImageFormat::Grey).Content());  // smoothing changed something
}

struct Jpeg {
  int width = 0, height = 0, components = 0;
};
Jpeg ReadJpeg(const uint8_t* data, size_t size) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  Jpeg jpeg;
  if (jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK) {
    jpeg_start_decompress(&cinfo);
    jpeg = {int(cinfo.output_width), int(cinfo.output_height), cinfo.output_components};
    std::vector<uint8_t> row(size_t(jpeg.width) * size_t(jpeg.components));
    // jpeg_finish_decompress raises an error if scanlines are left unread, so the rows are read to
    // the end although their content isn't kept.
    while (cinfo.output_scanline < cinfo.output_height) {
      JSAMPROW p = row.data();
      jpeg_read_scanlines(&cinfo, &p, 1);
    }
    jpeg_finish_decompress(&cinfo);
  }
  jpeg_destroy_decompress(&cinfo);
  return jpeg;
}

struct Tiff {
  uint32_t width = 0, height = 0;
  uint16_t compression = 0;
  uint32_t blackPixels = 0;
};
Tiff ReadTiff(const uint8_t* data, size_t size) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("qvo_pipeline_" + std::to_string(getpid()) + ".tif");
  // The unnamed stream is closed at the end of this statement, so the data is written out before
  // TIFFOpen reads it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
  Tiff tiff;
  TIFFSetErrorHandler(nullptr);
  if (TIFF* t = TIFFOpen(path.c_str(), "r")) {
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &tiff.width);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &tiff.height);
    TIFFGetField(t, TIFFTAG_COMPRESSION, &tiff.compression);
    uint16_t photometric = 0;
    TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric);
    std::vector<uint8_t> row(size_t(TIFFScanlineSize(t)));
    for (uint32_t y = 0; y < tiff.height; ++y) {
      if (TIFFReadScanline(t, row.data(), y) < 0) break;
      for (uint32_t x = 0; x < tiff.width; ++x) {
        // Pixels are packed eight to a byte, highest bit first: x = 10 is the mask 0x20 in byte 1.
        const bool set = row[x / 8] & (0x80 >> (x % 8));
        // With MINISWHITE a set bit is black, otherwise a clear one, so comparing the two flags
        // counts dark pixels in either case.
        tiff.blackPixels += set == (photometric == PHOTOMETRIC_MINISWHITE);
      }
    }
    TIFFClose(t);
  }
  std::filesystem::remove(path);
  return tiff;
}

TEST(QvoConditioningFiles, JpegIsCutToWholeBlocksAndReadsBack) {
  for (QvoImageFormat format : {QvoImageFormat::Grey, QvoImageFormat::Yuyv}) {
    Image in(641, 481, format), out(641, 481, format);
    const QvoProcessResult r = QvoProcessImage(&in.record, Bytes{0x00, 0x42, 0x01, 0x3C}, &out.record, nullptr);
    // The file may lie in either image. On Error this picks the output, which does no harm because
    // the record isn't read until the assertion below has passed.
    const QvoImageBuffer& file = r == QvoProcessResult::InInput ? in.record : out.record;
    ASSERT_NE(r, QvoProcessResult::Error);
    EXPECT_EQ(file.format, QvoImageFormat::Jpeg);
    EXPECT_EQ(file.width, 640);
    EXPECT_EQ(file.height, 480);
    const Jpeg jpeg = ReadJpeg(file.data, file.size);
    EXPECT_EQ(jpeg.width, 640);
    EXPECT_EQ(jpeg.height, 480);
    EXPECT_EQ(jpeg.components, format == QvoImageFormat::Grey ? 1 : 3);
  }
}

TEST(QvoConditioningFiles, BinarisedTiffReadsBackWithItsDarkPixels) {
  for (bool subPixel : {false, true}) {
    const int w = 64, h = 40;
    Image in(w, h, QvoImageFormat::Grey, size_t(4 * w * h)), out(w, h, QvoImageFormat::Grey, size_t(4 * w * h));
    // A dark square of 20 x 10 on light paper.
    std::fill(in.pixels.begin(), in.pixels.end(), 230);
    for (int y = 10; y < 20; ++y)
      for (int x = 8; x < 28; ++x) in.pixels[size_t(y) * w + x] = 20;
    const Bytes block{0x00, 0x41, uint8_t(subPixel ? 2 : 1), 0x02, 0x42, 0x02, 0x00};
    const QvoProcessResult r = QvoProcessImage(&in.record, block, &out.record, nullptr);
    ASSERT_NE(r, QvoProcessResult::Error);
    const QvoImageBuffer& file = r == QvoProcessResult::InInput ? in.record : out.record;
    EXPECT_EQ(file.format, QvoImageFormat::Tiff);
    const Tiff tiff = ReadTiff(file.data, file.size);
    const uint32_t scale = subPixel ? 2 : 1;
    EXPECT_EQ(tiff.width, w * scale);
    EXPECT_EQ(tiff.height, h * scale);
    EXPECT_EQ(tiff.compression, COMPRESSION_CCITTFAX4);
    // The square covers 20 * 10 = 200 pixels, and 200 * 2 * 2 = 800 at twice the scale. The margin
    // of 60 grows likewise, to 240, and leaves room for the edges to shift.
    EXPECT_NEAR(double(tiff.blackPixels), 200.0 * scale * scale, 60.0 * scale * scale);
  }
}

TEST(QvoConditioningRun, RandomBlocksNeverReachBeyondTheImages) {
  // A fixed seed makes the rounds repeat exactly, so a failure can be run again. The unsigned
  // product wraps by definition, and the shift keeps the upper 16 bits, which vary better than the
  // lower ones.
  uint32_t seed = 2024;
  const auto next = [&] { return (seed = seed * 1103515245 + 12345) >> 16; };
  for (int round = 0; round < 400; ++round) {
    Bytes block{0x00};
    const int length = int(next() % 12);
    for (int i = 0; i < length; ++i) {
      // Mostly known tags with small values, so that the steps themselves run.
      const uint8_t tags[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x3F, 0x40, 0x41, 0x42, 0x80};
      // About one tag in eight is an arbitrary byte. Values stay from 0 to 5, and a tag that takes
      // more than one value byte reads on into the next pair, which gives cut and misread blocks
      // as well.
      block.push_back(next() % 8 == 0 ? uint8_t(next()) : tags[next() % std::size(tags)]);
      block.push_back(uint8_t(next() % 6));
    }
    const QvoImageFormat format = next() % 3 == 0 ? QvoImageFormat::Yuyv : QvoImageFormat::Grey;
    const int w = 1 + int(next() % 40), h = 1 + int(next() % 30);
    // The requested capacity runs from 0 to 8 * w * h, but Image raises it to at least the
    // picture's own size.
    Image in(w, h, format), out(w, h, format, size_t(next() % (8 * w * h + 1)));
    Reply reply;
    const QvoProcessResult r = QvoProcessImage(&in.record, block, &out.record, &reply.buffer);
    // A failed run is checked on the input record, whose size must stay within its capacity just
    // as after a success.
    const QvoImageBuffer& result = r == QvoProcessResult::InOutput ? out.record : in.record;
    EXPECT_LE(result.size, result.capacity);
  }
}

TEST(QvoConditioningCall, InPlaceAndIntoAnOutputImage) {
  auto engine = std::make_unique<QvoEngine>();
  // In place: the result goes back into the input.
  Image in(8, 4, QvoImageFormat::Grey);
  const Bytes original = in.Content();
  EXPECT_EQ(ImageConditioning(*engine, &in.record, Bytes{0x00, 0x03, 0x01}, nullptr, nullptr), 0u);
  EXPECT_EQ(in.record.width, 4);
  EXPECT_EQ(in.record.height, 8);
  EXPECT_EQ(in.Content()[0], original[3 * 8]);  // the bottom-left pixel is now top-left
  // Into an output: the input stays as it was.
  Image source(8, 4, QvoImageFormat::Grey), target(8, 4, QvoImageFormat::Grey);
  const Bytes before = source.Content();
  EXPECT_EQ(ImageConditioning(*engine, &source.record, Bytes{0x00, 0x09, 0x01}, &target.record, nullptr), 0u);
  EXPECT_EQ(source.Content(), before);
  EXPECT_EQ(target.Content()[0], 255 - before[0]);
  // An output too small for the result is reported, not left silently empty.
  Bytes small(10);
  QvoImageBuffer tooSmall{small.data(), 10, 0, 0, 0, QvoImageFormat::Grey};
  Reply reply;
  // The call still returns 0 here: the lack of room shows as reason 12 in the events and as a size
  // left at 0.
  EXPECT_EQ(ImageConditioning(*engine, &source.record, Bytes{0x00, 0x09, 0x01}, &tooSmall, &reply.buffer), 0u);
  EXPECT_EQ(reply.Report(), Bytes{12});
  EXPECT_EQ(tooSmall.size, 0u);
}

TEST(QvoConditioningCall, ArgumentChecks) {
  auto engine = std::make_unique<QvoEngine>();
  Image image(8, 8, QvoImageFormat::Grey);
  Reply reply;
  EXPECT_EQ(ImageConditioning(*engine, nullptr, Bytes{0x00, 0x05, 0x0A}, nullptr, &reply.buffer), 0u);
  EXPECT_EQ(reply.Report(), (Bytes{11, 5}));
  EXPECT_EQ(ImageConditioning(*engine, nullptr, Bytes{0x00}, &image.record, nullptr), 1u);
  QvoImageBuffer jpeg = image.record;
  jpeg.format = QvoImageFormat::Jpeg;
  EXPECT_EQ(ImageConditioning(*engine, &jpeg, Bytes{0x00}, nullptr, nullptr), 1u);
  EXPECT_EQ(QvoProcessImage(&image.record, Bytes{0x00}, nullptr, nullptr), QvoProcessResult::OneImageOnly);
  // A caller's temporary buffer too small for the result.
  Bytes temporary(10);
  engine->api.temporaryImage = temporary;
  // Inverting 8 x 8 grey pixels gives a result of 64 bytes. A temporary buffer of 10 makes the
  // call return 4, unlike an output image that is too small, which returns 0 and reports.
  EXPECT_EQ(ImageConditioning(*engine, &image.record, Bytes{0x00, 0x09, 0x01}, nullptr, nullptr), 4u);
}

}  // namespace
}  // namespace kestro::qvo
