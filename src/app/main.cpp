// The firmware on the real board.
#include "app/startup.h"
#include "base/console.h"
#include "board/linux_board.h"

int main() {
  static kestro::LinuxBoard board;
  kestro::InstallBoard(board);
  kestro::DebugPrint("ERROR: return code from KestroRun() is %d\r\n", kestro::KestroRun());
  return -1;
}
