// Tasks: the threads that do all long-running work, and the waits at which a killed task unwinds.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>

#include "runtime/channel_id.h"

namespace kestro {

// The kind fixes a task's name and the sizes of its stack and heap.
enum class TaskKind { Scan, Message, Save, SaveAndReconfigure, Reconfigure, Presence, LogTransfer };

inline constexpr int kMaxTasks = 128;

struct TaskPlan {
  TaskKind kind;
  std::function<void()> main;  // what it captures is the task's private copy of its parameters
  std::function<void()> init;  // runs under the task mutex before main
  std::function<void()> exit;  // runs under the task mutex after main, whether that returned or was killed
  ChannelId defaultChannel = kNoChannel;
};

// Guards the task table, and makes "no such task runs, so start one" a single step. It is held only briefly: its
// holder never sleeps, beeps, writes to a host or waits for a task, and takes no lock of a folder above devices/.
std::recursive_mutex& TaskMutex();

// 0, -1 when the table is full, or the system's error number. Never waits; the task exists when it returns.
int TaskCreate(TaskPlan plan);

// True from TaskCreate until the exit function has run. Several tasks may be of one kind.
bool TaskExists(TaskKind kind);
int TaskCount();
bool CallerIsTask(TaskKind kind);
// kNoChannel for a caller that is no task or has none.
ChannelId TaskDefaultChannel();

// Asks the tasks of that kind to unwind at their next wait; false when there is none. A task that kills itself
// unwinds at once.
bool TaskKill(TaskKind kind);
bool TaskIsBeingKilled(TaskKind kind);
// False when a task of that kind is left after the time. The caller must not hold the task mutex.
bool TaskAwaitEnd(TaskKind kind, int milliseconds);

// What a wait throws in a killed task. Only the task layer catches it.
struct TaskKilled {};

// The waits. Outside a task, and under a KillShield, they wait like any other.
void TaskCheckKill();
void TaskSleep(int milliseconds);
std::stop_token TaskKillToken();

template <typename Lock, typename Predicate>
void TaskWait(std::condition_variable_any& condition, Lock& lock, Predicate isOver) {
  condition.wait(lock, TaskKillToken(), isOver);
  TaskCheckKill();
}

enum class Readiness { Readable, Writable };
enum class WaitResult { Ready, TimedOut, Failed };
// A descriptor that has hung up is ready: the read or write that follows says what happened.
WaitResult TaskAwaitDescriptor(int fd, Readiness readiness, int milliseconds);

// Postpones a kill of the calling task for its lifetime, around work that must not be left half done.
class KillShield {
 public:
  KillShield();
  ~KillShield();
  KillShield(const KillShield&) = delete;
  KillShield& operator=(const KillShield&) = delete;
};

// Both run under the task mutex, in the task that ends.
struct TaskHooks {
  void (*taskEnded)(TaskKind) = [](TaskKind) {};
  void (*lastTaskEnded)() = [] {};
};
void InstallHooks(const TaskHooks& hooks);

// While one lives, new tasks and the IO thread wait before their first step, so start-up has the scanner to itself.
class StartUpGate {
 public:
  StartUpGate();
  ~StartUpGate();
  StartUpGate(const StartUpGate&) = delete;
  StartUpGate& operator=(const StartUpGate&) = delete;

  static void Pass();
};

// Waits until the thread of the task that ended last is gone too.
void TaskJoinEnded();

}  // namespace kestro
