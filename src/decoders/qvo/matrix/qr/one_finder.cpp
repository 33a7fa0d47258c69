// A QR symbol of which one finder is seen: the module size along both arms from fans of rays along the timing
// patterns, the version from their module counts, the unseen finders' inner corners by extrapolation, the far
// corner over the alignment patterns on the diagonal, and the finders' module centres made up from all of that.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "decoders/qvo/geometry/pixels.h"
#include "decoders/qvo/geometry/tracing.h"
#include "decoders/qvo/imaging/maths.h"
#include "decoders/qvo/matrix/qr/qr_context.h"
#include "decoders/qvo/matrix/qr/samplers.h"
#include "decoders/symbology/qr/structure.h"

namespace kestro::qvo {

namespace iso = ::kestro::qr;  // what ISO/IEC 18004 fixes

namespace {

constexpr int kFanHalfAngle = 15;  // degrees
constexpr int kMaxRays = 255;
constexpr int kRaysInGroup = 30;
constexpr int kTargetSpacing = 30;  // parts of the far segment between the rays' targets
constexpr int kLeastTargetSpacing = 5;
constexpr int kTimingModulesChecked = 5;

bool Dark(const QvoImageFrames& frames, QvoPoint p) { return QvoBinaryPixel(frames, p.y, p.x) == kQvoDark; }

// k modules along 11-bit module vectors a (columns) and b (rows).
QvoPoint At(QvoPoint origin, QvoPoint a, QvoPoint b, int cols, int rows) {
  return origin + QvoPoint{int((int64_t{cols} * a.x + int64_t{rows} * b.x + 1024) >> 11),
                           int((int64_t{cols} * a.y + int64_t{rows} * b.y + 1024) >> 11)};
}

// The square's corner modules in one turn: outer corner first, inner third; how far a timing pattern runs beside
// each arm.
struct SquareTurn {
  std::array<QvoPoint, 4> q;
  int timingA = 0, timingB = 0;  // modules alternating from the separator on
  bool TimingA() const { return timingA >= kTimingModulesChecked; }
  bool TimingB() const { return timingB >= kTimingModulesChecked; }
};
SquareTurn Turn(const QvoImageFrames& frames, const std::array<QvoPoint, 4>& square, int r) {
  constexpr int kLongestTiming = 4 * 40 + 1;
  SquareTurn t;
  for (int i = 0; i < 4; ++i) t.q[size_t(i)] = square[size_t((i + r) % 4)];
  // One module along each arm: the corner modules are six modules apart.
  const QvoPoint a{(t.q[1].x - t.q[0].x) * kQvoOnePixel / 6, (t.q[1].y - t.q[0].y) * kQvoOnePixel / 6};
  const QvoPoint b{(t.q[3].x - t.q[0].x) * kQvoOnePixel / 6, (t.q[3].y - t.q[0].y) * kQvoOnePixel / 6};
  const auto alternating = [&](bool alongA) {
    int k = 0;
    for (; k < kLongestTiming; ++k) {
      const QvoPoint p = alongA ? At(t.q[0], a, b, 7 + k, 6) : At(t.q[0], a, b, 6, 7 + k);
      if (!QvoPointInImage(frames, p) || Dark(frames, p) != (k % 2 == 1)) break;
    }
    return k;
  };
  t.timingA = alternating(true);
  t.timingB = alternating(false);
  return t;
}

}  // namespace

namespace {

// Orders the square with its outer corner first and tells which finder it is: timing patterns beside both arms for
// the top-left finder, beside one for the other two.
bool FinderCheck(QvoQrContext& qr, const QvoImageFrames& frames) {
  std::array<QvoPoint, 4> square = qr.finderSquare;
  if (Cross(square[1] - square[0], square[3] - square[0]) < 0) std::swap(square[1], square[3]);
  // A timing pattern may also be imitated by a few data modules: of the turns with one, the longest wins.
  std::optional<SquareTurn> single;
  const auto longest = [](const SquareTurn& t) { return std::max(t.timingA, t.timingB); };
  for (int r = 0; r < 4; ++r) {
    const SquareTurn t = Turn(frames, square, r);
    if (t.TimingA() && t.TimingB()) {
      qr.finderSquare = t.q;
      qr.topLeftSeen = true;
      return true;
    }
    if ((t.TimingA() || t.TimingB()) && (!single || longest(t) > longest(*single))) single = t;
  }
  if (!single) return false;
  qr.finderSquare = single->q;
  // A top-right finder has its timing pattern along the row towards the top left, which its own turn puts on the
  // second arm; the bottom-left finder's lies on the first.
  qr.topRightSeen = single->timingB > single->timingA;
  qr.bottomLeftSeen = !qr.topRightSeen;
  return true;
}

// From `from` towards `to` one pixel at a time: every run length up to maxRuns changes; the last change.
QvoPoint RunRayEnd(const QvoImageFrames& frames, QvoPoint from, QvoPoint to, std::vector<uint8_t>& runs, int maxRuns) {
  runs.clear();
  const QvoPoint d = QvoStepVector(from, to);
  if (d == QvoPoint{}) return to;
  QvoPoint last = to;
  bool lastFound = false;
  bool colour = Dark(frames, from);
  int length = 0;
  for (int k = 1; k < frames.maxRunLength && int(runs.size()) < maxRuns; ++k) {
    const QvoPoint p = from + QvoStepRounded(d, k);
    if (!QvoPointInImage(frames, p)) break;
    ++length;
    if (Dark(frames, p) != colour) {
      runs.push_back(uint8_t(std::min(length, 255)));
      length = 0;
      colour = !colour;
      last = p;
      lastFound = true;
    }
  }
  return lastFound ? last : to;
}

void RunPairHistogram(const std::vector<uint8_t>& runs, std::array<uint16_t, 256>& histogram) {
  const int n = int(runs.size());
  for (int k = 1; k < n - 1; k += 2) {
    if (runs[size_t(k)] != 0 && runs[size_t(k + 1)] != 0)
      histogram[size_t((runs[size_t(k)] + runs[size_t(k + 1)] + 1) >> 1)] += 2;
  }
}

struct PairsNearModule {
  int count = 0;
  int deviation = 0;
};
PairsNearModule RunPairsNearModule(const std::vector<uint8_t>& runs, int m) {
  const int n = int(runs.size());
  const int h = m >> 1;
  PairsNearModule result;
  if (n == 0) return result;
  int pairs = 0, deviation = 0;
  for (int k = 1; k < n - 1; k += 2) {
    const int a = runs[size_t(k)], b = runs[size_t(k + 1)], s = a + b - 2 * m;
    if (std::abs(s) < h && a >= h && b >= h) {
      ++pairs;
      deviation += std::abs(s);
    }
  }
  int r = 2 * pairs;
  if (n % 2 == 0 && std::abs(runs[size_t(n - 1)] - m) < h) {
    ++r;
    deviation += std::abs(runs[size_t(n - 1)] - m);
  }
  return {r & 255, 100 * deviation / n};
}

struct RayRecord {
  QvoPoint end;
  int count = 0;
  int deviation = 0;
};

// Rays from a point spread over +-15 degrees around d, each sampled until a run reaches two modules or the image ends.
std::vector<std::vector<uint8_t>> RunRayFan(const QvoImageFrames& frames, QvoPoint from, QvoPoint d, int module,
                                            std::vector<QvoPoint>& ends) {
  const double angle = std::atan2(double(d.y), double(d.x));
  const auto border = [&](double a) {
    const QvoPoint dir{int(std::lround(std::cos(a) * kQvoOnePixel)), int(std::lround(std::sin(a) * kQvoOnePixel))};
    const QvoPoint step = QvoStepVector({0, 0}, dir);
    QvoPoint p = from;
    for (int k = 1; k < 4 * frames.maxRunLength; ++k) {
      const QvoPoint next = from + QvoStepRounded(step, k);
      if (!QvoPointInImage(frames, next)) break;
      p = next;
    }
    return p;
  };
  constexpr double kDegree = 3.14159265358979 / 180;
  const QvoPoint b1 = border(angle - kFanHalfAngle * kDegree), b2 = border(angle + kFanHalfAngle * kDegree);
  const int span = int(ImgIntSqrt(QvoDistanceSquared(b1.x, b1.y, b2.x, b2.y)));
  const int spacing = std::max(span / kTargetSpacing, kLeastTargetSpacing);
  const int rays = std::min(span / spacing + 1, kMaxRays);
  std::vector<std::vector<uint8_t>> all;
  ends.clear();
  for (int i = 0; i < rays; ++i) {
    const QvoPoint target = b1 + QvoPoint{int(int64_t{b2.x - b1.x} * i * spacing / std::max(span, 1)),
                                          int(int64_t{b2.y - b1.y} * i * spacing / std::max(span, 1))};
    const QvoPoint step = QvoStepVector(from, target);
    std::vector<uint8_t> runs;
    bool colour = Dark(frames, from);
    int length = 0;
    QvoPoint end = from;
    for (int k = 1; k < frames.maxRunLength; ++k) {
      const QvoPoint p = from + QvoStepRounded(step, k);
      if (!QvoPointInImage(frames, p)) break;
      if (Dark(frames, p) != colour) {
        runs.push_back(uint8_t(std::min(length, 255)));
        length = 0;
        colour = !colour;
        end = p;
      }
      if (++length >= 2 * module) break;
    }
    all.push_back(std::move(runs));
    ends.push_back(end);
  }
  return all;
}

// The module size along an arm: the most frequent mean of neighbouring runs over all the fan's rays.
int FanModule(const QvoImageFrames& frames, QvoPoint from, QvoPoint d, int module) {
  std::vector<QvoPoint> ends;
  std::array<uint16_t, 256> histogram{};
  for (const auto& runs : RunRayFan(frames, from, d, module, ends)) RunPairHistogram(runs, histogram);
  return int(std::max_element(histogram.begin(), histogram.end() - 1) - histogram.begin());
}

// The best rays of a fan along a timing pattern: their module count and the mean of their end points.
struct FanCount {
  int count = 0;
  QvoPoint end;
};
FanCount FanTimingCount(const QvoImageFrames& frames, QvoPoint from, QvoPoint d, int module) {
  std::vector<QvoPoint> ends;
  const auto all = RunRayFan(frames, from, d, module, ends);
  std::vector<RayRecord> records;
  for (size_t i = 0; i < all.size(); ++i) {
    const PairsNearModule pairs = RunPairsNearModule(all[i], module);
    records.push_back({ends[i], pairs.count, pairs.deviation});
  }
  if (records.size() > size_t(kRaysInGroup)) records.resize(size_t(kRaysInGroup));
  std::stable_sort(records.begin(), records.end(), [](const RayRecord& x, const RayRecord& y) {
    return x.count != y.count ? x.count > y.count : x.deviation < y.deviation;
  });
  if (records.empty()) return {};
  const int best = records.front().count;
  int64_t sx = 0, sy = 0, n = 0;
  for (const RayRecord& r : records) {
    if (best - r.count > 2) continue;
    sx += r.end.x;
    sy += r.end.y;
    ++n;
  }
  return {best, {int(sx / n), int(sy / n)}};
}

// The nearest QR Code size to a count of timing modules and the finders beside it; the smaller on a tie.
int NearestSize(int modules) {
  int best = iso::SizeOfVersion(1);
  for (int v = 1; v <= iso::kMaxVersion; ++v) {
    const int size = iso::SizeOfVersion(v);
    if (std::abs(size - modules) < std::abs(best - modules)) best = size;
  }
  return best;
}

QvoPoint ModuleSteps(QvoPoint step, int64_t modules, int module, bool half) {
  const int64_t k = modules * module;
  QvoPoint p{int((step.x * k) >> 11), int((step.y * k) >> 11)};
  if (half) p += QvoPoint{(step.x * module) >> 12, (step.y * module) >> 12};
  return p;
}

// The centre and the module centres of a finder that was actually seen, measured along stepA and stepB.
void MeasureSeenFinder(QvoQrContext& qr, const QvoImageFrames& frames, QvoPoint centre, QvoQrFinderAxes& axes) {
  QvoPoint z = centre;
  QvoCentreInRun(frames, z, qr.stepA, 3 * (qr.moduleRight >> 10));
  axes.right[3] = axes.down[3] = z;
  const auto measure = [&](QvoPoint d, QvoQrAxisPoints& points, int32_t& module) {
    int width = 0;
    for (const int sign : {1, -1}) {
      const int limit = frames.maxRunLength;
      const QvoWalk s1 = QvoWalkUntilSet(frames, z, d * sign, limit);
      const QvoWalk s2 = QvoWalkUntilClear(frames, s1.end, d * sign, limit);
      const QvoWalk s3 = QvoWalkUntilSet(frames, s2.end, d * sign, limit);
      points[size_t(3 + 2 * sign)] = {(s1.end.x + s2.end.x + 1) >> 1, (s1.end.y + s2.end.y + 1) >> 1};
      points[size_t(3 + 3 * sign)] = {(s2.end.x + s3.end.x + 1) >> 1, (s2.end.y + s3.end.y + 1) >> 1};
      width += s1.steps + s2.steps + s3.steps;
    }
    module = (width * 1024 + 4) / 7;
    const QvoPoint one{int((int64_t{d.x} * (module >> 10) + 1024) >> 11),
                       int((int64_t{d.y} * (module >> 10) + 1024) >> 11)};
    points[4] = z + one;
    points[2] = z - one;
    return width;
  };
  axes.width = measure(qr.stepA, axes.right, axes.moduleRight);
  measure(qr.stepB, axes.down, axes.moduleDown);
}

// The three finders' module centres, made up from the inner corners where a finder was not seen.
void SynthesiseFinders(QvoQrContext& qr, const QvoImageFrames& frames, QvoPoint seen) {
  const int a = (qr.moduleRight + 512) >> 10, b = (qr.moduleDown + 512) >> 10;
  const auto alongA = [&](int k) {
    return QvoPoint{int((int64_t{k} * a * qr.stepA.x + 1024) >> 11), int((int64_t{k} * a * qr.stepA.y + 1024) >> 11)};
  };
  const auto alongB = [&](int k) {
    return QvoPoint{int((int64_t{k} * b * qr.stepB.x + 1024) >> 11), int((int64_t{k} * b * qr.stepB.y + 1024) >> 11)};
  };
  const auto fill = [&](QvoQrFinderAxes& axes, QvoPoint z) {
    for (int i = 0; i < 7; ++i) {
      axes.right[size_t(i)] = z + alongA(i - 3);
      axes.down[size_t(i)] = z + alongB(i - 3);
    }
  };
  if (qr.topLeftSeen) {
    MeasureSeenFinder(qr, frames, seen, qr.tlAxes);
    qr.tl = qr.tlAxes.right[3];
  } else {
    qr.tl = qr.tlInner - alongA(3) - alongB(3);
    fill(qr.tlAxes, qr.tl);
  }
  if (qr.topRightSeen) {
    MeasureSeenFinder(qr, frames, seen, qr.trAxes);
    qr.tr = qr.trAxes.right[3];
  } else {
    qr.tr = qr.trInner + alongA(3) - alongB(3);
    fill(qr.trAxes, qr.tr);
  }
  if (qr.bottomLeftSeen) {
    MeasureSeenFinder(qr, frames, seen, qr.blAxes);
    qr.bl = qr.blAxes.right[3];
  } else {
    qr.bl = qr.blInner - alongA(3) + alongB(3);
    fill(qr.blAxes, qr.bl);
  }
  qr.tlAxes.width = std::max(qr.tlAxes.width, 7 * a);
  qr.trAxes.width = std::max(qr.trAxes.width, 7 * a);
}

// From the top-left inner corner through the alignment patterns on the diagonal to the one at (n - 7, n - 7).
QvoPoint WalkAlignment(QvoQrContext& qr, const QvoImageFrames& frames) {
  if (qr.version < 2) return qr.trInner + qr.blInner - qr.tlInner;  // no alignment pattern: module (14, 14)
  const iso::AlignmentLines lines = iso::AlignmentLinesOf(qr.version);
  const int d = lines[1] - lines[0];
  QvoPoint p = qr.tlInner;
  for (size_t k = 1; k < lines.size(); ++k) {
    p += ModuleSteps(qr.stepB, d, qr.moduleB, false);
    QvoQrFindAlignmentByLines(qr, frames, p);
    p += ModuleSteps(qr.stepA, d, qr.moduleA, false);
    QvoQrFindAlignmentByLines(qr, frames, p);
  }
  return p;
}

}  // namespace

bool QvoQrLocateOneFinder(QvoEngine& engine, QvoQrContext& qr, QvoPoint finder) {
  const QvoImageFrames& frames = engine.image;
  if (!FinderCheck(qr, frames)) return false;
  const auto& q = qr.finderSquare;
  qr.stepA = QvoStepVector(q[0], q[1]);
  qr.stepB = QvoStepVector(q[0], q[3]);
  const QvoPoint inner = q[2];
  const int measured = std::max<int>(qr.moduleSize, 1);
  qr.moduleA = uint8_t(qr.topRightSeen ? measured : FanModule(frames, inner, qr.stepA, measured));
  qr.moduleB = uint8_t(qr.bottomLeftSeen ? measured : FanModule(frames, inner, qr.stepB, measured));
  if (qr.moduleA == 0 || qr.moduleB == 0) return false;
  const FanCount countA = FanTimingCount(frames, inner, qr.stepA, qr.moduleA);
  const FanCount countB = FanTimingCount(frames, inner, qr.stepB, qr.moduleB);
  const int size = NearestSize(std::max(countA.count, countB.count) + 14);
  QvoQrVersionFromTiming(qr, size - 16);
  if (qr.version == 255 || qr.version == 0) return false;
  const int n = iso::SizeOfVersion(qr.version);
  qr.size = uint8_t(n);

  std::vector<uint8_t> runs;
  const QvoPoint endA = RunRayEnd(frames, inner, countA.end, runs, std::max(countA.count, 1));
  const QvoPoint endB = RunRayEnd(frames, inner, countB.end, runs, std::max(countB.count, 1));
  if (qr.topRightSeen) {
    qr.stepB = QvoStepVector(inner, endB);
  } else {
    qr.stepA = QvoStepVector(inner, endA);
    if (!qr.bottomLeftSeen) qr.stepB = QvoStepVector(inner, endB);
  }
  qr.tlInner = inner;
  qr.trInner = endA + ModuleSteps(qr.stepA, n - 13 - countA.count, qr.moduleA, true);
  qr.blInner = endB + ModuleSteps(qr.stepB, n - 13 - countB.count, qr.moduleB, true);
  if (qr.topRightSeen || qr.bottomLeftSeen) {
    // A quarter turn of the frame: the finder seen is not the corner finder.
    const QvoPoint oldA = qr.stepA, oldB = qr.stepB;
    if (qr.topRightSeen) {
      const QvoPoint oldBl = qr.blInner, oldTl = qr.tlInner;
      qr.tlInner = oldBl;
      qr.trInner = oldTl;
      qr.stepA = -oldB;
      qr.stepB = oldA;
      qr.blInner = qr.tlInner + ModuleSteps(oldA, n - 13, qr.moduleB, false);
    } else {
      const QvoPoint oldTr = qr.trInner, oldTl = qr.tlInner;
      qr.tlInner = oldTr;
      qr.blInner = oldTl;
      qr.stepA = oldB;
      qr.stepB = -oldA;
      qr.trInner = qr.tlInner + ModuleSteps(oldB, n - 13, qr.moduleA, false);
    }
  }
  qr.stepA = QvoStepVector(qr.tlInner, qr.trInner);
  qr.stepB = QvoStepVector(qr.tlInner, qr.blInner);
  qr.moduleRight = qr.moduleA << 10;
  qr.moduleDown = qr.moduleB << 10;
  const QvoPoint far = WalkAlignment(qr, frames);
  qr.referenceCorners = {qr.tlInner, qr.trInner, far, qr.blInner};
  SynthesiseFinders(qr, frames, finder);
  qr.oneFinderWords = {1, 1, 1};  // the corners are the centres of modules 6 and n - 7
  if (!QvoQrSampleByCorners(engine, qr, qr.referenceCorners, 0, 0)) return false;
  return QvoQrFormatFromWords(qr, QvoQrReadFormatWords(engine.work.grid, n));
}

}  // namespace kestro::qvo
