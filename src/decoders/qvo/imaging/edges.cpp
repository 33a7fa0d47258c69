#include "decoders/qvo/imaging/edges.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

namespace kestro {
namespace {

// Gradient directions in sixteenths of a turn; cells of one edge keep within one sector of each other.
constexpr int kSectors = 16;
constexpr int kLikeSectors = 1;
// A chain bends where a cell lies farther than this from the chord of its piece, in cells.
constexpr double kBendTolerance = 1.0;
// A chain goes on only to a neighbour at most about 70 degrees off its tangent (the cosine of the angle).
constexpr double kLeastAlong = 0.3;

// The rounded mean grey of every cell of the field.
void CellMeans(const uint8_t* image, int width, ImgGradientField& field, int cellSize) {
  const int area = cellSize * cellSize;
  for (int cy = 0; cy < field.height; ++cy) {
    for (int cx = 0; cx < field.width; ++cx) {
      int sum = 0;
      for (int y = 0; y < cellSize; ++y) {
        const uint8_t* row = &image[static_cast<size_t>(cy * cellSize + y) * width + cx * cellSize];
        for (int x = 0; x < cellSize; ++x) sum += row[x];
      }
      field.grey[static_cast<size_t>(cy * field.width + cx)] = static_cast<uint8_t>((sum + area / 2) / area);
    }
  }
}
// Sixteen pixels of a row from one load, widened to 16-bit lanes: interleaving the bytes with zeros makes the
// lanes of a little-endian machine. The sum of a cell of 4 x 4 pixels stays below 2^12.
static_assert(std::endian::native == std::endian::little);
using Bytes = uint8_t __attribute__((vector_size(16)));
using Sums = uint16_t __attribute__((vector_size(16)));
using CellSums = uint16_t __attribute__((vector_size(8)));
using CellBytes = uint8_t __attribute__((vector_size(4)));
struct RowSums {
  Sums low, high;
};
RowSums LoadRow(const uint8_t* p) {
  Bytes v;
  std::memcpy(&v, p, sizeof v);
  const Bytes zero{};
  return {Sums(__builtin_shufflevector(v, zero, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23)),
          Sums(__builtin_shufflevector(v, zero, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31))};
}
RowSums operator+(RowSums a, RowSums b) { return {a.low + b.low, a.high + b.high}; }

// The rounded means of the four cells of 4 x 4 pixels whose top-left pixels are at top, top + 4 .. top + 12.
void FourCellMeans(const uint8_t* top, int width, uint8_t* out) {
  const RowSums rows = LoadRow(top) + LoadRow(top + width) + LoadRow(top + 2 * width) + LoadRow(top + 3 * width);
  const auto quads = [](Sums v) {
    const Sums pairs = v + __builtin_shufflevector(v, v, 1, 0, 3, 2, 5, 4, 7, 6);
    return pairs + __builtin_shufflevector(pairs, pairs, 2, 3, 0, 1, 6, 7, 4, 5);
  };
  const Sums low = quads(rows.low), high = quads(rows.high);
  const CellSums cells = (__builtin_shufflevector(low, high, 0, 4, 8, 12) + 8) >> 4;
  const CellBytes bytes = __builtin_convertvector(cells, CellBytes);
  std::memcpy(out, &bytes, sizeof bytes);
}

// The same for the eight cells of 2 x 2 pixels from top on.
void EightCellMeans(const uint8_t* top, int width, uint8_t* out) {
  const RowSums rows = LoadRow(top) + LoadRow(top + width);
  const auto pairs = [](Sums v) { return v + __builtin_shufflevector(v, v, 1, 0, 3, 2, 5, 4, 7, 6); };
  const Sums cells = (__builtin_shufflevector(pairs(rows.low), pairs(rows.high), 0, 2, 4, 6, 8, 10, 12, 14) + 2) >> 2;
  const Bytes bytes =
      __builtin_shufflevector(Bytes(cells), Bytes(cells), 0, 2, 4, 6, 8, 10, 12, 14, 0, 2, 4, 6, 8, 10, 12, 14);
  std::memcpy(out, &bytes, 8);
}

// The Sobel sums of sixteen inner cells whose left neighbours start at above - 1, here - 1, below - 1, over 8: a
// sum of four cell means lies within +-1020, so its eighth is within +-127 and needs no clamping.
using Lanes = int16_t __attribute__((vector_size(16)));
using SignedBytes = int8_t __attribute__((vector_size(16)));
constexpr int kCellsAcross = 16;
struct SobelCells {
  SignedBytes gx, gy;
  int strongSum = 0, strong = 0;
};
SobelCells InnerSobel(const uint8_t* above, const uint8_t* here, const uint8_t* below, int threshold) {
  const auto lanes = [](const uint8_t* p) {
    const RowSums r = LoadRow(p);
    return std::pair{Lanes(r.low), Lanes(r.high)};
  };
  const auto narrow = [](Lanes low, Lanes high) {
    return __builtin_shufflevector(SignedBytes(low), SignedBytes(high), 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24,
                                   26, 28, 30);
  };
  const auto [al, ah] = lanes(above - 1);
  const auto [ac, acH] = lanes(above);
  const auto [ar, arH] = lanes(above + 1);
  const auto [hl, hlH] = lanes(here - 1);
  const auto [hc, hcH] = lanes(here);
  const auto [hr, hrH] = lanes(here + 1);
  const auto [bl, blH] = lanes(below - 1);
  const auto [bc, bcH] = lanes(below);
  const auto [br, brH] = lanes(below + 1);
  SobelCells out;
  const auto half = [&](Lanes aL, Lanes aC, Lanes aR, Lanes hL, Lanes hR, Lanes bL, Lanes bC, Lanes bR, Lanes centre,
                        Lanes& gx, Lanes& gy) {
    gx = ((aR + hR + hR + bR) - (aL + hL + hL + bL)) / 8;
    gy = ((bL + bC + bC + bR) - (aL + aC + aC + aR)) / 8;
    const auto magnitude = [](Lanes v) {
      const Lanes sign = v >> 15;
      return (v ^ sign) - sign;
    };
    const Lanes strong = (magnitude(gx) + magnitude(gy)) > int16_t(std::clamp(threshold, -1, 255));
    for (int k = 0; k < kCellsAcross / 2; ++k) {
      out.strongSum += strong[k] ? centre[k] : 0;
      out.strong += strong[k] ? 1 : 0;
    }
  };
  Lanes gxLow, gyLow, gxHigh, gyHigh;
  half(al, ac, ar, hl, hr, bl, bc, br, hc, gxLow, gyLow);
  half(ah, acH, arH, hlH, hrH, blH, bcH, brH, hcH, gxHigh, gyHigh);
  out.gx = narrow(gxLow, gxHigh);
  out.gy = narrow(gyLow, gyHigh);
  return out;
}

template <int kCell>
void CellMeans(const uint8_t* image, int width, ImgGradientField& field) {
  constexpr int kArea = kCell * kCell;
  // Sixteen pixels across at a time: four cells of 4, eight of 2.
  constexpr int kCellsAtOnce = 16 / kCell;
  for (int cy = 0; cy < field.height; ++cy) {
    uint8_t* out = &field.grey[static_cast<size_t>(cy) * field.width];
    const uint8_t* top = &image[static_cast<size_t>(cy * kCell) * width];
    int cx = 0;
    for (; cx + kCellsAtOnce <= field.width; cx += kCellsAtOnce) {
      if constexpr (kCell == 4)
        FourCellMeans(top + cx * kCell, width, out + cx);
      else
        EightCellMeans(top + cx * kCell, width, out + cx);
    }
    for (; cx < field.width; ++cx) {
      int sum = 0;
      for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x) sum += top[static_cast<size_t>(y) * width + cx * kCell + x];
      out[cx] = static_cast<uint8_t>((sum + kArea / 2) / kArea);
    }
  }
}

ImgStrongGradient FillField(std::span<const uint8_t> image, int width, int height, ImgGradientField& field,
                            int cellSize, int threshold) {
  field.cellSize = cellSize;
  field.width = width / cellSize;
  field.height = height / cellSize;
  const int w = field.width;
  const int h = field.height;
  field.grey.assign(static_cast<size_t>(w) * h, 0);
  field.gx.assign(field.grey.size(), 0);
  field.gy.assign(field.grey.size(), 0);
  if (w == 0 || h == 0 || image.size() < static_cast<size_t>(width) * height) return {};
  // The builders use cells of 2 and 4 pixels, whose sums are unrolled at compile time.
  if (cellSize == 2)
    CellMeans<2>(image.data(), width, field);
  else if (cellSize == 4)
    CellMeans<4>(image.data(), width, field);
  else
    CellMeans(image.data(), width, field, cellSize);
  // Sobel on the cell means, with border cells repeated.
  const auto g = [&](int x, int y) -> int { return field.grey[std::clamp(y, 0, h - 1) * w + std::clamp(x, 0, w - 1)]; };
  int64_t strongSum = 0;
  int strong = 0;
  for (int y = 0; y < h; ++y) {
    // Inside the border the neighbours are read directly; on it they are repeated.
    const bool innerRow = y > 0 && y < h - 1;
    const uint8_t* above = innerRow ? &field.grey[static_cast<size_t>(y - 1) * w] : nullptr;
    const uint8_t* here = &field.grey[static_cast<size_t>(y) * w];
    const uint8_t* below = innerRow ? &field.grey[static_cast<size_t>(y + 1) * w] : nullptr;
    const auto cell = [&](int x) {
      int sx = 0;
      int sy = 0;
      if (innerRow && x > 0 && x < w - 1) {
        sx = (above[x + 1] + 2 * here[x + 1] + below[x + 1]) - (above[x - 1] + 2 * here[x - 1] + below[x - 1]);
        sy = (below[x - 1] + 2 * below[x] + below[x + 1]) - (above[x - 1] + 2 * above[x] + above[x + 1]);
      } else {
        sx = (g(x + 1, y - 1) + 2 * g(x + 1, y) + g(x + 1, y + 1)) -
             (g(x - 1, y - 1) + 2 * g(x - 1, y) + g(x - 1, y + 1));
        sy = (g(x - 1, y + 1) + 2 * g(x, y + 1) + g(x + 1, y + 1)) -
             (g(x - 1, y - 1) + 2 * g(x, y - 1) + g(x + 1, y - 1));
      }
      const int gx = std::clamp(sx / 8, -127, 127);
      const int gy = std::clamp(sy / 8, -127, 127);
      field.gx[y * w + x] = static_cast<int8_t>(gx);
      field.gy[y * w + x] = static_cast<int8_t>(gy);
      if (std::abs(gx) + std::abs(gy) > threshold) {
        strongSum += here[x];
        ++strong;
      }
    };
    int x = 0;
    if (innerRow && w > 2) {
      // The border cell, then sixteen inner cells a step.
      cell(x++);
      for (; x + kCellsAcross <= w - 1; x += kCellsAcross) {
        const SobelCells cells = InnerSobel(above + x, here + x, below + x, threshold);
        std::memcpy(&field.gx[static_cast<size_t>(y) * w + x], &cells.gx, sizeof cells.gx);
        std::memcpy(&field.gy[static_cast<size_t>(y) * w + x], &cells.gy, sizeof cells.gy);
        strongSum += cells.strongSum;
        strong += cells.strong;
      }
    }
    for (; x < w; ++x) cell(x);
  }
  return {strong == 0 ? 0 : static_cast<int>(strongSum / strong), strong};
}

struct Cell {
  int x = 0;
  int y = 0;
};

class EdgeTracer {
 public:
  EdgeTracer(const ImgGradientField& field, int threshold) : field_(field), threshold_(threshold) {
    const size_t cells = static_cast<size_t>(field.width) * field.height;
    sector_.assign(cells, -1);
    used_.assign(cells, 0);
    magnitude_.resize(cells);
    // Sixteen cells at a time: the components lie within +-127, so each absolute value and their sum fit a byte.
    using Components = int8_t __attribute__((vector_size(16)));
    using Magnitudes = uint8_t __attribute__((vector_size(16)));
    const auto absolute = [](Components v) {
      const Components sign = v >> 7;
      return Magnitudes((v ^ sign) - sign);
    };
    size_t i = 0;
    for (; i + sizeof(Components) <= cells; i += sizeof(Components)) {
      Components gx, gy;
      std::memcpy(&gx, &field.gx[i], sizeof gx);
      std::memcpy(&gy, &field.gy[i], sizeof gy);
      const Magnitudes sum = absolute(gx) + absolute(gy);
      std::memcpy(&magnitude_[i], &sum, sizeof sum);
    }
    for (; i < cells; ++i) magnitude_[i] = static_cast<uint8_t>(std::abs(field.gx[i]) + std::abs(field.gy[i]));
    MarkRidges();
  }

