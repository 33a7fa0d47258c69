// kestro-sim: the firmware on the simulated board, as a command.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/console.h"
#include "sim/bench.h"
#include "sim/picture.h"
#include "sim/refusals.h"
#include "sim/temporary_folder.h"

namespace kestro::sim {
namespace {

// The first two come from Run, the last from main for any exception that reaches it.
enum ExitStatus { kAllRead = 0, kNotAllRead = 1, kRefused = 2 };

// Besides being a sensible limit, this keeps the seconds well within the range of the clock's
// duration when Run converts them.
constexpr int kLongestHoldSeconds = 3600;

constexpr const char* kUsageNotes = R"(
Each PICTURE (PNG, JPEG, BMP or PGM) is held before the camera with the trigger pressed, until a read or for the
seconds of --hold: more on a slow or emulated machine, less to pass quickly over pictures that are not read.
Standard output is exactly what the host receives: serial bytes, 64-byte point-of-sale reports, or the text that a
host with the keyboard layout of --host-layout makes of the keyboard reports, with Enter as a line feed. Beeps, the
LED, keys that type no text ("[key Num_Lock]"), the answer to each --set and the console go to standard error.
The console lines ("[console] ...") are the firmware's own notes, not errors: "keyb already opened" follows every
switch back to the keyboard interface, whose keyboard stays set up once it has been.
Exit status: 0 when every picture was read, 1 when one was not, 2 for a bad option, setting or file.

With --serve the scanner stays up and prints "ready". Any serial program can open DIR/host/rs232 and
DIR/host/usb-serial (select them with --set "IF 1" and --set "IF 2"). With --set "IF 3", DIR/host/point-of-sale
takes the host's 64-byte output reports (a shorter write is padded with zeros) and gives back the scanner's input
reports. What a host sends wakes the scanner from standby (TS1), as a press does. Standard input takes these lines:
  show PICTURE, clear    put a picture before the camera, take it away
  press, release         move the trigger key
  scan PICTURE           show, press, release and clear
  help                   this list
  quit                   as do the end of the input and Ctrl-C

Examples:
  kestro-sim samples/code128.png
  kestro-sim --set "AIM 1" --set "AZON 1" label.jpg
  kestro-sim --serve --board /tmp/scanner --set "IF 1"
  kestro-sim --host-layout de --set "KBCT 3" label.png)";

constexpr const char* kServeCommands = "show PICTURE, clear, press, release, scan PICTURE, help, quit";

struct Options {
  std::string board;
  std::string hostLayout = "us";
  double holdSeconds = 2;
  std::vector<std::string> settings;
  std::vector<std::string> pictures;
  bool serve = false;
};

// Set by the signal handlers, which do nothing else. Serve looks at it between commands and Run
// before each picture, so that the program ends by the ordinary way and its destructors run.
std::atomic<bool> interrupted = false;

void Say(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

// Writes by length, so zero bytes pass through, and flushes at once, because a piped stdout would
// otherwise hold back "ready" and short scans until its buffer filled.
void Emit(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

// The firmware ends its lines with CR, LF or both, and pads some with asterisks.
void SayConsoleText(std::string_view text) {
  // For "** ok\r\n" the first pass says "** ok" and drops six characters; the second finds an
  // empty line before the LF and says nothing. The minimum covers a last line without an end,
  // where one more character than remains would be dropped.
  while (!text.empty()) {
    const std::string_view line = text.substr(0, text.find_first_of("\r\n"));
    if (line.find_first_not_of("* ") != std::string_view::npos) Say("[console] " + std::string(line));
    text.remove_prefix(std::min(line.size() + 1, text.size()));
  }
}

// The answer as a serial terminal that names control bytes would show it.
std::string Readable(std::string_view answer) {
  std::string text;
  for (const char byte : answer) {
    if (byte == ascii::kAck) {
      text += "<ACK>";
    } else if (byte == ascii::kNak) {
      text += "<NAK>";
    } else {
      text += byte;
    }
  }
  return text;
}

// Standard input, line by line, without ever blocking for long.
class LineReader {
 public:
  // Waits for input only when no whole line is pending, so several lines that arrive together are
  // handed out without delay. A blank line comes back as an empty string, which differs from no
  // line at all.
  std::optional<std::string> Poll() {
    if (pending_.find('\n') == std::string::npos && !ended_) Fill();
    const size_t end = pending_.find('\n');
    if (end == std::string::npos) return std::nullopt;
    std::string line = pending_.substr(0, end);
    pending_.erase(0, end + 1);
    return CLI::detail::trim(line);
  }

  // Lines that arrived before the end of the input must still be served, so the end alone is not
  // enough.
  bool Exhausted() const { return ended_ && pending_.empty(); }

 private:
  // The short wait also sets the pace of Serve, which lets the host play between two calls.
  void Fill() {
    constexpr int kWaitMs = 20;
    pollfd input{.fd = STDIN_FILENO, .events = POLLIN};
    if (poll(&input, 1, kWaitMs) <= 0) return;
    std::array<char, 4096> buffer;
    const ssize_t count = read(STDIN_FILENO, buffer.data(), buffer.size());
    // An interrupted or empty-handed read is tried again on a later call. Any other error counts
    // as the end, or Serve would go round for ever on a broken input.
    ended_ = count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN);
    if (count > 0) pending_.append(buffer.data(), count);
    // Poll comes here only without a whole line pending, so this closes an unfinished last line
    // and adds no blank one.
    if (ended_ && !pending_.empty()) pending_ += '\n';
  }

  std::string pending_;
  bool ended_ = false;
};

// The host's end of the point-of-sale interface, for a program outside: it writes output reports and reads input ones.
class PointOfSaleLink {
 public:
  // Takes the firmware's side of the port for itself, and the outside program opens the link.
  // port_ is declared before fd_, so it exists when Open is called.
  explicit PointOfSaleLink(const std::filesystem::path& link) : port_(link), fd_(port_.Open()) {}

  // Whole reports; a tail that has waited long enough is padded.
  std::vector<Bytes> TakeReports() {
    constexpr auto kLongestGap = std::chrono::milliseconds(50);
    std::array<uint8_t, 4096> buffer;
    ssize_t count = 0;
    while ((count = port_.Read(fd_, buffer)) > 0) {
      pending_.insert(pending_.end(), buffer.begin(), buffer.begin() + count);
      lastInput_ = Clock::now();
    }
    std::vector<Bytes> reports;
    const size_t size = HidPort::kPointOfSaleReportSize;
    // A terminal carries a stream without the borders of the writes, so reports are cut by size
    // alone: with reports of 64 bytes, 150 pending bytes give two and leave 22.
    for (; pending_.size() >= size; pending_.erase(pending_.begin(), pending_.begin() + size)) {
      reports.emplace_back(pending_.begin(), pending_.begin() + size);
    }
    // The gap counts from the last bytes that came, not the first, so a report that trickles in is
    // not padded while it still grows.
    if (!pending_.empty() && Clock::now() - lastInput_ > kLongestGap) {
      pending_.resize(size);
      // Leaves pending_ empty, so the next write starts a new report.
      reports.push_back(std::exchange(pending_, {}));
    }
    return reports;
  }

  void Give(std::string_view reports) {
    if (!reports.empty()) port_.Write(fd_, AsBytes(reports));
  }

 private:
  SerialPort port_;
  int fd_;
  Bytes pending_;
  Clock::time_point lastInput_;
};

// Joins the bench with the host's side of the board. PlayHost carries the data between them: the
// bench calls it through the callback given here, and Serve and Finish call it directly. Settings,
// pictures and commands go the other way, through Boot, Scan and Obey.
class Simulator {
 public:
  Simulator(const std::filesystem::path& folder, Clock::duration hold, bool serves, const std::string& hostLayout)
      : hold_(hold), ownsSerialPorts_(!serves), bench_(folder, [this] { PlayHost(); }) {
    bench_.board.hid.SetHostLayout(hostLayout);
    if (serves) pointOfSale_.emplace(folder / "host/point-of-sale");
    bench_.board.journal.SetListener([this](const std::string& line) { Note(line); });
  }

  // Runs the settings in the given order and stops at the first refusal, whose answer has been
  // said by then. The exception ends the program, so no picture is scanned with half of the
  // settings.
  void Boot(const std::vector<std::string>& settings) {
    bench_.Boot();
    for (const std::string& setting : settings) {
      const CommandAnswer answer = bench_.Ask(setting);
      Say("[answer] " + Readable(answer.response));
      if (!answer.accepted) {
        throw std::runtime_error("the scanner refuses \"" + setting + "\":" + Refusals(setting, answer.response));
      }
    }
  }

  // Takes the scene when CheckPictures has kept one, and otherwise loads the file anew.
  bool Scan(const std::string& picture, std::optional<Image> scene = std::nullopt) {
    const bool read = bench_.Scan(scene ? std::move(*scene) : LoadScene(picture), hold_);
    if (!read) Say("[no read] " + picture);
    return read;
  }

  void Serve() {
    Emit("ready\n");
    LineReader input;
    while (!interrupted && !input.Exhausted()) {
      PlayHost();
      const auto line = input.Poll();
      // An absent line compares unequal to any text, so a poll without input goes on.
      if (line == "quit") break;
      if (line && !line->empty()) Obey(*line);
    }
    if (!interrupted) bench_.Settle();
  }

  // Collects what the host has not yet received, then says the waiting keys without the usual
  // pause, as no later call would.
  void Finish() {
    PlayHost();
    SayUntypedKeys(true);
  }

 private:
  // A bad picture costs one command and serving goes on. Other exceptions pass through to main and
  // end the program.
  void Obey(const std::string& line) try {
    const std::string verb = line.substr(0, line.find_first_of(" \t"));
    // Everything behind the verb is the path, blanks included: "show my label.png" needs no
    // quotes.
    const std::string picture = CLI::detail::trim_copy(line.substr(verb.size()));
    if ((verb == "show" || verb == "scan") && picture.empty()) {
      Say("kestro-sim: " + verb + " needs a picture, as in \"" + verb + " samples/qr.png\"");
    } else if (verb == "show") {
      bench_.board.camera.Show(LoadScene(picture));
    } else if (verb == "scan") {
      // The result is not used here: a picture that is not read leaves the exit status of a
      // serving simulator at 0.
      Scan(picture);
    } else if (line == "clear") {
      bench_.board.camera.ShowNothing();
    } else if (line == "press") {
      bench_.Press();
    } else if (line == "release") {
      bench_.Release();
    } else if (line == "help") {
      Say(std::string("kestro-sim: ") + kServeCommands);
    } else {
      Say("kestro-sim: \"" + line + "\" is none of: " + kServeCommands);
    }
  } catch (const PictureError& error) {
    Say(std::string("kestro-sim: ") + error.what());
  }

  // A key that types nothing is noted while the text around it is still being typed; it waits, so that the text
  // stays whole where both outputs meet on one terminal.
  void Note(const std::string& line) {
    // Lines about other things than keys are said at once; only keys join the queue.
    if (!line.starts_with("key ")) return Say("[" + line + "]");
    const std::lock_guard lock(keysMutex_);
    untypedKeys_.push_back(line);
  }

  // Keeps the keys until the HID port has been silent for 100 ms, measured from the last output
  // that PlayHost received.
  void SayUntypedKeys(bool atOnce = false) {
    constexpr auto kQuietAfterTyping = std::chrono::milliseconds(100);
    if (!atOnce && Clock::now() - lastTyped_ < kQuietAfterTyping) return;
    const std::lock_guard lock(keysMutex_);
    for (const std::string& key : std::exchange(untypedKeys_, {})) Say("[" + key + "]");
  }

  void PlayHost() {
    SimulatedBoard& board = bench_.board;
    const std::string fromHid = board.hid.HostReceive();
    if (!fromHid.empty()) lastTyped_ = Clock::now();
    // Only a serving simulator has the link. Otherwise point-of-sale reports go to standard
    // output, as keyboard text does.
    if (pointOfSale_ && board.hid.IsPointOfSale()) {
      pointOfSale_->Give(fromHid);
    } else {
      Emit(fromHid);
    }
    if (pointOfSale_) {
      // The link is emptied whichever interface is selected, so old bytes do not pile up in it.
      for (const Bytes& report : pointOfSale_->TakeReports()) board.hid.HostSend(report);
    }
    SayUntypedKeys();
    // While serving, the outside program reads these ports, and a read here would take bytes away
    // from it.
    if (ownsSerialPorts_) Emit(board.rs232.HostReceive() + board.usbSerial.HostReceive());
    // The exchange runs only once the watchdog has run out, and then lets the message through a
    // single time.
    if (board.watchdog.HasRunOut() && !std::exchange(watchdogReported_, true)) {
      Say("[the watchdog has run out: a real board would reset now]");
    }
  }

  Clock::duration hold_;
  bool ownsSerialPorts_;
  bool watchdogReported_ = false;
  std::mutex keysMutex_;
  std::vector<std::string> untypedKeys_;
  Clock::time_point lastTyped_;
  std::optional<PointOfSaleLink> pointOfSale_;
  // Declared last, so that it is built after and destroyed before the members that its callback
  // and the journal's listener use.
  Bench bench_;
};

// Two simulators on one board would take each other's host links and write the same flash.
class BoardLock {
 public:
  explicit BoardLock(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) throw std::runtime_error("cannot open the board folder " + folder.string());
    // The kernel drops this lock with the descriptor, even when the process is killed, so no stale
    // lock can block the folder. Without LOCK_NB a second simulator would wait silently instead of
    // being refused.
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      // The destructor does not run when the constructor throws.
      close(fd_);
      throw std::runtime_error("another kestro-sim runs on the board " + folder.string() +
                               "; end it first, or give another --board");
    }
  }
  ~BoardLock() { close(fd_); }
  // A copy would close the same descriptor a second time.
  BoardLock(const BoardLock&) = delete;
  BoardLock& operator=(const BoardLock&) = delete;

