// From the hits of the finder search to the finders of one symbol: a vertical check of every hit, merging of
// duplicates, polarity and module size, a ring test in sixteen directions, selection of the best, separation of two
// neighbouring symbols, and the right-angle triples of corner finder and the two arm finders.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "decoders/qvo/geometry/lines.h"
#include "decoders/qvo/geometry/pixels.h"
#include "decoders/qvo/geometry/tracing.h"
#include "decoders/qvo/imaging/maths.h"
#include "decoders/qvo/matrix/qr/qr_context.h"

namespace kestro::qvo {

namespace {

constexpr int kLongestCentre = 135;  // binary pixels
constexpr int kLongestRing = 45;
constexpr int kStrictMinimum = 17;  // three times a run pair, binary pixels
constexpr int kStrictCentre = 9;
constexpr int kMinSegmentSquared = 400;
constexpr int kMaxSegments = 100;
constexpr int kPerpendicularTolerance = 30;  // degrees
constexpr int kArmsApart = 20;               // binary pixels
constexpr int kWeakThirdPercent = 35;
constexpr int kSplitFourthPercent = 49;
constexpr int kSplitReachModules = 12;
constexpr int kFinderModules = 7;  // a finder's side: no two finders' centres lie nearer
constexpr int kSplitPicks = 6;
constexpr int kGroupLimit = 3;

int PixelAt(const QvoImageFrames& frames, int x, int y) { return QvoBinaryPixel(frames, y, x); }

// The run of the colour at (x, y) stepping by dy while the row stays inside (1, height - 1); its length and the row
// after it.
struct VerticalRun {
  int length = 0;
  int next = 0;
};
VerticalRun RunFrom(const QvoImageFrames& frames, int x, int y, int dy) {
  const int colour = PixelAt(frames, x, y);
  int length = 0;
  while (y > 1 && y < frames.binaryHeight - 1 && PixelAt(frames, x, y) == colour) {
    ++length;
    y += dy;
  }
  return {length, y};
}

struct VerticalCheck {
  bool passed = false;
  int centreY = 0;
  int moduleSum = 0;
};
VerticalCheck CheckVertically(const QvoImageFrames& frames, QvoPoint p, int score, int maxScore, int searchModule) {
  const int c0 = PixelAt(frames, p.x, p.y);
  int yDown = p.y, yUp = p.y;
  // One-pixel gaps are bridged.
  while (yDown < frames.binaryHeight - 1 &&
         (PixelAt(frames, p.x, yDown) == c0 || PixelAt(frames, p.x, yDown + 1) == c0))
    ++yDown;
  while (yUp > 1 && (PixelAt(frames, p.x, yUp) == c0 || PixelAt(frames, p.x, yUp - 1) == c0)) --yUp;
  const int centre = yDown - yUp - 1;
  if (centre > kLongestCentre) return {};
  const VerticalRun d = RunFrom(frames, p.x, yDown, 1);
  const VerticalRun e = RunFrom(frames, p.x, d.next, 1);
  const VerticalRun b = RunFrom(frames, p.x, yUp, -1);
  const VerticalRun a = RunFrom(frames, p.x, b.next, -1);
  if (std::max({d.length, e.length, b.length, a.length}) > kLongestRing) return {};
  const int A = 3 * a.length, B = 3 * b.length, D = 3 * d.length, E = 3 * e.length;
  const int sum = A + B + D + E;
  const int diff = std::abs((D + E) - (A + B));
  const int tolerance = 6 * searchModule;
  const bool balanced = diff < tolerance;
  const bool centred = std::abs(centre - sum / 4) < tolerance;
  const bool strict = balanced && centred && D + E > kStrictMinimum && A + B > kStrictMinimum &&
                      centre + D > kStrictMinimum && centre > kStrictCentre && centre + B > kStrictMinimum && score > 1;
  const bool loose = score >= (std::max(maxScore, 2) >> 1) && (balanced || centred);
  if (!strict && !loose) return {};
  return {true, (yDown + yUp) >> 1, (A + B + centre + D + E + 8) / 15};
}

// Picks `slots` times the first entry with the highest non-zero score, zeroing it; the picks go to the front.
struct Picks {
  int count = 0;
  std::array<int, kSplitPicks> best{};
};
Picks PickBest(std::span<QvoPoint> list, std::span<uint8_t> scores, int n, int slots) {
  std::array<QvoPoint, kSplitPicks> points{};
  Picks picks;
  for (int slot = 0; slot < slots; ++slot) {
    int chosen = -1, best = 0;
    for (int i = 0; i < n; ++i) {
      if (scores[size_t(i)] > best) {
        best = scores[size_t(i)];
        chosen = i;
      }
    }
    if (chosen < 0) break;
    points[size_t(slot)] = list[size_t(chosen)];
    picks.best[size_t(slot)] = best;
    scores[size_t(chosen)] = 0;
    ++picks.count;
  }
  for (int i = 0; i < picks.count; ++i) {
    list[size_t(i)] = points[size_t(i)];
    scores[size_t(i)] = uint8_t(picks.best[size_t(i)]);
  }
  return picks;
}

QvoSegment SegmentBetween(QvoPoint end0, QvoPoint end1) {
  QvoSegment s{end0.x, end0.y, end1.x, end1.y};
  QvoSegmentLength(s);
  return s;
}

// Separates the finders of two symbols side by side; true when a group was chosen. Two such symbols show three
// finders each, and their two nearest finders lie at least a finder's side and at most twelve modules apart. Candidates
// that show anything else are declined: there a false candidate inside one symbol, near one of its finders, would split
// that finder off and take its place.
bool SplitFinderGroups(std::span<QvoPoint> list, int& n, std::span<uint8_t> scores, int moduleByte) {
  const Picks picks = PickBest(list, scores, n, kSplitPicks);
  int v = picks.count;
  n = v;
  const int best1 = std::max(picks.best[0], 1);
  if (v < 4 || uint8_t(100 * picks.best[3] / best1) <= kSplitFourthPercent) return false;
  for (int i = 4; i < std::min(picks.count, kSplitPicks); ++i) {
    if (100 * picks.best[size_t(i)] / best1 <= kSplitFourthPercent) --v;
  }
  n = v;
  std::vector<QvoSegment> segments;
  for (int i = 0; i < v; ++i) {
    for (int j = i + 1; j < v && int(segments.size()) < kMaxSegments; ++j)
      segments.push_back(SegmentBetween(list[size_t(j)], list[size_t(i)]));
  }
  const auto shortest = std::min_element(segments.begin(), segments.end(),
                                         [](const QvoSegment& a, const QvoSegment& b) { return a.length < b.length; });
  if (shortest == segments.end()) return false;
  const int nearest = int(ImgIntSqrt(QvoDistanceSquared(shortest->x0, shortest->y0, shortest->x1, shortest->y1)));
  if (nearest > kSplitReachModules * moduleByte || nearest < kFinderModules * moduleByte) return false;

  const QvoPoint middle{(shortest->x0 + shortest->x1) >> 1, (shortest->y0 + shortest->y1) >> 1};
  const QvoPoint direction{shortest->x1 - shortest->x0, shortest->y1 - shortest->y0};
  std::array<std::array<int, kGroupLimit>, 2> groups{};  // negative, positive
  std::array<int, 2> sizes{};
  for (int i = 0; i < v; ++i) {
    const QvoPoint offset = list[size_t(i)] - middle;
    const int side = int64_t{direction.x} * offset.x + int64_t{direction.y} * offset.y > 0 ? 1 : 0;
    if (sizes[size_t(side)] < kGroupLimit) groups[size_t(side)][size_t(sizes[size_t(side)]++)] = i;
  }
  if (sizes[0] < kGroupLimit || sizes[1] < kGroupLimit) return false;
  const auto& winner = groups[0];  // two groups of three tie, and the side of end 0 wins the tie
  std::array<QvoPoint, kGroupLimit> points{};
  std::array<uint8_t, kGroupLimit> kept{};
  for (size_t i = 0; i < winner.size(); ++i) {
    points[i] = list[size_t(winner[i])];
    kept[i] = scores[size_t(winner[i])];
  }
  n = kGroupLimit;
  for (size_t i = 0; i < winner.size(); ++i) {
    list[i] = points[i];
    scores[i] = kept[i];
  }
  return true;
}

// Right angles between the segments joining the finders; the number of triples.
int FormTriples(std::span<const QvoPoint> list, int n, QvoQrTriples& triples, QvoQrLocateMode mode) {
  std::vector<QvoSegment> segments;
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n && int(segments.size()) < kMaxSegments; ++j) {
      const QvoPoint a = list[size_t(i)], b = list[size_t(j)];
      if (a.x == 0 || b.x == 0 || QvoDistanceSquared(a.x, a.y, b.x, b.y) <= kMinSegmentSquared) continue;
      segments.push_back(SegmentBetween(b, a));
    }
  }
  int t = 0;
  for (size_t i = 0; i < segments.size(); ++i) {
    for (size_t j = i + 1; j < segments.size(); ++j) {
      const QvoSegment& si = segments[i];
      const QvoSegment& sj = segments[j];
      if (!QvoLinesPerpendicular(si, sj, kPerpendicularTolerance)) continue;
      const std::array<std::array<QvoPoint, 2>, 2> ends{{{si.Start(), si.End()}, {sj.Start(), sj.End()}}};
      for (int ei = 0; ei < 2; ++ei) {
        for (int ej = 0; ej < 2; ++ej) {
          if (ends[0][size_t(ei)] != ends[1][size_t(ej)] || t >= kQvoQrMaxTriples) continue;
          const QvoPoint corner = QvoLineIntersect(si.Start(), si.End(), sj.Start(), sj.End());
          const QvoPoint armA = ends[0][size_t(1 - ei)];
          const QvoPoint armB = ends[1][size_t(1 - ej)];
          triples.corner[size_t(t)] = corner;
          triples.armA[size_t(t)] = armA;
          triples.armB[size_t(t)] = armB;
          const int li = si.length, lj = sj.length;
          const bool balanced = std::abs(li - lj) <= lj / 2 && std::abs(li - lj) <= li / 2;
          if (mode == QvoQrLocateMode::FourFinders || (balanced && !QvoPointsNear(armA, armB, kArmsApart))) ++t;
        }
      }
    }
  }
  if (t > 0) {
    const QvoPoint a = triples.armA[0] - triples.corner[0];
    const QvoPoint b = triples.armB[0] - triples.corner[0];
    // With y downwards an upright symbol then has TL, TR, BL.
    if (Cross(a, b) < 0) std::swap(triples.armA[0], triples.armB[0]);
  }
  return t;
}

}  // namespace

