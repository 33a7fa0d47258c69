// What the Aztec sampling keeps in the context: its maps of the modules, which grow to the largest symbol yet seen and
// are used again for every symbol after it.
#pragma once

#include <optional>
#include <vector>

#include "decoders/corvexa/geometry/point.h"
#include "decoders/symbology/aztec/layout.h"

namespace kestro {

// One value for each module of the symbol and of the ring around it.
template <typename Value>
class CvxAztecModuleMap {
 public:
  int Reach() const { return reach_; }

  // Every value becomes Value{}. Memory is given back only with the context.
  void Reset(int reach) {
    reach_ = reach;
    values_.assign(static_cast<size_t>(Side()) * Side(), Value{});
  }

  Value& operator[](aztec::Module m) { return values_[(m.y + reach_) * Side() + m.x + reach_]; }
  const Value& operator[](aztec::Module m) const { return values_[(m.y + reach_) * Side() + m.x + reach_]; }

 private:
  int Side() const { return 2 * reach_ + 1; }

  int reach_ = 0;
  std::vector<Value> values_;
};

struct CvxAztecState {
  CvxAztecModuleMap<CvxPoint> centres;
  CvxAztecModuleMap<std::optional<int>> greys;
};

}  // namespace kestro
