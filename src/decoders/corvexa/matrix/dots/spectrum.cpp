/*
 * The two axes of a dot lattice are read from the strongest waves in a tile of 32 by 32 samples.
 * Spectrum transforms the tile, StrongPeaks collects its distinct peaks, and CvxFindLatticeAxes
 * takes the two of highest frequency, checks that they are about a quarter turn apart and converts
 * them to steps in quarter pixels.
 */
#include "decoders/corvexa/matrix/dots/spectrum.h"

#include <algorithm>
#include <array>

#include "base/static_vector.h"
#include "decoders/corvexa/geometry/angles.h"
#include "decoders/corvexa/lines/fft.h"

namespace kestro {
namespace {

constexpr int kTile = 32;
constexpr int kPeakReach = 2;
// 13, so that the peak test, which looks two further, stays within column 15.
constexpr int kHighestFrequency = kTile / 2 - 1 - kPeakReach;

// The tile is real, so its spectrum is symmetric and only the right half, with a margin, is computed.
class Spectrum {
 public:
  Spectrum(const ImageView& view, CvxPoint centre, int step) {
    for (int y = 0; y < kTile; ++y) {
      const std::span row = std::span(values_).subspan(y * kTile, kTile);
      for (int x = 0; x < kTile; ++x) {
        row[x] = {view.AtClamped(centre.x + (x - kTile / 2) * step, centre.y + (y - kTile / 2) * step), 0};
      }
      CvxFftInPlace(row, kTile, 1);
    }
    // Must follow the rows. Columns -2 to 15 are finished, with the negative ones in slots 30 and
    // 31; slots 16 to 29 hold only the row transform, and Power must not be asked for them.
    for (int x = -kPeakReach; x < kTile / 2; ++x)
      CvxFftInPlace(std::span(values_).subspan(x & (kTile - 1)), kTile, kTile);
  }

  int64_t Power(CvxPoint frequency) const {
    const CvxPoint value = values_[(frequency.y & (kTile - 1)) * kTile + (frequency.x & (kTile - 1))];
    return CvxDot(value, value);
  }

  // Above its neighbours, and far above theirs.
  bool IsPeak(CvxPoint frequency) const {
    const int64_t power = Power(frequency);
    for (int y = -kPeakReach; y <= kPeakReach; ++y) {
      for (int x = -kPeakReach; x <= kPeakReach; ++x) {
        const int distance = std::max(CvxAbs(x), CvxAbs(y));
        // Skips the frequency itself and the four corners of the 5 by 5 square. Equal neighbours
        // rule out a peak, so a flat stretch, even one of zeros, has none.
        if (distance == 0 || CvxLengthL1({x, y}) == 2 * kPeakReach) continue;
        if (Power(frequency + CvxPoint{x, y}) >= (distance == 1 ? power : power / 3)) return false;
      }
    }
    return true;
  }

 private:
  std::array<CvxPoint, kTile * kTile> values_;
};

using Peaks = StaticVector<CvxPoint, 16>;

// The peaks with more than a quarter of the greatest power.
Peaks StrongPeaks(const Spectrum& spectrum) {
  Peaks peaks;
  int64_t greatest = 0;
  for (int y = -kHighestFrequency - 1; y <= kHighestFrequency; ++y) {
    // Takes one of each pair of opposite frequencies: (0, -3) is scanned, its mirror (0, 3) is
    // not. The mean at (0, 0) is left out as well.
    for (int x = y < 0 ? 0 : 1; x <= kHighestFrequency; ++x) {
      if (spectrum.IsPeak({x, y}) && peaks.Push({x, y})) greatest = std::max(greatest, spectrum.Power({x, y}));
    }
  }
  Peaks strong;
  for (const CvxPoint peak : peaks) {
    if (spectrum.Power(peak) > greatest / 4) strong.Push(peak);
  }
  return strong;
}

// The list must not be empty, as the result of the search is dereferenced at once.
CvxPoint TakeFinest(Peaks& peaks) {
  const auto* const finest = std::ranges::max_element(peaks, {}, [](CvxPoint peak) { return CvxDot(peak, peak); });
  const CvxPoint frequency = *finest;
  peaks.Erase(finest - peaks.begin());
  return frequency;
}

}  // namespace

std::optional<CvxLatticeAxes> CvxFindLatticeAxes(const ImageView& view, CvxPoint centre, int step) {
  constexpr int kQuarterTurn = 16;
  constexpr int kTolerance = 4;
  Peaks peaks = StrongPeaks(Spectrum(view, centre, step));
  if (peaks.size() < 2) return std::nullopt;
  CvxPoint a = TakeFinest(peaks);
  const CvxPoint b = TakeFinest(peaks);
  // The opposite frequency is the same wave, so a may be turned round to put b clockwise of it.
  if (CvxCross(a, b) < 0) a = -a;
  // The mask keeps the difference within one turn of 64: angles 60 and 12 give -48, which becomes
  // 16, a quarter turn. 12 to 20 are accepted.
  const int turn = (CvxPseudoAngle({}, b, kQuarterTurn) - CvxPseudoAngle({}, a, kQuarterTurn)) & (4 * kQuarterTurn - 1);
  if (CvxAbs(turn - kQuarterTurn) > kTolerance) return std::nullopt;

  const auto wavelength = [step](CvxPoint f) {
    // Dividing by the squared length turns cycles per tile into one period: (8, 0) at step 1 gives
    // 8 * 128 / 64 = 16 quarter pixels, which is 32 / 8 = 4 pixels. The divisor is not 0, since
    // (0, 0) is no candidate.
    return CvxPointScale(f, 4 * kTile * step, static_cast<int>(CvxDot(f, f)));
  };
  return CvxLatticeAxes{wavelength(a), wavelength(b)};
}

}  // namespace kestro
