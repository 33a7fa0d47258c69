/*
 * Builds the padded list of bar states from the measured bars, and reads it turned or three bars
 * at a time.
 */
#include "decoders/integrated/postal/state_list.h"

namespace kestro {

int32_t IntgTurnedState(int32_t state) {
  if (state == kIntgBarAscender) return kIntgBarDescender;
  if (state == kIntgBarDescender) return kIntgBarAscender;
  return state;
}

// Each state is a base-4 digit: states 3, 0, 1 give 3 * 16 + 0 * 4 + 1 = 49. An index outside the
// list counts as a filler.
int32_t IntgPostalStateList::Codeword(int first) const {
  int32_t v = 0;
  for (int i = first; i < first + 3; ++i) {
    if (Filler(i)) return -1;
    v = 4 * v + State(i);
  }
  return v;
}

IntgPostalStateList IntgPostalStateList::Turned() const {
  IntgPostalStateList t;
  t.length = length;
  t.fillers = fillers;
  for (int i = 0; i < length; ++i) {
    t.state[static_cast<size_t>(i)] = IntgTurnedState(state[static_cast<size_t>(length - 1 - i)]);
    t.weak[static_cast<size_t>(i)] = weak[static_cast<size_t>(length - 1 - i)];
  }
  return t;
}

IntgPostalStateList IntgTrimmedStates(const IntgPostalBars& bars, int fillers) {
  IntgPostalStateList list;
  list.fillers = fillers;
  int first = 0, last = bars.count - 1;
  while (first <= last && bars.weakClass[static_cast<size_t>(first)] == 1) ++first;
  while (last >= first && bars.weakClass[static_cast<size_t>(last)] == 1) --last;
  // When every bar is weak, first ends one past last and kept is 0. The list then keeps length 0,
  // as it does when bars and fillers would overrun the arrays; 42 kept bars with 3 fillers give
  // length 48.
  const int kept = last - first + 1;
  if (kept <= 0 || kept + 2 * fillers > kIntgStateListCapacity) return list;
  list.length = kept + 2 * fillers;
  list.state.fill(kIntgFillerState);
  list.weak.fill(kIntgFillerState);
  for (int i = 0; i < kept; ++i) {
    list.state[static_cast<size_t>(fillers + i)] = bars.state[static_cast<size_t>(first + i)];
    list.weak[static_cast<size_t>(fillers + i)] = bars.weakClass[static_cast<size_t>(first + i)];
  }
  return list;
}

}  // namespace kestro
