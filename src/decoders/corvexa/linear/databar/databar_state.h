// The DataBar characters seen so far. They outlast the line and the image, which is how stacked symbols are read.
#pragma once

#include "decoders/symbology/gs1/databar_votes.h"

namespace kestro {

template <typename Votes>
struct CvxDataBarCollection {
  Votes votes;
  bool aimedAt = false;      // some character lay in the aim window
  databar::LineSearch line;  // of the current line only
};

struct CvxDataBarState {
  CvxDataBarCollection<databar::OmniVotes> omni;
  CvxDataBarCollection<databar::LimitedVotes> limited;
  CvxDataBarCollection<databar::ExpandedVotes> expanded;
};

}  // namespace kestro
