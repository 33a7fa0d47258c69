// The commands whose value bytes stand for several settings.

#include <utility>

#include "config/codes/session.h"
#include "config/codes/setting_code.h"
#include "config/commands/handlers.h"
#include "config/symbology_batches.h"
#include "settings/fields/decoder.h"
#include "settings/fields/exposure.h"
#include "settings/fields/keyboard.h"
#include "settings/fields/output_format.h"
#include "settings/fields/signals.h"

namespace kestro {
namespace {

using enum CommandStatus;

bool TwoSpaces(const CommandCall& call) { return call.Byte(0) == kBinaryZero && call.Byte(1) == kBinaryZero; }

// A position, high byte first, and the character to insert there.
constexpr int kInsertionRuleSize = 3;
constexpr int kInsertionRuleCount = kInsertionRules.count / kInsertionRuleSize;

constexpr ByteRange InsertionRule(int index) {
  return {.first = kInsertionRules.first + index * kInsertionRuleSize, .count = kInsertionRuleSize};
}

std::optional<ByteRange> FindInsertionRule(uint8_t high, uint8_t low) {
  for (int index = 0; index < kInsertionRuleCount; ++index) {
    const ByteRange rule = InsertionRule(index);
    if (ActiveProfile()[rule[0]] == high && ActiveProfile()[rule[1]] == low) return rule;
  }
  return std::nullopt;
}

}  // namespace

CommandStatus StoreWordCommand(CommandCall& call) {
  constexpr int kLargestWord = 0xFFFF;
  const int word = call.Number();
  if (word < 0 || word > kLargestWord) return Refused;
  ActiveProfile().Apply(
      {{kSlowDecodeLimitHigh, static_cast<unsigned>(word) >> 8}, {kSlowDecodeLimitLow, static_cast<unsigned>(word)}});
  return Applied;
}

// The Integrated engine alone, on the whole frame as it is captured.
CommandStatus TestPresetCommand(CommandCall& call) {
  ActiveProfile().Apply({
      {ByteOf(kEngineSelection), 0},
      {kEngineSelection, 2},
      {kAdvancedQr, 1},
      {kLongDecode, 1},
      {kAlternateEngineSelection, 2},
      {kAlternateEnginePeriod, 2},
      {kContrastImprovement, 1},
      {kDecodeWindowMode, ActiveProfile()[kDecodeWindowMode] & ~1U},
      {ByteOf(kEnhanceSteps), 0},
  });
  call.run.unsaved = true;
  BatchCommand<SymbologyBatch1D>(call);
  return Applied;
}

// 0 neither beep, 1 both, 2 the good-read beep only, 3 the power-up tones only.
CommandStatus BeepLedPreset(CommandCall& call) {
  const int choice = call.ByteOrZero(0);
  if (call.Byte(0) == 0 || choice > 3) return Accepted;
  const CommandFlags flags = std::exchange(call.run.flags, {});
  WriteSetting(call.run, {kPowerUpBeep, choice == 1 || choice == 3});
  call.run.flags = flags;
  return WriteSetting(call.run, {kGoodReadBeep, choice == 1 || choice == 2});
}

// The number of beeps, their length and their pitch.
CommandStatus BeepProfileCommand(CommandCall& call) {
  if (call.Text().empty()) return Accepted;
  const unsigned beeps = call.Byte(0);
  ActiveProfile().Apply({
      {kGoodReadExtraBeeps, beeps >= 1 && beeps <= 4 ? beeps - 1 : 0},
      {kLongBeeps, call.Byte(1) == 1},
      {kGoodReadPitch, call.Byte(2) == 1 ? 6U : 2U},
  });
  call.run.Save(SaveMode::SaveAndReconfigure);
  return Accepted;
}

CommandStatus AffixCommandArm(CommandCall& call) {
  SetPendingAffix(call.Number() != 0 ? std::optional(call.command.field) : std::nullopt);
  return Accepted;
}

CommandStatus PrefixDirectSet(CommandCall& call) {
  SettingsProfile& live = ActiveProfile();
  if (TwoSpaces(call)) {
    live.Apply({{kPrefix1, 0}, {kPrefix2, 0}, {kPrefix1Enabled, 0}, {kPrefix2Enabled, 0}});
    return Accepted;
  }
  if (call.Byte(0) != 0) live.Apply({{kPrefix1, call.Byte(0)}, {kPrefix1Enabled, 1}});
  if (call.Byte(1) != 0) live.Apply({{kPrefix2, call.Byte(1)}, {kPrefix1Enabled, 1}, {kPrefix2Enabled, 1}});
  return Accepted;
}

CommandStatus SuffixDirectSet(CommandCall& call) {
  SettingsProfile& live = ActiveProfile();
  const uint8_t first = call.Byte(0);
  const uint8_t second = call.Byte(1);
  if (TwoSpaces(call)) {
    live.Apply({{kSuffix1, 0}, {kSuffix2, 0}, {kSuffix1Enabled, 0}, {kSuffix2Enabled, 0}});
  } else if (first == '\n') {
    live.Apply({{kSuffix1, '\n'}, {kSuffix2, '\r'}, {kSuffix1Enabled, 1}, {kSuffix2Enabled, 1}});
  } else if (first == kBinaryZero) {
    live.Apply({{kSuffix1, second}, {kSuffix2, 0}, {kSuffix1Enabled, 1}, {kSuffix2Enabled, 0}});
  } else if (first != 0) {
    live.Apply({{kSuffix1, first}, {kSuffix1Enabled, 1}});
    if (second != 0) live.Apply({{kSuffix2, second}, {kSuffix2Enabled, 1}});
  }
  return Accepted;
}

// Prefix (1) or suffix (2), Ctrl and Shift, and then the key's usage between STX and ETX. It neither saves nor sounds.
CommandStatus AffixCheckCommand(CommandCall& call) {
  if (!call.binary) return Applied;
  call.run.flags = {};
  const int place = call.Byte(0);
  if (place != 1 && place != 2) return Applied;

  Field ctrlAndShift = place == 1 ? kPrefixKeyModifiers : kSuffixKeyModifiers;
  ctrlAndShift.width = 2;
  WriteSetting(call.run, {ctrlAndShift, call.ByteOrZero(1)});
  if (call.Byte(2) == ascii::kStx && call.Byte(5) == ascii::kEtx) {
    WriteSetting(call.run,
                 {place == 1 ? kPrefixKeyUsage : kSuffixKeyUsage, call.ByteOrZero(4) + 128U * call.ByteOrZero(3)});
  }
  return Applied;
}

CommandStatus CutCommand(CommandCall& call) {
  const bool off = TwoSpaces(call);
  ActiveProfile().Apply({{kOutputWindowStart, off ? 0U : call.Byte(0)}, {kOutputWindowEnd, off ? 0U : call.Byte(1)}});
  return Accepted;
}

CommandStatus PrefixTableCommand(CommandCall& call) {
  SettingsProfile& live = ActiveProfile();
  const uint8_t high = call.Byte(0);
  const uint8_t low = call.Byte(1);
  if (TwoSpaces(call) || (high == 0 && low == 0)) {
    live.Clear(kInsertionRules);
  } else if (call.ByteOrZero(0) == 0 && low >= 1 && low <= kInsertionRuleCount) {
    live.Clear(InsertionRule(low - 1));
  } else {
    auto rule = FindInsertionRule(high, low);
    if (!rule) rule = FindInsertionRule(0, 0);
    if (rule) live.CopyIn(rule->first, std::array{high, low, call.Byte(2)});
  }
  return Applied;
}

// Turns "-" and "@" into tabs, or ends all replacing.
CommandStatus RepeatMarkerCommand(CommandCall& call) {
  SettingsProfile& live = ActiveProfile();
  if (call.Number() == 1)
    live.Apply({{kReplaceFrom1, '-'}, {kReplaceTo1, '\t'}, {kReplaceFrom2, '@'}, {kReplaceTo2, '\t'}});
  if (call.Number() == 0) live.Apply({{kReplaceFrom1, 0}, {kReplaceTo1, 0}, {kReplaceFrom2, 0}, {kReplaceTo2, 0}});
  return Applied;
}

}  // namespace kestro
