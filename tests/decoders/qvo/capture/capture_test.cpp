#include <gtest/gtest.h>
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "../protocol/library.h"
#include "decoders/qvo/capture/capture_region.h"
#include "decoders/qvo/capture/capture_rules.h"
#include "decoders/qvo/capture/pipeline.h"
#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/linear/search/locator.h"
#include "decoders/qvo/protocol/command_list.h"
#include "decoders/qvo/result/utilities.h"

namespace kestro::qvo {
namespace {

constexpr uint8_t kWrite = 65, kRead = 64, kExecute = 66;
constexpr uint8_t kRules = 'v';
constexpr uint8_t kQrCode = 41, kCode128 = 23;

// An engine with its settings library started, a 640 x 480 frame and a work buffer.
struct CaptureFixture : ::testing::Test {
  FileRoot root;
  std::unique_ptr<QvoEngine> engine = std::make_unique<QvoEngine>(root.Path());
  std::vector<uint8_t> frame = std::vector<uint8_t>(640 * 480);
  std::vector<uint8_t> work = std::vector<uint8_t>(4 << 20);

  void SetUp() override {
    bool restored = false;
    ASSERT_EQ(QvoProtocolInit(engine->protocol, kConfigPath, true, restored), 0);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(60 + (i % 640) / 4);
    engine->image.fullPixels = engine->image.workPixels = frame.data();
    engine->image.fullWidth = engine->image.workWidth = 640;
    engine->image.fullHeight = engine->image.workHeight = 480;
    engine->work.buffer = work;
  }
  uint8_t Write(Bytes entry) {
    entry.insert(entry.begin(), kRules);
    const Answer a = Send(engine->protocol, kWrite, entry);
    return a.reply.empty() ? 0xEE : a.reply[0];
  }
  void Word(uint8_t code, int value) { ASSERT_EQ(Write({code, uint8_t(value >> 8), uint8_t(value)}), 0); }
  // A decoded square symbol with its corners in result order: 0, 1 along the top, 2, 3 along the bottom.
  void Result(uint8_t symbology, QvoPoint topLeft, int side) {
    QvoSymbolResult& r = engine->result;
    r = {};
    r.symbology = symbology;
    r.kind = QvoResultKind::Decoded;
    r.dataForm = QvoDataForm::Text;
    static uint8_t text[] = "ABC123";
    r.data = text;
    r.dataLength = 6;
    const auto at = [&](int dx, int dy) { return QvoResultPoint{uint16_t(topLeft.x + dx), uint16_t(topLeft.y + dy)}; };
    r.geometry.corners = {at(0, 0), at(side, 0), at(0, side), at(side, side)};
  }
  // Rule 0 places an area of one symbol length, offset by `offset` lengths along the symbol.
  void BesideRule(int offsetLengths) {
    ASSERT_EQ(Write({0x40, 1}), 0);
    Word(0x94, 1);  // unit
    Word(0x98, 1);  // symbol height
    Word(0x8C, 1);  // width
    Word(0x90, 1);  // height
    Word(0x84, offsetLengths);
  }
  const QvoCaptureStatus& Status() const { return engine->signatureCapture; }
};

TEST_F(CaptureFixture, RulesHaveTheirDefaultsAndRefuseBadImageStrings) {
  EXPECT_FALSE(QvoImageRegionsEnabled(*engine));
  const QvoCaptureRule rule = QvoReadCaptureRule(engine->protocol, 3);
  EXPECT_EQ(rule.quality, 50);
  EXPECT_EQ(rule.snapping, 3);
  EXPECT_EQ(std::vector<uint8_t>(rule.Parameters().begin(), rule.Parameters().end()), (Bytes{0x00, 0x42, 0x01, 0x3C}));
  EXPECT_EQ(Send(engine->protocol, kRead, {kRules, 0xC5}).reply,
            (Bytes{kRules, 0xC5, 0x00, 0x04, 0x00, 0x42, 0x01, 0x3C}));

  // A string the pipeline refuses: status 0xC0 and the pipeline's report in the reply.
  const Answer refused = Send(engine->protocol, kWrite, {kRules, 0xC4, 0x00, 0x03, 0x00, 0x05, 0x0A});
  ASSERT_FALSE(refused.reply.empty());
  EXPECT_EQ(refused.reply[0], 0xC0);
  const Bytes report{0x20, 0xC1, 0x00, 0x02, 11, 5};
  EXPECT_NE(std::search(refused.reply.begin(), refused.reply.end(), report.begin(), report.end()), refused.reply.end());
  EXPECT_EQ(QvoReadCaptureRule(engine->protocol, 0).parametersLength, 4);
  EXPECT_EQ(Write({0xC4, 0x00, 0x04, 0x00, 0x42, 0x02, 0x00}), 0);
  EXPECT_EQ(QvoReadCaptureRule(engine->protocol, 0).parameters[2], 0x02);

  EXPECT_EQ(Write({0x41, 5}), 0x83);
  EXPECT_EQ(Write({0x85, 0x80, 0x00}), 0x83);  // -32768
  EXPECT_EQ(Write({0x85, 0x80, 0x01}), 0x00);
  EXPECT_EQ(QvoReadCaptureRule(engine->protocol, 1).offsetX, -32767);
  EXPECT_EQ(Write({0x41, 1}), 0);
  EXPECT_TRUE(QvoImageRegionsEnabled(*engine));
}

TEST_F(CaptureFixture, TheResetActionRestoresOneRule) {
  ASSERT_EQ(Write({0x5D, 77}), 0);
  ASSERT_EQ(Write({0x5E, 77}), 0);
  EXPECT_EQ(Send(engine->protocol, kExecute, {0x40, 'B', 2}).reply, Bytes{0x00});
  EXPECT_EQ(QvoReadCaptureRule(engine->protocol, 1).quality, 77);
  EXPECT_EQ(QvoReadCaptureRule(engine->protocol, 2).quality, 50);
  EXPECT_EQ(Send(engine->protocol, kExecute, {0x40, 'B', 4}).reply[0], 0x83);
}

TEST_F(CaptureFixture, NoMatchingRuleKeepsEveryResult) {
  Result(kQrCode, {200, 200}, 100);
  engine->signatureCapture.statusClass = 9;
  EXPECT_EQ(QvoResultCaptureRegion(*engine, 255, 0), 1);
  EXPECT_EQ(Status().statusClass, 0);  // the status is cleared on every call
  ASSERT_EQ(Write({0x40, 1}), 0);
  ASSERT_EQ(Write({0x44, kCode128}), 0);  // only Code 128
  EXPECT_EQ(QvoResultCaptureRegion(*engine, 255, 0), 1);
  EXPECT_EQ(Status().state, QvoCaptureStatus::State::None);
}

TEST_F(CaptureFixture, MovingBetweenOppositeEdgesIsReportedAsCannotFit) {
  BesideRule(3);
  Result(kQrCode, {300, 200}, 100);  // an area centred three lengths right of the symbol ends beyond x = 640
  EXPECT_EQ(QvoResultCaptureRegion(*engine, 255, 0), 0);
  EXPECT_EQ(Status().state, QvoCaptureStatus::State::Failed);
  EXPECT_EQ(Status().statusClass, 6);
  EXPECT_EQ(Status().statusDetail, 1);
  Word(0x84, -3);  // now beyond the left edge (x 0 is outside)
  EXPECT_EQ(QvoResultCaptureRegion(*engine, 255, 0), 0);
  EXPECT_EQ(Status().statusDetail, 2);
  Word(0x84, 3);
  EXPECT_EQ(QvoResultCaptureRegion(*engine, 255, 0), 0);
  EXPECT_EQ(Status().statusDetail, 32);
  EXPECT_EQ(QvoResultCaptureRegion(*engine, 255, 0), 0);
  EXPECT_EQ(Status().statusDetail, 1);  // the alternative is reported once
  // With reporting off nothing is reported, the capture still fails.
  ASSERT_EQ(Send(engine->protocol, kWrite, {'j', 'i', 0}).reply, Bytes{0x00});
  EXPECT_EQ(QvoResultCaptureRegion(*engine, 255, 0), 0);
  EXPECT_EQ(Status().statusPending, 0u);
}

TEST_F(CaptureFixture, RuleChecksReportWhyNoCaptureIsMade) {
  BesideRule(0);
  Result(kQrCode, {200, 200}, 100);
  EXPECT_EQ(QvoResultCaptureRegion(*engine, 254, 0), 0);
  EXPECT_EQ(Status().statusClass, 8);
  EXPECT_EQ(Status().statusDetail, 254);

  // A symbol whose corners are no rectangle.
  Result(kQrCode, {200, 200}, 100);
  engine->result.geometry.corners[3] = {380, 360};
  EXPECT_EQ(QvoResultCaptureRegion(*engine, 255, 0), 0);
  EXPECT_EQ(Status().statusClass, 1);
  EXPECT_EQ(Status().statusDetail, 1);

  // Scaled by the symbol's size word, 1200 x 1200 pixels is larger than any frame.
  Result(kQrCode, {200, 200}, 100);
  engine->result.geometry.lead = 1000;
  ASSERT_EQ(Write({0x60, 2}), 0);
  Word(0x94, 10);
  Word(0x8C, 12);
  Word(0x90, 12);
  EXPECT_EQ(QvoResultCaptureRegion(*engine, 255, 0), 0);
  EXPECT_EQ(Status().statusClass, 2);
  EXPECT_EQ(Status().statusDetail, 1);

  // A linear symbol without bars in the frame has no corners.
  ASSERT_EQ(Write({0x60, 0}), 0);
  BesideRule(0);
  Result(kCode128, {200, 200}, 100);
  EXPECT_EQ(QvoResultCaptureRegion(*engine, 255, 0), 0);
  EXPECT_EQ(Status().statusClass, 1);
  EXPECT_EQ(Status().statusDetail, 0);
}

struct JpegSize {
  int width = 0, height = 0;
};
JpegSize ReadJpegSize(std::span<const uint8_t> file) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
  JpegSize size;
  if (jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK) size = {int(cinfo.image_width), int(cinfo.image_height)};
  jpeg_destroy_decompress(&cinfo);
  return size;
}

TEST_F(CaptureFixture, APlacedAreaIsRenderedAsTheRulesJpegOnce) {
  BesideRule(2);
  Result(kQrCode, {100, 190}, 100);  // the area lies two lengths right: x 300 .. 400
  ASSERT_EQ(QvoResultCaptureRegion(*engine, 255, 0), 1);
  ASSERT_EQ(Status().state, QvoCaptureStatus::State::Ready);
  EXPECT_EQ(Status().statusPending, 0u);
  EXPECT_EQ(Status().controlBit0, 1u);
  const QvoCaptureRegion& region = QvoCaptureState(*engine).region;
  EXPECT_TRUE(region.valid);
  EXPECT_EQ(region.capture.Width() % 8, 0);
  EXPECT_NEAR(region.corners[0].x, 300, 2);
  EXPECT_NEAR(region.corners[1].x, 400, 2);

  QvoPrepareCapture(*engine);
  EXPECT_EQ(QvoSpecialModeGet(*engine), special_mode::kSignatureRegion);
  std::vector<uint8_t> out(200000);
  bool produced = false;
  const QvoCaptureInfo& descriptor = QvoCaptureState(*engine).signature;
  EXPECT_EQ(descriptor.width, region.outputWidth);
  std::vector<uint8_t> small(descriptor.size - 1);
  EXPECT_EQ(QvoGetSignatureImage(*engine, small, produced), 2u);
  EXPECT_FALSE(produced);
  ASSERT_EQ(QvoGetSignatureImage(*engine, out, produced), 0u);
  ASSERT_TRUE(produced);
  EXPECT_EQ(descriptor.format, uint8_t(QvoImageFormat::Jpeg));
  const JpegSize jpeg = ReadJpegSize(std::span(out).first(descriptor.size));
  EXPECT_EQ(jpeg.width, region.outputWidth / 8 * 8);
  EXPECT_EQ(jpeg.height, region.outputHeight / 8 * 8);
  QvoForgetCapture(*engine, QvoCaptureKind::Signature);
  EXPECT_EQ(QvoCaptureInfoOf(*engine, QvoCaptureKind::Signature).size, 0u);
}

TEST_F(CaptureFixture, SnappedSidesPlaceTheAreaFromTheSymbolsRealEdges) {
  // A dark square symbol whose decoder reported corners a few pixels off its edges.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) frame[size_t(y) * 640 + x] = x >= 100 && x < 200 && y >= 190 && y < 290 ? 30 : 220;
  BesideRule(2);
  Result(kQrCode, {100, 190}, 100);
  engine->result.geometry.corners = {QvoResultPoint{103, 187}, {203, 193}, {97, 287}, {198, 292}};
  ASSERT_EQ(QvoResultCaptureRegion(*engine, 255, 0), 1);
  const QvoCaptureRegion& snapped = QvoCaptureState(*engine).region;
  EXPECT_NEAR(snapped.corners[0].x, 300, 4);
  EXPECT_NEAR(snapped.corners[0].y, 190, 4);
  EXPECT_NEAR(snapped.corners[2].x, 400, 4);
  EXPECT_NEAR(snapped.corners[2].y, 290, 4);
  EXPECT_EQ(engine->image.workPixels, frame.data());  // the full image was the working image only meanwhile
}

TEST_F(CaptureFixture, ALocatedRegionOfAReducedFrameIsCopiedAtItsTrueSize) {
  // The caller's frame was 1280 x 960; the decode saw it halved.
  std::vector<uint8_t> source(1280 * 960);
  for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i % 251);
  engine->image.sourcePixels = source.data();
  engine->image.sourceWidth = 1280;
  engine->image.sourceHeight = 960;
  engine->work.subsamplingLevel = 1;
  engine->imageCapture.state = QvoCaptureStatus::State::Ready;
  engine->imageCapture.width = 200;
  engine->imageCapture.height = 100;
  QvoLocatorState& located = QvoLinear(*engine).locator.state;
  located.quad = {QvoPoint{10, 20}, {210, 20}, {210, 120}, {10, 120}};
  located.left = 10;
  located.bottom = 120;
  QvoPrepareCapture(*engine);
  EXPECT_EQ(engine->image.fullWidth, 1280);
  EXPECT_EQ(located.quad[2], (QvoPoint{420, 240}));
  EXPECT_EQ(located.left, 20);
  EXPECT_EQ(located.bottom, 240);
  const QvoCaptureInfo info = QvoCaptureInfoOf(*engine, QvoCaptureKind::Image);
  EXPECT_EQ(info.width, 400);
  EXPECT_EQ(info.size, 400u * 200u);
  EXPECT_EQ(engine->imageCapture.frameCopy, work.data());
  EXPECT_TRUE(std::equal(source.begin(), source.end(), work.begin()));  // the unreduced frame, whole
  EXPECT_EQ(QvoSpecialModeGet(*engine), special_mode::kImageRegion);
}

