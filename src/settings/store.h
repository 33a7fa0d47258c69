// The live profile's way out of flash at start-up, and back into it from background tasks.
#pragma once

namespace kestro {

// Called in a save task, which holds no lock.
struct StoreHooks {
  void (*saveFailed)() = [] {};      // the save-error tones
  void (*applyHostPort)() = [] {};   // skipped after a failed save
  void (*resumeScanning)() = [] {};  // resumes the host channel and applies the scan mode
};
void InstallHooks(const StoreHooks& hooks);

// Fills the live profile from flash. False when it had to be rebuilt from the defaults, which are then written at once:
// the file was unusable, or another firmware wrote it.
bool SettingsStartUp();

enum class SaveMode { Nothing, Save, Reconfigure, SaveAndReconfigure };

constexpr SaveMode SaveModeFor(bool save, bool reconfigure) {
  if (save) return reconfigure ? SaveMode::SaveAndReconfigure : SaveMode::Save;
  return reconfigure ? SaveMode::Reconfigure : SaveMode::Nothing;
}

// Copies the live profile as it is now and never waits. One task works at a time; it starts the next as it ends, so a
// task of the three kinds exists for as long as a request is open.
void SettingsSave(SaveMode mode);
// Until every profile that was asked to be saved before the call is in flash (or its write has failed), or for five
// seconds. A host that has its answer may cut the power at once.
void AwaitSettingsWritten();
// Until no open request has custom defaults left to write, or for five seconds.
void AwaitCustomDefaultsWritten();

}  // namespace kestro
