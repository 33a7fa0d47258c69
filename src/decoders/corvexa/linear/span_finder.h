// Finds the stretches of an edge list that lie between two quiet zones, and hands each to CvxDecodeSpan.
#pragma once

#include <array>

#include "decoders/corvexa/linear/scan_state.h"

namespace kestro {

struct CorvexaContext;

// To be shown every entry in turn. A quiet zone is an element that is wide beside the 17 next to it; a strict and a
// lenient measure of that each keep their own start.
class CvxSpanFinder {
 public:
  explicit CvxSpanFinder(int firstEntry) : starts_{firstEntry, firstEntry} {}

  void CvxSpanAtOdd(CorvexaContext& ctx, int entry);   // the entry ends a space
  void CvxSpanAtEven(CorvexaContext& ctx, int entry);  // it ends a bar, which may be a dark border close to the symbol

 private:
  bool Try(CorvexaContext& ctx, CvxSpan span);

  std::array<int, 2> starts_;
  CvxSpan lastTried_;
};

}  // namespace kestro
