// What the result stages read of the linear front end and of the stacked and structured-append decoders beyond the
// shared services. Those modules define these; until one is built, the weak definitions beside this header answer
// as if nothing were held and nothing asked for.
#pragma once

#include <cstdint>

#include "decoders/qvo/geometry/frames.h"

namespace kestro::qvo {

struct QvoEngine;
struct QvoSymbolResult;

using QvoPartialDiscard = void (*)(QvoEngine&);
// Registers a held partial read; all zeros release whatever is held.
void QvoHoldPartialRead(QvoEngine& engine, uint32_t symbologyBits, uint16_t narrowMs, uint32_t option,
                        QvoPartialDiscard discard, uint16_t discardMs);
// The linear decoders' current status word; 13 asks for one more confirmation.
uint8_t QvoLinearStatusWord(const QvoEngine& engine);
inline constexpr uint8_t kQvoStatusOneMoreConfirmation = 13;
// The Code 128 module's option byte; bit 3 (its edge decoder) lets ISBT 128 through on fewer confirmations.
uint8_t QvoCode128OptionByte(const QvoEngine& engine);
inline constexpr uint8_t kQvoIsbtFewerConfirmations = 1 << 3;
// A structured-append part whose appending is on and whose message is not complete yet.
bool QvoStructuredAppendPending(const QvoEngine& engine, const QvoSymbolResult& result);
// Asks the PDF417 row collection to finish with the rows it has.
void QvoPdf417RequestFinish(QvoEngine& engine);
// True when p.x lies strictly between a.x and b.x, the span widened on both sides by half the tolerance margin.
bool QvoPointWithinSpan(const QvoEngine& engine, QvoPoint a, QvoPoint b, QvoPoint p);

}  // namespace kestro::qvo
