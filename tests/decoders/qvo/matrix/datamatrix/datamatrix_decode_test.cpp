// Data Matrix through the whole decode call of engine M: zint symbols in camera frames, and the settings of group
// 'T' through the protocol.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "decoders/qvo/api/interface.h"
#include "decoders/qvo/api/services.h"
#include "decoders/qvo/protocol/classes.h"
#include "sim/picture.h"
#include "support/frames.h"

namespace kestro::qvo {
namespace {

constexpr size_t kBlockSize = 4056;
constexpr uint8_t kGroup = 'T';

class DataMatrixDecode : public ::testing::Test {
 protected:
  DataMatrixDecode() {
    path_ = std::filesystem::temp_directory_path() / ("qvo-dm-" + std::to_string(getpid()));
    std::filesystem::create_directories(path_);
    engine = std::make_unique<QvoEngine>(path_);
    uint8_t restored = 0;
    EXPECT_EQ(Initialize(*engine, "/tmp/config", &restored), 0u);
    Write(0x40, 1);
  }
  ~DataMatrixDecode() override {
    Deinitialize(*engine);
    std::filesystem::remove_all(path_);
  }

  int Read(uint8_t code) {
    constexpr uint8_t kSetupRead = 64;
    std::array<uint8_t, 64> reply{};
    Reply answer{reply};
    const std::array<uint8_t, 2> request{kGroup, code};
    QvoSettingsCommand(engine->protocol, kSetupRead, request, answer);
    return answer.length == 3 ? reply[2] : -1;
  }
  void Write(uint8_t code, uint8_t value, uint8_t group = kGroup) {
    std::array<uint8_t, 32> reply{};
    Reply answer{reply};
    const std::array<uint8_t, 3> request{group, code, value};
    QvoProtocolRequest(engine->protocol, request, answer);
  }

  // The decode loop moves its threshold from image to image, so a scene gets the few frames a scanner would see.
  std::optional<std::string> Decode(const Image& frame, int frames = 3) {
    QvoDecodeInput input{
        .pixels = frame.Pixels().data(), .width = uint16_t(frame.Width()), .height = uint16_t(frame.Height())};
    for (int k = 0; k < frames; ++k) {
      uint8_t session = k == 0 ? 1 : 0;
      std::fill(output.begin(), output.end(), 0);
      DecodeBuffer(*engine, &input, output, nullptr, &session);
      const QvoResultBlock block(output);
      if (block.Present() == 0) continue;
      const auto data = block.Data();
      return std::string(data.begin(), data.end());
    }
    return std::nullopt;
  }

  std::filesystem::path path_;
  std::unique_ptr<QvoEngine> engine;
  std::vector<uint8_t> output = std::vector<uint8_t>(kBlockSize);
};

TEST_F(DataMatrixDecode, TheGroupsSettingsAndTheirLimits) {
  EXPECT_EQ(Read('B'), 2);
  EXPECT_EQ(Read('H'), '*');
  EXPECT_EQ(Read('a'), 0);
  Write('B', 3);  // beyond 0..2: refused
  EXPECT_EQ(Read('B'), 2);
  Write('B', 0);
  EXPECT_EQ(Read('B'), 0);
  Write('C', 1);
  EXPECT_EQ(Read('C'), 1);
  EXPECT_EQ(Read('B'), 0);
  Write('S', 0);
  EXPECT_EQ(Read('S'), 0);
}

TEST_F(DataMatrixDecode, ReadsZintSymbolsTurnedAndInEveryEncodation) {
  Write('B', 0);
  struct Case {
    std::string data;
    int angle;
    int sizeOption;
  };
  // Digits and upper case (ASCII, C40), lower case (Text), X12 characters, EDIFACT and bytes above 127 (Base 256).
  for (const Case& c :
       {Case{"0123456789012345", 0, 0}, Case{"DATA MATRIX ABCDEFGHIJ", 30, 0}, Case{"lower case text here", 90, 0},
        Case{"X12*X12>X12*ABC123", 0, 0}, Case{"EDIFACT:=?@[]^ABC", 0, 0}, Case{"bytes \xE9\xE8\xF0 ok", 0, 0},
        Case{"A rectangle", 0, 27}}) {
    const Artwork art = Encode({.symbology = BARCODE_DATAMATRIX, .data = c.data, .option2 = c.sizeOption});
    EXPECT_EQ(Decode(Photograph(art, {.moduleSize = 5, .angle = double(c.angle)})), c.data) << c.data;
  }
}

TEST_F(DataMatrixDecode, GS1AndInverseSymbols) {
  Write('B', 0);
  const Artwork gs1 =
      Encode({.symbology = BARCODE_DATAMATRIX, .data = "[01]09501101530003[17]140704", .inputMode = GS1_MODE});
  const auto read = Decode(Photograph(gs1, {.moduleSize = 5}));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->substr(0, 3), "]d2");
  EXPECT_NE(read->find("0109501101530003"), std::string::npos);

  Write('B', 1);
  const Artwork plain = Encode({.symbology = BARCODE_DATAMATRIX, .data = "inverse"});
  EXPECT_EQ(Decode(Photograph(plain, {.moduleSize = 5, .inverted = true})), "inverse");
  EXPECT_FALSE(Decode(Photograph(plain, {.moduleSize = 5})));  // only inverse symbols with polarity 1
}

TEST_F(DataMatrixDecode, MirroredSymbolsNeedTheMirrorSetting) {
  Write('B', 0);
  // Different data each, so that reread suppression does not hold back the second read.
  for (const auto& [option, data] : {std::pair{0, "MIRROR"}, std::pair{25, "RECT"}}) {  // square, and 8 x 18
    const Artwork art = Encode({.symbology = BARCODE_DATAMATRIX, .data = data, .option2 = option});
    const Image mirrored = Photograph(art, {.moduleSize = 5, .mirrored = true});
    Write('C', 0);
    EXPECT_FALSE(Decode(mirrored)) << option;
    Write('C', 1);
    EXPECT_EQ(Decode(mirrored), data) << option;
  }
}

TEST_F(DataMatrixDecode, ADotPatternIsMergedAndRead) {
  constexpr uint8_t kDecodeCore = '{', kSmallMatrix = 'R';
  Write('B', 0);
  const Artwork dotty = Encode({.symbology = BARCODE_DATAMATRIX,
                                .data = "DOTS 123",
                                .option2 = 4,
                                .outputOptions = BARCODE_DOTTY_MODE});  // 16 x 16
  const Image frame = Photograph(dotty, {.moduleSize = 7, .blur = 0.8});
  EXPECT_FALSE(Decode(frame));  // separate dots make no straight finder edges
  Write(kSmallMatrix, 1, kDecodeCore);
  EXPECT_EQ(Decode(frame), "DOTS 123");
}

// Text on a page gave the edge search an 18 x 18 grid with 13 codewords read as blank: all 13 were spent as erasures,
// leaving one of the 14 check words to judge the block.
TEST_F(DataMatrixDecode, APageOfTextIsNoSymbol) {
  EXPECT_EQ(Decode(LoadScene(KESTRO_PICTURES "/text-page-no-symbol-1.png")), std::nullopt);
}

}  // namespace
}  // namespace kestro::qvo
