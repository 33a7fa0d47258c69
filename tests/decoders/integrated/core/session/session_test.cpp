/*
 * Runs IntgDecodeImage with recording tables in place of the five sub-engines, to check which ones
 * a request schedules, in which passes they run and that they are destroyed however the decode
 * ends. The fixture initialises the engine, swaps the tables in and builds a valid request with
 * every symbology off, from which each test departs. Recorders, callbacks and tests share
 * file-level state, and a recorder works out its pass from the number of polls and the number of
 * scheduled sub-engines. The later tests cover refused requests, stops, repeats and the treatment
 * of the frame before the scan.
 */
#include "decoders/integrated/core/session/session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/report.h"

namespace kestro {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

// Indexes the recorders, in the order in which SetUp fills the sub-engine set; kEngines is the
// count.
enum Engine { kScanPattern, kHorizontalScan, kTexture, kGridScan, kOcr, kEngines };

// What a sub-engine saw; it asks for passes until it has run `runsWanted` times.
struct Recorder {
  // A run asks for more while fewer than this many have been made: with 30, runs 1 to 29 answer
  // true and the 30th false. At 0 it does not ask at all.
  int runsWanted = 0;
  bool initFails = false;
  std::vector<int> passes;  // in which it ran
  int inits = 0;
  int destroys = 0;
  // The pixels that the global image descriptor showed at init and at the latest run. Tests
  // compare the addresses, to tell which image a sub-engine was given.
  const uint8_t* initImage = nullptr;
  const uint8_t* runImage = nullptr;
  int runWidth = 0;
  // Run inside its first run, as a decoder would.
  void (*duringRun)(IntgDecodeContext& ctx) = nullptr;
};

std::array<Recorder, kEngines> recorders;
int polls = 0;             // of may-continue, one before every sub-engine step
int scheduled = 0;         // slots in this decode, to tell the pass from the polls
int stopAtPoll = -1;       // may-continue answers stop from this poll on
bool stopOnResult = true;  // the host says stop once it has a result
// Set by the result callback and read at the following polls. It stays set, so a test that decodes
// again after a stop has to clear it.
bool stopAfterResult = false;
std::vector<std::string> results;

// One table for each engine. Its functions capture nothing, so the template argument is what tells
// them which recorder is theirs.
template <Engine kEngine>
const SubEngineTable& RecordingTable() {
  // Static, because the global sub-engine set keeps a pointer to it beyond this call.
  static const SubEngineTable table{
      [](IntgDecodeParams&) {
        Recorder& r = recorders[kEngine];
        ++r.inits;
        r.initImage = IntgGetImageDescriptor().pixels;
        return !r.initFails;
      },
      [](IntgDecodeContext& ctx) {
        Recorder& r = recorders[kEngine];
        // With two sub-engines scheduled, polls 1 and 2 belong to pass 0 and polls 3 and 4 to pass
        // 1. This holds because a scheduled sub-engine is polled for in a pass even when it sits
        // that pass out. A poll made from inside a run, as reporting a result does, shifts the
        // numbers after it.
        r.passes.push_back((polls - 1) / scheduled);
        r.runImage = IntgGetImageDescriptor().pixels;
        r.runWidth = ctx.params->width;
        // The pass has been noted by now, so the run still counts when duringRun leaves by an
        // exception.
        if (r.duringRun != nullptr && r.passes.size() == 1) r.duringRun(ctx);
        return static_cast<int>(r.passes.size()) < r.runsWanted;
      },
      [](IntgDecodeParams&) { ++recorders[kEngine].destroys; },
  };
  return table;
}

// Every symbology off.
IntgDecodeParams NothingOn() {
  // The mask fields are off at 0, but a slot is on at 0 and needs kIntgSlotOff. Slots not named
  // here keep the default of IntgDecodeParams.
  IntgDecodeParams r;
  r.maxiCodeOptions = r.qrOptions = r.hanXinOptions = r.aztecOptions = r.dataMatrixOptions = 0;
  for (IntgSymbologySlot* slot :
       {&r.pdf417Options, &r.code128Options, &r.code39Options, &r.itfOptions, &r.upcEanOptions, &r.codabarOptions}) {
    *slot = kIntgSlotOff;
  }
  return r;
}

class Session : public testing::Test {
 protected:
  // Also called by tests between cases, so it has to reset whatever a case may have changed, the
  // file-level state included.
  void SetUp() override {
    IntgEngineInit();
    // After IntgEngineInit, which installs the engine's own sub-engines and would overwrite these
    // tables.
    IntgGlobal().subEngines = {&RecordingTable<kScanPattern>(), &RecordingTable<kHorizontalScan>(),
                               &RecordingTable<kTexture>(), &RecordingTable<kGridScan>(), &RecordingTable<kOcr>()};
    recorders = {};
    polls = 0;
    stopAtPoll = -1;
    stopOnResult = true;
    stopAfterResult = false;
    results.clear();
    pixels_.assign(kWidth * kHeight, 128);
    request_ = NothingOn();
    request_.pixels = pixels_.data();
    request_.width = request_.stride = kWidth;
    request_.height = kHeight;
    request_.centreX = kWidth / 2;
    request_.centreY = kHeight / 2;
    request_.onResult = [](const IntgResult& r) {
      const char* text = reinterpret_cast<const char*>(r.data);
      results.emplace_back(text, r.HasData() ? static_cast<size_t>(r.length) : std::strlen(text));
      // A result without data does not trigger the stop, so an undecodable symbol can be delivered
      // without ending anything.
      if (r.HasData() && stopOnResult) stopAfterResult = true;
    };
    request_.mayContinue = [] {
      ++polls;
      // From the chosen poll on the answer remains stop, so it does not matter how often the
      // engine asks again.
      return (stopAtPoll >= 0 && polls >= stopAtPoll) || stopAfterResult ? kIntgHostStop : 1;
    };
    request_.notify = [](int) { return 1; };
  }

