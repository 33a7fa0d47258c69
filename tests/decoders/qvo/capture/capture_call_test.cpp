// A capture area beside a Code 128 symbol, through the whole decode call and the capture retrieval.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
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

}  // namespace
}  // namespace kestro::qvo
