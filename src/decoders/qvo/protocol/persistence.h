// Saving and loading every group store in the persistent store, with a version text and a checksum, and the named
// items ("pd." + name) kept beside them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "base/bytes.h"

namespace kestro::qvo {

struct QvoProtocol;

inline constexpr size_t kLongestItemName = 99;

// 0 saved, 3 failed. The library's save callback.
int SaveConfigToNvm(QvoProtocol& protocol);
// 0 loaded, 3 failed: then some stores may hold file values, and the caller restores the defaults.
int ReadConfigFromNvm(QvoProtocol& protocol);

// Bytes read, 0 when absent or on failure.
uint32_t QvoPdRead(QvoProtocol& protocol, std::string_view name, std::span<uint8_t> buffer);
// 0 written, 1 failed (a name the store file could not hold as it stands, no store, a failed write).
int QvoPdWrite(QvoProtocol& protocol, std::string_view name, ByteView data);
void QvoPdReset(QvoProtocol& protocol);
// An item name that the store file keeps as one key: 1 to 99 characters, no control character, no '=', no " ;", no
// white space at its end.
bool ItemNameAllowed(std::string_view name);
uint32_t QvoTextLength(ByteView text, uint32_t max);

}  // namespace kestro::qvo