  // Every chain of like-directed ridge cells, cut at its bends; each piece as a fitted segment of at least minLength.
  std::vector<QvoEdgeSegment> Trace(int minLength) {
    std::vector<std::pair<int, QvoEdgeSegment>> found;
    for (const int start : ByStrength()) {
      if (used_[start]) continue;
      const std::vector<Cell>& chain = Chain({start % field_.width, start / field_.width});
      SplitAndFit(chain, 0, static_cast<int>(chain.size()) - 1, minLength, found);
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<QvoEdgeSegment> segments;
    segments.reserve(found.size());
    for (const auto& [length, segment] : found) segments.push_back(segment);
    return segments;
  }

 private:
  int Index(Cell c) const { return c.y * field_.width + c.x; }
  bool Inside(Cell c) const { return c.x >= 0 && c.x < field_.width && c.y >= 0 && c.y < field_.height; }
  int Magnitude(int i) const { return magnitude_[static_cast<size_t>(i)]; }
  int Sector(int i) const { return ImgGradientSector(field_.gx[i], field_.gy[i]); }
  static bool Alike(int a, int b) {
    const int d = std::abs(a - b) % kSectors;
    return std::min(d, kSectors - d) <= kLikeSectors;
  }
  // Each sector's direction, worked out once: the tracer asks for it at every step.
  struct SectorDirection {
    double cos = 0;
    double sin = 0;
    Cell offset;  // the neighbour offset nearest to it
  };
  static const SectorDirection& Direction(int sector) {
    static const auto directions = [] {
      std::array<SectorDirection, kSectors> d{};
      for (int s = 0; s < kSectors; ++s) {
        const double angle = 2 * std::numbers::pi * s / kSectors;
        d[s] = {std::cos(angle),
                std::sin(angle),
                {static_cast<int>(std::lround(std::cos(angle))), static_cast<int>(std::lround(std::sin(angle)))}};
      }
      return d;
    }();
    return directions[static_cast<size_t>(sector)];
  }
  static Cell Offset(int sector) { return Direction(sector).offset; }
  // 1 for the four neighbours beside a cell, the diagonal for the others.
  static double NeighbourDistance(int dx, int dy) {
    static const double diagonal = std::hypot(1.0, 1.0);
    return dx != 0 && dy != 0 ? diagonal : std::hypot(dx, dy);
  }

  // Thinning: a strong cell is a ridge when no neighbour across the edge is stronger.
  void MarkRidges() {
    for (int y = 0; y < field_.height; ++y) {
      for (int x = 0; x < field_.width; ++x) {
        const int i = Index({x, y});
        const int m = Magnitude(i);
        if (m <= threshold_) continue;
        const int s = Sector(i);
        const Cell across = Offset(s);
        const Cell ahead{x + across.x, y + across.y};
        const Cell behind{x - across.x, y - across.y};
        if (Inside(ahead) && Magnitude(Index(ahead)) > m) continue;
        if (Inside(behind) && Magnitude(Index(behind)) > m) continue;
        sector_[i] = static_cast<int8_t>(s);
        ++ridges_[static_cast<size_t>(kMagnitudes - m)];
      }
    }
  }

  // The ridge cells, strongest first and in index order among equals: a counting sort over the magnitudes, whose
  // counts the thinning kept.
  std::vector<int> ByStrength() const {
    std::array<int, kMagnitudes + 1> start{};
    int total = 0;
    for (size_t m = 0; m < start.size(); ++m) {
      start[m] = total;
      total += ridges_[m];
    }
    std::vector<int> order(static_cast<size_t>(total));
    for (int i = 0; i < static_cast<int>(sector_.size()); ++i)
      if (sector_[i] >= 0) order[static_cast<size_t>(start[static_cast<size_t>(kMagnitudes - Magnitude(i))]++)] = i;
    return order;
  }

  // Takes a cell into a chain, with its neighbours across the edge so that a ridge two cells wide gives one chain.
  void Use(Cell c, int sector) {
    used_[Index(c)] = 1;
    const Cell across = Offset(sector);
    for (const int side : {-1, 1}) {
      const Cell n{c.x + side * across.x, c.y + side * across.y};
      if (Inside(n) && sector_[Index(n)] >= 0 && Alike(sector_[Index(n)], sector)) used_[Index(n)] = 1;
    }
  }

  // The neighbours that may continue a chain of one sector in one sense, in the order they are tried, each with
  // its cosine to the tangent. Worked out once: the tracer asks at every step of every chain.
  struct Candidate {
    Cell offset;
    double along = 0;
  };
  struct Candidates {
    std::array<Candidate, 8> steps{};
    int count = 0;
  };
  static const Candidates& Continuations(int sector, int sense) {
    static const auto table = [] {
      std::array<std::array<Candidates, 2>, kSectors> t{};
      for (int s = 0; s < kSectors; ++s) {
        for (const int sense : {-1, 1}) {
          const double tx = -Direction(s).sin * sense;
          const double ty = Direction(s).cos * sense;
          Candidates& c = t[static_cast<size_t>(s)][sense > 0 ? 1 : 0];
          for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
              if (dx == 0 && dy == 0) continue;
              const double along = (dx * tx + dy * ty) / NeighbourDistance(dx, dy);
              // One not ahead of the least turn can never be chosen.
              if (along > kLeastAlong) c.steps[static_cast<size_t>(c.count++)] = {{dx, dy}, along};
            }
          }
        }
      }
      return t;
    }();
    return table[static_cast<size_t>(sector)][sense > 0 ? 1 : 0];
  }

