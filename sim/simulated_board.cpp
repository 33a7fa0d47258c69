/*
 * Answers the firmware's file, device and shell calls from simulated devices and one folder on
 * disk. Open looks a path up among the registered devices and files the new descriptor under its
 * device, so later calls find the device by descriptor alone. A descriptor without a device is
 * read and written as a plain file, and calls that only a device can answer fail. Work on flash
 * files also counts down to a planned power cut. One mutex guards both maps and the remembered
 * commands, and it is released before a device does its work.
 */
#include "sim/simulated_board.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <utility>

#include "board/drivers.h"

namespace kestro::sim {

namespace fs = std::filesystem;

SimulatedBoard::SimulatedBoard(const fs::path& root)
    : rs232(root / "host/rs232"), usbSerial(root / "host/usb-serial"), root_(fs::absolute(root)) {
  // The folders must exist before AddDevice creates its files in them, as a failure there goes
  // unnoticed.
  for (const char* folder : {"/data", "/root", "/dev", "/sys/power"}) fs::create_directories(Resolve(folder));
  AddDevice(timer_driver::kPath, timers);
  AddDevice(trigger_driver::kPath, trigger);
  AddDevice(beeper_driver::kPath, beeper);
  AddDevice(led_driver::kPath, led);
  AddDevice(watchdog_driver::kPath, watchdog);
  AddDevice(power_driver::kStatePath, power);
  AddDevice(camera_driver::kPath, camera);
  AddDevice(port_driver::kRs232Path, rs232);
  // The folder may hold device files from an earlier run. Both USB ports start absent and appear
  // once RunShell loads a gadget.
  RemoveDevice(port_driver::kUsbSerialPath);
  RemoveDevice(port_driver::kHidPath);
  power.WakeOnHostActivity([this] { return rs232.HasHostInput() || usbSerial.HasHostInput() || HidHasHostInput(); });
}

// Reports queue while the gadget is unloaded too, but no host could send them then.
bool SimulatedBoard::HidHasHostInput() { return DeviceAt(port_driver::kHidPath) == &hid && hid.HasHostInput(); }

// An empty file stands for the device, since the firmware looks whether it exists.
void SimulatedBoard::AddDevice(std::string_view path, Device& device) {
  const std::lock_guard lock(mutex_);
  devicesByPath_[std::string(path)] = &device;
  std::ofstream{Resolve(path)};
}

void SimulatedBoard::RemoveDevice(std::string_view path) {
  const std::lock_guard lock(mutex_);
  // Only the path goes. A descriptor that is already open stays in the other map and reaches its
  // device until it is closed.
  devicesByPath_.erase(std::string(path));
  std::error_code ignored;
  fs::remove(Resolve(path), ignored);
}

Device* SimulatedBoard::DeviceAt(std::string_view path) {
  const std::lock_guard lock(mutex_);
  const auto found = devicesByPath_.find(path);
  return found != devicesByPath_.end() ? found->second : nullptr;
}

Device* SimulatedBoard::DeviceOf(int fd) {
  const std::lock_guard lock(mutex_);
  const auto found = devicesByDescriptor_.find(fd);
  return found != devicesByDescriptor_.end() ? found->second : nullptr;
}

int SimulatedBoard::Open(std::string_view path, int flags) {
  if (Device* const device = DeviceAt(path)) {
    const int fd = device->Open();
    const std::lock_guard lock(mutex_);
    if (fd >= 0) devicesByDescriptor_[fd] = device;
    return fd;
  }
  PassFlashMoment();
  // A device path that is not registered fails here, even if a file of that name lies in the
  // folder.
  if (path.starts_with("/dev/") || path.starts_with("/sys/")) return Fail(ENOENT);
  if ((flags & O_ACCMODE) != O_RDONLY && flashFault_ == FlashFault::ReadOnly) return Fail(EROFS);
  return open(Resolve(path).c_str(), flags | O_CLOEXEC, 0644);
}

int SimulatedBoard::Close(int fd) {
  if (Device* const device = DeviceOf(fd)) {
    device->Close(fd);
  } else {
    PassFlashMoment();
  }
  const std::lock_guard lock(mutex_);
  // The entry goes before the descriptor is closed, because the system may hand the same number
  // out again at once, and a stale entry would send a plain file's traffic to the old device.
  devicesByDescriptor_.erase(fd);
  return close(fd);
}

ssize_t SimulatedBoard::Read(int fd, std::span<uint8_t> buffer) {
  Device* const device = DeviceOf(fd);
  return device != nullptr ? device->Read(fd, buffer) : read(fd, buffer.data(), buffer.size());
}

ssize_t SimulatedBoard::Write(int fd, ByteView bytes) {
  Device* const device = DeviceOf(fd);
  return device != nullptr ? device->Write(fd, bytes) : WriteFlash(fd, bytes);
}

ssize_t SimulatedBoard::WriteFlash(int fd, ByteView bytes) {
  if (flashFault_ == FlashFault::Full) return Fail(ENOSPC);
  // Each half is preceded by a moment, so a cut can leave a torn write: of 5 bytes, a cut at the
  // second moment leaves the first 2 in the file.
  const size_t half = bytes.size() / 2;
  for (const ByteView piece : {bytes.first(half), bytes.subspan(half)}) {
    PassFlashMoment();
    if (write(fd, piece.data(), piece.size()) != std::ssize(piece)) return -1;
  }
  return std::ssize(bytes);
}

void SimulatedBoard::PassFlashMoment() {
  if (momentsOfPower_ < 0) return;
  // The count is tested before it drops: with 2 planned, two moments pass and the third kills the
  // process before its own work is done. SIGKILL cannot be caught, so no destructor runs and no
  // buffer is flushed.
  if (momentsOfPower_-- == 0) std::raise(SIGKILL);
}

// A simulated power cut ends the process, and what it has written outlives that without the disk's help.
int SimulatedBoard::Sync(int /*fd*/) {
  PassFlashMoment();
  return 0;
}

int SimulatedBoard::Control(int fd, uint32_t request, void* argument) {
  Device* const device = DeviceOf(fd);
  return device != nullptr ? device->Control(request, argument) : Fail(EBADF);
}

int SimulatedBoard::ControlValue(int fd, uint32_t request, uint32_t value) {
  Device* const device = DeviceOf(fd);
  return device != nullptr ? device->ControlValue(request, value) : Fail(EBADF);
}

std::span<uint8_t> SimulatedBoard::Map(int fd, size_t length, off_t offset) {
  Device* const device = DeviceOf(fd);
  return device != nullptr ? device->Map(length, offset) : std::span<uint8_t>{};
}

template <typename Operation>
int SimulatedBoard::OnSerialPort(int fd, Operation operation) {
  // The cast gives null both for a descriptor without a device and for a device that is no serial
  // port, so either one fails with ENOTTY.
  auto* const port = dynamic_cast<SerialPort*>(DeviceOf(fd));
  if (port == nullptr) return Fail(ENOTTY);
  operation(*port);
  return 0;
}

int SimulatedBoard::GetLineSettings(int fd, termios& settings) {
  return OnSerialPort(fd, [&](SerialPort& port) { settings = port.LineSettings(); });
}

int SimulatedBoard::SetLineSettings(int fd, const termios& settings) {
  return OnSerialPort(fd, [&](SerialPort& port) { port.SetLineSettings(settings); });
}

// Written bytes are with the host at once, so there is no output to discard, hold back or wait for.
int SimulatedBoard::FlushLine(int fd, int queues) {
  return OnSerialPort(fd, [&](SerialPort& port) {
    if (queues != TCOFLUSH) port.DiscardInput();
  });
}

int SimulatedBoard::SetLineFlow(int fd, int /*action*/) { return DrainLine(fd); }

int SimulatedBoard::DrainLine(int fd) {
  // The empty operation leaves just the check that the descriptor is a serial port.
  return OnSerialPort(fd, [](SerialPort&) {});
}

// Commands are matched as whole strings, apart from the reboot, which is matched by its ending and
// only noted. An unknown command is remembered like the others and also reports success.
int SimulatedBoard::RunShell(const std::string& command) {
  using namespace port_driver;
  if (command == kLoadKeyboard) {
    LoadHidGadget(HidPort::Function::Keyboard);
  } else if (command == kLoadPointOfSale) {
    LoadHidGadget(HidPort::Function::PointOfSale);
  } else if (command == kCreateUsbSerial || command == kLoadUsbSerial) {
    AddDevice(kUsbSerialPath, usbSerial);
  } else if (command == kUnloadGadget) {
    RemoveDevice(kUsbSerialPath);
    RemoveDevice(kHidPath);
  } else if (command == "rm -rf /data/sys") {
    std::error_code ignored;
    fs::remove(Resolve("/data/sys"), ignored);
  } else if (command.ends_with("reboot")) {
    journal.Note("the firmware asks for a reboot");
  }

  constexpr size_t kCommandsRemembered = 256;
  // Locked only now, since AddDevice and RemoveDevice above take the same mutex, which is not
  // recursive.
  const std::lock_guard lock(mutex_);
  if (shellCommands_.size() == kCommandsRemembered) shellCommands_.erase(shellCommands_.begin());
  shellCommands_.push_back(command);
  return 0;
}

void SimulatedBoard::LoadHidGadget(HidPort::Function function) {
  // The function is set before the path is registered, so an Open by path cannot find the port
  // without it.
  hid.Load(function);
  AddDevice(port_driver::kHidPath, hid);
}

std::vector<std::string> SimulatedBoard::TakeShellCommands() {
  const std::lock_guard lock(mutex_);
  return std::exchange(shellCommands_, {});
}

// Normalising below "/" first keeps ".." from leaving the folder.
fs::path SimulatedBoard::Resolve(std::string_view path) {
  // For example, "/data/../../etc" normalises to "/etc" and ends up as "etc" inside the root. The
  // leading slash has to go, since joining an absolute path would replace the root.
  return root_ / (fs::path("/") / path).lexically_normal().relative_path();
}

}  // namespace kestro::sim
