/*
 * Runs the dump writers against a file root and compares what they leave under its tmp directory
 * byte for byte. The first tests hand a frame, a result block or raw bytes straight to the
 * writers; the last two go through Initialize, a Send that sets the dump mode, and DecodeBuffer,
 * so a whole decode call must produce the same kinds of file. File names join a prefix such as GR
 * or NR with the content and a number, which -1 leaves out.
 */
#include "decoders/qvo/capture/dumps.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "../protocol/library.h"
#include "decoders/qvo/api/interface.h"

namespace kestro::qvo {
namespace {

// A file that can't be opened gives an empty string, so a match with non-empty text also proves
// that the file exists.
std::string Contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The root is declared before the engine because the engine's initializer uses its path. Members
// are destroyed in reverse order, so the root also outlives the engine.
struct DumpFixture : ::testing::Test {
  FileRoot root;
  std::unique_ptr<QvoEngine> engine = std::make_unique<QvoEngine>(root.Path());
  std::filesystem::path Dumped(std::string_view name) const { return root.Path() / "tmp" / name; }
  void SetUp() override {
    bool restored = false;
    ASSERT_EQ(QvoProtocolInit(engine->protocol, kConfigPath, true, restored), 0);
  }
};

TEST_F(DumpFixture, AGoodReadDumpHoldsTheFrameTheResultAndTheSettings) {
  std::vector<uint8_t> frame(16 * 4);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(i);
  std::vector<uint8_t> bytes(256);
  QvoResultBlock block(bytes);
  block.SetPresent(1);
  block.SetStatus(1);
  block.SetSymbology(23);
  block.SetRecordKind(1);
  const std::string text = "Hello-123", trailer = "]C0";
  block.SetDataLength(uint32_t(text.size()));
  block.SetTrailerLength(uint16_t(trailer.size()));
  std::copy(text.begin(), text.end(), block.DataArea().begin());
  // The trailer sits right behind the text, at offsets 9 to 11. It comes out as the AIM field with
  // nBytesInId 3, while the label stays 9 bytes long.
  std::copy(trailer.begin(), trailer.end(), block.DataArea().begin() + long(text.size()));
  const std::vector<uint8_t> events{0x20, 0xC1};
  QvoDebugDump(*engine, "GR", QvoLumaView{frame.data(), 16, 4}, block, events, -1);

  EXPECT_EQ(Contents(Dumped("GRImg.pgm")), "P5\n16 4\n255\n" + std::string(frame.begin(), frame.end()));
  const std::string output = Contents(Dumped("GROutput.dat"));
  EXPECT_EQ(output,
            "Output: 1 label(s), DecodingProgress: 1\r\n"
            "id:23, format:1, nBytesInId:3, AIM:]C0, UDSI:, nBytesInLabel:9\r\n"
            "hexa:  48 65 6C 6C 6F 2D 31 32 33 \r\nAscii: \"Hello-123\"\r\n\n\r\n"
            "EventData (2): 20 C1 \n\r\n");
  const std::string config = Contents(Dumped("GRConfig.dat"));
  EXPECT_EQ(config.rfind("\n// ", 0), 0u);
  EXPECT_NE(config.find("71 80 03 E8"), std::string::npos);  // the reread group's default timeout, 1000 ms
  // Numbered dumps carry their number.
  QvoDebugDump(*engine, "NR", QvoLumaView{frame.data(), 16, 4}, block, {}, 7);
  EXPECT_TRUE(std::filesystem::exists(Dumped("NRImg7.pgm")));
}

TEST_F(DumpFixture, CaptureAndOperatorFilesLieInTheDumpDirectory) {
  const std::vector<uint8_t> header(24, 0xAB), jpeg{0xFF, 0xD8, 0xFF, 0xD9};
  QvoCaptureInfo info;
  info.format = 1;
  info.size = 4;
  EXPECT_EQ(QvoDumpCapture(*engine, "GR", QvoCaptureKind::Signature, header, info, jpeg, -1), 1);
  EXPECT_EQ(Contents(Dumped("GRScHeader.bin")), std::string(24, char(0xAB)));
  EXPECT_EQ(Contents(Dumped("GRScImage.jpg")), std::string(jpeg.begin(), jpeg.end()));
  EXPECT_EQ(QvoWriteOperatorsFile(*engine, std::vector<uint8_t>{0x00, 0x42, 0x01, 0x3C}), 1);
  EXPECT_EQ(Contents(Dumped("ExOperators.txt")), "00 42 01 3c ");
  // On POSIX a backslash is an ordinary character in a name, so a path joined with one would
  // create this file beside the tmp directory.
  EXPECT_FALSE(std::filesystem::exists(root.Path() / "tmp\\ExOperators.txt"));
}

TEST_F(DumpFixture, SingleLinesAndWidthsHaveTheirOwnFiles) {
  const std::vector<uint8_t> profile{1, 2, 300 % 256};
  QvoDebugDump(*engine, "NR", QvoLumaView{profile.data(), 3, 1}, QvoResultBlock(), {}, -1);
  // The 11 bytes are 02, then 16-bit little-endian values: 3 for the width, 1, and the samples 1,
  // 2 and 44 (0x2C) widened to two bytes. The explicit length is needed because the text holds
  // zero bytes.
  EXPECT_EQ(Contents(Dumped("NRMDS.dat")), std::string("\x02\x03\x00\x01\x00\x01\x00\x02\x00\x2C\x00", 11));
  EXPECT_FALSE(std::filesystem::exists(Dumped("NRConfig.dat")));
  const std::vector<uint16_t> widths{3, 1, 4};
  EXPECT_EQ(QvoDumpDbp(Dumped("w.dat"), widths, 1), 1);
  // The first line holds the count 3, the colour argument 1 and the sum 3 + 1 + 4 = 8; the widths
  // follow, one to a line.
  EXPECT_EQ(Contents(Dumped("w.dat")), "3,1,8\r\n3\r\n1\r\n4\r\n");
}

TEST_F(DumpFixture, ADecodeCallDumpsOnlyWhenItsModeIsSet) {
  {
    auto decoder = std::make_unique<QvoEngine>(root.Path());
    uint8_t restored = 0;
    ASSERT_EQ(Initialize(*decoder, kConfigPath.data(), &restored), 0u);
    std::vector<uint8_t> frame(640 * 480);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(i * 7);
    std::vector<uint8_t> output(4056);
    const auto decode = [&] {
      QvoDecodeInput input{.pixels = frame.data(), .width = 640, .height = 480};
      uint8_t session = 1;
      return DecodeBuffer(*decoder, &input, output, nullptr, &session);
    };
    // Without a dump mode, a decode that finds no label still returns 0 and must leave no file.
    // This has to run before the mode is set below.
    EXPECT_EQ(decode(), 0);
    EXPECT_FALSE(std::filesystem::exists(Dumped("NRImg.pgm")));
    // The no-read dump mode 1, set by the action command ' ' 0x45.
    EXPECT_EQ(Send(decoder->protocol, 66, {' ', 0x45, 1}).reply, Bytes{0x00});
    EXPECT_EQ(decode(), 0);
    EXPECT_EQ(Contents(Dumped("NRImg.pgm")), "P5\n640 480\n255\n" + std::string(frame.begin(), frame.end()));
    EXPECT_TRUE(std::filesystem::exists(Dumped("NRConfig.dat")));
    EXPECT_EQ(Contents(Dumped("NROutput.dat")).rfind("Output: 0 label(s)", 0), 0u);
    Deinitialize(*decoder);
  }
}

// A decode call's dump keeps its input in the file of its kind: a YUV frame, a linear imager's line, element widths.
TEST_F(DumpFixture, ADecodeCallDumpsEveryKindOfInput) {
  auto decoder = std::make_unique<QvoEngine>(root.Path());
  ASSERT_EQ(Initialize(*decoder, kConfigPath.data(), nullptr), 0u);
  EXPECT_EQ(Send(decoder->protocol, 66, {' ', 0x45, 1}).reply, Bytes{0x00});
  std::vector<uint8_t> output(4056);
  const auto decode = [&](QvoDecodeInput input) { return DecodeBuffer(*decoder, &input, output, nullptr, nullptr); };

  std::vector<uint8_t> yuv(64 * 48 * 2, 0x80);
  yuv[1] = 7;
  EXPECT_EQ(decode({.pixels = yuv.data(), .width = 64, .height = 48, .format = QvoInputFormat::Yvyu}), 0);
  // The frame is followed by 64 and 48 as 16-bit little-endian numbers and by a byte 1.
  EXPECT_EQ(Contents(Dumped("NRImg.uvy")),
            std::string(yuv.begin(), yuv.end()) + std::string("\x40\x00\x30\x00\x01", 5));

  const std::vector<uint8_t> line{1, 2, 44};
  EXPECT_EQ(decode({.pixels = line.data(), .width = 3, .height = 1, .format = QvoInputFormat::LinearProfile}), 0);
  EXPECT_EQ(Contents(Dumped("NRMDS.dat")), std::string("\x02\x03\x00\x01\x00\x01\x00\x02\x00\x2C\x00", 11));

  const std::vector<uint16_t> widths{3, 1, 4};
  EXPECT_EQ(decode({.widths = widths.data(),
                    .width = 3,
                    .height = 1,
                    .format = QvoInputFormat::ElementWidths,
                    .firstColour = 1}),
            0);
  EXPECT_EQ(Contents(Dumped("NRDBP.dat")), "3,1,8\r\n3\r\n1\r\n4\r\n");
  Deinitialize(*decoder);
}

}  // namespace
}  // namespace kestro::qvo
