#include "decoders/symbology/qr/placement.h"

#include <algorithm>

namespace kestro::qr {

FunctionPatterns::FunctionPatterns(int version)
    : size_(SizeOfVersion(version)), hasVersionInfo_(version >= kFirstVersionWithVersionInfo) {
  if (version == 1) return;
  const AlignmentLines lines = AlignmentLinesOf(version);
  for (const int line : lines) {
    const Band band = line == lines.front() ? Band::First : line == lines.back() ? Band::Last : Band::Inner;
    std::fill_n(bands_.begin() + line - 2, 5, band);
  }
}

bool FunctionPatterns::Cover(int x, int y) const {
  // The patterns are symmetric about the main diagonal.
  const int low = std::min(x, y);
  const int high = std::max(x, y);
  if (x == kTimingLine || y == kTimingLine) return true;
  if (low <= 8 && (high <= 8 || high >= size_ - 8)) return true;  // a finder with its format information
  if (hasVersionInfo_ && low < kTimingLine && high >= size_ - 11) return true;
  if (bands_[low] == Band::None || bands_[high] == Band::None) return false;
  return bands_[low] != Band::First || bands_[high] == Band::Inner;  // none where a finder is
}

}  // namespace kestro::qr
