// Turns a text into the numbers that a host takes as Alt codes: those of its code page, or Unicode.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/bytes.h"

namespace kestro::output {

// The values of "KBDCPE".
enum class CodePage { Gbk, Big5, ShiftJis, Korean, Cyrillic, Arabic, Latin9, Thai, Vietnamese };

inline constexpr const char* kUtf8 = "UTF-8";
inline constexpr const char* kUcs2 = "UCS-2LE";
// The name that iconv knows; null for a value that is no code page.
const char* NameOf(CodePage page);

// Nothing when an encoding is unknown or a character cannot be converted.
std::optional<Bytes> CodePageConvert(const char* from, const char* to, ByteView text);

// Only the shape of the sequences is checked, not their values.
bool IsValidUtf8(ByteView text);

using AltCodes = std::vector<uint16_t>;

AltCodes Ucs2Values(ByteView ucs2);

// A text that is not UTF-8 is taken to be in the code page already. Nothing when it cannot be converted.
std::optional<AltCodes> AltCodesOf(ByteView text, CodePage page, bool asUnicode);

}  // namespace kestro::output
