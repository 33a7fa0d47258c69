// kestro-decode as a command.
#include <gmock/gmock.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "imaging/bmp_writer.h"
#include "sim/temporary_folder.h"
#include "support/frames.h"

namespace kestro {
namespace {

using testing::HasSubstr;
using testing::MatchesRegex;

size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class DecodeTool : public testing::Test {
 protected:
  DecodeTool() {
    WritePgm(folder_.Path() / "code.pgm", Photograph(Encode({BARCODE_CODE39, "ABC"})));
    WritePgm(folder_.Path() / "blank.pgm", BlankFrame());
  }

  // Standard output and standard error together.
  std::string Run(const std::string& arguments, int expectedStatus = 0, const std::string& before = "") const {
    const std::string command =
        "cd '" + folder_.Path().string() + "' && " + before + "'" KESTRO_DECODE "' " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string text;
    for (int c = 0; (c = std::fgetc(pipe)) != EOF;) text += static_cast<char>(c);
    const int status = pclose(pipe);
    EXPECT_EQ(WEXITSTATUS(status), expectedStatus) << arguments;
    return text;
  }

  sim::TemporaryFolder folder_;
};

TEST_F(DecodeTool, PrintsOneLineOfJsonForEachPicture) {
  // Without the decode time limit a slow machine cannot miss the read.
  EXPECT_THAT(Run("--set 'DI 0' --frames 3 code.pgm blank.pgm"),
              MatchesRegex(R"(\{"file":"code.pgm","ms":[0-9.]+,"frames":1,)"
                           R"("results":\[\{"engine":"fast","name":"C39","hex":"414243"\}\]\})"
                           "\n"
                           R"(\{"file":"blank.pgm","ms":[0-9.]+,"frames":3,"results":\[\]\})"
                           "\n"));
}

TEST_F(DecodeTool, ObeysSettingsAndTheChoiceOfEngine) {
  EXPECT_THAT(Run("--set '39ON 0' code.pgm"), HasSubstr(R"("results":[])"));
  // As above, without the decode time limit.
  EXPECT_THAT(Run("--set 'DI 0' --engine qvo code.pgm"), HasSubstr(R"("results":[{"engine":"qvo","name":"C39")"));
  // Text reading is on with all symbologies, and its follow-up runs the Integrated engine only where it exists.
  WritePgm(folder_.Path() / "qr.pgm", Photograph(Encode({BARCODE_QRCODE, "https://example.org/kestro"})));
  EXPECT_THAT(Run("--set 'DI 0' --set 'SYB3 1' qr.pgm"), HasSubstr(R"("results":[{"engine")"));
  EXPECT_THAT(Run("--set 'DI 0' --set 'SYB3 1' --engine fast qr.pgm"), HasSubstr(R"("results":[])"));
}

// The fast engine reads Code 93 as the Code 93 settings say, like the other engines.
TEST_F(DecodeTool, TheFastEngineReadsCode93WhenItIsOn) {
  WritePgm(folder_.Path() / "code93.pgm", Photograph(Encode({BARCODE_CODE93, "KESTRO93"})));
  const std::string read = R"("results":[{"engine":"fast","name":"C93","hex":"4b455354524f3933"}])";
  EXPECT_THAT(Run("--set 'DI 0' --set '93ON 1' --engine fast code93.pgm"), HasSubstr(read));
  EXPECT_THAT(Run("--set 'DI 0' --set '93MAX 8' --engine fast code93.pgm"), HasSubstr(read));
  for (const char* setting : {"93ON 0", "93MAX 7", "93MIN 9"}) {
    EXPECT_THAT(Run("--set 'DI 0' --set '" + std::string(setting) + "' --engine fast code93.pgm"),
                HasSubstr(R"("results":[])"))
        << setting;
  }
}

// QR Codes that once took the scanner several frames: softened as a camera shows them, at sizes that engine A's first
// frame misses (its 2D search is cut short after a few rounds under the factory settings), and straight from the
// encoder at two and eight pixels a module. The first frame reads them all, since engine M runs beside engine A on it.
TEST_F(DecodeTool, ReadsQrCodesThatOnceTookManyFramesOnTheFirst) {
  const std::string shortText = "Hi";
  const std::string longText = "https://example.org/a/longer/text/for/version3";
  const std::string plainText = "https://example.org/kestro";
  std::string pictures;
  const auto write = [&](const std::string& name, const Image& picture) {
    WritePgm(folder_.Path() / name, picture);
    pictures += " " + name;
  };
  for (const int moduleSize : {5, 8, 11}) {
    const Shot shot{.moduleSize = static_cast<double>(moduleSize), .blur = 0.8, .paper = 200};
    write("short" + std::to_string(moduleSize) + ".pgm", Photograph(Encode({BARCODE_QRCODE, shortText}), shot));
  }
  for (const int moduleSize : {6, 7, 8, 9}) {
    const Shot shot{.moduleSize = static_cast<double>(moduleSize), .blur = 0.8, .paper = 200};
    write("long" + std::to_string(moduleSize) + ".pgm", Photograph(Encode({BARCODE_QRCODE, longText}), shot));
  }
  const ModuleRows modules = EncodeModules({BARCODE_QRCODE, plainText});
  for (const int pixels : {2, 8}) {
    const int side = static_cast<int>(modules.size()) * pixels;
    Image picture(side, side);
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) picture.At(x, y) = modules[y / pixels][x / pixels] ? 0 : 255;
    }
    write("plain" + std::to_string(pixels) + ".pgm", picture);
  }