TEST(QvoCaptureGeometry, DirectionClassesAndSideOrder) {
  struct Case {
    QvoPoint to;
    int expected;
  };
  for (const Case& c : {Case{{100, 0}, 1}, Case{{-100, 0}, 2}, Case{{0, -100}, 3}, Case{{0, 100}, 4},
                        Case{{100, 70}, 1}, Case{{100, 80}, 4}, Case{{-100, -80}, 3}})
    EXPECT_EQ(QvoDirectionClass({0, 0}, c.to, 640, 480), c.expected) << c.to.x << "," << c.to.y;
  QvoPoint a{0, 0}, b{1, 1}, c{2, 2}, d{3, 3};
  QvoOrderSideMidpoints(a, b, c, d, 3);
  using Four = std::array<QvoPoint, 4>;
  EXPECT_EQ((Four{a, b, c, d}), (Four{{{3, 3}, {2, 2}, {0, 0}, {1, 1}}}));
  QvoOrderSideMidpoints(a, b, c, d, 4);
  EXPECT_EQ((Four{a, b, c, d}), (Four{{{0, 0}, {1, 1}, {2, 2}, {3, 3}}}));
}

TEST(QvoCaptureGeometry, SharpnessNeedsContrastAndEdges) {
  const int w = 200, h = 120;
  std::vector<uint8_t> sharp(size_t(w) * h), soft(size_t(w) * h), flat(size_t(w) * h, 128);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      sharp[size_t(y) * w + x] = ((x / 6) + (y / 6)) % 2 ? 230 : 20;
      soft[size_t(y) * w + x] = uint8_t(125 + 100 * std::sin(x / 9.0) * std::sin(y / 9.0));
    }
  const QvoQuad quad{{{20, 20}, {180, 20}, {180, 100}, {20, 100}}};
  EXPECT_TRUE(QvoQuadSharpEnough(quad, {sharp.data(), w, h}, 2));
  EXPECT_FALSE(QvoQuadSharpEnough(quad, {soft.data(), w, h}, 2));
  EXPECT_TRUE(QvoQuadSharpEnough(quad, {soft.data(), w, h}, 0));
  EXPECT_FALSE(QvoQuadSharpEnough(quad, {flat.data(), w, h}, 0));
  // A quad larger than the image is cut to it.
  const QvoQuad huge{{{-500, -500}, {900, -500}, {900, 900}, {-500, 900}}};
  EXPECT_TRUE(QvoQuadSharpEnough(huge, {sharp.data(), w, h}, 1));
}

