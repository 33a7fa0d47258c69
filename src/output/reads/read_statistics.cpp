#include "output/reads/read_statistics.h"

#include <atomic>
#include <mutex>

#include "output/queue/messages.h"
#include "output/reads/statistics_period.h"
#include "runtime/app_timers.h"
#include "runtime/task.h"
#include "settings/fields/host_port.h"
#include "settings/fields/messages.h"

namespace kestro {
namespace {

output::StatisticsPeriod period;  // under the task mutex
std::atomic<bool> summaryWanted = false;

output::StatisticsPeriod CountFrame(std::span<const DecodeResult> results) {
  const int decodeMs = std::max(TimerElapsedMs(AppTimer::DecodeTimeout), 0);
  const std::lock_guard lock(TaskMutex());
  period.Count(results, decodeMs);
  return period;
}

}  // namespace

void ResetReadStatistics() {
  const std::lock_guard lock(TaskMutex());
  period = {};
}

void SetStatisticsReport(bool wanted) { summaryWanted = wanted; }

void UpdateReadStatistics(std::span<const DecodeResult> results) {
  const SettingsProfile& profile = ActiveProfile();
  const bool testMode = profile[kTestStatistics];
  if (!testMode && !summaryWanted) return;
  const output::StatisticsPeriod figures = CountFrame(results);
  if (!figures.Full()) return;

  if (!testMode) return QueueTextMessage(figures.SummaryLine(), MessageKind::ReadStatistics);
  const MessageKind kind = figures.AnyRead() ? MessageKind::TestStatistics : MessageKind::ReadStatistics;
  QueueTextMessage(figures.TestLine(IsUsbInterface(HostInterfaceOf(profile))), kind);
}

}  // namespace kestro
