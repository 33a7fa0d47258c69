/*
 * Runs the plain decode call on synthetic frames and checks what the caller and the engine are
 * left with afterwards. A decode picks the reader mode from the input's shape and format, obtains
 * a work buffer, fills the result block and then finishes it, which is where command symbols and
 * the timing report are handled. Some tests call that last step directly on a block made by hand.
 * The pointers to the caller's output and events belong to one call and must be gone when it
 * returns, whether it succeeded, was refused or was stopped.
 */
#include "decoders/qvo/api/interface.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "decoders/qvo/api/extended.h"
#include "decoders/qvo/api/services.h"
#include "decoders/qvo/protocol/classes.h"
#include "decoders/qvo/protocol/groups.h"
#include "decoders/qvo/protocol/symbol_command.h"
#include "support/frames.h"

namespace kestro::qvo {
namespace {

// Taken below the engine's root directory and not from the real file system root, which a later
// test relies on when it places a plain file there.
constexpr const char* kConfigPath = "/tmp/config";
constexpr size_t kBlockSize = 4056;

// Owns a directory and deletes it on destruction, so it must outlive any engine that uses it. The
// process number and a running count keep the paths apart, and one test can hold two.
class Root {
 public:
  Root() {
    static int made = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("qvo-interface-" + std::to_string(getpid()) + "-" + std::to_string(made++));
    // Clears what an earlier process with the same number may have left, since a stored
    // configuration would change what Initialize restores.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~Root() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A setup read answers group, code and value.
int ReadSetting(QvoEngine& engine, uint8_t group, uint8_t code) {
  constexpr uint8_t kSetupRead = 64;
  std::array<uint8_t, 64> reply{};
  Reply answer{reply};
  const std::array<uint8_t, 2> request{group, code};
  QvoSettingsCommand(engine.protocol, kSetupRead, request, answer);
  // -1 lies outside the range of a setting byte, so a missing answer cannot pass for a value.
  return answer.length == 3 ? reply[2] : -1;
}

// The reply is dropped, so a refused write goes unnoticed here; a test that depends on the value
// reads it back with ReadSetting.
void WriteSetting(QvoEngine& engine, uint8_t group, uint8_t code, uint8_t value) {
  std::array<uint8_t, 32> reply{};
  Reply answer{reply};
  const std::array<uint8_t, 3> request{group, code, value};
  QvoProtocolRequest(engine.protocol, request, answer);
}

class DecodeInterface : public ::testing::Test {
 protected:
  DecodeInterface() {
    uint8_t restored = 0xEE;
    EXPECT_EQ(Initialize(*engine, kConfigPath, &restored), 0u);
  }
  ~DecodeInterface() override { Deinitialize(*engine); }

  // The per-call event area is passed every time; tests that need a decode without one call
  // DecodeBuffer themselves. The input is taken by reference so that they can also check that it
  // comes back unchanged.
  uint16_t Decode(QvoDecodeInput& input, bool newSession = true) {
    uint8_t session = newSession ? 1 : 0;
    return DecodeBuffer(*engine, &input, output, &events, &session);
  }
  QvoResultBlock Block() { return QvoResultBlock(output); }

  // Declared before the engine, which takes its path, and therefore destroyed after it.
  Root root;
  std::unique_ptr<QvoEngine> engine = std::make_unique<QvoEngine>(root.Path());
  std::vector<uint8_t> output = std::vector<uint8_t>(kBlockSize, 0xEE);
  std::vector<uint8_t> eventBytes = std::vector<uint8_t>(512);
  // Points into eventBytes, which has to be declared first.
  QvoDecodeEvents events{.area = {.capacity = 512, .data = eventBytes.data()}};
};

TEST_F(DecodeInterface, AGreyFrameGetsTheLeastWorkBufferAndNothingIsRead) {
  std::vector<uint8_t> frame(640 * 480, 0x80);
  QvoDecodeInput input{.pixels = frame.data(), .width = 640, .height = 480};
  EXPECT_EQ(Decode(input), 0);
  EXPECT_EQ(engine->work.buffer.size(), kQvoMinWorkBuffer);
  EXPECT_EQ(engine->api.readerMode, QvoReaderMode::Imager);
  EXPECT_EQ(Block().Present(), 0u);
  EXPECT_EQ(Block().Status(), 0u);
}

TEST_F(DecodeInterface, InputsItCannotTakeAnswerInvalidAndLeaveTheBlockEmpty) {
  // Large enough for the 1300 by 3 frame, which needs 3900 bytes, so that case is refused for its
  // width and not for missing pixels.
  std::vector<uint8_t> pixels(4000, 0x80);
  std::vector<uint16_t> widths(8, 3);
  struct Case {
    const char* what;
    QvoDecodeInput input;
  };
  const Case cases[] = {
      {"element widths of two rows",
       {.widths = widths.data(), .width = 8, .height = 2, .format = QvoInputFormat::ElementWidths}},
      {"a profile of two rows",
       {.pixels = pixels.data(), .width = 100, .height = 2, .format = QvoInputFormat::LinearProfile}},
      {"format 6", {.pixels = pixels.data(), .width = 10, .height = 10, .format = QvoInputFormat(6)}},
      {"a grey frame without pixels", {.width = 10, .height = 10}},
      {"a grey frame wider than the engine takes", {.pixels = pixels.data(), .width = 1300, .height = 3}},
      {"a width record without widths", {.format = QvoInputFormat::WidthRecord}},
  };
  for (const Case& c : cases) {
    // Refilled for each case; otherwise the zeros left by the previous one would satisfy the
    // checks.
    std::fill(output.begin(), output.end(), 0xEE);
    // The table is const and Decode takes a mutable input, so each case works on a copy.
    QvoDecodeInput input = c.input;
    EXPECT_EQ(Decode(input), qvo_status::kInvalid) << c.what;
    EXPECT_EQ(Block().Present(), 0u) << c.what;
    EXPECT_EQ(Block().Status(), 0u) << c.what;
    // A refusal must also drop the engine's pointer to the caller's output.
    EXPECT_EQ(engine->output.data, nullptr) << c.what;
  }
}

TEST_F(DecodeInterface, AGreyLineIsALinearImagersProfile) {
  std::vector<uint8_t> line(640, 0x80);
  QvoDecodeInput input{.pixels = line.data(), .width = 640, .height = 1};
  EXPECT_EQ(Decode(input), 0);
  EXPECT_EQ(engine->api.readerMode, QvoReaderMode::LinearImager);
  EXPECT_GE(engine->work.buffer.size(), kQvoProfileWorkBuffer);

  QvoDecodeInput profile{.pixels = line.data(), .width = 640, .height = 1, .format = QvoInputFormat::LinearProfile};
  // Without emptying both buffers, the area left by the first decode would satisfy the size check
  // and prove nothing about this format.
  engine->work.buffer = {};
  engine->api.dynamicBuffer = {};
  EXPECT_EQ(Decode(profile), 0);
  EXPECT_GE(engine->work.buffer.size(), kQvoProfileWorkBuffer);  // the edge extraction's area exists
}

TEST_F(DecodeInterface, ALargeYuvFrameIsReducedIntoTheUpperHalfOfTheWorkBuffer) {
  // Yuyv takes two bytes a pixel.
  std::vector<uint8_t> frame(1600 * 1200 * 2, 0x80);
  QvoDecodeInput input{.pixels = frame.data(), .width = 1600, .height = 1200, .format = QvoInputFormat::Yuyv};
  const QvoDecodeInput before = input;
  EXPECT_EQ(Decode(input), 0);
  EXPECT_GE(engine->work.buffer.size(), size_t{1600} * 1208 * 2);
  // The frame is worked on at reduction level 1, while the source size keeps the full 1600 by
  // 1200.
  EXPECT_EQ(engine->work.subsamplingLevel, 1);
  EXPECT_EQ(engine->work.inputPixels, QvoInputPixels::Yuyv);
  EXPECT_EQ(engine->image.sourceWidth, 1600);
  EXPECT_EQ(engine->image.sourceHeight, 1200);
  // The reduction must not show through the caller's structure: pixels, width and format are as
  // they were before the call.
  EXPECT_EQ(input.pixels, before.pixels);
  EXPECT_EQ(input.width, before.width);
  EXPECT_EQ(input.format, before.format);
}

TEST_F(DecodeInterface, ACallersWorkBufferIsNeverGrown) {
  std::vector<uint8_t> small(100000);
  // Once the caller supplies the buffer, the engine has to refuse a frame that does not fit:
  // 307200 pixels against 100000 bytes.
  QvoUseCallerWorkBuffer(*engine, small);
  std::vector<uint8_t> frame(640 * 480, 0x80);
  QvoDecodeInput input{.pixels = frame.data(), .width = 640, .height = 480};
  EXPECT_EQ(Decode(input), qvo_status::kTooSmall);
  EXPECT_EQ(engine->work.buffer.data(), small.data());
  EXPECT_EQ(Block().Present(), 0u);
  EXPECT_EQ(Block().Status(), 0u);
  // The call ended before its events were reported, and took its per-call pointers with it.
  EXPECT_EQ(events.report.length, 0u);
  EXPECT_EQ(engine->protocol.events.data, nullptr);
  EXPECT_EQ(engine->output.data, nullptr);
}

// A per-call event area while device control owns a long-lived one makes the call invalid before anything is read:
// the frame's symbol is neither delivered nor consumed.
TEST_F(DecodeInterface, APerCallEventAreaBesideALongLivedOneReadsNothing) {
  const Image frame = Photograph(Encode({.data = "KESTRO"}));
  QvoDecodeInput input{
      .pixels = frame.View().pixels, .width = uint16_t(frame.View().width), .height = uint16_t(frame.View().height)};
  // Shows first that the frame does read, so the empty block further down can only come from the
  // conflict between the event areas.
  ASSERT_EQ(Decode(input), 0);
  ASSERT_EQ(Block().Present(), 1u);

  std::vector<uint8_t> longLived(512);
  EventBufferSetup setup{.data = longLived.data(), .capacity = 512};
  std::array<uint8_t, 8> reply{};
  uint32_t replyLength = 0;
  ASSERT_EQ(DeviceControl(*engine, device_code::kEventBuffer, &setup, sizeof setup, reply, &replyLength), 0u);
  const uint16_t decodes = engine->api.decodesInSession;
  // The session is continued on purpose: a new one would restart the count that is compared below.
  EXPECT_EQ(Decode(input, false), qvo_status::kInvalid);
  EXPECT_EQ(Block().Present(), 0u);
  EXPECT_EQ(Block().Status(), 0u);
  EXPECT_EQ(engine->api.decodesInSession, decodes);
  EXPECT_EQ(DecodeBuffer(*engine, &input, output, nullptr, nullptr), 0);  // the long-lived one alone is fine
  EXPECT_EQ(Block().Present(), 1u);
}

TEST_F(DecodeInterface, AnAimPointOutsideTheImageIsBroughtInside) {
  engine->api.aim = {5000, -20};
  engine->api.aimSet = true;
  EXPECT_EQ(QvoAimPoint(*engine, 640, 480, 0), (QvoPoint{639, 0}));
  // The limits are those of the reduced image: (5000, -20) halves to (2500, -10) and is cut to
  // (319, 0).
  EXPECT_EQ(QvoAimPoint(*engine, 320, 240, 1), (QvoPoint{319, 0}));
  engine->api.aim = {100, 60};
  EXPECT_EQ(QvoAimPoint(*engine, 320, 240, 1), (QvoPoint{50, 30}));  // a caller's point follows the reduction
  engine->api.aimSet = false;
  // With no point set the aim is the centre of the image as given, 320 / 2 and 240 / 2, with no
  // further halving for the level.
  EXPECT_EQ(QvoAimPoint(*engine, 320, 240, 1), (QvoPoint{160, 120}));
  // This point is used because aimSet is still false from the step above.
  engine->api.stickyAim = {-5, 9000};
  engine->api.stickyAimSet = true;
  EXPECT_EQ(QvoAimPoint(*engine, 320, 240, 0), (QvoPoint{0, 239}));
}

TEST_F(DecodeInterface, TheTimingReportWithoutASessionSaysSo) {
  QvoResultBlock block(output);
  block.SetPresent(1);
  block.SetStatus(1);
  block.SetRecordKind(1);
  engine->protocol.actions.bytes[ActionFlags::kTimingReport] = 1;
  // A start of 0 means that no session has begun, so there is no time to report and the message
  // replaces the data of the read.
  engine->api.decodeSessionStart = 0;
  uint32_t status = 0;
  QvoFinishDecode(*engine, "DecodeBuffer", status, block, 1);
  const std::string text = "Snappiness timing error (first call never set)";
  ASSERT_EQ(text.size(), 46u);
  EXPECT_EQ(AsText(block.Data()), text);
  EXPECT_EQ(AsText(block.Trailer()), "]X0*");
  EXPECT_EQ(block.Symbology(), 23);
}

// Code 128 symbol values: Start B, FNC3, the command, check value, Stop.
const Bytes kQrCodeOff = {104, 96, 2, 35, 32, 0, 0, 0, 25, 106};
// The check value is the start value plus each value times its position, modulo 103: 104 + 96 + 2
// * 15 + 3 * 55 + 4 * 34 = 531, which leaves 16.
const Bytes kIdentityText = {104, 96, 15, 55, 34, 16, 106};

// Lays the raw symbol values, start, check and stop included, into the block as a decoder's read.
// The record kind is what marks them as a command. The block must have room for all of them, as
// the copy does not check.
void PutCommandSymbol(QvoResultBlock& block, const Bytes& values) {
  block.SetPresent(1);
  block.SetStatus(1);
  block.SetSymbology(qvo_id::kCode128);
  block.SetRecordKind(uint32_t(QvoDataForm::Command));
  block.SetPrefixLength(0);
  block.SetDataLength(uint32_t(values.size()));
  std::copy(values.begin(), values.end(), block.DataArea().begin());
}

TEST_F(DecodeInterface, ACommandSymbolChangesItsSettingAndIsNotHandedOutAsData) {
  // Switched on first, so that the command makes a visible change.
  WriteSetting(*engine, 'U', 0x40, 1);
  ASSERT_EQ(ReadSetting(*engine, 'U', 0x40), 1);
  QvoResultBlock block(output);
  PutCommandSymbol(block, kQrCodeOff);
  uint32_t status = 0;
  QvoFinishDecode(*engine, "DecodeBuffer", status, block, 1);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(block.Present(), 0u);
  EXPECT_EQ(block.Status(), command_status::kRan);
  EXPECT_EQ(ReadSetting(*engine, 'U', 0x40), 0);
  // It was saved, and a restarted engine has it.
  QvoEngine restarted(root.Path());
  uint8_t restored = 0;
  EXPECT_EQ(Initialize(restarted, kConfigPath, &restored), 0u);
  EXPECT_EQ(restored, 1);
  EXPECT_EQ(ReadSetting(restarted, 'U', 0x40), 0);
  Deinitialize(restarted);
}

TEST_F(DecodeInterface, ACommandSymbolsReplyIsDeliveredInItsPlace) {
  QvoResultBlock block(output);
  PutCommandSymbol(block, kIdentityText);
  uint32_t status = 0;
  QvoFinishDecode(*engine, "DecodeBuffer", status, block, 1);
  EXPECT_EQ(block.Present(), 1u);
  EXPECT_NE(AsText(block.Data()).find("KV3Mcode"), std::string_view::npos);

  // A block too small for the reply gets none.
  std::vector<uint8_t> tight(kIdentityText.size() + QvoResultBlock::kDataAt + 1);
  QvoResultBlock small(tight);
  PutCommandSymbol(small, kIdentityText);
  QvoFinishDecode(*engine, "DecodeBuffer", status, small, 1);
  EXPECT_EQ(small.Present(), 0u);
}

TEST(DecodeInterfaceStart, WithoutAStoreTheEngineStillRunsOnItsDefaults) {
  Root root;
  // The configuration path lies under a plain file, so no store can be made there.
  std::filesystem::create_directories(root.Path() / "tmp");
  {
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // engine starts.
    std::ofstream(root.Path() / "tmp/config") << "x";
  }
  QvoEngine engine(root.Path());
  uint8_t restored = 0xEE;
  // The failure is reported, yet the engine has to stay usable; the rest of the test depends on
  // that.
  EXPECT_NE(Initialize(engine, kConfigPath, &restored), 0u);
  EXPECT_EQ(restored, 0);
  // An engine with a fresh store provides the expected defaults, so the test does not have to
  // repeat their values.
  Root good;
  QvoEngine normal(good.Path());
  ASSERT_EQ(Initialize(normal, kConfigPath, nullptr), 0u);
  for (const auto& [group, code] : {std::pair<uint8_t, uint8_t>{'U', 0x40}, {'K', 0x40}, {'C', 0x40}, {'{', 0x52}})
    EXPECT_EQ(ReadSetting(engine, group, code), ReadSetting(normal, group, code)) << group;
  Deinitialize(normal);
  std::vector<uint8_t> frame(320 * 240, 0x80), output(kBlockSize);
  QvoDecodeInput input{.pixels = frame.data(), .width = 320, .height = 240};
  EXPECT_EQ(DecodeBuffer(engine, &input, output, nullptr, nullptr), 0);
  // A null path has a status of its own, and decoding still works after it.
  EXPECT_EQ(Initialize(engine, nullptr, nullptr), qvo_status::kNoConfiguration);
  EXPECT_EQ(DecodeBuffer(engine, &input, output, nullptr, nullptr), 0);
  Deinitialize(engine);
}

// A decode stopped at its k-th poll, for every k up to the polls of a whole decode.
TEST_F(DecodeInterface, ADecodeStoppedAtAnyPollEndsCleanly) {
  std::vector<uint8_t> frame(640 * 480);
  // Alternating dark and light runs of 7 pixels, inverted every 5 rows, give the decoder edges to
  // work on.
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = (i / 7 + i / 640 / 5) % 2 ? 30 : 220;
  QvoDecodeInput input{.pixels = frame.data(), .width = 640, .height = 480};
  int polls = 0;
  // The first run is never stopped and only counts how often the decoder polls, which sets the
  // range of the loop below.
  engine->mayContinue = [&] {
    ++polls;
    return true;
  };
  ASSERT_EQ(Decode(input), 0);
  const uint32_t presentUnstopped = Block().Present();
  const int total = polls;
  ASSERT_GT(total, 0);
  for (int stopAt = 1; stopAt <= total; ++stopAt) {
    int seen = 0;
    // Answers true for the first stopAt - 1 polls and false from then on; with stopAt 1 the very
    // first poll stops the decode.
    engine->mayContinue = [&] { return ++seen < stopAt; };
    std::fill(output.begin(), output.end(), 0xEE);
    // A stopped decode answers 0, as a finished one does, and leaves an empty block. The caller's
    // input and the engine's per-call pointers are put back just the same.
    EXPECT_EQ(Decode(input), 0) << stopAt;
    EXPECT_EQ(Block().Present(), 0u) << stopAt;
    EXPECT_EQ(Block().Status(), 0u) << stopAt;
    EXPECT_EQ(input.pixels, frame.data());
    EXPECT_EQ(input.width, 640);
    EXPECT_EQ(engine->output.data, nullptr);
    EXPECT_EQ(engine->protocol.events.data, nullptr);
  }
  // The callback refers to a counter that went out of scope with the loop, so it has to be cleared
  // before the next decode.
  engine->mayContinue = nullptr;
  EXPECT_EQ(Decode(input), 0);
  EXPECT_EQ(Block().Present(), presentUnstopped);  // a stopped decode leaves nothing behind for the next
}

}  // namespace
}  // namespace kestro::qvo
