#include "board/board.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cerrno>

namespace kestro {
namespace {

Board* installedBoard = nullptr;

}  // namespace

void InstallBoard(Board& board) { installedBoard = &board; }

Board& TheBoard() {
  assert(installedBoard != nullptr);
  return *installedBoard;
}

bool BoardInstalled() { return installedBoard != nullptr; }

bool ExistsOnBoard(std::string_view path) {
  std::error_code ignored;
  return std::filesystem::exists(TheBoard().Resolve(path), ignored);
}

std::optional<Bytes> ReadFileOnBoard(std::string_view path, size_t limit) {
  const BoardDescriptor file = OpenOnBoard(path, O_RDONLY);
  if (!file) return std::nullopt;
  Bytes contents;
  std::array<uint8_t, 4096> block;
  while (contents.size() < limit) {
    const size_t wanted = std::min(block.size(), limit - contents.size());
    const ssize_t count = TheBoard().Read(file.Get(), std::span(block).first(wanted));
    if (count < 0 && errno != EINTR) return std::nullopt;
    if (count == 0) break;
    if (count > 0) contents.insert(contents.end(), block.begin(), block.begin() + count);
  }
  return contents;
}

}  // namespace kestro
