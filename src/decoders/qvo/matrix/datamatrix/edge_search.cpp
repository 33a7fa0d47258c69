// Data Matrix candidates from the straight edges of the prepared image: two long edges that meet at about a right
// angle may be the solid sides of the finder. The search from edges scores the pairs, follows both arms and both
// timing sides before it tries a candidate; the search from corners refines each pair's L and tries it at once.
#include <algorithm>
#include <cstdlib>

#include "decoders/qvo/api/group_stores.h"
#include "decoders/qvo/geometry/lines.h"
#include "decoders/qvo/geometry/pixels.h"
#include "decoders/qvo/geometry/tracing.h"
#include "decoders/qvo/matrix/datamatrix/dm_context.h"

namespace kestro::qvo {

namespace {

// Turns the engine's edge segments into L-shaped candidates, works out four corners for a
// candidate and hands them to the sampler until matrixStatus becomes non-zero. Both entry points
// read the settings, clear matrixStatus, take the segments and pair them; one then ranks the pairs
// and follows their edges, the other goes through them in pairing order. The context's state
// carries segments, candidates and corners from step to step, so the order of calls matters.
// engine.image.polarity is set for each candidate before its edges are traced, and
// QvoDmFinishSearch puts it back to 0.
constexpr int kLeastSegmentLength = 11;      // binary pixels
constexpr int kPerpendicularTolerance = 20;  // degrees
// Compared with a squared distance, so an arm passes when its nearer end is less than 90 pixels
// from the corner: 90 * 90 = 8100 is already too far.
constexpr int32_t kNearCornerSquared = 8099;
constexpr int kEdgeCandidatesTried = 8;
constexpr int kCornerCandidatesTried = 30;
constexpr int kArmProbe = 10;  // pixels from an arm end or the corner
constexpr int kFollowTolerance = 3;
constexpr int kSameDirectionTolerance = 10;
// Floor for the quarter-of-the-arm walk limit; it takes effect when the longer arm is under 24
// pixels.
constexpr int kLeastWalk = 6;

// Indexes of the corner arrays: P0 is where the arms meet, P1 and P2 are the arm ends, P3 lies
// opposite P0. Going round the symbol the order is P0, P1, P3, P2, not the numeric one.
enum Corner { kP0 = 0, kP1 = 1, kP2 = 2, kP3 = 3 };

// The pixel reader takes the row first, so y goes before x here.
int Pixel(const QvoImageFrames& frames, QvoPoint p) { return QvoBinaryPixel(frames, p.y, p.x); }
int Chebyshev(QvoPoint a, QvoPoint b) { return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)); }
QvoPoint Mid(QvoPoint a, QvoPoint b) { return {(a.x + b.x) >> 1, (a.y + b.y) >> 1}; }
QvoPoint Pixels(QvoPoint d, int k) { return QvoStep(d, k); }

// Segment coordinates are doubled to reach the binary frame's scale, so an end at x = 40 becomes
// 80. The first default-valued segment counts as the end of the list, and nothing after it is
// read.
void TakeSegments(QvoEngine& engine, QvoDataMatrixState& s) {
  int count = 0;
  for (const QvoEdgeSegment& e : engine.work.segments.segments) {
    if (count >= kDmMaxSegments || e == QvoEdgeSegment{}) break;
    QvoSegment segment{2 * e.x0, 2 * e.y0, 2 * e.x1, 2 * e.y1};
    segment.angle = uint16_t(ImgLineAngleDeg(segment.y1 - segment.y0, segment.x1 - segment.x0));
    QvoSegmentLength(segment);
    s.segments[size_t(count++)] = segment;
  }
  s.segmentCount = int16_t(count);
}

