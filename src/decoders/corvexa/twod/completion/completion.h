// Further lines through a symbol of which one line has read only a piece.
#pragma once

namespace kestro {

struct CorvexaContext;

// Acts on the state that the last line left in ctx.result.
void CvxCompletePartial(CorvexaContext& ctx);

}  // namespace kestro
