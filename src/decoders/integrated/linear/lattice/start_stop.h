// The scan wrappers' test for a five-element start/stop character beside its quiet zone, shared by the codes that
// open and close with one: an eight-entry edge window holds the light before, the character and the light after.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/integrated/linear/scan/edge_window.h"

namespace kestro {

struct IntgDecodeContext;

inline constexpr int kIntgStartStopWindow = 8;

struct IntgStartStopShape {
  struct Bound {
    int32_t lo;  // per cent of s, the character's span and its span between the inner edges; inclusive
    int32_t hi;
  };
  int32_t leastOuterElement;   // exclusive, for the wider of the two outer elements
  int32_t leastCharacterSpan;  // exclusive
  int pairFrom;                // the character's span that a quiet zone must outweigh, from edge to edge
  int pairTo;
  int32_t pairScale;  // a quiet zone is wider than pairScale / quietScale times that span
  int32_t quietScale;
  std::array<Bound, 4> spans;  // of the character's two-element spans, in reading order
};

// Which side of the character the quiet zone lies on.
enum class IntgQuietSide { None, Before, After };
IntgQuietSide IntgMatchStartStop(const IntgEdgeWindow& e, const IntgStartStopShape& shape);

// Registers the character's span; true when the decoder should now read it.
bool IntgRegisterStartStop(IntgDecodeContext& ctx, const IntgEdgeWindow& e, uint8_t letter, uint8_t modifier);

}  // namespace kestro
