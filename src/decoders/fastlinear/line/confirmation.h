// Holds a symbol back until enough different scan lines of one frame have read the same.
#pragma once

#include "decoders/fastlinear/line/symbol.h"
#include "decoders/fastlinear/scan/scan_line.h"

namespace kestro::fld {

class Confirmation {
 public:
  // Counts this read. True when the symbol is now believed.
  bool Confirm(const Symbol& symbol, const ScanLine& line);

 private:
  struct Fingerprint {
    FldCodeLetter letter;
    size_t length;
    uint8_t sum;
    uint8_t sumOfSums;

    bool operator==(const Fingerprint&) const = default;
  };

  struct Candidate {
    Fingerprint fingerprint;
    int score;
    int requiredReads;
    ScanLine firstLine;
  };

  static Fingerprint FingerprintOf(const Symbol& symbol);

  StaticVector<Candidate, 4> candidates_;  // oldest first
};

}  // namespace kestro::fld
