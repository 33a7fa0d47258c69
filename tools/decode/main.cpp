// kestro-decode: the firmware's settings, front end and engines on picture files, with a stopwatch.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "base/console.h"
#include "config/execute.h"
#include "frontend/decoder.h"
#include "frontend/frame_plan.h"
#include "settings/defaults.h"
#include "settings/fields/decoder.h"
#include "settings/fields/system.h"
#include "sim/picture.h"
#include "sim/refusals.h"

namespace kestro {
namespace {

using Json = nlohmann::ordered_json;

// The exit status both for an exception that reaches main and for a run in which some file was no
// picture.
constexpr int kRefused = 2;

// By Engine.
const std::vector<std::string> kEngineNames{"fast", "integrated", "corvexa", "qvo"};

constexpr const char* kUsageNotes = R"(
Each PICTURE (PNG, JPEG, BMP or PGM) is a scan cycle of its own: the firmware's decode path gets it as frame 0, 1, ...
under the firmware's time-out, until a frame gives a result. Standard output has one line of JSON for each:
  {"file":"a.pgm","ms":0.41,"frames":1,"results":[{"engine":"fast","name":"C128","hex":"414243"}]}
"hex" is the whole data, an add-on included, before any output formatting; "ms" is processor time over all frames.
A symbol must touch the middle of the frame unless --set "DECWIN 0" is given. There is no board, so a command that acts
on one rather than sets something (a menu code, "PM", "MM") is refused. With --set "DBG 1" the firmware's console goes
to standard error.
One picture is one scan cycle of --frames frames, 1 unless given. A held trigger goes on until a read or the end of
its session, and the factory settings run the Integrated engine, the only one that reads postal codes and text, on
the second frame and every other one after it: postal codes need --frames 2 or more, and so does text with
--set "OCRTP 0"; with the travel-document template on, text is looked for on every frame. With --engine the other
engines are not created, so neither the Integrated engine's retry on an inverted frame nor its text follow-up runs
for another.
Exit status: 0 whether or not anything was read, 2 for a bad option or setting, or when a file is no picture: each
such file is named on standard error, and the others are decoded all the same.)";

// An empty engine leaves the choice to the frame plan. The settings are applied in the order
// given, so a later one can override an earlier one.
struct Options {
  std::optional<Engine> engine;
  std::vector<std::string> settings;
  int frames = 1;
  std::vector<std::string> pictures;
};

// Processor time of the calling thread alone: waiting is not counted, nor is work done on another
// thread. A clock of 1 s and 500000000 ns gives 1500 ms.
double ProcessorMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return 1e3 * static_cast<double>(now.tv_sec) + 1e-6 * static_cast<double>(now.tv_nsec);
}

// The engine of the result must be set, as it is read without a check and its number picks the
// name from kEngineNames.
Json Describe(const DecodeResult& result) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::string hex;
  for (const ByteView part : {ByteView(result.data), ByteView(result.partData), ByteView(result.extraData)}) {
    // The high half of the byte comes first: 0x4A becomes "4a".
    for (const uint8_t byte : part) hex += {kDigits[byte >> 4], kDigits[byte & 0xF]};
  }
  return {{"engine", kEngineNames[static_cast<size_t>(*result.engine)]}, {"name", result.name}, {"hex", hex}};
}

// Only the chosen engine exists, so that no follow-up of the front end runs another.
EngineAdapters EnginesFor(const Options& options) {
  EngineAdapters installed = InstalledEngines();
  if (!options.engine) return installed;
  EngineAdapters chosen;
  // Only this adapter is moved across; the rest are destroyed with installed when the function
  // returns.
  chosen[*options.engine] = std::move(installed[*options.engine]);
  return chosen;
}