TEST(QvoCaptureGeometry, CopiedRectanglesKeepTheirSizeAndFillWhatLiesOutside) {
  const std::vector<uint8_t> src{1, 2, 3, 4, 5, 6, 7, 8, 9};  // 3 x 3
  std::vector<uint8_t> dst(4 * 2, 0);
  QvoCopyImageRect(dst.data(), src.data(), 3, 3, 1, {1, 2, 5, 4});
  EXPECT_EQ(dst, (std::vector<uint8_t>{8, 9, kQvoCaptureFill, kQvoCaptureFill, kQvoCaptureFill, kQvoCaptureFill,
                                       kQvoCaptureFill, kQvoCaptureFill}));
  std::vector<uint8_t> pairs(2 * 2 * 2, 0);                        // two-byte pixels
  const std::vector<uint8_t> yuv{10, 11, 20, 21, 30, 31, 40, 41};  // 2 x 2
  QvoCopyImageRect(pairs.data(), yuv.data(), 2, 2, 2, {-1, 0, 1, 2});
  EXPECT_EQ(pairs,
            (std::vector<uint8_t>{kQvoCaptureFill, kQvoCaptureFill, 10, 11, kQvoCaptureFill, kQvoCaptureFill, 30, 31}));
}

TEST(QvoCaptureGeometry, CopiedRectanglesCanRepeatTheBorderOutside) {
  const std::vector<uint8_t> src{1, 2, 3, 4, 5, 6, 7, 8, 9};  // 3 x 3
  std::vector<uint8_t> dst(4 * 2, 0);
  QvoCopyImageRect(dst.data(), src.data(), 3, 3, 1, {1, 2, 5, 4}, QvoOutsidePixels::RepeatBorder);
  EXPECT_EQ(dst, (std::vector<uint8_t>{8, 9, 9, 9, 8, 9, 9, 9}));
  // Packed YUYV, 4 x 1: the chroma bytes keep the output's U, V order where a pixel is repeated.
  const std::vector<uint8_t> yuv{'a', 'u', 'b', 'v', 'c', 'U', 'd', 'V'};
  std::vector<uint8_t> pairs(4 * 2, 0);
  QvoCopyImageRect(pairs.data(), yuv.data(), 4, 1, 2, {2, 0, 6, 1}, QvoOutsidePixels::RepeatBorder);
  EXPECT_EQ(pairs, (std::vector<uint8_t>{'c', 'U', 'd', 'V', 'd', 'U', 'd', 'V'}));
}

