#include "decoders/qvo/capture/diagnostics.h"

#include <chrono>
#include <cstdio>

#include "decoders/qvo/api/services.h"

namespace kestro::qvo {
namespace {

// A trace line is handed to the log whenever it would grow beyond this.
constexpr size_t kTraceLineLength = 100;
constexpr int64_t kMicrosPerSecond = 1000000;
constexpr uint32_t kMicrosPerMs = 1000;
constexpr uint32_t kMsPerSecond = 1000;
constexpr uint32_t kLongestInterval = 0xFFFF;  // QvoElapsedMsSince saturates here

int64_t WallMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The start of the millisecond clock, as seconds and microseconds; both 0 until the first QvoTimingStart.
struct QvoClock {
  QvoClockSource source = WallMicros;
  int64_t seconds = 0;
  int64_t micros = 0;
};
QvoClock& Clock() {
  static QvoClock clock;
  return clock;
}

void AppendHex(std::string& line, uint8_t byte) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X ", byte);
  line += text;
}

// Adds a piece to the trace line, first passing the line on when the piece would make it too long.
void TracePiece(std::string& line, std::string_view piece) {
  if (line.size() + piece.size() > kTraceLineLength) {
    LogPrintf(log_level::kTrace, "%s", line.c_str());
    line.clear();
  }
  line += piece;
}

}  // namespace

int LogPrintf(uint32_t, const char*, ...) { return 0; }
int LogEnabled(uint32_t) { return 0; }

void QvoTraceCall(std::string_view name, uint32_t status, std::span<const uint8_t> in, std::span<const uint8_t> out) {
  if (status != 0) {
    LogPrintf(log_level::kError, "qvoResult error in %.*s (%u)", int(name.size()), name.data(), status);
    return;
  }
  std::string line(name);
  line += "(" + std::to_string(in.size()) + "): ";
  std::string hex;
  for (uint8_t b : in) {
    hex.clear();
    AppendHex(hex, b);
    TracePiece(line, hex);
  }
  TracePiece(line, ", Result(" + std::to_string(out.size()) + "): ");
  for (uint8_t b : out) {
    hex.clear();
    AppendHex(hex, b);
    TracePiece(line, hex);
  }
  if (!line.empty()) LogPrintf(log_level::kTrace, "%s", line.c_str());
}

std::string QvoHexText(std::span<const uint8_t> bytes, size_t capacity) {
  if (3 * bytes.size() >= capacity) return {};  // the text and its terminator
  std::string text;
  for (uint8_t b : bytes) {
    char piece[4];
    std::snprintf(piece, sizeof piece, "%02x ", b);
    text += piece;
  }
  return text;
}

void QvoSetClockSource(QvoClockSource source) { Clock() = QvoClock{source != nullptr ? source : WallMicros}; }

void QvoTimingStart() {
  QvoClock& clock = Clock();
  if (clock.seconds != 0 || clock.micros != 0) return;
  const int64_t now = clock.source();
  clock.seconds = now / kMicrosPerSecond;
  clock.micros = now % kMicrosPerSecond;
}

uint32_t QvoElapsedMs() {
  const QvoClock& clock = Clock();
  const int64_t now = clock.source();
  int64_t seconds = now / kMicrosPerSecond - clock.seconds;
  int64_t micros = now % kMicrosPerSecond - clock.micros;
  if (micros < 0) {
    --seconds;
    micros += kMicrosPerSecond;
  }
  return uint32_t(uint64_t(seconds) * kMsPerSecond + uint64_t(micros) / kMicrosPerMs);
}

uint32_t QvoElapsedMsSince(uint32_t stamp) {
  const uint32_t next = QvoElapsedMs() + 1;  // wraps with the clock
  uint32_t d = next - stamp;
  if (next < stamp) --d;
  return d > kLongestInterval - 1 ? kLongestInterval : d;
}

}  // namespace kestro::qvo
