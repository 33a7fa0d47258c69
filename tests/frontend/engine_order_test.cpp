// Which engines run on a frame, what they are told, and what stops them.
#include <thread>

#include "base/console.h"
#include "frontend/scripted_engines.h"
#include "settings/fields/decoder.h"
#include "settings/fields/linear.h"
#include "settings/fields/postal_ocr.h"
#include "settings/fields/two_dimensional.h"
#include "settings/fields/upc_ean.h"

namespace kestro {
namespace {

using Id = SdPropertyId;
using testing::ElementsAre;

const SdResult kQr = Symbol(SdSymbology::QrCode, "qr");

// Each letter of the string is one engine run, in order: F is FastLinear, A Corvexa, Q Qvo and I
// Integrated.
TEST(EngineOrder, FactorySettingsAlternateQvoAndIntegratedAndStopAtTheFirstResult) {
  ScriptedDecoder bench;
  for (const int frame : {0, 2, 4}) {
    EXPECT_EQ(bench.RunsOnFrame(frame), "FAQ");
    EXPECT_EQ(bench.RunsOnFrame(frame + 1), "FAI");
  }
  // Scripted symbols are given out once. Frame 6 therefore ends at A, while in frame 7 A reads
  // nothing and the run goes on to Q, where an odd frame would otherwise have had I.
  bench.corvexa.symbols = {kQr};
  EXPECT_EQ(bench.RunsOnFrame(6), "FA");
  EXPECT_EQ(bench.RunsOnFrame(7), "FAQ") << "the engines that have just read keep their turn";
}

TEST(EngineOrder, TheEngineThatReadLastGoesEarlyInTheFirstThreeFrames) {
  ScriptedDecoder bench;
  bench.integrated.symbols = {kQr};
  EXPECT_EQ(bench.RunsOnFrame(1), "FAI");
  // Integrated read last, so it comes right after F, in addition to Q, whose turn it is on an even
  // frame. By frame 4 the head start is over.
  EXPECT_EQ(bench.RunsOnFrame(0), "FIAQ");
  EXPECT_EQ(bench.RunsOnFrame(4), "FAQ");

  bench.qvo.symbols = {kQr};
  bench.RunsOnFrame(4);
  EXPECT_EQ(bench.RunsOnFrame(2), "FQA");
  // This setting switches the head start off: the same frame 2 falls back from FQA to FAQ.
  bench.Set({{kDecoderOptimisation, 1}});
  EXPECT_EQ(bench.RunsOnFrame(2), "FAQ");
}

TEST(EngineOrder, SettingsTakeEnginesOut) {
  // Composite GS1-128 takes F out and the coupon mode takes out A. With selection 4 and no
  // alternate, A runs alone.
  EXPECT_EQ(ScriptedDecoder({{kCompositeGs1128, 1}}).RunsOnFrame(0), "AQ");
  EXPECT_EQ(ScriptedDecoder({{kCouponMode, 1}}).RunsOnFrame(0), "FQ");
  EXPECT_EQ(ScriptedDecoder({{kEngineSelection, 4}, {kAlternateEngineSelection, 0}}).RunsOnFrame(1), "A");
}

TEST(EngineOrder, IntegratedGetsOnlySharpAndSteadyFrames) {
  ScriptedDecoder bench({{kEngineSelection, 3}, {kAlternateEngineSelection, 0}});
  // Plants the energy and motion in F's properties, as if F had measured them on this frame.
  const auto runs = [&](int frame, int energy, int motion) {
    bench.fast.properties[Id::ImageEnergy] = energy;
    bench.fast.properties[Id::ImageMotion] = motion;
    return bench.RunsOnFrame(frame);
  };
  EXPECT_EQ(runs(0, 6000, 0), "F");
  EXPECT_EQ(runs(1, 6000, 4999), "FI");
  EXPECT_EQ(runs(1, 0, 0), "FI");
  EXPECT_EQ(runs(1, 9000, 5000), "F");
  // Composite GS1-128 takes F out, so nothing measures this frame, and the poor values left in F's
  // properties must be ignored.
  bench.Set({{kCompositeGs1128, 1}});
  EXPECT_EQ(runs(1, 1, 9000), "I") << "measures of an earlier frame must not count";
}

TEST(FramePlan, StretchesTheTimeOutOnOddFramesAndKeepsContinuousModeQuick) {
  const ScriptedDecoder bench;
  EXPECT_EQ(PlanFrame(bench.profile, 0, {}, ScanMode::Held).timeoutMs, 300);
  EXPECT_EQ(PlanFrame(bench.profile, 1, {}, ScanMode::Held).timeoutMs, 1500);
  EXPECT_EQ(PlanFrame(bench.profile, 1, {}, ScanMode::Continuous).engines.Mask(), 13U);
  // On a 640 x 480 frame, 40 to 60 percent is 256 to 384 across and 192 to 288 down; the left and
  // top edges lie one pixel further out.
  EXPECT_EQ(AreaOfInterest(bench.profile), (Rect{255, 191, 384, 288}));
}

TEST(Stopping, TheTimeOutStopsTheRunningEngineAndSkipsTheRest) {
  ScriptedDecoder bench;
  constexpr int kPollsAtOnce = 16;  // the front end reads the clock on every eighth poll
  bench.fast.onDecode = [&] {
    bench.nowMs += 1;
    // Sixteen calls in a row are sure to include a poll that reads the clock, whatever count the
    // front end starts from. The answer of PollAbort is ignored, as the stop has to reach the
    // engine itself.
    for (int poll = 0; poll < kPollsAtOnce; ++poll) bench.fast.host->PollAbort();
    EXPECT_FALSE(bench.fast.stopped) << "half the time is left";
    bench.nowMs += 1;
    for (int poll = 0; poll < kPollsAtOnce; ++poll) bench.fast.host->PollAbort();
    EXPECT_TRUE(bench.fast.stopped);
  };
  // F uses up 1 ms and then the second, which ends the limit of 2. Running out of time skips the
  // other engines but does not count as an abort.
  bench.Decode({.timeoutMs = 2});
  EXPECT_EQ(bench.runs, "F");
  EXPECT_FALSE(bench.outcome.aborted);
}

// An engine starts only while the time limit has not passed; a limit of 0 or less is none.
TEST(Stopping, AnEngineStartsOnlyWithTimeLeft) {
  const struct {
    int timeoutMs;
    uint32_t corvexaMs;  // how long engine A takes
    std::string_view runs;
  } cases[] = {{300, 299, "FAQ"}, {300, 300, "FA"}, {0, 100'000, "FAQ"}, {-1, 100'000, "FAQ"}};
  for (const auto& [timeoutMs, corvexaMs, runs] : cases) {
    ScriptedDecoder bench;
    bench.corvexa.onDecode = [&] { bench.nowMs += corvexaMs; };
    // The plan supplies the engines only; the time limit comes from the case. The clock moves
    // nowhere but in engine A, so 299 of 300 ms leave Q one millisecond to start in.
    const FramePlan plan = PlanFrame(bench.profile, 0, {}, ScanMode::Held);
    bench.Decode({.engines = plan.engines, .timeoutMs = timeoutMs});
    EXPECT_EQ(bench.runs, runs) << timeoutMs << " ms, engine A " << corvexaMs << " ms";
  }
}

// With "UPIMG" on, a frame whose Integrated step took longer than the "UPTIME" limit is reported.
TEST(Stopping, AnIntegratedStepSlowerThanTheLimitMarksItsFrame) {
  // The limit is stored as two bytes: 300 is 1 * 256 + 44.
  ScriptedDecoder bench({{kSaveSlowFrames, 1}, {kSlowDecodeLimitHigh, 300 >> 8}, {kSlowDecodeLimitLow, 300 & 0xFF}});
  std::vector<int> slowFrames;
  bench.decoder.SetHooks({.slowFrame = [&](int frameIndex) { slowFrames.push_back(frameIndex); }});
  const auto decodeTaking = [&](int frameIndex, uint32_t ms) {
    // The millisecond count is copied because the function stays installed after decodeTaking has
    // returned.
    bench.integrated.onDecode = [&bench, ms] { bench.nowMs += ms; };
    bench.Decode({.frameIndex = frameIndex, .engines = {Engine::Integrated}});
  };
  // Exactly 300 ms is still within the limit; 301 is the first to be reported.
  decodeTaking(3, 300);
  decodeTaking(4, 301);
  EXPECT_THAT(slowFrames, ElementsAre(4));
  bench.Set({{kSaveSlowFrames, 0}});
  decodeTaking(5, 301);
  EXPECT_THAT(slowFrames, ElementsAre(4));
}

TEST(Stopping, AnAbortedScanIsReportedOnceAndNeverLosesARead) {
  ScriptedDecoder bench;
  std::atomic<bool> abort = true;
  bench.fast.symbols = {kQr};
  // The abort is already requested, yet the read is delivered and the outcome is not called
  // aborted. The request stays pending for the next decode.
  EXPECT_THAT(bench.Decode({.scanAbort = &abort}), ElementsAre("qr"));
  EXPECT_FALSE(bench.outcome.aborted);
  // The symbol is used up, so this decode reads nothing and reports the abort. It also clears the
  // flag, which keeps the same request from being reported twice.
  bench.Decode({.scanAbort = &abort});
  EXPECT_TRUE(bench.outcome.aborted);
  EXPECT_FALSE(abort);
}

// Engine A spins inside its decode until it is stopped, while a second thread tries to change a
// setting. That change has to wait for the decode, so A still sees Code 39 enabled even after the
// stop. The bench is declared before both threads, which join in their destructors and so finish
// before it goes.
TEST(Stopping, SettingsWaitForTheDecodeButStopDoesNot) {
  ScriptedDecoder bench;
  std::atomic<bool> inside = false;
  bench.corvexa.onDecode = [&] {
    inside = true;
    inside.notify_one();
    while (!bench.corvexa.stopped) std::this_thread::yield();
    EXPECT_EQ(bench.corvexa.properties[Id::Code39Enable], 1);
  };
  std::jthread scan([&] { bench.Decode(); });
  // Returns once inside is no longer false, even if the notification came first, so what follows
  // happens during A's decode.
  inside.wait(false);
  const std::jthread configure([&] { bench.Set({{kCode39Enabled, 0}}); });
  EXPECT_TRUE(bench.decoder.IsDecoding());
  // Has to get through while the decode is running. If it waited as the settings do, A would never
  // leave its loop and the test would hang.
  bench.decoder.Stop();
}

TEST(InverseRetry, EachEngineGetsItsSecondLookAndTheNextAFreshFrame) {
  ScriptedDecoder bench({{kInverseMode, 2}});
  std::vector<int> greys;
  std::vector<int> qrEnables;
  for (ScriptedEngine* engine : {&bench.corvexa, &bench.integrated}) {
    // The engine pointer is captured by value, since the loop variable is gone by the time the
    // function runs.
    engine->onDecode = [&, engine] {
      greys.push_back(engine->image.At(0, 0));
      qrEnables.push_back(engine->properties[Id::QrEnable]);
    };
  }
  EXPECT_EQ(bench.RunsOnFrame(1), "FFAAII");
  EXPECT_THAT(greys, ElementsAre(128, 31, 128, 31));
  EXPECT_THAT(qrEnables, ElementsAre(15, 15, 15, 0));
  EXPECT_EQ(bench.integrated.properties[Id::QrEnable], 15);

  // In mode 1 only A gets a second look.
  bench.Set({{kInverseMode, 1}});
  EXPECT_EQ(bench.RunsOnFrame(1), "FAAI");
}

TEST(InverseRetry, TheLastResortShowsIntegratedTheFullNegative) {
  ScriptedDecoder bench({{kInverseRetry, 1}});
  EXPECT_EQ(bench.RunsOnFrame(1), "FAII");
  // The full negative of 128 is 255 - 128 = 127, and it is still in the frame after the decode.
  EXPECT_EQ(bench.frame.At(5, 5), 127);
}

TEST(OcrFollowUp, TriesTheOtherTemplatesForOneRun) {
  ScriptedDecoder bench({{kOcrEnabled, 1}, {kOcrTemplates, 0b00110}, {kOcrSingleRun, 1}});
  std::vector<int> templates;
  bench.integrated.onDecode = [&] { templates.push_back(bench.integrated.properties[Id::TuneOcrTemplates]); };
  bench.Feed({});
  bench.Feed({kQr});
  // The mask 0b00110 is made of templates 2 and 4. Over the two feeds, Integrated runs with 2,
  // with 4 for a single run, and then with 2 again.
  EXPECT_THAT(templates, ElementsAre(2, 4, 2));
}

// The window spans 256 to 384 across and 192 to 288 down. A box ending at 192 touches it and
// counts, as does one that encloses it with no corner inside.
TEST(Window, OnlySymbolsThatTouchItCount) {
  const auto reads = [](int mode, const Quad& corners) {
    ScriptedDecoder bench({{kDecodeWindowMode, mode}});
    return !bench.Feed({Symbol(SdSymbology::QrCode, "qr", {.corners = corners})}).empty();
  };
  EXPECT_FALSE(reads(1, Box(200, 24, 440, 72)));
  EXPECT_TRUE(reads(0, Box(200, 24, 440, 72)));
  EXPECT_TRUE(reads(1, Box(200, 100, 440, 192)));
  EXPECT_TRUE(reads(2, Box(-50, -50, 900, 900)));
  // The bounding box of this strip overlaps the window, but its corners have x + y between 400 and
  // 410, while the window's nearest corner has 256 + 192 = 448. A test of bounding boxes alone
  // would let it in.
  EXPECT_FALSE(reads(1, {{{150, 250}, {300, 100}, {305, 105}, {155, 255}}})) << "passes the corner at a slant";
}

TEST(Window, LetsInTheTwoDimensionalPartOfAHeldComposite) {
  const auto delivered = [](LinkKind linearLink) {
    ScriptedDecoder bench({{kDecodeWindowMode, 1}, {kCompositeDataBar, 1}});
    const SdResult linear = Symbol(SdSymbology::DataBarOmni, "0112", {.linkKind = linearLink});
    // Lies at 24 to 72 down, well above the window, so on its own it would be rejected. It gets in
    // only to complete the linear part already held.
    const SdResult part = Symbol(SdSymbology::Pdf417, "21X",
                                 {.corners = Box(200, 24, 440, 72), .linkKind = LinkKind::FirstTwoDimensional});
    return bench.Feed({linear, part});
  };
  EXPECT_THAT(delivered(LinkKind::Linear), ElementsAre("011221X"));
  EXPECT_THAT(delivered(LinkKind::None), ElementsAre("0112")) << "no composite is held: the window keeps the part out";
}

TEST(Window, ACropHoldsAcrossFramesAndSettingsAndEndsWithTheMode) {
  ScriptedDecoder bench({{kDecodeWindowMode, 3}});
  // Applies the settings again without changing one; the crop has to survive that.
  bench.Set({});
  bench.integrated.symbols = {Symbol(SdSymbology::QrCode, "qr", {.corners = Box(1, 2, 9, 9)})};
  bench.RunsOnFrame(1);
  // The crop is a view into the frame and not a copy: its first pixel is the frame's own at (256,
  // 192). A still gets the full width.
  EXPECT_EQ(bench.fast.image.pixels, &bench.frame.At(256, 192));
  EXPECT_EQ(bench.fast.image.width, 128);
  EXPECT_EQ(bench.corvexa.image.width, 640);
  EXPECT_EQ(bench.integrated.properties[Id::FrameHeight], 96);
  EXPECT_EQ(bench.fast.properties[Id::CentreX], 64);
  EXPECT_EQ(bench.results[0].corners[0], (Point{257, 194}));

  // The left edge now lies beyond the right one. F and I, which work on the crop, are left out,
  // while A sees the whole frame and still runs.
  bench.Set({{kDecodeWindowLeft, 200}, {kDecodeWindowRight, 10}});
  EXPECT_EQ(bench.RunsOnFrame(5), "A") << "an empty crop";

  bench.Set({{kDecodeWindowMode, 0}});
  EXPECT_EQ(bench.integrated.properties[Id::FrameHeight], 480);
  EXPECT_EQ(bench.fast.properties[Id::CentreX], 0);
}

TEST(Window, TurnsAndMovesAndIsDrawnWithinTheFrame) {
  // A half turn mirrors the window: 10 to 30 percent of 480 is 48 to 144 from the top, which
  // becomes 336 to 432. With orientation 3 the same percentages count from the right edge of 640,
  // giving 448 to 576.
  EXPECT_EQ(DecodeWindow({.windowTop = 10, .windowBottom = 30, .orientation = 2}).Bounds(), (Rect{256, 336, 384, 432}));
  EXPECT_EQ(DecodeWindow({.windowTop = 10, .windowBottom = 30, .orientation = 3}).Bounds(), (Rect{448, 192, 576, 288}));
  EXPECT_EQ(DecodeWindow({.windowMode = 1, .centreX = 300, .centreY = 250}).Bounds(), (Rect{236, 202, 364, 298}));

  EngineScripts scripts;
  FrontEnd frontEnd(scripts.Adapters());
  ASSERT_TRUE(frontEnd.SD_Create(kFrameWidth, kFrameHeight, kFrameWidth));
  frontEnd.SD_SetProperty(Id::Overlay, 1);
  frontEnd.SD_SetProperty(Id::WindowMode, 1);
  // Centred at 639, a window 128 wide starts at 575 and runs past the right edge of the frame.
  frontEnd.SD_SetProperty(Id::CentreX, 639);
  Image frame(kFrameWidth, kFrameHeight);
  frontEnd.SD_Decode(frame.View(), Engine::Corvexa);
  EXPECT_EQ(frame.At(575, 200), 255);
  EXPECT_EQ(frame.At(637, 238), 255);
  // A line in row 192 drawn past x = 639 would run on into the start of row 193 in memory; this
  // pixel shows that it is clipped.
  EXPECT_EQ(frame.At(0, 193), 0);
}

TEST(Properties, AreRoutedByMaskAndTranslatedForSomeEngines) {
  EngineScripts scripts;
  FrontEnd frontEnd(scripts.Adapters());
  ASSERT_TRUE(frontEnd.SD_Create(kFrameWidth, kFrameHeight, kFrameWidth));
  // Collects what each engine was last given for the property, in the order of kEngines.
  const auto seen = [&](Id id) {
    std::vector<int> values;
    for (const Engine engine : kEngines) values.push_back(scripts.engines[engine]->properties[id]);
    return values;
  };
  frontEnd.SD_SetProperty(Id::IsbtEnable, 1);
  frontEnd.SD_SetProperty(Id::Code128Enable, 0);
  // ISBT was enabled first, and the second engine keeps Code 128 on although it is being switched
  // off.
  EXPECT_THAT(seen(Id::Code128Enable), ElementsAre(0, 1, 0, 0));
  frontEnd.SD_SetProperty(Id::Gs1Conversion, 2);
  frontEnd.SD_SetProperty(Id::UpcEExpand, 0);
  EXPECT_THAT(seen(Id::UpcEExpand), ElementsAre(1, 1, 0, 0));
  // Mask 4 has only bit 2 set, so the next property reaches the third engine alone. The front end
  // itself reads back 3, not the 2 just routed.
  frontEnd.SD_SetProperty(Id::RoutingMask, 4);
  frontEnd.SD_SetProperty(Id::CodabarPairing, 2);
  EXPECT_THAT(seen(Id::CodabarPairing), ElementsAre(0, 0, 2, 0));
  EXPECT_EQ(frontEnd.SD_GetProperty(Id::CodabarPairing), 3);

  // Creation fails when there are no engines.
  EXPECT_FALSE(FrontEnd({}).SD_Create(kFrameWidth, kFrameHeight, kFrameWidth));
}

// What an engine is told often differs from the setting: Ean13SendCheck is the inverse of its
// setting, a Code 128 maximum of 0 is sent as 80, and the minimum length of a disabled Code 39
// goes out as 0 even if the profile says 9. Some values depend on several settings, as when the
// UPC/EAN composite turns UPC-E1 on.
TEST(Properties, FollowTheProfile) {
  const struct {
    Settings settings;
    Id id;
    uint32_t value;
  } cases[] = {
      {{{kEan13SendCheck, 0}}, Id::Ean13SendCheck, 1},
      {{{kCode39SendStartStop, 1}}, Id::Code39SendStartStop, 0},
      {{{kTlc39A, 1}}, Id::Tlc39Enable, 1},
      {{{kCode128MaxLength, 0}}, Id::Code128MaxLength, 80},
      {{{kCode39Enabled, 0}, {kCode39MinLength, 9}}, Id::Code39MinLength, 0},
      {{{kCode39Check, 1}, {kCode39SendCheck, 0}}, Id::Code39Check, 2},
      {{{kMsiEnabled, 1}, {kMsiCheckMode, 2}, {kMsiSendCheck, 0}}, Id::MsiCheck, 7},
      {{{kUpcE1Enabled, 0}, {kCompositeUpcEan, 1}}, Id::UpcE1Enable, 1},
      {{{kCompositeDataBar, 1}, {kTlc39A, 1}, {kTlc39B, 1}}, Id::CompositeEnable, 0},
      {{{kQrEnabled, 0}}, Id::CorvexaQrEnable, 1},
      {{{kQrEnabled, 0}, {kAdvancedQr, 0}}, Id::CorvexaQrEnable, 0},
      {{{kJapanPostEnabled, 1}, {kKixEnabled, 1}}, Id::PostalSymbologies, 0x20000},
      {{{kJapanPostEnabled, 1}, {kPlanetEnabled, 1}, {kIntelligentMailEnabled, 1}}, Id::PostalSymbologies, 0x80000080},
      {{{kDecoderPreset, 2}}, Id::TuneQr, 0},
  };
  for (const auto& [settings, id, value] : cases) {
    EXPECT_EQ(static_cast<uint32_t>(ScriptedDecoder(settings).qvo.properties[id]), value)
        << std::hex << static_cast<uint32_t>(id);
  }

  ScriptedDecoder bench;
  // The hook has to be in place before the settings are applied. While it answers true, PDF417
  // stays enabled although the profile switches it off.
  bench.decoder.SetHooks({.programmingMode = [] { return true; }});
  bench.Set({{kPdf417Enabled, 0}});
  EXPECT_EQ(bench.corvexa.properties[Id::Pdf417Enable], 1);
}

TEST(TimingLine, HasAColumnForEachEngine) {
  ScriptedDecoder bench;
  std::string text;
  SetConsoleSink([&](std::string_view piece) { text += piece; });
  SetDebugOutput(true);
  bench.corvexa.symbols = {kQr};
  bench.RunsOnFrame(0);
  SetDebugOutput(false);
  // The sink holds a reference to text, so it is removed before text goes out of scope.
  SetConsoleSink({});
  EXPECT_THAT(text,
              testing::MatchesRegex("--  0 -- df= 13, .*, energy= 0 .*, F: .*, A: .*, I: 0.0  , M: 0.0  , TD= 5 , "
                                    "timeused:.*\\[1,2, \\] ----A decoded----\r\n"));
}

}  // namespace
}  // namespace kestro
