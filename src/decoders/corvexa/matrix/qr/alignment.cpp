/*
 * Refines a predicted alignment pattern position by following the boundaries near it. Rays leave
 * the prediction in step, and a change between ink and ground on one of them seeds a contour. The
 * centre of what that contour encloses is then compared with the 5 by 5 modules of the pattern.
 * The first centre that passes is centred along both axes; if none passes, the caller gets its
 * prediction back.
 */
#include <limits>
#include <vector>

#include "decoders/corvexa/core/pixels.h"
#include "decoders/corvexa/geometry/walkers.h"
#include "decoders/corvexa/lines/extraction.h"
#include "decoders/corvexa/matrix/qr/lattice.h"
#include "decoders/corvexa/matrix/qr/qr.h"
#include "decoders/corvexa/shapes/contour.h"

namespace kestro {

int CvxQrAlignmentMismatches(const CorvexaContext& ctx, CvxPoint centre, CvxPoint u, CvxPoint v) {
  return CvxWithPixelClassifier(ctx, [&](const auto& classOf) {
    int mismatches = 0;
    for (int i = -2; i <= 2; ++i) {
      for (int j = -2; j <= 2; ++j) {
        // Only the ring at distance 1 is light: i = 1, j = 0 expects 0, but i = 2, j = 1 expects
        // 1. A class above 1 equals neither and so counts as a mismatch.
        const int expected = std::max(CvxAbs(i), CvxAbs(j)) == 1 ? 0 : 1;
        mismatches += classOf(centre + u * i + v * j) != expected;
      }
    }
    return mismatches;
  });
}

namespace qr {
namespace {

// Starts with left beyond right, so that the first pixel sets both ends and an untouched row can
// be told from a filled one.
struct RowSpan {
  int left = std::numeric_limits<int>::max();
  int right = std::numeric_limits<int>::min();
};

CvxPoint Centroid(std::span<const RowSpan> rows, int top) {
  int64_t area = 0;
  int64_t twiceSumX = 0;
  int64_t sumY = 0;
  int y = top;
  for (const auto [left, right] : rows) {
    const int64_t width = left <= right ? right - left + 1 : 0;
    area += width;
    // Doubled to stay in whole numbers: a row from 3 to 5 adds 3 * 8 = 24, twice 3 + 4 + 5. At
    // least one row must be filled, or the area would be zero.
    twiceSumX += width * (int64_t{left} + right);
    sumY += width * y++;
  }
  return {CvxDivRound(twiceSumX, 2 * area), CvxDivRound(sumY, area)};
}

// The centre of what a boundary encloses, if that closes within so many steps.
std::optional<CvxPoint> EnclosedCentre(const CorvexaContext& ctx, CvxCrossing seed, int maxSteps) {
  return CvxWithPixelClassifier(ctx, [&](const auto& classOf) -> std::optional<CvxPoint> {
    const auto isGround = [&](CvxPoint p) { return classOf(p) == 0; };
    auto contour = cvx_follower::Start(isGround, seed.ground, seed.ink);
    if (!contour) return std::nullopt;
    const CvxContour start = *contour;
    const int top = start.at.y - maxSteps;
    // The start falls on the middle row, which leaves maxSteps rows above and below it.
    std::vector<RowSpan> rows(2 * maxSteps + 1);
    for (int step = 0; step < maxSteps && cvx_follower::Turn(isGround, *contour, cvx_follower::kForwards); ++step) {
      RowSpan& row = rows[contour->at.y - top];
      row = {std::min(row.left, contour->at.x), std::max(row.right, contour->at.x)};
      if (contour->IsBackAt(start)) return Centroid(rows, top);
    }
    return std::nullopt;
  });
}

// The boundary may be that of the pattern's dark centre or of its light ring.
std::optional<CvxPoint> CvxQrAlignmentBlob(const CorvexaContext& ctx, CvxCrossing seed, CvxPoint u, CvxPoint v) {
  constexpr int kMaxMismatches = 6;
  // u and v span two modules each, so their lengths add up to the perimeter of one module. The
  // light ring, three modules wide, needs about three times that, within the limit of four.
  const int aroundOneModule = CvxLengthL1(u) + CvxLengthL1(v);
  const auto centre = EnclosedCentre(ctx, seed, 4 * aroundOneModule);
  if (!centre) return std::nullopt;
  const int mismatches = CvxQrAlignmentMismatches(ctx, *centre, CvxPointDivRound(u, 2), CvxPointDivRound(v, 2));
  return mismatches <= kMaxMismatches ? centre : std::nullopt;
}

std::optional<CvxPoint> SearchAround(const CorvexaContext& ctx, CvxPoint predicted, CvxPoint u, CvxPoint v) {
  constexpr int kRays = 8;
  const int oneModule = (CvxLengthL1(u) + CvxLengthL1(v)) / 4;
  return CvxWithPixelClassifier(ctx, [&](const auto& classOf) -> std::optional<CvxPoint> {
    CvxRayFan rays = *CvxRayFanInit(predicted, classOf(predicted), kRays);
    for (int step = 0; step < oneModule; ++step) {
      for (CvxRay& ray : rays) {
        const CvxPoint before = ray.at;
        CvxWalkStep(ray);
        const int classBefore = std::exchange(ray.tag, classOf(ray.at));
        // Only ground next to ink adds up to 1; pairs with a class above 1 are passed over.
        if (classBefore + ray.tag != 1) continue;
        if (const auto centre = CvxQrAlignmentBlob(ctx, CvxCrossing::Of(before, classBefore, ray.at), u, v))
          return centre;
      }
    }
    return std::nullopt;
  });
}

}  // namespace

CvxPoint CvxQrFindAlignment(CorvexaContext& ctx, CvxPoint predicted, CvxPoint u, CvxPoint v) {
  ctx.FeedTheDog();
  const auto centre = SearchAround(ctx, predicted, u, v);
  if (!centre) return predicted;
  // The probe point is the working position of the centring, and keeps the result afterwards. It
  // is untouched when the search fails.
  ctx.probe.point = *centre;
  for (const CvxPoint axis : {u, v}) CvxCentreOnRun(ctx, 1, CvxPointDivRound(axis, 2), 0);
  return ctx.probe.point;
}

}  // namespace qr
}  // namespace kestro
