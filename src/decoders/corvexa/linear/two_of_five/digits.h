// The digit of the 2 of 5 codes that carry it in five bars, or in the five spaces between them.
#pragma once

#include "base/text_writer.h"
#include "decoders/corvexa/linear/two_widths.h"
#include "decoders/symbology/linear/two_of_five.h"

namespace kestro {

// Both look at the elements 0, 2, 4, 6 and 8.
inline int CvxTwoOfFiveThreshold(CvxElements elements) {
  return CvxFiveElementThreshold(CvxSumAlternateWidths(elements, two_of_five::kDigitElements));
}

// Writes the digit, if it is one.
inline bool CvxTwoOfFiveBars(CvxElements elements, CvxWideRatio& ratio, TextWriter& message) {
  const int threshold = CvxTwoOfFiveThreshold(elements);
  unsigned pattern = 0;
  int twoWide = 0;
  int threeNarrow = 0;
  for (int index = 0; index < two_of_five::kDigitElements; ++index) {
    const bool wide = CvxElementWide(elements, 2 * index, threshold);
    pattern = pattern << 1 | wide;
    (wide ? twoWide : threeNarrow) += elements[2 * index];
  }
  const int digit = two_of_five::kDigitByPattern[pattern];
  if (digit == kNoValue) return false;
  ratio.Add(150 * twoWide / threeNarrow);
  message.Put('0' + digit);
  return true;
}

}  // namespace kestro
