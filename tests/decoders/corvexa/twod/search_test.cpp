/*
 * Drives the search for linear symbols over drawn frames and checks which route finds them. The
 * rig's defaults look around the aim point for a few rounds; tests that clear AimWindow move the
 * symbol away or call a stage directly, so that a reading must come from the route under test.
 * Where NoLinearSearch is set, the same frame must fail, which proves that the pairing of bar
 * edges made the earlier reading. The last tests give the engine frames without symbols, and a
 * host that stops it.
 */
#include "decoders/corvexa/scene.h"
#include "decoders/corvexa/twod/bar_pairs.h"
#include "decoders/corvexa/twod/oriented_line.h"

namespace kestro {
namespace {

using enum MenuTag;
const std::string kText = "Kestro-128";

Artwork Code128() { return Encode({.symbology = BARCODE_CODE128, .data = kText, .height = 30}); }

TEST(Search, TheAimLineCrossesTheBarsAtAnyAngleAndFourRoundsConfirmIt) {
  for (const double angle : {0, 7, 30, 90, 133, 180, 262}) {
    CvxRig rig;
    const Image frame = Photograph(Code128(), {.angle = angle, .blur = 0.8, .noise = 3});
    // CvxDecode is called directly because Run would set the permission back to Search. The text
    // is then looked up in the context instead of in a delivery.
    rig.permission = CvxPermission::Finish;
    CvxDecode(rig.ctx, CvxImage{.view = frame.View()});
    EXPECT_EQ(rig.ctx.result.message.Text(), kText) << angle;
    EXPECT_EQ(CvxRig().Text(frame), kText) << angle;
  }
}

TEST(Search, OutlinesALinearSymbolFromItsStartTopCornerClockwise) {
  // Three pixels per module, halved; the 45 below is likewise 30 modules * 3 / 2. Negating the
  // offsets for the turned symbol keeps corner 0 at the start of the bars, now at the lower right.
  const int halfWidth = EncodeModules({BARCODE_CODE128, kText})[0].size() * 3 / 2;
  const Quad upright{{{-halfWidth, -45}, {halfWidth, -45}, {halfWidth, 45}, {-halfWidth, 45}}};
  for (const int sense : {1, -1}) {
    const auto read = CvxRig().Read(Photograph(Code128(), {.angle = sense > 0 ? 0.0 : 180.0})).value();
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(Near(read.corners[k], CvxPoint{320, 240} + upright[k] * sense, 4));
  }
}

TEST(Search, FindsBarsAwayFromTheAimPointByPairingTheirEdges) {
  const Image frame = Photograph(Code128(), {.moduleSize = 2.5, .angle = 10, .centre = {400, 100}});
  EXPECT_EQ(CvxRig({{AimWindow, 0}, {MaxRounds, 0}}).Text(frame), kText);
  EXPECT_EQ(CvxRig({{AimWindow, 0}, {DecodeMode, kCvxBlockPass}}).Text(frame), kText);
  EXPECT_FALSE(CvxRig({{AimWindow, 0}, {MaxRounds, 0}, {NoLinearSearch, 1}}).Read(frame));
}

// As a screen shows it, away from the aim point: the outlines of sharp bars are pixel staircases whose sides must
// still pair, each way up.
TEST(Search, PairsTheEdgesOfSharpBarsAtEveryRightAngle) {
  const ModuleRows rows = EncodeModules({.symbology = BARCODE_CODE128, .data = kText, .height = 30});
  for (const int moduleSize : {2, 3}) {
    for (int turns = 0; turns < 4; ++turns) {
      const Image centred = SharpFrame(rows, {.moduleSize = moduleSize, .quarterTurns = turns, .barHeight = 30});
      // Moves the symbol along its bars, its short dimension: down when it is upright, to the
      // right when it lies on its side. Whole pixels are copied, so the edges stay as sharp as
      // drawn.
      const Point shift = turns % 2 == 0 ? Point{0, 150} : Point{200, 0};
      Image frame(centred.Width(), centred.Height(), 255);
      for (int y = 0; y < frame.Height(); ++y) {
        for (int x = 0; x < frame.Width(); ++x) {
          const Point from = Point{x, y} - shift;
          if (centred.View().Contains(from.x, from.y)) frame.At(x, y) = centred.At(from.x, from.y);
        }
      }
      SCOPED_TRACE(testing::Message() << moduleSize << " px, " << turns << " turns");
      EXPECT_EQ(CvxRig({{AimWindow, 0}, {MaxRounds, 0}}).Text(frame), kText);
      EXPECT_FALSE(CvxRig({{AimWindow, 0}, {MaxRounds, 0}, {NoLinearSearch, 1}}).Read(frame));
    }
  }
}

TEST(Search, ReadsLightBarsWhenBothPolaritiesAreSearched) {
  const Image frame = Photograph(Code128(), {.moduleSize = 2.5, .centre = {320, 120}, .inverted = true});
  EXPECT_EQ(CvxRig({{AimWindow, 0}, {MaxRounds, 0}, {BothPolarities, 1}}).Text(frame), kText);
}

TEST(Search, TheModuleProfileReadsBarsThatNoSingleLineCrossesWhole) {
  // Every bar has gaps, at heights of its own.
  ModuleRows rows(30, EncodeModules({BARCODE_CODE128, kText})[0]);
  const int width = rows[0].size();
  for (int x = 22; x < width - 22; ++x) {
    // x / 11 is the number of the character, so its modules share their gaps, two rows high and
    // ten apart. Character 2 has them at rows 4, 14 and 24, character 3 at 6, 16 and 26. The five
    // possible offsets 0, 2, 4, 6 and 8 cover all rows between them, so a level line meets a gap
    // somewhere. The outer 22 modules at each end stay whole.
    for (int y = x / 11 * 2 % 10; y < 30; y += 10) rows[y][x] = rows[y + 1][x] = false;
  }
  const Image frame = Photograph(DrawModules(rows));
  CvxScene scene(frame, {{AimWindow, 0}});
  CvxReadOrientedLine(scene.ctx, {320, 240}, {1, 0});
  // Shows that one line through the centre is not enough, so the text below must come from the
  // profile.
  EXPECT_EQ(scene.ctx.result.state, CvxState::Nothing);
  const CvxSide left{90, 20, {150, 195}, {150, 285}};
  const CvxSide right{90, 0, {490, 285}, {490, 195}};
  CvxReadModuleProfile(scene.ctx, left, right);
  EXPECT_EQ(scene.ctx.result.message.Text(), kText);
}

TEST(Search, PairsOnlySidesThatAreParallelAbreastEquallyLongAndFarApart) {
  const CvxSide first{40, 20, {200, 200}, {200, 240}};
  const auto side = [](int length, int angle, CvxPoint start) {
    return CvxSide{length, angle, start, start + CvxPoint{0, length}};
  };
  // Against the first side, of length 40 and angle 20, each refusal breaks one condition: 3 pixels
  // apart is too near, length 43 too long where 42 passes, and y 290 begins below the first side's
  // end at 240. Angles count 40 to the full turn, and opposite directions are parallel too: 37 is
  // 3 short of the opposite direction and passes, 36 is 4 short and fails.
  const std::pair<CvxSide, bool> cases[] = {
      {side(40, 20, {290, 200}), true},  {side(40, 20, {203, 200}), false}, {side(42, 37, {290, 200}), true},
      {side(43, 20, {290, 200}), false}, {side(40, 36, {290, 200}), false}, {side(40, 20, {290, 290}), false},
  };
  CvxScene scene(BlankFrame());
  for (const auto& [second, paired] : cases) {
    // Without this a side from an earlier case could be the partner, and the weight would say
    // nothing about this pair.
    scene.ctx.search.sideHistory.Clear();
    CvxSideToLinear(scene.ctx, first);
    CvxSideToLinear(scene.ctx, second);
    EXPECT_EQ(scene.ctx.search.sideHistory[0].weight, paired ? 2 : 1);
  }
}

Image Checkerboard() {
  Image frame(kFrameWidth, kFrameHeight);
  for (int y = 0; y < kFrameHeight; ++y) {
    // Squares of 9 pixels, alternately 0 and 200, give plenty of parallel edges in both directions
    // but no symbol.
    for (int x = 0; x < kFrameWidth; ++x) frame.At(x, y) = (x / 9 + y / 9) % 2 * 200;
  }
  return frame;
}

TEST(Search, FindsNothingInBlankNoisyAndChequeredFrames) {
  Image noise = BlankFrame({.paper = 128});
  Develop(noise, {.noise = 50});
  for (const Image& frame : {BlankFrame(), noise, Checkerboard()}) {
    for (const auto& [mode, rounds] : {std::pair{1, 4}, {1, 0}, {kCvxBlockPass, 0}}) {
      CvxRig rig({{DecodeMode, mode}, {MaxRounds, rounds}, {QrOn, 1}, {OcrFont, 1}, {Vigour, 2}, {Adaptive, 0}});
      rig.ctx.qrSweepAllowance = 1;
      EXPECT_FALSE(rig.Read(frame));
    }
  }
}

TEST(Search, EndsAtOnceWhenTheHostSaysStop) {
  const Image frame = Checkerboard();
  CvxRig rig({{MaxRounds, 0}});
  int polls = 0;
  // Counts here in place of the rig's Poll. From the 200th call on the answer stays Stop, so the
  // lower bound shows that the search was still running by then, and the upper one how soon it
  // ended.
  CvxSetCallbacks(rig.ctx,
                  {.mayContinue = [&] { return ++polls < 200 ? CvxPermission::Search : CvxPermission::Stop; }});
  rig.Read(frame);
  EXPECT_GE(polls, 200);
  EXPECT_LT(polls, 206);  // each enclosing loop asks once more
}

}  // namespace
}  // namespace kestro
