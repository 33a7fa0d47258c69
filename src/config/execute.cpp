#include "config/execute.h"

#include <algorithm>
#include <ranges>

#include "base/console.h"
#include "config/codes/session.h"
#include "config/codes/setting_code.h"
#include "config/command_run.h"
#include "config/commands/parser.h"
#include "config/programming.h"
#include "devices/beeper.h"
#include "output/packet/transport.h"
#include "output/queue/messages.h"
#include "runtime/io_channel.h"
#include "runtime/task.h"
#include "settings/fields/system.h"
#include "settings/files.h"

namespace kestro {
namespace {

constexpr char kCommandSeparator = ';';
constexpr size_t kMaxListItemLength = 100;

// Only the last command of a text or list sounds and reconfigures.
CommandFlags FlagsFor(bool isLast, bool save) { return {.save = save, .reconfigure = isLast, .feedback = isLast}; }

void Acknowledge(CommandResult& result, CommandStatus status) {
  const bool refused = status == CommandStatus::Refused;
  result.status = status;
  result.anyRefused |= refused;
  result.response += static_cast<char>(refused ? ascii::kNak : ascii::kAck);
}

CommandResult RunText(CommandRun& run, std::string_view text) {
  CommandResult result;
  for (bool isLast = text.empty(); !isLast;) {
    const std::string_view piece = text.substr(0, text.find(kCommandSeparator));
    isLast = piece.size() == text.size();
    run.flags = FlagsFor(isLast && !run.detached, true);
    if (!piece.empty()) Acknowledge(result, CommandParse(run, piece, result.response));
    if (!piece.empty() && !isLast) result.response += kCommandSeparator;
    if (!isLast) text.remove_prefix(piece.size() + 1);
  }
  return result;
}

std::vector<std::string_view> Pieces(std::string_view text) {
  std::vector<std::string_view> pieces;
  for (const auto piece : std::views::split(text, kCommandSeparator)) {
    if (!piece.empty()) pieces.emplace_back(piece.begin(), piece.end());
  }
  return pieces;
}

// Each command answered NAK, for a text of which nothing was kept.
CommandResult RefusedWhole(std::string_view text) {
  CommandResult result{.anyRefused = true};
  for (const std::string_view piece : Pieces(text)) {
    if (!result.response.empty()) result.response += kCommandSeparator;
    result.response += CommandTag(piece);
    result.response += static_cast<char>(ascii::kNak);
  }
  return result;
}

// A setting barcode is one setting to whoever scans it: its commands are checked together first, and a refusal
// that only a handler can make undoes what the others wrote. What a handler did outside the profile stays.
CommandResult RunWhole(CommandRun& run, std::string_view text) {
  const std::vector<std::string_view> pieces = Pieces(text);
  if (!std::ranges::all_of(pieces, [](std::string_view piece) { return CommandCheck(piece); })) {
    return RefusedWhole(text);
  }
  const bool programming = ProgrammingMode();
  const SettingsProfile live = ActiveProfile();
  const SettingsProfile target = TargetProfile();
  CommandResult result = RunText(run, text);
  if (!result.anyRefused || ProgrammingMode() != programming) return result;

  const bool liveTouched = run.saved || ActiveProfile().Image() != live.Image();
  ActiveProfile() = live;
  TargetProfile() = target;
  run.unsaved = liveTouched;  // the flash may hold what was undone
  run.afterwards.clear();
  run.information.clear();
  return RefusedWhole(text);
}

void AnswerDropped(CommandResult& result, int dropped) {
  for (int i = 0; i < dropped; ++i) {
    if (!result.response.empty() && !result.response.ends_with(kCommandSeparator)) result.response += kCommandSeparator;
    result.response += static_cast<char>(ascii::kNak);
    result.anyRefused = true;
  }
}

void SoundAndSave(CommandRun& run, const CommandResult& result, bool customDefaults) {
  if (!result.anyRefused) {
    run.Confirm(customDefaults);
  } else if (!run.feedbackGiven) {
    ErrorBeep();
  }
  if (run.unsaved && run.flags.save) run.Save(SaveMode::SaveAndReconfigure);
}

void SendMessage(std::string_view text) {
  if (!text.empty()) QueueTextMessage(text, MessageKind::Response);
}

void SendReply(const FrameHeader& header, ByteView data) {
  const Bytes frame = output::CountedFrame(header, data);
  ConsolePrint("resmessage:%d\r\n", static_cast<int>(frame.size()));
  HostChannelWrite(HostTarget::AllHosts, frame);
}

void RunAfterwards(const CommandRun& run) {
  for (const auto& action : run.afterwards) action();
}

}  // namespace

CommandResult CommandExecute(std::string_view text, CommandOrigin origin, const CommandAnswerer& answer) {
  return CommandExecute(text, origin, 0, answer);
}

CommandResult CommandExecute(std::string_view text, CommandOrigin origin, int dropped, const CommandAnswerer& answer) {
  const KillShield shield;  // the save that a barcode starts ends the very task that read it
  text = UpToNul(text);
  CommandRun run;
  CommandResult result;
  {
    const std::lock_guard lock(CommandMutex());
    result = origin == CommandOrigin::Barcode ? RunWhole(run, text) : RunText(run, text);
    AnswerDropped(result, dropped);
    SoundAndSave(run, result, text.ends_with(kCommandSeparator) && CustomDefaultsActive());
  }
  RunAfterwards(run);
  if (answer) answer(result);
  if (origin == CommandOrigin::Barcode && ActiveProfile()[kEchoSettingBarcodes]) SendMessage(result.response);
  SendMessage(run.information);
  return result;
}

CommandResult CommandExecute(const BinaryCommands& batch) {
  const KillShield shield;
  CommandRun run;
  CommandResult result;
  if (batch.origin == CommandOrigin::Barcode &&
      !std::ranges::all_of(batch.commands, [](ByteView command) { return CommandCheck(command); })) {
    ErrorBeep();  // the symbol is one setting, and none of it is kept
    result.anyRefused = true;
    return result;
  }
  for (const ByteView& command : batch.commands) {
    {
      const std::lock_guard lock(CommandMutex());
      const bool isLast = &command == &batch.commands.back();
      run.flags = FlagsFor(isLast, isLast && batch.save);
      Acknowledge(result, CommandParse(run, command, result.response));
      if (isLast) SoundAndSave(run, result, false);
    }
    RunAfterwards(run);
    if (batch.origin == CommandOrigin::Barcode) {
      SendMessage(run.information);
    } else if (!run.information.empty()) {
      SendReply(batch.header, run.binaryInformation);
    }
    run.afterwards.clear();
    run.information.clear();
  }
  return result;
}

std::vector<ByteView> SplitCommandList(ByteView list) {
  std::vector<ByteView> commands;
  while (!list.empty() && list[0] != 0) {
    const size_t length = list[0];
    if (length > kMaxListItemLength || length >= list.size()) return {};
    commands.push_back(list.subspan(1, length));
    list = list.subspan(1 + length);
  }
  return commands;
}

CommandStatus ExecuteSettingCode(ByteView code, SettingSource source) {
  const KillShield shield;
  CommandRun run{.flags = FlagsFor(true, true)};
  CommandStatus status = CommandStatus::Refused;
  {
    const std::lock_guard lock(CommandMutex());
    status = source == SettingSource::Block ? BinarySettingsBlock(run, code) : SettingCodeDispatch(run, AsText(code));
    if (status == CommandStatus::Applied) SoundAndSave(run, {.status = status}, false);
  }
  RunAfterwards(run);
  SendMessage(run.information);
  return status;
}

bool CommandApplyDetached(std::string_view text) {
  const CommandResult result = CommandRunDetached(text);
  return !result.anyRefused && result.status != CommandStatus::Refused;
}

CommandResult CommandRunDetached(std::string_view text) {
  const std::lock_guard lock(CommandMutex());
  CommandRun run{.detached = true};
  return RunText(run, UpToNul(text));
}

}  // namespace kestro