TEST(QvoCaptureGeometry, TheBoxAroundAPointReachesBeyondItsFrame) {
  // A light box framed by a dark line two pixels wide, on a light page; packed binary: 0x0F light, 0 dark.
  const int w = 40, h = 30;
  std::vector<uint8_t> packed(size_t(w) * h, 0x0F);
  for (int y = 5; y < 25; ++y)
    for (int x = 8; x < 32; ++x)
      if (x < 10 || x >= 30 || y < 7 || y >= 23) packed[size_t(y) * w + x] = 0;
  QvoImageFrames frames;
  frames.workWidth = w;
  frames.workHeight = h;
  frames.SetBinaryFrame(packed.data());
  const QvoBox box = QvoBoxAroundPoint(frames, 20, 15);
  EXPECT_EQ(box.topLeft, (QvoPoint{7, 4}));
  EXPECT_EQ(box.bottomRight, (QvoPoint{32, 25}));
}

TEST(QvoCaptureGeometry, AnchorSymbologies) {
  for (uint32_t id : {1u, 13u, 15u, 23u, 33u, 41u, 42u, 74u, 80u}) EXPECT_TRUE(QvoRegionAnchorSymbology(id)) << id;
  for (uint32_t id : {0u, 14u, 24u, 43u, 77u, 79u}) EXPECT_FALSE(QvoRegionAnchorSymbology(id)) << id;
}

