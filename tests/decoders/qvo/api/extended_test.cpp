/*
 * Drives the extended decode call, device control, capture retrieval and the text calls against an
 * engine initialised on a directory of its own. A decode's inputs are tagged items linked through
 * their next pointers, which the tests build on the stack and pass by the head. Outcomes are
 * checked in three places: the returned status, the result block over the output bytes, and the
 * engine's own fields. Several outputs are filled with odd values beforehand, so that a zero found
 * later shows that the call wrote it. The capture header is checked alone, without an engine.
 */
#include "decoders/qvo/api/extended.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kestro::qvo {
namespace {

class ExtendedCalls : public ::testing::Test {
 protected:
  // The directory has to exist before Initialize, which is given a configuration path and expected
  // to succeed.
  ExtendedCalls() {
    std::filesystem::create_directories(root);
    EXPECT_EQ(Initialize(*engine, "/tmp/config", nullptr), 0u);
  }
  // The engine is shut down before its directory is removed. As the path depends only on the
  // process, removal also lets the next test in the same process begin with an empty one.
  ~ExtendedCalls() override {
    Deinitialize(*engine);
    std::filesystem::remove_all(root);
  }
  QvoResultBlock Block() { return QvoResultBlock(output); }
  uint32_t Control(uint32_t code, const void* argument, size_t size) {
    // A value that no call here answers with, so a test can tell that the length was really
    // written.
    replyLength = 0xEEEE;
    return DeviceControl(*engine, code, argument, size, reply, &replyLength);
  }

