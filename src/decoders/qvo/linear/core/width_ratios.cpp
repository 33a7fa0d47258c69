// Consistency tests over several characters of a two-width symbol: its gaps alike, and each character's wide and
// narrow elements within a ratio.
#include <algorithm>
#include <array>

#include "decoders/qvo/linear/core/element_reader.h"

namespace kestro::qvo {

namespace {

constexpr uint16_t kNoneYet = 0xFFFF;  // the narrowest width before any element is seen

}  // namespace

// `count` characters have count - 1 gaps, read from `gap` toward lower indices. The division drops
// the fraction: with maxRatio 2, widths 29 and 10 pass while 30 and 10 fail. Fewer than two
// characters, or a zero width among the gaps, pass untested.
bool QvoCheckGapRatio(QvoReaderContext& context, int gap, uint32_t count, uint32_t maxRatio) {
  const int step = context.reader.elementsPerCharacter + 1;
  uint16_t widest = 0, narrowest = kNoneYet;
  for (uint32_t i = 0; i + 1 < count; ++i) {
    const uint16_t w = context.line.Width(gap - int(i) * step);
    widest = std::max(widest, w);
    narrowest = std::min(narrowest, w);
  }
  if (count < 2 || narrowest == 0 || widest / narrowest <= maxRatio) return true;
  context.reader.error = QvoReaderError::Gap;
  return false;
}

bool QvoCheckCharRatios(QvoReaderContext& context, int first, uint32_t count, uint32_t n, bool withGap,
                        uint8_t maxRatio) {
  int at = first;
  for (uint32_t c = 0; c < count; ++c) {
    // The last character has no gap after it, so no extra element is measured there.
    const uint32_t elements = n + (withGap && c + 1 < count ? 1 : 0);
    std::array<uint16_t, 2> widest{}, narrowest{kNoneYet, kNoneYet};
    for (uint32_t k = 0; k < elements; ++k) {
      const uint16_t w = context.line.Width(at - int(k));
      // k & 1 keeps the two colours apart, counted from this character's first element.
      widest[k & 1] = std::max(widest[k & 1], w);
      narrowest[k & 1] = std::min(narrowest[k & 1], w);
    }
    for (int colour = 0; colour < 2; ++colour) {
      // A colour without elements or with a zero width is skipped, which also avoids dividing by
      // zero.
      if (narrowest[size_t(colour)] == 0 || narrowest[size_t(colour)] == kNoneYet) continue;
      if (widest[size_t(colour)] / narrowest[size_t(colour)] > maxRatio) {
        context.reader.error = QvoReaderError::Unclassified;
        return false;
      }
    }
    at -= int(n) + (withGap ? 1 : 0);
  }
  return true;
}

}  // namespace kestro::qvo
