#include "settings/store.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "base/console.h"
#include "runtime/error_log.h"
#include "runtime/task.h"
#include "settings/defaults.h"
#include "settings/fields/system.h"
#include "settings/files.h"
#include "settings/reset.h"

namespace kestro {
namespace {

struct SaveRequest {
  std::optional<ProfileImage> image;
  uint64_t imageNumber = 0;  // counts the images asked for since start-up
  bool reconfigure = false;

  bool WritesCustomDefaults() const { return image && SettingsProfile(*image)[kCustomDefaultsMark]; }
  TaskKind Kind() const {
    if (!image) return TaskKind::Reconfigure;
    return reconfigure ? TaskKind::SaveAndReconfigure : TaskKind::Save;
  }
};

// Guarded by the task mutex.
struct SaveQueue {
  std::deque<SaveRequest> waiting;
  bool busy = false;
  uint64_t imagesRequested = 0;
};

// How far the flash has caught up with the requests: the number of the last image that was written, or failed to be.
struct WrittenImages {
  std::mutex mutex;
  std::condition_variable advanced;
  uint64_t last = 0;
};

SaveQueue queue;
WrittenImages written;
StoreHooks hooks;
std::atomic<int> customDefaultsUnwritten = 0;

bool WriteOrSignal(const ProfileImage& image) {
  const bool written = SettingsWriteFile(image);
  if (!written) hooks.saveFailed();
  return written;
}

void MarkWritten(uint64_t imageNumber) {
  const std::lock_guard lock(written.mutex);
  written.last = std::max(written.last, imageNumber);
  written.advanced.notify_all();
}

void Serve(const SaveRequest& request) {
  const bool failed = request.image && !WriteOrSignal(*request.image);
  if (request.image) MarkWritten(request.imageNumber);
  if (request.WritesCustomDefaults()) --customDefaultsUnwritten;
  if (!request.reconfigure) return;
  if (!failed) hooks.applyHostPort();
  hooks.resumeScanning();
}

void StartNextTask() {
  queue.busy = false;
  if (queue.waiting.empty()) return;
  const SaveRequest request = queue.waiting.front();
  queue.waiting.pop_front();
  const int error = TaskCreate({.kind = request.Kind(), .main = [request] { Serve(request); }, .exit = StartNextTask});
  queue.busy = error == 0;
  if (error != 0) FatalError("ERROR %d: Failed to start Novramcopy task\r\n", error);
}

// A newer image replaces one that still waits, unless that is to become the custom defaults.
void Enqueue(const SaveRequest& request) {
  if (queue.waiting.empty() || queue.waiting.back().WritesCustomDefaults()) {
    queue.waiting.push_back(request);
    return;
  }
  SaveRequest& last = queue.waiting.back();
  if (request.image) {
    last.image = request.image;
    last.imageNumber = request.imageNumber;
  }
  last.reconfigure |= request.reconfigure;
}

// After a firmware change the stored settings may mean something else. True when they stay.
bool FirmwareVersionCheck(SettingsProfile& live) {
  if (FirmwareVersionMatches()) return true;
  ConsolePrint("New Frimware - reload from default \r");
  SettingsReset(live);
  live.Set(kDefaultSet, 0);
  WriteOrSignal(live.Image());
  RecordFirmwareVersion();  // last, so that a power cut before it brings the reset about again
  return false;
}

}  // namespace

void InstallHooks(const StoreHooks& storeHooks) { hooks = storeHooks; }

bool SettingsStartUp() {
  SettingsProfile& live = ActiveProfile();
  auto stored = SettingsLoad();
  if (!stored) stored = SettingsLoad();
  if (stored) {
    live.CopyIn(0, *stored);
  } else {
    SettingsDefaults(live);
    WriteOrSignal(BuildSavedImage(live));
  }
  ClearCustomDefaultsActive();
  return FirmwareVersionCheck(live) && stored;
}

void SettingsSave(SaveMode mode) {
  if (mode == SaveMode::Nothing) return;
  SaveRequest request{.reconfigure = mode != SaveMode::Save};
  if (mode != SaveMode::Reconfigure) {
    request.image = BuildSavedImage(ActiveProfile());
    ActiveProfile().Set(kCustomDefaultsMark, 0);
  }
  if (request.WritesCustomDefaults()) ++customDefaultsUnwritten;
  const std::lock_guard lock(TaskMutex());
  if (request.image) request.imageNumber = ++queue.imagesRequested;
  Enqueue(request);
  if (!queue.busy) StartNextTask();
}

void AwaitSettingsWritten() {
  constexpr std::chrono::seconds kLongestWait{5};
  uint64_t target = 0;
  {
    const std::lock_guard lock(TaskMutex());
    target = queue.imagesRequested;
  }
  std::unique_lock lock(written.mutex);
  written.advanced.wait_for(lock, kLongestWait, [&] { return written.last >= target; });
}

void AwaitCustomDefaultsWritten() {
  constexpr int kLongestWaitMs = 5000;
  constexpr int kPollMs = 2;
  for (int waited = 0; customDefaultsUnwritten > 0 && waited < kLongestWaitMs; waited += kPollMs) TaskSleep(kPollMs);
}

}  // namespace kestro
