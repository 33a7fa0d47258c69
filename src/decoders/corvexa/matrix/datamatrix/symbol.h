// From the modules of a Data Matrix symbol to its message.
//
// The modules lie in ctx.search.modules, the solid sides on the left and at the bottom: 1 for the symbol's
// foreground, 0 for its background, or kCvxOutside. The border is not looked at.
#pragma once

#include <optional>
#include <variant>

#include "decoders/symbology/datamatrix/sizes.h"

namespace kestro {

struct CorvexaContext;

struct CvxDmEcc200Symbol {
  datamatrix::Size size;
  bool mirrored = false;
};

// ECC 000 to ECC 140.
struct CvxDmLegacySymbol {
  int level = 0;
  int base = 0;  // of its character set
};

using CvxDmSymbol = std::variant<CvxDmEcc200Symbol, CvxDmLegacySymbol>;

// Leaves the result Read, ready for the commit, or Nothing.
std::optional<CvxDmSymbol> CvxDataMatrixDecode(CorvexaContext& ctx, int columns, int rows);

}  // namespace kestro
