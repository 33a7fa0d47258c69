// The session with the engine's own sub-engines, on frames that a scanner can be shown.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "decoders/integrated/core/locate/grid_scan.h"
#include "decoders/integrated/core/locate/row_scan.h"
#include "decoders/integrated/core/locate/scan_pattern.h"
#include "decoders/integrated/core/locate/texture.h"
#include "decoders/integrated/core/session/session.h"
#include "support/frames.h"

namespace kestro {
namespace {

// Two conventions meet here: the numbered option fields are bit masks in which 0 means off, while
// a slot, postalOptions included, is switched on by 0. Mixing them up would quietly drop a
// symbology from the tests below.
IntgDecodeParams EverySymbologyOn() {
  IntgDecodeParams r;
  r.maxiCodeOptions = 63;
  r.qrOptions = 15;
  r.aztecOptions = 3;
  r.hanXinOptions = 3;
  r.dataMatrixOptions = 1 | 2 | 8;
  r.postalOptions = 0;
  for (IntgSymbologySlot* slot :
       {&r.pdf417Options, &r.code128Options, &r.code39Options, &r.itfOptions, &r.upcEanOptions, &r.codabarOptions,
        &r.dataBarOptions, &r.code93Options, &r.stackedL1Options, &r.straight25TwoBarOptions,
        &r.straight25ThreeBarOptions, &r.msiOptions, &r.code11Options, &r.x2Options, &r.telepenOptions, &r.x5Options,
        &r.x9Options, &r.xcOptions, &r.xfOptions}) {
    *slot = 0;
  }
  r.onResult = [](const IntgResult&) {};
  r.mayContinue = [] { return 1; };
  r.notify = [](int) { return 1; };
  return r;
}

// At namespace scope because the callbacks capture nothing. The stop test resets it before each
// decode that it measures.
int polls = 0;
int stopAtPoll = 0;  // 0: never

IntgSessionStatus DecodeView(uint8_t* pixels, int width, int height, int stride) {
  IntgDecodeParams request = EverySymbologyOn();
  // The pre-increment numbers polls from 1, so a stopAtPoll of 0 is not matched. The stop is
  // answered at that one poll and the next would get 1 again, so a Stopped status needs the engine
  // to act on the first answer.
  request.mayContinue = [] { return ++polls == stopAtPoll ? kIntgHostStop : 1; };
  request.pixels = pixels;
  request.width = width;
  request.height = height;
  request.stride = stride;
  request.centreX = width / 2;
  request.centreY = height / 2;
  return IntgDecodeImage(request);
}

IntgSessionStatus DecodeFrame(Image& frame) {
  const MutableImageView view = frame.View();
  return DecodeView(view.pixels, view.width, view.height, view.stride);
}

TEST(IntgEngine, InitInstallsTheEngineOwnSubEngines) {
  IntgEngineInit();
  // The set is global and the Session fixture overwrites it, so a test that needs the engine's own
  // sub-engines calls IntgEngineInit first.
  const IntgSubEngineSet& set = IntgGlobal().subEngines;
  EXPECT_EQ(set.scanPattern, &kIntgScanPatternSubEngine);
  EXPECT_EQ(set.horizontalScan, &kIntgHorizontalScanSubEngine);
  EXPECT_EQ(set.texture, &kIntgPeriodicTextureSubEngine);
  EXPECT_EQ(set.gridScan, &kIntgGridScanSubEngine);
  EXPECT_EQ(IntgEngineSettings()[IntgSetting::DataMatrixMaxModules], 144);
}

TEST(IntgEngine, AnyFrameEndsCleanlyWithEverySymbologyOn) {
  IntgEngineInit();
  // A fixed seed gives the same noise on each run, so a failure can be repeated.
  std::mt19937 random(7);
  Image noise = BlankFrame();
  for (int y = 0; y < noise.Height(); ++y) {
    for (uint8_t& p : noise.View().Row(y)) p = static_cast<uint8_t>(random());
  }
  Image flat = BlankFrame();
  Image stripes = BlankFrame();
  for (int y = 0; y < stripes.Height(); ++y) {
    int x = 0;
    // Vertical stripes three pixels wide: x 0 to 2 is 20, x 3 to 5 is 230, and 6 is dark again.
    for (uint8_t& p : stripes.View().Row(y)) p = (x++ / 3) % 2 == 0 ? 20 : 230;
  }
  // The status alone is checked. The result callback discards what it gets, so a chance read in
  // the noise does not fail the test.
  for (Image* frame : {&noise, &flat, &stripes}) EXPECT_EQ(DecodeFrame(*frame), IntgSessionStatus::Finished);

  // Crops of a frame keep its stride.
  for (const auto& [width, height] : {std::pair{16, 16}, {65, 65}, {100, 30}, {30, 100}, {639, 1}}) {
    EXPECT_EQ(DecodeView(noise.Pixels().data(), width, height, kFrameWidth), IntgSessionStatus::Finished)
        << width << " x " << height;
  }
}

TEST(IntgEngine, SymbolsCutByEachBorderEndCleanly) {
  IntgEngineInit();
  const ZintSymbol symbols[] = {{.symbology = BARCODE_QRCODE, .data = "border"},
                                {.symbology = BARCODE_DATAMATRIX, .data = "border"},
                                {.symbology = BARCODE_CODE128, .data = "border"},
                                {.symbology = BARCODE_MAXICODE, .data = "border"},
                                {.symbology = BARCODE_POSTNET, .data = "12345"}};
  // The first four centres sit in the middle of a border, which leaves about half the symbol
  // outside the frame; the fifth shows it in the middle of the frame.
  const Point edges[] = {{0, kFrameHeight / 2},
                         {kFrameWidth - 1, kFrameHeight / 2},
                         {kFrameWidth / 2, 0},
                         {kFrameWidth / 2, kFrameHeight - 1},
                         {kFrameWidth / 2, kFrameHeight / 2}};
  for (const ZintSymbol& symbol : symbols) {
    const Artwork artwork = Encode(symbol);
    for (const Point centre : edges) {
      Image frame = Photograph(artwork, {.moduleSize = 4, .angle = 20, .centre = centre});
      EXPECT_EQ(DecodeFrame(frame), IntgSessionStatus::Finished) << symbol.symbology << " at " << centre.x;
    }
  }
}

TEST(IntgEngine, AStopAtAnyPollLeavesNothingBehind) {
  IntgEngineInit();
  Image frame = Photograph(Encode({.symbology = BARCODE_QRCODE, .data = "stop"}), {.moduleSize = 4});
  polls = 0;
  stopAtPoll = 0;
  ASSERT_EQ(DecodeFrame(frame), IntgSessionStatus::Finished);
  const int all = polls;
  // Above 64 the stop points below are distinct and rising: for 65 polls they are 1, 2, 3, 9, 32,
  // 64 and 65.
  ASSERT_GT(all, 64);
  for (const int stop : {1, 2, 3, all / 7, all / 2, all - 1, all}) {
    polls = 0;
    stopAtPoll = stop;
    EXPECT_EQ(DecodeFrame(frame), IntgSessionStatus::Stopped) << "at poll " << stop << " of " << all;
    // The same frame again without a stop: state left over from the stopped decode would show as
    // another status or poll count.
    polls = 0;
    stopAtPoll = 0;
    EXPECT_EQ(DecodeFrame(frame), IntgSessionStatus::Finished);
    EXPECT_EQ(polls, all);  // the next decode does all that the first did
  }
}

}  // namespace
}  // namespace kestro
