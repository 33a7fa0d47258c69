// The lattice of anchor points that places an Aztec symbol's modules: anchors sit on every second module along both
// diagonals, each snapped onto the module edges round it and carrying its own diagonal vectors, so that the modules
// follow perspective and bending across the symbol. It grows best first from the bullseye centre outward.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "decoders/integrated/core/math/point.h"
#include "decoders/symbology/aztec/layout.h"

namespace kestro {

struct IntgAztecContext;

enum class IntgAnchorState : uint8_t { Free, Located, Expanded };

// Anchor (x, y) of the symbol's modules, x and y even and x + y divisible by 4.
struct IntgAztecAnchor {
  IntgPointF at;      // image position, pixels
  IntgPointF first;   // one module along the diagonal (1, 1)
  IntgPointF second;  // one module along the diagonal (1, -1)
  int32_t score = 0;
  IntgAnchorState state = IntgAnchorState::Free;
};

inline constexpr int kIntgAnchorReach = aztec::kMaxRadius + 1;  // |x| and |y| of an anchor
inline constexpr int kIntgAnchorSide = kIntgAnchorReach + 1;    // anchors along one axis: x / 2 + 38
inline constexpr int kIntgAnchorCount = kIntgAnchorSide * kIntgAnchorSide;

struct IntgAztecQueued {
  int32_t score = 0;
  int8_t x = 0;
  int8_t y = 0;
};

struct IntgAztecLattice {
  std::array<IntgAztecAnchor, kIntgAnchorCount> anchors{};
  std::vector<IntgAztecQueued> queue;
  int grownRadius = 0;  // anchors further out than this are never used
  int polled = 0;       // neighbours placed since the host was last asked
  bool compact = false;

  static constexpr bool Valid(int x, int y) {
    return x % 2 == 0 && y % 2 == 0 && (x + y) % 4 == 0 && x >= -kIntgAnchorReach && x <= kIntgAnchorReach &&
           y >= -kIntgAnchorReach && y <= kIntgAnchorReach;
  }
  static constexpr size_t Index(int x, int y) {
    return static_cast<size_t>((y / 2 + kIntgAnchorReach / 2) * kIntgAnchorSide + x / 2 + kIntgAnchorReach / 2);
  }
  IntgAztecAnchor& At(int x, int y) { return anchors[Index(x, y)]; }
  const IntgAztecAnchor& At(int x, int y) const { return anchors[Index(x, y)]; }
};

// All anchors free and the grown radius given; the centre anchor located from the bullseye's centre and module
// vectors and snapped. Its score.
int32_t IntgAztecSeedAnchors(IntgAztecContext& az, int radius);
// Frees the anchors with |x|, |y| <= b and max(|x|, |y|) >= a; b becomes the grown radius.
void IntgAztecResetAnchors(IntgAztecContext& az, int a, int b);
// Queues the located anchors (x, y) of x, y in -r, -r + 4, ..., r with max(|x|, |y|) = r.
void IntgAztecQueueAnchorRing(IntgAztecContext& az, int r);
// Best first: places every free anchor within radius r that a located one reaches along a diagonal.
void IntgAztecGrowAnchors(IntgAztecContext& az, int r);
// Moves the anchor onto the module edges round it; the score says how many edges and known modules it saw.
int32_t IntgAztecSnapAnchor(IntgAztecContext& az, IntgAztecAnchor& anchor, int x, int y);
// Module (x, y) of the unturned symbol from its nearest anchor inside the grown radius.
IntgPointF IntgAztecAnchorModule(const IntgAztecContext& az, int x, int y);

}  // namespace kestro