  // The next ridge cell along the edge, in the given sense of its tangent, of a direction like the chain's: the
  // neighbour nearest the tangent.
  bool Next(Cell& c, int sector, int sense) {
    const Candidates& candidates = Continuations(sector, sense);
    double best = kLeastAlong;
    Cell chosen{};
    bool any = false;
    for (int k = 0; k < candidates.count; ++k) {
      const Candidate& step = candidates.steps[static_cast<size_t>(k)];
      const Cell n{c.x + step.offset.x, c.y + step.offset.y};
      if (!Inside(n) || used_[Index(n)] || sector_[Index(n)] < 0 || !Alike(sector_[Index(n)], sector)) continue;
      if (step.along > best) {
        best = step.along;
        chosen = n;
        any = true;
      }
    }
    if (any) c = chosen;
    return any;
  }

  // The chain through a start cell, in the tracer's own buffers (valid until the next chain): most chains are a
  // few cells of noise, and allocating two lists for each cost more than following them.
  const std::vector<Cell>& Chain(Cell start) {
    const int sector = sector_[Index(start)];
    Use(start, sector);
    backwards_.clear();
    for (Cell c = start; Next(c, sector, -1);) {
      Use(c, sector);
      backwards_.push_back(c);
    }
    chain_.assign(backwards_.rbegin(), backwards_.rend());
    chain_.push_back(start);
    for (Cell c = start; Next(c, sector, 1);) {
      Use(c, sector);
      chain_.push_back(c);
    }
    return chain_;
  }