 private:
  int fd_ = -1;
};

// Every picture is read before anything runs, so that a bad file is refused at once. One that cannot be read twice,
// a pipe or a fifo, is kept as it was read; the others are read again when their turn comes.
std::vector<std::optional<Image>> CheckPictures(const std::vector<std::string>& pictures) {
  std::vector<std::optional<Image>> kept;
  for (const std::string& picture : pictures) {
    Image scene = LoadScene(picture);
    // An empty entry tells Scan to load the file again, which spares holding all the decoded
    // pictures in memory at once.
    kept.push_back(std::filesystem::is_regular_file(picture) ? std::nullopt : std::optional(std::move(scene)));
  }
  return kept;
}

int Run(const Options& options) {
  std::vector<std::optional<Image>> scenes = CheckPictures(options.pictures);

  // A reader that closes the pipe early would otherwise kill the process in the middle of a write,
  // without running any destructor.
  std::signal(SIGPIPE, SIG_IGN);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, [](int) { interrupted = true; });
  // Must precede Boot, so that the console lines of booting are caught too.
  SetConsoleSink(SayConsoleText);

  // Declared before the lock and the simulator, and so destroyed after both: the folder object
  // outlives what works in it.
  std::optional<TemporaryFolder> temporary;
  const std::filesystem::path folder = options.board.empty() ? temporary.emplace().Path().string() : options.board;
  const BoardLock lock(folder);
  const auto hold = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.holdSeconds));
  Simulator simulator(folder, hold, options.serve, options.hostLayout);
  simulator.Boot(options.settings);
  if (options.serve) simulator.Serve();

  bool allRead = true;
  for (size_t i = 0; i < options.pictures.size(); ++i) {
    // A picture that is not read does not stop the later ones, since &= still evaluates its right
    // side. After an interruption Scan is no longer called, and the pictures left over count as
    // not read.
    allRead &= !interrupted && simulator.Scan(options.pictures[i], std::move(scenes[i]));
  }
  simulator.Finish();
  return allRead ? kAllRead : kNotAllRead;
}

