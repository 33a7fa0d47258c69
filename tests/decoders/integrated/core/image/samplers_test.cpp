#include "decoders/integrated/core/image/samplers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "decoders/integrated/core/image/image.h"
#include "decoders/integrated/core/image/swath.h"

namespace kestro {
namespace {

using testing::Each;
using testing::ElementsAre;

constexpr int32_t kOne = 4096;  // a pixel in 20.12

// A test frame whose grey at (x, y) is given by a rule, with rows a few bytes longer than the image is wide.
struct Frame {
  Frame(int width, int height, const std::function<int(int, int)>& grey, int padding = 3)
      : pixels(static_cast<size_t>(width + padding) * height, 0xEE) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) pixels[y * (width + padding) + x] = static_cast<uint8_t>(grey(x, y));
    }
    image = IntgWholeImage(pixels.data(), width, height, width + padding);
  }
  std::vector<uint8_t> pixels;
  ImageDescriptor image;
};

std::vector<int32_t> Line(const ImageDescriptor& image, IntgPoint start, IntgPoint step, int n) {
  std::vector<int32_t> out(n, -7);
  IntgSampleLine(image, start, step, out);
  return out;
}

TEST(IntgSamplers, BilinearIsExactAtPixelsAndFloorsBetweenThem) {
  const Frame frame(20, 10, [](int x, int) { return 10 + x; });
  EXPECT_EQ(IntgSampleBilinear(frame.image, {5 * kOne, 4 * kOne}), 15);
  EXPECT_EQ(IntgSampleBilinear(frame.image, {0 * kOne + kOne / 2, 4 * kOne}), 0);  // outside the safe window
  EXPECT_EQ(IntgSampleBilinear(frame.image, {kOne + kOne / 2, 4 * kOne}), 11);     // 11.5 floors
  EXPECT_EQ(IntgSampleNearest(frame.image, {6 * kOne + kOne / 2, 3 * kOne}), 17);  // rounds to the nearer pixel
  EXPECT_THAT(Line(frame.image, {2 * kOne, 3 * kOne}, {kOne / 2, 0}, 4), ElementsAre(12, 12, 13, 13));
}

TEST(IntgSamplers, LinesOffTheImageTakeTheDarkestValueInside) {
  const Frame frame(20, 10, [](int x, int) { return 100 + 5 * x; });
  // Both ends outside: zeros, though the line crosses the image.
  EXPECT_THAT(Line(frame.image, {-5 * kOne, 5 * kOne}, {kOne, 0}, 40), Each(0));
  // One end outside: samples beyond the edge carry the least of those inside.
  EXPECT_THAT(Line(frame.image, {16 * kOne, 5 * kOne}, {kOne, 0}, 6),
              ElementsAre(180, 185, 180, 180, 180, 180));  // the pair at xMax - 1 is rejected
  // Nothing accepted: the inside end lies on xMax - 1, where the bilinear pair would reach past the edge.
  EXPECT_THAT(Line(frame.image, {18 * kOne, 5 * kOne}, {kOne, 0}, 4), Each(256));
  // Rows are bounded alike.
  EXPECT_THAT(Line(frame.image, {3 * kOne, 7 * kOne}, {0, kOne}, 4), ElementsAre(115, 115, 115, 115));
}

TEST(IntgSamplers, NoPositionReadsOutsideTheImage) {
  const Frame frame(16, 16, [](int x, int y) { return (x * 37 + y * 11) & 255; }, 0);
  std::vector<int32_t> out(1025);
  const float kHuge = 3e9f;
  for (const IntgPointF start : {IntgPointF{std::nanf(""), 4}, IntgPointF{kHuge, 4}, IntgPointF{-kHuge, -kHuge}}) {
    IntgSampleLineF(frame.image, start, {1, 0}, out);
    IntgSampleLineBicubicF(frame.image, start, {1, 0}, out);
    IntgSampleLineNearestF(frame.image, start, {1, 0}, out);
  }
  // A step that wraps 32 bits must not look like a line between two inside ends.
  IntgSampleLineF(frame.image, {8, 8}, {4194304.0f, 0}, std::span(out).first(1025));
  IntgSampleLine(frame.image, {8 * kOne, 8 * kOne}, {0x7FFFFFFF, 0}, out);
  EXPECT_EQ(IntgSampleBicubicF(frame.image, {std::nanf(""), 3}), 0);
}

