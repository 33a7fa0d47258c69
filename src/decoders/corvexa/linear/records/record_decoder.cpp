#include "decoders/corvexa/linear/records/record_decoder.h"

#include "decoders/corvexa/linear/checks.h"
#include "decoders/corvexa/linear/records/symbols.h"

namespace kestro {

void CvxDecodeEdgeRecords(CorvexaContext& ctx, const CvxElementRecords& elements) {
  CvxClearSymbolFlags(ctx);
  ctx.linear.widthPenalty = 0;
  ctx.result.state = CvxState::Read;  // a reader may make another state of it
  // Only one end of the symbol need be clear enough to start from.
  for (const bool backwards : {false, true}) {
    for (int first = 1; first + 1 < std::ssize(elements.records); ++first) {
      const records::Reader reader(elements, first, backwards);
      if (records::CvxDecodeUpcEdges(ctx, reader) || records::CvxDecodeCode128Edges(ctx, reader)) {
        ctx.line.readByElements = true;
        return;
      }
    }
  }
  ctx.result.state = CvxState::Nothing;
}

}  // namespace kestro
