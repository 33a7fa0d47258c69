/*
 * Makes a line between two points the current scan line in ctx.line and fills it with grey values.
 * A sampler first clips the ends, except in CvxSampleLinePixels, and resets the line state; then
 * it plans the path, which sets the axis and the count, and last it walks the pixels. Grey
 * samplers write to the sample buffer, the direct ones to the profile arrays, to which they add
 * envelopes. The functions at the end convert between points and edge positions, so they need the
 * edges of that same line.
 */
#include "decoders/corvexa/lines/sampling.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/core/pixels.h"
#include "decoders/corvexa/geometry/bounds.h"
#include "decoders/corvexa/geometry/walkers.h"
#include "decoders/corvexa/lines/envelopes.h"

namespace kestro {
namespace {

using Kind = CvxLineSamples::Kind;

constexpr int kPhaseBits = 4;       // of the cubic taps
constexpr int kShortestDirect = 8;  // steps

// The count starts at 0 and only SetExtent raises it, so a sampler that gives up on the way leaves
// an empty line and not the samples of the line before. The ends are stored even then.
void BeginLine(CorvexaContext& ctx, Kind kind, CvxPoint from, CvxPoint to) {
  ctx.FeedTheDog();
  CvxLineState& line = ctx.line;
  line.samples = {kind, 0, ctx.image.darkOnLight, line.sampleBuffer.data()};
  line.start = from;
  line.end = to;
}

void BeginClippedLine(CorvexaContext& ctx, Kind kind, CvxPoint from, CvxPoint to) {
  from = CvxClipLineToImage(ctx, from, to);
  BeginLine(ctx, kind, from, CvxClipLineToImage(ctx, to, from));
}

// Clipped so that the 4 x 4 pixels around every point exist.
void BeginInnerLine(CorvexaContext& ctx, CvxPoint from, CvxPoint to) {
  const int pixel = 1 << ctx.frame.fractionBits;
  // A point in pixel x needs the pixels x - 1 to x + 2. With 4 fraction bits and a width of 100,
  // the largest coordinate is 98 * 16 - 1 = 1567, which is still in pixel 97, and its
  // neighbourhood ends at 99, the last column.
  const Rect inner{pixel, pixel, (ctx.View().width - 2) * pixel - 1, (ctx.View().height - 2) * pixel - 1};
  from = CvxClipPoint(from, to, inner);
  BeginLine(ctx, Kind::Grey, from, CvxClipPoint(to, from, inner));
}

// Settles the axis and the number of samples of the current line.
int SetExtent(CvxLineState& line, const CvxHeading& heading) {
  line.xMajor = heading.XMajor();
  // Both ends get a sample, so 20 steps make 21 samples. A line too long for the buffer is cut off
  // at its capacity, though line.end stays where it was.
  line.samples.count = std::min(heading.Major() + 1, line.Capacity());
  return line.samples.count;
}

// A line between two pixels of the image, as offsets in its buffer.
struct PixelPath {
  const uint8_t* first;
  int along;
  int across;
  int steps;
  int sidesteps;
  int count;
};

// With steps of `pitch` pixels; nothing when an end lies outside the image or there are too few steps.
std::optional<PixelPath> PlanPath(CorvexaContext& ctx, CvxPoint from, CvxPoint to, int leastSteps, int pitch = 1) {
  const ImageView image = ctx.View();
  // Tested before image.At is given the ends, which are whole pixels here. SetExtent comes last in
  // this function, so a refused path leaves the count at 0.
  if (!image.Contains(from.x, from.y) || !image.Contains(to.x, to.y)) return std::nullopt;
  const CvxHeading heading = CvxHeading::Of((to - from) / pitch);
  if (heading.Major() < leastSteps) return std::nullopt;
  const auto offset = [&](CvxPoint step) { return pitch * (step.x + step.y * image.stride); };
  return PixelPath{&image.At(from.x, from.y), offset(heading.MajorStep()), offset(heading.MinorStep()), heading.Major(),
                   heading.Minor(),           SetExtent(ctx.line, heading)};
}

// A sample that falls on a pixel does not look at the neighbour, which may lie outside the image.
template <typename Sample>
void InterpolateAcross(const PixelPath path, Sample* samples) {
  constexpr int kBits = 16;
  // In 1/65536 of a pixel. With 3 sidesteps in 8 steps the slope is 24576; at index 3 the sum is
  // 73728, one whole sidestep and 8192 over, so the neighbour weighs 1/8. The slope is rounded
  // down, so the last sample never reaches across beyond the end pixel.
  const uint32_t slope = (static_cast<uint32_t>(path.sidesteps) << kBits) / path.steps;
  uint32_t sideways = 0;
  for (int index = 0; index < path.count; ++index, sideways += slope) {
    const uint8_t* pixel = path.first + (index * path.along + static_cast<int>(sideways >> kBits) * path.across);
    const int fraction = static_cast<int>(sideways % (1 << kBits));
    const int neighbour = pixel[fraction != 0 ? path.across : 0];
    samples[index] = static_cast<Sample>(*pixel + (fraction * (neighbour - *pixel) >> kBits));
  }
}

// Bresenham's walk; sampleAt is given each pixel and how far, in 1/steps, the line passes beside it.
template <typename SampleAt>
void WalkPath(const PixelPath path, int remainder, uint8_t* samples, SampleAt sampleAt) {
  // A remainder that starts at 0 keeps to the pixel just before the line and so gives the weight
  // of the next one across; one that starts at steps / 2 switches halfway, to the nearest pixel.
  // With 3 sidesteps in 8 steps, the first sidestep comes before index 3 in the one case and
  // before index 2 in the other.
  for (int index = 0, offset = 0; index < path.count; ++index, offset += path.along) {
    samples[index] = static_cast<uint8_t>(sampleAt(path.first + offset, remainder));
    remainder += path.sidesteps;
    if (remainder >= path.steps) {
      remainder -= path.steps;
      offset += path.across;
    }
  }
}

// Interpolated across the line, every `pitch` pixels, into the profile buffers; their envelopes are the caller's.
std::optional<CvxProfile> SampleIntoProfile(CorvexaContext& ctx, CvxPoint from, CvxPoint to, int pitch) {
  BeginClippedLine(ctx, Kind::Direct, from, to);
  const auto path = PlanPath(ctx, ctx.line.start, ctx.line.end, kShortestDirect, pitch);
  if (!path) return std::nullopt;
  const CvxProfile profile = ctx.line.profile.First(path->count);
  InterpolateAcross(*path, profile.values.data());
  return profile;
}

// Bicubic samples along a walk in sixteenths of a pixel. The filter runs first across the major axis, down the four
// lines of pixels of the neighbourhood that cross it; their sums stay the same while the neighbourhood and the phase
// across do, which on a line near an axis holds for many samples together. The points lie inside the image. Answers
// the range of the samples.
template <bool kXMajor>
CvxGreyRange SampleCubic(const ImageView& image, CvxLineWalker walker, int shift, std::span<uint8_t> samples) {
  constexpr int kPhaseMask = (1 << kPhaseBits) - 1;
  const int lineStep = kXMajor ? 1 : image.stride;   // from one line of the neighbourhood to the next
  const int pixelStep = kXMajor ? image.stride : 1;  // along a line
  // The same walk, in sixteenths.
  walker.at = walker.at << shift;
  walker.majorStep = walker.majorStep << shift;
  walker.minorStep = walker.minorStep << shift;
  const uint8_t* summed = nullptr;
  int summedPhase = 0;
  // Named rather than an array, so that they stay in registers.
  int line0 = 0;
  int line1 = 0;
  int line2 = 0;
  int line3 = 0;
  CvxGreyRange range{255, 0};
  for (uint8_t& sample : samples) {
    const CvxPoint p = walker.at;
    CvxWalkStep(walker);
    const uint8_t* const corner = &image.At((p.x >> kPhaseBits) - 1, (p.y >> kPhaseBits) - 1);
    const int acrossPhase = (kXMajor ? p.y : p.x) & kPhaseMask;
    // On a level line at precision 2, the 4 samples within one pixel share the sums. Both tests
    // are needed, as the phase across can change while the corner stays, and the other way round.
    if (corner != summed || acrossPhase != summedPhase) {
      const auto& taps = CvxCubicTaps[acrossPhase];
      const auto lineSum = [&](const uint8_t* pixel) {
        return taps[0] * pixel[0] + taps[1] * pixel[pixelStep] + taps[2] * pixel[2 * pixelStep] +
               taps[3] * pixel[3 * pixelStep];
      };
      line0 = lineSum(corner);
      line1 = lineSum(corner + lineStep);
      line2 = lineSum(corner + 2 * lineStep);
      line3 = lineSum(corner + 3 * lineStep);
      summed = corner;
      summedPhase = acrossPhase;
    }
    const auto& taps = CvxCubicTaps[(kXMajor ? p.x : p.y) & kPhaseMask];
    // Adding 1 << 15 makes the shift round to the nearest grey. The clamp keeps an overshoot of
    // the filter beside a sharp edge from wrapping round in the byte.
    const int sum = (1 << 15) + taps[0] * line0 + taps[1] * line1 + taps[2] * line2 + taps[3] * line3;
    const int grey = std::clamp(sum >> 16, 0, 255);
    range = {std::min(range.min, grey), std::max(range.max, grey)};
    sample = static_cast<uint8_t>(grey);
  }
  return range;
}

CvxGreyRange RangeOf(const CvxLineSamples& line) {
  CvxGreyRange range{255, 0};
  for (const int grey : line.Grey()) range = {std::min(range.min, grey), std::max(range.max, grey)};
  return range;
}

std::pair<CvxPoint, CvxPoint> FromBorderToBorder(const CorvexaContext& ctx, CvxPoint from, CvxPoint to) {
  from = CvxExtendToBorder(ctx, from, to);
  return {from, CvxExtendToBorder(ctx, to, from)};
}

std::pair<CvxPoint, CvxPoint> QuadRow(const CorvexaContext& ctx, const Quad& quad, int row, int rows, bool extend) {
  const CvxPoint from = CvxPointLerp(quad[0], quad[3], row, rows);
  const CvxPoint to = CvxPointLerp(quad[1], quad[2], row, rows);
  return extend ? FromBorderToBorder(ctx, from, to) : std::pair{from, to};
}

// Turns 0 and 2 give opposite answers for the same direction, as do 1 and 3, even where the tested
// coordinate is 0: a vertical direction is kept at 0 and reversed at 2.
bool RunsAgainstReading(CvxPoint direction, int quarterTurns) {
  switch (quarterTurns) {
    case 1:
      return direction.y < 0;
    case 2:
      return direction.x >= 0;
    case 3:
      return direction.y >= 0;
    default:
      return direction.x < 0;
  }
}

}  // namespace

std::optional<CvxGreyRange> CvxSampleLine(CorvexaContext& ctx, CvxPoint from, CvxPoint to, int precision) {
  BeginInnerLine(ctx, from, to);
  if (precision < 0 || precision > kPhaseBits) return std::nullopt;
  CvxLineState& line = ctx.line;
  // Shifted up first so that no wanted bits are lost: with 4 fraction bits and precision 2, 83
  // becomes 332 and then 20, which is 5 pixels in quarters. line.start and line.end keep the
  // context's bits.
  from = (line.start << precision) >> ctx.frame.fractionBits;
  to = (line.end << precision) >> ctx.frame.fractionBits;
  const ImageView image = ctx.View();
  const Rect inner{1, 1, image.width - 3, image.height - 3};
  // SampleCubic makes no such test itself. With both ends inside the rectangle, the points between
  // them are inside too.
  if (!inner.Contains(from >> precision) || !inner.Contains(to >> precision)) return std::nullopt;

  const int count = SetExtent(line, CvxHeading::Of(to - from));
  const CvxLineWalker walker = CvxWalkInit(from, to);
  const auto samples = std::span(line.sampleBuffer).first(count);
  return walker.XMajor() ? SampleCubic<true>(image, walker, kPhaseBits - precision, samples)
                         : SampleCubic<false>(image, walker, kPhaseBits - precision, samples);
}

std::optional<CvxGreyRange> CvxSampleLineCoarse(CorvexaContext& ctx, CvxPoint from, CvxPoint to) {
  constexpr int kShortest = 5;
  BeginInnerLine(ctx, from, to);
  const auto path =
      PlanPath(ctx, ctx.line.start >> ctx.frame.fractionBits, ctx.line.end >> ctx.frame.fractionBits, kShortest);
  if (!path) return std::nullopt;
  InterpolateAcross(*path, ctx.line.sampleBuffer.data());
  return RangeOf(ctx.line.samples);
}

void CvxSampleLineGrey(CorvexaContext& ctx, CvxPoint from, CvxPoint to) {
  BeginClippedLine(ctx, Kind::Grey, from, to);
  const auto path = PlanPath(ctx, ctx.line.start, ctx.line.end, 1);
  if (!path) return;
  WalkPath(*path, 0, ctx.line.sampleBuffer.data(),
           [across = path->across, steps = path->steps](const uint8_t* pixel, int beside) -> int {
             // At 3 of 8 steps beside, between greys 200 and 40, this gives (3 * 40 + 5 * 200) / 8
             // = 140. At 0 the neighbour is not read, as it may lie outside the image.
             return beside == 0 ? *pixel : (beside * pixel[across] + (steps - beside) * *pixel) / steps;
           });
}

void CvxSampleLinePixels(CorvexaContext& ctx, CvxPoint from, CvxPoint to) {
  BeginLine(ctx, Kind::Grey, from, to);
  const auto path = PlanPath(ctx, from, to, 1);
  if (!path) return;
  WalkPath(*path, path->steps / 2, ctx.line.sampleBuffer.data(), [](const uint8_t* pixel, int) { return *pixel; });
}

void CvxSampleLineDirect(CorvexaContext& ctx, CvxPoint from, CvxPoint to) {
  if (ctx.line.hullEnvelopes) return CvxSampleLineHalf(ctx, from, to);
  if (const auto profile = SampleIntoProfile(ctx, from, to, 1)) CvxRunningEnvelopes(*profile);
}

void CvxSampleLineHalf(CorvexaContext& ctx, CvxPoint from, CvxPoint to) {
  const auto profile = SampleIntoProfile(ctx, from, to, 2);
  if (!profile) return;
  // Backwards, so that values[index - 1] is still unsmoothed: 10, 20, 40 become 10, 15, 30, while
  // a forward pass would make the last one 27. The first value stays as it is.
  for (int index = profile->Count() - 1; index > 0; --index) {
    profile->values[index] = (profile->values[index] + profile->values[index - 1]) / 2;
  }
  CvxProfileEnvelopes(*profile, ctx.line.hullPoints);
}

void CvxSampleLineAcross(CorvexaContext& ctx, CvxPoint first, CvxPoint second) {
  const auto [from, to] = FromBorderToBorder(ctx, first, second);
  CvxSampleLineDirect(ctx, from, to);
}

void CvxSampleLineOriented(CorvexaContext& ctx, CvxPoint through, CvxPoint direction) {
  if (RunsAgainstReading(direction, ctx.image.rotation)) direction = -direction;
  CvxSampleLineAcross(ctx, through, CvxClipLineToImage(ctx, through + direction, through));
}

void CvxSampleQuadRow(CorvexaContext& ctx, const Quad& quad, int row, int rows, bool extendToBorder) {
  const auto [from, to] = QuadRow(ctx, quad, row, rows, extendToBorder);
  CvxSampleLineDirect(ctx, from, to);
}

void CvxSampleQuadRowGrey(CorvexaContext& ctx, const Quad& quad, int row, int rows, bool extendToBorder) {
  const auto [from, to] = QuadRow(ctx, quad, row, rows, extendToBorder);
  CvxSampleLineGrey(ctx, from, to);
}

CvxPoint CvxLinePosToPoint(const CorvexaContext& ctx, int position) {
  // The length of the edge list stands for the whole way from start to end; of 3200, position 800
  // is a quarter.
  return CvxPointLerp(ctx.line.start, ctx.line.end, position, ctx.line.edges.Length());
}

int CvxPointToLinePos(const CorvexaContext& ctx, CvxPoint point) {
  const CvxLineState& line = ctx.line;
  // Measured on the longer axis alone. On a line from x = 100 to 300 with a length of 6400, x =
  // 150 gives 50 * 6400 / 200 = 1600. Points beyond the ends give positions below 0 or above the
  // length, which CvxCrossingOnScanLine turns away.
  const auto alongLine = [&](CvxPoint p) { return line.xMajor ? p.x - line.start.x : p.y - line.start.y; };
  const int length = line.edges.Length();
  return alongLine(line.end) == 0 ? length : CvxMulDiv(alongLine(point), length, alongLine(line.end));
}

int CvxCrossingOnScanLine(const CorvexaContext& ctx, CvxPoint a, CvxPoint b) {
  const int length = ctx.line.edges.Length();
  const CvxIntersection crossing = CvxIntersectLines(a, b, ctx.line.start, ctx.line.end);
  // An end with a coordinate of 0 or less counts as no crossing too.
  if (!crossing.found || std::min({a.x, a.y, b.x, b.y}) <= 0) return length + 1;
  const int position = CvxPointToLinePos(ctx, crossing.point);
  return position >= 0 && position <= length ? position : length + 1;
}

}  // namespace kestro
