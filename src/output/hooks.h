// What output asks of the scan control above it. Start-up fills these in before anything is queued.
#pragma once

namespace kestro {

struct OutputHooks {
  // Text messages would land in the middle of the picture, so they are dropped meanwhile.
  bool (*dumpPending)() = [] { return false; };
};

void InstallHooks(const OutputHooks& hooks);
const OutputHooks& TheOutputHooks();

}  // namespace kestro
