// One Data Matrix candidate to a message: the timing sides are measured, the symbol size is chosen, and for each
// size worth trying the corners are moved onto the corner modules, the grid is sampled and decoded. The size of
// the last symbol read is tried again on the next candidate.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "decoders/qvo/geometry/lines.h"
#include "decoders/qvo/geometry/pixels.h"
#include "decoders/qvo/matrix/datamatrix/dm_context.h"

namespace kestro::qvo {

namespace {

constexpr int kLeastPitch = 4;            // binary pixels per module
constexpr int kRememberedSizeSlack = 12;  // modules
constexpr int kReSearchLargest = 52;      // the finder re-search serves sizes up to this
constexpr int kRefitWindowLow = 1;
constexpr int kRefitWindowHigh = 5;
constexpr int kRunSamplerLargest = 119;

enum Corner { kP0 = 0, kP1 = 1, kP2 = 2, kP3 = 3 };

int Chebyshev(QvoPoint a, QvoPoint b) { return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)); }

struct Attempt {
  QvoEngine& engine;
  QvoDataMatrixState& s;
  const QvoDataMatrixSettings& settings;
  bool reorderAllowed;
  bool erasures;
  QvoSymbolResult& result;
  QvoDmLineBuffers buffers;
  std::array<QvoPoint, 4> base{};
  std::optional<std::array<QvoPoint, 4>> alternative;
  QvoPoint q1, q2, q3;
  QvoDmTiming timing;
  bool shape = false;
  int guess = 0;
  int rememberedRows = 0, rememberedCols = 0;

  const QvoImageFrames& Frames() const { return engine.image; }

  void ClearBuffers() {
    for (auto b : {buffers.b0, buffers.b1, buffers.b2, buffers.b3}) std::fill(b.begin(), b.end(), uint8_t{0});
  }

  // The step vectors, timing ends and working copies from the current corners.
  void SetUpFromCorners() {
    auto& c = s.corners;
    s.dir01 = QvoStepVector(c[kP0], c[kP1]);
    s.dir02 = QvoStepVector(c[kP0], c[kP2]);
    s.timingEnds = {c[kP1], c[kP2], c[kP3]};
    q1 = c[kP1];
    q2 = c[kP2];
    q3 = c[kP3];
  }

  bool Measure() {
    auto& t = s.timingEnds;
    const auto measured = QvoDmMeasureTiming(engine, t[0], t[1], q3, q1, q2, t[2], buffers);
    if (!measured) return false;
    timing = *measured;
    return true;
  }

  // Counts both final timing lines again; the runs go to B2 (side P1-P3) and B3 (side P2-P3).
  std::pair<QvoDmCount, QvoDmCount> CountFinalLines() {
    const QvoDmCount r = QvoDmModuleCount(Frames(), buffers.b0, timing.len0, buffers.b2);
    const QvoDmCount c = QvoDmModuleCount(Frames(), buffers.b1, timing.len1, buffers.b3);
    timing.s0 = r.start;
    timing.s1 = c.start;
    return {r, c};
  }

  bool ChooseSize() {
    const auto [rowCount, colCount] = CountFinalLines();
    s.deviation0 = rowCount.deviation;
    s.deviation1 = colCount.deviation;
    const int r = rowCount.modules + 2, c = colCount.modules + 2;
    guess = 0;
    std::optional<QvoDmSizeFit> fitRows, fitCols;
    // A rectangle is turned a quarter only when its counts were exchanged: otherwise P0 would leave the finder.
    if (r <= c / 2) {
      shape = !settings.mirror;
      if (settings.mirror) {
        fitRows = QvoDmFitSize(r, true);
        fitCols = QvoDmFitSize(c, true);
      } else {
        // Seen as a rectangle lying across: the longer side is the row count.
        fitRows = QvoDmFitSize(c, true);
        fitCols = QvoDmFitSize(r, true);
      }
    } else if (c <= r / 2) {
      shape = false;
      fitRows = QvoDmFitSize(r, true);
      fitCols = QvoDmFitSize(c, true);
    } else {
      shape = QvoDmSidesDiffer(r, c);
      if (r <= 7 || c <= 7) return false;
      // The count of the steadier timing line.
      const int v = s.deviation1 < s.deviation0 ? c : r;
      fitRows = fitCols = QvoDmFitSize(v, false);
      if (fitRows) guess = fitRows->guess;
    }
    if (!fitRows || !fitCols) return false;
    s.rows = fitRows->size;
    s.cols = fitCols->size;
    return s.rows != 0 && s.cols != 0;
  }

  void ForgetRememberedSize() {
    const int pr = rememberedRows, pc = rememberedCols;
    if ((pr == s.rows && pc == s.cols) || (pr == guess && pc == pr) || std::abs(pr - s.rows) > kRememberedSizeSlack ||
        std::abs(pc - s.cols) > kRememberedSizeSlack) {
      rememberedRows = rememberedCols = 0;
    }
  }

  bool WantsReSearch() const {
    const auto small = [](int v) { return v >= 1 && v <= kReSearchLargest; };
    if (s.rows == s.cols && (small(s.rows) || small(guess))) return true;
    return rememberedRows == rememberedCols && small(rememberedRows);
  }

