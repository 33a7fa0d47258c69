// Finding the line of text that two characters lie on, by the clear strips above and below it.
#include <cmath>

#include "decoders/corvexa/geometry/walkers.h"
#include "decoders/corvexa/ocr/text_line.h"

namespace kestro {
namespace {

// Two guards, one above and one below the text, that move together for as long as both stay on paper.
class GuardWalk {
 public:
  GuardWalk(const CorvexaContext& ctx, CvxPoint halfUp) : ctx_(ctx), halfUp_(halfUp) {}

  int Steps() const { return steps_; }

  // Walks on from `from`, away from `anchor`. A guard that grazes the text is nudged aside and the walk aimed anew.
  CvxPoint Walk(CvxPoint anchor, CvxPoint from) {
    constexpr int kStrainPerNudge = 5;
    constexpr int kMostStrain = 9;
    CvxLineWalker walker = CvxWalkInit(from, from * 2 - anchor);
    int stride = 2;
    for (int strain = 0;; ++steps_) {
      const CvxPoint reached = walker.at;
      CvxWalkAdvance(walker, stride);
      if (IsClear(walker.at)) {
        strain = std::max(strain - 1, 0);
        continue;
      }
      CvxPoint nudged = walker.at - walker.minorStep;
      if (!IsClear(nudged)) nudged = walker.at + walker.minorStep;
      if (strain > kMostStrain || IsOutside(walker.at) || !IsClear(nudged)) return reached;
      walker = CvxWalkInit(nudged, nudged * 2 - anchor);
      stride = 1;
      strain += kStrainPerNudge;
    }
  }

 private:
  int ClassesAt(CvxPoint middle) const {
    return CvxPixelClass(ctx_, middle + halfUp_) | CvxPixelClass(ctx_, middle - halfUp_);
  }
  bool IsClear(CvxPoint middle) const { return ClassesAt(middle) == 0; }
  bool IsOutside(CvxPoint middle) const { return ClassesAt(middle) == kCvxOutside; }

  const CorvexaContext& ctx_;
  CvxPoint halfUp_;
  int steps_ = 0;
};

CvxPoint InReadingDirection(CvxPoint line, int rotation) {
  const int advance = rotation % 2 == 0 ? line.x : line.y;
  return (advance < 0) == (rotation < 2) ? -line : line;
}

}  // namespace

std::optional<CvxOcrBand> CvxOcrFindBand(const CorvexaContext& ctx, const CvxOcrCandidate& earlier,
                                         const CvxOcrCandidate& newest) {
  const CvxPoint along = InReadingDirection(newest.centre - earlier.centre, ctx.image.rotation);
  const auto distance = static_cast<int>(std::lround(std::sqrt(CvxDot(along, along))));
  if (distance == 0) return std::nullopt;
  const int sizes = earlier.size + newest.size;
  const CvxPoint halfUp = CvxPointScale(-CvxPointPerp(along), sizes / 5, distance);

  GuardWalk guards(ctx, halfUp);
  const CvxPoint end = guards.Walk(earlier.centre - along, earlier.centre);
  const CvxPoint start = guards.Walk(end != earlier.centre ? end : earlier.centre + along, earlier.centre);
  if (guards.Steps() <= sizes / 2) return std::nullopt;
  return CvxOcrBand{start, end, CvxPointRescaleL1(-CvxPointPerp(end - start), halfUp * 2)};
}

}  // namespace kestro
