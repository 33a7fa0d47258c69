// Following the boundary between ink and background, on the bit image or on the pixel classes.
//
// The follower stands on the background (class 0) and moves to one of its four neighbours with the ink on its left:
// anticlockwise on the image around a blot, clockwise around a hole.
#pragma once

#include <array>
#include <optional>

#include "decoders/corvexa/core/pixels.h"

namespace kestro {

struct CvxContour {
  static constexpr int kAroundInk = -4;  // what a closed outline adds to the direction
  static constexpr int kAroundHole = 4;

  CvxPoint at;
  // Of the last move, in quarter turns clockwise from up. It is never reduced, and so counts the turning. Walking
  // backwards it still tells the forward direction.
  int direction = 0;

  bool IsBackAt(const CvxContour& start) const { return at == start.at && (direction - start.direction) % 4 == 0; }
};

// The one follower, for any test isGround(point).
namespace cvx_follower {

enum Direction { kUp, kRight, kDown, kLeft };
enum Sense { kForwards = 1, kBackwards = -1 };

constexpr CvxPoint Move(int direction) {
  constexpr std::array<CvxPoint, 4> kMoves{{{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};
  return kMoves[direction & 3];
}

template <typename Test>
std::optional<CvxContour> Start(Test isGround, CvxPoint ground, CvxPoint ink) {
  const CvxPoint offset = ink - ground;
  if (std::max(CvxAbs(offset.x), CvxAbs(offset.y)) != 1) return std::nullopt;
  // Where the follower would have come from, by the place of the ink among the neighbours.
  constexpr Direction kFirstBehind[3][3] = {{kLeft, kLeft, kUp}, {kDown, kUp, kUp}, {kDown, kRight, kRight}};
  const int first = kFirstBehind[offset.y + 1][offset.x + 1];
  for (int behind = first; behind < first + 4; ++behind) {
    const CvxPoint previous = ground + Move(behind);
    const CvxPoint left = Move(behind + 1);
    if (isGround(previous) && !(isGround(ground + left) && isGround(previous + left))) {
      return CvxContour{ground, (behind + 2) & 3};
    }
  }
  return std::nullopt;
}

template <typename Test>
bool Turn(Test isGround, CvxContour& contour, Sense sense) {
  contour.direction -= sense;
  for (int tried = 0; tried < 4; ++tried, contour.direction += sense) {
    const CvxPoint next = contour.at + Move(contour.direction) * sense;
    if (isGround(next)) {
      contour.at = next;
      return true;
    }
  }
  return false;
}

template <typename Test>
void FaceAhead(Test isGround, CvxContour& contour) {
  if (Turn(isGround, contour, kForwards)) contour.at -= Move(contour.direction);
}

inline auto OnBits(CorvexaContext& ctx) {
  return [&ctx](CvxPoint p) { return CvxIsBackground(ctx, p.x, p.y); };
}

inline auto OnClasses(const CorvexaContext& ctx) {
  return [&ctx](CvxPoint p) { return CvxPixelClass(ctx, p) == 0; };
}

}  // namespace cvx_follower

// On the pixel classes, one fixed-point unit at a time.
//   Start: from a point of class 0 and one of its eight neighbours that is not.
//   Turn, TurnMirror: one move forwards or backwards; false when the follower is walled in.
//   Step: takes the direction of the next move without making it, ready for walking backwards.
inline std::optional<CvxContour> CvxContourStart(const CorvexaContext& ctx, CvxPoint ground, CvxPoint ink) {
  return cvx_follower::Start(cvx_follower::OnClasses(ctx), ground, ink);
}
inline bool CvxContourTurn(const CorvexaContext& ctx, CvxContour& contour) {
  return Turn(cvx_follower::OnClasses(ctx), contour, cvx_follower::kForwards);
}
inline bool CvxContourTurnMirror(const CorvexaContext& ctx, CvxContour& contour) {
  return Turn(cvx_follower::OnClasses(ctx), contour, cvx_follower::kBackwards);
}
inline void CvxContourStep(const CorvexaContext& ctx, CvxContour& contour) {
  cvx_follower::FaceAhead(cvx_follower::OnClasses(ctx), contour);
}

// The same on the bit image, in whole pixels.
inline std::optional<CvxContour> CvxTraceStart(CorvexaContext& ctx, CvxPoint ground, CvxPoint ink) {
  return cvx_follower::Start(cvx_follower::OnBits(ctx), ground, ink);
}
inline bool CvxTraceTurn(CorvexaContext& ctx, CvxContour& contour) {
  return Turn(cvx_follower::OnBits(ctx), contour, cvx_follower::kForwards);
}
inline bool CvxTraceTurnMirror(CorvexaContext& ctx, CvxContour& contour) {
  return Turn(cvx_follower::OnBits(ctx), contour, cvx_follower::kBackwards);
}
inline void CvxTraceStep(CorvexaContext& ctx, CvxContour& contour) {
  cvx_follower::FaceAhead(cvx_follower::OnBits(ctx), contour);
}

// Two neighbouring points on either side of a boundary.
struct CvxCrossing {
  CvxPoint ground;
  CvxPoint ink;

  // From a step that changed the class.
  static CvxCrossing Of(CvxPoint before, int classBefore, CvxPoint after) {
    return classBefore == 0 ? CvxCrossing{before, after} : CvxCrossing{after, before};
  }
};

// Gives the ink of the image class 1, or, for a symbol printed in the opposite polarity, the background.
inline void CvxSetClasses(CorvexaContext& ctx, bool inverted = false) {
  ctx.frame.dark = ctx.image.darkOnLight != inverted;
  ctx.frame.light = 1 - ctx.frame.dark;
}

}  // namespace kestro