  // Alternative corners from the finder edges fitted again and the timing corner walked to.
  void ReSearchFinder() {
    alternative.reset();
    if (!QvoDmRefitFinderEdges(Frames(), s, kRefitWindowLow, kRefitWindowHigh)) return;
    SetUpFromCorners();
    if (!QvoDmWalkToTimingCorner(Frames(), s)) return;
    q1 = s.corners[kP1];
    q2 = s.corners[kP2];
    q3 = s.corners[kP3];
    if (!QvoDmRefitTimingEdges(Frames(), s, q3, q1, q2)) return;
    s.corners[kP1] = q1;
    s.corners[kP2] = q2;
    s.corners[kP3] = q3;
    s.timingEnds = {q1, q2, q3};
    ClearBuffers();
    if (!Measure()) return;
    QvoDmEdgeSteps(s, s.corners[kP0], q1, q2, s.timingEnds[2]);
    const auto [r, c] = CountFinalLines();
    if (r.modules <= 0 || c.modules <= 0) return;
    alternative = s.corners;
  }

  // Module pitches from the sides of the current corners.
  std::pair<int, int> Pitches() const {
    const auto& c = s.corners;
    const int a = s.rows > 0 ? (Chebyshev(c[kP0], c[kP2]) + Chebyshev(c[kP1], c[kP3])) / (2 * s.rows) : 0;
    const int b = s.cols > 0 ? (Chebyshev(c[kP0], c[kP1]) + Chebyshev(c[kP2], c[kP3])) / (2 * s.cols) : 0;
    return {a, b};
  }

  // Puts P0 on the finder corner: the solid sides have the fewest colour changes.
  void Orient() {
    auto& c = s.corners;
    const std::array<QvoPoint, 4> ring = {c[kP0], c[kP1], c[kP3], c[kP2]};
    std::array<int, 4> transitions{};
    for (int i = 0; i < 4; ++i)
      transitions[size_t(i)] = QvoDmCountTransitions(Frames(), ring[size_t(i)], ring[size_t((i + 1) % 4)]);
    const auto relabel = [&](int start) {
      c[kP0] = ring[size_t(start % 4)];
      c[kP1] = ring[size_t((start + 1) % 4)];
      c[kP3] = ring[size_t((start + 2) % 4)];
      c[kP2] = ring[size_t((start + 3) % 4)];
    };
    if (s.rows == s.cols) {
      const int fewest = int(std::min_element(transitions.begin(), transitions.end()) - transitions.begin());
      const int after = transitions[size_t((fewest + 1) % 4)], before = transitions[size_t((fewest + 3) % 4)];
      relabel(after < before ? fewest + 1 : fewest);
    } else if (transitions[2] + transitions[3] > transitions[0] + transitions[1]) {
      relabel(1);  // (P0, P1, P3, P2) := old (P1, P3, P2, P0)
    } else {
      relabel(3);  // := old (P2, P0, P1, P3)
    }
  }

  bool PitchUsable() const {
    const auto& c = s.corners;
    if (s.rows < 1 || s.cols < 1) return false;
    const int m1 = int(ImgIntSqrt(QvoDistanceSquared(c[kP1].x, c[kP1].y, c[kP3].x, c[kP3].y))) / s.rows;
    const int m2 = int(ImgIntSqrt(QvoDistanceSquared(c[kP2].x, c[kP2].y, c[kP3].x, c[kP3].y))) / s.cols;
    return m1 >= kLeastPitch && m2 >= kLeastPitch && m1 > m2 / 2 && m2 > m1 / 2;
  }

  // Samples the grid with the sampler of the size; rows and cols become the data area.
  bool Sample() {
    const int larger = std::max(s.rows, s.cols);
    if (larger <= 26) {
      if (!QvoDmSampleOneRegion(engine, s)) return false;
      s.rows -= 2;
      s.cols -= 2;
      return true;
    }
    if (QvoDmGridMap(s) == -1) return false;
    QvoDmRegionPoints points;
    if (QvoDmLocateRegions(s, points) != 0) return false;
    if (larger <= 52) {
      if (!QvoDmSampleTwoRegions(engine, s, points)) return false;
      if (s.rows == s.cols) {
        s.rows -= 4;
        s.cols -= 4;
      } else if (s.rows > s.cols) {
        s.rows -= 4;
        s.cols -= 2;
      } else {
        s.rows -= 2;
        s.cols -= 4;
      }
      return true;
    }
    if (s.rows != s.cols) return false;  // above 52 only squares exist
    if (larger <= 104) {
      if (QvoDmLocateRegions4(s, points) != 0 || !QvoDmSampleFourRegions(engine, s, points)) return false;
      s.rows -= 8;
      s.cols -= 8;
      return true;
    }
    if (QvoDmLocateRegions6(s, points) != 0 || !QvoDmSampleSixRegions(engine, s, points)) return false;
    s.rows -= 12;
    s.cols -= 12;
    return true;
  }

