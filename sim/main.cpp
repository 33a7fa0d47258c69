// kestro-sim: the firmware on the simulated board, as a command.
#include <poll.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/console.h"
#include "sim/bench.h"
#include "sim/picture.h"
#include "sim/temporary_folder.h"

namespace kestro::sim {
namespace {

enum ExitStatus { kAllRead = 0, kNotAllRead = 1, kRefused = 2 };

constexpr int kLongestHoldSeconds = 3600;

constexpr const char* kUsageNotes = R"(
Each PICTURE (PNG, JPEG, BMP or PGM) is held before the camera with the trigger pressed, until a read or for the
seconds of --hold: more on a slow or emulated machine, less to pass quickly over pictures that are not read.
Standard output is exactly what the host receives: serial bytes, 64-byte point-of-sale reports, or the text that a
US host makes of the keyboard reports, with Enter as a line feed. Beeps, the LED and the console go to standard error.
Exit status: 0 when every picture was read, 1 when one was not, 2 for a bad option, setting or file.

With --serve the scanner stays up and prints "ready". Any serial program can open DIR/host/rs232 and
DIR/host/usb-serial (select them with --set "IF 1" and --set "IF 2"). Standard input takes these lines:
  show PICTURE, clear    put a picture before the camera, take it away
  press, release         move the trigger key
  scan PICTURE           show, press, release and clear
  quit                   as do the end of the input and Ctrl-C

Examples:
  kestro-sim samples/code128.png
  kestro-sim --set "AIM 1" --set "AZON 1" label.jpg
  kestro-sim --serve --board /tmp/scanner --set "IF 1")";

struct Options {
  std::string board;
  double holdSeconds = 2;
  std::vector<std::string> settings;
  std::vector<std::string> pictures;
  bool serve = false;
};

std::atomic<bool> interrupted = false;

void Say(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

void Emit(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

// The firmware ends its lines with CR, LF or both, and pads some with asterisks.
void SayConsoleText(std::string_view text) {
  while (!text.empty()) {
    const std::string_view line = text.substr(0, text.find_first_of("\r\n"));
    if (line.find_first_not_of("* ") != std::string_view::npos) Say("[console] " + std::string(line));
    text.remove_prefix(std::min(line.size() + 1, text.size()));
  }
}

// Standard input, line by line, without ever blocking for long.
class LineReader {
 public:
  std::optional<std::string> Poll() {
    if (pending_.find('\n') == std::string::npos && !ended_) Fill();
    const size_t end = pending_.find('\n');
    if (end == std::string::npos) return std::nullopt;
    std::string line = pending_.substr(0, end);
    pending_.erase(0, end + 1);
    return CLI::detail::trim(line);
  }

  bool Exhausted() const { return ended_ && pending_.empty(); }

 private:
  void Fill() {
    constexpr int kWaitMs = 20;
    pollfd input{.fd = STDIN_FILENO, .events = POLLIN};
    if (poll(&input, 1, kWaitMs) <= 0) return;
    std::array<char, 4096> buffer;
    const ssize_t count = read(STDIN_FILENO, buffer.data(), buffer.size());
    ended_ = count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN);
    if (count > 0) pending_.append(buffer.data(), count);
    if (ended_ && !pending_.empty()) pending_ += '\n';
  }

  std::string pending_;
  bool ended_ = false;
};

class Simulator {
 public:
  Simulator(const std::filesystem::path& folder, Clock::duration hold, bool ownsSerialPorts)
      : hold_(hold), ownsSerialPorts_(ownsSerialPorts), bench_(folder, [this] { PlayHost(); }) {
    bench_.board.journal.SetListener([](const std::string& line) { Say("[" + line + "]"); });
  }

  void Boot(const std::vector<std::string>& settings) {
    bench_.Boot();
    for (const std::string& setting : settings) {
      if (!bench_.Set(setting)) throw std::runtime_error("the scanner refuses the setting \"" + setting + "\"");
    }
  }

  bool Scan(const std::string& picture) {
    const bool read = bench_.Scan(LoadScene(picture), hold_);
    if (!read) Say("[no read] " + picture);
    return read;
  }

  void Serve() {
    Emit("ready\n");
    LineReader input;
    while (!interrupted && !input.Exhausted()) {
      PlayHost();
      const auto line = input.Poll();
      if (line == "quit") break;
      if (line && !line->empty()) Obey(*line);
    }
    if (!interrupted) bench_.Settle();
  }

 private:
  void Obey(const std::string& line) try {
    const std::string verb = line.substr(0, line.find_first_of(" \t"));
    const std::string picture = CLI::detail::trim_copy(line.substr(verb.size()));
    if (verb == "show" && !picture.empty()) {
      bench_.board.camera.Show(LoadScene(picture));
    } else if (verb == "scan" && !picture.empty()) {
      Scan(picture);
    } else if (line == "clear") {
      bench_.board.camera.ShowNothing();
    } else if (line == "press") {
      bench_.Press();
    } else if (line == "release") {
      bench_.Release();
    } else {
      Say("kestro-sim: \"" + line + "\" is none of: show PICTURE, clear, press, release, scan PICTURE, quit");
    }
  } catch (const PictureError& error) {
    Say(std::string("kestro-sim: ") + error.what());
  }

  void PlayHost() {
    SimulatedBoard& board = bench_.board;
    Emit(board.hid.HostReceive());
    if (ownsSerialPorts_) Emit(board.rs232.HostReceive() + board.usbSerial.HostReceive());
    if (board.watchdog.HasRunOut() && !std::exchange(watchdogReported_, true)) {
      Say("[the watchdog has run out: a real board would reset now]");
    }
  }

  Clock::duration hold_;
  bool ownsSerialPorts_;
  bool watchdogReported_ = false;
  Bench bench_;
};

int Run(const Options& options) {
  for (const std::string& picture : options.pictures) LoadPicture(picture);  // refuse a bad file before anything runs

  std::signal(SIGPIPE, SIG_IGN);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, [](int) { interrupted = true; });
  SetConsoleSink(SayConsoleText);

  std::optional<TemporaryFolder> temporary;
  const std::filesystem::path folder = options.board.empty() ? temporary.emplace().Path().string() : options.board;
  const auto hold = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.holdSeconds));
  Simulator simulator(folder, hold, !options.serve);
  simulator.Boot(options.settings);
  if (options.serve) simulator.Serve();

  bool allRead = true;
  for (const std::string& picture : options.pictures) allRead &= !interrupted && simulator.Scan(picture);
  return allRead ? kAllRead : kNotAllRead;
}

