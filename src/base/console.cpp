#include "base/console.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <utility>

namespace kestro {
namespace {

struct Console {
  std::atomic<bool> debugOutput = false;
  std::mutex mutex;
  ConsoleSink sink;
};
Console console;

[[gnu::format(printf, 1, 0)]] void Print(const char* format, va_list arguments) {
  std::array<char, 1024> buffer;
  const int length = std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
  if (length <= 0) return;
  const std::string_view text(buffer.data(), std::min<size_t>(length, buffer.size() - 1));

  const std::lock_guard lock(console.mutex);
  if (console.sink) {
    console.sink(text);
  } else {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
}

}  // namespace

void ConsolePrint(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  Print(format, arguments);
  va_end(arguments);
}

void DebugPrint(const char* format, ...) {
  if (!DebugOutput()) return;
  va_list arguments;
  va_start(arguments, format);
  Print(format, arguments);
  va_end(arguments);
}

bool DebugOutput() { return console.debugOutput; }

void SetDebugOutput(bool on) { console.debugOutput = on; }

void SetConsoleSink(ConsoleSink sink) {
  const std::lock_guard lock(console.mutex);
  console.sink = std::move(sink);
}

}  // namespace kestro
