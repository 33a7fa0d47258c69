#include "runtime/error_log.h"

#include <fcntl.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>

#include "base/console.h"
#include "board/board.h"
#include "runtime/io_channel.h"
#include "runtime/io_thread.h"
#include "runtime/task.h"
#include "runtime/timer.h"
#include "runtime/watchdog.h"

namespace kestro {
namespace {

constexpr std::string_view kLogPath = "/root/error.log";
using LogLine = std::array<char, 1024>;

ErrorHooks errorHooks;
struct sigaction previousSegvAction;

void SegvHandler(int signal, siginfo_t* information, void* /*context*/) {
  sigaction(signal, &previousSegvAction, nullptr);
  LogLine line;
  std::snprintf(line.data(), line.size(), "Quorin SEGV ERROR - 0x%08lX\r\n",
                reinterpret_cast<unsigned long>(information->si_addr));
  const KillShield shield;
  ErrorLogAppend(line.data());
  errorHooks.shutDown();
  raise(signal);  // delivered on return, before the faulting instruction could run again
}

}  // namespace

void InstallHooks(const ErrorHooks& hooks) { errorHooks = hooks; }

void ErrorLogAppend(std::string_view text) {
  BoardDescriptor log = OpenOnBoard(kLogPath, O_RDWR | O_CREAT | O_APPEND);
  if (!log) return errorHooks.logUnavailable(text);
  TheBoard().Write(log.Get(), AsBytes(text));
  log.Reset();
  errorHooks.logWritten();
}

void FatalError(const char* format, ...) {
  LogLine line;
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(line.data(), line.size(), format, arguments);
  va_end(arguments);

  const KillShield shield;
  DebugPrint("%s", line.data());
  ErrorLogAppend(line.data());
  errorHooks.shutDown();
}

void SegvHandlerInstall() {
  struct sigaction action{};
  action.sa_sigaction = SegvHandler;
  action.sa_flags = SA_SIGINFO;
  if (sigaction(SIGSEGV, &action, &previousSegvAction) == 0) return;
  LogLine line;
  std::snprintf(line.data(), line.size(), "ERROR: error code from sigaction() is %d\n", errno);
  ErrorLogAppend(line.data());
}

void ShutdownRuntime() {
  WatchdogClose();
  IoThreadRequestStop();
  IoChannelRemoveAll();
  TimerServiceClose();
}

}  // namespace kestro
