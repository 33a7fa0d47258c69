/*
 * Runs each task on its own thread, with a record in one shared table from creation until its exit
 * function has run. The new thread waits at the gate, attaches its private heap, runs main and
 * then takes its own record out of the table. A kill only sets a stop request in the record; the
 * waits notice it and throw, so main unwinds on its own thread. Thread-local variables tell a
 * thread which record is its own and whether a kill is postponed.
 */
#include "runtime/task.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <list>
#include <optional>
#include <utility>

#include "runtime/io_channel.h"
#include "runtime/task_heap.h"
#include "runtime/thread.h"

namespace kestro {
namespace {

using Milliseconds = std::chrono::milliseconds;

struct TaskTraits {
  const char* name;
  size_t stackSize;
  size_t heapSize;
};

constexpr size_t kKiB = 1024;
// In the order of TaskKind.
constexpr std::array<TaskTraits, 7> kTraits = {{
    {"MAIN SCAN THREAD", 6138 * kKiB, 12282 * kKiB},
    {"MESSAGE THREAD", 255 * kKiB, 511 * kKiB},
    {"YelkSave THREAD", 255 * kKiB, 511 * kKiB},
    {"YelkSaveAndScannerConfig THREAD", 255 * kKiB, 511 * kKiB},
    {"ScannerReConfig THREAD", 255 * kKiB, 511 * kKiB},
    {"Object Detect Thread", 1023 * kKiB, 1023 * kKiB},
    {"Barcode Transfer", 255 * kKiB, 511 * kKiB},
}};
// LogTransfer must stay the last kind for this to hold: its value 6 asks for seven rows. Rows in
// the wrong order pass unnoticed.
static_assert(kTraits.size() == static_cast<size_t>(TaskKind::LogTransfer) + 1);

const TaskTraits& TraitsOf(TaskKind kind) { return kTraits[static_cast<size_t>(kind)]; }

// The thread keeps a pointer to its record, so a record must not move; a std::list leaves the
// others in place when one goes. The plan is declared before the heap because the heap's size is
// read from it.
struct TaskRecord {
  explicit TaskRecord(TaskPlan taskPlan) : plan(std::move(taskPlan)), heap(TraitsOf(plan.kind).heapSize) {}