// Tests each pair of segments once and stores a corner with two arm ends for those that could form
// an L. Pairs come out in segment order, so when the table fills up the later segments lose their
// chance.
void PairSegments(const QvoImageFrames& frames, QvoDataMatrixState& s) {
  QvoDmCandidates& c = s.candidates;
  c.count = 0;
  const int n = std::min<int>(s.segmentCount, kDmMaxCandidates);
  for (int i = 0; i < n; ++i) {
    QvoSegment& g = s.segments[size_t(i)];
    // A segment beyond the frame is cleared in place instead of removed, which keeps the indexes
    // of the others unchanged.
    if (g.x0 > frames.binaryWidth || g.x1 > frames.binaryWidth || g.y0 > frames.binaryHeight ||
        g.y1 > frames.binaryHeight)
      g = {};
  }
  for (int i = 0; i < n && c.count < kDmMaxCandidates; ++i)
    for (int j = i + 1; j < n && c.count < kDmMaxCandidates; ++j) {
      const QvoSegment& a = s.segments[size_t(i)];
      const QvoSegment& b = s.segments[size_t(j)];
      if (a.length < kLeastSegmentLength || b.length < kLeastSegmentLength) continue;
      if (!QvoLinesPerpendicular(a, b, kPerpendicularTolerance)) continue;
      // The lines are extended to their crossing, so the two segments need not touch.
      const QvoPoint corner = QvoLineIntersect(a.Start(), a.End(), b.Start(), b.End());
      // The nearer end decides whether the segment belongs to this corner, and the farther end
      // becomes the arm end. With ends 10 and 70 pixels away the squares are 100 and 4900: 100
      // passes the limit and the end at 70 is returned.
      const auto armEnd = [&](const QvoSegment& g) -> std::optional<QvoPoint> {
        const int64_t d0 = QvoDistanceSquared(g.x0, g.y0, corner.x, corner.y);
        const int64_t d1 = QvoDistanceSquared(g.x1, g.y1, corner.x, corner.y);
        if (std::min(d0, d1) > kNearCornerSquared) return std::nullopt;
        return d0 <= d1 ? g.End() : g.Start();
      };
      const auto armA = armEnd(a), armB = armEnd(b);
      if (!armA || !armB) continue;
      c.points[size_t(c.count++)] = {corner, *armA, *armB};
    }
}

// Gives each candidate a score from four measures, then lists the indexes of those above zero in
// falling order. QvoDataMatrixFromEdges walks that list, so a score of 0 means the pair is not
// tried there.
void ScoreCandidates(QvoEngine& engine, QvoDataMatrixState& s) {
  const QvoImageFrames& frames = engine.image;
  QvoDmCandidates& c = s.candidates;
  const int w = frames.binaryWidth, h = frames.binaryHeight;
  for (int k = 0; k < c.count; ++k) {
    const QvoDmCandidate& p = c.points[size_t(k)];
    QvoDmCandidateScore& score = c.scores[size_t(k)];
    uint16_t darkStarts = 0;
    const int transitions = QvoDmInteriorTransitions(engine, p.corner, p.armA, p.armB, darkStarts);
    score.transitionClass = uint8_t(transitions <= 9 ? 0 : transitions < 30 ? 2 : 4);
    score.ratioClass = uint8_t(QvoDistanceRatioClass(p.corner, p.armA, p.armB));
    // The sum of two arm ends is twice their midpoint, so d is twice its offset from the frame
    // centre, x and y added. For a 400 by 300 frame and ends (300,100) and (100,250), d = 0 + 50,
    // below 400 / 4, which gives class 2.
    const int d = std::abs(p.armA.x + p.armB.x - w) + std::abs(p.armA.y + p.armB.y - h);
    score.centreClass = uint8_t(d < w / 4 ? 2 : d < w / 2 ? 1 : 0);
    score.darkStarts = uint8_t(darkStarts);
    // Nine transitions or fewer mean too little pattern between the arms, and the other measures
    // cannot make up for that.
    int total = transitions <= 9 ? 0 : score.centreClass + score.darkStarts + score.transitionClass + score.ratioClass;
    score.score = int16_t(total <= 2 ? 0 : total);
  }
  c.ordered = 0;
  std::array<int16_t, kDmMaxCandidates> remaining{};
  for (int k = 0; k < c.count; ++k) remaining[size_t(k)] = c.scores[size_t(k)].score;
  // Picks the largest remaining score each turn and zeroes it, so the loop ends once no positive
  // score is left. The strict comparison keeps the earlier candidate first on a tie.
  while (true) {
    int best = -1;
    for (int k = 0; k < c.count; ++k)
      if (remaining[size_t(k)] > 0 && (best < 0 || remaining[size_t(k)] > remaining[size_t(best)])) best = k;
    if (best < 0) break;
    c.order[size_t(c.ordered++)] = uint8_t(best);
    remaining[size_t(best)] = 0;
  }
}

