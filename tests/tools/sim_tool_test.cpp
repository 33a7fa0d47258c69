// kestro-sim as a command.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <fstream>
#include <string>

#include "base/descriptor.h"
#include "sim/temporary_folder.h"
#include "support/frames.h"

namespace kestro {
namespace {

using testing::HasSubstr;

// Up to and with `end`; without one, or when it does not come, all there is.
std::string ReadUntil(const Descriptor& from, std::string_view end = {}) {
  // The minute is allowed for each byte, not for the whole text, so slow but steady output is
  // never cut off.
  constexpr int kPatienceMs = 60'000;
  std::string text;
  pollfd wait{.fd = from.Get(), .events = POLLIN};
  for (char c = 0; end.empty() || !text.ends_with(end); text += c) {
    // A timeout, an error and the end of the output all stop here. The break skips the step that
    // appends c, so only bytes really read get into the text.
    if (poll(&wait, 1, kPatienceMs) != 1 || read(from.Get(), &c, 1) != 1) break;
  }
  return text;
}

// A read ends the hold, so that a slow machine only takes longer.
std::string Patiently(std::string_view arguments) { return "--hold 60 " + std::string(arguments); }

// A short write counts as a failure too, since the rest of the text is not sent again.
void Write(const Descriptor& to, std::string_view text) {
  EXPECT_EQ(write(to.Get(), text.data(), text.size()), std::ssize(text));
}

// Runs the simulator as a child process in a temporary folder that holds the pictures. Start
// connects its standard input and output to input_ and output_ by pipes and sends its standard
// error to the file that Messages reads. AwaitExit must follow each Start before the next one,
// since child_ and both pipe ends are then replaced.
class SimTool : public testing::Test {
 protected:
  SimTool() {
    WritePgm(folder_.Path() / "code.pgm", Photograph(Encode({BARCODE_CODE128, "ABC123"})));
    WritePgm(folder_.Path() / "blank.pgm", BlankFrame());
    WritePgm(folder_.Path() / "gs1.pgm", Photograph(Encode({.symbology = BARCODE_DATAMATRIX,
                                                            .data = "[01]09501101530003[10]AB-12[21]Yz7",
                                                            .inputMode = GS1_MODE})));
    WritePgm(folder_.Path() / "letters.pgm",
             Photograph(Encode({BARCODE_QRCODE, "Yacht-Zoll M\xFCller & S\xF6hne, \xE9t\xE9 \xE0 Paris #1"})));
    // The header announces 640 by 480 pixels, 307200 bytes, but only three follow.
    std::ofstream(folder_.Path() / "cut.pgm") << "P5 640 480 255\nabc";
    std::ofstream(folder_.Path() / "text.png") << "no picture";
  }

  void Start(const std::string& arguments) {
    // With exec the simulator takes the place of the shell, so child_ is its own process: signals
    // reach it and its exit status comes back directly. Each start empties the messages file,
    // which thus holds the last run only.
    const std::string command =
        "cd '" + folder_.Path().string() + "' && exec '" KESTRO_SIM "' " + arguments + " 2>messages";
    std::array<int, 2> in{};
    std::array<int, 2> out{};
    // Every end closes on exec, except the copies that dup2 makes below. Otherwise the child would
    // keep the writing end of its own input open and never see that input end.
    ASSERT_EQ(pipe2(in.data(), O_CLOEXEC) | pipe2(out.data(), O_CLOEXEC), 0);
    // These two close in the test process when Start returns. If it kept the writing end of the
    // output, AwaitExit would not see the end of the output when the simulator exits.
    const Descriptor childsInput(in[0]);
    const Descriptor childsOutput(out[1]);
    input_ = Descriptor(in[1]);
    output_ = Descriptor(out[0]);
    child_ = fork();
    if (child_ != 0) return;
    dup2(childsInput.Get(), STDIN_FILENO);
    dup2(childsOutput.Get(), STDOUT_FILENO);
    // execl returns only on failure. _exit then ends the child without running the destructors and
    // exit handlers copied from the test process.
    _exit(execl("/bin/sh", "sh", "-c", command.c_str(), nullptr));
  }

