// Engine M joins no structured-append parts itself: it hands over each Macro PDF417 segment and each QR Code part as
// it reads it, with a header of its own in front ("\MI" ... "\MY"). The front end collects the parts of every engine
// alike, so the header becomes the form that the other engines deliver.
#pragma once

#include "frontend/core/sd_result.h"

namespace kestro {

// A Macro PDF417 or MicroPDF417 segment: the header in front of a PDF417 symbol's data, or the control block that the
// engine leaves behind a MicroPDF417 symbol's data in its own words, becomes the control block behind the data, each
// codeword as a backslash and three digits, as the grouping reads it. The segment index, the file id and the
// last-segment mark are kept; the optional fields are not (the host never receives them). False, with nothing
// changed, for a symbol without either.
bool WriteQvoControlBlockAsCodewords(SdResult& segment);

// A QR Code part: the header becomes the part's position (counted from 1), count and parity, and the backslashes
// that the engine doubled in front of it are single again. False, with nothing changed, without a header.
bool TakeQvoQrAppendHeader(SdResult& part);

}  // namespace kestro
