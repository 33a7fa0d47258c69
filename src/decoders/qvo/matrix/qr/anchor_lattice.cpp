// The Model 2 sampler of versions 2 to 40: one projective map from the frame predicts every alignment pattern
// (ISO/IEC 18004), a local search refines each, and every cell of the lattice of alignment centres and finder inner
// corners is then sampled through its own map, so that bending and perspective are followed piecewise.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "decoders/qvo/geometry/pixels.h"
#include "decoders/qvo/geometry/tracing.h"
#include "decoders/qvo/imaging/maths.h"
#include "decoders/qvo/matrix/qr/qr_context.h"
#include "decoders/symbology/qr/structure.h"

namespace kestro::qvo {

namespace iso = ::kestro::qr;  // what ISO/IEC 18004 fixes

namespace {

constexpr int kMapTolerance = 2;
constexpr int kFifths = 5;
constexpr int kCentreFifth = 2;
constexpr int kAnchorFifths = 32;  // the centre of module 6
constexpr int kStripFifths = 34;
constexpr int kEdgeFifths = 30;  // the six modules between the outermost anchors and the symbol's edge
constexpr int kMaxAnchors = 49;

struct Box {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Inside(QvoPoint p) const { return x0 < p.x && p.x < x1 && y0 < p.y && p.y < y1; }
};

bool Dark(const QvoImageFrames& frames, QvoPoint p) { return QvoBinaryPixel(frames, p.y, p.x) == kQvoDark; }

// Entered on the left of a pattern's outer ring: across the ring, the light ring and into the centre module, which
// must measure about one module along every axis. p becomes the centre module's centre.
bool CheckAlignmentAt(const QvoImageFrames& frames, QvoPoint& p, const Box& box, int m, int step) {
  const int limit = 8 * m;
  const QvoWalk e1 = QvoWalkUntilSet(frames, p, kQvoQrSixteenWays[0], limit);
  if (!box.Inside(e1.end)) return false;
  const QvoWalk e2 = QvoWalkUntilClear(frames, e1.end, kQvoQrSixteenWays[0], limit);
  if (!box.Inside(e2.end) || e2.steps >= 3 * m) return false;
  const QvoWalk e3 = QvoWalkUntilSet(frames, e2.end, kQvoQrSixteenWays[0], limit);
  if (!box.Inside(e3.end) || e3.steps >= 3 * m / 2) return false;
  QvoPoint q{(e2.end.x + e3.end.x) >> 1, (e2.end.y + e3.end.y) >> 1};
  const QvoWalk f1 = QvoWalkUntilSet(frames, q, kQvoQrSixteenWays[4], limit);
  if (!box.Inside(f1.end)) return false;
  const QvoWalk f2 = QvoWalkUntilSet(frames, f1.end, kQvoQrSixteenWays[12], limit);
  if (!box.Inside(f2.end)) return false;
  q = {(f1.end.x + f2.end.x) >> 1, (f1.end.y + f2.end.y) >> 1};
  std::array<int, 4> axes{};
  for (int i = 0, walk = 0; i < 16; i += step, ++walk) {
    const QvoWalk w = QvoWalkUntilSet(frames, q, kQvoQrSixteenWays[size_t(i)], limit);
    if (!box.Inside(w.end) || w.steps > 3 * m / 2) return false;
    axes[size_t(walk % 4)] += w.steps;
  }
  if (!std::all_of(axes.begin(), axes.end(), [&](int a) { return a > m >> 2 && a < 3 * m / 2; })) return false;
  p = q;
  return true;
}

}  // namespace

bool QvoQrSearchAlignment(const QvoQrContext& qr, const QvoImageFrames& frames, QvoPoint& p) {
  const int m = qr.moduleSizeCopy;
  const int width = frames.binaryWidth, height = frames.binaryHeight;
  const Box box{(p.x < 4 * m ? 0 : p.x - 4 * m) + 1, (p.y < 3 * m ? 0 : p.y - 3 * m) + 1,
                p.x + std::min(4 * m, width - p.x) - 1, p.y + std::min(3 * m, height - p.y) - 1};
  constexpr int kAllRays = 2;
  if (Dark(frames, p)) {
    QvoPoint q = p;
    if (CheckAlignmentAt(frames, q, box, m, kAllRays)) return p = q, true;
  }
  // A lone dark data module beside another passes the check as well: of all that pass, the pattern is the one
  // nearest the prediction.
  std::optional<QvoPoint> best;
  int64_t bestDistance = 0;
  const auto consider = [&](QvoPoint q) {
    if (!CheckAlignmentAt(frames, q, box, m, kAllRays)) return;
    const int64_t distance = QvoDistanceSquared(q.x, q.y, p.x, p.y);
    if (!best || distance < bestDistance) {
      best = q;
      bestDistance = distance;
    }
  };
  for (int y = box.y0; y < box.y1; ++y) {
    bool last = Dark(frames, {box.x0, y});
    if (last) consider({box.x0, y});
    for (int x = box.x0 + 1; x < box.x1; x += 2) {
      const bool dark = Dark(frames, {x, y});
      if (dark == last) continue;
      last = dark;
      if (dark) consider({x, y});
    }
  }
  if (!best) return false;
  p = *best;
  return true;
}

namespace {

// The corner anchors: the three finder inner corners and the bottom-right alignment pattern.
bool AnchorCorners(const QvoQrContext& qr, const QvoImageFrames& frames, std::array<QvoPoint, 4>& corners,
                   uint32_t gridOption) {
  const int d = (gridOption != 0 ? 5 : 6) * qr.moduleSize;
  corners[2] = corners[2] - QvoStep(qr.stepB, d) - QvoStep(qr.stepA, d);
  QvoQrSearchAlignment(qr, frames, corners[2]);
  corners[0] = qr.tlInner;
  corners[1] = qr.trInner;
  corners[3] = qr.blInner;
  return std::all_of(corners.begin(), corners.end(), [&](QvoPoint p) { return QvoPointInImage(frames, p); });
}

void MarkAlignmentCentres(QvoQrContext& qr) {
  const int n = qr.size;
  const iso::AlignmentLines lines = iso::AlignmentLinesOf(qr.version);
  for (const int r : lines) {
    for (const int c : lines) {
      if ((r == 6 && c == 6) || (r == 6 && c == n - 7) || (r == n - 7 && c == 6)) continue;
      qr.functionMask.Mark(r, c);
    }
  }
}

bool MapRect(std::array<int, 4> rect, const std::array<QvoPoint, 4>& quad, ImgProjective& map) {
  const std::array<int32_t, 8> corners{quad[0].x, quad[0].y, quad[1].x, quad[1].y,
                                       quad[2].x, quad[2].y, quad[3].x, quad[3].y};
  return ImgRectToQuad(rect[0], rect[1], rect[2], rect[3], corners, map, kMapTolerance) != -1;
}

// The anchors in row order, each refined by the alignment search; nothing when the map is degenerate.
std::optional<std::vector<QvoPoint>> LocateAnchorLattice(QvoQrContext& qr, const QvoImageFrames& frames,
                                                         const std::array<QvoPoint, 4>& corners, uint8_t stripMode) {
  const int n = qr.size;
  const int full = kFifths * n - 1;
  qr.functionMask.Clear();
  qr.functionMask.size = n;
  MarkAlignmentCentres(qr);
  std::array<int, 4> rect{kAnchorFifths, kAnchorFifths, full - kAnchorFifths, full - kAnchorFifths};
  const bool oneFinder =
      std::any_of(qr.oneFinderWords.begin(), qr.oneFinderWords.end(), [](int32_t w) { return w != 0; });
  if (stripMode == 1 && qr.twoFinderLayout == 1) {
    rect = {0, 0, full, kStripFifths};
  } else if (stripMode == 1 && qr.twoFinderLayout == 2) {
    rect = {0, 0, kStripFifths, full};
  } else if (!oneFinder && (qr.version < 2 || qr.model != 2)) {
    return std::vector<QvoPoint>{qr.tlInner, qr.trInner, corners[2], qr.blInner};
  }
  ImgProjective map;
  if (!MapRect(rect, corners, map)) return std::nullopt;
  std::vector<QvoPoint> lattice{qr.tlInner};
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      if (qr.functionMask.Marked(r, c) && int(lattice.size()) < kMaxAnchors) {
        const int s = kFifths * c + kCentreFifth, t = kFifths * r + kCentreFifth;
        const int64_t w = map.W(s, t);
        if (w != 0) {
          QvoPoint p{int(ImgDiv64(map.X(s, t) + (w >> 1), w)), int(ImgDiv64(map.Y(s, t) + (w >> 1), w))};
          QvoQrSearchAlignment(qr, frames, p);
          lattice.push_back(p);
        }
      }
      if (r == 6 && c + 1 == n - 7) lattice.push_back(qr.trInner);
      if (c + 1 == 6 && r == n - 7) lattice.push_back(qr.blInner);
    }
  }
  return lattice;
}

