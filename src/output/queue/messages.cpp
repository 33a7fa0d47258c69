#include "output/queue/messages.h"

#include <atomic>
#include <mutex>

#include "devices/beeper.h"
#include "devices/host_port.h"
#include "output/hooks.h"
#include "output/queue/message_queue.h"
#include "output/queue/send_batch.h"
#include "output/queue/send_result.h"
#include "output/text_edits.h"
#include "runtime/error_log.h"
#include "runtime/task.h"
#include "settings/fields/keyboard.h"
#include "settings/fields/messages.h"
#include "settings/fields/signals.h"

namespace kestro {
namespace {

using namespace output;

constexpr int kQueueAttempts = 50;
constexpr int kQueueRetryMs = 20;

// The thread exists only while there is output. Finding the queue empty and giving up the thread are one step under
// the mutex, so a batch is either taken by the old thread or starts a new one.
struct Messages {
  std::mutex mutex;
  MessageQueue queue;
  std::atomic<bool> threadRuns = false;
};

Messages messages;

std::vector<DecodeResult> NextBatchOrEnd() {
  const std::lock_guard lock(messages.mutex);
  std::vector<DecodeResult> batch = messages.queue.MessageQueuePop();
  messages.threadRuns = !batch.empty();
  return batch;
}

void MessageThreadMain() {
  try {
    for (auto batch = NextBatchOrEnd(); !batch.empty(); batch = NextBatchOrEnd()) SendBatch(batch);
  } catch (const TaskKilled&) {
    messages.threadRuns = false;
    throw;
  }
}

void StartMessageThread() {
  const ChannelId channel = CurrentHostKind() == HostKind::Rs232 ? Rs232Channel() : UsbChannel();
  const int error = TaskCreate({.kind = TaskKind::Message, .main = MessageThreadMain, .defaultChannel = channel});
  if (error == 0) return;
  messages.threadRuns = false;
  FatalError("ERROR %d: Failed to start Message task\r\n", error);
}

bool TryToQueue(std::span<const DecodeResult> batch) {
  std::unique_lock lock(messages.mutex);
  const bool queued = messages.queue.MessageQueuePush(batch);
  const bool needsThread = !messages.threadRuns.exchange(true);
  lock.unlock();
  if (needsThread) StartMessageThread();
  return queued;
}

void GoodReadSignal(const SettingsProfile& profile, const DecodeResult& record, int count) {
  if (count < 2) {
    const bool soundsBothParts = !record.partData.empty() && profile[kTwoBeepsForTwoParts];
    count = 1 + std::max<int>(profile[kGoodReadExtraBeeps], soundsBothParts);
  }
  GoodReadBeep(count);
}

// Gives the good-read signal and says whether the batch is to be sent. With the output suppressed, the beeps count
// the symbols instead.
bool OutputGate(const SettingsProfile& profile, std::span<const DecodeResult> batch) {
  const DecodeResult& first = batch.front();
  if (profile[kOutputSuppressed]) {
    if (first.Kind() == MessageKind::None && HostOutputReady()) GoodReadSignal(profile, first, std::ssize(batch));
    return false;
  }
  const bool deservesSignal = !first.data.empty() && first.Kind() != MessageKind::Response;
  if (deservesSignal && HostOutputReady()) GoodReadSignal(profile, first, 1);
  return true;
}

}  // namespace

void QueueResults(std::span<const DecodeResult> batch) {
  const KillShield shield;  // releasing the trigger must not lose a read that has been signalled
  if (batch.empty() || !OutputGate(ActiveProfile(), batch)) return;
  for (int attempt = 0; attempt < kQueueAttempts; ++attempt) {
    if (TryToQueue(batch)) return;
    TaskSleep(kQueueRetryMs);
  }
  ErrorBeep();
}

void QueueTextMessage(std::string_view text, MessageKind kind) {
  if (TheOutputHooks().dumpPending()) return;
  const DecodeResult message = TextMessage(kind, AsBytes(text));
  QueueResults({&message, 1});
}

void NoReadMessage() {
  const Bytes text = ProfileText(ActiveProfile(), kNoReadCharacters);
  const DecodeResult message = TextMessage(MessageKind::NoRead, text.empty() ? AsBytes("NO READ") : text);
  QueueResults({&message, 1});
}

bool MessageThreadRunning() { return messages.threadRuns; }

bool OutputBusy() { return MessageThreadRunning() && ActiveProfile()[kKeyboardAltCodeBytes]; }

}  // namespace kestro
