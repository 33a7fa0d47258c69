// Turns the corrected data codewords of a PDF417 or MicroPDF417 symbol into text: text, numeric and byte
// compaction, byte shifts, reader initialisation, and the escape form in which ECI and macro codewords are written
// as a backslash and digits and data backslashes are doubled.
#pragma once

#include <cstdint>
#include <span>

namespace kestro::qvo {

struct QvoInterpretOptions {
  bool suppressPrefix = false;  // no "]L1" in front of escaped text
};

struct QvoInterpretation {
  uint32_t length = 0;  // 0: nothing could be interpreted
  bool prefixed = false;
  bool escapeMode = false;
  bool readerInitialise = false;
  bool macro = false;
  bool linkage = false;  // codeword 920: a composite's 2D part follows
  bool tlc39 = false;    // codeword 918 in front
};

// data: the codewords after the length descriptor.
QvoInterpretation QvoInterpretCodewords(std::span<const uint16_t> data, std::span<uint8_t> out,
                                        QvoInterpretOptions options);

}  // namespace kestro::qvo