  bool Decode(int sizeR, int sizeC) {
    s.gridSampled = 1;
    engine.matrixStatus = QvoDmDecodeGrid(engine, settings.mirror, erasures, result);
    if (engine.matrixStatus == 0) return false;
    s.lastRows = uint16_t(sizeR);
    s.lastCols = uint16_t(sizeC);
    return true;
  }

  // The alternative corners with the samplers that follow the measured runs.
  bool Fallback(int sizeR, int sizeC) {
    if (engine.matrixStatus != 0 || sizeR != sizeC || !alternative) return false;
    s.corners = *alternative;
    s.rows = sizeR;
    s.cols = sizeC;
    if (!PitchUsable()) return false;
    const QvoDmRuns runs{buffers.b3, buffers.b2, timing.s0, timing.s1};
    const bool runsStartLate = timing.s1 > 1 && timing.s0 > 1;
    if (sizeR <= 26) {
      s.rows = s.cols = sizeR - 2;
      if (QvoDmSampleSmallByLattice(engine, q1, q2, s.rows) && Decode(sizeR, sizeC)) return true;
      s.samplerPass = 0;
      if (QvoDmSampleSmallByRuns(engine, q1, q2, runs) && Decode(sizeR, sizeC)) return true;
      if (!runsStartLate) return false;
      s.samplerPass = 1;
      return QvoDmSampleSmallByRuns(engine, q1, q2, runs) && Decode(sizeR, sizeC);
    }
    if (!runsStartLate || sizeR > kRunSamplerLargest || (sizeR >= 64 && sizeR <= 104)) return false;
    s.samplerPass = 0;
    if (QvoDmSampleLargeByRuns(engine, s.corners[kP0], q1, q2, runs) && Decode(sizeR, sizeC)) return true;
    s.samplerPass = 1;
    s.rows = s.cols = sizeR;
    return QvoDmSampleLargeByRuns(engine, s.corners[kP0], q1, q2, runs) && Decode(sizeR, sizeC);
  }

  // Every size worth trying, for the measured corners.
  bool TrySizes() {
    while (true) {
      QvoPoll(engine);
      const int sizeR = s.rows, sizeC = s.cols;
      s.corners = base;
      auto [a, b] = Pitches();
      QvoDmMoveCornersInward(s, a, b);
      if ((s.rows == s.cols && shape && reorderAllowed) || (s.rows != s.cols && shape)) {
        Orient();
        std::tie(a, b) = Pitches();
      }
      QvoDmRefineCorners(Frames(), s, a, b);
      if (PitchUsable() && Sample() && Decode(sizeR, sizeC)) {
        QvoDmSetModuleCentres(s);
        return true;
      }
      if (Fallback(sizeR, sizeC)) return true;
      if (guess != 0) {
        s.rows = s.cols = guess;
        guess = 0;
      } else if (rememberedRows != 0 && rememberedCols != 0) {
        s.rows = rememberedRows;
        s.cols = rememberedCols;
        rememberedRows = rememberedCols = 0;
      } else {
        return false;
      }
    }
  }
};

}  // namespace

int QvoDataMatrixSampleDecode(QvoEngine& engine, const std::array<QvoPoint, 4>& quad, bool reorderAllowed,
                              bool erasures, QvoSymbolResult& result) {
  QvoDataMatrixContext& context = QvoDmContext(engine);
  QvoDataMatrixState& s = context.state;
  s.corners = quad;
  s.rows = s.cols = 0;
  if (engine.lineScan.passValue == 2) s.lastRows = s.lastCols = 0;
  engine.matrixStatus = 0;
  s.gridSampled = 0;

  const int length = engine.image.maxRunLength;
  if (length == 0) return 1;
  std::vector<uint8_t> memory(4 * size_t(length), 0);
  const auto slice = [&](int i) {
    return std::span<uint8_t>(memory).subspan(size_t(i) * size_t(length), size_t(length));
  };
  Attempt attempt{
      engine, s, context.settings, reorderAllowed, erasures, result, {slice(0), slice(1), slice(2), slice(3)}};
  attempt.rememberedRows = s.lastRows;
  attempt.rememberedCols = s.lastCols;

  const QvoImageFrames& frames = engine.image;
  if (!std::all_of(quad.begin(), quad.end(), [&](QvoPoint p) { return QvoPointInImage(frames, p); }) ||
      !QvoDiagonalsCross(quad[kP0], quad[kP1], quad[kP3], quad[kP2]))
    return 1;

  for (int round = 0; round < 2; ++round) {
    attempt.base = s.corners;
    attempt.alternative.reset();
    attempt.SetUpFromCorners();
    attempt.ClearBuffers();
    if (!attempt.Measure() || !attempt.ChooseSize()) {
      // Perhaps the finder lies on the other two sides: turn the quadrilateral by half a turn.
      auto& c = attempt.base;
      s.corners = {c[kP3], c[kP2], c[kP1], c[kP0]};
      continue;
    }
    attempt.ForgetRememberedSize();
    if (attempt.WantsReSearch()) {
      attempt.ReSearchFinder();
      attempt.SetUpFromCorners();
    }
    s.corners = attempt.base;
    attempt.TrySizes();
    break;
  }
  return 1;
}

}  // namespace kestro::qvo