// The locator's capture conditioning: its explicit string, checked by the pipeline when written, or one built from
// the option bytes once the string is empty; the mark follows the control flag byte.
TEST_F(CaptureFixture, TheLocatorConditionsItsCaptureByItsSettings) {
  constexpr uint8_t kLocator = 'w';
  const auto write = [&](Bytes entry) {
    entry.insert(entry.begin(), kLocator);
    return Send(engine->protocol, kWrite, entry).reply;
  };
  EXPECT_EQ(QvoLocatorConditioning(engine->protocol),
            (Bytes{0x00, 0x42, 0x01, 0x3C, 0x02, 0x02, 0x05, 0x03, 0x3F, 0x01}));

  const Bytes refused = write({0xC0, 0x00, 0x03, 0x00, 0x05, 0x0A});
  ASSERT_FALSE(refused.empty());
  EXPECT_EQ(refused[0], 0xC0);
  const Bytes report{0x20, 0xC1, 0x00, 0x02, 11, 5};
  EXPECT_NE(std::search(refused.begin(), refused.end(), report.begin(), report.end()), refused.end());
  EXPECT_EQ(QvoLocatorConditioning(engine->protocol)[1], 0x42);  // unchanged

  ASSERT_EQ(write({0xC0, 0x00, 0x00}), Bytes{0x00});
  for (const Bytes& option : {Bytes{0x5C, 1}, Bytes{0x68, 2}, Bytes{0x64, 120}, Bytes{0x70, 1}, Bytes{0x54, 1},
                              Bytes{0x58, 2}, Bytes{0x4C, 70}})
    ASSERT_EQ(write(option), Bytes{0x00}) << int(option[0]);
  SetupStore(engine->protocol, kLocator)[64] = 0;
  EXPECT_EQ(QvoLocatorConditioning(engine->protocol),
            (Bytes{0x00, 0x01, 0x01, 0x02, 0x02, 0x03, 0x02, 0x05, 9, 0x07, 0x01, 0x41, 0x01, 0x02, 0x42, 2, 70}));
}

