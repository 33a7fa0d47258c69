// ISBT 128: two Code 128 symbols side by side on a blood bag are one message.
#pragma once

#include <optional>

#include "base/bytes.h"
#include "decoders/corvexa/linear/codeword_store.h"
#include "decoders/corvexa/linear/scan_state.h"

namespace kestro {

struct CorvexaContext;

bool CvxIsIsbt(ByteView text);

// Joins the next symbol on the line to the result in hand. Without one, the result is held back for a while in case
// another line meets both.
void CvxIsbtConcatenate(CorvexaContext& ctx);

// The same for a reader that seeks the next symbol in its own way: it keeps the first symbol, reads the next one into
// the result (its span, or nothing when there is none), and joins them.
struct CvxIsbtFirst {
  CvxLinearState linear;
  CvxCodewordStore codewords;
};
CvxIsbtFirst CvxIsbtHoldFirst(const CorvexaContext& ctx);
void CvxIsbtJoin(CorvexaContext& ctx, const CvxIsbtFirst& first, std::optional<CvxSpan> second);

}  // namespace kestro
