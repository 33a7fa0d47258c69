// UPC/EAN digits on an edge list. Each is decoded in two independent ways, which must not disagree.
#pragma once

#include <cstdint>
#include <optional>

#include "base/static_vector.h"
#include "decoders/corvexa/linear/elements.h"

namespace kestro {

struct CorvexaContext;

// Neighbouring digits in the order of reading.
struct CvxUpcDigits {
  StaticVector<uint8_t, 6> text;
  unsigned parity = 0;  // a bit for each, the first highest, set for character set A; the same in both directions
};

// How much wider than nominal a digit's two bars are together, in eighths of a module. The guards tell.
struct CvxUpcInk {
  int eighths = 0;

  // Each guard begins with a space and bar of one module each; the second has two such pairs.
  static CvxUpcInk Of(CvxElements countedTwice, CvxElements twoPairs, int digitsWidth, int digits);
};

// `count` digits, one every `pitch` elements.
std::optional<CvxUpcDigits> CvxUpcReadDigits(CorvexaContext& ctx, CvxElements first, CvxUpcInk ink, int count,
                                             int pitch = 4);

}  // namespace kestro
