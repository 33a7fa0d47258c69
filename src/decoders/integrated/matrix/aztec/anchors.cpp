// Growing and snapping the anchor lattice of an Aztec symbol, and placing its modules from the anchors.
#include "decoders/integrated/matrix/aztec/anchors.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/matrix/aztec/context.h"

namespace kestro {
namespace {

// Either side of the patch's mid grey, in the samples' own unit of a 256th grey level: only a module within a 25th
// of a grey level of the mid grey stays undecided, so edges still count where the contrast left is little more than
// noise.
constexpr int32_t kDecidedMargin = 10;
constexpr int kQuarter = 16;         // an edge offset's unit: a quarter module is 16
constexpr int kPollEvery = 250;      // placed anchors between two questions to the host
constexpr int kVectorReach = 2;      // anchors either way along a diagonal, four modules
constexpr int kCompactBullseye = 4;  // Chebyshev radius of the bullseye's rings
constexpr int kFullBullseye = 6;

IntgPointF operator+(IntgPointF a, IntgPointF b) { return {a.x + b.x, a.y + b.y}; }
IntgPointF operator-(IntgPointF a, IntgPointF b) { return {a.x - b.x, a.y - b.y}; }
IntgPointF operator*(float k, IntgPointF a) { return {k * a.x, k * a.y}; }

constexpr int Mod4(int v) { return ((v % 4) + 4) % 4; }
constexpr int Sign(int v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// Grey x 256, dark low whatever the symbol's reflectance.
int32_t Grey(const IntgAztecContext& az, IntgPointF p) {
  const int32_t v = IntgSampleBicubicF(az.decodeContext->image, p);
  return az.inverted ? 255 * 256 - v : v;
}

enum class Colour : int8_t { Undecided, Dark, Light };

// The colour that the symbol's structure fixes for module (x, y): the bullseye's rings, and in a full-range symbol
// the reference grid.
std::optional<bool> KnownDark(bool compact, int x, int y) {
  const int d = std::max(std::abs(x), std::abs(y));
  if (d <= (compact ? kCompactBullseye : kFullBullseye)) return d % 2 == 0;
  if (!compact && (x % aztec::kGridSpacing == 0 || y % aztec::kGridSpacing == 0)) {
    return (std::abs(x) + std::abs(y)) % 2 == 0;
  }
  return std::nullopt;
}

// The edge between a module and its neighbour from five values: the first module's grey, three samples across the
// common edge a quarter module apart and the second module's grey. The offset of the sharpest step from the middle
// of the two, a quarter module being 16, counted from the first module towards the second.
int EdgeOffset(const std::array<int32_t, 5>& v, bool firstDark) {
  int best = 0;
  int32_t steepest = INT32_MIN;
  for (int k = 0; k < 3; ++k) {
    const int32_t d = firstDark ? v[static_cast<size_t>(k + 2)] - v[static_cast<size_t>(k)]
                                : v[static_cast<size_t>(k)] - v[static_cast<size_t>(k + 2)];
    if (d > steepest) {
      steepest = d;
      best = k;
    }
  }
  return (best - 1) * kQuarter;
}

// The diagonal vector of an anchor from the located anchors along that diagonal within four modules: the outermost
// pair's position difference over their index difference.
std::optional<IntgPointF> LocalVector(IntgAztecLattice& lattice, int x, int y, int dx, int dy) {
  int lo = 1;
  int hi = -1;
  for (int k = -kVectorReach; k <= kVectorReach; ++k) {
    const int ax = x + 2 * k * dx;
    const int ay = y + 2 * k * dy;
    if (!IntgAztecLattice::Valid(ax, ay) || lattice.At(ax, ay).state == IntgAnchorState::Free) continue;
    lo = std::min(lo, k);
    hi = std::max(hi, k);
  }
  if (hi <= lo) return std::nullopt;
  const IntgPointF a = lattice.At(x + 2 * lo * dx, y + 2 * lo * dy).at;
  const IntgPointF b = lattice.At(x + 2 * hi * dx, y + 2 * hi * dy).at;
  return (1.0f / static_cast<float>(2 * (hi - lo))) * (b - a);
}

}  // namespace

void IntgAztecResetAnchors(IntgAztecContext& az, int a, int b) {
  IntgAztecLattice& lattice = az.lattice;
  for (int y = -b; y <= b; y += 2) {
    for (int x = -b; x <= b; x += 2) {
      if (!IntgAztecLattice::Valid(x, y) || std::max(std::abs(x), std::abs(y)) < a) continue;
      lattice.At(x, y).state = IntgAnchorState::Free;
    }
  }
  lattice.grownRadius = b;
}

int32_t IntgAztecSeedAnchors(IntgAztecContext& az, int radius) {
  IntgAztecLattice& lattice = az.lattice;
  for (IntgAztecAnchor& anchor : lattice.anchors) anchor = {};
  lattice.queue.clear();
  lattice.polled = 0;
  lattice.grownRadius = radius;
  IntgAztecAnchor& centre = lattice.At(0, 0);
  centre.at = az.centre;
  centre.first = az.axisX + az.axisY;
  centre.second = az.axisX - az.axisY;
  centre.state = IntgAnchorState::Located;
  return IntgAztecSnapAnchor(az, centre, 0, 0);
}

void IntgAztecQueueAnchorRing(IntgAztecContext& az, int r) {
  IntgAztecLattice& lattice = az.lattice;
  for (int y = -r; y <= r; y += 4) {
    for (int x = -r; x <= r; x += 4) {
      if (!IntgAztecLattice::Valid(x, y) || std::max(std::abs(x), std::abs(y)) != r) continue;
      const IntgAztecAnchor& anchor = lattice.At(x, y);
      if (anchor.state == IntgAnchorState::Free) continue;
      lattice.queue.push_back({anchor.score, static_cast<int8_t>(x), static_cast<int8_t>(y)});
    }
  }
}

void IntgAztecGrowAnchors(IntgAztecContext& az, int r) {
  IntgAztecLattice& lattice = az.lattice;
  constexpr std::array<std::array<int, 2>, 4> kDiagonals{{{1, 1}, {1, -1}, {-1, -1}, {-1, 1}}};
  while (!lattice.queue.empty()) {
    const auto best = std::ranges::max_element(
        lattice.queue, [](const IntgAztecQueued& a, const IntgAztecQueued& b) { return a.score < b.score; });
    const int x = best->x;
    const int y = best->y;
    *best = lattice.queue.back();
    lattice.queue.pop_back();
    IntgAztecAnchor& taken = lattice.At(x, y);
    for (const auto& [dx, dy] : kDiagonals) {
      const int nx = x + 2 * dx;
      const int ny = y + 2 * dy;
      if (std::max(std::abs(nx), std::abs(ny)) > r || !IntgAztecLattice::Valid(nx, ny)) continue;
      IntgAztecAnchor& next = lattice.At(nx, ny);
      if (next.state != IntgAnchorState::Free) continue;
      if (++lattice.polled >= kPollEvery) {
        lattice.polled = 0;
        if (IntgHostMayContinue() == kIntgHostStop) IntgAbandonDecode();
      }
      // Each neighbour placed sharpens the vectors for the next, until the anchor has been expanded once.
      if (taken.state != IntgAnchorState::Expanded) {
        if (const auto v = LocalVector(lattice, x, y, 1, 1)) taken.first = *v;
        if (const auto v = LocalVector(lattice, x, y, 1, -1)) taken.second = *v;
      }
      // (dx, dy) = (1, 1) is two modules along the first diagonal, (1, -1) two along the second.
      const IntgPointF step =
          dx == dy ? static_cast<float>(2 * dx) * taken.first : static_cast<float>(2 * dx) * taken.second;
      next.at = taken.at + step;
      next.first = taken.first;
      next.second = taken.second;
      IntgAztecSnapAnchor(az, next, nx, ny);
      next.state = IntgAnchorState::Located;
      lattice.queue.push_back({next.score, static_cast<int8_t>(nx), static_cast<int8_t>(ny)});
    }
    taken.state = IntgAnchorState::Expanded;
  }
}

int32_t IntgAztecSnapAnchor(IntgAztecContext& az, IntgAztecAnchor& anchor, int x, int y) {
  constexpr int kSide = 5;
  constexpr int kHalf = kSide / 2;
  const IntgPointF u = 0.5f * (anchor.first + anchor.second);  // one module along x
  const IntgPointF v = 0.5f * (anchor.first - anchor.second);  // one module along y
  const auto module = [&](float i, float j) { return anchor.at + i * u + j * v; };
  std::array<std::array<int32_t, kSide>, kSide> grey{};  // [j][i]: row j, column i
  int32_t lo = INT32_MAX;
  int32_t hi = INT32_MIN;
  for (int j = 0; j < kSide; ++j) {
    for (int i = 0; i < kSide; ++i) {
      const int32_t g = Grey(az, module(static_cast<float>(i - kHalf), static_cast<float>(j - kHalf)));
      grey[static_cast<size_t>(j)][static_cast<size_t>(i)] = g;
      lo = std::min(lo, g);
      hi = std::max(hi, g);
    }
  }
  const int32_t mid = lo / 2 + hi / 2;
  std::array<std::array<Colour, kSide>, kSide> colour{};
  int known = 0;
  int matches = 0;
  for (int j = 0; j < kSide; ++j) {
    for (int i = 0; i < kSide; ++i) {
      const int32_t g = grey[static_cast<size_t>(j)][static_cast<size_t>(i)];
      const Colour c = g > mid + kDecidedMargin   ? Colour::Light
                       : g < mid - kDecidedMargin ? Colour::Dark
                                                  : Colour::Undecided;
      colour[static_cast<size_t>(j)][static_cast<size_t>(i)] = c;
      if (const auto dark = KnownDark(az.lattice.compact, x + i - kHalf, y + j - kHalf)) {
        ++known;
        if (c == (*dark ? Colour::Dark : Colour::Light)) ++matches;
      }
    }
  }

  // Four edge directions: along x and along y, each with the dark module first or second.
  struct Direction {
    int count = 0;
    int sum = 0;
    float Mean() const { return count == 0 ? 0.0f : static_cast<float>(sum) / static_cast<float>(count); }
  };
  std::array<Direction, 4> directions{};
  for (int axis = 0; axis < 2; ++axis) {
    const IntgPointF along = axis == 0 ? u : v;
    for (int j = 0; j < kSide; ++j) {
      for (int i = 0; i + 1 < kSide; ++i) {
        // Along x the pair is (i, j), (i + 1, j); along y it is (j, i), (j, i + 1) in (column, row).
        const int c0 = axis == 0 ? i : j;
        const int r0 = axis == 0 ? j : i;
        const int c1 = axis == 0 ? i + 1 : j;
        const int r1 = axis == 0 ? j : i + 1;
        const Colour a = colour[static_cast<size_t>(r0)][static_cast<size_t>(c0)];
        const Colour b = colour[static_cast<size_t>(r1)][static_cast<size_t>(c1)];
        if (a == Colour::Undecided || b == Colour::Undecided || a == b) continue;
        const IntgPointF first = module(static_cast<float>(c0 - kHalf), static_cast<float>(r0 - kHalf));
        std::array<int32_t, 5> values{};
        values[0] = grey[static_cast<size_t>(r0)][static_cast<size_t>(c0)];
        for (int q = 1; q <= 3; ++q)
          values[static_cast<size_t>(q)] = Grey(az, first + (0.25f * static_cast<float>(q)) * along);
        values[4] = grey[static_cast<size_t>(r1)][static_cast<size_t>(c1)];
        const bool firstDark = a == Colour::Dark;
        Direction& d = directions[static_cast<size_t>(2 * axis + (firstDark ? 0 : 1))];
        d.sum += EdgeOffset(values, firstDark);
        ++d.count;
      }
    }
  }
  // Both directions of an axis agreeing on an offset of a quarter module move the anchor a quarter module.
  const float moveU = (directions[0].Mean() + directions[1].Mean()) / (4.0f * 32.0f);
  const float moveV = (directions[2].Mean() + directions[3].Mean()) / (4.0f * 32.0f);
  anchor.at = anchor.at + moveU * u + moveV * v;

  int32_t score = 1;
  for (const Direction& d : directions) score *= d.count + 1;
  score /= 4;
  if (known > 4 && matches == known) {
    score *= 8;
  } else if (4 * (known - matches) > known) {
    score /= 32;
  }
  anchor.score = score;
  return score;
}

IntgPointF IntgAztecAnchorModule(const IntgAztecContext& az, int x, int y) {
  int a = x;
  int b = y;
  const bool xEven = x % 2 == 0;
  const bool yEven = y % 2 == 0;
  if (xEven && !yEven) {
    b = Mod4(x + 1 + y) != 0 ? y - 1 : y + 1;
  } else if (!xEven && yEven) {
    a = Mod4(x + 1 + y) != 0 ? x - 1 : x + 1;
  } else if (xEven && yEven) {
    if (Mod4(x + y) != 0) {
      if (std::abs(x) > std::abs(y)) {
        a = x - 2 * Sign(x);
      } else {
        b = y - 2 * Sign(y);
      }
    }
  } else if (Mod4(x + y) != 0) {
    a = x + y > 0 ? x - 1 : x + 1;
    b = x + y > 0 ? y - 1 : y + 1;
  } else {
    a = x <= y ? x + 1 : x - 1;
    b = x <= y ? y - 1 : y + 1;
  }
  const IntgAztecLattice& lattice = az.lattice;
  // Inward until an anchor that was placed.
  const auto inward = [](int c) { return c > 0 ? c - 2 : c + 2; };
  while ((std::abs(a) > lattice.grownRadius || std::abs(b) > lattice.grownRadius ||
          lattice.At(a, b).state == IntgAnchorState::Free) &&
         (a != 0 || b != 0)) {
    a = inward(a);
    b = inward(b);
  }
  const IntgAztecAnchor& anchor = lattice.At(a, b);
  const float dx = static_cast<float>(x - a);
  const float dy = static_cast<float>(y - b);
  return anchor.at + (0.5f * (dx + dy)) * anchor.first + (0.5f * (dx - dy)) * anchor.second;
}

}  // namespace kestro
