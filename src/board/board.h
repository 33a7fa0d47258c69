// The one door to the platform, at the level of system calls. Driver code above it runs unchanged on every board.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "base/descriptor.h"

namespace kestro {

// Operations fail as their system calls do: -1 and errno. Descriptors are real ones, so select works on them.
// Any thread may call any operation.
class Board {
 public:
  virtual ~Board() = default;

  // Devices, kernel attributes and files in flash alike. A file that is created gets mode 0644.
  virtual int Open(std::string_view path, int flags) = 0;
  virtual int Close(int fd) = 0;
  virtual ssize_t Read(int fd, std::span<uint8_t> buffer) = 0;
  virtual ssize_t Write(int fd, ByteView bytes) = 0;
  virtual int Sync(int fd) = 0;

  // A driver takes a request's argument either by pointer or as a plain value; board/drivers.h says which.
  virtual int Control(int fd, uint32_t request, void* argument) = 0;
  virtual int ControlValue(int fd, uint32_t request, uint32_t value) = 0;

  // Empty on failure.
  virtual std::span<uint8_t> Map(int fd, size_t length, off_t offset) = 0;
  virtual void Unmap(std::span<uint8_t> mapping) = 0;

  // tcgetattr, tcsetattr (at once), tcflush, tcflow and tcdrain.
  virtual int GetLineSettings(int fd, termios& settings) = 0;
  virtual int SetLineSettings(int fd, const termios& settings) = 0;
  virtual int FlushLine(int fd, int queues) = 0;
  virtual int SetLineFlow(int fd, int action) = 0;
  virtual int DrainLine(int fd) = 0;

  virtual int RunShell(const std::string& command) = 0;

  // Where the firmware's path lies in this process's file system, for what needs no descriptor: exists, rename, remove.
  virtual std::filesystem::path Resolve(std::string_view path) = 0;
};

// The board is installed once, before the firmware starts, and outlives it.
void InstallBoard(Board& board);
Board& TheBoard();
// False in the tools that run the decoders without a firmware around them.
bool BoardInstalled();

inline int CloseOnBoard(int fd) { return TheBoard().Close(fd); }
using BoardDescriptor = BasicDescriptor<CloseOnBoard>;

inline BoardDescriptor OpenOnBoard(std::string_view path, int flags) {
  return BoardDescriptor(TheBoard().Open(path, flags));
}

bool ExistsOnBoard(std::string_view path);

// A file's contents, up to the limit. Nothing when it cannot be read.
std::optional<Bytes> ReadFileOnBoard(std::string_view path, size_t limit = SIZE_MAX);

}  // namespace kestro
