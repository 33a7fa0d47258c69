#include "output/keyboard/keyboard.h"

#include <array>
#include <atomic>
#include <mutex>

#include "base/console.h"
#include "devices/hid_port.h"
#include "output/keyboard/typist.h"
#include "runtime/task.h"

namespace kestro {
namespace {

using namespace output;

class ChannelPort final : public KeyboardPort {
 public:
  explicit ChannelPort(ChannelId channel) : channel_(channel) {}

  // The boot keyboard report: modifiers, a reserved byte and six keys.
  bool Write(Key down) override {
    const std::array<uint8_t, 8> report{down.modifiers, 0, down.usage};
    return HidWriteReport(channel_, report);
  }
  uint8_t Leds() override { return KeyboardLedReport(); }
  void Pause(int milliseconds) override { TaskSleep(milliseconds); }

 private:
  ChannelId channel_;
};

struct KeyboardContext {
  std::atomic<bool> opened = false;
  std::atomic<SequencerOptions> options;  // changes without waiting for the text that is being typed
  std::mutex typing;                      // one text at a time; guards the rest
  uint8_t latchedModifiers = 0;
};

KeyboardContext keyboard;

}  // namespace

void KeyboardChannelSetup(ChannelId /*channel*/) {
  if (keyboard.opened.exchange(true)) ConsolePrint("keyb already opened\n");
  KeyboardApplySettings();
}

void KeyboardApplySettings() { keyboard.options = SequencerOptions::From(ActiveProfile()); }

int KeyboardSendData(ChannelId channel, ByteView data) {
  if (!keyboard.opened) return -1;
  std::unique_lock lock(keyboard.typing, std::try_to_lock);
  if (!lock) {
    ConsolePrint("KEYB is busy!\n");
    lock.lock();
  }
  const SettingsProfile profile = ActiveProfile();  // one text is typed under one set of settings
  ChannelPort port(channel);
  Typist typist(profile, keyboard.options, keyboard.latchedModifiers, port);
  return typist.TypePacket(data) ? static_cast<int>(data.size()) : -1;
}

}  // namespace kestro
