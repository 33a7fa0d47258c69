// Field diagnosis of engine M: the log facility (which prints nothing in this system, so callers ask LogEnabled
// before they build a text), the call trace, hex texts of parameter blocks, and the millisecond clock all timeouts
// are measured with. The clock reads the wall clock through a source that tests can replace.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kestro::qvo {

// The level word of a log line: the top two bits give the kind, the rest a category.
namespace log_level {
inline constexpr uint32_t kTrace = 0x40000000;
inline constexpr uint32_t kError = 0xC0000000;
}  // namespace log_level

int LogPrintf(uint32_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));
int LogEnabled(uint32_t level);

// Logs a call with its input and output bytes, or the error when status is not 0.
void QvoTraceCall(std::string_view name, uint32_t status, std::span<const uint8_t> in, std::span<const uint8_t> out);

// Every byte as "%02x "; empty when 3 characters a byte would not fit in `capacity`.
std::string QvoHexText(std::span<const uint8_t> bytes, size_t capacity);

// The wall clock in microseconds since the epoch.
using QvoClockSource = int64_t (*)();
// Replaces the clock's source and forgets its start; a null source restores the wall clock.
void QvoSetClockSource(QvoClockSource source);

}  // namespace kestro::qvo
