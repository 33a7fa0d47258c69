/*
 * Plays a serial line with a pseudo-terminal. The firmware gets duplicates of the master, and the
 * host uses the slave, through the calls here or through the symbolic link. liveDescriptors_ holds
 * the firmware's descriptors that belong to the present terminal; after HangUp the old ones are
 * dead and the firmware must open the port again.
 */
#include "sim/devices/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <system_error>
#include <utility>

namespace kestro::sim {

SerialPort::SerialPort(std::filesystem::path link) : link_(std::move(link)) { Connect(); }

SerialPort::~SerialPort() {
  std::error_code ignored;
  std::filesystem::remove(link_, ignored);
}

void SerialPort::Connect() {
  constexpr int kFlags = O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  std::array<char, 64> name{};
  master_.Reset(posix_openpt(kFlags));
  if (!master_ || unlockpt(master_.Get()) != 0 || ptsname_r(master_.Get(), name.data(), name.size()) != 0) {
    throw std::system_error(errno, std::generic_category(), "no pseudo-terminal");
  }
  // Kept open here, because on Linux reads from the master fail with EIO once no slave is open.
  slave_.Reset(open(name.data(), kFlags));

  termios raw{};
  tcgetattr(slave_.Get(), &raw);
  // Without raw mode the terminal would echo input and translate line ends.
  cfmakeraw(&raw);
  tcsetattr(slave_.Get(), TCSANOW, &raw);

  std::filesystem::create_directories(link_.parent_path());
  // A link left from before, as after HangUp, would make create_symlink fail.
  std::filesystem::remove(link_);
  std::filesystem::create_symlink(name.data(), link_);
}

void SerialPort::HostSend(ByteView bytes) {
  constexpr int kPatienceMs = 5000;
  std::unique_lock lock(mutex_);
  // The wait for room can last five seconds, and the firmware needs the lock to read and so make
  // room. The duplicate also stays valid if HangUp replaces the slave meanwhile.
  const Descriptor host(dup(slave_.Get()));
  lock.unlock();
  pollfd writable{.fd = host.Get(), .events = POLLOUT};
  while (!bytes.empty() && poll(&writable, 1, kPatienceMs) > 0) {
    const ssize_t count = write(host.Get(), bytes.data(), bytes.size());
    // A full terminal leads back to poll, and a partial write goes on with the rest. What is left
    // after five seconds without room is dropped.
    if (count < 0 && errno != EAGAIN) return;
    if (count > 0) bytes = bytes.subspan(count);
  }
}

std::string SerialPort::HostReceive() {
  const std::lock_guard lock(mutex_);
  std::string received;
  std::array<char, 4096> buffer;
  // NOLINTNEXTLINE(clang-analyzer-unix.BlockInCriticalSection): the terminal is opened non-blocking
  for (ssize_t count = 0; (count = read(slave_.Get(), buffer.data(), buffer.size())) > 0;) {
    received.append(buffer.data(), count);
  }
  return received;
}

void SerialPort::HangUp() {
  const std::lock_guard lock(mutex_);
  // Forgotten before Connect, so no old descriptor passes for one of the new terminal.
  liveDescriptors_.clear();
  Connect();
}

bool SerialPort::IsOpen() const {
  const std::lock_guard lock(mutex_);
  return !liveDescriptors_.empty();
}

bool SerialPort::HasHostInput() const {
  const std::lock_guard lock(mutex_);
  pollfd readable{.fd = master_.Get(), .events = POLLIN};
  // Looks without waiting. Bytes sent to a port that the firmware has not opened do not count.
  return !liveDescriptors_.empty() && poll(&readable, 1, 0) == 1 && (readable.revents & POLLIN) != 0;
}

termios SerialPort::LineSettings() const {
  const std::lock_guard lock(mutex_);
  return settings_;
}

void SerialPort::SetLineSettings(const termios& settings) {
  const std::lock_guard lock(mutex_);
  // Only remembered for LineSettings; the terminal itself stays raw.
  settings_ = settings;
}

void SerialPort::DiscardInput() {
  const std::lock_guard lock(mutex_);
  tcflush(master_.Get(), TCIFLUSH);
}

int SerialPort::Open() {
  const std::lock_guard lock(mutex_);
  const int fd = fcntl(master_.Get(), F_DUPFD_CLOEXEC, 0);
  if (fd >= 0) liveDescriptors_.insert(fd);
  return fd;
}

void SerialPort::Close(int fd) {
  const std::lock_guard lock(mutex_);
  liveDescriptors_.erase(fd);
}

// A descriptor from before a hang-up reads 0, the end of the file, and its writes fail with EIO.
ssize_t SerialPort::Read(int fd, std::span<uint8_t> buffer) {
  const std::lock_guard lock(mutex_);
  // NOLINTNEXTLINE(clang-analyzer-unix.BlockInCriticalSection): the terminal is opened non-blocking
  return liveDescriptors_.contains(fd) ? read(fd, buffer.data(), buffer.size()) : 0;
}

ssize_t SerialPort::Write(int fd, ByteView bytes) {
  const std::lock_guard lock(mutex_);
  return liveDescriptors_.contains(fd) ? write(fd, bytes.data(), bytes.size()) : Fail(EIO);
}

}  // namespace kestro::sim