// A fixed polarity setting answers without looking at pixels; the Measured setting probes around
// this candidate's arms.
uint8_t PolarityFor(QvoEngine& engine, const QvoDmCandidate& p) {
  switch (QvoDmContext(engine).settings.polarity) {
    case QvoDmPolarity::DarkOnLight:
      return 0;
    case QvoDmPolarity::LightOnDark:
      return 255;
    case QvoDmPolarity::Measured:
      break;
  }
  return QvoDmMeasurePolarity(engine, p.corner, p.armA, p.armB);
}

// The arms in turning order: the second arm a quarter turn after the first.
void OrderArms(QvoDmCandidate& p) {
  // The difference is brought into -180..180 before the test: angles of 10 and 280 give -270,
  // which becomes 90, and the arms are swapped. About -90 means they are in order already.
  int diff = ImgAtan2Deg(p.armA.y - p.corner.y, p.armA.x - p.corner.x) -
             ImgAtan2Deg(p.armB.y - p.corner.y, p.armB.x - p.corner.x);
  while (diff > 180) diff -= 360;
  while (diff < -180) diff += 360;
  if (diff >= 60 && diff <= 120) std::swap(p.armA, p.armB);
}

// Two points on the outer edge of one finder side: outer near the arm's free end, inner near the
// corner.
struct ArmEdge {
  QvoPoint outer, inner;
};

// One arm onto the outer edge of its finder side, followed twice.
std::optional<ArmEdge> CheckArm(const QvoImageFrames& frames, QvoPoint corner, QvoPoint arm, QvoPoint otherArm,
                                bool second) {
  // dA runs along the arm towards the corner; dB runs from the other arm's end to the corner, so
  // across this arm it points out of the symbol.
  const QvoPoint dA = QvoStepVector(arm, corner), dB = QvoStepVector(otherArm, corner);
  // Walks are limited to a quarter of the longer arm: arms of 120 and 80 pixels give 30.
  const int limit = std::max(std::max(Chebyshev(corner, arm), Chebyshev(corner, otherArm)) / 4, kLeastWalk);
  const auto edgeFrom = [&](QvoPoint s) -> std::optional<QvoPoint> {
    // A start on the dark finder is first moved out to light and five steps beyond, so the walk
    // back meets the edge from outside in either case.
    if (Pixel(frames, s) == kQvoDark) s = QvoWalkUntilSet(frames, s, dB, frames.maxRunLength).end + Pixels(dB, 5);
    const QvoWalk walk = QvoWalkUntilClear(frames, s, QvoPoint{-dB.x, -dB.y}, frames.maxRunLength);
    if (walk.steps <= 0 || walk.steps >= limit) return std::nullopt;
    return walk.end;
  };
  // Both probes sit kArmProbe in from the ends, where the side should still be solid even if the
  // ends are slightly off.
  const auto outer = edgeFrom(arm + Pixels(dA, kArmProbe));
  if (!outer) return std::nullopt;
  const auto inner = edgeFrom(corner - Pixels(dA, kArmProbe));
  if (!inner) return std::nullopt;
  ArmEdge edge{*outer, *inner};
  // The first pass takes its direction from two probed points, the second from the ends the first
  // one found over a longer stretch.
  for (int pass = 0; pass < 2; ++pass) {
    // The direction is reversed for the second arm so that w points outwards for both. With arms
    // along (1,0) and (0,1), the first has e = (1,0) and w = (0,-1), the second e = (0,-1) and w =
    // (-1,0). This relies on OrderArms having run.
    const QvoPoint e = second ? QvoStepVector(edge.outer, edge.inner) : QvoStepVector(edge.inner, edge.outer);
    const QvoPoint w{e.y, -e.x};
    QvoPoint endA, endB;
    if (!QvoDmFollowEdge(frames, w, e, Mid(edge.inner, edge.outer), endA, endB, limit, kFollowTolerance))
      return std::nullopt;
    // endA lies in the direction of e, which for the second arm is the corner end.
    if (second) {
      edge.inner = endA;
      edge.outer = endB;
    } else {
      edge.outer = endA;
      edge.inner = endB;
    }
  }
  return edge;
}

