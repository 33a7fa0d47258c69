// From the front end's labels on a symbol to the application's.
#pragma once

#include <cstdint>
#include <string_view>

#include "frontend/core/sd_result.h"
#include "frontend/decode_result.h"
#include "frontend/symbology_code.h"

namespace kestro {

// Empty for a symbology without a name.
std::string_view SymbologyNameOf(SdSymbology symbology, int subKind);
SymbologyCode SymbologyCodeOf(SdSymbology symbology, int subKind);
SymbologyClass SymbologyClassOf(SdSymbology symbology);
// extra is the error-correction character of a Data Matrix symbol, if it is known.
uint32_t SymbologyModifiersOf(SdSymbology symbology, uint32_t variant, uint8_t extra = 0);

// Makes the record anew from everything in the symbol but its data, stamped with the present time.
void LabelRecord(DecodeResult& record, const SdSymbolInfo& symbol);

}  // namespace kestro