// The adding samplers sum lines side by side: each adds exactly what its storing twin gives, also for a line that
// leaves the image at one end (its rejected samples take the darkest it accepted) or at both.
TEST(IntgSamplers, AddingSamplersAddWhatTheStoringOnesGive) {
  const Frame frame(40, 30, [](int x, int y) { return (x * 29 + y * 53 + x * y) & 255; });
  struct Case {
    IntgPointF start;
    IntgPointF step;
    size_t samples;
  };
  const Case cases[] = {
      {{3.3f, 4.7f}, {0.61f, 0.23f}, 24},   // inside
      {{30.2f, 12.9f}, {0.9f, 0.1f}, 24},   // leaves at the right
      {{-4.5f, 10.2f}, {0.8f, -0.2f}, 24},  // enters from the left
      {{-9.0f, -3.0f}, {-0.5f, 0.1f}, 24},  // outside at both ends
      {{12.0f, 20.6f}, {0.3f, 0.7f}, 24},   // leaves at the bottom
      {{5.1f, 7.3f}, {0.07f, 0.01f}, 700},  // a long line that leaves at the right
  };
  using Sampler = void (*)(const ImageDescriptor&, IntgPointF, IntgPointF, std::span<int32_t>);
  const std::pair<Sampler, Sampler> samplers[] = {{IntgSampleLineF, IntgAddSampleLineF},
                                                  {IntgSampleLineBicubicF, IntgAddSampleLineBicubicF}};
  for (const auto& [store, add] : samplers) {
    for (const Case& c : cases) {
      std::vector<int32_t> stored(c.samples);
      store(frame.image, c.start, c.step, stored);
      std::vector<int32_t> sum(c.samples);
      for (size_t i = 0; i < sum.size(); ++i) sum[i] = static_cast<int32_t>(1000 * i) - 7;
      const std::vector<int32_t> before = sum;
      add(frame.image, c.start, c.step, sum);
      for (size_t i = 0; i < sum.size(); ++i) {
        EXPECT_EQ(sum[i], before[i] + stored[i]) << "sample " << i << " from " << c.start.x << ", " << c.start.y;
      }
    }
  }
}

TEST(IntgSamplers, BicubicGivesGreyTimes256AndClampsOvershootBelow) {
  const Frame flat(20, 20, [](int, int) { return 100; });
  EXPECT_NEAR(IntgSampleBicubic(flat.image, {8 * kOne + 1234, 9 * kOne + 3000}), 25600, 8);
  const Frame step(20, 20, [](int x, int) { return x < 10 ? 0 : 255; });
  // Just before the step the cubic undershoots below 0, which reads as 0.
  EXPECT_EQ(IntgSampleBicubic(step.image, {9 * kOne - kOne / 4, 5 * kOne}), 0);
  EXPECT_GT(IntgSampleBicubic(step.image, {10 * kOne + kOne / 4, 5 * kOne}), 255 * 256);
  std::vector<int32_t> out(5);
  IntgSampleLineBicubic(step.image, {8 * kOne, 5 * kOne}, {kOne, 0}, out);
  EXPECT_THAT(out, ElementsAre(0, 0, 255 * 256, 255 * 256, 255 * 256));
  EXPECT_EQ(IntgSampleBicubic(flat.image, {kOne, 5 * kOne}), 0);  // the bicubic window is two pixels in
}

TEST(IntgSamplers, SegmentsSampleOnePixelPerStepBlendingAcross) {
  const Frame frame(12, 12, [](int x, int y) { return 10 * x + 100 * (y & 1); });
  std::vector<int32_t> out(8, -1);
  EXPECT_EQ(IntgSampleSegment(frame.image, {0, 0}, {4, 2}, out), 5);
  // Half a row down per column: the blend reaches the next row at every second column, and ends on the end point.
  EXPECT_THAT(std::vector<int32_t>(out.begin(), out.begin() + 5), ElementsAre(0, 60, 120, 80, 40));
  EXPECT_EQ(IntgSampleSegment(frame.image, {3, 3}, {3, 3}, out), 1);
  EXPECT_EQ(out[0], 130);
  EXPECT_EQ(IntgSampleSegment(frame.image, {5, 6}, {5, 2}, out), 5);
  EXPECT_THAT(std::vector<int32_t>(out.begin(), out.begin() + 5), ElementsAre(50, 150, 50, 150, 50));
}

