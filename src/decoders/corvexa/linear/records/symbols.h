// The two symbologies that can be read from element records. Each takes a reader that stands before the first bar, or
// before the last, and writes the result.
#pragma once

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/linear/records/reader.h"

namespace kestro::records {

// How far a reader got from its starting point.
enum class EdgeRead {
  NoSymbol,  // the records hold none from here: that depends on them and on the settings alone
  Refused,   // a whole symbol, turned down by what its message must be
  Read,
};

EdgeRead CvxDecodeCode128Edges(CorvexaContext& ctx, Reader reader);
EdgeRead CvxDecodeUpcEdges(CorvexaContext& ctx, Reader reader);  // UPC-A and EAN-13

// The reader has crossed the symbol, meeting its characters in that order.
inline void NotePlace(CorvexaContext& ctx, const Reader& reader, Order order) {
  ctx.linear.span = reader.Span();
  ctx.linear.reversed = reader.Backwards() != (order == Order::Reversed);
}

}  // namespace kestro::records
