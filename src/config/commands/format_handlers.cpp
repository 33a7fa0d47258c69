// The commands that choose one of several output formats, and "EXTCFG", whose sub-commands mostly do.

#include "config/commands/handlers.h"
#include "settings/fields/keyboard.h"
#include "settings/fields/messages.h"
#include "settings/fields/output_format.h"
#include "settings/fields/packet.h"

namespace kestro {
namespace {

// At most one of these is on.
constexpr Field kLayouts[] = {
    kGs1Parenthesised, kUdiDeviceIdentifier,   kUdiLabelledFields,     kUdiDeviceIdentifierVariant,
    kGs1GtinOnly,      kGsAndFinalCrAsNumbers, kGsAsNumberWithEndMark, kGs1ParenthesisedVariant};

void ClearLayoutsBut(Field kept) {
  for (const Field layout : kLayouts) {
    if (layout != kept) ActiveProfile().Set(layout, 0);
  }
}

enum class SubCommand : uint8_t {
  LfAsCr = 1,
  GtinOnly = 2,
  GsAndFinalCrAsNumbers = 3,
  GsAsNumberWithEndMark = 4,
  Terminator = 5,
  GsPairSplit = 6,
  ParenthesisedVariant = 7,
  AltCodeBytes = 8,
  GsKey = 9,
  ControlBytesAsNames = 10,
  AltCodeCharacterSet = 11,
  DollarMAsCr = 13,
  KeepLog = 14,
};

// A sub-command that turns on one of its fields, by number from 1, and the other off; a space turns both off.
struct Choice {
  SubCommand subCommand;
  bool endsLayouts = false;
  Field first;
  Field second{.width = 0};
  Field excluded{.width = 0};
};

constexpr Choice kChoices[] = {
    {.subCommand = SubCommand::LfAsCr, .first = kLfAsCr},
    {.subCommand = SubCommand::GtinOnly, .endsLayouts = true, .first = kGs1GtinOnly},
    {.subCommand = SubCommand::GsAndFinalCrAsNumbers, .endsLayouts = true, .first = kGsAndFinalCrAsNumbers},
    {.subCommand = SubCommand::GsAsNumberWithEndMark, .endsLayouts = true, .first = kGsAsNumberWithEndMark},
    {.subCommand = SubCommand::GsPairSplit, .first = kKeyboardGsPairSplit},
    {.subCommand = SubCommand::ParenthesisedVariant, .endsLayouts = true, .first = kGs1ParenthesisedVariant},
    {.subCommand = SubCommand::AltCodeBytes, .first = kKeyboardAltCodeBytes, .excluded = kKeyboardAltCodeUcs2},
    {.subCommand = SubCommand::GsKey,
     .endsLayouts = true,
     .first = kKeyboardGsAsF8,
     .second = kKeyboardGsAsCtrlBracket},
    {.subCommand = SubCommand::ControlBytesAsNames, .first = kControlBytesAsNames},
    {.subCommand = SubCommand::AltCodeCharacterSet,
     .first = kKeyboardAltCodeUcs2,
     .second = kKeyboardAltCodeCp1251,
     .excluded = kKeyboardAltCodeBytes},
    {.subCommand = SubCommand::DollarMAsCr, .first = kDollarMAsCr},
    {.subCommand = SubCommand::KeepLog, .first = kKeepLogAfterTransfer},
};

void Choose(const Choice& choice, uint8_t value) {
  const bool turnsOn = value == 1 || (value == 2 && choice.second.width > 0);
  if (!turnsOn && value != kBinaryZero) return;
  if (turnsOn && choice.endsLayouts) ClearLayoutsBut(choice.first);
  if (turnsOn) ActiveProfile().Set(choice.excluded, 0);
  ActiveProfile().Apply({{choice.first, value == 1}, {choice.second, value == 2}});
}

// 1 two tabs and CR; 2 to 5 three to six CRs; a space the one CR of the factory.
void ChooseTerminator(uint8_t value) {
  const bool factory = value == kBinaryZero;
  if (!factory && (value < 1 || value > 5)) return;
  const uint8_t character = value == 1 ? '\t' : '\r';
  const int extraCrs = factory ? 0 : std::max(value - 2, 0);
  ActiveProfile().Apply({
      {kSuffix1, character},
      {kSuffix2, factory ? 0U : character},
      {kSuffix1Enabled, 1},
      {kSuffix2Enabled, 1},
      {kTerminatorCr, !factory},
      {kExtraCrBits, (1U << extraCrs) - 1},
  });
}

}  // namespace

CommandStatus DataFormatSelect(CommandCall& call) {
  if (call.Number() == 1) ClearLayoutsBut(call.command.field);
  call.run.Save(SaveMode::Save);
  return CommandStatus::Accepted;
}

CommandStatus ExtendedConfigCommand(CommandCall& call) {
  const SubCommand subCommand{call.Byte(0)};
  const uint8_t value = call.Byte(2);
  const auto choice = std::ranges::find(kChoices, subCommand, &Choice::subCommand);
  if (choice != std::end(kChoices)) {
    Choose(*choice, value);
  } else if (subCommand == SubCommand::Terminator) {
    ChooseTerminator(value);
  } else {
    return CommandStatus::Accepted;
  }
  call.run.Save(SaveMode::Save);
  return CommandStatus::Accepted;
}

}  // namespace kestro
