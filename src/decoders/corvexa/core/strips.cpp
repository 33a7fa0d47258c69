#include "decoders/corvexa/core/strips.h"

#include <algorithm>
#include <array>
#include <span>

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/core/image_loop.h"
#include "decoders/corvexa/core/requests.h"
#include "decoders/corvexa/lines/sampling.h"
#include "decoders/corvexa/twod/passes.h"

namespace kestro {
namespace {

// In steps from the aim line. The sequence goes on from one image to the next.
constexpr std::array kStripOffsets = {0, 4, -4, 8, -8, 2, -2, 6, -6, 1, -1, 7, -7, 3, -3, 5, -5};
constexpr std::array kStepBySpacing = {1, 2, 4, 7, 11, 16};  // pixels
constexpr int kLongestStrip = 2048;

struct Strip {
  bool vertical;
  bool backwards;  // the line runs from the last column or row to the first
  int first;       // column or row
  int thickness;
  int length;

  // along counts in the direction of the line.
  CvxPoint At(int along, int across = 0) const {
    const int position = backwards ? length - 1 - along : along;
    return vertical ? CvxPoint{first + across, position} : CvxPoint{position, first + across};
  }
};

// Horizontal strips run right to left and vertical ones downwards, both the other way in an image turned by two or
// three quarters.
bool RunsBackwards(bool vertical, int quarterTurns) {
  const bool turnedRound = quarterTurns >= 2;
  return vertical == turnedRound;
}

// Sums across the strip, scaled by a power of two to fill most of a byte. False when all is black.
bool SumStrip(const ImageView& view, const Strip& strip, std::span<uint8_t> samples) {
  constexpr int kBlack = 3;
  constexpr int kLowestPeak = 80;
  constexpr int kHighestPeak = 240;
  std::array<int, kLongestStrip> sums{};
  for (int across = 0; across < strip.thickness; ++across) {
    for (int along = 0; along < strip.length; ++along) {
      const CvxPoint pixel = strip.At(along, across);
      sums[along] += view.At(pixel.x, pixel.y);
    }
  }
  const int peak = std::ranges::max(sums);
  if (peak <= kBlack) return false;
  int halvings = 0;
  int doublings = 0;
  while (peak >> halvings > kHighestPeak) ++halvings;
  while (peak << doublings < kLowestPeak) ++doublings;
  for (int along = 0; along < strip.length; ++along) samples[along] = sums[along] >> halvings << doublings;
  return true;
}

// A strip crosses too few rows of a PDF417, so the full search gets a short time for it.
void SearchWithinTimeBox(CorvexaContext& ctx) {
  if (std::min(ctx.View().width, ctx.View().height) < kCvxSmallestAreaSide) return;
  const CvxRestore<std::optional<uint32_t>> timeBox(ctx.timeBoxStart, ctx.Now());
  CvxMatrixPass(ctx);
}

// False when the scan is over.
bool ReadStrip(CorvexaContext& ctx, const Strip& strip) {
  const std::span samples = std::span(ctx.line.sampleBuffer).first(strip.length);
  if (!SumStrip(ctx.View(), strip, samples)) return false;
  ctx.line.start = strip.At(0);
  ctx.line.end = strip.At(strip.length - 1);
  ctx.line.xMajor = !strip.vertical;
  CvxDecode(ctx, CvxLineSamples::Of(samples, ctx.image.darkOnLight));

  switch (ctx.result.state) {
    case CvxState::Read:
      return false;
    case CvxState::Pdf417RowPlaced:
    case CvxState::Pdf417RowsPlaced:
      SearchWithinTimeBox(ctx);
      return false;
    case CvxState::ReadAgain:
      // The next strip is to count as another line, whatever it crosses.
      ctx.history.ForgetLines();
      (strip.vertical ? ctx.line.start.y : ctx.line.start.x) = 1;
      return true;
    default:
      return true;
  }
}

void ScanStrips(CorvexaContext& ctx, bool vertical) {
  const ImageView& view = ctx.View();
  const int spacing = ctx.menu[MenuTag::StripSpacing];
  const int thickness = ctx.menu[MenuTag::StripThickness];
  const int length = vertical ? view.height : view.width;
  const int room = vertical ? view.width : view.height;
  const int centre = vertical ? ctx.image.centre.x : ctx.image.centre.y;
  if (spacing < 1 || spacing > std::ssize(kStepBySpacing) || thickness < 1 || length > kLongestStrip) return;

  ctx.FeedTheDog();
  for (size_t round = 0; round < kStripOffsets.size() && CvxMayContinue2D(ctx); ++round) {
    const int first = centre + kStepBySpacing[spacing - 1] * kStripOffsets[ctx.stripIndex] - thickness / 2;
    ctx.stripIndex = (ctx.stripIndex + 1) % std::ssize(kStripOffsets);
    if (first < 0 || first > room - 1 - thickness) continue;
    if (!ReadStrip(ctx, {vertical, RunsBackwards(vertical, ctx.image.rotation), first, thickness, length})) return;
  }
}

// A short vector roughly at right angles to the line.
CvxPoint ShiftAcross(CvxPoint line) {
  const int dx = CvxAbs(line.x);
  const int dy = CvxAbs(line.y);
  const int x = 4 * dy < dx ? 0 : 2 * dy < dx ? 1 : 2;
  const int y = dy >= 4 * dx ? 0 : dy >= 2 * dx ? 1 : 2;
  return {(line.x < 0) == (line.y < 0) ? -x : x, y};
}

}  // namespace

void CvxScanHorizontalStrips(CorvexaContext& ctx) { ScanStrips(ctx, false); }

void CvxScanVerticalStrips(CorvexaContext& ctx) {
  // The readers know only the one strip mode.
  const CvxRestore mode(ctx.menu[MenuTag::DecodeMode], kCvxHorizontalStrips);
  ScanStrips(ctx, true);
}

void CvxScanFixedLines(CorvexaContext& ctx) {
  constexpr int kFarthest = 1 << 12;  // keeps the arithmetic in range whatever the settings say
  const auto setting = [&](MenuTag tag) { return std::clamp(ctx.menu[tag], -kFarthest, kFarthest); };
  const CvxPoint start{setting(MenuTag::FixedStartX), setting(MenuTag::FixedStartY)};
  const CvxPoint end{setting(MenuTag::FixedEndX), setting(MenuTag::FixedEndY)};
  const CvxPoint step = ShiftAcross(end - start) * setting(MenuTag::FixedSpacing);

  ctx.FeedTheDog();
  for (int i = 0; i < setting(MenuTag::FixedCount) && !ctx.result.Is(CvxState::Read); ++i) {
    const CvxPoint shift = step * (i % 2 != 0 ? (i + 1) / 2 : -i / 2);  // 0, 1, -1, 2, -2, ...
    CvxSampleLineDirect(ctx, start + shift, end + shift);
    CvxDecode(ctx, ctx.line.samples);
  }
}

}  // namespace kestro