// Empty when only the help was asked for.
std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  CLI::App parser("Runs the Kestro firmware on a simulated board.", "kestro-sim");
  auto* const board = parser.add_option("--board", options.board, "Folder that keeps the flash, and so the settings");
  board->type_name("DIR");
  // Each --set takes a single value. Without the limit, the picture in --set "AIM 1" label.jpg
  // would be taken for a second setting.
  parser.add_option("--set", options.settings, "A host text command to run after booting; may be repeated")
      ->type_name("\"TAG VALUE\"")
      ->allow_extra_args(false);
  parser
      .add_option("--host-layout", options.hostLayout,
                  "The keyboard layout of the host, by its xkb name: de, fr, ch(fr)")
      ->type_name("LAYOUT")
      ->capture_default_str();
  parser.add_option("--hold", options.holdSeconds, "How long a picture is held at most")
      ->type_name("SECONDS")
      ->capture_default_str();
  auto* const pictures = parser.add_option("PICTURE", options.pictures, "Pictures to scan")->type_name("");
  // An outside program must know the folder to find the links in it, hence the need for --board.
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
  // Settings alone are enough: the run then boots, applies them and ends with 0.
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

// Catches CLI11's parse errors too, as they derive from std::exception, so a bad option ends with
// 2 and not with the library's own code. By then Run has been unwound and the board's lock
// released.
int main(int argc, char** argv) try {
  const auto options = kestro::sim::ParseOptions(argc, argv);
  return options ? kestro::sim::Run(*options) : EXIT_SUCCESS;
} catch (const std::exception& error) {
  std::fprintf(stderr, "kestro-sim: %s\n", error.what());
  return kestro::sim::kRefused;
}
