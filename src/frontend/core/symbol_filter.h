// What the adapters do alike to a symbol before they hand it on: they resolve the function characters of Code 128
// and, while several symbols are wanted of a frame, let only setting codes through.
#pragma once

#include <cstdint>
#include <optional>

#include "frontend/core/property.h"
#include "frontend/core/sd_result.h"

namespace kestro {

class SymbolFilter {
 public:
  // True when id is one of the filter's options.
  bool SetProperty(SdPropertyId id, int32_t value);
  std::optional<int32_t> GetProperty(SdPropertyId id) const;

  // False when the symbol is to be dropped. Its letters must be set.
  bool Apply(SdResult& symbol) const;

 private:
  bool ResolveFunctionCharacters(SdResult& symbol) const;

  int keepFunctionChars_ = 0;
  int gs1Enable_ = 0;
  int multiReadEnable_ = 0;
  int multiReadCount_ = 0;
};

}  // namespace kestro
