#include "config/host_input.h"

#include <optional>
#include <utility>

#include "base/static_vector.h"
#include "config/execute.h"
#include "config/frame.h"
#include "config/hooks.h"
#include "config/programming.h"
#include "runtime/app_timers.h"
#include "runtime/io_channel.h"
#include "settings/fields/host_port.h"
#include "settings/store.h"

namespace kestro {
namespace {

constexpr size_t kMaxTextLength = 64;  // the rest is dropped, and answered NAK
constexpr int kStxTimeoutMs = 60'000;
constexpr uint8_t kSeparator = ';';

// A text from an STX to the next ETX, which may come several pauses later.
struct HostText {
  StaticVector<uint8_t, kMaxTextLength> kept;
  bool overflowed = false;
  bool cutsACommand = false;  // the last command kept has lost its end
  int droppedCommands = 0;    // counting the one cut
  bool dropping = false;      // within a dropped command

  void Push(uint8_t byte) {
    if (!overflowed && kept.Push(byte)) return;
    if (!std::exchange(overflowed, true) && byte != kSeparator && kept.back() != kSeparator) {
      cutsACommand = dropping = true;
      droppedCommands = 1;
    }
    if (byte == kSeparator) {
      dropping = false;
    } else if (!dropping) {
      dropping = true;
      ++droppedCommands;
    }
  }

  // What runs: whole commands only, since a command cut short would store a value that was not sent.
  std::string_view Whole() const {
    const std::string_view text = AsText(kept);
    if (!cutsACommand) return text;
    const size_t end = text.find_last_of(static_cast<char>(kSeparator));
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end);
  }
};
std::optional<HostText> stxText;

void RunFrame(const CommandFrame& frame) {
  if (frame.Code() == kCommandListCode) {
    CommandExecute({.commands = SplitCommandList(frame.payload), .header = frame.header});
    return;
  }
  Bytes command = ToBytes(frame.payload);
  command.insert(command.begin(), frame.Code());
  CommandExecute({.commands = {command}, .save = frame.IsFinal(), .header = frame.header});
}

void RunText(ChannelId channel, const HostText& text) {
  const CommandResult result =
      CommandExecute(text.Whole(), CommandOrigin::Host, text.droppedCommands, [channel](const CommandResult& answered) {
        AwaitSettingsWritten();  // the answer promises that the change outlives a power cut
        if (!answered.response.empty()) IoChannelWriteAll(channel, AsBytes(answered.response));
      });
  RestartProgrammingTimeout();
  if (result.status == CommandStatus::Applied) TheConfigHooks().applyScanMode();
  if (ProgrammingMode()) {
    TimerStop(AppTimer::Sleep);
  } else {
    TheConfigHooks().restartSleepTimer();
  }
}

void DropText() {
  stxText.reset();
  TheConfigHooks().restartSleepTimer();
}

bool WorksTrigger(uint8_t byte) {
  if (ProgrammingMode() || !ActiveProfile()[kTestMode]) return false;
  if (byte == ascii::kDc2) TheConfigHooks().hostTriggerPressed();
  if (byte == ascii::kDc3) TheConfigHooks().hostTriggerReleased();
  return byte == ascii::kDc2 || byte == ascii::kDc3;
}

void HostByteInput(ChannelId channel, uint8_t byte) {
  if (WorksTrigger(byte)) return;
  if (byte == ascii::kStx) {
    stxText.emplace();
    TimerStop(AppTimer::Sleep);
    TimerStart(AppTimer::StxTimeout, kStxTimeoutMs);
  } else if (stxText && byte == ascii::kEtx) {
    TimerStop(AppTimer::StxTimeout);
    RunText(channel, *stxText);
    stxText.reset();
  } else if (stxText) {
    stxText->Push(byte);
    TimerStart(AppTimer::StxTimeout, kStxTimeoutMs);
  }
}

}  // namespace

void HostInputProcess(ChannelId channel, ByteView frame, FrameEnd end) {
  if (const auto command = HostFrameParse(frame)) return RunFrame(*command);
  for (const uint8_t byte : frame) HostByteInput(channel, byte);
  if (end == FrameEnd::Discard && stxText) {
    TimerStop(AppTimer::StxTimeout);
    DropText();
  }
}

void StxTimeoutExpired() { DropText(); }

}  // namespace kestro