  const std::string lines = Run("--set 'DI 0' --set 'QRON 1' --frames 1" + pictures);
  const auto hexOf = [](const std::string& text) {
    std::string hex;
    for (const char c : text) {
      constexpr char kDigits[] = "0123456789abcdef";
      hex += {kDigits[static_cast<uint8_t>(c) >> 4], kDigits[static_cast<uint8_t>(c) & 15]};
    }
    return hex;
  };
  for (const auto& [prefix, text] : {std::pair{"short", shortText}, {"long", longText}, {"plain", plainText}}) {
    EXPECT_EQ(CountOf(lines, "\"hex\":\"" + hexOf(text) + "\""), CountOf(lines, "\"file\":\"" + std::string(prefix)))
        << lines;
  }
}

TEST_F(DecodeTool, RefusesInOneLine) {
  for (const char* arguments : {"--engine other code.pgm", "--what", "missing.pgm", ""}) {
    EXPECT_EQ(std::ranges::count(Run(arguments, 2), '\n'), 1) << arguments;
  }
  EXPECT_THAT(Run("--frobnicate", 2), testing::HasSubstr("--frobnicate"));
}

// As kestro-sim does, with a line for each command refused.
TEST_F(DecodeTool, SaysWhatARefusedSettingWouldTake) {
  EXPECT_EQ(Run("--set 'IF 7' code.pgm", 2),
            "kestro-decode: the scanner refuses \"IF 7\":\n  IF takes 0, 1, 2, 3 (Interface: 0 USB keyboard, 1 RS-232, "
            "2 USB serial, 3 point of sale)\n");
  EXPECT_EQ(
      Run("--set 'WM ?;QRON 2;NOSUCH 1' code.pgm", 2),
      "kestro-decode: the scanner refuses \"WM ?;QRON 2;NOSUCH 1\":\n  QRON takes 0, 1 (QR Code on)\n  \"NOSUCH\" "
      "is no command (see docs/commands.md)\n");
}

TEST_F(DecodeTool, DecodesEveryPictureAndNamesEachBadFile) {
  std::FILE* gif = std::fopen((folder_.Path() / "a.gif").c_str(), "wb");
  std::fputs("GIF89a", gif);
  std::fclose(gif);
  const std::string said = Run("--set 'DI 0' code.pgm missing.pgm a.gif code.pgm", 2);
  EXPECT_EQ(CountOf(said, R"("hex":"414243")"), 2U) << said;
  EXPECT_THAT(
      said,
      AllOf(HasSubstr("kestro-decode: missing.pgm: "),
            HasSubstr("kestro-decode: a.gif: a GIF picture; the formats read here are PNG, JPEG, BMP and PGM\n")));
}

// A pipe cannot seek, so a picture is read whole before its format is looked at.
TEST_F(DecodeTool, ReadsAPictureFromAPipe) {
  const Bytes bmp = EncodeBmp(Photograph(Encode({BARCODE_CODE39, "ABC"})).View());
  std::ofstream(folder_.Path() / "code.bmp", std::ios::binary) << AsText(bmp);
  EXPECT_THAT(Run("--set 'DI 0' /dev/stdin", 0, "cat code.bmp |"), HasSubstr(R"("hex":"414243")"));
  EXPECT_EQ(Run(".", 2), "kestro-decode: .: a folder, not a picture\n");
}

}  // namespace
}  // namespace kestro
