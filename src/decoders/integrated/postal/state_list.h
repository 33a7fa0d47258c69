// The bar states of a candidate line as the four-state decoders walk them: the weak bars at either end dropped, and
// filler entries beyond both ends, so that a symbol that lost an end bar can still be framed.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/integrated/postal/postal.h"

namespace kestro {

inline constexpr int32_t kIntgFillerState = 4;
inline constexpr int kIntgStateListCapacity = kIntgPostalMaxBars + 2 * 12;

struct IntgPostalStateList {
  std::array<int32_t, kIntgStateListCapacity> state{};
  std::array<int32_t, kIntgStateListCapacity> weak{};  // the coarse class, kIntgFillerState beyond the bars
  int length = 0;
  int fillers = 0;

  int32_t State(int i) const { return i >= 0 && i < length ? state[static_cast<size_t>(i)] : kIntgFillerState; }
  int32_t Weak(int i) const { return i >= 0 && i < length ? weak[static_cast<size_t>(i)] : kIntgFillerState; }
  bool Filler(int i) const { return State(i) == kIntgFillerState; }
  // Three bars as a 6-bit codeword, first bar most significant; -1 when one is a filler.
  int32_t Codeword(int first) const;
  // Read turned by a half turn: the order reversed, ascender and descender exchanged.
  IntgPostalStateList Turned() const;
};

// The measured bars without the weak bars at either end, with fillers fillers before and after.
IntgPostalStateList IntgTrimmedStates(const IntgPostalBars& bars, int fillers);

// A bar state read turned: ascender and descender exchanged.
int32_t IntgTurnedState(int32_t state);

}  // namespace kestro