  // Splits a chain where it strays from its chord, and fits each straight piece.
  void SplitAndFit(const std::vector<Cell>& chain, int first, int last, int minLength,
                   std::vector<std::pair<int, QvoEdgeSegment>>& found) const {
    if (last - first + 1 < std::max(minLength, 2)) return;
    const Cell a = chain[first];
    const Cell b = chain[last];
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double norm = std::hypot(dx, dy);
    int worst = -1;
    double worstDistance = kBendTolerance;
    for (int i = first + 1; i < last && norm > 0; ++i) {
      const double distance = std::abs((chain[i].x - a.x) * dy - (chain[i].y - a.y) * dx) / norm;
      if (distance > worstDistance) {
        worstDistance = distance;
        worst = i;
      }
    }
    if (worst >= 0) {
      SplitAndFit(chain, first, worst, minLength, found);
      SplitAndFit(chain, worst, last, minLength, found);
      return;
    }
    Fit(chain, first, last, minLength, found);
  }

  // Least squares along the piece's principal axis; the ends projected onto the line and scaled to pixels.
  void Fit(const std::vector<Cell>& chain, int first, int last, int minLength,
           std::vector<std::pair<int, QvoEdgeSegment>>& found) const {
    const int n = last - first + 1;
    double mx = 0, my = 0;
    for (int i = first; i <= last; ++i) {
      mx += chain[i].x;
      my += chain[i].y;
    }
    mx /= n;
    my /= n;
    double sxx = 0, syy = 0, sxy = 0;
    for (int i = first; i <= last; ++i) {
      const double x = chain[i].x - mx, y = chain[i].y - my;
      sxx += x * x;
      syy += y * y;
      sxy += x * y;
    }
    const double theta = 0.5 * std::atan2(2 * sxy, sxx - syy);
    const double ux = std::cos(theta), uy = std::sin(theta);
    const auto project = [&](Cell c) {
      const double t = (c.x - mx) * ux + (c.y - my) * uy;
      return std::pair{mx + t * ux, my + t * uy};
    };
    const auto [x0, y0] = project(chain[first]);
    const auto [x1, y1] = project(chain[last]);
    const double cells = std::hypot(x1 - x0, y1 - y0);
    if (cells + 1 < minLength) return;
    // A cell's gradient stands at the centre of its block of pixels.
    const double size = field_.cellSize;
    const auto pixel = [size](double c) { return static_cast<int32_t>(std::lround(c * size + size / 2 - 0.5)); };
    const QvoEdgeSegment segment{pixel(x0), pixel(y0), pixel(x1), pixel(y1)};
    if (segment == QvoEdgeSegment{}) return;  // would read as the terminator
    found.emplace_back(static_cast<int>(std::lround(cells * size)), segment);
  }

