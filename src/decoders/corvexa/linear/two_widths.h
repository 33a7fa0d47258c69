// What the readers of the symbologies with narrow and wide elements share.
#pragma once

#include "decoders/corvexa/linear/elements.h"

namespace kestro {

// The ratio of wide to narrow elements, averaged over the characters of a symbol. It gives the width in modules.
class CvxWideRatio {
 public:
  void Add(int percent) {
    sum_ += percent;
    ++count_;
  }
  int Percent() const { return count_ == 0 ? 0 : (sum_ + count_ / 2) / count_; }

 private:
  int sum_ = 0;
  int count_ = 0;
};

// Between narrow and wide, for five elements of this total width of which one or two are wide.
constexpr int CvxFiveElementThreshold(int totalWidth) { return 7 * totalWidth / 32; }

// The four bits of an MSI or Plessey character, the first one highest. A bar wider than its space is a 1.
inline unsigned CvxPulseWidthBits(CvxElements character) {
  unsigned bits = 0;
  for (int bar = 0; bar < 8; bar += 2) bits = bits << 1 | (character[bar] > character[bar + 1]);
  return bits;
}

inline int CvxWidestElement(CvxElements elements, int count) {
  int widest = 0;
  for (int index = 0; index < count; ++index) widest = std::max(widest, elements[index]);
  return widest;
}

}  // namespace kestro