// Empty when only the help was asked for.
std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  CLI::App parser("Runs the Kestro firmware on a simulated board.", "kestro-sim");
  auto* const board = parser.add_option("--board", options.board, "Folder that keeps the flash, and so the settings");
  board->type_name("DIR");
  parser.add_option("--set", options.settings, "A host text command to run after booting; may be repeated")
      ->type_name("\"TAG VALUE\"")
      ->allow_extra_args(false);
  parser.add_option("--hold", options.holdSeconds, "How long a picture is held at most")
      ->type_name("SECONDS")
      ->capture_default_str();
  auto* const pictures = parser.add_option("PICTURE", options.pictures, "Pictures to scan")->type_name("");
  parser.add_flag("--serve", options.serve, "Stay up and take orders on standard input")
      ->needs(board)
      ->excludes(pictures);
  parser.footer(kUsageNotes);
  try {
    parser.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    Emit(parser.help());
    return std::nullopt;
  }
  if (!options.serve && options.pictures.empty() && options.settings.empty()) {
    throw std::runtime_error("nothing to do: name a picture, or see --help");
  }
  if (!(options.holdSeconds >= 0 && options.holdSeconds <= kLongestHoldSeconds)) {  // so that NaN fails too
    throw std::runtime_error("--hold takes 0 to " + std::to_string(kLongestHoldSeconds) + " seconds");
  }
  return options;
}

}  // namespace
}  // namespace kestro::sim

int main(int argc, char** argv) try {
  const auto options = kestro::sim::ParseOptions(argc, argv);
  return options ? kestro::sim::Run(*options) : EXIT_SUCCESS;
} catch (const std::exception& error) {
  std::fprintf(stderr, "kestro-sim: %s\n", error.what());
  return kestro::sim::kRefused;
}