// Brings the corners back from binary pixels to the source image by undoing the frame's scaling
// and adding the crop offset. They are stored as P1, P3, P0, P2, which is not a walk round the
// outline.
void FillResult(QvoEngine& engine, QvoSymbolResult& result) {
  const QvoDataMatrixState& s = QvoDmContext(engine).state;
  const QvoImageFrames& frames = engine.image;
  result.geometry.lead = uint16_t(QvoDmSymbolSizeOf(s.rows));
  const std::array<QvoPoint, 4> order = {s.corners[kP1], s.corners[kP3], s.corners[kP0], s.corners[kP2]};
  for (size_t i = 0; i < 4; ++i) {
    QvoPoint p = order[i];
    switch (frames.scaleMode) {
      case QvoScaleMode::Copy:
        p = p / 2 + frames.cropOffset;
        break;
      // A factor of 0 is raised to 1 so that the division is defined; with a factor of 3, x = 90
      // becomes 30.
      case QvoScaleMode::Enlarged:
        p = QvoPoint{p.x / std::max<int>(frames.scaleFactor, 1), p.y / std::max<int>(frames.scaleFactor, 1)} +
            frames.cropOffset;
        break;
      case QvoScaleMode::Reduced:
        p = QvoPoint{frames.scaleFactor * p.x / 4, frames.scaleFactor * p.y / 4} + frames.cropOffset;
        break;
    }
    // A corner can fall left of or above the image, and -1 cast straight to uint16_t would become
    // 65535.
    result.geometry.corners[i] = {uint16_t(std::max(p.x, 0)), uint16_t(std::max(p.y, 0))};
  }
}

}  // namespace

// Closes either search. Polarity is reset before the first return, so a failed search does not
// leave the last candidate's value behind. Without a decode the result is not touched here; if no
// result id can be set, matrixStatus is cleared too and kind stays as it was.
QvoSymbolDecoded QvoDmFinishSearch(QvoEngine& engine, QvoSymbolResult& result) {
  engine.image.polarity = 0;
  if (engine.matrixStatus == 0) return 0;
  FillResult(engine, result);
  result.decoderWords[0] = QvoDmContext(engine).settings.rawCodewords != 0 ? 5 : 1;
  if (QvoDataMatrixSetResultId(engine, result) == 0) {
    engine.matrixStatus = 0;
    return 0;
  }
  result.kind = QvoResultKind::Decoded;
  return engine.matrixStatus;
}

