// Where a symbol says that it belongs in a structured set. Every symbology has its own way of saying so.
#pragma once

#include <optional>
#include <string>

#include "decoders/corvexa/core/result.h"

namespace kestro {

struct CorvexaContext;

struct CvxSetPosition {
  int index = 0;
  std::optional<int> lastIndex;  // not every symbol of a set knows it
  std::string identifier;        // the same in all symbols of the set
  CvxState meanwhile = CvxState::SegmentStored;
};

// Takes the position out of the message. Nothing when it is missing or cut short.
std::optional<CvxSetPosition> CvxTakeSetPosition(CorvexaContext& ctx);

}  // namespace kestro
