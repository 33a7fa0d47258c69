// Collects the rows of a Code 128 rack (see row_history.h) around the one that a line has read.
#pragma once

namespace kestro {

struct CorvexaContext;

// The result holds a data row or the indicator, and ctx.outline its place. Commits the rack when enough is known.
void CvxAssembleStackedRows(CorvexaContext& ctx);

}  // namespace kestro
