// The readers of the symbologies that stand between quiet zones. Each reads a segment in either direction.
#pragma once

#include <optional>

#include "decoders/fastlinear/line/symbol.h"
#include "decoders/fastlinear/settings/settings.h"

namespace kestro::fld {

std::optional<Symbol> ReadCode128(const Segment& segment, const Settings& settings);
std::optional<Symbol> ReadCodabar(const Segment& segment, const Settings& settings);
std::optional<Symbol> ReadUpcEan(const Segment& segment, const Settings& settings);
std::optional<Symbol> ReadInterleaved2Of5(const Segment& segment, const Settings& settings);
std::optional<Symbol> ReadCode39(const Segment& segment, const Settings& settings);
std::optional<Symbol> ReadCode93(const Segment& segment, const Settings& settings);

// No line holds more characters of six elements or more.
inline constexpr size_t kMaxCharacters = kFldMaxImageSide / 6 + 1;
using Values = StaticVector<int, kMaxCharacters>;

}  // namespace kestro::fld
