#include "output/barcode_log.h"

#include <fcntl.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

#include "base/console.h"
#include "board/board.h"
#include "devices/beeper.h"
#include "runtime/app_timers.h"
#include "runtime/io_channel.h"
#include "runtime/task.h"
#include "settings/fields/messages.h"
#include "settings/files.h"

namespace kestro {
namespace {

constexpr std::string_view kLogPath = "/data/bar.txt";
constexpr std::string_view kCountPath = "/data/barsz.txt";
constexpr std::string_view kRestPath = "/data/bar.tmp";

constexpr uintmax_t kWarningSize = 4 << 20;
constexpr int kWarningHertz = 250;
constexpr int kWarningMs = 1000;
constexpr int kTransferDelayMs = 500;
constexpr size_t kTransferPieceSize = 16;

std::mutex filesMutex;  // not held while the log is being sent, so that scanning can go on
std::mutex transferMutex;
std::atomic<int> loggedCodeCount = 0;  // of the packets in the log, those stored since it was last reset
std::atomic<int> dueTransfers = 0;     // from the start of the transfer timer until the end of its task

// A transfer may also be started without its timer.
void EndDueTransfer() {
  int due = dueTransfers;
  while (due > 0 && !dueTransfers.compare_exchange_weak(due, due - 1)) {
  }
}

// However the task ends, killed too.
struct TransferEnd {
  ~TransferEnd() { EndDueTransfer(); }
};

bool WriteFile(std::string_view path, int mode, ByteView bytes) {
  const BoardDescriptor file = OpenOnBoard(path, O_WRONLY | O_CREAT | mode);
  return file && TheBoard().Write(file.Get(), bytes) == std::ssize(bytes);
}

uintmax_t LogSize() {
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(TheBoard().Resolve(kLogPath), error);
  return error ? 0 : size;
}

void DeleteFiles() {
  std::error_code ignored;
  for (const std::string_view path : {kLogPath, kCountPath}) std::filesystem::remove(TheBoard().Resolve(path), ignored);
}

// What was stored while the transfer ran stays, and stays counted. `counted`: how many of the sent packets the count
// held, those stored after the count was reset for this transfer.
void ForgetSent(ByteView sent, int counted) {
  const std::lock_guard lock(filesMutex);
  const auto log = ReadFileOnBoard(kLogPath);
  if (!log || !AsText(*log).starts_with(AsText(sent))) return;
  if (log->size() == sent.size()) {
    DeleteFiles();
  } else {
    if (!WriteFile(kRestPath, O_TRUNC, ByteView(*log).subspan(sent.size()))) return;
    std::error_code ignored;
    std::filesystem::rename(TheBoard().Resolve(kRestPath), TheBoard().Resolve(kLogPath), ignored);
  }
  loggedCodeCount = std::max(loggedCodeCount - counted, 0);
}

bool SendInPieces(ByteView log) {
  for (size_t at = 0; at < log.size(); at += kTransferPieceSize) {
    const ByteView piece = log.subspan(at, std::min(kTransferPieceSize, log.size() - at));
    if (!HostChannelWrite(HostTarget::AllHosts, piece)) return false;
  }
  return true;
}

void BarcodeTransferMain() {
  const TransferEnd end;
  TaskSleep(kTransferDelayMs);
  const std::lock_guard oneAtATime(transferMutex);
  std::unique_lock lock(filesMutex);
  const auto log = ReadFileOnBoard(kLogPath);
  const int counted = loggedCodeCount;
  lock.unlock();
  if (log && SendInPieces(*log) && !ActiveProfile()[kKeepLogAfterTransfer]) ForgetSent(*log, counted);
}

}  // namespace

bool LogBarcodeToFile(ByteView packet) {
  const std::lock_guard lock(filesMutex);
  const uintmax_t sizeBefore = LogSize();
  if (!WriteFile(kLogPath, O_APPEND, packet)) {
    std::error_code ignored;
    std::filesystem::resize_file(TheBoard().Resolve(kLogPath), sizeBefore,
                                 ignored);  // half a record is worse than none
    return false;
  }
  WriteFile(kCountPath, O_TRUNC, AsBytes(std::to_string(++loggedCodeCount)));
  TheBoard().RunShell("sync");
  TriggerJffs2Gc();
  if (sizeBefore + packet.size() > kWarningSize) BeeperTone(kWarningHertz, kWarningMs);
  return true;
}

int LoggedCodeCount() { return loggedCodeCount; }

void ResetLoggedCodeCount() {
  const std::lock_guard lock(filesMutex);
  loggedCodeCount = 0;
}

void ClearBarcodeLog() {
  const std::lock_guard lock(filesMutex);
  DeleteFiles();
  loggedCodeCount = 0;
}

void ScheduleLogTransfer(int delayMs) {
  if (!TimerIsIdle(AppTimer::LogTransfer)) return;
  ++dueTransfers;
  TimerStart(AppTimer::LogTransfer, delayMs);
}

bool LogTransferIsDue() { return dueTransfers > 0; }

void LogTransferStart() {
  if (TaskCreate({.kind = TaskKind::LogTransfer, .main = BarcodeTransferMain}) != 0) {
    EndDueTransfer();
    DebugPrint("============Error when in thread.....=============\r");
  }
}

}  // namespace kestro
