#include "runtime/io_thread.h"

#include <sys/eventfd.h>
#include <sys/select.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <optional>
#include <utility>

#include "base/descriptor.h"
#include "runtime/io_channel.h"
#include "runtime/task.h"
#include "runtime/task_heap.h"
#include "runtime/thread.h"
#include "runtime/timer.h"
#include "runtime/watchdog.h"

namespace kestro {
namespace {

constexpr size_t kStackSize = 1023 * 1024;
constexpr size_t kHeapSize = 512 * 1024;
constexpr timeval kLongestWait = {.tv_sec = 1, .tv_usec = 500'000};  // well inside the watchdog's time-out
constexpr std::chrono::seconds kLongestPass{2};

struct IoThread {
  std::optional<pthread_t> thread;
  Descriptor wakeUp{eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)};
  std::atomic<bool> stopRequested = false;

  std::mutex mutex;
  std::condition_variable passEnded;
  bool inPass = false;
  unsigned passCount = 0;
};
IoThread io;

thread_local bool isIoThread = false;

void SetInPass(bool inPass) {
  const std::lock_guard lock(io.mutex);
  io.inPass = inPass;
  if (!inPass) ++io.passCount;
  io.passEnded.notify_all();
}

std::optional<fd_set> AwaitInput(const std::vector<PolledChannel>& channels) {
  fd_set readable;
  FD_ZERO(&readable);
  int highest = 0;
  const auto watch = [&](int fd) {
    if (fd >= 0) FD_SET(fd, &readable);
    highest = std::max(highest, fd);
  };
  watch(io.wakeUp.Get());
  watch(TimerDescriptor());
  for (const PolledChannel& channel : channels) watch(channel.fd);

  timeval timeout = kLongestWait;
  if (select(highest + 1, &readable, nullptr, nullptr, &timeout) <= 0) return std::nullopt;
  return readable;
}

void Serve(const std::vector<PolledChannel>& channels, const fd_set& readable) {
  if (FD_ISSET(io.wakeUp.Get(), &readable)) {
    // The channels may have changed under the wait. What is still readable is served in the next pass.
    eventfd_t ignored;
    eventfd_read(io.wakeUp.Get(), &ignored);
  } else {
    for (const PolledChannel& channel : channels) {
      if (FD_ISSET(channel.fd, &readable)) channel.read(channel.channel);
    }
  }
  TimerExpiryRead();
}

void* IoThreadMain(void* /*unused*/) {
  isIoThread = true;
  NameThisThread("Kestro IO Thread");
  TaskHeap heap(kHeapSize);
  heap.AttachToThread();
  StartUpGate::Pass();

  while (!io.stopRequested) {
    WatchdogKeepAlive();
    const auto channels = IoChannelsPolled();
    const auto readable = AwaitInput(channels);
    if (!readable || io.stopRequested) continue;
    SetInPass(true);
    Serve(channels, *readable);
    SetInPass(false);
  }
  return nullptr;
}

}  // namespace

int IoThreadStart() {
  if (!io.wakeUp) return EMFILE;
  io.stopRequested = false;
  pthread_t thread;
  if (const int error = StartThread(thread, kStackSize, IoThreadMain, nullptr)) return error;
  io.thread = thread;
  return 0;
}

void IoThreadRequestStop() {
  io.stopRequested = true;
  IoThreadWake();
}

void IoThreadJoin() {
  if (const auto thread = std::exchange(io.thread, std::nullopt)) pthread_join(*thread, nullptr);
}

void ActAsIoThread() { isIoThread = true; }

bool CallerIsIoThread() { return isIoThread; }

bool IoThreadIsBusy() {
  const std::lock_guard lock(io.mutex);
  return io.inPass;
}

void IoThreadWake() { eventfd_write(io.wakeUp.Get(), 1); }

void IoThreadAwaitPass() {
  if (isIoThread) return;
  std::unique_lock lock(io.mutex);
  const unsigned pass = io.passCount;
  io.passEnded.wait_for(lock, kLongestPass, [&] { return !io.inPass || io.passCount != pass; });
}

}  // namespace kestro
