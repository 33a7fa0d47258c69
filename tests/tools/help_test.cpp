// The tools that make the checked-in tables and pictures, as commands.
#include <gmock/gmock.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "sim/temporary_folder.h"

namespace kestro {
namespace {

// Runs each tool through the shell in a temporary folder and checks its exit status together with
// all it printed. Help must succeed and leave the folder empty; an unknown option must end with
// status 2 and a single line that names it.
struct Outcome {
  int status;
  std::string said;  // standard output and standard error
};

Outcome RunTool(const std::filesystem::path& folder, const std::string& tool, const std::string& arguments) {
  // KESTRO_TOOLS is a string literal, joined to its neighbours when compiled. The quotes keep
  // paths with spaces whole.
  const std::string command = "cd '" + folder.string() + "' && '" KESTRO_TOOLS "/" + tool + "' " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string said;
  for (int c = 0; (c = std::fgetc(pipe)) != EOF;) said += static_cast<char>(c);
  // pclose waits for the tool and gives a wait status, from which the exit code must be taken.
  return {WEXITSTATUS(pclose(pipe)), said};
}

TEST(Tools, AnswerHelpAndRefuseWhatTheyDoNotTake) {
  const sim::TemporaryFolder folder;
  for (const char* tool : {"kestro-setting-sheet", "kestro-command-reference", "kestro-keyboard-layouts",
                           "kestro-ocr-cells", "kestro-ocr-templates"}) {
    SCOPED_TRACE(tool);
    const Outcome help = RunTool(folder.Path(), tool, "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_THAT(help.said, testing::StartsWith("Usage: " + std::string(tool)));
    // All tools share the folder, so a file written by any earlier run would show here too.
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
    const Outcome unknown = RunTool(folder.Path(), tool, "--frobnicate");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_THAT(unknown.said, testing::MatchesRegex(std::string(tool) + ": [^\n]*--frobnicate[^\n]*\n"));
  }
}

}  // namespace
}  // namespace kestro
