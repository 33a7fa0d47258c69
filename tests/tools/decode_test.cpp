// kestro-decode as a command.
#include <gmock/gmock.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "sim/temporary_folder.h"
#include "support/frames.h"

namespace kestro {
namespace {

using testing::HasSubstr;
using testing::MatchesRegex;

class DecodeTool : public testing::Test {
 protected:
  DecodeTool() {
    WritePgm(folder_.Path() / "code.pgm", Photograph(Encode({BARCODE_CODE39, "ABC"})));
    WritePgm(folder_.Path() / "blank.pgm", BlankFrame());
  }

  // Standard output and standard error together.
  std::string Run(const std::string& arguments, int expectedStatus = 0) const {
    const std::string command = "cd '" + folder_.Path().string() + "' && '" KESTRO_DECODE "' " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string text;
    for (int c = 0; (c = std::fgetc(pipe)) != EOF;) text += static_cast<char>(c);
    const int status = pclose(pipe);
    EXPECT_EQ(WEXITSTATUS(status), expectedStatus) << arguments;
    return text;
  }

 private:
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
  EXPECT_THAT(Run("--engine qvo code.pgm"), HasSubstr(R"("results":[])"));
}

TEST_F(DecodeTool, RefusesInOneLine) {
  for (const char* arguments : {"--set 'NOSUCH 1' code.pgm", "--engine other code.pgm", "--what", "missing.pgm", ""}) {
    EXPECT_EQ(std::ranges::count(Run(arguments, 2), '\n'), 1) << arguments;
  }
  EXPECT_THAT(Run("--frobnicate", 2), testing::HasSubstr("--frobnicate"));
}

}  // namespace
}  // namespace kestro
