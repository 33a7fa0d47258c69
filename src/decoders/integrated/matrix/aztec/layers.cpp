// Reading an Aztec symbol's modules from the bullseye's square: the orientation marks and the mode message on the
// ring round the bullseye, then the data layers in the order of the standard.
#include <algorithm>
#include <array>
#include <cmath>

#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/math/reed_solomon.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/matrix/aztec/anchors.h"
#include "decoders/integrated/matrix/aztec/context.h"

namespace kestro {
namespace {

constexpr int kLeastMarks = 9;     // of the twelve orientation marks
constexpr int kMostRingDarks = 3;  // on ring 5 of a full-range symbol, which is light
constexpr int32_t kLeastCentreScore = 50;
constexpr int32_t kLeastSmallCentreScore = 32;
constexpr int kNotifyModeRead = 13;
constexpr uint32_t kFullRangeFirst = 1U << 3;  // of the Aztec option word: the known modules are a full-range one's

int32_t SampleAt(const IntgAztecContext& az, IntgPointF p) { return IntgSampleBicubicF(az.decodeContext->image, p); }

// Image module (x, y): before the orientation is known.
IntgPointF ImageModule(const IntgAztecContext& az, int x, int y) { return IntgAztecAnchorModule(az, x, y); }

bool Dark(const IntgAztecContext& az, int32_t value) {
  return az.inverted ? value > az.threshold : value < az.threshold;
}

// The 8 r modules of ring r, clockwise from its top left corner.
int SampleRing(const IntgAztecContext& az, int r, std::array<int32_t, 64>& out) {
  int n = 0;
  for (int side = 0; side < 4; ++side) {
    for (int f = 0; f < 2 * r; ++f) {
      int x = -r + f, y = -r;
      for (int turn = 0; turn < side; ++turn) {
        const int t = x;
        x = -y;
        y = t;
      }
      out[static_cast<size_t>(n++)] = SampleAt(az, ImageModule(az, x, y));
    }
  }
  return n;
}

int32_t RingMean(const IntgAztecContext& az, int r) {
  std::array<int32_t, 64> ring{};
  const int n = SampleRing(az, r, ring);
  int64_t sum = 0;
  for (int i = 0; i < n; ++i) sum += ring[static_cast<size_t>(i)];
  return static_cast<int32_t>(sum / n);
}

// The quarter turns from symbol to image at which the orientation marks match best; nothing below kLeastMarks.
std::optional<int> Orientation(const IntgAztecContext& az, std::span<const bool> bits, int r) {
  const int n = 8 * r;
  int best = -1, bestCount = -1;
  for (int k = 0; k < 4; ++k) {
    int count = 0;
    for (int corner = 0; corner < 4; ++corner) {
      const auto& marks = aztec::kOrientationMarks[static_cast<size_t>((corner - k + 4) % 4)];
      for (int j = 0; j < 3; ++j) {
        const bool dark = bits[static_cast<size_t>((corner * 2 * r - 1 + j + n) % n)];
        count += dark == (marks[static_cast<size_t>(j)] != 0) ? 1 : 0;
      }
    }
    if (count > bestCount) {
      bestCount = count;
      best = k;
    }
  }
  (void)az;
  if (bestCount < kLeastMarks) return std::nullopt;
  return best;
}

bool DecodeModeWords(IntgAztecContext& az, std::span<const bool> bits, int r, int k) {
  const bool compact = r == 5;
  std::array<int32_t, aztec::kMostModeWords> words{};
  int count = 0;
  for (int side = 0; side < 4; ++side) {
    const int base = ((side + k) % 4) * 2 * r;
    for (int f = 0; f < 2 * r; ++f) {
      if (!aztec::IsModeBit(compact, f)) continue;
      words[static_cast<size_t>(count / aztec::kModeWordBits)] =
          words[static_cast<size_t>(count / aztec::kModeWordBits)] << 1 | (bits[static_cast<size_t>(base + f)] ? 1 : 0);
      ++count;
    }
  }
  const int n = count / aztec::kModeWordBits;
  const aztec::ModeMessage mode = aztec::ModeMessageOf(compact);
  std::array<int32_t, aztec::kMostModeWords> reversed{};
  std::reverse_copy(words.begin(), words.begin() + n, reversed.begin());
  const std::span<int32_t> block = std::span(reversed).first(static_cast<size_t>(n));
  if (IntgRsDecode(IntgGetGaloisField(IntgFieldId::Gf16), block, n - mode.dataWords).status < 0) return false;
  std::reverse_copy(block.begin(), block.end(), words.begin());
  int value = 0;
  for (int i = 0; i < mode.dataWords; ++i) value = value << aztec::kModeWordBits | words[static_cast<size_t>(i)];
  const int countBits = mode.countBits;
  int layers = (value >> countBits) + 1;
  int data = value & ((1 << countBits) - 1);
  // A reader-initialisation symbol sets the count's highest bit, which symbols of so few layers never need.
  if (layers <= mode.mostProgrammingLayers && ((data >> (countBits - 1)) & 1) != 0) {
    data &= ~(1 << (countBits - 1));
    az.readerInitialisation = true;
  }
  az.shape = {.compact = compact, .layers = layers};
  az.dataWords = data + 1;
  az.orientation = k;
  return az.dataWords < az.shape.Codewords();
}

}  // namespace

IntgPointF IntgAztecModuleToImage(const IntgAztecContext& az, int x, int y) {
  for (int turn = 0; turn < az.orientation; ++turn) {
    const int t = x;
    x = -y;
    y = t;
  }
  return ImageModule(az, x, y);
}

namespace {

// The lattice round the bullseye, to radius 4; false when the centre anchor sees too few of the bullseye's edges.
bool SeedLattice(IntgAztecContext& az) {
  constexpr int kBullseyeRadius = 4;
  az.lattice.compact = (static_cast<uint32_t>(az.decodeContext->params->aztecOptions) & kFullRangeFirst) == 0;
  const int32_t score = IntgAztecSeedAnchors(az, kBullseyeRadius);
  if (score < (az.small ? kLeastSmallCentreScore : kLeastCentreScore)) return false;
  IntgAztecQueueAnchorRing(az, 0);
  IntgAztecGrowAnchors(az, kBullseyeRadius);
  return true;
}

// Grows the lattice from the mode ring to the anchor radius that the symbol's size needs.
void GrowLatticeOverLayers(IntgAztecContext& az) {
  const bool compact = az.shape.compact;
  const int outer = ((az.shape.Size() - 5) / 2) & ~1;
  IntgAztecQueueAnchorRing(az, compact ? 4 : 6);
  IntgAztecResetAnchors(az, compact ? 6 : 8, outer);
  IntgAztecGrowAnchors(az, outer);
}

}  // namespace

bool IntgAztecReadModeMessage(IntgAztecContext& az) {
  const IntgPointF axisX = az.axisX;
  for (const bool mirror : {false, true}) {
    az.axisX = mirror ? IntgPointF{-axisX.x, -axisX.y} : axisX;
    az.readerInitialisation = false;
    if (!SeedLattice(az)) return false;
    const int32_t ring3 = RingMean(az, 3);
    const int32_t ring4 = RingMean(az, 4);
    az.threshold = (ring3 + ring4) / 2;
    az.contrast = std::abs(ring3 - ring4);
    std::array<int32_t, 64> ring{};
    std::array<bool, 64> bits{};
    int n = SampleRing(az, 5, ring);
    int darks = 0;
    for (int i = 0; i < n; ++i) darks += Dark(az, ring[static_cast<size_t>(i)]) ? 1 : 0;
    const int r = darks > kMostRingDarks ? 5 : 7;
    if (r == 7) {
      constexpr int kFullModeRadius = 6;
      az.lattice.compact = false;
      IntgAztecQueueAnchorRing(az, 4);
      IntgAztecResetAnchors(az, kFullModeRadius, kFullModeRadius);
      IntgAztecGrowAnchors(az, kFullModeRadius);
      n = SampleRing(az, 7, ring);
    }
    for (int i = 0; i < n; ++i) bits[static_cast<size_t>(i)] = Dark(az, ring[static_cast<size_t>(i)]);
    const auto k = Orientation(az, std::span(bits).first(static_cast<size_t>(n)), r);
    if (!k) continue;
    az.mirrored = mirror;
    if (!DecodeModeWords(az, std::span(bits).first(static_cast<size_t>(n)), r, *k)) return false;
    if (IntgHostNotify(kNotifyModeRead) == kIntgHostStop) IntgAbandonDecode();
    GrowLatticeOverLayers(az);
    return true;
  }
  return false;
}

bool IntgAztecReadLayers(IntgAztecContext& az) {
  const int wordBits = az.shape.WordBits();
  const int words = az.shape.Codewords();
  int skip = az.shape.Bits() % wordBits;
  size_t read = 0;
  aztec::ForEachDataModule(az.shape, [&](aztec::Module m) {
    const int32_t grey = SampleAt(az, IntgAztecModuleToImage(az, m.x, m.y));
    if (skip > 0) {
      --skip;
      return;
    }
    if (read < az.greys.size()) az.greys[read++] = grey;
  });
  if (static_cast<int>(read) != words * wordBits) return false;
  // The symbol is read from its last codeword back; a codeword of more contrast than any before it sets the threshold
  // for itself and the ones after it.
  int32_t threshold = az.threshold;
  int32_t contrast = az.contrast;
  for (int w = words - 1; w >= 0; --w) {
    const auto group = std::span(az.greys).subspan(static_cast<size_t>(w * wordBits), static_cast<size_t>(wordBits));
    const auto [lo, hi] = std::ranges::minmax(group);
    if (2 * (hi - lo) > contrast) {
      contrast = hi - lo;
      threshold = (lo + hi) / 2;
    }
    int32_t word = 0;
    for (const int32_t grey : group) {
      const bool dark = az.inverted ? grey > threshold : grey < threshold;
      word = word << 1 | (dark ? 1 : 0);
    }
    az.codewords[static_cast<size_t>(w)] = word;
  }
  return true;
}

}  // namespace kestro