  // Must stay above the engine: members are built in declaration order and the engine's
  // initialiser takes this path.
  std::filesystem::path root = std::filesystem::temp_directory_path() / ("qvo-extended-" + std::to_string(getpid()));
  std::unique_ptr<QvoEngine> engine = std::make_unique<QvoEngine>(root);
  // Filled with 0xEE so that a zero Present or Status can only come from the call.
  std::vector<uint8_t> output = std::vector<uint8_t>(4056, 0xEE);
  std::vector<uint8_t> frame = std::vector<uint8_t>(640 * 480, 0x80);
  std::array<uint8_t, 64> reply{};
  uint32_t replyLength = 0;
};

TEST_F(ExtendedCalls, AFrameTakenWhileTheLensMovesIsSkippedAndItsSessionWaits) {
  const QvoItemImage image{.width = 640, .height = 480, .pixels = frame.data()};
  const QvoItemFocus moving{.focused = 0, .lensMoving = 1};
  const QvoDecodeParamItem focus{.tag = item_tag::kFocus, .value = &moving};
  // The list is built from its tail: the image item comes first and leads to the focus item.
  const QvoDecodeParamItem items{.next = &focus, .tag = item_tag::kImageRecord, .value = &image};
  // An arbitrary count above one, so that the restart at 1 further down can be seen.
  engine->api.decodesInSession = 7;
  uint8_t newSession = 1;
  const QvoDecodeParamItem* summary = nullptr;
  // The skipped frame still answers 0. Its request for a new session is kept in pendingNewSession,
  // since dropping it would make the next frame continue the old session.
  EXPECT_EQ(DecodeBufferEx(*engine, &newSession, output, nullptr, &items, &summary), 0);
  EXPECT_EQ(Block().Present(), 0u);
  EXPECT_EQ(Block().Status(), 0u);
  EXPECT_EQ(engine->work.buffer.size(), 0u);  // nothing was decoded
  EXPECT_EQ(engine->api.pendingNewSession, 1);
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(summary->tag, item_tag::kCaptureSummary);
  // Addresses are compared: the summary is the engine's own record and not a copy, so it is valid
  // only as long as the engine is.
  EXPECT_EQ(std::get<const QvoCaptureSummary*>(summary->value), &engine->api.capture);

  // The next call, with the lens still, begins the session it was given.
  const QvoDecodeParamItem still{.tag = item_tag::kImageRecord, .value = &image};
  newSession = 0;
  // The caller passes 0 this time, yet the count goes from 7 to 1 because the waiting request is
  // honoured and then cleared. No summary is asked for, and a null pointer is accepted there.
  EXPECT_EQ(DecodeBufferEx(*engine, &newSession, output, nullptr, &still, nullptr), 0);
  EXPECT_EQ(engine->api.pendingNewSession, 0);
  EXPECT_EQ(engine->api.decodesInSession, 1);
  EXPECT_EQ(engine->api.readerMode, QvoReaderMode::Imager);
}

TEST_F(ExtendedCalls, TheItemsDecideTheImageAndTheAim) {
  const QvoItemImage grey{.width = 640, .height = 1, .format = 0, .pixels = frame.data()};
  const QvoDecodeParamItem line{.tag = item_tag::kImageDescriptor, .value = &grey};
  EXPECT_EQ(DecodeBufferEx(*engine, nullptr, output, nullptr, &line, nullptr), 0);
  // The plain decode call treats the same single grey row as a linear imager's profile.
  EXPECT_EQ(engine->api.readerMode, QvoReaderMode::Imager);  // one row is an image here too

  const QvoItemAim aim{.x = 700, .y = 10};
  const QvoDecodeParamItem aimItem{.tag = item_tag::kAim, .value = &aim};
  const QvoItemImage image{.width = 640, .height = 480, .pixels = frame.data()};
  const QvoDecodeParamItem withAim{.next = &aimItem, .tag = item_tag::kImageRecord, .value = &image};
  EXPECT_EQ(DecodeBufferEx(*engine, nullptr, output, nullptr, &withAim, nullptr), 0);
  // An aim that arrives as an item sets the sticky point and leaves the device-control one unset.
  // It is stored as given and brought inside on use: x 700 becomes 639 in a frame 640 wide.
  EXPECT_TRUE(engine->api.stickyAimSet);
  EXPECT_FALSE(engine->api.aimSet);
  EXPECT_EQ(QvoAimPoint(*engine, 640, 480, 0), (QvoPoint{639, 10}));

  struct Case {
    const char* what;
    QvoItemImage image;
    uint32_t tag;
  };
  // The last case holds a usable image under a tag that is not an image tag, so it is the tag, and
  // not the value, that makes an item the image.
  const Case refused[] = {
      {"element widths", {.width = 8, .height = 1, .format = 2, .pixels = frame.data()}, item_tag::kImageDescriptor},
      {"format 5", {.width = 8, .height = 8, .format = 5, .pixels = frame.data()}, item_tag::kImageDescriptor},
      {"no image item", {.width = 8, .height = 8, .pixels = frame.data()}, item_tag::kSpecial},
  };
  for (const Case& c : refused) {
    const QvoDecodeParamItem item{.tag = c.tag, .value = &c.image};
    EXPECT_EQ(DecodeBufferEx(*engine, nullptr, output, nullptr, &item, nullptr), qvo_status::kInvalid) << c.what;
    EXPECT_EQ(Block().Present(), 0u) << c.what;
  }
  // An item whose value is not of its tag's kind is ignored.
  const QvoDecodeParamItem wrongKind{.tag = item_tag::kImageRecord, .value = uint32_t{1234}};
  // The value is a variant: a number under an image tag must not be taken for a pointer, so the
  // parse reports no image.
  EXPECT_EQ(QvoDecodeParamsParse(&wrongKind).image, nullptr);
}

TEST_F(ExtendedCalls, DeviceControlChecksItsArguments) {
  const QvoAimArgument aim{.x = 100, .y = 50};
  // Three bytes are fewer than the argument structure holds, so the size has to be checked before
  // the point is read.
  EXPECT_EQ(Control(device_control::kAimPoint, &aim, 3), qvo_status::kInvalid);
  EXPECT_EQ(Control(device_control::kAimPoint, &aim, sizeof aim), 0u);
  EXPECT_EQ(replyLength, 1u);
  EXPECT_TRUE(engine->api.aimSet);
  EXPECT_EQ(engine->api.aim, (QvoPoint{100, 50}));
  EXPECT_EQ(engine->lineScan.scanCentre, (QvoPoint{100, 50}));  // the linear front end's aim
  {
    // The aimed scans of a smaller frame run through the point brought inside it.
    std::vector<uint8_t> frame(80 * 60, 0xC0);
    // The stored aim is (100, 50) and the frame 80 by 60, so x is cut to 79 while y already fits.
    QvoDecodeInput input{.pixels = frame.data(), .width = 80, .height = 60};
    uint8_t newSession = 1;
    EXPECT_EQ(DecodeBuffer(*engine, &input, output, nullptr, &newSession), 0u);
    EXPECT_EQ(engine->lineScan.scanCentre, (QvoPoint{79, 50}));
  }
  // An unknown code answers differently from a known code with a bad argument.
  EXPECT_EQ(Control(0x603, nullptr, 0), qvo_status::kUnsupported);
  const uint8_t two = 2;
  EXPECT_EQ(Control(device_control::kCaptureEvents, &two, 1), qvo_status::kInvalid);
  EXPECT_EQ(Control(device_control::kReadSession, nullptr, 0), 0u);
  // The same request succeeds with the 64-byte reply area; here the area is empty.
  EXPECT_EQ(DeviceControl(*engine, device_control::kReadSession, nullptr, 0, {}, &replyLength), qvo_status::kTooSmall);

  // A static work buffer is used as it is, and a frame too large for it is refused.
  std::vector<uint8_t> work(100000);
  const QvoBufferArgument buffer{.data = work.data(), .size = uint32_t(work.size())};
  EXPECT_EQ(Control(device_control::kStaticWorkBuffer, &buffer, sizeof buffer), 0u);
  QvoDecodeInput input{.pixels = frame.data(), .width = 640, .height = 480};
  // The frame alone has 640 * 480 = 307200 pixels against 100000 bytes of work buffer. The pointer
  // check below shows that the engine did not swap in a larger buffer of its own.
  EXPECT_EQ(DecodeBuffer(*engine, &input, output, nullptr, nullptr), qvo_status::kTooSmall);
  EXPECT_EQ(engine->work.buffer.data(), work.data());
}

TEST_F(ExtendedCalls, CaptureRetrievalRefusesWhatItCannotServe) {
  uint32_t written = 77;
  const std::array<uint8_t, 2> twoBytes{2, 2};
  std::vector<uint8_t> out(4096);
  // The request must be exactly one byte. The count starts at 77 to show that a refusal clears it
  // as well.
  EXPECT_EQ(ImageDataRead(*engine, twoBytes, out, &written), qvo_status::kInvalid);
  EXPECT_EQ(written, 0u);
  const std::array<uint8_t, 1> signature{2};
  // One byte short of the 24-byte capture header, so it is refused even though there is no capture
  // to return.
  EXPECT_EQ(ImageDataRead(*engine, signature, std::span(out).first(23), &written), qvo_status::kTooSmall);
  EXPECT_EQ(ImageDataRead(*engine, signature, out, &written), 0u);
  EXPECT_EQ(written, 0u);  // nothing was captured
  const std::array<uint8_t, 1> unknown{4};
  EXPECT_EQ(ImageDataRead(*engine, unknown, out, &written), qvo_status::kInvalid);

  EXPECT_EQ(GetImageCapture(*engine, 2, nullptr), qvo_status::kInvalid);
  // Size and width start at 9 to show that a successful call without a capture resets them to
  // zero.
  QvoImageBuffer image{.data = out.data(), .capacity = uint32_t(out.size()), .size = 9, .width = 9};
  EXPECT_EQ(GetImageCapture(*engine, 5, &image), qvo_status::kInvalid);
  EXPECT_EQ(GetImageCapture(*engine, 3, &image), 0u);
  EXPECT_EQ(image.size, 0u);
  EXPECT_EQ(image.width, 0);

  QvoSignatureRecord record{.recordSize = 12};
  EXPECT_EQ(GetSignatureCapture(*engine, &record, out, &written), qvo_status::kInvalid);
}

// The first two bytes are the header's own size, 0x18 = 24. The size 0x00012345 stands at offsets
// 4 and 20, and the width 0x0280 is written as 02 80 at offset 12. The distinct spare values 7, 8
// and 9 show that they land at 16, 17 and 19.
TEST(CaptureHeader, IsBigEndianWithTheSizeTwice) {
  const QvoCaptureInfo capture{.width = 0x0280, .height = 0x01E0, .format = 1, .size = 0x00012345, .spare = {7, 8, 9}};
  std::array<uint8_t, kQvoCaptureHeaderSize> header{};
  QvoWriteCaptureHeader(header, capture, QvoCaptureKind::Image);
  const std::array<uint8_t, kQvoCaptureHeaderSize> expected{
      0, 0x18, 0, 0, 0, 0x01, 0x23, 0x45, 3, 1, 0, 0, 0x02, 0x80, 0x01, 0xE0, 7, 8, 1, 9, 0, 0x01, 0x23, 0x45};
  EXPECT_EQ(header, expected);
}

TEST_F(ExtendedCalls, VersionAndModelTexts) {
  uint32_t length = 99;
  EXPECT_EQ(GetLibraryVersion(*engine, {}, &length), qvo_status::kTooSmall);
  EXPECT_EQ(length, 0u);
  std::array<uint8_t, 64> text{};
  EXPECT_EQ(GetLibraryVersion(*engine, text, &length), 0u);
  EXPECT_EQ(AsText(std::span(text).first(length)).substr(0, 8), "KV3Mcode");

  std::array<uint8_t, 80> mode{};
  // No decode runs in this test, so the reader mode is set by hand before its text is asked for.
  engine->api.readerMode = QvoReaderMode::Imager;
  const uint32_t n = QvoReaderModeText(*engine, mode);
  ASSERT_GT(n, 0u);
  const std::string_view shown = AsText(std::span(mode).first(n));
  EXPECT_EQ(shown.front(), '\n');
  EXPECT_TRUE(shown.ends_with(": Imager Mode")) << shown;
  // Text that does not fit gives length 0 and is not cut short.
  EXPECT_EQ(QvoReaderModeText(*engine, std::span(mode).first(12)), 0u);
  engine->api.engineModel = 999;
  EXPECT_GT(QvoModelNameText(*engine, mode), 0u);  // an unknown model has a name too
}

}  // namespace
}  // namespace kestro::qvo
