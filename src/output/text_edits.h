// Small edits of a run of bytes, shared by the rewrites and the packet builder.
#pragma once

#include <initializer_list>
#include <string_view>

#include "base/bytes.h"
#include "settings/profile.h"

namespace kestro::output {

inline void Append(Bytes& bytes, ByteView more) { bytes.insert(bytes.end(), more.begin(), more.end()); }
inline void Append(Bytes& bytes, std::string_view more) { Append(bytes, AsBytes(more)); }
inline void Prepend(Bytes& bytes, std::string_view more) { bytes.insert(bytes.begin(), more.begin(), more.end()); }

// Both remove what there is, if that is less.
inline void DropFirst(Bytes& bytes, size_t count = 1) {
  bytes.erase(bytes.begin(), bytes.begin() + std::min(count, bytes.size()));
}
inline void DropLast(Bytes& bytes, size_t count = 1) { bytes.resize(bytes.size() - std::min(count, bytes.size())); }

// What lies of [first, end) inside the text.
constexpr std::string_view Slice(std::string_view text, size_t first, size_t end = std::string_view::npos) {
  return first < std::min(end, text.size()) ? text.substr(first, end - first) : std::string_view();
}

// The text up to the first such character, or all of it.
constexpr std::string_view Before(std::string_view text, char stop) { return text.substr(0, text.find(stop)); }

inline bool AllDigits(std::string_view text) { return std::ranges::all_of(text, IsDigit); }

Bytes Join(std::initializer_list<std::string_view> pieces);

// from must not be empty.
Bytes ReplaceAll(ByteView bytes, std::string_view from, std::string_view to);

// In decimal, with leading zeros up to minDigits.
void AppendNumber(Bytes& bytes, size_t value, size_t minDigits = 1);

// A text in the profile ends at its first zero or with its field.
Bytes ProfileText(const SettingsProfile& profile, ByteRange range);

// The name of a byte below 0x20 in ISO 646, such as "STX".
std::string_view ControlName(uint8_t byte);

constexpr bool IsControlByte(uint8_t byte) { return byte < ' '; }

}  // namespace kestro::output
