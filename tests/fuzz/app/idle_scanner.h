// The firmware's settings, commands and queues on a simulated board, without its start-up: no timer runs, no port is
// open and no sleep takes time. So an input is quickly done, and the next can begin afresh.
#pragma once

#include "sim/simulated_board.h"

namespace kestro {

// Host input reaches the command intake, and the calling thread reads channels as the IO thread would: without waiting.
void ServeHostInputHere();

// Factory settings for the life of one input.
class IdleScanner {
 public:
  IdleScanner();
  // Lets saves and messages finish, and checks that the next start would find its settings.
  ~IdleScanner();

  void WriteFile(std::string_view path, ByteView contents);
  sim::SimulatedBoard& TheSimulatedBoard() const { return board_; }

 private:
  sim::SimulatedBoard& board_;
};

}  // namespace kestro
