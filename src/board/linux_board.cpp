#include "board/linux_board.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

namespace kestro {

int LinuxBoard::Open(std::string_view path, int flags) {
  // The gadget scripts must not inherit a port that they are about to unload.
  return ::open(std::string(path).c_str(), flags | O_CLOEXEC, 0644);
}

int LinuxBoard::Close(int fd) { return ::close(fd); }

ssize_t LinuxBoard::Read(int fd, std::span<uint8_t> buffer) { return ::read(fd, buffer.data(), buffer.size()); }

ssize_t LinuxBoard::Write(int fd, ByteView bytes) { return ::write(fd, bytes.data(), bytes.size()); }

int LinuxBoard::Sync(int fd) { return ::fsync(fd); }

int LinuxBoard::Control(int fd, uint32_t request, void* argument) { return ::ioctl(fd, request, argument); }

int LinuxBoard::ControlValue(int fd, uint32_t request, uint32_t value) {
  return ::ioctl(fd, request, static_cast<unsigned long>(value));
}

std::span<uint8_t> LinuxBoard::Map(int fd, size_t length, off_t offset) {
  void* const start = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, offset);
  if (start == MAP_FAILED) return {};
  return {static_cast<uint8_t*>(start), length};
}

void LinuxBoard::Unmap(std::span<uint8_t> mapping) { ::munmap(mapping.data(), mapping.size()); }

int LinuxBoard::GetLineSettings(int fd, termios& settings) { return ::tcgetattr(fd, &settings); }

int LinuxBoard::SetLineSettings(int fd, const termios& settings) { return ::tcsetattr(fd, TCSANOW, &settings); }

int LinuxBoard::FlushLine(int fd, int queues) { return ::tcflush(fd, queues); }

int LinuxBoard::SetLineFlow(int fd, int action) { return ::tcflow(fd, action); }

int LinuxBoard::DrainLine(int fd) { return ::tcdrain(fd); }

int LinuxBoard::RunShell(const std::string& command) { return std::system(command.c_str()); }

std::filesystem::path LinuxBoard::Resolve(std::string_view path) { return path; }

}  // namespace kestro