namespace {

// Requires a left-over-right turn of the same sign at all four corners of the ring. For (0,0),
// (10,0), (10,10), (0,10) each cross product is 100. Three corners in a line or two that coincide
// give 0 and are refused, as is a quad that runs the other way round.
bool Convex(const std::array<QvoPoint, 4>& c) {
  const std::array<QvoPoint, 4> ring = {c[kP0], c[kP1], c[kP3], c[kP2]};
  for (int i = 0; i < 4; ++i) {
    const QvoPoint a = ring[size_t(i)], b = ring[size_t((i + 1) % 4)], d = ring[size_t((i + 2) % 4)];
    const int64_t cross = int64_t(b.x - a.x) * (d.y - b.y) - int64_t(b.y - a.y) * (d.x - b.x);
    if (cross <= 0) return false;
  }
  return true;
}

// The candidate in the state's candidate table turned into P0..P3, or nothing.
std::optional<std::array<QvoPoint, 4>> FollowCandidate(const QvoImageFrames& frames, QvoDmCandidate p) {
  // Has to come before CheckArm, whose outward direction depends on the turning order. The
  // candidate is a copy, so the table keeps its own.
  OrderArms(p);
  const auto a = CheckArm(frames, p.corner, p.armA, p.armB, false);
  if (!a) return std::nullopt;
  const auto b = CheckArm(frames, p.corner, p.armB, p.armA, true);
  if (!b) return std::nullopt;
  // Following may slide onto a neighbouring edge; an end that no longer lies in its arm's
  // direction shows this.
  if (!QvoSameDirectionFrom(p.corner, p.armA, a->outer, kSameDirectionTolerance) ||
      !QvoSameDirectionFrom(p.corner, p.armB, b->outer, kSameDirectionTolerance))
    return std::nullopt;
  const QvoPoint corner = QvoLineIntersect(a->outer, a->inner, b->outer, b->inner);
  if (!QvoPointInImage(frames, corner)) return std::nullopt;
  // P3 is a blank here; QvoDmFourthCorner fills it and also moves P1 and P2 onto the timing sides.
  std::array<QvoPoint, 4> quad{corner, a->outer, b->outer, {}};
  if (!QvoDmFourthCorner(frames, quad[kP3], quad[kP0], quad[kP1], quad[kP2])) return std::nullopt;
  if (!Convex(quad)) return std::nullopt;
  return quad;
}

}  // namespace

// Counts colour changes along three lines: arm end to arm end, and from the middle of each arm to
// the other arm's end. darkStarts counts how many of the last two begin on dark, so it grows by at
// most 2.
int QvoDmInteriorTransitions(QvoEngine& engine, QvoPoint corner, QvoPoint armA, QvoPoint armB, uint16_t& darkStarts) {
  const QvoImageFrames& frames = engine.image;
  std::vector<uint8_t> line(std::max<size_t>(frames.maxRunLength, 1), 0);
  const int usable = std::max(int(frames.maxRunLength) - 1, 0);
  int transitions = 0;
  const std::array<std::pair<QvoPoint, QvoPoint>, 3> lines = {
      {{armA, armB}, {Mid(corner, armA), armB}, {Mid(corner, armB), armA}}};
  for (size_t k = 0; k < lines.size(); ++k) {
    const int n = std::min(QvoSampleLine(frames, lines[k].first, lines[k].second, line), usable);
    for (int i = 1; i < n; ++i)
      if (line[size_t(i)] != line[size_t(i) - 1]) ++transitions;
    // The first line starts at an arm end and is left out; the others start on an arm, which
    // should be solid. A short line narrows the window, because entries from n on do not belong to
    // it.
    if (k > 0 && std::any_of(line.begin(), line.begin() + std::min(n, 4), [](uint8_t v) { return v == kQvoDark; }))
      ++darkStarts;
  }
  return transitions;
}

