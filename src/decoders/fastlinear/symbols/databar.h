// GS1 DataBar Omnidirectional, Limited and Expanded, put together from the scan lines of one frame.
#pragma once

#include "decoders/fastlinear/line/symbol.h"
#include "decoders/fastlinear/settings/settings.h"
#include "decoders/symbology/gs1/databar_votes.h"

namespace kestro::fld {

class DataBarReader {
 public:
  explicit DataBarReader(const Settings& settings) : settings_(settings) {}

  // Counts the votes of one more line.
  LineReading Read(const Elements& line);

 private:
  LineReading ReadOmni(const Elements& line);
  LineReading ReadLimited(const Elements& line);
  LineReading ReadExpanded(const Elements& line);

  const Settings& settings_;
  databar::OmniVotes omni_;
  databar::LimitedVotes limited_;
  databar::ExpandedVotes expanded_;
};

}  // namespace kestro::fld
