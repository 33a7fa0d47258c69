// A capture area beside a Code 128 symbol, through the whole decode call and the capture retrieval.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../protocol/library.h"
#include "decoders/qvo/api/extended.h"
#include "decoders/qvo/api/interface.h"
#include "decoders/qvo/capture/context.h"
#include "support/frames.h"

namespace kestro::qvo {
namespace {

constexpr uint8_t kWrite = 65;
constexpr uint8_t kRules = 'v';

struct CaptureCall : ::testing::Test {
  FileRoot root;
  std::unique_ptr<QvoEngine> engine = std::make_unique<QvoEngine>(root.Path());
  std::vector<uint8_t> output = std::vector<uint8_t>(4056);
  std::vector<uint8_t> eventBytes = std::vector<uint8_t>(512);
  QvoDecodeEvents events{.area = {.capacity = 512, .data = eventBytes.data()}};

  void SetUp() override {
    uint8_t restored = 0;
    ASSERT_EQ(Initialize(*engine, kConfigPath.data(), &restored), 0u);
  }
  void TearDown() override { Deinitialize(*engine); }
  void Set(Bytes entry) {
    entry.insert(entry.begin(), kRules);
    ASSERT_EQ(Send(engine->protocol, kWrite, entry).reply, Bytes{0x00}) << testing::PrintToString(entry);
  }
  // Rule 0: a box half a symbol length wide and 0.3 high, its centre 0.6 lengths below the symbol's first side,
  // copied as it stands (an image string of no steps).
  void BoxBelowRule(int offsetTenths) {
    Set({0x40, 1});
    Set({0x94, 0, 10});  // unit: tenths of the symbol length
    Set({0x98, 0, 10});
    Set({0x8C, 0, 5});
    Set({0x90, 0, 3});
    Set({0x88, 0, uint8_t(offsetTenths)});
    Set({0xC4, 0x00, 0x01, 0x00});
  }
  uint16_t Decode(const Image& frame) {
    QvoDecodeInput input{.pixels = frame.Pixels().data(), .width = 640, .height = 480};
    uint8_t session = 1;
    return DecodeBuffer(*engine, &input, output, &events, &session);
  }
};

Image SymbolWithMarkBelow() {
  const Shot shot{.moduleSize = 2, .centre = {320, 200}};
  Image frame = BlankFrame(shot);
  Paint(frame, Encode({BARCODE_CODE128, "Hello-123"}), shot);
  // The mark: a dark square well below the symbol.
  for (int y = 330; y < 360; ++y)
    for (int x = 305; x < 335; ++x) frame.At(x, y) = 30;
  Develop(frame, shot);
  return frame;
}

TEST_F(CaptureCall, TheBoxBesideASymbolIsHandedOutOnce) {
  BoxBelowRule(6);
  const Image frame = SymbolWithMarkBelow();
  ASSERT_EQ(Decode(frame), 0);
  const QvoResultBlock block(output);
  ASSERT_EQ(block.Present(), 1u);
  EXPECT_EQ(std::string(block.Data().begin(), block.Data().end()), "Hello-123");

  // Half of a symbol of about 270 pixels by three tenths, grown to whole blocks of 8.
  const QvoCaptureInfo info = QvoCaptureInfoOf(*engine, QvoCaptureKind::Signature);
  EXPECT_EQ(info.width % 8, 0);
  EXPECT_NEAR(info.width, 136, 8);
  EXPECT_NEAR(info.height, 88, 8);
  std::vector<uint8_t> out(200000);
  uint32_t written = 0;
  ASSERT_EQ(ImageDataRead(*engine, Bytes{2}, out, &written), 0u);
  ASSERT_EQ(written, kQvoCaptureHeaderSize + uint32_t(info.width) * info.height);
  // The image behind the header holds the mark in its middle and paper at its corners.
  const std::span<const uint8_t> image = std::span(out).subspan(kQvoCaptureHeaderSize, written - kQvoCaptureHeaderSize);
  int darkest = 255, brightest = 0;
  for (uint8_t v : image) darkest = std::min<int>(darkest, v), brightest = std::max<int>(brightest, v);
  int dark = 0;
  for (uint8_t v : image) dark += v < 100;
  EXPECT_NEAR(dark, 30 * 30, 150);  // the whole mark, and no bar of the symbol
  EXPECT_LT(darkest, 80);
  EXPECT_GT(brightest, 180);
  // Once only.
  written = 0;
  EXPECT_EQ(ImageDataRead(*engine, Bytes{2}, out, &written), 0u);
  EXPECT_EQ(written, 0u);
}

// With good-read dumps on, a delivered capture is kept in its own files beside the frame it came from.
TEST_F(CaptureCall, ADeliveredCaptureIsDumpedInItsOwnFiles) {
  ASSERT_EQ(Send(engine->protocol, 66, {' ', 0x43, 1}).reply, Bytes{0x00});
  BoxBelowRule(6);
  ASSERT_EQ(Decode(SymbolWithMarkBelow()), 0);
  ASSERT_EQ(QvoResultBlock(output).Present(), 1u);
  const auto dumped = [&](const char* name) { return root.Path() / "tmp" / name; };
  const auto frameDump = std::filesystem::file_size(dumped("GRImg.pgm"));
  std::vector<uint8_t> out(200000);
  uint32_t written = 0;
  ASSERT_EQ(ImageDataRead(*engine, Bytes{2}, out, &written), 0u);
  ASSERT_GT(written, kQvoCaptureHeaderSize);
  const QvoCaptureInfo info{.width = uint16_t(out[12] << 8 | out[13]), .height = uint16_t(out[14] << 8 | out[15])};
  EXPECT_EQ(std::filesystem::file_size(dumped("GRImg.pgm")), frameDump);  // the frame's dump is kept
  EXPECT_EQ(std::filesystem::file_size(dumped("GRScHeader.bin")), kQvoCaptureHeaderSize);
  const std::string pgmHead = "P5\n" + std::to_string(info.width) + " " + std::to_string(info.height) + "\n255\n";
  EXPECT_EQ(std::filesystem::file_size(dumped("GRScImage.pgm")), pgmHead.size() + written - kQvoCaptureHeaderSize);
}

// A frame too large to decode as it is: the capture summary gives the capture's size in the frame as it was given.
TEST_F(CaptureCall, TheSummaryOfALargeFrameGivesTheCapturesFullSize) {
  BoxBelowRule(6);
  const Image small = SymbolWithMarkBelow();
  constexpr int kScale = 3;  // 1920 x 1440, decoded at half size
  std::vector<uint8_t> large(size_t(640 * kScale) * 480 * kScale);
  for (int y = 0; y < 480 * kScale; ++y)
    for (int x = 0; x < 640 * kScale; ++x)
      large[size_t(y) * 640 * kScale + size_t(x)] = small.Pixels()[size_t(y / kScale) * 640 + size_t(x / kScale)];
  const QvoItemImage image{.width = 640 * kScale, .height = 480 * kScale, .format = 0, .pixels = large.data()};
  const QvoDecodeParamItem item{.tag = item_tag::kImageDescriptor, .value = &image};
  uint8_t session = 1;
  ASSERT_EQ(DecodeBufferEx(*engine, &session, output, nullptr, &item, nullptr), 0);
  ASSERT_EQ(QvoResultBlock(output).Present(), 1u);
  const QvoCaptureInfo info = QvoCaptureInfoOf(*engine, QvoCaptureKind::Signature);
  ASSERT_GT(info.width, 0);
  EXPECT_EQ(engine->api.capture.width, info.width);
  EXPECT_EQ(engine->api.capture.height, info.height);
}

TEST_F(CaptureCall, ABoxOutsideTheFrameWithholdsTheData) {
  BoxBelowRule(12);  // 1.2 symbol lengths below: the box crosses the lower edge of the frame
  const Image frame = SymbolWithMarkBelow();
  ASSERT_EQ(Decode(frame), 0);
  const QvoResultBlock block(output);
  EXPECT_EQ(block.Present(), 0u);
  // The capture status event of rule 0: class 6 with the way the area leaves the field of view (down, or "cannot
  // fit" once results read in both directions have seen it leave on both sides).
  const Bytes status{0x50, 0xC1, 0x00, 0x03, 0x00, 6};
  const auto at = std::search(eventBytes.begin(), eventBytes.end(), status.begin(), status.end());
  ASSERT_NE(at, eventBytes.end());
  EXPECT_TRUE(at[6] == 4 || at[6] == 8 || at[6] == 32) << int(at[6]);
  std::vector<uint8_t> out(200000);
  uint32_t written = 0;
  EXPECT_EQ(ImageDataRead(*engine, Bytes{2}, out, &written), 0u);
  EXPECT_EQ(written, 0u);
}

// An upright block of bars inside a frame of straight lines, on a page of 640 x 480, with a small mark in its top
// left corner.
Image BarBlock(int x0, int y0, int x1, int y1) {
  Image image(640, 480, 210);
  const auto fill = [&](int ax, int ay, int bx, int by) {
    for (int y = ay; y < by; ++y)
      for (int x = ax; x < bx; ++x) image.At(x, y) = 30;
  };
  constexpr int kLine = 3;
  fill(x0, y0, x1, y0 + kLine);
  fill(x0, y1 - kLine, x1, y1);
  fill(x0, y0, x0 + kLine, y1);
  fill(x1 - kLine, y0, x1, y1);
  for (int x = x0 + 12; x + 4 < x1 - 8; x += 10) fill(x, y0 + 10, x + 4, y1 - 10);
  fill(x0 + 5, y0 + 5, x0 + 10, y0 + 8);
  return image;
}

// With the locator on before the scan lines, a block of bars is reported as a region found and handed out, rectified
// upright, once; a block below the size setting is reported as too small.
TEST_F(CaptureCall, TheLocatedRegionIsCapturedOnce) {
  const auto locator = [&](Bytes entry) {
    entry.insert(entry.begin(), uint8_t('w'));
    ASSERT_EQ(Send(engine->protocol, kWrite, entry).reply, Bytes{0x00});
  };
  locator({0x40, 2});
  locator({0xC0, 0x00, 0x01, 0x00});  // no conditioning steps

  ASSERT_EQ(Decode(BarBlock(120, 120, 520, 360)), 0);
  const QvoResultBlock block(output);
  EXPECT_EQ(block.Present(), 0u);
  EXPECT_EQ(block.Status(), 1u);  // a region was found
  std::vector<uint8_t> out(300000);
  uint32_t written = 0;
  ASSERT_EQ(ImageDataRead(*engine, Bytes{3}, out, &written), 0u);
  ASSERT_GT(written, kQvoCaptureHeaderSize);
  const int width = out[12] << 8 | out[13], height = out[14] << 8 | out[15];
  EXPECT_NEAR(width, 408, 16);
  EXPECT_NEAR(height, 248, 16);
  ASSERT_EQ(written, kQvoCaptureHeaderSize + uint32_t(width * height));
  // The middle row crosses all 38 bars (and the frame's sides, unless the region ends at their inner edges).
  const uint8_t* image = out.data() + kQvoCaptureHeaderSize;
  const uint8_t* row = image + size_t(height / 2) * width;
  int runs = 0;
  for (int x = 1; x < width; ++x) runs += row[x] < 120 && row[x - 1] >= 120;
  EXPECT_GE(runs, 38);
  EXPECT_LE(runs, 40);
  // As seen, not mirrored: the mark lies at the top left.
  EXPECT_LT(image[6 * width + 5], 120);
  EXPECT_GT(image[6 * width + width - 6], 150);
  EXPECT_GT(image[(height - 7) * width + 5], 150);
  written = 0;
  EXPECT_EQ(ImageDataRead(*engine, Bytes{3}, out, &written), 0u);
  EXPECT_EQ(written, 0u);

  // From a YUYV frame the region comes out in YUYV, its chroma kept.
  const Image grey = BarBlock(120, 120, 520, 360);
  std::vector<uint8_t> yuyv(size_t(640) * 480 * 2);
  for (size_t i = 0; i < grey.Pixels().size(); ++i) {
    yuyv[2 * i] = grey.Pixels()[i];
    yuyv[2 * i + 1] = i % 2 == 0 ? 100 : 160;  // U, V
  }
  QvoDecodeInput input{.pixels = yuyv.data(), .width = 640, .height = 480, .format = QvoInputFormat::Yuyv};
  uint8_t session = 1;
  ASSERT_EQ(DecodeBuffer(*engine, &input, output, &events, &session), 0);
  ASSERT_EQ(ImageDataRead(*engine, Bytes{3}, out, &written), 0u);
  EXPECT_EQ(out[18], 3);  // YUYV
  const int yuvWidth = out[12] << 8 | out[13], yuvHeight = out[14] << 8 | out[15];
  ASSERT_EQ(written, kQvoCaptureHeaderSize + uint32_t(2 * yuvWidth * yuvHeight));
  EXPECT_EQ(out[kQvoCaptureHeaderSize + 1], 100);
  EXPECT_EQ(out[kQvoCaptureHeaderSize + 3], 160);

  // Too small: the image capture status event with class 4, and nothing to hand out.
  std::fill(eventBytes.begin(), eventBytes.end(), 0);
  ASSERT_EQ(Decode(BarBlock(250, 200, 390, 280)), 0);
  EXPECT_EQ(QvoResultBlock(output).Status(), 0u);
  const Bytes tooSmall{0x50, 0xC3, 0x00, 0x02, 0x00, 4};
  EXPECT_NE(std::search(eventBytes.begin(), eventBytes.end(), tooSmall.begin(), tooSmall.end()), eventBytes.end());
  EXPECT_EQ(ImageDataRead(*engine, Bytes{3}, out, &written), 0u);
  EXPECT_EQ(written, 0u);
}

// A rule of the located kind that takes its region from the decoded symbol: the symbol's perspective carried out to
// the border of the frame, rectified, handed out as the signature capture.
TEST_F(CaptureCall, ARuleTakesTheFrameAroundTheSymbolThroughItsCorners) {
  Set({0x40, 4});                 // rule 0: the region from the result's corners
  Set({0x60, 1});                 // rectified
  Set({0xC4, 0x00, 0x01, 0x00});  // no conditioning steps
  ASSERT_EQ(Decode(SymbolWithMarkBelow()), 0);
  const QvoResultBlock block(output);
  ASSERT_EQ(block.Present(), 1u);
  const QvoCaptureInfo info = QvoCaptureInfoOf(*engine, QvoCaptureKind::Signature);
  EXPECT_EQ(info.width % 8, 0);
  EXPECT_EQ(info.height % 8, 0);
  EXPECT_NEAR(info.width, 640, 16);
  EXPECT_NEAR(info.height, 480, 16);
  std::vector<uint8_t> out(400000);
  uint32_t written = 0;
  ASSERT_EQ(ImageDataRead(*engine, Bytes{2}, out, &written), 0u);
  EXPECT_EQ(written, kQvoCaptureHeaderSize + uint32_t(info.width) * info.height);
}

// With the locator after the scan lines, a zint Code 128 printed in its box reads, and the region of its bars comes
// out as the image capture, upright.
TEST_F(CaptureCall, ASymbolInItsBoxReadsAndIsCapturedUpright) {
  const auto locator = [&](Bytes entry) {
    entry.insert(entry.begin(), uint8_t('w'));
    ASSERT_EQ(Send(engine->protocol, kWrite, entry).reply, Bytes{0x00});
  };
  locator({0x40, 1});
  locator({0xC0, 0x00, 0x01, 0x00});  // no conditioning steps
  SetupStore(engine->protocol, 'w')[64] = 0;
  const Artwork art = Encode({.symbology = BARCODE_CODE128,
                              .data = "Locate-42",
                              .outputOptions = BARCODE_BOX,
                              .height = 40,
                              .borderWidth = 2,
                              .whitespaceWidth = 10});
  constexpr int kBars = 11 * 3 + 4;  // start, nine data characters and the check character, then the stop
  for (const double angle : {0.0, 8.0}) {
    const Shot shot{.moduleSize = 2, .angle = angle};
    ASSERT_EQ(Decode(Photograph(art, shot)), 0);
    const QvoResultBlock block(output);
    ASSERT_EQ(block.Present(), 1u) << angle;
    EXPECT_EQ(std::string(block.Data().begin(), block.Data().end()), "Locate-42");

    std::vector<uint8_t> out(300000);
    uint32_t written = 0;
    ASSERT_EQ(ImageDataRead(*engine, Bytes{3}, out, &written), 0u);
    ASSERT_GT(written, kQvoCaptureHeaderSize) << angle;
    const int width = out[12] << 8 | out[13], height = out[14] << 8 | out[15];
    ASSERT_EQ(written, kQvoCaptureHeaderSize + uint32_t(width * height));
    // At least the 134 modules of the bars, at most the box around them (10 modules of white space and 2 of border
    // on each side); 2 pixels a module, grown to whole blocks of 8.
    EXPECT_GE(width, 2 * 134 - 8) << angle;
    EXPECT_LE(width, 2 * (134 + 24) + 16) << angle;
    EXPECT_NEAR(height, 2 * (40 + 4), 16) << angle;
    // Upright: rows a third and two thirds down cross every bar, and their first bar starts in the same column.
    const uint8_t* image = out.data() + kQvoCaptureHeaderSize;
    std::array<int, 2> first{};
    for (int k = 0; k < 2; ++k) {
      const uint8_t* row = image + size_t(height * (k + 1) / 3) * width;
      int runs = 0;
      first[size_t(k)] = -1;
      for (int x = 1; x < width; ++x)
        if (row[x] < 120 && row[x - 1] >= 120) {
          ++runs;
          if (first[size_t(k)] < 0) first[size_t(k)] = x;
        }
      EXPECT_GE(runs, kBars - 1) << angle;
      EXPECT_LE(runs, kBars + 2) << angle;  // the box's sides, when the region reaches them
    }
    EXPECT_NEAR(first[0], first[1], 2) << angle;
  }
}

}  // namespace
}  // namespace kestro::qvo
