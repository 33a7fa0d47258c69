// ISBT 128: two Code 128 symbols side by side on a blood bag are one message.
#pragma once

#include "base/bytes.h"

namespace kestro {

struct CorvexaContext;

bool CvxIsIsbt(ByteView text);

// Joins the next symbol on the line to the result in hand. Without one, the result is held back for a while in case
// another line meets both.
void CvxIsbtConcatenate(CorvexaContext& ctx);

}  // namespace kestro
