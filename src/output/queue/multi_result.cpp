#include "output/queue/multi_result.h"

#include <mutex>

#include "devices/beeper.h"
#include "output/queue/message_queue.h"
#include "output/queue/messages.h"
#include "output/queue/multi_code_rules.h"
#include "output/queue/result_collector.h"
#include "runtime/task.h"
#include "settings/fields/messages.h"

namespace kestro {
namespace {

using namespace output;

ResultCollector collector;  // under the task mutex

std::vector<DecodeResult> TakeAtMost(size_t limit) {
  const std::lock_guard lock(TaskMutex());
  std::vector<DecodeResult> batch = collector.MultiResultCompact(limit);
  collector.Reset();
  return batch;
}

size_t SendableOfIncompleteSet(const SettingsProfile& profile) {
  if (profile[kSendIncompleteSet]) return kMaxBatchSize;
  return profile[kSendFirstOfSet] ? 1 : 0;
}

}  // namespace

Collection MultiResultAdd(const DecodeResult& result) {
  const std::lock_guard lock(TaskMutex());
  return collector.Add(ActiveProfile(), result);
}

std::vector<DecodeResult> MultiResultTake() { return TakeAtMost(kMaxBatchSize); }

void MultiResultReset() {
  const std::lock_guard lock(TaskMutex());
  collector.Reset();
}

int MultiResultExpected() { return std::max(MultiCodeRulesInUse(ActiveProfile()), 1); }

void BatchTimerExpired() {
  const SettingsProfile& profile = ActiveProfile();
  std::unique_lock lock(TaskMutex());
  if (!collector.Collecting()) return;
  std::vector<DecodeResult> batch = TakeAtMost(SendableOfIncompleteSet(profile));
  lock.unlock();

  // An incomplete set always leaves room for the warning.
  if (profile[kWarnOfIncompleteSet]) {
    if (batch.empty()) return ErrorBeep();
    batch.push_back(TextMessage(MessageKind::EndOfBatchWarning, {}));
  }
  QueueResults(batch);
}

}  // namespace kestro
