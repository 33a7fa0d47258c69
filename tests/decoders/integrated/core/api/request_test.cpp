/*
 * Checks how property values set on a handle turn into a decode request and a settings table, and
 * which status and error a decode then gives. The fixture makes a new instance for each test, with
 * a 640 x 480 image size but no pixels. Requests are built from the instance's current properties,
 * so values set earlier in a test stay in force.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "decoders/integrated/core/api/decode_request.h"
#include "decoders/integrated/integrated.h"

namespace kestro {
namespace {

using Id = IntgPropertyId;

class Request : public testing::Test {
 protected:
  void SetUp() override {
    handle_ = IntgCreate();
    Set(Id::ImageWidth, 640);
    Set(Id::ImageHeight, 480);
    Set(Id::ImageStride, 640);
  }
  void TearDown() override { IntgDestroy(handle_); }

  // ASSERT_TRUE leaves only Set, not the test: a refused property is recorded as a failure and the
  // test body goes on.
  void Set(Id id, int32_t value) { ASSERT_TRUE(IntgSetProperty(handle_, id, value)) << std::hex << uint32_t(id); }
  IntgDecodeParams Build() { return IntgBuildDecodeRequest(*IntgInstanceFromHandle(handle_)); }
  IntgSettings Settings() {
    IntgSettings settings;
    const IntgDecodeParams request = Build();
    IntgWriteSettings(*IntgInstanceFromHandle(handle_), request, settings);
    return settings;
  }

  IntgHandle handle_ = 0;
};

TEST_F(Request, KeepsTheCentreOutOfTheOuterQuarters) {
  // The bounds are a quarter and three quarters of the width: 10 rises to 160, 600 falls to 480,
  // and 400 stays. Both 0 and 640 give the middle, 320, not the nearer bound.
  const std::pair<int32_t, int32_t> centres[] = {{0, 320}, {10, 160}, {600, 480}, {640, 320}, {400, 400}};
  for (const auto& [given, used] : centres) {
    Set(Id::CentreX, given);
    EXPECT_EQ(Build().centreX, used) << given;
  }
  EXPECT_EQ(Build().centreY, 240);
}

TEST_F(Request, TurnsEverySymbologyOffInANewInstance) {
  const IntgDecodeParams request = Build();
  for (const IntgSymbologySlot slot :
       {request.pdf417Options, request.code128Options, request.code39Options, request.itfOptions, request.upcEanOptions,
        request.codabarOptions, request.code93Options, request.msiOptions, request.code11Options,
        request.telepenOptions, request.dataBarOptions, request.postalOptions, request.compositeOptions,
        request.ocrOptions, request.straight25TwoBarOptions, request.x9Options}) {
    EXPECT_EQ(slot, kIntgSlotOff);
  }
  // These slots read 0 when off. In the group above 0 can mean enabled, as Code 128 shows in the
  // next test, so off needs its own value there.
  for (const IntgSymbologySlot slot : {request.qrOptions, request.maxiCodeOptions, request.hanXinOptions,
                                       request.aztecOptions, request.dataMatrixOptions}) {
    EXPECT_EQ(slot, 0);
  }
}

TEST_F(Request, BuildsOptionWordsFromSeveralProperties) {
  Set(Id::Code128Enable, 1);
  EXPECT_EQ(Build().code128Options, 0);
  EXPECT_EQ(Build().code39Options, kIntgSlotOff);

  // Codablock A shares the Code 39 word and takes it out of the off state, though Code 39 itself
  // was not enabled.
  Set(Id::CodablockAEnable, 1);
  EXPECT_EQ(Build().code39Options, 0x18);
  Set(Id::TriopticQuietZone, 1);
  EXPECT_EQ(Build().code39Options, 0x18 + (1 << 29));

  Set(Id::Composite, 3);
  EXPECT_EQ(Build().compositeOptions, -4);
  Set(Id::MsiEnable, 1);
  Set(Id::MsiCheck, 4);
  EXPECT_EQ(Build().msiOptions, 0);
  Set(Id::PostalSelection, 0x2081);
  // Bits 0, 7 and 13 of the selection come out as bits 2 and 15, so the property is translated,
  // not copied.
  EXPECT_EQ(Build().postalOptions, 0x8004);
  Set(Id::Interleaved25Enable, 1);
  Set(Id::Interleaved25ShortLengths, 3);
  EXPECT_EQ(Build().itfOptions, (1 << 30) | (1 << 29));
  Set(Id::DataBarEnable, 0b101);
  // The result is 19: five low bits with bits 2 and 3 cleared.
  EXPECT_EQ(Build().dataBarOptions, 31 - 8 - 4);
}

TEST_F(Request, WritesTheSettingsWords) {
  Set(Id::DataMatrixSmall, 2);
  Set(Id::Code93Tuning, 1);
  Set(Id::DataBarStackedTuning, 1);
  Set(Id::QrEnable, 1);
  Set(Id::QrEnvelope, 1);
  const IntgSettings settings = Settings();
  EXPECT_EQ(settings[IntgSetting::DataMatrixCallerReach], 3);
  EXPECT_EQ(settings[IntgSetting::GridScanWideSpacing], 2);
  EXPECT_EQ(settings[IntgSetting::LatticeCorners], (1 << 18) | (1 << 1) | (1 << 3));
  EXPECT_EQ(settings[IntgSetting::RowScanEnvelope], 1);
  EXPECT_EQ(settings[IntgSetting::HanXinDropFirstByte], 0);
  EXPECT_EQ(settings[IntgSetting::PostalRegionWidthScale], 5039);
  EXPECT_EQ(settings[IntgSetting::ImageHeight], 480);
  EXPECT_EQ(settings[IntgSetting::RegisterOnly], 0);
}

TEST_F(Request, HasNoImageWithoutEnoughPixels) {
  EXPECT_EQ(Build().pixels, nullptr);
  // One byte short of 640 * 480: the property takes the frame, but the request leaves its pixels
  // null.
  std::vector<uint8_t> frame(640 * 480 - 1);
  ASSERT_TRUE(IntgSetProperty(handle_, Id::ImagePixels, PropertyValue(std::span<uint8_t>(frame))));
  EXPECT_EQ(Build().pixels, nullptr);
  frame.resize(640 * 480);
  // resize can move the bytes and leave the earlier span dangling, so the frame is set again
  // before the next Build.
  ASSERT_TRUE(IntgSetProperty(handle_, Id::ImagePixels, PropertyValue(std::span<uint8_t>(frame))));
  EXPECT_EQ(Build().pixels, frame.data());
  // A frame that is not the engine's to write is copied.
  ASSERT_TRUE(IntgSetProperty(handle_, Id::ImagePixels, PropertyValue(ByteView(frame))));
  EXPECT_NE(Build().pixels, nullptr);
  EXPECT_NE(Build().pixels, frame.data());

  EXPECT_EQ(Build().auxPixels, nullptr);
  const std::vector<uint8_t> enhanced(640 * 480, 7);
  ASSERT_TRUE(IntgSetProperty(handle_, Id::GridScanPixels, PropertyValue(ByteView(enhanced))));
  const IntgDecodeParams request = Build();
  ASSERT_NE(request.auxPixels, nullptr);
  EXPECT_EQ(request.auxPixels[640 * 480 - 1], 7);
}

TEST_F(Request, DecodeWithoutPixelsFailsAsAnInvalidImage) {
  EXPECT_EQ(IntgDecode(handle_), IntgDecodeStatus::Failed);
  EXPECT_EQ(IntgLastError(), IntgError::InvalidImage);
}

TEST_F(Request, DecodeOfAFrameWithEverySymbologyOffFinishesAndClearsTheStop) {
  std::vector<uint8_t> frame(640 * 480, 200);
  ASSERT_TRUE(IntgSetProperty(handle_, Id::ImagePixels, PropertyValue(std::span<uint8_t>(frame))));
  Set(Id::Stop, kIntgStop);
  // With no symbology on, the pending stop does not turn the status into Stopped, yet the decode
  // still resets it to kIntgRun.
  EXPECT_EQ(IntgDecode(handle_), IntgDecodeStatus::Finished);
  EXPECT_EQ(IntgLastError(), IntgError::None);
  EXPECT_EQ(IntgGetNumber(handle_, Id::Stop), kIntgRun);
}

// A stop that comes between two decodes ends the next one at its first poll.
TEST_F(Request, AStopBeforeADecodeEndsItAtItsFirstPoll) {
  std::vector<uint8_t> frame(640 * 480, 200);
  ASSERT_TRUE(IntgSetProperty(handle_, Id::ImagePixels, PropertyValue(std::span<uint8_t>(frame))));
  Set(Id::QrEnable, 1);
  // The callback returns the raised count, which is nonzero at each poll, so the Stopped status
  // below comes from the Stop property alone.
  int polls = 0;
  ASSERT_TRUE(IntgSetProperty(handle_, Id::MayContinueCallback,
                              PropertyValue(PropertyValue::Callback([&](int32_t, int32_t) { return ++polls; }))));
  Set(Id::Stop, kIntgStop);
  EXPECT_EQ(IntgDecode(handle_), IntgDecodeStatus::Stopped);
  EXPECT_EQ(polls, 1);
  EXPECT_EQ(IntgLastError(), IntgError::None);
  // The stopped decode used up the stop, so this one runs through without a Set in between, and
  // polls goes on from 1.
  EXPECT_EQ(IntgDecode(handle_), IntgDecodeStatus::Finished);
  EXPECT_GT(polls, 1);
}

}  // namespace
}  // namespace kestro
