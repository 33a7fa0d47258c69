// The decoders of the postal types. Each reads the measured bars of the context and reports what it reads.
#pragma once

#include <string_view>

#include "decoders/integrated/postal/postal.h"

namespace kestro {

// POSTNET and PLANET, by the context's type: one of them or either.
void IntgDecodePostnet(IntgPostalContext& ctx);
void IntgDecodeRm4scc(IntgPostalContext& ctx);
void IntgDecodeKix(IntgPostalContext& ctx);
void IntgDecodeJapanPost(IntgPostalContext& ctx);
void IntgDecodeAustraliaPost(IntgPostalContext& ctx);
void IntgDecodeIntelligentMail(IntgPostalContext& ctx);
void IntgDecodeJ18(IntgPostalContext& ctx);
// The 11/17-character four-state code, and Royal Mail Mailmark, which shares its characters.
void IntgDecodeFourState11Or17(IntgPostalContext& ctx);
void IntgDecodeMailmark(IntgPostalContext& ctx);
void IntgDecodeFormatIdCode(IntgPostalContext& ctx);
void IntgDecodeThreeBarCode(IntgPostalContext& ctx);
void IntgDecodeInterleavedCode(IntgPostalContext& ctx);

// 1 for a text of the Dutch postcode form, 2 for one of the fixed texts, else 0.
int IntgValidateKix(std::string_view text);

}  // namespace kestro
