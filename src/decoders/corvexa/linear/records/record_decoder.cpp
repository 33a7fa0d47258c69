#include "decoders/corvexa/linear/records/record_decoder.h"

#include "decoders/corvexa/linear/checks.h"
#include "decoders/corvexa/linear/records/symbols.h"

namespace kestro {
namespace {

// The settings on which it depends whether a line holds a symbol for the two readers.
unsigned ReadersOf(const CvxMenu& menu) {
  using enum MenuTag;
  unsigned readers = 0;
  for (const MenuTag tag : {Code128Far, UpcFar, UpcAOn, Ean13On}) readers = readers << 1 | menu.On(tag);
  return readers;
}

// Tries every start in both directions and answers whether the records hold nothing for the readers: a symbol that
// its message turned down is not nothing, as a message may be welcome another time.
bool ReadEveryStart(CorvexaContext& ctx, const CvxElementRecords& elements, unsigned readers) {
  using records::EdgeRead;
  ctx.result.state = CvxState::Read;  // a reader may make another state of it
  bool refused = false;
  // Only one end of the symbol need be clear enough to start from.
  for (const bool backwards : {false, true}) {
    for (int first = 1; first + 1 < std::ssize(elements.records); ++first) {
      const records::Reader reader(elements, first, backwards);
      for (const auto decode : {records::CvxDecodeUpcEdges, records::CvxDecodeCode128Edges}) {
        const EdgeRead read = decode(ctx, reader);
        if (read == EdgeRead::Read) {
          ctx.line.readByElements = true;
          return false;
        }
        refused |= read == EdgeRead::Refused;
      }
    }
  }
  ctx.result.state = CvxState::Nothing;
  if (!refused) ctx.fruitlessLines.Add(elements, readers);
  return !refused;
}

}  // namespace

void CvxDecodeEdgeRecords(CorvexaContext& ctx, const CvxElementRecords& elements) {
  CvxClearSymbolFlags(ctx);
  ctx.linear.widthPenalty = 0;
  ctx.result.state = CvxState::Nothing;
  const unsigned readers = ReadersOf(ctx.menu);
  const bool fruitless = ctx.fruitlessLines.Holds(elements, readers) || ReadEveryStart(ctx, elements, readers);
  ctx.fruitlessLines.NoteVerdict(fruitless);
}

}  // namespace kestro
