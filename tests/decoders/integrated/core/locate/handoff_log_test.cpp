// Writes every hand-off of the search, over a folder of frames, into one text file, so that two builds of the search
// can be compared hand-off by hand-off: a change that is only meant to make the search faster must leave the file as it
// was. Runs only when KESTRO_HANDOFF_FRAMES names the folder and KESTRO_HANDOFF_LOG the file.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "decoders/integrated/core/locate/grid_scan.h"
#include "decoders/integrated/core/locate/row_scan.h"
#include "decoders/integrated/core/locate/scan_pattern.h"
#include "decoders/integrated/core/locate/texture.h"
#include "rig.h"

namespace kestro {
namespace {

// Shared by all recording entries, which capture nothing. The test empties it before each frame
// and copies it to the log afterwards.
std::ostringstream handOffs;
// Counts the calls of mayContinue for one frame. The number goes into the log, so a search that
// polls more or less often shows up even when its hand-offs agree.
int polls = 0;

// Exact, so that the last bit of a float shows.
std::string Exact(float v) {
  // The %a format writes the mantissa in hexadecimal with a power of two, so no decimal rounding
  // can hide a difference. A float needs well under 32 characters.
  char text[32];
  std::snprintf(text, sizeof text, "%a", static_cast<double>(v));
  return text;
}

std::string Show(IntgPointF p) { return Exact(p.x) + "," + Exact(p.y); }
std::string Show(IntgPoint p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
std::string Show(Point p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

template <typename T>
std::string ShowAll(std::span<const T> values) {
  // Every value brings its own leading space, so the list can follow a label directly and an empty
  // one adds nothing.
  std::string text;
  for (const T& v : values) text += " " + std::to_string(v);
  return text;
}

// Fills the entries with recorders that each write one line, starting with a label that names the
// entry. A difference between two logs therefore points at a single hand-off and its kind. The
// entries must have been reset beforehand, since only those named here are replaced.
void RecordEveryHandOff() {
  IntgDecoderEntries& e = IntgEntries();
  e.dispatchLinearScan = [](const int16_t* edgesEnd, uint32_t crossings, IntgDecodeContext&) {
    // The pointer stands one past the last edge, and there is one more edge than crossings. With 3
    // crossings the four values from edgesEnd - 4 to edgesEnd - 1 are written.
    handOffs << "linear" << ShowAll(std::span<const int16_t>(edgesEnd - crossings - 1, crossings + 1)) << "\n";
  };
  e.registerLinearCandidate = [](IntgDecodeContext&, int32_t start, int32_t end, uint8_t letter, uint8_t modifier) {
    // A uint8_t would be streamed as a character; the conversion to int writes its number.
    handOffs << "register " << start << " " << end << " " << int{letter} << " " << int{modifier} << "\n";
    return true;
  };
  e.code39FineExtremes = [](IntgDecodeContext&, int direction, std::span<const IntgFineExtreme> minima,
                            std::span<const IntgFineExtreme> maxima) {
    handOffs << "extremes " << direction;
    // The minima come first, and each list ends in a bar, so an empty list still leaves its mark
    // and the two cannot be confused.
    for (const auto list : {minima, maxima}) {
      for (const IntgFineExtreme& x : list) handOffs << " " << x.index << ":" << x.value << ":" << x.key;
      handOffs << " |";
    }
    handOffs << "\n";
  };
  // Builds the recorder shared by the peak entries, which differ only in their label. Being
  // static, it can be used inside the entry lambdas without a capture.
  static constexpr auto kPeaks = [](const char* name) {
    return [name](std::span<const IntgFinePeak> peaks, int32_t contrast, int direction) {
      handOffs << name << " " << contrast << " " << direction;
      for (const IntgFinePeak& p : peaks) handOffs << " " << p.index << ":" << p.value;
      handOffs << "\n";
    };
  };
  e.code39FinePeaks = [](std::span<const IntgFinePeak> p, int32_t c, int d, IntgDecodeContext&) {
    kPeaks("code39")(p, c, d);
  };
  // The two PDF417 slots get different labels, so a hand-off that moves from one to the other is
  // visible.
  e.pdf417FinePeaks[0] = [](std::span<const IntgFinePeak> p, int32_t c, int d, IntgDecodeContext&) {
    kPeaks("pdf417a")(p, c, d);
  };
  e.pdf417FinePeaks[1] = [](std::span<const IntgFinePeak> p, int32_t c, int d, IntgDecodeContext&) {
    kPeaks("pdf417b")(p, c, d);
  };
  e.code128FinePeaks = [](std::span<const IntgFinePeak> p, int32_t c, int d, IntgDecodeContext&) {
    kPeaks("code128")(p, c, d);
  };
  e.upcEanFinePeaks = [](std::span<const IntgFinePeak> p, int32_t c, int d, IntgDecodeContext&) {
    kPeaks("upcean")(p, c, d);
  };
  e.decodeQrCode = [](IntgQrContext& q) {
    handOffs << "qr " << q.centreColumn << " " << q.centreRow << " " << q.finderHeight;
    // The boundary points are floats and are written exactly; the corners, origin and steps are
    // integer points and need no such care.
    for (const IntgPointF& p : q.boundaryPoints) handOffs << " " << Show(p);
    for (const IntgPoint& p : q.corners) handOffs << " " << Show(p);
    handOffs << " " << Show(q.origin) << " " << Show(q.moduleStepU) << " " << Show(q.moduleStepV) << " " << q.inverted
             << " " << q.minContrast << "\n";
  };
  e.decodeMaxiCode = [](IntgDecodeContext&, int32_t column, int32_t row, int32_t span) {
    handOffs << "maxicode " << column << " " << row << " " << span << "\n";
  };
  e.decodeAztecCandidates = [](int32_t row, std::span<int32_t> edges, IntgDecodeContext&) {
    handOffs << "aztec " << row << ShowAll(std::span<const int32_t>(edges)) << "\n";
  };
  e.decodeHanXinCandidates = [](int32_t row, std::span<int32_t> edges, IntgDecodeContext&) {
    handOffs << "hanxin " << row << ShowAll(std::span<const int32_t>(edges)) << "\n";
  };
  e.decodeDataMatrixQuad = [](IntgDmCorner& c, IntgDecodeContext&, int mask, int contrast, int flag, int variant) {
    handOffs << "dmquad " << Show(c.corner) << " " << Show(c.armA) << " " << Show(c.armB) << " " << mask << " "
             << contrast << " " << flag << " " << variant << "\n";
    // 0 accepts nothing, as in the two Data Matrix entries below, so no recorded corner counts as
    // a read.
    return 0;
  };
  e.decodeDataMatrix = [](const IntgDmCorner& c, IntgDecodeContext&, int mask, int score) {
    handOffs << "dm " << Show(c.corner) << " " << Show(c.armA) << " " << Show(c.armB) << " " << mask << " " << score
             << "\n";
    return 0;
  };
  e.decodeDataMatrixAtEdge = [](const IntgDmEdgeLeg& a, const IntgDmEdgeLeg& b, int mask, IntgDecodeContext&) {
    handOffs << "dmedge " << Show(a.cornerEnd) << " " << Show(a.farEnd) << " " << Show(b.cornerEnd) << " "
             << Show(b.farEnd) << " " << mask << "\n";
    return 0;
  };
  e.decodePostal = [](const IntgPostalCandidate& p) {
    handOffs << "postal " << Show(p.start) << " " << Show(p.end) << " " << Exact(p.sampleSpacing) << " "
             << p.squarePixels << "\n";
  };
}

// Reads a binary PGM with 8-bit pixels, or returns nothing for a file that cannot be opened, has
// another format or ends early. A failed extraction leaves 0 in its number, so a header with a
// comment line between its fields is refused as well.
std::optional<Image> ReadPgm(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::string magic;
  int width = 0;
  int height = 0;
  int maxValue = 0;
  file >> magic >> width >> height >> maxValue;
  if (magic != "P5" || width <= 0 || height <= 0 || maxValue != 255) return std::nullopt;
  // Exactly one whitespace byte parts the header from the pixels. Skipping all whitespace would
  // also swallow first pixels whose values happen to be those of a space or line break.
  file.get();
  Image image(width, height);
  // The width is widened before the multiplication, so the byte count is not computed in int. A
  // short read sets the fail state tested next.
  file.read(reinterpret_cast<char*>(image.Pixels().data()), static_cast<std::streamsize>(width) * height);
  if (!file) return std::nullopt;
  return image;
}

// What the application asks of the engine with its factory settings, and the same search in gradient mode over the
// whole frame with every finder on.
struct Configuration {
  const char* name;
  void (*apply)(IntgDecodeParams& request, IntgSettings& settings);
};

// Applied on top of NothingEnabled, so every option word not named here stays off.
void Factory(IntgDecodeParams& request, IntgSettings& settings) {
  request.code128Options = 4;
  request.code39Options = 0x60000004;
  request.itfOptions = 0x10000000;
  request.upcEanOptions = 0x40000003;
  request.codabarOptions = 0x40000000;
  request.dataMatrixOptions = 7;
  request.qrOptions = 15;
  request.dataBarOptions = 28;
  request.code93Options = 0x40000000;
  request.aztecOptions = 1;
  request.straight25TwoBarOptions = kIntgSlotOff;
  request.pdf417Options = 0;
  request.maxiCodeOptions = 0;
  for (const IntgSetting word :
       {IntgSetting::RowScanEnvelope, IntgSetting::QrFurtherRows, IntgSetting::NarrowScanPlans,
        IntgSetting::LowContrastThresholds, IntgSetting::QrWideFinder, IntgSetting::QrEdgeRepair}) {
    settings[word] = 1;
  }
}

void EverythingInGradients(IntgDecodeParams& request, IntgSettings& settings) {
  // Replaces the whole request, so the frame's pixels, size and callbacks must be filled in after
  // this has run.
  request = EveryFinderOn();
  EveryFinderPathOn(settings);
}

TEST(HandOffLog, WritesEveryHandOffOfTheNamedFrames) {
  const char* folder = std::getenv("KESTRO_HANDOFF_FRAMES");
  const char* log = std::getenv("KESTRO_HANDOFF_LOG");
  if (folder == nullptr || log == nullptr) GTEST_SKIP() << "set KESTRO_HANDOFF_FRAMES and KESTRO_HANDOFF_LOG";
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".pgm") paths.push_back(entry.path());
  }
  // A directory is listed in no particular order; without sorting, two logs of the same folder
  // could differ in the order of their frames alone.
  std::ranges::sort(paths);
  // Comes before the log is opened, so a folder without frames does not empty an existing log.
  ASSERT_FALSE(paths.empty());

  std::ofstream out(log);
  for (const Configuration& configuration :
       {Configuration{"factory", Factory}, Configuration{"gradients", EverythingInGradients}}) {
    for (const auto& path : paths) {
      std::optional<Image> frame = ReadPgm(path);
      ASSERT_TRUE(frame) << path;
      IntgEngineInit();
      // The reset has to come before the recorders, or it would remove them.
      IntgEntries() = {};
      RecordEveryHandOff();
      IntgGlobal().subEngines = {&kIntgScanPatternSubEngine, &kIntgHorizontalScanSubEngine,
                                 &kIntgPeriodicTextureSubEngine, &kIntgGridScanSubEngine, nullptr};
      IntgDecodeParams request = NothingEnabled();
      configuration.apply(request, IntgEngineSettings());
      request.pixels = frame->Pixels().data();
      request.width = frame->Width();
      request.height = frame->Height();
      request.stride = frame->Width();
      request.centreX = request.width / 2;
      request.centreY = request.height / 2;
      request.onResult = [](const IntgResult&) {};
      // Always lets the search go on, so each frame is searched to its end.
      request.mayContinue = [] {
        ++polls;
        return 1;
      };
      request.notify = [](int) { return 1; };
      handOffs.str("");
      polls = 0;
      const IntgSessionStatus status = IntgDecodeImage(request);
      // The heading stands above the hand-offs but can be written only after the decode, when the
      // status and the number of polls are known.
      out << "# " << configuration.name << " " << path.filename().string() << " status " << static_cast<int>(status)
          << " polls " << polls << "\n"
          << handOffs.str();
    }
  }
  // This test has no fixture to tidy up after it, so it clears the global tables itself for the
  // tests that follow in the same process.
  IntgEntries() = {};
  IntgGlobal().subEngines = {};
}

}  // namespace
}  // namespace kestro