// Follows an edge both ways from start, with w pointing to its light side and e along it. Probes
// run beside the edge and walk back to it; the end moves on when the walk length is close to the
// expected one, so gaps can be stepped over. endA lies along e and endB against it, and both are
// written even when false is returned because they coincide.
bool QvoDmFollowEdge(const QvoImageFrames& frames, QvoPoint w, QvoPoint e, QvoPoint start, QvoPoint& endA,
                     QvoPoint& endB, int maxRun, int tolerance) {
  constexpr int kAnchorOffset = 5, kFirstProbe = 2, kProbeStep = 4, kLongWalks = 3;
  const int w2 = frames.workWidth, h2 = frames.workHeight;
  const QvoPoint minusW{-w.x, -w.y};
  const auto pass = [&](QvoPoint along) {
    QvoPoint anchor = start + Pixels(w, kAnchorOffset);
    QvoPoint edge = start;
    int expected = kAnchorOffset, distance = kFirstProbe, probes = 0, longWalks = 0;
    // Re-anchoring sets distance back to 0, so distance alone would not bound the loop; the probe
    // count does.
    while (probes < std::max(w2, h2)) {
      ++probes;
      const QvoPoint probe = anchor + Pixels(along, distance);
      if (probe.x <= 0 || probe.y <= 0 || probe.x >= 2 * w2 || probe.y >= 2 * h2) break;
      QvoPoint from = probe;
      bool reanchored = false;
      if (Pixel(frames, probe) == kQvoDark) {
        const QvoWalk out = QvoWalkUntilSet(frames, probe, w, 2 * maxRun + 1);
        // A dark probe means the edge has leaned outwards. A shift of up to maxRun / 8 steps, 3
        // for a maxRun of 30, moves the anchor out again.
        if (out.steps >= 1 && out.steps <= maxRun / 8) {
          anchor = out.end + Pixels(w, kAnchorOffset);
          distance = 0;
          expected = kAnchorOffset;
          reanchored = true;
          from = anchor;
        }
      }
      const QvoWalk back = QvoWalkUntilClear(frames, from, minusW, 2 * maxRun + 1);
      if (back.steps >= 2 * maxRun || back.steps == 0) break;
      // With a maxRun of 30, a walk of 60 ends the pass at once, while walks of 30 to 59 end it at
      // the third. The count covers the whole pass, not a run in a row.
      if (back.steps >= maxRun && ++longWalks >= kLongWalks) break;
      if (std::abs(back.steps - expected) <= tolerance) {
        edge = back.end;
        expected = back.steps;
        // An edge falling away from the probes gets a nearer anchor, so a slanted side does not
        // drift out of tolerance. An expected 5 with tolerance 3 accepts walks of 2 to 8.
        if (back.steps > kAnchorOffset && !reanchored) {
          anchor = back.end + Pixels(w, kAnchorOffset);
          distance = 0;
          expected = kAnchorOffset;
        }
      }
      distance += distance == 0 ? kFirstProbe : kProbeStep;
    }
    return edge;
  };
  endA = pass(e);
  endB = pass(QvoPoint{-e.x, -e.y});
  return endA != endB;
}

// Follows the timing side at each arm end, then takes P1 and P2 where those lines cross the arms
// and P3 where they cross each other. The points are changed after both sides are found, so a
// false return leaves them as they were.
bool QvoDmFourthCorner(const QvoImageFrames& frames, QvoPoint& p3, QvoPoint p0, QvoPoint& p1, QvoPoint& p2) {
  const int limit = std::max(std::max(Chebyshev(p0, p1), Chebyshev(p0, p2)) / 4, kLeastWalk);
  const auto timingLine = [&](QvoPoint from, QvoPoint w) -> std::optional<std::pair<QvoPoint, QvoPoint>> {
    QvoPoint e{-w.y, w.x}, a, b;
    if (!QvoDmFollowEdge(frames, w, e, from, a, b, limit, kFollowTolerance)) return std::nullopt;
    // Going from b to a keeps the direction of the first pass, so w2 still points outwards: w =
    // (1,0) gives e = (0,1), and that gives w2 = (1,0) again.
    e = QvoStepVector(b, a);
    const QvoPoint w2{e.y, -e.x};
    QvoPoint a2, b2;
    if (!QvoDmFollowEdge(frames, w2, e, Mid(a, b), a2, b2, limit, kFollowTolerance)) return std::nullopt;
    return std::pair{a2, b2};
  };
  const auto first = timingLine(p1, QvoStepVector(p0, p1));
  if (!first) return false;
  const auto second = timingLine(p2, QvoStepVector(p0, p2));
  if (!second) return false;
  p1 = QvoLineIntersect(p0, p1, first->first, first->second);
  p2 = QvoLineIntersect(p0, p2, second->first, second->second);
  p3 = QvoLineIntersect(first->first, first->second, second->first, second->second);
  return true;
}

