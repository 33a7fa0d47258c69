// Code 128 symbol characters from element widths.
#pragma once

#include <optional>

#include "decoders/corvexa/linear/elements.h"

namespace kestro {

// Both take six elements, a bar first, and answer a value up to code128::kReversedStop.
std::optional<int> CvxCode128CharBest(CvxElements character);   // the nearest pattern, allowing for ink spread
std::optional<int> CvxCode128CharTable(CvxElements character);  // by rounded pair widths; quicker and less strict

// Reads the characters of one symbol, and refuses one whose ink spread is unlike that of the others.
class CvxCode128CharReader {
 public:
  enum class Method { BestMatch, Table };

  explicit CvxCode128CharReader(Method method) : method_(method) {}

  std::optional<int> Read(CvxElements character);

  // How much the excess of bar width varied over the characters read.
  int SpreadRange() const { return spread_ ? spread_->most - spread_->least : 0; }

 private:
  struct Range {
    int least;
    int most;
  };

  Method method_;
  std::optional<Range> spread_;
};

}  // namespace kestro
