// Lines of printed text, found by two blots of similar size.
#pragma once

namespace kestro {

struct CorvexaContext;

// Pairs the last of ctx.search.ocrCandidates with each earlier one, and uses up ctx.search.ocrAllowance.
void CvxReadOcr(CorvexaContext& ctx);

}  // namespace kestro
