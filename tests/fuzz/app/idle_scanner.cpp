/*
 * Gives each fuzz input a scanner with factory settings, though board, profile and queues are
 * shared by the whole process. The constructor installs the one board and resets the active
 * profile. The destructor waits for running tasks, checks that the settings still load and then
 * empties the shared state by hand. Whatever new state outlives an input must be cleared there
 * too, or one input will influence the next.
 */
#include "fuzz/app/idle_scanner.h"

#include <cstdlib>
#include <fstream>
#include <thread>

#include "base/console.h"
#include "config/host_input.h"
#include "config/programming.h"
#include "config/symbology_batches.h"
#include "devices/host_port.h"
#include "output/barcode_log.h"
#include "output/queue/multi_result.h"
#include "output/reads/repeat_filter.h"
#include "runtime/io_thread.h"
#include "runtime/task.h"
#include "settings/custom_data.h"
#include "settings/defaults.h"
#include "settings/files.h"
#include "sim/temporary_folder.h"

// The linker sends every call of TaskSleep here.
extern "C" void __wrap__ZN6kestro9TaskSleepEi(int /*milliseconds*/) { std::this_thread::yield(); }  // NOLINT

namespace kestro {
namespace {

sim::SimulatedBoard& TheOneBoard() {
  static const sim::TemporaryFolder folder;
  // Never destroyed: a port that a command has opened is closed later still.
  static auto* const board = new sim::SimulatedBoard(folder.Path());
  return *board;
}

}  // namespace

void ServeHostInputHere() {
  InstallHooks(HostPortHooks{.hostInput = HostInputProcess});
  ActAsIoThread();
}

IdleScanner::IdleScanner() : board_(TheOneBoard()) {
  InstallBoard(board_);
  SetConsoleSink([](std::string_view) {});
  SettingsDefaults(ActiveProfile());
  SaveSymbologyEnables();
  // Leaves a file that loads, since the destructor aborts if it finds none.
  if (!SettingsLoad()) SettingsWriteFile(ActiveProfile().Image());
}

IdleScanner::~IdleScanner() {
  while (TaskCount() > 0) std::this_thread::yield();
  // Tasks may still be saving, so they are waited for and joined before the settings are read
  // back.
  TaskJoinEnded();
  if (!SettingsLoad()) std::abort();

  ProgModeTimeout();
  StxTimeoutExpired();
  TakeSerialNumberRequest();
  CloseTestWindow();
  MultiResultReset();
  ClearResultHistory();
  ClearBarcodeLog();
  ClearCustomData();
  DeleteCustomDefaults();
}

void IdleScanner::WriteFile(std::string_view path, ByteView contents) {
  std::ofstream(board_.Resolve(path), std::ios::binary) << AsText(contents);
}

}  // namespace kestro