void QvoQrScoreFinderRings(const QvoImageFrames& frames, std::span<QvoPoint> list, std::span<uint8_t> scores, int n,
                           int module) {
  constexpr int kMinDirections = 8;
  const int limit = frames.maxRunLength;
  for (int i = 0; i < n; ++i) {
    int passing = 0;
    for (const QvoPoint d : kQvoQrSixteenWays) {
      const QvoWalk core = QvoWalkUntilSet(frames, list[size_t(i)], d, limit);
      const QvoWalk light = QvoWalkUntilClear(frames, core.end, d, limit);
      const QvoWalk ring = QvoWalkUntilSet(frames, light.end, d, limit);
      if (std::abs(((light.steps + ring.steps) >> 1) - module) <= module >> 1 && core.steps < 3 * module) ++passing;
    }
    if (passing > kMinDirections) scores[size_t(i)] = uint8_t(scores[size_t(i)] + passing);
  }
}

QvoQrSelection QvoQrLocateSymbol(QvoImageFrames& frames, std::span<QvoPoint> list, std::span<uint8_t> scores, int n,
                                 int searchModule, QvoQrTriples& triples, QvoQrLocateMode mode) {
  const int need = mode == QvoQrLocateMode::QrCode ? 3 : 4;
  QvoQrSelection selection{.finders = n};
  if (n < need) return selection;
  const int maxScore = *std::max_element(scores.begin(), scores.begin() + n);

  // The vertical check compacts the passing entries to the front.
  int kept = 0, moduleSum = 0, dark = 0;
  for (int i = 0; i < n; ++i) {
    const QvoPoint p = list[size_t(i)];
    const VerticalCheck check = CheckVertically(frames, p, scores[size_t(i)], maxScore, searchModule);
    if (!check.passed) continue;
    const uint8_t score = uint8_t(scores[size_t(i)] + 1);
    scores[size_t(kept)] = score;
    list[size_t(kept)] = {p.x, check.centreY};
    moduleSum += check.moduleSum;
    if (PixelAt(frames, p.x, check.centreY) == kQvoDark) ++dark;
    ++kept;
  }
  if (kept == 0) return selection;
  for (int i = kept; i < n; ++i) scores[size_t(i)] = 0;
  const int module = moduleSum / kept;
  const uint8_t polarity = dark < kept - dark ? 255 : 0;
  selection.moduleSize = module & 255;
  selection.polarity = polarity;

  // Duplicates within two modules merge by a running pairwise mean.
  const auto reads = [&](QvoPoint p) { return PixelAt(frames, p.x, p.y) == polarity; };
  for (int i = 0; i < kept; ++i) {
    QvoPoint& pi = list[size_t(i)];
    if (pi.x == 0 || pi.y == 0) continue;
    for (int j = i + 1; j < kept; ++j) {
      QvoPoint& pj = list[size_t(j)];
      if (pj.x == 0 || pj.y == 0) continue;
      if (std::abs(pj.x - pi.x) < 2 * module && std::abs(pj.y - pi.y) < 2 * module && reads(pi) && reads(pj)) {
        pi = {(pi.x + pj.x + 1) >> 1, (pi.y + pj.y + 1) >> 1};
        pj = {};
        scores[size_t(j)] = 0;
        scores[size_t(i)] = uint8_t(scores[size_t(i)] + 2);
      }
    }
  }
  int live = 0;
  for (int i = 0; i < kept; ++i) {
    const QvoPoint p = list[size_t(i)];
    if (p.x == 0 || p.y == 0 || !reads(p)) continue;
    scores[size_t(live)] = scores[size_t(i)];
    list[size_t(live++)] = p;
  }
  for (int i = live; i < kept; ++i) {
    list[size_t(i)] = {};
    scores[size_t(i)] = 0;
  }
  n = live;
  frames.polarity = polarity;  // finder centres read dark from here on

  QvoQrScoreFinderRings(frames, list, scores, n, module);
  bool split = false;
  Picks picks;
  if (n > need) split = SplitFinderGroups(list, n, scores, module);
  if (!split) {
    picks = PickBest(list, scores, n, need);
    n = picks.count;
    const int meanOfTwo = (picks.best[0] + picks.best[1]) >> 1;
    if (picks.count == 3 && meanOfTwo > 0 && picks.best[2] * 100 / meanOfTwo < kWeakThirdPercent) n = 2;
  }
  if (n == need) {
    selection.triples = FormTriples(list, n, triples, mode);
    if (selection.triples > 0) {
      selection.finders = n;
      return selection;
    }
  }
  if (n == 3) n = 2;
  if (!split && picks.count == 2 && picks.best[0] - picks.best[1] >= (picks.best[0] + 1) / 2 && picks.best[0] > 10) --n;
  selection.finders = n;
  return selection;
}

}  // namespace kestro::qvo
