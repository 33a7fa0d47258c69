// What commands set off in the scan control above them. Each is called with no lock held.
#pragma once

namespace kestro {

struct ConfigHooks {
  void (*hostTriggerPressed)() = [] {};
  void (*hostTriggerReleased)() = [] {};
  void (*applyScanMode)() = [] {};
  void (*restartSleepTimer)() = [] {};
  void (*enterStandby)() = [] {};
  void (*setDumpRequest)(int request) = [](int) {};
  void (*sendWorkImage)() = [] {};
};
void InstallHooks(const ConfigHooks& hooks);
const ConfigHooks& TheConfigHooks();

}  // namespace kestro
