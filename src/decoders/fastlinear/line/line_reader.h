// Looks for a symbol among the elements of one scan line after another.
#pragma once

#include "decoders/fastlinear/line/symbol.h"
#include "decoders/fastlinear/settings/settings.h"
#include "decoders/fastlinear/symbols/databar.h"

namespace kestro::fld {

// One reader serves the lines of one frame.
class LineReader {
 public:
  explicit LineReader(const Settings& settings) : settings_(settings), dataBar_(settings) {}

  LineReading Read(const Elements& line);

 private:
  const Settings& settings_;
  DataBarReader dataBar_;
};

}  // namespace kestro::fld