  // Returns the rest of the standard output.
  std::string AwaitExit(int expectedStatus) {
    // The output is read to its end before the wait, since a child that had filled the pipe would
    // block and never exit.
    const std::string output = ReadUntil(output_);
    int status = 0;
    waitpid(child_, &status, 0);
    // The whole wait status is compared, so a death by signal does not pass for an exit code.
    EXPECT_EQ(status, W_EXITCODE(expectedStatus, 0)) << Messages();
    return output;
  }

  std::string Run(const std::string& arguments, int expectedStatus = 0) {
    Start(arguments);
    input_.Reset();
    return AwaitExit(expectedStatus);
  }

  std::string Messages() const {
    std::ifstream file(folder_.Path() / "messages");
    return {std::istreambuf_iterator<char>(file), {}};
  }

  sim::TemporaryFolder folder_;
  Descriptor input_;
  Descriptor output_;
  pid_t child_ = 0;
};

TEST_F(SimTool, PrintsWhatTheHostReceivesAndSaysWhetherAllWasRead) {
  EXPECT_EQ(Run(Patiently("code.pgm code.pgm")), "ABC123\nABC123\n");
  EXPECT_THAT(Messages(), HasSubstr("beep"));
  // The line end depends on the interface: a newline by default, a carriage return with IF 1,
  // which is RS-232.
  EXPECT_EQ(Run(Patiently("--set 'IF 1' code.pgm")), "ABC123\r");
  // A blank is never read, however long it is held.
  EXPECT_EQ(Run("--hold 0.2 blank.pgm", 1), "");
  EXPECT_THAT(Messages(), HasSubstr("[no read] blank.pgm"));
  // The no-read text comes some time after the release, yet before the next picture.
  EXPECT_EQ(Run("--hold 0.2 --set 'RAWCMD 120617' --set 'RAWCMD 844590' blank.pgm blank.pgm", 1), "NO READ\nNO READ\n");
}

// The log goes out some time after the barcode that sends it, before the next picture and before the end.
TEST_F(SimTool, PrintsTheBarcodeLogItSends) {
  for (const char* data : {"first", "QALP_HW_SE", "QALP_HW_SH"}) {
    WritePgm(folder_.Path() / (std::string(data) + ".pgm"), Photograph(Encode({BARCODE_CODE128, data})));
  }
  // The QALP symbols control the scanner, and their own text is not expected in the output. The
  // second run repeats the first with one more symbol, which adds only number=0.
  const std::string sendLog = Patiently("--set 'IF 1;BTSTO 1' code.pgm first.pgm QALP_HW_SE.pgm");
  EXPECT_EQ(Run(sendLog), "ABC123\rfirst\r");
  EXPECT_EQ(Run(sendLog + " QALP_HW_SH.pgm"), "ABC123\rfirst\rnumber=0\r");
}

TEST_F(SimTool, RefusesInOneLine) {
  for (const char* arguments :
       {"", "--what", "--serve", "--hold -1 code.pgm", "code.pgm missing.pgm", "cut.pgm", "text.png"}) {
    // In "code.pgm missing.pgm" the first picture is good, yet nothing may be printed, since a bad
    // picture stops the run before any scan.
    EXPECT_EQ(Run(arguments, 2), "") << arguments;
    EXPECT_EQ(std::ranges::count(Messages(), '\n'), 1) << arguments;
  }
  EXPECT_EQ(Run("--set 'IF 7' code.pgm", 2), "");
  EXPECT_THAT(Messages(), AllOf(HasSubstr("[answer] IF<NAK>\n"),
                                testing::EndsWith("refuses \"IF 7\":\n  IF takes 0, 1, 2, 3 (Interface: 0 USB "
                                                  "keyboard, 1 RS-232, 2 USB serial, 3 point of sale)\n")));
  EXPECT_EQ(Run("--set 'WM ?;QRON 2;NOSUCH 1' code.pgm", 2), "");
  // The answers keep the order of the commands: a value for the query, the name with NAK for a bad
  // value, and a bare NAK for an unknown name.
  EXPECT_THAT(Messages(), AllOf(HasSubstr("[answer] WM 0<ACK>;QRON<NAK>;<NAK>\n"), HasSubstr("\n  QRON takes 0, 1 ("),
                                testing::EndsWith("\n  \"NOSUCH\" is no command (see docs/commands.md)\n")));
  EXPECT_EQ(Run("--host-layout xx code.pgm", 2), "");
  EXPECT_EQ(Messages(), "kestro-sim: xkb has no keyboard layout xx\n");
}

// Every picture is read before the first is scanned, and a fifo gives its picture only once.
TEST_F(SimTool, ScansAPictureFromAFifo) {
  const auto fifo = folder_.Path() / "fifo.pgm";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  Start(Patiently("fifo.pgm code.pgm"));
  input_.Reset();
  std::ofstream(fifo) << std::ifstream(folder_.Path() / "code.pgm").rdbuf();  // once the simulator opens it
  const std::string expected = "ABC123\nABC123\n";
  // Waits for the text and not for the end of the output, which would not come if the simulator
  // were stuck on opening the fifo again.
  const std::string output = ReadUntil(output_, expected);
  EXPECT_EQ(output, expected) << Messages();
  if (output != expected) kill(child_, SIGKILL);  // it waits for a second writer
  AwaitExit(output == expected ? 0 : SIGKILL);
}

TEST_F(SimTool, TypesAsAHostWithItsOwnLayoutWouldRead) {
  const std::string letters = "Yacht-Zoll M\u00FCller & S\u00F6hne, \u00E9t\u00E9 \u00E0 Paris #1\n";
  // The scanner's KBCT and the host's layout agree here, so the text arrives unchanged; the last
  // check of this test shows what happens when they do not.
  EXPECT_EQ(Run(Patiently("--host-layout de --set 'KBCT 3' letters.pgm")), letters);
  EXPECT_EQ(Run(Patiently("--host-layout fr --set 'KBCT 1' letters.pgm")), letters);
  // The letters beyond ASCII come as Alt codes, which need Num Lock.
  EXPECT_THAT(Messages(), HasSubstr("[key Num_Lock]"));
  // Both outputs on one terminal: the key that types nothing waits until the text around it is whole.
  const std::string command = "cd '" + folder_.Path().string() + "' && '" KESTRO_SIM "' --hold 60 gs1.pgm 2>&1";
  FILE* both = popen(command.c_str(), "r");
  std::string shown;
  for (int c = 0; (c = std::fgetc(both)) != EOF;) shown += static_cast<char>(c);
  EXPECT_EQ(pclose(both), 0);
  EXPECT_THAT(shown, testing::ContainsRegex("010950110153000310AB-1221Yz7\n(.*\n)*\\[key F8\\]"));
  // Without --host-layout the German key positions are read by another layout: Y and Z change
  // places, the hyphen becomes a slash, & becomes ^ and # becomes a backslash.
  EXPECT_EQ(Run(Patiently("--set 'KBCT 3' letters.pgm")),
            "Zacht/Yoll M\u00FCller ^ S\u00F6hne, \u00E9t\u00E9 \u00E0 Paris \\1\n");
}

TEST_F(SimTool, ServesASerialProgramWhoseSettingsSurviveARestart) {
  Start("--serve --board flash --set 'IF 1;DI 0'");
  // The port may be opened only after this line, which tells that the simulator is up. O_NOCTTY
  // keeps the port from becoming the controlling terminal of the test.
  ASSERT_EQ(ReadUntil(output_, "\n"), "ready\n");
  const Descriptor port(open((folder_.Path() / "flash/host/rs232").c_str(), O_RDWR | O_NOCTTY));
  ASSERT_TRUE(isatty(port.Get()));

  // The wrong commands are mixed in on purpose: each must leave a message and not stop the server,
  // so that show and press still lead to a read.
  Write(input_, "help\njump\nshow\nshow missing.pgm\nshow code.pgm\npress\n");
  EXPECT_EQ(ReadUntil(port, "\r"), "ABC123\r");
  // A command on the line stands between STX (2) and ETX (3), and its answer ends with ACK (6).
  Write(port, "\2SFIX1 9\3");
  EXPECT_EQ(ReadUntil(port, "\6"), "SFIX1 9\6");
  Write(input_, "release\nclear\nquit\n");
  EXPECT_EQ(AwaitExit(0), "");
  EXPECT_THAT(Messages(), AllOf(HasSubstr("kestro-sim: show PICTURE, clear, press, release, scan PICTURE, help, quit"),
                                HasSubstr("\"jump\" is none of"), HasSubstr("kestro-sim: show needs a picture"),
                                HasSubstr("missing.pgm")));

  // No setting is given this time. The tab, character 9, can only come from the SFIX1 9 that the
  // first run stored on the board.
  EXPECT_EQ(Run(Patiently("--board flash code.pgm")), "ABC123\t");
}

TEST_F(SimTool, LeavesABoardInUseAlone) {
  Start("--serve --board flash --set 'IF 1'");
  ASSERT_EQ(ReadUntil(output_, "\n"), "ready\n");
  // This one runs beside the first simulator, so it goes through popen and leaves input_, output_
  // and child_ as they are.
  const std::string second =
      "cd '" + folder_.Path().string() + "' && '" KESTRO_SIM "' --board flash --set 'AIM ?' 2>&1";
  FILE* other = popen(second.c_str(), "r");
  std::string said;
  for (int c = 0; (c = std::fgetc(other)) != EOF;) said += static_cast<char>(c);
  EXPECT_EQ(pclose(other), W_EXITCODE(2, 0));
  EXPECT_EQ(said, "kestro-sim: another kestro-sim runs on the board flash; end it first, or give another --board\n");

  const Descriptor port(open((folder_.Path() / "flash/host/rs232").c_str(), O_RDWR | O_NOCTTY));
  ASSERT_TRUE(isatty(port.Get()));
  // The first simulator must still answer after the second was turned away.
  Write(port, "\2WM ?\3");
  EXPECT_EQ(ReadUntil(port, "\6"), "WM 0\6");
  Write(input_, "quit\n");
  EXPECT_EQ(AwaitExit(0), "");
}

TEST(Firmware, SaysWhichDeviceItLacks) {
  // The message expected below appears only where the device is absent.
  if (access("/dev/tmr", F_OK) == 0) GTEST_SKIP() << "this machine has the board's timer device";
  FILE* firmware = popen("'" KESTRO_FIRMWARE "' 2>&1", "r");
  std::string said;
  for (int c = 0; (c = std::fgetc(firmware)) != EOF;) said += static_cast<char>(c);
  EXPECT_EQ(pclose(firmware), W_EXITCODE(255, 0));
  EXPECT_EQ(said,
            "kestro: cannot open /dev/tmr (No such file or directory), which the firmware needs to start; see "
            "docs/porting.md\n");
}

// The command travels as a binary report of nine bytes: 02 00 06, then the six bytes STX, "WM ?"
// and ETX. Its length is given outright, because the zero byte would otherwise end the string
// after one character.
TEST_F(SimTool, ServesAPointOfSaleHost) {
  Start("--serve --board flash --set 'IF 3'");
  ASSERT_EQ(ReadUntil(output_, "\n"), "ready\n");
  const Descriptor port(open((folder_.Path() / "flash/host/point-of-sale").c_str(), O_RDWR | O_NOCTTY));
  ASSERT_TRUE(isatty(port.Get()));
  // Raw mode turns off line buffering, echo and character translation, which could hold back or
  // change the bytes of a report. An answer without a newline would otherwise wait in the
  // terminal.
  termios raw{};
  tcgetattr(port.Get(), &raw);
  cfmakeraw(&raw);
  tcsetattr(port.Get(), TCSANOW, &raw);
  // An output report 02 00 n holds n bytes of a command; a short write is padded.
  Write(port, std::string("\2\0\6\2WM ?\3", 9));
  const std::string answer = ReadUntil(port, "WM 0\6");
  // Only the end is compared, since report bytes may stand before the text.
  EXPECT_THAT(answer, testing::EndsWith("WM 0\6")) << testing::PrintToString(answer);
  Write(input_, "quit\n");
  EXPECT_EQ(AwaitExit(0), "");
}

TEST_F(SimTool, EndsCleanlyWithItsInputOrAnInterrupt) {
  Start(Patiently("--serve --board flash"));
  // The command has no newline: the end of the input must complete it, and the scan must finish
  // before the simulator exits.
  Write(input_, "scan code.pgm");
  input_.Reset();
  EXPECT_EQ(AwaitExit(0), "ready\nABC123\n");

  Start("--serve --board flash");
  ASSERT_EQ(ReadUntil(output_, "\n"), "ready\n");
  // The signal is sent only after "ready", when startup is over. Status 0 below means that the
  // simulator handled it and ended by itself.
  kill(child_, SIGINT);
  EXPECT_EQ(AwaitExit(0), "");
}

}  // namespace
}  // namespace kestro