// Each picture gets a new decoder, so nothing a decoder remembers passes from one file to the
// next. A PictureError leads Run on to the next file, while the exception for a failed
// DecoderCreate ends the whole run.
Json ScanPicture(const std::string& file, const Options& options) {
  const SettingsProfile& profile = ActiveProfile();
  Image frame = LoadScene(file);
  // A retry for inverse symbols changes the frame, and the camera would bring a fresh one.
  const Image scene = options.frames > 1 ? frame : Image();
  const auto decoder = std::make_unique<DecoderOps>(profile, EnginesFor(options));
  if (!decoder->DecoderCreate()) throw std::runtime_error("SD_Create failed");
  // There is room for at least one result, even if the profile's number is 0.
  std::vector<DecodeResult> results(std::max(profile[kSymbolsPerFrame], 1));

  // The outcome outlives each round of the loop, because its lastDecoded goes into the plan of the
  // next frame.
  DecodeOutcome outcome;
  double ms = 0;
  int frameIndex = 0;
  // The index goes up before the count is tested, so after the loop it is the number of frames
  // used: a read on frame 1 leaves 2, which is what "frames" reports.
  for (; frameIndex < options.frames && outcome.count == 0; ++frameIndex) {
    if (frameIndex > 0) frame = scene;
    FramePlan plan = PlanFrame(profile, frameIndex, outcome.lastDecoded, static_cast<ScanMode>(profile[kScanMode]));
    // This replaces the engines of the plan but keeps its time-out.
    if (options.engine) plan.engines = {*options.engine};
    // The stopwatch covers DecodeImage alone; loading the picture, restoring the frame and
    // planning stay outside.
    const double start = ProcessorMs();
    outcome = decoder->DecodeImage(
        {.frame = frame.View(), .frameIndex = frameIndex, .engines = plan.engines, .timeoutMs = plan.timeoutMs},
        results);
    ms += ProcessorMs() - start;
  }

  Json read = Json::array();
  // Entries past outcome.count were not filled by the last frame and must not be described.
  for (const DecodeResult& result : std::span(results).first(outcome.count)) read.push_back(Describe(result));
  // The time is rounded to three decimals: 0.41237 becomes 0.412.
  return {{"file", file}, {"ms", std::round(ms * 1000) / 1000}, {"frames", frameIndex}, {"results", read}};
}

// False when a file was no picture.
bool Run(const Options& options) {
  SetConsoleSink([](std::string_view text) {
    if (DebugOutput()) std::fwrite(text.data(), 1, text.size(), stderr);
  });
  // The defaults must come first, as they would otherwise overwrite the settings from the command
  // line. ScanPicture later reads the same active profile.
  SettingsDefaults(ActiveProfile());
  for (const std::string& setting : options.settings) {
    const CommandResult result = CommandRunDetached(setting);
    if (result.anyRefused || result.status == CommandStatus::Refused) {
      throw std::runtime_error("the scanner refuses \"" + setting + "\":" + Refusals(setting, result.response));
    }
  }
  // Odd levels switch the console on, even ones off. It is read after the settings, so that a DBG
  // given with --set counts.
  SetDebugOutput(ActiveProfile()[kDebugLevel] % 2 != 0);
  bool allPictures = true;
  for (const std::string& file : options.pictures) {
    // The try block sits inside the loop so that one bad file does not keep the later ones from
    // being decoded.
    try {
      // A file name need not be UTF-8.
      std::puts(ScanPicture(file, options).dump(-1, ' ', false, Json::error_handler_t::replace).c_str());
      // Flushing puts each line out before the next picture starts, also when the output goes to a
      // pipe.
      std::fflush(stdout);
    } catch (const PictureError& error) {
      std::fprintf(stderr, "kestro-decode: %s\n", error.what());
      allPictures = false;
    }
  }
  return allPictures;
}

// Nothing when --help has been answered.
std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  std::string engine;
  CLI::App app("Decodes pictures with the scanner's own settings, front end and engines.", "kestro-decode");
  app.footer(kUsageNotes);
  // The membership check guarantees that the search for the name further down finds it.
  app.add_option("--engine", engine, "Let only this engine run, on every frame")->check(CLI::IsMember(kEngineNames));
  // Without allow_extra_args(false) a vector option takes the arguments that follow too, and --set
  // "DBG 1" a.pgm would swallow the picture.
  app.add_option("--set", options.settings, "A text command, applied to the factory settings; may be repeated")
      ->type_name("\"TAG VALUE\"")
      ->allow_extra_args(false);
  app.add_option("--frames", options.frames, "How many frames a picture gets at most (default 1; see below)")
      ->check(CLI::Range(1, 10000));
  // Checked after the parse, so that an unknown option is named before a missing picture.
  app.add_option("PICTURE", options.pictures, "The pictures to decode");
  try {
    // A request for help arrives as CLI::Success. Other parse errors are not caught here and reach
    // main, which prints them and returns kRefused.
    app.parse(argc, argv);
  } catch (const CLI::Success& help) {
    app.exit(help);
    return std::nullopt;
  }
  if (options.pictures.empty()) throw std::runtime_error("PICTURE is required; see --help");
  // The position of the name is used as the index into kEngines, so both lists must keep the same
  // order: "qvo" is at 3 and takes kEngines[3].
  if (!engine.empty()) options.engine = kEngines[std::ranges::find(kEngineNames, engine) - kEngineNames.begin()];
  return options;
}

}  // namespace
}  // namespace kestro

int main(int argc, char** argv) {
  try {
    const auto options = kestro::ParseOptions(argc, argv);
    // No options means that help was printed, which counts as success.
    return !options || kestro::Run(*options) ? 0 : kestro::kRefused;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kestro-decode: %s\n", error.what());
    return kestro::kRefused;
  }
}
