// A fixed-length code of 14 cells, each ten modules wide and one byte in value, between two guards. Seven bytes are
// data, reported in hexadecimal, and seven are Reed-Solomon checks. No real sample or independent encoder is known.
#pragma once

#include "decoders/fastlinear/line/symbol.h"

namespace kestro::fld {

// Searches the whole line.
std::optional<Symbol> FindHexCode(const Elements& line);

}  // namespace kestro::fld
