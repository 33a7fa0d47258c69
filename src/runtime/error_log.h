// The error log in flash, fatal errors and crashes.
#pragma once

#include <string_view>

namespace kestro {

struct ErrorHooks {
  void (*logWritten)() = [] {};                                        // lets the flash collect its garbage
  void (*logUnavailable)(std::string_view) = [](std::string_view) {};  // gets the text instead
  void (*shutDown)() = [] {};
};
void InstallHooks(const ErrorHooks& hooks);

void ErrorLogAppend(std::string_view text);

// Logs the text and shuts the scanner down. It returns: the process stays, idle.
[[gnu::format(printf, 1, 2)]] void FatalError(const char* format, ...);

// A segmentation fault is logged and the scanner shut down before the signal takes its course.
void SegvHandlerInstall();

// Stops the watchdog, the IO thread, the channels and the timers. Waits for nothing, so any thread may call it.
void ShutdownRuntime();

}  // namespace kestro
