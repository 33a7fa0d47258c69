// Scanner-control command symbols as the camera sees them, through the whole decode call: read, run and, for a
// status request, answered in their place.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "decoders/qvo/api/interface.h"
#include "decoders/qvo/protocol/classes.h"
#include "decoders/symbology/linear/code128.h"
#include "support/frames.h"

namespace kestro::qvo {
namespace {

// The encoder writes no FNC3, so the symbol values are drawn bar by bar from the standard's table; the last values
// given are the check value, and the stop follows.
Artwork Code128Values(const std::vector<int>& values) {
  std::vector<double> widths;
  for (const int value : values) {
    for (const int width : code128::kPatterns[size_t(value)]) widths.push_back(width);
  }
  for (const int width : code128::kStopPattern) widths.push_back(width);
  return DrawBars(widths);
}

class CommandSymbolFrames : public ::testing::Test {
 protected:
  CommandSymbolFrames() {
    std::filesystem::create_directories(root);
    EXPECT_EQ(Initialize(*engine, "/tmp/config", nullptr), 0u);
  }
  ~CommandSymbolFrames() override {
    Deinitialize(*engine);
    std::filesystem::remove_all(root);
  }

  QvoResultBlock Decode(const Image& frame) {
    QvoDecodeInput input{
        .pixels = frame.View().pixels, .width = uint16_t(frame.View().width), .height = uint16_t(frame.View().height)};
    uint8_t newSession = 1;
    EXPECT_EQ(DecodeBuffer(*engine, &input, output, nullptr, &newSession), 0);
    return QvoResultBlock(output);
  }
  int Setting(uint8_t group, uint8_t code) {
    std::array<uint8_t, 16> reply{};
    Reply answer{reply};
    const std::array<uint8_t, 2> request{group, code};
    QvoSettingsCommand(engine->protocol, 64, request, answer);
    return answer.length == 3 ? reply[2] : -1;
  }
  void Set(uint8_t group, uint8_t code, uint8_t value) {
    std::array<uint8_t, 16> reply{};
    Reply answer{reply};
    const std::array<uint8_t, 3> request{group, code, value};
    QvoProtocolRequest(engine->protocol, request, answer);
  }

  std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("qvo-command-frames-" + std::to_string(getpid()));
  std::unique_ptr<QvoEngine> engine = std::make_unique<QvoEngine>(root);
  std::vector<uint8_t> output = std::vector<uint8_t>(4056);
};

TEST_F(CommandSymbolFrames, ACode128CommandSwitchesQrCodeOffAndIsNotDelivered) {
  Set('U', 0x40, 1);
  ASSERT_EQ(Setting('U', 0x40), 1);
  const QvoResultBlock block = Decode(Photograph(Code128Values({104, 96, 2, 35, 32, 0, 0, 0, 25})));
  EXPECT_EQ(block.Present(), 0u);
  EXPECT_EQ(block.Status(), 4u);  // a command ran
  EXPECT_EQ(Setting('U', 0x40), 0);
}

TEST_F(CommandSymbolFrames, AStatusRequestIsAnsweredAsACode128Read) {
  const QvoResultBlock block = Decode(Photograph(Code128Values({104, 96, 15, 55, 34, 16})));
  ASSERT_EQ(block.Present(), 1u);
  EXPECT_EQ(block.Symbology(), 23);
  EXPECT_EQ(AsText(block.Data()).substr(0, 8), "KV3Mcode");
}

TEST_F(CommandSymbolFrames, WhileCommandsAreOffACode128CommandStaysData) {
  Set('t', 0x41, 1);
  Set('U', 0x40, 1);
  const QvoResultBlock block = Decode(Photograph(Code128Values({104, 96, 2, 35, 32, 0, 0, 0, 25})));
  EXPECT_EQ(block.Present(), 1u);
  EXPECT_EQ(Setting('U', 0x40), 1);
}

}  // namespace
}  // namespace kestro::qvo
