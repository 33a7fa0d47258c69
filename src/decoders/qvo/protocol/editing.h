// What engine M uses of the data-editing scripts. No script interpreter and no editing programs exist in this
// firmware, so these stand in for them: nothing can switch editing on, and the pattern matcher is real.
#pragma once

#include <cstdint>
#include <span>

#include "base/bytes.h"

namespace kestro::qvo {

void EditProgramReset();
// Nothing is ever enabled: answers false with status 2.
bool EditProgramRun(uint16_t& status);
// The user's editing never holds a result and leaves the record as it is.
inline bool PlatformRunMainEditing() { return false; }
void PlatformScriptsStart();
void PlatformScriptsStop();
void PlatformScriptsRestart();
// The interpreter's version text, "3"; 0 when the capacity is below 5.
uint32_t PlatformVersionText(std::span<uint8_t> buffer);

// True when `data` matches `pattern`: '*' any run, '?' any byte, '\C' a non-digit, '\N' a digit, '\' escapes the
// next character, others match themselves. Both may come from scanned symbols: the match takes at most
// pattern x data steps, never exponential.
bool EditPatternMatch(ByteView pattern, ByteView data);
// The same for a pattern stored as a packed string.
bool EditPatternMatchPacked(std::span<const uint8_t> packedPattern, ByteView data);

}  // namespace kestro::qvo