// Compares a pixel three steps inside with one three steps outside at both arm middles and at the
// corner. Light inside with dark outside at two of the three places means an inverted symbol.
uint8_t QvoDmMeasurePolarity(QvoEngine& engine, QvoPoint corner, QvoPoint armA, QvoPoint armB) {
  const QvoImageFrames& frames = engine.image;
  // The copy has its polarity cleared because engine.image may still carry the value of the
  // candidate before.
  QvoImageFrames plain = frames;
  plain.polarity = 0;
  constexpr int kProbeDepth = 3;  // pixels either side of the arm
  const QvoPoint inward = QvoStepVector(corner, Mid(armA, armB));
  const std::array<QvoPoint, 3> probes = {Mid(corner, armA), Mid(corner, armB), corner};
  int inverted = 0;
  for (const QvoPoint p : probes) {
    const int inside = Pixel(plain, p + Pixels(inward, kProbeDepth));
    const int outside = Pixel(plain, p - Pixels(inward, kProbeDepth));
    if (inside == kQvoLight && outside == kQvoDark) ++inverted;
  }
  return inverted >= 2 ? 255 : 0;
}

// Moves the corner and the arm ends onto lines fitted to the outer edges, and leaves P3 in the
// state for the caller. On failure the arguments and P3 are unchanged.
bool QvoDmRefineLCorner(QvoEngine& engine, QvoPoint& corner, QvoPoint& armA, QvoPoint& armB) {
  constexpr int kInsideEdge = 2;  // pixels inside the outer edge, where the finder line is dark
  const QvoImageFrames& frames = engine.image;
  QvoDataMatrixState& s = QvoDmContext(engine).state;
  // Each arm's outer edge at two places gives its line; the arm ends where its finder line does.
  struct Arm {
    QvoPoint first, second, end;
  };
  const auto traceArm = [&](QvoPoint from, QvoPoint to, QvoPoint away) -> std::optional<Arm> {
    Arm arm;
    for (int k = 0; k < 2; ++k) {
      // Samples at one and two thirds of the arm, pixels 30 and 60 of 90, well away from both
      // ends.
      QvoPoint p = from + (to - from) * (k + 1) / 3;
      if (Pixel(frames, p) != kQvoDark) p = QvoWalkUntilClear(frames, p, QvoPoint{-away.x, -away.y}, 8).end;
      const QvoWalk out = QvoWalkUntilSet(frames, p, away, frames.maxRunLength);
      if (out.steps >= frames.maxRunLength) return std::nullopt;
      (k == 0 ? arm.first : arm.second) = out.end;
    }
    const QvoPoint along = QvoStepVector(arm.first, arm.second);
    // The edge points were reached by walking out to light, so the trace along the arm steps back
    // onto the dark line first and out again afterwards.
    const QvoPoint inside = arm.second - Pixels(away, kInsideEdge);
    arm.end = QvoWalkUntilSet(frames, inside, along, frames.maxRunLength).end + Pixels(away, kInsideEdge);
    return arm;
  };
  // Named for the arm that is crossed: towardsA runs from arm B's end to the corner and so leaves
  // the symbol over arm A.
  const QvoPoint towardsA = QvoStepVector(armB, corner), towardsB = QvoStepVector(armA, corner);
  const auto a = traceArm(corner, armA, towardsA);
  const auto b = traceArm(corner, armB, towardsB);
  if (!a || !b) return false;
  const QvoPoint refined = QvoLineIntersect(a->first, a->second, b->first, b->second);
  if (!QvoPointInImage(frames, refined)) return false;
  // The ends on the outer edge lines, across from where the finder lines end.
  constexpr int kAcross = 8;  // pixels, to make a line through the end across its arm
  armA = QvoLineIntersect(a->first, a->second, a->end, a->end + Pixels(towardsA, kAcross));
  armB = QvoLineIntersect(b->first, b->second, b->end, b->end + Pixels(towardsB, kAcross));
  corner = refined;
  // Completes a parallelogram from the refined points, hence last: corner (10,10) with ends
  // (110,10) and (10,110) gives (110,110).
  s.corners[kP3] = armA + armB - corner;
  return true;
}

