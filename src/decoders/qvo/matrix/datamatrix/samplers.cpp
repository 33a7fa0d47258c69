// Sampling the data modules of a Data Matrix candidate. The perspective sampler maps the lattice of module centres
// onto the four corner-module centres and skips the finder and alignment lines; the fallback samplers either step a
// straight lattice from the timing corner or lay every module row and column through the centre of the run that
// was measured on the timing lines, so uneven module widths still sample on the module centres.
#include <algorithm>

#include "decoders/qvo/geometry/lines.h"
#include "decoders/qvo/geometry/pixels.h"
#include "decoders/qvo/geometry/tracing.h"
#include "decoders/qvo/matrix/datamatrix/dm_context.h"
#include "decoders/symbology/datamatrix/sizes.h"

namespace kestro::qvo {

namespace iso = ::kestro::datamatrix;  // what ISO/IEC 16022 fixes

namespace {

enum Corner { kP0 = 0, kP1 = 1, kP2 = 2, kP3 = 3 };
constexpr int kParallelogramTolerance = 2;

// The symbol of the state's rows (across) and cols (down); null when there is none.
const iso::Size* SymbolOf(const QvoDataMatrixState& s) { return iso::FindSize(s.rows, s.cols); }

QvoPoint Image(const QvoDataMatrixState& s, int column, int row) { return s.gridMap.Map(column, row); }

// Every data module of the symbol from the map: grid row r, grid column c.
int SampleMapped(QvoEngine& engine, QvoDataMatrixState& s) {
  const iso::Size* size = SymbolOf(s);
  if (!size || s.mapRows != s.rows || s.mapCols != s.cols) return 0;
  const int regionWidth = size->regionWidth, regionHeight = size->RegionHeight();
  const int width = size->MappingColumns(), height = size->MappingRows();
  QvoModuleGrid& grid = engine.work.grid;
  for (int r = 0; r < height; ++r) {
    QvoPoll(engine);
    const int y = r + 1 + 2 * (r / regionHeight);
    for (int c = 0; c < width; ++c) {
      const int x = c + 1 + 2 * (c / regionWidth);
      const QvoPoint p = Image(s, x, y);
      QvoGridSampleModule(grid, engine.image, r, c, p.x, p.y);
    }
  }
  return 1;
}

// The region-boundary points: the centre of the symbol and the middles of its four sides, from the map.
int LocateFromMap(QvoDataMatrixState& s, QvoDmRegionPoints& out) {
  if (!SymbolOf(s) || s.mapRows != s.rows || s.mapCols != s.cols) return -1;
  const int right = s.rows - 1, bottom = s.cols - 1;
  out.points = {Image(s, right / 2, bottom / 2), Image(s, right / 2, 0), Image(s, right, bottom / 2),
                Image(s, right / 2, bottom), Image(s, 0, bottom / 2)};
  return 0;
}

QvoPoint Whole(int64_t x, int64_t y) { return {int32_t(x >> kQvoDirectionBits), int32_t(y >> kQvoDirectionBits)}; }
QvoPoint Mid(QvoPoint a, QvoPoint b) { return {(a.x + b.x) >> 1, (a.y + b.y) >> 1}; }

// The centre of a run: from a corner along a direction, past the runs before it and half of its own.
QvoPoint RunCentre(QvoPoint from, QvoPoint d, int offset, int run) {
  return from + Whole(int64_t(offset) * d.x, int64_t(offset) * d.y) +
         QvoPoint{int32_t((int64_t(run) * d.x) >> 12), int32_t((int64_t(run) * d.y) >> 12)};
}

// Module rows through the runs of B3, module columns through the runs of B2; row `top - i` for run i.
void SampleRunCrossings(QvoEngine& engine, QvoPoint p0, QvoPoint q1, QvoPoint q2, const QvoDmRuns& runs, int rowRuns,
                        int columnRuns, int top) {
  const QvoDataMatrixState& s = QvoDmContext(engine).state;
  const QvoImageFrames& frames = engine.image;
  int before = 0;
  for (int i = 0; i < rowRuns && i < int(runs.b3.size()); ++i) {
    QvoPoll(engine);
    const int ri = runs.b3[size_t(i)];
    const QvoPoint a0 = RunCentre(p0, s.dir01, runs.s1 + before, ri), a1 = RunCentre(q2, s.dir23, runs.s1 + before, ri);
    int across = 0;
    for (int j = 0; j < columnRuns && j < int(runs.b2.size()); ++j) {
      const int rj = runs.b2[size_t(j)];
      const QvoPoint b0 = RunCentre(p0, s.dir02, runs.s0 + across, rj);
      const QvoPoint b1 = RunCentre(q1, s.dir13, runs.s0 + across, rj);
      const QvoPoint p = QvoLineIntersect(a0, a1, b0, b1);
      if (p.x >= 1 && p.y >= 1 && p.x < frames.binaryWidth && p.y < frames.binaryHeight)
        QvoGridSampleModule(engine.work.grid, frames, top - i, j, p.x, p.y);
      across += rj;
    }
    before += ri;
  }
}

// Half steps to the centre of the first light module of a timing line.
int FirstModuleCentre(const QvoImageFrames& frames, QvoPoint& from, QvoPoint d) {
  const int limit = frames.maxRunLength;
  if (QvoBinaryPixel(frames, from.y, from.x) == kQvoLight) from = QvoWalkUntilClear(frames, from, d, limit).end;
  const QvoWalk dark = QvoWalkUntilSet(frames, from, d, limit);
  const QvoWalk light = QvoWalkUntilClear(frames, dark.end, d, limit);
  return light.steps + 2 * (dark.steps - 1) - 3;
}

struct FirstCentres {
  QvoPoint a, b, k;  // on side P2-P3, on side P1-P3, the corner module at P0
};
FirstCentres FindFirstCentres(QvoEngine& engine, QvoPoint p0, QvoPoint q1, QvoPoint q2) {
  const QvoDataMatrixState& s = QvoDmContext(engine).state;
  const QvoImageFrames& frames = engine.image;
  const auto half = [](QvoPoint from, QvoPoint d, int k) {
    return from + QvoPoint{int32_t((int64_t(k) * d.x) >> 12), int32_t((int64_t(k) * d.y) >> 12)};
  };
  const int k = FirstModuleCentre(frames, q2, s.dir23);
  const QvoPoint a = half(q2, s.dir23, k), a0 = half(p0, s.dir01, k);
  const int kk = FirstModuleCentre(frames, q1, s.dir13);
  const QvoPoint b = half(q1, s.dir13, kk), b0 = half(p0, s.dir02, kk);
  return {a, b, QvoLineIntersect(b0, b, a0, a)};
}

QvoQuadLattice Lattice(std::array<QvoPoint, 4> corners, std::array<int, 8> p) {
  return {corners, p[0] != 0, p[1] != 0, p[2], p[3], p[4], p[5], p[6], p[7]};
}

// Two-region symbols sampled by runs still hold their alignment lines in the middle: close them up.
void RemoveAlignmentLines(QvoModuleGrid& grid, QvoDataMatrixState& s) {
  for (int row = s.cols / 2; row <= s.cols - 3; ++row)
    for (int col = 0; col < s.rows; ++col) QvoGridCopy(grid, row, col, row - 2, col);
  for (int col = s.rows / 2; col <= s.rows - 3; ++col)
    for (int row = 0; row < s.cols; ++row) QvoGridCopy(grid, row, col, row, col - 2);
  s.rows -= 4;
  s.cols -= 4;
}

}  // namespace

int QvoDmGridMap(QvoDataMatrixState& s) {
  s.mapRows = s.mapCols = 0;
  const auto& c = s.corners;
  const std::array<int32_t, 8> quad{c[kP1].x, c[kP1].y, c[kP3].x, c[kP3].y, c[kP2].x, c[kP2].y, c[kP0].x, c[kP0].y};
  if (s.rows < 2 || s.cols < 2) return -1;
  if (ImgRectToQuad(0, 0, s.rows - 1, s.cols - 1, quad, s.gridMap, kParallelogramTolerance) != 1) return -1;
  s.mapRows = s.rows;
  s.mapCols = s.cols;
  return 1;
}

int QvoDmLocateRegions(QvoDataMatrixState& s, QvoDmRegionPoints& out) { return LocateFromMap(s, out); }
int QvoDmLocateRegions4(QvoDataMatrixState& s, QvoDmRegionPoints& out) { return LocateFromMap(s, out); }
int QvoDmLocateRegions6(QvoDataMatrixState& s, QvoDmRegionPoints& out) { return LocateFromMap(s, out); }

int QvoDmSampleOneRegion(QvoEngine& engine, QvoDataMatrixState& s) {
  if (QvoDmGridMap(s) == -1) return 0;
  return SampleMapped(engine, s);
}
int QvoDmSampleTwoRegions(QvoEngine& engine, QvoDataMatrixState& s, const QvoDmRegionPoints&) {
  return SampleMapped(engine, s);
}
int QvoDmSampleFourRegions(QvoEngine& engine, QvoDataMatrixState& s, const QvoDmRegionPoints&) {
  return SampleMapped(engine, s);
}
int QvoDmSampleSixRegions(QvoEngine& engine, QvoDataMatrixState& s, const QvoDmRegionPoints&) {
  return SampleMapped(engine, s);
}

int QvoDmSampleSmallByLattice(QvoEngine& engine, QvoPoint q1, QvoPoint q2, int n) {
  (void)q2;
  const QvoDataMatrixState& s = QvoDmContext(engine).state;
  const QvoImageFrames& frames = engine.image;
  const int m = n + 2;
  const auto& c = s.corners;
  const int64_t ux = int64_t(c[kP2].x - c[kP0].x) * kQvoOnePixel, uy = int64_t(c[kP2].y - c[kP0].y) * kQvoOnePixel;
  const int64_t vx = int64_t(c[kP0].x - c[kP1].x) * kQvoOnePixel, vy = int64_t(c[kP0].y - c[kP1].y) * kQvoOnePixel;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const int64_t x = int64_t(q1.x) * kQvoOnePixel + (i + 1) * ux / m + ux / (2 * m) + (j + 1) * vx / m;
      const int64_t y = int64_t(q1.y) * kQvoOnePixel + (i + 1) * uy / m + uy / (2 * m) + (j + 1) * vy / m;
      const QvoPoint p = Whole(x, y);
      if (p.x < 1 || p.x >= frames.binaryWidth || p.y <= 0 || p.y >= frames.binaryHeight) return 0;
      QvoGridSampleModule(engine.work.grid, frames, j, i, p.x, p.y);
    }
  return 1;
}

