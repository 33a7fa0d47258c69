// The row scan for QR finder patterns: run sequences in the proportion 1:1:3:1:1 (the cross-section of a finder,
// ISO/IEC 18004), their vertical chains and the most frequent module size. Colour changes only are looked at, so
// light-on-dark symbols give the same hits as dark-on-light ones.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "decoders/qvo/matrix/qr/qr_context.h"

namespace kestro::qvo {

namespace {

constexpr int kMaxHits = 2799;
constexpr int kLongestRun = 46;        // working pixels; a longer run ends the sequence
constexpr int kShortestOuterRun = 2;   // working pixels
constexpr int kShortestCentreRun = 5;  // working pixels
constexpr int kChainReach = 2;         // binary pixels between hits of neighbouring rows
constexpr int kBlock = 8;              // columns compared at once
static_assert(kLongestRun >= kBlock);

// The columns among p[0] .. p[7] whose bit 0 differs from the column before: bit j for p[j]. The product gathers
// bit 0 of the eight bytes into the top byte without carries (each byte's bit lands on its own place).
uint32_t ChangesIn(const uint8_t* p) {
  uint64_t here = 0, before = 0;
  std::memcpy(&here, p, sizeof here);
  std::memcpy(&before, p - 1, sizeof before);
  const uint64_t changes = (here ^ before) & 0x0101010101010101u;
  return uint32_t((changes * 0x0102040810204080u) >> 56);
}

// The five most recent complete runs of a row, oldest first: a push shifts the older ones down.
struct RunRing {
  std::array<int, 5> runs{};
  void Clear() { *this = {}; }
  void Push(int length) {
    std::copy(runs.begin() + 1, runs.end(), runs.begin());
    runs.back() = length;
  }
  int At(int i) const { return runs[size_t(i)]; }
};

// The test of five runs; the centre offset of the sequence from its end, or nothing.
struct PatternHit {
  int span = 0;
  int moduleBin = 0;
};
std::optional<PatternHit> TestPattern(const RunRing& ring) {
  const int r1 = ring.At(0), r2 = ring.At(1), r3 = ring.At(2), r4 = ring.At(3), r5 = ring.At(4);
  // The run lengths first: they turn away most sequences of a busy row before any proportion is formed.
  if (r3 < kShortestCentreRun || std::min({r1, r2, r4, r5}) < kShortestOuterRun) return std::nullopt;
  const int total = 3 * (r1 + r2) + r3 + 3 * (r4 + r5);  // 15 modules
  if (std::abs(3 * (r1 + r2) - 3 * (r4 + r5)) >= total >> 3) return std::nullopt;
  if (std::abs(r3 - 3 * (r1 + r2 + r4 + r5) / 4) >= total / 8) return std::nullopt;
  return PatternHit{r1 + r2 + r3 + r4 + r5, ((total + 7) / 15) & 255};
}

}  // namespace

QvoQrFinderSearch QvoQrFindFinders(const QvoImageFrames& frames, std::span<QvoPoint> list, std::span<uint8_t> scores) {
  const int width = frames.binaryWidth / 2;
  const int height = frames.binaryHeight / 2;
  std::array<uint8_t, 256> histogram{};  // eight-bit counters, as the module sizes are few
  // The hits go straight into the caller's list, in row order.
  const size_t capacity = std::min({list.size(), scores.size(), size_t(kMaxHits)});
  size_t hits = 0;

  for (int row = 1; row < height - 1 && hits < capacity; ++row) {
    const uint8_t* pixels = frames.binaryPixels + size_t(row) * size_t(width);
    RunRing ring;
    bool started = false;
    int runStart = 0, lastChange = 0;
    const auto changeAt = [&](int col) {
      lastChange = col;
      if (started) {
        ring.Push(col - runStart);
        if (const auto hit = TestPattern(ring)) {
          ++histogram[size_t(hit->moduleBin)];
          list[hits++] = {2 * (col - ((hit->span + 1) >> 1)), 2 * row};
        }
      }
      started = true;
      runStart = col;
    };
    const auto visit = [&](int col) {
      if ((pixels[col] & 1) != (pixels[col - 1] & 1)) {
        changeAt(col);
      } else if (col - lastChange > kLongestRun - 1) {
        ring.Clear();
        started = false;
        lastChange = col;
      }
    };
    // Eight columns are compared at once and only their colour changes are visited. Between two changes the
    // long-run reset falls at most once per eight columns, as the longest run exceeds eight; a reset just before a
    // change only clears the runs, since the change then sets its own column.
    int col = 1;
    for (; col + kBlock <= width && hits < capacity; col += kBlock) {
      uint32_t changes = ChangesIn(pixels + col);
      if (changes == 0) {
        if (lastChange + kLongestRun < col + kBlock) {
          ring.Clear();
          started = false;
          lastChange += kLongestRun;
        }
        continue;
      }
      for (; changes != 0 && hits < capacity; changes &= changes - 1) {
        const int change = col + std::countr_zero(changes);
        if (lastChange + kLongestRun < change) {
          ring.Clear();
          started = false;
        }
        changeAt(change);
      }
    }
    for (; col < width && hits < capacity; ++col) visit(col);
  }
  if (hits == 0) return {};

  const int n = int(hits);
  // How many rows below each hit continue it.
  for (int k = 0; k < n; ++k) {
    QvoPoint current = list[size_t(k)];
    for (int j = k + 1; j < n; ++j) {
      const QvoPoint next = list[size_t(j)];
      if (std::abs(next.y - current.y) > kChainReach) break;
      if (std::abs(next.x - current.x) <= kChainReach) {
        ++scores[size_t(k)];
        current = next;
      }
    }
  }
  const auto mode = std::max_element(histogram.begin(), histogram.end() - 1);
  return {n, int(mode - histogram.begin())};
}

}  // namespace kestro::qvo
