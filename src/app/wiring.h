// The one place where lower folders are told whom to call: every hook struct and every application timer.
#pragma once

namespace kestro {

// Before any thread starts.
void InstallAllHooks();

void CreateApplicationTimers();

}  // namespace kestro
