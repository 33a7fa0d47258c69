// The registration of linear candidates, the dispatcher's gating and the Code 128 scan wrappers, on crossing lists
// written by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/linear/code128/finders.h"
#include "decoders/integrated/linear/scan/candidates.h"
#include "decoders/integrated/linear/scan/dispatch.h"
#include "decoders/integrated/linear/scan/edge_window.h"
#include "decoders/integrated/linear/telepen/telepen.h"
#include "decoders/symbology/linear/code128.h"

namespace kestro {
namespace {

constexpr int kWidth = 640, kHeight = 480;

struct Rig {
  Rig() {
    IntgEngineInit();
    for (IntgSymbologySlot* slot : {&request.pdf417Options, &request.code128Options, &request.code39Options,
                                    &request.itfOptions, &request.upcEanOptions, &request.codabarOptions}) {
      *slot = kIntgSlotOff;
    }
    ctx.params = &request;
    ctx.image.width = kWidth;
    ctx.image.height = kHeight;
    IntgGlobal().image = &ctx.image;
    IntgEngineSettings()[IntgSetting::RegisterOnly] = 1;
    IntgEngineSettings()[IntgSetting::XDashFinders] = 0;
  }
  ~Rig() {
    IntgGlobal().image = nullptr;
    IntgEngineSettings().SetEngineDefaults();
  }

  IntgDecodeParams request;
  IntgDecodeContext ctx;
};

// A crossing list with its sentinels: positions of the edges from a light start, a bar first.
struct EdgeList {
  explicit EdgeList(const std::vector<int>& widths, int from = 20) {
    entries.assign(kIntgEdgeSentinels, kIntgEdgeSentinel);
    int x = from;
    entries.push_back(static_cast<int16_t>(x));
    for (const int w : widths) entries.push_back(static_cast<int16_t>(x += w));
    if ((entries.size() - kIntgEdgeSentinels) % 2 == 1) entries.push_back(kWidth - 1);  // the closing fall
  }
  // The same line read from its other end.
  EdgeList Mirrored() const {
    EdgeList m({});
    m.entries.assign(kIntgEdgeSentinels, kIntgEdgeSentinel);
    for (size_t i = entries.size(); i-- > kIntgEdgeSentinels;) {
      m.entries.push_back(static_cast<int16_t>(kWidth - 1 - entries[i]));
    }
    return m;
  }
  const int16_t* End() const { return entries.data() + entries.size(); }
  uint32_t Pairs() const { return IntgEdgePairs(static_cast<uint32_t>(entries.size() - kIntgEdgeSentinels - 1)); }

