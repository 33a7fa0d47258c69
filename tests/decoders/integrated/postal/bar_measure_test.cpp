// The postal measurement's first stage on camera frames: the walking direction that the skew of the bars gives.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "decoders/integrated/core/image/image.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/postal/bar_measure.h"
#include "support/frames.h"

namespace kestro {
namespace {

double Degrees(IntgPoint v) { return std::atan2(v.y, v.x) * 180 / std::numbers::pi; }

// A finder line runs level through the middle of a code turned by a few degrees; the walking direction must come
// nearer the code's own direction, across its bars, than the line was.
TEST(PostalSkew, TurnsTheWalkTowardsTheCodesDirection) {
  const Artwork artwork = Encode({.symbology = BARCODE_RM4SCC, .data = "LU178XE2B", .outputOptions = COMPLIANT_HEIGHT});
  constexpr float kSampleSpacing = 1.2f;  // pixels, about a quarter of the bar pitch
  for (const double angle : {-4.0, 4.0}) {
    Image frame = Photograph(artwork, {.moduleSize = 2.5, .angle = angle});
    IntgDecodeParams params;
    IntgDecodeContext decode;
    decode.params = &params;
    decode.image = IntgWholeImage(frame.Pixels().data(), kFrameWidth, kFrameHeight, kFrameWidth);
    IntgPostalContext ctx;
    ctx.owner = &decode;
    ctx.lineStart = {kFrameWidth / 2 - 40, kFrameHeight / 2};
    ctx.lineEnd = {kFrameWidth / 2 + 40, kFrameHeight / 2};
    ctx.sampleSpacing = kSampleSpacing;
    const double walk = Degrees(IntgPostalEstimateSkew(ctx));
    EXPECT_LT(std::abs(walk - angle), std::abs(angle) / 2) << "code at " << angle << " degrees, walk at " << walk;
  }
}

}  // namespace
}  // namespace kestro
