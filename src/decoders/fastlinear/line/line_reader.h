// Looks for a symbol among the elements of one scan line after another.
#pragma once

#include <optional>

#include "decoders/fastlinear/line/symbol.h"
#include "decoders/fastlinear/settings/settings.h"

namespace kestro::fld {

struct LineReading {
  std::optional<Symbol> symbol;
  bool partial = false;  // no symbol yet, but further lines may complete one
};

// One reader serves the lines of one frame.
class LineReader {
 public:
  explicit LineReader(const Settings& settings) : settings_(settings) {}

  LineReading Read(const Elements& line);

 private:
  const Settings& settings_;
};

}  // namespace kestro::fld