  // The argument must equal the number of sub-engines that the request schedules, or the recorded
  // passes are wrong. With 0 no recorder may run, since it divides by this number.
  IntgSessionStatus Decode(int slots) {
    scheduled = slots;
    return IntgDecodeImage(request_);
  }

  static constexpr int kWidth = 80;
  static constexpr int kHeight = 60;
  std::vector<uint8_t> pixels_;
  IntgDecodeParams request_;
};

// Every pass at first, then every second, then every third.
std::vector<int> ThinnedPasses() {
  // The first list holds 8 passes and the loop adds 13, 16 and so on up to 61, which is 17 more:
  // 25 of the 64 passes.
  std::vector<int> passes{0, 1, 2, 3, 4, 6, 8, 10};
  for (int pass = 13; pass < 64; pass += 3) passes.push_back(pass);
  return passes;
}

std::vector<int> EveryPass(int count) {
  std::vector<int> passes;
  for (int pass = 0; pass < count; ++pass) passes.push_back(pass);
  return passes;
}

TEST_F(Session, EachSymbologyFamilySchedulesItsSubEngine) {
  struct Case {
    void (*enable)(IntgDecodeParams&);
    Engine engine;
  };
  const Case cases[] = {
      {[](IntgDecodeParams& r) { r.code128Options = 0; }, kScanPattern},
      {[](IntgDecodeParams& r) { r.xfOptions = 0; }, kScanPattern},
      {[](IntgDecodeParams& r) { r.qrOptions = 1; }, kHorizontalScan},
      {[](IntgDecodeParams& r) { r.hanXinOptions = 1; }, kHorizontalScan},
      {[](IntgDecodeParams& r) { r.postalOptions = 0; }, kTexture},
      {[](IntgDecodeParams& r) { r.dataMatrixOptions = 2; }, kGridScan},
      {[](IntgDecodeParams& r) { r.ocrOptions = 0; }, kOcr},
  };
  for (const Case& c : cases) {
    SetUp();
    c.enable(request_);
    EXPECT_EQ(Decode(1), IntgSessionStatus::Finished);
    // Exactly one sub-engine is initialised in each case, so a family that also woke another one
    // would fail here.
    for (int e = 0; e < kEngines; ++e) EXPECT_EQ(recorders[e].inits, e == c.engine ? 1 : 0) << c.engine << " " << e;
  }
  SetUp();
  request_.dataMatrixOptions = 4;  // neither polarity
  request_.aztecOptions = 0;
  // With nothing scheduled the decode still counts as finished and not as an error.
  EXPECT_EQ(Decode(0), IntgSessionStatus::Finished);
  for (const Recorder& r : recorders) EXPECT_EQ(r.inits, 0);
}

TEST_F(Session, ThinnedSubEnginesRunInTheirPassesAndTheOthersInEvery) {
  request_.code128Options = 0;
  request_.dataMatrixOptions = 1;
  EXPECT_EQ(Decode(2), IntgSessionStatus::Finished);
  EXPECT_THAT(recorders[kScanPattern].passes, ElementsAreArray(EveryPass(64)));
  EXPECT_THAT(recorders[kGridScan].passes, ElementsAreArray(ThinnedPasses()));
  EXPECT_EQ(recorders[kGridScan].passes.size(), 25u);
  EXPECT_EQ(recorders[kScanPattern].destroys, 1);
  EXPECT_EQ(recorders[kGridScan].destroys, 1);
}

TEST_F(Session, ASubEngineThatStillAsksGetsExtraPasses) {
  request_.code128Options = 0;
  request_.postalOptions = 0;
  // The wish for more is met after the 64 regular passes. There the thinning no longer applies:
  // the texture scan runs in passes 64 to 68 in a row, and the scan pattern in 64 and 65.
  recorders[kTexture].runsWanted = 30;      // 5 more than its 25
  recorders[kScanPattern].runsWanted = 66;  // 2 more than its 64
  EXPECT_EQ(Decode(2), IntgSessionStatus::Finished);
  std::vector<int> texture = ThinnedPasses();
  for (int pass = 64; pass < 69; ++pass) texture.push_back(pass);
  EXPECT_THAT(recorders[kTexture].passes, ElementsAreArray(texture));
  EXPECT_THAT(recorders[kScanPattern].passes, ElementsAreArray(EveryPass(66)));
}

TEST_F(Session, OneThatNeverStopsAskingRunsUntilTheHostSaysStop) {
  request_.qrOptions = 1;
  recorders[kHorizontalScan].runsWanted = 1 << 30;
  stopAtPoll = 500;
  EXPECT_EQ(Decode(1), IntgSessionStatus::Stopped);
  // The poll comes before the step, so a stop at poll 500 leaves 499 runs.
  EXPECT_EQ(recorders[kHorizontalScan].passes.size(), 499u);
  EXPECT_EQ(recorders[kHorizontalScan].destroys, 1);
}

TEST_F(Session, AStopAtTheFirstPollRunsNothingButDestroysAll) {
  request_.qrOptions = 1;
  request_.ocrOptions = 0;
  stopAtPoll = 1;
  EXPECT_EQ(Decode(2), IntgSessionStatus::Stopped);
  EXPECT_TRUE(recorders[kHorizontalScan].passes.empty());
  EXPECT_TRUE(recorders[kOcr].passes.empty());
  EXPECT_EQ(recorders[kHorizontalScan].destroys, 1);
  EXPECT_EQ(recorders[kOcr].destroys, 1);
}

TEST_F(Session, AFailedInitEndsTheDecodeAndEveryScheduledSubEngineIsDestroyed) {
  request_.code39Options = 0;
  request_.qrOptions = 1;
  request_.postalOptions = 0;
  // Sub-engines are initialised in the order scan pattern, horizontal scan, texture. The second
  // one fails, so the third is not initialised and yet is destroyed: a destroy function has to
  // cope with an init that was not run.
  recorders[kHorizontalScan].initFails = true;
  EXPECT_EQ(Decode(3), IntgSessionStatus::OutOfMemory);
  EXPECT_EQ(recorders[kScanPattern].inits, 1);
  EXPECT_EQ(recorders[kTexture].inits, 0);
  for (const Engine e : {kScanPattern, kHorizontalScan, kTexture}) {
    EXPECT_TRUE(recorders[e].passes.empty());
    EXPECT_EQ(recorders[e].destroys, 1);
  }
  // The host is first asked after the inits, so a failed one ends the decode without a poll.
  EXPECT_EQ(polls, 0);
}

TEST_F(Session, OnlyTheGridScanSeesTheAuxiliaryImage) {
  std::vector<uint8_t> aux(pixels_.size(), 10);
  request_.auxPixels = aux.data();
  request_.dataMatrixOptions = 1;
  request_.qrOptions = 1;
  EXPECT_EQ(Decode(2), IntgSessionStatus::Finished);
  EXPECT_EQ(recorders[kGridScan].initImage, aux.data());
  EXPECT_EQ(recorders[kGridScan].runImage, aux.data());
  EXPECT_EQ(recorders[kHorizontalScan].initImage, pixels_.data());
  // The horizontal scan runs in pass 63, after the grid scan's last turn in pass 61, so the main
  // image must have been put back after the grid scan.
  EXPECT_EQ(recorders[kHorizontalScan].runImage, pixels_.data());
}

TEST_F(Session, RefusesAnIncompleteRequestBeforeAnythingRuns) {
  struct Case {
    void (*spoil)(IntgDecodeParams&);
    IntgSessionStatus status;
  };
  const Case cases[] = {
      {[](IntgDecodeParams& r) { r.pixels = nullptr; }, IntgSessionStatus::InvalidImage},
      {[](IntgDecodeParams& r) { r.stride = 0; }, IntgSessionStatus::InvalidImage},
      {[](IntgDecodeParams& r) { r.height = 0; }, IntgSessionStatus::InvalidImage},
      {[](IntgDecodeParams& r) { r.width = -8; }, IntgSessionStatus::InvalidImage},
      {[](IntgDecodeParams& r) { r.stride = r.width - 1; }, IntgSessionStatus::InvalidImage},  // rows would overlap
      {[](IntgDecodeParams& r) { r.onResult = nullptr; }, IntgSessionStatus::NoResultCallback},
      {[](IntgDecodeParams& r) { r.mayContinue = nullptr; }, IntgSessionStatus::NoMayContinue},
      {[](IntgDecodeParams& r) { r.notify = nullptr; }, IntgSessionStatus::NoNotify},
  };
  for (const Case& c : cases) {
    SetUp();
    request_.qrOptions = 1;
    c.spoil(request_);
    EXPECT_EQ(Decode(1), c.status);
    // Neither init nor destroy ran, so the request was refused before any sub-engine was touched.
    EXPECT_EQ(recorders[kHorizontalScan].inits + recorders[kHorizontalScan].destroys, 0);
  }

  SetUp();
  static const uint8_t kProgram[] = {0x13, 0};
  IntgEngineSettings().prefilterProgram = kProgram;
  EXPECT_EQ(Decode(0), IntgSessionStatus::InvalidImage);  // a program without its buffer
  // One byte short of the 80 x 60 = 4800 that the frame takes up.
  std::vector<uint8_t> small(pixels_.size() - 1);
  IntgEngineSettings().prefilterBuffer = small;
  EXPECT_EQ(Decode(0), IntgSessionStatus::InvalidImage);  // nor with one too small for the frame

  SetUp();
  // Cleared by hand, because SetUp has just initialised the engine.
  IntgGlobal().initialised = false;
  EXPECT_EQ(Decode(0), IntgSessionStatus::NotInitialised);
}

TEST_F(Session, RegisterOnlyRunsNoSubEngine) {
  IntgEngineSettings()[IntgSetting::RegisterOnly] = 1;
  request_.qrOptions = 1;
  EXPECT_EQ(Decode(1), IntgSessionStatus::Finished);
  EXPECT_EQ(recorders[kHorizontalScan].inits + recorders[kHorizontalScan].destroys, 0);
  EXPECT_EQ(polls, 0);
}

TEST_F(Session, AStopInsideAResultCallbackEndsTheDecodeAndTheNextOneWorks) {
  request_.qrOptions = 1;
  request_.postalOptions = 0;
  recorders[kHorizontalScan].runsWanted = 1000;
  recorders[kHorizontalScan].duringRun = [](IntgDecodeContext& ctx) {
    std::vector<int> held(1000);  // freed by the unwinding
    // Recorded before the stop, to show below that located symbols are delivered even when the
    // decode is cut short.
    IntgUndecodable located{.letter = 'C', .corners = {{Point{0, 0}, Point{20, 0}, Point{0, 10}, Point{20, 10}}}};
    IntgAddUndecodable(ctx, located);
    static const std::string kText = "]Q1HELLO";
    IntgResult result;
    result.letter = 'Q';
    result.data = reinterpret_cast<const uint8_t*>(kText.data());
    result.length = static_cast<int32_t>(kText.size());
    // The result callback sets stopAfterResult, the poll that follows answers stop, and the
    // exception leaves this function from inside the call.
    IntgReportResult(ctx, result);
    held[0] = 1;  // never reached: the host said stop
    ADD_FAILURE() << "the decode went on";
  };
  EXPECT_EQ(Decode(2), IntgSessionStatus::Stopped);
  EXPECT_THAT(recorders[kHorizontalScan].passes, ElementsAre(0));
  EXPECT_TRUE(recorders[kTexture].passes.empty());  // its turn in the first pass never came
  EXPECT_EQ(recorders[kHorizontalScan].destroys, 1);
  EXPECT_EQ(recorders[kTexture].destroys, 1);
  // The symbol that was found but not decoded still reaches the host after the stop.
  EXPECT_THAT(results, ElementsAre("]Q1HELLO", "   Undecodable Symbol"));

  // Reset by hand and not through SetUp, which would initialise the engine again and hide anything
  // the stopped decode left in it.
  results.clear();
  stopAfterResult = false;
  recorders[kHorizontalScan] = {.runsWanted = 1};
  recorders[kTexture] = {};
  polls = 0;
  EXPECT_EQ(Decode(2), IntgSessionStatus::Finished);
  // Answering that no more runs are wanted does not shorten the regular passes: the sub-engine
  // wanted 1 run and still gets its 64.
  EXPECT_EQ(recorders[kHorizontalScan].passes.size(), 64u);
  EXPECT_EQ(recorders[kTexture].passes.size(), 25u);
  // The undecodable symbol of the stopped decode does not turn up again in this one.
  EXPECT_TRUE(results.empty());
}

TEST_F(Session, ARepeatIsDroppedWithinOneDecodeButNotInTheNext) {
  request_.qrOptions = 1;
  stopOnResult = false;
  recorders[kHorizontalScan].duringRun = [](IntgDecodeContext& ctx) {
    static const std::string kText = "]Q1AB";
    for (int i = 0; i < 2; ++i) {
      IntgResult result;
      result.letter = 'Q';
      result.data = reinterpret_cast<const uint8_t*>(kText.data());
      result.length = static_cast<int32_t>(kText.size());
      IntgReportResult(ctx, result);
    }
  };
  EXPECT_EQ(Decode(1), IntgSessionStatus::Finished);
  // Emptied so that the second decode has a first run again; otherwise duringRun would not be
  // called and nothing would be reported.
  recorders[kHorizontalScan].passes.clear();
  EXPECT_EQ(Decode(1), IntgSessionStatus::Finished);
  EXPECT_THAT(results, ElementsAre("]Q1AB", "]Q1AB"));
}

TEST_F(Session, TheContrastStretchRunsOnDarkFramesOnly) {
  IntgEngineSettings()[IntgSetting::ContrastStretch] = 1;
  request_.qrOptions = 1;
  EXPECT_EQ(Decode(1), IntgSessionStatus::Finished);  // grey 128 is not dark
  EXPECT_EQ(recorders[kHorizontalScan].runImage, pixels_.data());
  EXPECT_EQ(recorders[kHorizontalScan].runWidth, kWidth);
  EXPECT_EQ(IntgEngineSettings()[IntgSetting::PrefilteredImage], 0);

  SetUp();
  IntgEngineSettings()[IntgSetting::ContrastStretch] = 1;
  request_.qrOptions = 1;
  // Greys 0 to 39, dark enough for the stretch to run.
  for (size_t i = 0; i < pixels_.size(); ++i) pixels_[i] = static_cast<uint8_t>(i % 40);
  EXPECT_EQ(Decode(1), IntgSessionStatus::Finished);
  EXPECT_NE(recorders[kHorizontalScan].runImage, pixels_.data());
  // The stretched image is two pixels narrower than the frame, so sub-engines must take their size
  // from the request they are given during the decode.
  EXPECT_EQ(recorders[kHorizontalScan].runWidth, kWidth - 2);
  EXPECT_EQ(IntgEngineSettings()[IntgSetting::PrefilteredImage], 1);
  // For the length of the decode the request described the stretched image; the caller's own
  // values are back once it returns.
  EXPECT_EQ(request_.pixels, pixels_.data());  // given back as it was
  EXPECT_EQ(request_.width, kWidth);
  EXPECT_EQ(request_.height, kHeight);
}

TEST_F(Session, TheFilterProgramWorksOnTheFrameThroughACopyLaidOutAsItIs) {
  constexpr int kStride = kWidth + 8;
  constexpr uint8_t kPadding = 77;
  std::vector<uint8_t> frame(kStride * kHeight, kPadding);
  for (int y = 0; y < kHeight; ++y) {
    // A dark bar from column 10 to 29 with a light gap one pixel wide at column 20. A 3 x 3
    // minimum there sees the dark columns 19 and 21 and gives 20, while around column 5 there is
    // nothing but 200.
    for (int x = 0; x < kWidth; ++x) frame[y * kStride + x] = x >= 10 && x < 30 && x != 20 ? 20 : 200;
  }
  request_.pixels = frame.data();
  request_.stride = kStride;
  static const uint8_t kMinimumOf3x3[] = {0x13, 0};
  // As large as the frame with its padding, so one index finds the same pixel in both.
  std::vector<uint8_t> buffer(frame.size());
  IntgEngineSettings().prefilterProgram = kMinimumOf3x3;
  IntgEngineSettings().prefilterBuffer = buffer;
  EXPECT_EQ(Decode(0), IntgSessionStatus::Finished);
  EXPECT_EQ(frame[kHeight / 2 * kStride + 20], 20);  // the light gap in the dark bar is closed
  EXPECT_EQ(frame[kHeight / 2 * kStride + 5], 200);
  EXPECT_EQ(frame[kHeight / 2 * kStride + kWidth], kPadding);  // beyond the width nothing is written
  EXPECT_EQ(buffer[kHeight / 2 * kStride + 20], 200);          // the copy keeps the frame as it was
}

}  // namespace
}  // namespace kestro
