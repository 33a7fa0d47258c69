/*
 * Draws a Code 128 label in software, turns it into a frame and checks what the fastlinear engine
 * reports: text, corners, scene measurements and property values. Read hands a frame to the engine
 * and returns the text, empty when nothing was read, and leaves the details in last_, so checks on
 * last_ must follow the Read they belong to. Configure sets the properties for the reads after it.
 * Other tests leave the engine aside and drive the edge finder, Confirmation and
 * ReadCode39Character directly.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <complex>
#include <numbers>
#include <random>

#include "decoders/fastlinear/engine_fixture.h"
#include "decoders/fastlinear/line/confirmation.h"
#include "decoders/fastlinear/settings/param_registry.h"
#include "decoders/fastlinear/symbols/code39_character.h"
#include "imaging/bars/edge_finder.h"

namespace kestro {
namespace {

using enum FldProperty;

// The Code 128 symbology identifier ]C0 stands between a letter and a space, so the text proper
// starts at the sixth character.
constexpr std::string_view kRead = "j]C0 Kestro";

Image Label(const Shot& shot = {}) { return Photograph(Encode({BARCODE_CODE128, "Kestro"}), shot); }

TEST_F(FastLinear, ReadsAtAnyAngle) {
  for (const double angle : {0, 30, 45, 90, 135, 180, 250}) EXPECT_EQ(Read(Label({.angle = angle})), kRead) << angle;
}

// As a screen shows it: every edge falls between two pixels, and nothing softens it.
TEST_F(FastLinear, ReadsSharpSymbolsAtEveryRightAngle) {
  const ModuleRows rows = EncodeModules({BARCODE_CODE128, "Kestro"});
  for (const int moduleSize : {1, 2, 3, 4}) {
    for (const int turns : {0, 1, 2, 3}) {
      const Image dark = SharpFrame(rows, {.moduleSize = moduleSize, .quarterTurns = turns});
      const Image light = SharpFrame(rows, {.moduleSize = moduleSize, .quarterTurns = turns, .inverted = true});
      EXPECT_EQ(Read(dark), kRead) << moduleSize << " px, " << turns << " turns";
      EXPECT_EQ(Read(FldImage{.view = light.View(), .edgePolarity = EdgePolarity::LightOnDark}), kRead)
          << moduleSize << " px, " << turns << " turns, inverted";
    }
  }
}

// A step between two whole pixels lies halfway between them, whichever way it goes and however wide its runs are.
// The quiet zones keep the white envelope, which ends on the last sample, level over the bars.
TEST(FastLinearEdges, ASharpStepLiesHalfwayBetweenItsPixels) {
  Bytes bars{220, 220, 220, 220, 30, 30, 30, 30, 220, 220, 220, 220, 30, 30, 220, 30};
  bars.resize(bars.size() + 14, 220);
  Bytes inverted(bars.size());
  std::ranges::transform(bars, inverted.begin(), [](uint8_t grey) { return 250 - grey; });
  bars::EdgeFinder finder;
  // Positions count sixteenths of a sample. The first step lies between samples 3 and 4, at 3.5 *
  // 16 = 56; the single dark sample 15 ends the list of steps at 248, and 30 samples give the
  // closing 480. The inverted line swaps 220 and 30, so the same edges must come out with the flag
  // reversed.
  EXPECT_THAT(finder.Find(bars, true), testing::ElementsAre(0, 56, 120, 184, 216, 232, 248, 480));
  EXPECT_THAT(finder.Find(inverted, false), testing::ElementsAre(0, 56, 120, 184, 216, 232, 248, 480));
}

TEST_F(FastLinear, TheCornersAreThoseOfTheBars) {
  // Corners relative to the label's centre. The symbol has 101 modules: eight characters of 11 and
  // a stop of 13. At about three pixels a module that is 302 pixels across, and the height of 50
  // gives 150.
  constexpr Quad kUpright = {{{-151, -75}, {151, -75}, {151, 75}, {-151, 75}}};
  const Artwork bars = DrawBars(WidthsOf({BARCODE_CODE128, "Kestro"}), 50);
  for (const double angle : {0, 20, 45, 90, 130, 180, 250}) {
    ASSERT_EQ(Read(Photograph(bars, {.angle = angle, .noise = 3})), kRead) << angle;
    EXPECT_EQ(last_.moduleCount, 101);
    const auto turn = std::polar(1.0, angle * std::numbers::pi / 180);
    for (size_t i = 0; i < kUpright.size(); ++i) {
      // Multiplying by a unit complex number rotates the corner: at 90 degrees (-151, -75) becomes
      // (75, -151). Corner i is compared with corner i, so the order must turn with the label and
      // not start afresh from the top left of the image.
      const auto drawn = std::complex<double>(kUpright[i].x, kUpright[i].y) * turn;
      const std::complex<double> found(last_.corners[i].x - 320, last_.corners[i].y - 240);
      EXPECT_LT(std::abs(found - drawn), 4) << "corner " << i << " at " << angle;
    }
  }
}

TEST_F(FastLinear, TheOutlineEndsAtTheNextLabelAndAtTheBorder) {
  const Artwork bars = DrawBars(WidthsOf({BARCODE_CODE128, "Kestro"}), 70);
  Image frame = BlankFrame();
  Paint(frame, bars, {.centre = {320, 100}});                 // down to row 205
  Paint(frame, DrawBars({101}, 70), {.centre = {320, 314}});  // from row 209, flush with both ends
  Develop(frame, {});
  ASSERT_EQ(Read(frame), kRead);
  // The bars are 210 pixels high around row 100, so they would start at row -5; the outline has to
  // stop at row 0. At the bottom it must not jump the four light rows to the solid block below.
  for (const int top : {0, 1}) EXPECT_EQ(last_.corners[top].y, 0);
  for (const int bottom : {2, 3}) EXPECT_NEAR(last_.corners[bottom].y, 205, 2);
}

TEST_F(FastLinear, ReadsLightOnDarkOnRequest) {
  const Image frame = Label({.inverted = true});
  EXPECT_EQ(Read(frame), "");
  EXPECT_EQ(Read({.view = frame.View(), .edgePolarity = EdgePolarity::LightOnDark}), kRead);
}

TEST_F(FastLinear, RepairsGridPixels) {
  for (const double angle : {0, 20, 90}) {
    Image frame = Photograph(DrawBars(WidthsOf({BARCODE_CODE128, "Kestro"}), 120), {.angle = angle});
    for (int y = 2; y < kFrameHeight; y += 4) {
      for (int x = 2; x < kFrameWidth; x += 4) frame.At(x, y) = frame.At(x, y) / 2;
    }
    EXPECT_EQ(Read({.view = frame.View(), .gridPixelRepair = true}), kRead) << angle;
    // Without the repair the tilted label must fail, which shows that the repair does the work at
    // 20 degrees. The other angles are not held to that.
    EXPECT_TRUE(angle != 20 || Read(frame).empty());  // upright lines can pass between the grid pixels
  }
}

TEST_F(FastLinear, ReadsNothingFromNoiseAndStripesOfAnySize) {
  // A fixed seed makes a failing round come up again on the next run.
  std::mt19937 random(1);
  for (int round = 0; round < 300; ++round) {
    Configure({{DataBarOmniEnable, 1},
               {DataBarLimitedEnable, 1},
               {DataBarExpandedEnable, 1},
               {Code93Enable, 1},
               {EffortLevel, random() % 4},
               {ScanDirection, round % 5 == 0}});
    Image frame(71 + random() % 400, 71 + random() % 100);
    std::vector<uint8_t> stripes;
    for (int i = 0; i < 400; ++i) stripes.insert(stripes.end(), 1 + random() % 9, i % 2 ? 30 : 220);
    // The stripes shift by 0, 1 or 2 columns a row, so they run upright or slanted. Rounds
    // divisible by seven ignore them and fill the frame with random pixels.
    const int slope = round % 3;
    for (int y = 0; y < frame.Height(); ++y) {
      for (int x = 0; x < frame.Width(); ++x) frame.At(x, y) = round % 7 ? stripes[x + slope * y] : random();
    }
    EXPECT_EQ(Read({.view = std::as_const(frame).View(), .gridPixelRepair = round % 2 == 0}), "") << round;
  }
}

TEST_F(FastLinear, MeasuresTheSceneWithoutDecoding) {
  const Image frame = Label();
  const FldImage measure{.mode = FldMode::MeasureOnly, .view = frame.View()};
  // A flat frame goes first: it has no activity and gives the label after it something to differ
  // from. Measuring the same label a second time must then report no change.
  EXPECT_EQ(Read(Image(kFrameWidth, kFrameHeight, 100)), "");
  EXPECT_EQ(FldGetProperty(SceneActivity), 0u);
  EXPECT_EQ(Read(measure), "");
  EXPECT_GT(FldGetProperty(SceneActivity), 1000u);
  EXPECT_GT(FldGetProperty(SceneChange), 0u);
  Read(measure);
  EXPECT_EQ(FldGetProperty(SceneChange), 0u);
}

TEST_F(FastLinear, AFixedLineCanSuppressRepeats) {
  const Image frame = Label();
  Configure({{ScanDirection, 3}});
  EXPECT_EQ(Read(frame), kRead);
  // With direction 3 an unchanged label is reported once. The read under direction 1 shows that
  // the silence came from the setting and not from the frame.
  EXPECT_EQ(Read(frame), "");
  Configure({{ScanDirection, 1}});
  EXPECT_EQ(Read(frame), kRead);
}

TEST_F(FastLinear, ChecksTheCentreAndTheImageSize) {
  const Image frame = Label();
  Configure({{ScanCentreX, 9000}});
  EXPECT_EQ(Read(frame), kRead);
  // A centre of 9000 lies outside the frame. The read still succeeds, and the property then holds
  // 320 in its place.
  EXPECT_EQ(FldGetProperty(ScanCentreX), 320u);
  Configure({{ScanCentreX, 30}});
  EXPECT_EQ(Read(frame), "");
  Configure({});
  FldCreate(kFrameWidth - 1, kFrameHeight, [](const FldResult&) {});
  EXPECT_EQ(Read(frame), "");
}

TEST_F(FastLinear, KeepsLivePropertiesApartFromTheRegistry) {
  EXPECT_FALSE(FldSetProperty(Code128Append, 1));
  EXPECT_FALSE(FldSetProperty(FldProperty{1}, 1));
  EXPECT_TRUE(FldSetProperty(UpcAAsEan13, 7));
  FldCreate(kFrameWidth, kFrameHeight, {});
  // The value outlives a new FldCreate. The registry below refuses the same property, so its dump
  // cannot be where this value is kept.
  EXPECT_EQ(FldGetProperty(UpcAAsEan13), 7u);

  fld::ParamRegistry registry;
  EXPECT_FALSE(registry.Set(UpcAAsEan13, 1));
  registry.Set(CodabarMaxLength, 9);
  std::vector<std::string> lines;
  registry.Dump([&](std::string_view line) { lines.emplace_back(line); });
  ASSERT_EQ(lines.size(), 78u);
  // The 9 is the maximum length set above, so the dump shows current values.
  EXPECT_EQ(lines[3], "FD000004,9,60\r\n");
}

TEST(Confirmation, CountsOnlyOtherLinesAndForgetsTheOldestCandidate) {
  const auto symbol = [](std::string_view text) {
    fld::Symbol made{.requiredReads = 1};
    made.text.Assign(AsBytes(text));
    return made;
  };
  const fld::ScanLine first{{0, 0}, {9, 0}}, second{{0, 4}, {9, 4}};
  fld::Confirmation confirmation;
  // With one required read, a repeat of A on the same line confirms nothing. Five different texts
  // then pass through, and E pushes out A, the oldest, while B stays. That is why B is confirmed
  // on the second line and A has to start again.
  for (const auto text : {"A", "A", "B", "C", "D", "E"}) EXPECT_FALSE(confirmation.Confirm(symbol(text), first));
  EXPECT_TRUE(confirmation.Confirm(symbol("B"), second));
  EXPECT_FALSE(confirmation.Confirm(symbol("A"), second));
}

TEST(Code39Character, FullEffortGoesByTheOrderOfWidths) {
  // An 'A' with fat bars: its spaces vary too much for a threshold of their own, its bars too little for a shared one.
  std::vector<int> edges = {0, 100};
  // Bars and spaces alternate, beginning with a bar. The wide ones are the bars of 40 and the
  // space of 36, but the narrow bars of 30 are close to both. Ranking still finds two widest bars
  // and one widest space, the pattern of 'A', whose value is 10 because the digits take 0 to 9.
  for (const int width : {40, 2, 30, 2, 30, 36, 30, 2, 40}) edges.push_back(edges.back() + width);
  // From(1) skips the leading 100, which is the light margin before the first bar.
  const Elements character = Elements(edges).From(1);
  EXPECT_FALSE(fld::ReadCode39Character(character, false));
  const auto read = fld::ReadCode39Character(character, true);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->value, 10);
}

}  // namespace
}  // namespace kestro