// From the centre of a cell's top-left anchor module to that of its bottom-right one; the first row and column of
// cells may be shorter than the others.
std::optional<std::array<int, 4>> AnchorCellRect(int version, int cellRow, int cellCol) {
  if (version < 2) return std::nullopt;
  const iso::AlignmentLines lines = iso::AlignmentLinesOf(version);
  const int k = int(lines.size());
  const int first = lines[1] - lines[0] + 1;
  const int regular = k <= 3 ? first : lines[size_t(k - 1)] - lines[size_t(k - 2)] + 1;
  const int spanCol = cellCol == 0 ? first : regular;
  const int spanRow = cellRow == 0 ? first : regular;
  return std::array<int, 4>{kCentreFifth, kCentreFifth, kFifths * spanCol - 3, kFifths * spanRow - 3};
}

struct CellBounds {
  int sFrom = 0, sTo = 0, tFrom = 0, tTo = 0;
};

bool SampleCellPerspective(QvoEngine& engine, std::array<int, 4> rect, const std::array<QvoPoint, 4>& quad,
                           const CellBounds& b, int rowOffset, int colOffset) {
  ImgProjective map;
  if (!MapRect(rect, quad, map)) return false;
  for (int t = b.tFrom, row = rowOffset; t <= b.tTo; t += kFifths, ++row) {
    for (int s = b.sFrom, col = colOffset; s <= b.sTo; s += kFifths, ++col) {
      const int64_t w = map.W(s, t);
      if (w == 0) continue;
      const int x = int(ImgDiv64(map.X(s, t) + (w >> 1), w));
      const int y = int(ImgDiv64(map.Y(s, t) + (w >> 1), w));
      const int sample = QvoBinaryPixel(engine.image, y, x);
      if (sample != kQvoOutside) QvoGridSet(engine.work.grid, row, col, sample);
    }
  }
  return true;
}

}  // namespace

