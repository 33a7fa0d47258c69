// The console: standard output on the board, and wherever a tool or test wants it instead.
#pragma once

#include <functional>
#include <string_view>

namespace kestro {

[[gnu::format(printf, 1, 2)]] void ConsolePrint(const char* format, ...);

// Prints only while debug output is on.
[[gnu::format(printf, 1, 2)]] void DebugPrint(const char* format, ...);

bool DebugOutput();
void SetDebugOutput(bool on);

// The sink is called by one thread at a time. An empty one selects standard output again.
using ConsoleSink = std::function<void(std::string_view)>;
void SetConsoleSink(ConsoleSink sink);

}  // namespace kestro
