// Finds GS1 DataBar characters anywhere on a scan line. The symbols have no quiet zones, so each character is
// recognised together with the finder pattern or check character beside it.
#pragma once

#include "base/static_vector.h"
#include "decoders/symbology/linear/elements.h"

namespace kestro::databar {

// The places of an Omnidirectional symbol are left outside, left inside, right outside and right inside; those of
// Limited are left and right; those of Expanded are left and right of finder A1, A2, B1, ... F2.
struct Sighting {
  int place;
  int value;
  int checksumShare;
  int marker;  // the value of the finder or check character
};

using Sightings = StaticVector<Sighting, 4>;

// The search for one kind of DataBar along one line. Offer it the edges of the line in ascending order; it answers
// with the characters that, with their marker, end at that edge.
class LineSearch {
 public:
  Sightings OmniAt(const Elements& line, int edge);
  Sightings LimitedAt(const Elements& line, int edge);
  Sightings ExpandedAt(const Elements& line, int edge);

  // The latest unbroken run of pieces, as edges of the line, and whether its symbol lies against the line.
  int RunStart() const { return runStart_; }
  int RunEnd() const { return runEnd_; }
  int RunElements() const { return runEnd_ - runStart_; }
  bool Reversed() const { return reversed_; }

 private:
  void NotePiece(int start, int end, int continuesAt, int resumeAt, bool reversed);

  int resumeAt_ = 0;
  int runStart_ = 0;
  int runEnd_ = 0;
  bool reversed_ = false;
};

}  // namespace kestro::databar
