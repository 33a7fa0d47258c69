// The simulated board. Its whole file system is one folder, and it only pretends to run shell commands: the firmware's
// include "reboot" and "rm -rf".
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "board/board.h"
#include "sim/devices/camera.h"
#include "sim/devices/hid_port.h"
#include "sim/devices/journal.h"
#include "sim/devices/panel.h"
#include "sim/devices/power.h"
#include "sim/devices/serial_port.h"
#include "sim/devices/timers.h"

namespace kestro::sim {

enum class FlashFault { None, Full, ReadOnly };

class SimulatedBoard final : public Board {
 public:
  // The flash is root/data and root/root; root/host holds the links to the serial ports.
  explicit SimulatedBoard(const std::filesystem::path& root);

  Journal journal;
  Timers timers;
  TriggerKey trigger;
  Beeper beeper{journal};
  Led led{journal};
  Watchdog watchdog;
  PowerState power{journal, watchdog};
  Camera camera;
  SerialPort rs232;
  SerialPort usbSerial;
  HidPort hid{journal};

  // From now on the device file does not exist.
  void RemoveDevice(std::string_view path);
  void SetFlashFault(FlashFault fault) { flashFault_ = fault; }
  // Kills the process after that many more moments of work on the flash. There is one before a file is opened, written,
  // synchronised or closed, and one in the middle of a write.
  void CutPowerAfter(int flashMoments) { momentsOfPower_ = flashMoments; }
  // The latest commands since the last call.
  std::vector<std::string> TakeShellCommands();

  int Open(std::string_view path, int flags) override;
  int Close(int fd) override;
  ssize_t Read(int fd, std::span<uint8_t> buffer) override;
  ssize_t Write(int fd, ByteView bytes) override;
  int Sync(int fd) override;
  int Control(int fd, uint32_t request, void* argument) override;
  int ControlValue(int fd, uint32_t request, uint32_t value) override;
  std::span<uint8_t> Map(int fd, size_t length, off_t offset) override;
  void Unmap(std::span<uint8_t> /*mapping*/) override {}
  int GetLineSettings(int fd, termios& settings) override;
  int SetLineSettings(int fd, const termios& settings) override;
  int FlushLine(int fd, int queues) override;
  int SetLineFlow(int fd, int action) override;
  int DrainLine(int fd) override;
  int RunShell(const std::string& command) override;
  std::filesystem::path Resolve(std::string_view path) override;

 private:
  void AddDevice(std::string_view path, Device& device);
  Device* DeviceAt(std::string_view path);
  Device* DeviceOf(int fd);
  template <typename Operation>
  int OnSerialPort(int fd, Operation operation);
  void LoadHidGadget(HidPort::Function function);
  bool HidHasHostInput();
  void PassFlashMoment();
  ssize_t WriteFlash(int fd, ByteView bytes);

  std::filesystem::path root_;
  std::atomic<FlashFault> flashFault_ = FlashFault::None;
  std::atomic<int> momentsOfPower_ = -1;  // negative: no cut is planned
  std::mutex mutex_;
  std::map<std::string, Device*, std::less<>> devicesByPath_;
  std::map<int, Device*> devicesByDescriptor_;
  std::vector<std::string> shellCommands_;
};

}  // namespace kestro::sim