  std::vector<int16_t> entries;
};

// Element widths in pixels at `scale` per module: quiet zone, the values' patterns, then a trailing light zone.
std::vector<int> Widths(const std::vector<int>& values, int scale, int quietBefore, int quietAfter) {
  std::vector<int> w{quietBefore};
  for (const int v : values) {
    for (const uint8_t m : code128::kPatterns[static_cast<size_t>(v)]) w.push_back(m * scale);
  }
  w.back() = quietAfter;
  return w;
}

TEST(IntgLinearCandidates, RefuseLongSpansAndRepeatsWithinTwoPositions) {
  Rig rig;
  IntgDecodeContext& ctx = rig.ctx;
  ctx.line = {.origin = {0, 100}};
  EXPECT_FALSE(IntgRegisterLinearCandidate(ctx, 10, 10 + kWidth / 4, 'C', 0));
  EXPECT_TRUE(IntgRegisterLinearCandidate(ctx, 10, 10 + kWidth / 4 - 1, 'C', 0));
  EXPECT_EQ(ctx.segment.start, (Point{10, 100}));
  EXPECT_EQ(ctx.segment.end, (Point{10 + kWidth / 4 - 1, 100}));
  EXPECT_FALSE(IntgRegisterLinearCandidate(ctx, 12, 10 + kWidth / 4 - 3, 'C', 0));
  EXPECT_TRUE(IntgRegisterLinearCandidate(ctx, 13, 10 + kWidth / 4 - 1, 'C', 0));
  EXPECT_TRUE(IntgRegisterLinearCandidate(ctx, 10, 10 + kWidth / 4 - 1, 'A', 0));  // another letter
  // Read backwards, the same pattern is another candidate.
  EXPECT_TRUE(IntgRegisterLinearCandidate(ctx, 10 + kWidth / 4 - 1, 10, 'C', 0));
  // The one-track code has no length limit; vertical lines are limited by the height.
  EXPECT_TRUE(IntgRegisterLinearCandidate(ctx, 0, 400, 'X', '1'));
  ctx.line.direction = IntgLineDirection::Vertical;
  EXPECT_FALSE(IntgRegisterLinearCandidate(ctx, 300, 300 + kHeight / 4, 'E', 0));
  EXPECT_EQ(ctx.aimLetter, 'E');
}

TEST(IntgLinearCandidates, PlaceTheSegmentAlongEachDirection) {
  Rig rig;
  IntgDecodeContext& ctx = rig.ctx;
  const struct {
    IntgLineDirection direction;
    Point start, end;
  } cases[] = {
      {IntgLineDirection::Vertical, {50, 30}, {50, 60}},
      {IntgLineDirection::DiagonalDownRight, {80, 60}, {110, 90}},
      {IntgLineDirection::DiagonalDownLeft, {20, 60}, {-10, 90}},
  };
  for (const auto& c : cases) {
    ctx.candidates.Clear();
    ctx.line = {.origin = {50, 30}, .direction = c.direction};
    ASSERT_TRUE(IntgRegisterLinearCandidate(ctx, 30, 60, 'C', 0));
    EXPECT_EQ(ctx.segment.start, c.start);
    EXPECT_EQ(ctx.segment.end, c.end);
  }
}

TEST(IntgLinearCandidates, AFullListStillAcceptsButForgets) {
  Rig rig;
  IntgDecodeContext& ctx = rig.ctx;
  for (int i = 0; i < kIntgLinearCandidates; ++i)
    ASSERT_TRUE(IntgRegisterLinearCandidate(ctx, 10 * i, 10 * i + 5, 'C', 0));
  EXPECT_TRUE(IntgRegisterLinearCandidate(ctx, 700, 705, 'C', 0));
  EXPECT_TRUE(IntgRegisterLinearCandidate(ctx, 700, 705, 'C', 0));
  EXPECT_FALSE(IntgRegisterLinearCandidate(ctx, 0, 5, 'C', 0));
}

TEST(IntgCode128Scan, FindsAStartBehindItsQuietZoneBothWays) {
  Rig rig;
  IntgDecodeContext& ctx = rig.ctx;
  rig.request.code128Options = 0;
  const EdgeList line(Widths({code128::kStartB, 33, 34}, 3, 30, 60));
  IntgDispatchLinearScan(line.End(), static_cast<uint32_t>(line.entries.size() - kIntgEdgeSentinels - 1), ctx);
  ASSERT_EQ(ctx.candidates.size(), 1U);
  EXPECT_EQ(ctx.candidates[0].start, 50);
  EXPECT_EQ(ctx.candidates[0].end, 50 + 33);
  EXPECT_EQ(ctx.candidates[0].letter, 'C');

  // From the other end of the line the backward wrapper finds it, its larger position first.
  ctx.candidates.Clear();
  const EdgeList mirrored = line.Mirrored();
  IntgScanCode128Backward(mirrored.End(), mirrored.Pairs(), ctx);
  ASSERT_EQ(ctx.candidates.size(), 1U);
  EXPECT_EQ(ctx.candidates[0].start, kWidth - 1 - 50);
  EXPECT_EQ(ctx.candidates[0].end, kWidth - 1 - 83);
  ctx.candidates.Clear();
  IntgScanCode128Forward(mirrored.End(), mirrored.Pairs(), ctx);
  EXPECT_TRUE(ctx.candidates.empty());
}

TEST(IntgCode128Scan, WantsSixModulesOfQuietZoneUnlessTold) {
  Rig rig;
  IntgDecodeContext& ctx = rig.ctx;
  rig.request.code128Options = 0;
  // At one pixel a module the zone must be 6 positions long.
  const EdgeList shortZone(Widths({code128::kStartA, 10, 20}, 1, 5, 40));
  IntgScanCode128Forward(shortZone.End(), shortZone.Pairs(), ctx);
  EXPECT_TRUE(ctx.candidates.empty());
  rig.request.code128Options = 1 << 29;
  IntgScanCode128Forward(shortZone.End(), shortZone.Pairs(), ctx);
  EXPECT_EQ(ctx.candidates.size(), 1U);
  const EdgeList enough(Widths({code128::kStartA, 10, 20}, 1, 6, 40));
  rig.request.code128Options = 0;
  ctx.candidates.Clear();
  IntgScanCode128Forward(enough.End(), enough.Pairs(), ctx);
  EXPECT_EQ(ctx.candidates.size(), 1U);
}

TEST(IntgCode128Scan, FindsTheStopUnlessPlainCode128IsOff) {
  Rig rig;
  IntgDecodeContext& ctx = rig.ctx;
  const EdgeList line({30, 6, 9, 9, 3, 3, 3, 6, 60});  // light, the stop at 3 pixels a module, light

  rig.request.code128Options = 2;  // bit 1: the wrappers still run
  IntgScanCode128Forward(line.End(), line.Pairs(), ctx);
  ASSERT_EQ(ctx.candidates.size(), 1U);
  // The stop's first six elements, from its first bar.
  EXPECT_EQ(ctx.candidates[0].start, 50);
  EXPECT_EQ(ctx.candidates[0].end, 50 + 33);
  rig.request.code128Options = 3;
  ctx.candidates.Clear();
  IntgScanCode128Forward(line.End(), line.Pairs(), ctx);
  EXPECT_TRUE(ctx.candidates.empty());
}

TEST(IntgCode128Scan, TestsTheFineScanPeaksItWasGiven) {
  Rig rig;
  IntgDecodeContext& ctx = rig.ctx;
  rig.request.code128Options = 0;
  // Start B at two samples a module, in quarter samples; an eighth peak beyond it.
  std::vector<IntgFinePeak> peaks;
  int sign = 1;
  for (const int at : {0, 16, 24, 32, 48, 56, 88, 100}) {
    peaks.push_back({sign * at, sign * 900});
    sign = -sign;
  }
  const auto found = [&](size_t count) {
    ctx.candidates.Clear();
    ctx.segment = {{100, 50}, {130, 50}};  // the fine scan's window; a registration moves it
    IntgCode128PatternTest(std::span(peaks).first(count), 1000, 1, ctx);
    return ctx.candidates.size();
  };
  // With the eighth peak the seven-edge stop test also fits; without it that test is not made.
  EXPECT_EQ(found(8), 2U);
  EXPECT_EQ(found(7), 1U);
  EXPECT_EQ(ctx.candidates[0].start, 103);
  EXPECT_EQ(ctx.candidates[0].end, 125);
  EXPECT_EQ(ctx.candidates[0].modifier, '-');
  EXPECT_EQ(found(6), 0U);
  // Weak edges are not edges.
  for (IntgFinePeak& p : peaks) p.value /= 2;
  EXPECT_EQ(found(8), 0U);
}

TEST(IntgLinearDispatch, RunsOnlyEnabledWrappers) {
  Rig rig;
  IntgDecodeContext& ctx = rig.ctx;
  static int upcEan = 0, code39 = 0, dataBar = 0;
  upcEan = code39 = dataBar = 0;
  IntgLinearScanWrappers& w = IntgLinearScanners();
  const IntgLinearScanWrappers kept = w;
  w.upcEan.forward = [](const int16_t*, uint32_t, IntgDecodeContext&) { ++upcEan; };
  w.code39Forward = [](const int16_t*, uint32_t, uint32_t variant, IntgDecodeContext&) {
    code39 += 1 << (4 * variant);
  };
  w.dataBarOmni.forward = [](const int16_t*, uint32_t, IntgDecodeContext&) { ++dataBar; };
  const EdgeList line(Widths({code128::kStartB, 33}, 2, 30, 60));
  const auto dispatch = [&] {
    IntgDispatchLinearScan(line.End(), static_cast<uint32_t>(line.entries.size() - kIntgEdgeSentinels - 1), ctx);
  };
  dispatch();
  EXPECT_EQ(upcEan + code39 + dataBar, 0);
  rig.request.upcEanOptions = 0;
  rig.request.code39Options = 1 << 5;  // the plain reading, then the dollar variant
  rig.request.dataBarOptions = 0x1F;   // every family off
  dispatch();
  EXPECT_EQ(upcEan, 1);
  EXPECT_EQ(code39, 1 + (1 << 8));
  EXPECT_EQ(dataBar, 0);
  rig.request.code39Options = 8 | (1 << 5) | (1 << 28);
  code39 = 0;
  dispatch();
  EXPECT_EQ(code39, 1 << 12);
  w = kept;
}

// Every wrapper of the dispatcher writes its place in the table of priorities; the list of what ran must be that table.
std::vector<int> calls;
template <int kPlace>
void Called(const int16_t*, uint32_t, IntgDecodeContext&) {
  calls.push_back(kPlace);
}
template <int kPlace>
void CalledWithVariant(const int16_t*, uint32_t, uint32_t variant, IntgDecodeContext&) {
  calls.push_back(kPlace + 100 * static_cast<int>(variant));
}
template <int kPlace>
void CalledWithFlag(const int16_t*, uint32_t, IntgDecodeContext&, bool flag) {
  calls.push_back(kPlace + (flag ? 100 : 0));
}

TEST(IntgLinearDispatch, RunsTheWrappersInTheirOrderOfPriority) {
  Rig rig;
  IntgDecodeContext& ctx = rig.ctx;
  IntgLinearScanWrappers& w = IntgLinearScanners();
  const IntgLinearScanWrappers kept = w;
  w.upcEan = {Called<1>, Called<2>};
  w.code128 = {Called<3>, Called<4>};
  w.code128Short = {Called<5>, Called<6>};
  w.code39Forward = CalledWithVariant<7>;
  w.code39Backward = CalledWithVariant<8>;
  w.code93 = {Called<9>, Called<10>};
  w.code11 = {Called<11>, Called<12>};
  w.itf = {Called<13>, Called<14>, Called<15>, Called<16>};
  w.msi = {Called<17>, Called<18>, Called<19>, Called<20>};
  w.straight25ThreeBar = {Called<21>, Called<22>, Called<23>, Called<24>};
  w.straight25TwoBar = {Called<25>, Called<26>, Called<27>, Called<28>};
  w.codabar = {Called<29>, Called<30>};
  w.telepen = {Called<31>, Called<32>};
  w.x5 = {Called<33>, Called<34>, Called<35>, Called<36>};
  w.x9 = {Called<37>, Called<38>, Called<39>, Called<40>};
  w.x2 = {Called<41>, Called<42>};
  w.stackedL1 = {Called<43>, Called<44>};
  w.xf = Called<45>;
  w.dataBarExpanded = {Called<46>, Called<47>};
  w.dataBarOmni = {Called<48>, Called<49>};
  w.dataBarLimited = {Called<50>, Called<51>};
  w.xc = Called<52>;
  w.x1 = Called<53>;
  w.pdf417Start = CalledWithFlag<54>;
  w.pdf417Stop = CalledWithFlag<55>;
  IntgDecodeParams& r = rig.request;
  for (IntgSymbologySlot* slot : {&r.upcEanOptions, &r.code93Options, &r.code11Options, &r.itfOptions, &r.msiOptions,
                                  &r.straight25ThreeBarOptions, &r.straight25TwoBarOptions, &r.codabarOptions,
                                  &r.telepenOptions, &r.x5Options, &r.x9Options, &r.x2Options, &r.stackedL1Options,
                                  &r.xfOptions, &r.dataBarOptions, &r.xcOptions, &r.x1Options, &r.pdf417Options}) {
    *slot = 0;
  }
  r.code128Options = 1 << 3;               // and the short variant
  r.code39Options = (1 << 27) | (1 << 5);  // the wide plain reading, then the dollar variant
  const EdgeList line(Widths({code128::kStartB, 33}, 2, 30, 60));
  const auto dispatch = [&](int32_t registerOnly) {
    IntgEngineSettings()[IntgSetting::RegisterOnly] = registerOnly;
    calls.clear();
    IntgDispatchLinearScan(line.End(), static_cast<uint32_t>(line.entries.size() - kIntgEdgeSentinels - 1), ctx);
    return calls;
  };
  std::vector<int> expected;
  for (int place = 1; place <= 53; ++place) expected.push_back(place);
  expected[6] += 100;  // Code 39 with variant 1, then 2
  expected[7] += 100;
  expected.insert(expected.begin() + 8, {207, 208});
  for (const int place : {154, 155, 54, 55}) expected.push_back(place);  // PDF417 rows with flag 1, then 0
  EXPECT_EQ(dispatch(1), expected);
  // The one-track code runs only while the finders register and nothing else.
  expected.erase(std::find(expected.begin(), expected.end(), 53));
  EXPECT_EQ(dispatch(0), expected);
  EXPECT_EQ(dispatch(2), expected);
  w = kept;
}

// The Telepen stop of full ASCII (a wide bar, a wide space, then nine one-module elements), at 3 pixels a module after
// a data bar, before a quiet zone. Read forwards its candidate runs from its first bar to its last; read backwards,
// from its first bar to the inner edge of the last one, which stands next to the quiet zone.
TEST(IntgTelepenScan, FindsTheStopBothWaysWithoutItsLastBarFromBehind) {
  Rig rig;
  IntgDecodeContext& ctx = rig.ctx;
  const EdgeList line({30, 6, 6, 9, 9, 3, 3, 3, 3, 3, 3, 3, 3, 3, 60});
  IntgScanTelepenForward(line.End(), line.Pairs(), ctx);
  ASSERT_EQ(ctx.candidates.size(), 1U);
  EXPECT_EQ(ctx.candidates[0].start, 62);
  EXPECT_EQ(ctx.candidates[0].end, 107);
  EXPECT_EQ(ctx.candidates[0].letter, 'B');

  ctx.candidates.Clear();
  const EdgeList mirrored = line.Mirrored();
  IntgScanTelepenBackward(mirrored.End(), mirrored.Pairs(), ctx);
  ASSERT_EQ(ctx.candidates.size(), 1U);
  EXPECT_EQ(ctx.candidates[0].start, kWidth - 1 - 62);
  EXPECT_EQ(ctx.candidates[0].end, kWidth - 1 - 104);
}

}  // namespace
}  // namespace kestro