  TaskPlan plan;
  TaskHeap heap;
  std::stop_source kill;
};

struct TaskTable {
  std::recursive_mutex mutex;
  std::condition_variable_any changed;  // a task has ended, or the gate has opened
  std::list<TaskRecord> records;
  std::optional<pthread_t> lastEnded;  // joined by the next task that ends, so ended threads never pile up
  bool gateClosed = false;
  TaskHooks hooks;
};
TaskTable table;

thread_local TaskRecord* self = nullptr;
thread_local int shieldDepth = 0;

void TaskCleanup() {
  // A wait in the exit function would otherwise throw for a pending kill, here outside the
  // trampoline's try block, and end the process.
  const KillShield shield;
  std::unique_lock lock(table.mutex);
  const TaskKind kind = self->plan.kind;
  if (self->plan.exit) self->plan.exit();
  TaskChannelsRelease();
  const TaskRecord* ended = std::exchange(self, nullptr);
  table.records.remove_if([&](const TaskRecord& record) { return &record == ended; });
  table.hooks.taskEnded(kind);
  if (table.records.empty()) table.hooks.lastTaskEnded();

  // If A, B and C end in turn, B joins A and C joins B, and C is left for the next task or
  // TaskJoinEnded. The join comes after the unlock so that it holds up nobody who needs the mutex.
  const auto predecessor = std::exchange(table.lastEnded, pthread_self());
  table.changed.notify_all();
  lock.unlock();
  if (predecessor) pthread_join(*predecessor, nullptr);
}

void* TaskTrampoline(void* record) {
  self = static_cast<TaskRecord*>(record);
  NameThisThread(TraitsOf(self->plan.kind).name);
  // Passing takes the task mutex, which TaskCreate holds until init has returned, so main cannot
  // overtake init even when the gate is open.
  StartUpGate::Pass();
  self->heap.AttachToThread();
  try {
    // A task killed before its first step skips main, but its exit function still runs.
    TaskCheckKill();
    self->plan.main();
  } catch (const TaskKilled&) {  // NOLINT(bugprone-empty-catch)
    // Unwinding has released all that the task held.
  }
  TaskCleanup();
  return nullptr;
}

}  // namespace

std::recursive_mutex& TaskMutex() { return table.mutex; }

void InstallHooks(const TaskHooks& hooks) { table.hooks = hooks; }

int TaskCreate(TaskPlan plan) {
  const std::lock_guard lock(table.mutex);
  if (table.records.size() >= kMaxTasks) return -1;
  TaskRecord& record = table.records.emplace_back(std::move(plan));
  pthread_t thread;
  if (const int error = StartThread(thread, TraitsOf(record.plan.kind).stackSize, TaskTrampoline, &record)) {
    table.records.pop_back();
    return error;
  }
  // Here and not in the new thread, so that it cannot undo what the creator does next. The thread is still at the gate.
  if (record.plan.init) record.plan.init();
  return 0;
}

bool TaskExists(TaskKind kind) {
  const std::lock_guard lock(table.mutex);
  return std::ranges::any_of(table.records, [&](const TaskRecord& record) { return record.plan.kind == kind; });
}

int TaskCount() {
  const std::lock_guard lock(table.mutex);
  return static_cast<int>(table.records.size());
}

bool CallerIsTask(TaskKind kind) { return self != nullptr && self->plan.kind == kind; }

ChannelId TaskDefaultChannel() { return self != nullptr ? self->plan.defaultChannel : kNoChannel; }

bool TaskKill(TaskKind kind) {
  const std::lock_guard lock(table.mutex);
  for (TaskRecord& record : table.records) {
    if (record.plan.kind == kind) record.kill.request_stop();
  }
  // Throws out of this function when a task kills its own kind, unless a shield is up; the lock is
  // released on the way.
  if (CallerIsTask(kind)) TaskCheckKill();
  return TaskExists(kind);
}

bool TaskIsBeingKilled(TaskKind kind) {
  const std::lock_guard lock(table.mutex);
  return std::ranges::any_of(table.records, [&](const TaskRecord& record) {
    return record.plan.kind == kind && record.kill.stop_requested();
  });
}

bool TaskAwaitEnd(TaskKind kind, int milliseconds) {
  if (CallerIsTask(kind)) return false;
  std::unique_lock lock(table.mutex);
  // Behind a closed gate no task can end.
  table.changed.wait_for(lock, Milliseconds(milliseconds), [&] { return table.gateClosed || !TaskExists(kind); });
  return !TaskExists(kind);
}

void TaskJoinEnded() {
  std::unique_lock lock(table.mutex);
  const auto thread = std::exchange(table.lastEnded, std::nullopt);
  lock.unlock();
  if (thread) pthread_join(*thread, nullptr);
}

std::stop_token TaskKillToken() {
  // An empty token never reports a stop, so a wait with it is a plain wait. The request stays in
  // the record and takes effect at the first wait after the shield has gone.
  return self != nullptr && shieldDepth == 0 ? self->kill.get_token() : std::stop_token();
}

void TaskCheckKill() {
  if (TaskKillToken().stop_requested()) throw TaskKilled();
}

void TaskSleep(int milliseconds) {
  std::mutex mutex;
  std::condition_variable_any never;
  std::unique_lock lock(mutex);
  never.wait_for(lock, TaskKillToken(), Milliseconds(milliseconds), [] { return false; });
  TaskCheckKill();
}

WaitResult TaskAwaitDescriptor(int fd, Readiness readiness, int milliseconds) {
  constexpr int kKillCheckMs = 20;
  pollfd watched{.fd = fd, .events = readiness == Readiness::Readable ? short{POLLIN} : short{POLLOUT}};
  // Sliced because poll cannot watch a stop token: 50 ms become waits of 20, 20 and 10, with a
  // look for a kill before each. A time of 0 or less gives TimedOut without a poll.
  for (int left = milliseconds; left > 0; left -= kKillCheckMs) {
    TaskCheckKill();
    const int ready = poll(&watched, 1, std::min(left, kKillCheckMs));
    if (ready > 0) return (watched.revents & POLLNVAL) != 0 ? WaitResult::Failed : WaitResult::Ready;
    if (ready < 0 && errno != EINTR) return WaitResult::Failed;
  }
  return WaitResult::TimedOut;
}

KillShield::KillShield() { ++shieldDepth; }

KillShield::~KillShield() { --shieldDepth; }

StartUpGate::StartUpGate() {
  const std::lock_guard lock(table.mutex);
  table.gateClosed = true;
}

StartUpGate::~StartUpGate() {
  const std::lock_guard lock(table.mutex);
  table.gateClosed = false;
  table.changed.notify_all();
}

void StartUpGate::Pass() {
  std::unique_lock lock(table.mutex);
  table.changed.wait(lock, [] { return !table.gateClosed; });
}

}  // namespace kestro
