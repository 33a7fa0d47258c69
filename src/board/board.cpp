#include "board/board.h"

#include <cassert>

namespace kestro {
namespace {

Board* installedBoard = nullptr;

}  // namespace

void InstallBoard(Board& board) { installedBoard = &board; }

Board& TheBoard() {
  assert(installedBoard != nullptr);
  return *installedBoard;
}

bool ExistsOnBoard(std::string_view path) {
  std::error_code ignored;
  return std::filesystem::exists(TheBoard().Resolve(path), ignored);
}

}  // namespace kestro
