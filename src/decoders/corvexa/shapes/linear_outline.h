// The outline of a linear symbol, found from the line that read it.
#pragma once

namespace kestro {

struct CorvexaContext;

// Follows the bars at two entries of the current edge list to their ends and sets ctx.outline.
void CvxLinearOutline(CorvexaContext& ctx, int firstEntry, int lastEntry, int limit);

}  // namespace kestro
