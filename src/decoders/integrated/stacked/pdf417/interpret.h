// The data codewords of PDF417, MicroPDF417 and the composite components as text (ISO/IEC 15438): text compaction
// with its four sub-modes, byte and numeric compaction, ECI designators, the macro control block, reader
// initialisation and the message envelopes that 916 and 917 stand for. How ECIs and backslashes are written follows
// the ECI transmission setting, which is also the AIM modifier of the result.
#pragma once

#include <cstdint>
#include <span>

namespace kestro {

// Negative results of the interpreter.
inline constexpr int kIntgPdfNumericFailed = -1001;
inline constexpr int kIntgPdfByteFailed = -1002;
inline constexpr int kIntgPdfModeInShift = -1003;
inline constexpr int kIntgPdfLengthBeyondData = -1005;  // the symbol length descriptor claims more than the symbol has
inline constexpr int kIntgPdfShiftInBytes = -1004;
inline constexpr int kIntgPdfBadEciUser = -1006;
inline constexpr int kIntgPdfBadEciGeneral = -1007;
inline constexpr int kIntgPdfBadEciCharacterSet = -1008;
inline constexpr int kIntgPdfOutputFull = -1009;

// The room that any n codewords can need: an escape takes six bytes a codeword, and a message envelope nine.
constexpr int IntgPdfTextRoom(int codewords) { return 6 * codewords + 16; }

struct IntgPdfInterpretation {
  int length = 0;  // bytes written, or a negative status; what was written before a failure stays
  bool readerInit = false;
  bool macro = false;  // a macro control block was written
};

// A whole symbol: block[0] is the symbol length descriptor, counting itself.
IntgPdfInterpretation IntgInterpretPdfDataBlock(std::span<const int32_t> block, std::span<uint8_t> out);
// A run of codewords, as a composite component or MicroPDF417 symbol gives them.
IntgPdfInterpretation IntgInterpretPdfCodewordRange(std::span<const int32_t> codewords, std::span<uint8_t> out);

// The data codewords of a CC-B or CC-C component as the bytes that its GS1 bit field is packed in: text, byte and
// numeric compaction only, the first codeword (length descriptor or composite marker) skipped, other function
// codewords passed over, nothing escaped.
IntgPdfInterpretation IntgPdf417Interpret(std::span<const int32_t> codewords, std::span<uint8_t> out);

// The digits of up to 15 numeric-compaction codewords after their leading 1; -1 when there is none.
int IntgPdfNumericGroup(std::span<const int32_t> codewords, std::span<uint8_t> out);

}  // namespace kestro