// The locator grows its output rectangle to whole blocks of 8 even at the border of the frame: the capture reads
// only inside the frame and repeats the border pixels for the rest.
TEST_F(CaptureFixture, ALocatedRegionAtTheBorderRepeatsTheBorderPixels) {
  const auto locator = [&](Bytes entry) {
    entry.insert(entry.begin(), uint8_t('w'));
    return Send(engine->protocol, kWrite, entry).reply;
  };
  ASSERT_EQ(locator({0x40, 1}), Bytes{0x00});
  ASSERT_EQ(locator({0xC0, 0x00, 0x01, 0x00}), Bytes{0x00});  // an image string of no steps: the region as it is
  SetupStore(engine->protocol, 'w')[64] = 0;                  // and no mark stamped on it
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) frame[size_t(y) * 640 + x] = uint8_t((x * 7 + y * 3) & 0xFF);
  // The frame copy the capture preparation keeps in the work buffer.
  std::copy(frame.begin(), frame.end(), work.begin());
  engine->imageCapture.frameCopy = work.data();
  QvoSpecialModeSet(*engine, special_mode::kImageRegion);
  QvoLocatorState& located = QvoLinear(*engine).locator.state;
  located.rectified = false;
  located.left = 620, located.top = 465;
  located.right = QvoLocatorGrownEnd(located.left, 637);  // 24 wide: 4 beyond the frame
  located.bottom = QvoLocatorGrownEnd(located.top, 476);  // 16 high: 1 beyond it
  ASSERT_EQ(located.right, 644);
  ASSERT_EQ(located.bottom, 481);
  QvoCaptureState(*engine).image = {.width = 24, .height = 16, .size = 24 * 16};

  std::vector<uint8_t> small(24 * 16 - 1);
  bool produced = true;
  EXPECT_EQ(QvoCaptureLocatedRegion(*engine, small, produced), 2u);
  EXPECT_FALSE(produced);

  std::vector<uint8_t> out(24 * 16, 0xEE);
  ASSERT_EQ(QvoCaptureLocatedRegion(*engine, out, produced), 0u);
  ASSERT_TRUE(produced);
  const QvoCaptureInfo info = QvoCaptureInfoOf(*engine, QvoCaptureKind::Image);
  EXPECT_EQ(info.width, 24);
  EXPECT_EQ(info.height, 16);
  EXPECT_EQ(info.size, 24u * 16u);
  for (int row = 0; row < 16; ++row)
    for (int column = 0; column < 24; ++column) {
      const int x = std::min(620 + column, 639), y = std::min(465 + row, 479);
      ASSERT_EQ(out[size_t(row) * 24 + column], frame[size_t(y) * 640 + x]) << column << "," << row;
    }

  // A work buffer given since then no longer holds the frame copy: nothing is captured.
  std::vector<uint8_t> other(work.size());
  engine->work.buffer = other;
  EXPECT_EQ(QvoCaptureLocatedRegion(*engine, out, produced), 0u);
  EXPECT_FALSE(produced);
}

}  // namespace
}  // namespace kestro::qvo
