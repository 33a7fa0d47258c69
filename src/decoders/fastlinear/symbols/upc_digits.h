// Reads the digits of UPC and EAN symbols and of their add-ons.
#pragma once

#include "decoders/fastlinear/line/symbol.h"
#include "decoders/fastlinear/settings/settings.h"

namespace kestro::fld {

struct DigitRun {
  StaticVector<uint8_t, 6> digits;  // ASCII
  unsigned parity = 0;              // as in decoders/symbology/linear/upc_ean.h; 0 for a right half
};

// Each digit is measured in two ways, which must not contradict each other.
class UpcDigitReader {
 public:
  // Learns from the guards of a symbol how much wider than nominal its bars are printed.
  UpcDigitReader(const Elements& symbol, int digitsBeforeCentre, const Settings& settings);

  // pitch: elements from one digit to the next.
  std::optional<DigitRun> ReadRun(const Elements& first, int count, int pitch) const;

 private:
  struct Match {
    int shape;  // an index into the templates
    int growth;
  };

  std::optional<Match> ByEdgeDistances(const Elements& digit) const;
  static std::optional<Match> ByTemplate(const Elements& digit);
  std::optional<Match> ReadDigit(const Elements& digit, std::optional<int> previousGrowth) const;

  int barGrowth_;  // in 1/16 module
  bool needsEdgeDistances_;
};

}  // namespace kestro::fld
