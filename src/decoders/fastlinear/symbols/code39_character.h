// Tells the wide elements of a Code 39 character from the narrow ones.
#pragma once

#include <optional>

#include "decoders/fastlinear/line/widths.h"

namespace kestro::fld {

struct Code39Character {
  int value;
  int ratio;  // wide to narrow, in percent
};

// Full effort adds a third attempt, by the order of the widths.
std::optional<Code39Character> ReadCode39Character(const Elements& character, bool fullEffort);

}  // namespace kestro::fld