  const ImgGradientField& field_;
  int threshold_;
  std::vector<int8_t> sector_;      // -1 off the ridges
  std::vector<uint8_t> used_;       // bytes, not bits: read at every step of every chain
  std::vector<uint8_t> magnitude_;  // |gx| + |gy|, at most 2 x 127
  static constexpr int kMagnitudes = 2 * 127 + 1;
  std::array<int, kMagnitudes + 1> ridges_{};  // ridge cells by kMagnitudes - magnitude
  std::vector<Cell> chain_, backwards_;
};

int WriteSegments(const std::vector<QvoEdgeSegment>& traced, QvoSegmentList& list) {
  const int count = static_cast<int>(std::min<size_t>(traced.size(), kQvoMaxSegments));
  std::copy_n(traced.begin(), count, list.segments.begin());
  list.segments[count] = {};
  list.count = static_cast<uint32_t>(count);
  return count;
}

}  // namespace

ImgStrongGradient ImgQuarterGradient(std::span<const uint8_t> image, int width, int height, ImgGradientField& field,
                                     int threshold) {
  return FillField(image, width, height, field, 4, threshold);
}

ImgStrongGradient ImgHalfGradient(std::span<const uint8_t> image, int width, int height, ImgGradientField& field,
                                  int threshold) {
  return FillField(image, width, height, field, 2, threshold);
}

int ImgEdgeDirectionMap(const ImgGradientField& field, int threshold, int minLength, QvoSegmentList& segments) {
  return WriteSegments(EdgeTracer(field, threshold).Trace(minLength), segments);
}

int ImgEdgeDirectionMapHalf(std::span<const uint8_t> image, int width, int height, ImgGradientField& field,
                            int threshold, int minLength, QvoSegmentList& segments, int& meanGrey) {
  meanGrey = ImgHalfGradient(image, width, height, field, threshold).meanGrey;
  return ImgEdgeDirectionMap(field, threshold, minLength, segments);
}

}  // namespace kestro
