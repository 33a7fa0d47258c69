#include "config/host_input.h"

#include <optional>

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

constexpr size_t kMaxTextLength = 64;  // the rest is dropped
constexpr int kStxTimeoutMs = 60'000;

// Holds a value from an STX to the next ETX, which may come several pauses later.
std::optional<StaticVector<uint8_t, kMaxTextLength>> stxBuffer;

void RunFrame(const CommandFrame& frame) {
  if (frame.Code() == kCommandListCode) {
    CommandExecute({.commands = SplitCommandList(frame.payload), .header = frame.header});
    return;
  }
  Bytes command = ToBytes(frame.payload);
  command.insert(command.begin(), frame.Code());
  CommandExecute({.commands = {command}, .save = frame.IsFinal(), .header = frame.header});
}

void RunText(ChannelId channel, std::string_view text) {
  const CommandResult result = CommandExecute(text, CommandOrigin::Host, [channel](const CommandResult& answered) {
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

bool WorksTrigger(uint8_t byte) {
  if (ProgrammingMode() || !ActiveProfile()[kTestMode]) return false;
  if (byte == ascii::kDc2) TheConfigHooks().hostTriggerPressed();
  if (byte == ascii::kDc3) TheConfigHooks().hostTriggerReleased();
  return byte == ascii::kDc2 || byte == ascii::kDc3;
}

void HostByteInput(ChannelId channel, uint8_t byte) {
  if (WorksTrigger(byte)) return;
  if (byte == ascii::kStx) {
    stxBuffer.emplace();
    TimerStop(AppTimer::Sleep);
    TimerStart(AppTimer::StxTimeout, kStxTimeoutMs);
  } else if (stxBuffer && byte == ascii::kEtx) {
    TimerStop(AppTimer::StxTimeout);
    RunText(channel, AsText(*stxBuffer));
    stxBuffer.reset();
  } else if (stxBuffer) {
    stxBuffer->Push(byte);
    TimerStart(AppTimer::StxTimeout, kStxTimeoutMs);
  }
}

}  // namespace

void HostInputProcess(ChannelId channel, ByteView frame) {
  if (const auto command = HostFrameParse(frame)) return RunFrame(*command);
  for (const uint8_t byte : frame) HostByteInput(channel, byte);
}

void StxTimeoutExpired() {
  stxBuffer.reset();
  TheConfigHooks().restartSleepTimer();
}

}  // namespace kestro