TEST(IntgSamplers, ClippingMovesOnlyTheFirstPointIntoTheImage) {
  const Frame frame(100, 50, [](int, int) { return 0; });
  IntgPoint inside{10, 10};
  IntgClipLineToImage(frame.image, inside, {90, 40});
  EXPECT_EQ(inside, (IntgPoint{10, 10}));
  IntgPoint left{-20, 0};
  IntgClipLineToImage(frame.image, left, {80, 20});
  EXPECT_EQ(left, (IntgPoint{1, 4}));
  IntgPoint corner{120, 70};
  IntgClipLineToImage(frame.image, corner, {20, 20});
  EXPECT_EQ(corner, (IntgPoint{76, 48}));
}

TEST(IntgReaders, RowsColumnsDiagonalsAndGradientsReadTheirPixels) {
  std::mt19937 random(3);
  const Frame frame(40, 30, [&](int, int) { return static_cast<int>(random() & 255); });
  const auto p = [&](int x, int y) { return static_cast<int32_t>(frame.pixels[y * frame.image.stride + x]); };
  std::vector<int32_t> out(5);
  IntgReadRowStep(frame.image, 20, 7, -3, out);
  EXPECT_THAT(out, ElementsAre(p(20, 7), p(17, 7), p(14, 7), p(11, 7), p(8, 7)));
  IntgReadDiagonalLeft(frame.image, 9, 2, out);
  EXPECT_THAT(out, ElementsAre(p(9, 2), p(8, 3), p(7, 4), p(6, 5), p(5, 6)));
  IntgReadDiagonalRight(frame.image, 9, 2, out);
  EXPECT_THAT(out, ElementsAre(p(9, 2), p(10, 3), p(11, 4), p(12, 5), p(13, 6)));

  std::vector<int32_t> wide(10);
  std::vector<int32_t> narrow(10);
  std::vector<int32_t> sharp(12);
  IntgRowGradientWide(frame.image, 3, 4, 2, wide);
  IntgRowGradientSharpened(frame.image, 3, 4, 2, narrow, sharp);
  const auto s = [&](int k) { return 6 * p(3 + k, 4) - p(1 + k, 4) - p(5 + k, 4); };
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(wide[i], p(3 + i, 4) + p(4 + i, 4) - p(6 + i, 4) - p(7 + i, 4));
    EXPECT_EQ(narrow[i], p(3 + i, 4) + p(4 + i, 4) - p(5 + i, 4) - p(6 + i, 4));
  }
  EXPECT_THAT(std::vector<int32_t>(sharp.begin(), sharp.begin() + 2), ElementsAre(0, 0));
  for (int j = 2; j < 12; ++j) EXPECT_EQ(sharp[j], s(j) + s(j + 1) - s(j + 2) - s(j + 3));
  IntgColumnGradientWide(frame.image, 6, 2, 1, std::span(wide).first(5));
  EXPECT_EQ(wide[4], p(6, 6) + p(6, 7) - p(6, 9) - p(6, 10));
}

// A row mask (here: each odd row reads as the even one above it) reaches every reader, the row walks included.
TEST(IntgReaders, EveryReaderTakesTheRowsThroughTheRowMask) {
  std::mt19937 random(5);
  Frame frame(40, 30, [&](int, int) { return static_cast<int>(random() & 255); });
  frame.image.rowMask = ~1u;
  const auto p = [&](int x, int y) { return static_cast<int32_t>(frame.pixels[(y & ~1) * frame.image.stride + x]); };
  std::vector<int32_t> out(5);
  IntgReadColumn(frame.image, 7, 3, out);
  EXPECT_THAT(out, ElementsAre(p(7, 3), p(7, 4), p(7, 5), p(7, 6), p(7, 7)));
  IntgReadDiagonalRight(frame.image, 9, 3, out);
  EXPECT_THAT(out, ElementsAre(p(9, 3), p(10, 4), p(11, 5), p(12, 6), p(13, 7)));
  IntgReadRow(frame.image, 4, 5, out);
  EXPECT_THAT(out, ElementsAre(p(4, 5), p(5, 5), p(6, 5), p(7, 5), p(8, 5)));

  std::vector<int32_t> wide(5);
  std::vector<int32_t> narrow(5);
  std::vector<int32_t> sharp(7);
  IntgRowGradientWide(frame.image, 3, 5, 1, wide);
  IntgRowGradientSharpened(frame.image, 3, 5, 1, narrow, sharp);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(wide[i], p(3 + i, 5) + p(4 + i, 5) - p(6 + i, 5) - p(7 + i, 5));
    EXPECT_EQ(narrow[i], p(3 + i, 5) + p(4 + i, 5) - p(5 + i, 5) - p(6 + i, 5));
  }
  IntgColumnGradientWide(frame.image, 6, 3, 1, wide);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(wide[i], p(6, 3 + i) + p(6, 4 + i) - p(6, 6 + i) - p(6, 7 + i));
  std::vector<int32_t> twice(3);
  IntgUpsampleColumn(frame.image, 6, 3, IntgUpsampling::Twice, twice);
  EXPECT_EQ(twice[0], 256 * p(6, 3));
  EXPECT_EQ(twice[2], 256 * p(6, 4));
}

