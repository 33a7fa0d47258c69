/*
 * Runs the four sub-engines together over noise, cut symbols and interrupted searches, and checks
 * only that each session ends with an acceptable status, not what was found. The fixture installs
 * decoders that do nothing and switches on the finder paths. SearchEverything then decodes each
 * frame twice, with row envelopes and narrow plans both off and both on. A test that wants a stop
 * sets pollsBeforeStop before the call.
 */
#include <random>

#include "decoders/integrated/core/locate/grid_scan.h"
#include "decoders/integrated/core/locate/row_scan.h"
#include "decoders/integrated/core/locate/scan_pattern.h"
#include "decoders/integrated/core/locate/texture.h"
#include "rig.h"

namespace kestro {
namespace {

// Every finder on, with decoders that accept nothing, so that every path of the search runs to its end.
class SearchRobustnessTest : public LocateTest {
 protected:
  void SetUp() override {
    // Resets the engine and its entries, so the stubs and settings below must follow it.
    LocateTest::SetUp();
    IntgDecoderEntries& e = IntgEntries();
    e.dispatchLinearScan = [](const int16_t*, uint32_t, IntgDecodeContext&) {};
    e.registerLinearCandidate = [](IntgDecodeContext&, int32_t, int32_t, uint8_t, uint8_t) { return true; };
    e.decodeQrCode = [](IntgQrContext&) {};
    e.decodeMaxiCode = [](IntgDecodeContext&, int32_t, int32_t, int32_t) {};
    e.decodeAztecCandidates = [](int32_t, std::span<int32_t>, IntgDecodeContext&) {};
    e.decodeHanXinCandidates = [](int32_t, std::span<int32_t>, IntgDecodeContext&) {};
    e.decodeDataMatrixQuad = [](IntgDmCorner&, IntgDecodeContext&, int, int, int, int) { return 0; };
    e.decodeDataMatrix = [](const IntgDmCorner&, IntgDecodeContext&, int, int) { return 0; };
    e.decodeDataMatrixAtEdge = [](const IntgDmEdgeLeg&, const IntgDmEdgeLeg&, int, IntgDecodeContext&) { return 0; };
    e.decodePostal = [](const IntgPostalCandidate&) {};
    EveryFinderPathOn(IntgEngineSettings());
  }

  // The width and height may be smaller than the image, with the stride giving the real distance
  // between rows: 33 x 17 with stride 640 searches the upper left corner of a 640 x 480 picture.
  void SearchEverything(Image& frame, int width, int height, int stride) {
    IntgSubEngineSet& set = IntgGlobal().subEngines;
    IntgDecodeParams request = EveryFinderOn();
    set = {&kIntgScanPatternSubEngine, &kIntgHorizontalScanSubEngine, &kIntgPeriodicTextureSubEngine,
           &kIntgGridScanSubEngine, nullptr};
    request.pixels = frame.Pixels().data();
    request.width = width;
    request.height = height;
    request.stride = stride;
    request.centreX = width / 2;
    request.centreY = height / 2;
    request.onResult = [](const IntgResult&) {};
    request.mayContinue = HostAnswer;
    request.notify = [](int) { return 1; };
    // HostAnswer counts this variable down during a decode. Without restoring it, the second pass
    // would start with what the first left over, often 0, and stop at its first poll.
    const int stopAt = pollsBeforeStop;
    for (const int envelopes : {0, 1}) {
      IntgEngineSettings()[IntgSetting::RowScanEnvelope] = envelopes;
      IntgEngineSettings()[IntgSetting::NarrowScanPlans] = envelopes;
      pollsBeforeStop = stopAt;
      const IntgSessionStatus status = IntgDecodeImage(request);
      if (stopAt < 0) {
        EXPECT_EQ(status, IntgSessionStatus::Finished);
      } else {
        // The search may end before its polls are used up, so a limit allows either status.
        EXPECT_TRUE(status == IntgSessionStatus::Finished || status == IntgSessionStatus::Stopped);
      }
    }
  }
};

TEST_F(SearchRobustnessTest, NoiseFlatAndStripedFramesOfEverySize) {
  // The fixed seed gives the same noise on every run.
  std::mt19937 random(7);
  // 64 is a width at which the grid scan is expected to find nothing, and 65 is one above it.
  for (const auto& [width, height] : {std::pair{640, 480}, {65, 65}, {64, 64}, {33, 17}, {16, 16}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    Image noise(640, 480);
    for (uint8_t& p : noise.Pixels()) p = static_cast<uint8_t>(random() & 0xFF);
    Image flat(640, 480, 128);
    Image stripes(640, 480);
    for (int y = 0; y < 480; ++y) {
      // Stripes three pixels wide, dark in columns 0 to 2 and light in 3 to 5; the last, at column
      // 639, is one pixel wide.
      for (int x = 0; x < 640; ++x) stripes.At(x, y) = (x / 3) % 2 == 0 ? 0 : 255;
    }
    for (Image* frame : {&noise, &flat, &stripes}) SearchEverything(*frame, width, height, 640);
  }
}

TEST_F(SearchRobustnessTest, SymbolsCutByEachBorder) {
  const std::vector<Artwork> symbols{Encode({.symbology = BARCODE_QRCODE, .data = "cut"}),
                                     Encode({.symbology = BARCODE_DATAMATRIX, .data = "cut"}),
                                     Encode({.symbology = BARCODE_MAXICODE, .data = "cut", .option1 = 4}),
                                     Encode({.symbology = BARCODE_CODE128, .data = "cut"})};
  for (const Artwork& art : symbols) {
    // A centre on a border leaves about half of the symbol in the frame, and the one at {3, 3}
    // little more than a quarter.
    for (const Point centre : {Point{0, 240}, Point{639, 240}, Point{320, 0}, Point{320, 479}, Point{3, 3}}) {
      Image frame = Photograph(art, {.moduleSize = 4, .angle = 30, .centre = centre});
      SearchEverything(frame, 640, 480, 640);
    }
  }
}

TEST_F(SearchRobustnessTest, AStopAtAnyPollEndsTheSearchAndTheNextDecodeStillWorks) {
  Image frame = Photograph(Encode({.symbology = BARCODE_MAXICODE, .data = "stop", .option1 = 4}), {.moduleSize = 5});
  Paint(frame, Encode({.symbology = BARCODE_QRCODE, .data = "stop"}), {.moduleSize = 4, .centre = {100, 100}});
  // With 0 the first poll already says stop; with 1 the first passes and the second stops.
  for (const int polls : {0, 1, 7, 60, 400, 3000}) {
    pollsBeforeStop = polls;
    SearchEverything(frame, 640, 480, 640);
  }
  pollsBeforeStop = -1;
  // Without a limit both passes must finish, which shows that the stops before left nothing behind
  // that ends a later search.
  SearchEverything(frame, 640, 480, 640);
}

}  // namespace
}  // namespace kestro
