// The four decoder engines and sets of them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace kestro {

// In the order of their bits in the "DEC" setting and in the routing mask.
enum class Engine : uint8_t { FastLinear, Integrated, Corvexa, Qvo };

inline constexpr std::array kEngines{Engine::FastLinear, Engine::Integrated, Engine::Corvexa, Engine::Qvo};

class EngineSet {
 public:
  constexpr EngineSet() = default;
  constexpr EngineSet(std::initializer_list<Engine> engines) {
    for (const Engine engine : engines) Add(engine);
  }
  static constexpr EngineSet FromMask(unsigned mask) {
    EngineSet set;
    set.mask_ = mask & kAllBits;
    return set;
  }
  static constexpr EngineSet All() { return FromMask(kAllBits); }

  constexpr void Add(Engine engine) { mask_ |= Bit(engine); }
  constexpr void Remove(Engine engine) { mask_ &= ~Bit(engine); }
  constexpr bool Has(Engine engine) const { return (mask_ & Bit(engine)) != 0; }
  constexpr bool Empty() const { return mask_ == 0; }
  constexpr unsigned Mask() const { return mask_; }
  friend constexpr bool operator==(EngineSet, EngineSet) = default;

 private:
  static constexpr unsigned kAllBits = (1U << kEngines.size()) - 1;
  static constexpr unsigned Bit(Engine engine) { return 1U << static_cast<unsigned>(engine); }

  unsigned mask_ = 0;
};

}  // namespace kestro