bool QvoQrSampleByAnchorLattice(QvoEngine& engine, QvoQrContext& qr, std::array<QvoPoint, 4> corners, uint8_t stripMode,
                                uint32_t gridOption) {
  const QvoImageFrames& frames = engine.image;
  if (!AnchorCorners(qr, frames, corners, gridOption)) return false;
  const auto lattice = LocateAnchorLattice(qr, frames, corners, stripMode);
  if (!lattice) return false;
  const int k = int(ImgIntSqrt(int64_t(lattice->size()))) & 255;
  if (k < 2 || k * k > int(lattice->size())) return false;
  qr.functionMask.Clear();
  engine.work.grid.Clear();
  const auto& p = *lattice;
  int rowOffset = 0;
  for (int i = 0; i <= k - 2; ++i) {
    int colOffset = 0, rowAdvance = 0;
    for (int j = 0; j <= k - 2; ++j) {
      const size_t b = size_t(i * k + j);
      const std::array<QvoPoint, 4> quad{p[b], p[b + 1], p[b + 1 + size_t(k)], p[b + size_t(k)]};
      const auto rect = AnchorCellRect(qr.version, i, j);
      if (!rect) return false;
      CellBounds bounds{(*rect)[0], (*rect)[2], (*rect)[1], (*rect)[3]};
      if (k == 2) {
        bounds = {bounds.sFrom - kEdgeFifths, bounds.sTo + kEdgeFifths, bounds.tFrom - kEdgeFifths,
                  bounds.tTo + kEdgeFifths};
      } else {
        if (i == 0) bounds.tFrom -= kEdgeFifths;
        bounds.tTo += i == k - 2 ? kEdgeFifths : -1;
        if (j == 0) bounds.sFrom -= kEdgeFifths;
        bounds.sTo += j == k - 2 ? kEdgeFifths : -1;
      }
      SampleCellPerspective(engine, *rect, quad, bounds, rowOffset, colOffset);
      colOffset = uint8_t(colOffset + (bounds.sTo - bounds.sFrom) / kFifths + 1);
      rowAdvance = (bounds.tTo - bounds.tFrom) / kFifths + 1;
    }
    rowOffset = uint8_t(rowOffset + rowAdvance);
  }
  return true;
}

}  // namespace kestro::qvo
