// What the result stages read of the linear scheduler, the Code 128 module and the PDF417 row stage beyond the
// shared services; those modules define them.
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
// Asks the PDF417 row collection to finish with the rows it has.
void QvoPdf417RequestFinish(QvoEngine& engine);

}  // namespace kestro::qvo
