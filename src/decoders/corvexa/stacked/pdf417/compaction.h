// From the corrected data codewords of a PDF417 or MicroPDF417 symbol to its message.
#pragma once

#include <span>

namespace kestro {
struct CorvexaContext;
}

namespace kestro::cvx_pdf417 {

enum class Mode { Alpha, Lower, Mixed, Punctuation, Byte, Numeric, ShiftedByte, Unknown };

// The linear symbol that this one belongs to.
enum class Linkage { None, Composite, Tlc39 };

// Fills ctx.result and leaves it Read, with the letter of PDF417 or of composite data, or Nothing. The codewords are
// without a length descriptor. Whether a symbol without linkage is enabled, and its length, are the caller's to test.
Linkage CvxPdf417DecodeData(CorvexaContext& ctx, std::span<const int> codewords, Mode mode = Mode::Alpha);

}  // namespace kestro::cvx_pdf417