TEST(IntgReaders, UpsamplingInterpolatesBetweenPixels) {
  const Frame ramp(40, 40, [](int x, int y) { return 3 * x + 2 * y; });
  std::vector<int32_t> twice(7);
  IntgUpsampleRow(ramp.image, 10, 5, IntgUpsampling::Twice, twice);
  // On a ramp the cubic weights interpolate exactly; the odd count ends on a pixel.
  EXPECT_THAT(twice,
              ElementsAre(256 * 40, 256 * 40 + 384, 256 * 43, 256 * 43 + 384, 256 * 46, 256 * 46 + 384, 256 * 49));
  std::vector<int32_t> four(6);
  IntgUpsampleColumn(ramp.image, 10, 5, IntgUpsampling::FourTimes, four);
  const auto near = [](int v) { return testing::AllOf(testing::Ge(v - 1), testing::Le(v)); };  // weights truncated
  EXPECT_THAT(four, ElementsAre(256 * 40, near(256 * 40 + 128), 256 * 41, near(256 * 41 + 128), 256 * 42,
                                near(256 * 42 + 128)));
  std::vector<int32_t> plain(3);
  IntgRowReaderTable[4](ramp.image, 10, 5, IntgUpsampling::None, plain);
  EXPECT_THAT(plain, ElementsAre(40, 43, 46));
  EXPECT_EQ(IntgRowReaderTable[2], nullptr);
}

TEST(IntgSwath, MeanOfParallelLinesFollowsTheImageAtAnyStep) {
  const Frame ramp(300, 60, [](int x, int) { return x * 200 / 299 + 20; });
  const auto grey = [](float x) { return x * 200.0f / 299.0f + 20.0f; };
  // At 0.35 pixels the last output falls on the last sample taken, with nothing beyond it to interpolate towards.
  for (const float step : {0.35f, 1.0f, 2.0f, 0.7f, 0.2f}) {
    SCOPED_TRACE(step);
    std::vector<int32_t> out(101);
    IntgSampleSwathF(ramp.image, {.fine = true, .start = {40, 30}, .step = {step, 0}, .across = {0, 3}, .pairs = 4},
                     out);
    for (int i = 2; i < 101; ++i) EXPECT_NEAR(out[i] / 256.0f, grey(40 + step * i), 1.2f) << i;
  }
  std::vector<int32_t> sharpened(50);
  const Frame flat(300, 60, [](int, int) { return 90; });
  IntgSampleSwathF(flat.image, {.start = {40, 30}, .step = {0.25f, 0}, .across = {0, 1}, .pairs = 2, .sharpen = true},
                   sharpened);
  EXPECT_THAT(sharpened, Each(testing::AllOf(testing::Ge(88), testing::Le(90))));
  std::vector<int32_t> doubled(20);
  IntgSampleSwathF(flat.image, {.width = 9, .start = {40, 30}, .step = {1, 0}, .across = {0, 0}, .pairs = 3}, doubled);
  EXPECT_THAT(doubled, Each(179));  // a wide swath reads as two lines; no direction across keeps the mean
}

TEST(IntgSwath, ParallelProfileAddsASecondLineBeside) {
  const Frame frame(60, 60, [](int, int y) { return y < 30 ? 40 : 140; });
  std::vector<int32_t> out(10);
  IntgAddParallelProfile(frame.image, 4, false, {10, 28.5f}, {1, 0}, out);
  EXPECT_THAT(out, Each(40));
  // The second line lies 2.5 pixels to the side of the step: below the edge here.
  IntgAddParallelProfile(frame.image, 6, false, {10, 28.5f}, {-1, 0}, out);
  EXPECT_THAT(out, Each(40 + 140));
  // Without a step there is no side: the first line counts twice.
  IntgAddParallelProfile(frame.image, 6, true, {10, 20}, {0, 0}, out);
  EXPECT_THAT(out, Each(2 * 40 * 256));
}

}  // namespace
}  // namespace kestro
