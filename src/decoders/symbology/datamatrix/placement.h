// Where the codewords of Data Matrix ECC 200 lie (ISO/IEC 16022, annex F).
#pragma once

#include <array>
#include <functional>

#include "decoders/symbology/datamatrix/sizes.h"

namespace kestro::datamatrix {

// The eight modules of a codeword, the most significant first.
using CodewordModules = std::array<Point, 8>;

// Visits all codewords in order. Modules count from the top left of the whole symbol, borders included.
void ForEachCodeword(const Size& size, const std::function<void(const CodewordModules&)>& visit);

}  // namespace kestro::datamatrix