// Tries the best-scored pairs first and stops at the first one that sets matrixStatus. The
// settings are read up front because the polarity choice and QvoDmFinishSearch use them.
QvoSymbolDecoded QvoDataMatrixFromEdges(QvoEngine& engine, bool erasures) {
  QvoDataMatrixContext& context = QvoDmContext(engine);
  context.settings = QvoDataMatrixReadSettings(engine.protocol);
  QvoDataMatrixState& s = context.state;
  s.samplerPass = 0;
  engine.matrixStatus = 0;
  TakeSegments(engine, s);
  PairSegments(engine.image, s);
  ScoreCandidates(engine, s);
  for (int k = 0; k < std::min<int>(s.candidates.ordered, kEdgeCandidatesTried) && engine.matrixStatus == 0; ++k) {
    QvoPoll(engine);
    const QvoDmCandidate p = s.candidates.points[s.candidates.order[size_t(k)]];
    // Has to be set before FollowCandidate, which reads its pixels through engine.image.
    engine.image.polarity = PolarityFor(engine, p);
    const auto quad = FollowCandidate(engine.image, p);
    if (!quad) continue;
    QvoDataMatrixSampleDecode(engine, *quad, true, erasures, engine.result);
  }
  return QvoDmFinishSearch(engine, engine.result);
}

// Skips the scoring and takes pairs as PairSegments left them, with P3 estimated from the L
// instead of followed along the timing sides.
QvoSymbolDecoded QvoDataMatrixFromCorners(QvoEngine& engine) {
  QvoDataMatrixContext& context = QvoDmContext(engine);
  context.settings = QvoDataMatrixReadSettings(engine.protocol);
  QvoDataMatrixState& s = context.state;
  engine.matrixStatus = 0;
  // The dispatcher binarises only after this search: the binary frame still holds the edge map's scratch.
  if (engine.work.binary && engine.image.workPixels) {
    QvoBinarizeHalfPixel(engine, engine.image.workPixels, engine.work.binary, engine.work.strongGradientMean);
    engine.image.SetBinaryFrame(engine.work.binary);
  }
  TakeSegments(engine, s);
  PairSegments(engine.image, s);
  for (int k = 0; k < std::min<int>(s.candidates.count, kCornerCandidatesTried) && engine.matrixStatus == 0; ++k) {
    QvoPoll(engine);
    QvoDmCandidate p = s.candidates.points[size_t(k)];
    engine.image.polarity = PolarityFor(engine, p);
    OrderArms(p);
    QvoPoint corner = p.corner;
    if (!QvoDmRefineLCorner(engine, corner, p.armA, p.armB)) continue;
    const QvoPoint placed = QvoLineIntersect(p.armA, corner, p.armB, corner);
    if (!QvoPointInImage(engine.image, placed)) continue;
    // P3 was written by the refinement just above; after a failed one it would belong to an
    // earlier candidate.
    QvoDataMatrixSampleDecode(engine, {placed, p.armA, p.armB, s.corners[kP3]}, false, false, engine.result);
  }
  return QvoDmFinishSearch(engine, engine.result);
}

}  // namespace kestro::qvo
