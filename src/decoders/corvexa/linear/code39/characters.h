// Measures the characters of one Code 39 symbol.
#pragma once

#include "decoders/corvexa/linear/two_widths.h"

namespace kestro {

class CvxCode39Characters {
 public:
  explicit CvxCode39Characters(int security) : security_(security) {}

  // The value of the character that the elements begin with, or kNoValue.
  int CvxCode39Char(CvxElements character);

  // Of the characters read so far.
  int Modules(int characters) const { return characters * (3 * ratio_.Percent() + 700) / 100 - 1; }
  int RescuePenalty() const { return rescued_; }
  int WideElementPenalty() const;

 private:
  int security_;
  CvxWideRatio ratio_;
  int rescued_ = 0;
  int widestShare_ = 0;  // of any element in its character, in 1/256
};

}  // namespace kestro
