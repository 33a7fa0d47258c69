// The four ways in which a line-only engine, which cannot sample again, makes edges of one grey row.
#pragma once

#include "decoders/corvexa/lines/line_state.h"

namespace kestro {

enum class CvxLineVariant { Cautious, Keen, Halved, Quartered };

// Makes state.edges of state.samples, which must fit the buffers. The first two variants share their work.
class CvxLineConditioner {
 public:
  CvxLineConditioner(CvxLineState& state, int lineMode) : state_(state), lineMode_(lineMode) {}

  void FindEdges(CvxLineVariant variant);

 private:
  CvxLineState& state_;
  int lineMode_;
  bool dualEdgesFound_ = false;
};

// Smooths every pitch-th sample and runs the table-driven edge finder.
void CvxConditionedEdges(CvxLineState& state, int pitch, int lineMode);

// Every pitch-th of the current samples, as a fine profile.
CvxProfile CvxLoadFineProfile(CvxLineState& state, int pitch = 1);

}  // namespace kestro
