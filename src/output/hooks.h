// What output asks of the scan control above it. Start-up fills these in before anything is queued.
#pragma once

#include <functional>

namespace kestro {

struct OutputHooks {
  // Text messages would land in the middle of the picture, so they are dropped meanwhile.
  std::function<bool()> dumpPending = [] { return false; };
};

void InstallOutputHooks(OutputHooks hooks);
const OutputHooks& TheOutputHooks();

}  // namespace kestro
