// The real board: every operation is the system call of the same name.
#pragma once

#include "board/board.h"

namespace kestro {

class LinuxBoard final : public Board {
 public:
  int Open(std::string_view path, int flags) override;
  int Close(int fd) override;
  ssize_t Read(int fd, std::span<uint8_t> buffer) override;
  ssize_t Write(int fd, ByteView bytes) override;
  int Sync(int fd) override;
  int Control(int fd, uint32_t request, void* argument) override;
  int ControlValue(int fd, uint32_t request, uint32_t value) override;
  std::span<uint8_t> Map(int fd, size_t length, off_t offset) override;
  void Unmap(std::span<uint8_t> mapping) override;
  int GetLineSettings(int fd, termios& settings) override;
  int SetLineSettings(int fd, const termios& settings) override;
  int FlushLine(int fd, int queues) override;
  int SetLineFlow(int fd, int action) override;
  int DrainLine(int fd) override;
  int RunShell(const std::string& command) override;
  std::filesystem::path Resolve(std::string_view path) override;
};

}  // namespace kestro