int QvoDmSampleSmallByRuns(QvoEngine& engine, QvoPoint q1, QvoPoint q2, const QvoDmRuns& runs) {
  const QvoDataMatrixState& s = QvoDmContext(engine).state;
  if (s.samplerPass == 0) {
    SampleRunCrossings(engine, s.corners[kP0], q1, q2, runs, s.cols, s.rows, s.cols - 1);
    return 1;
  }
  if (s.rows == 0 || s.cols == 0) return 1;
  const FirstCentres f = FindFirstCentres(engine, s.corners[kP0], q1, q2);
  QvoSampleQuadGrid(engine.work.grid, engine.image,
                    Lattice({f.b, s.timingEnds[2], f.k, f.a}, {0, 1, -1, 0, s.cols, s.rows, s.cols - 1, s.rows - 1}));
  return 1;
}

int QvoDmSampleLargeByRuns(QvoEngine& engine, QvoPoint p0, QvoPoint q1, QvoPoint q2, const QvoDmRuns& runs) {
  QvoDataMatrixState& s = QvoDmContext(engine).state;
  const bool twoRegions = s.rows >= 32 && s.rows <= 52;
  if (s.samplerPass == 0) {
    SampleRunCrossings(engine, p0, q1, q2, runs, s.cols - 2, s.rows - 2, s.cols - 3);
  } else {
    if (!twoRegions) return 1;
    const FirstCentres f = FindFirstCentres(engine, p0, q1, q2);
    const QvoPoint a = f.a, b = f.b, k = f.k, t3 = s.timingEnds[2];
    const QvoPoint z{(a.x + b.x + k.x + t3.x) / 4, (a.y + b.y + k.y + t3.y) / 4};
    const int h = s.rows / 2, g = s.cols / 2, cols = s.cols;
    QvoModuleGrid& grid = engine.work.grid;
    const QvoImageFrames& frames = engine.image;
    QvoSampleQuadGrid(grid, frames,
                      Lattice({Mid(b, k), z, k, Mid(a, k)}, {1, 1, h - 1, 0, g - 1, g - 1, cols - 3, g - 2}));
    QvoSampleQuadGrid(grid, frames,
                      Lattice({z, Mid(a, t3), Mid(a, k), a}, {1, 1, h - 1, g - 1, g - 1, g - 1, cols - 3, cols - 3}));
    QvoSampleQuadGrid(grid, frames,
                      Lattice({Mid(b, t3), t3, z, Mid(a, t3)}, {0, 1, -1, g - 1, h - 1, g - 1, h - 3, cols - 3}));
    QvoSampleQuadGrid(grid, frames, Lattice({b, Mid(b, t3), Mid(b, k), z}, {0, 1, -1, 0, h - 1, g - 1, h - 3, g - 2}));
  }
  if (twoRegions) RemoveAlignmentLines(engine.work.grid, s);
  return 1;
}

}  // namespace kestro::qvo
