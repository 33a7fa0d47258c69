// The binary settings block: many settings, and the custom data block, in one two-dimensional symbol.

#include "base/byte_reader.h"
#include "config/codes/session.h"
#include "config/codes/setting_code.h"
#include "config/programming.h"
#include "devices/beeper.h"
#include "output/text_edits.h"
#include "settings/custom_data.h"
#include "settings/fields/system.h"
#include "settings/files.h"
#include "settings/reset.h"

namespace kestro {
namespace {

constexpr std::string_view kBlockMagic = "KESTRO";

enum class RecordType : uint8_t { ProfileBytes = 1, SettingCode = 2, CustomData = 3, CustomDataPiece = 4 };

// What belongs to this one device, and must survive a block that was made from another's profile.
constexpr ByteRange kDeviceBytes[] = {kIdentityHead, kIdentityTail, kHardwareId, {.first = kModel.byte, .count = 1}};

bool ProfileBytesRecord(CommandRun& run, ByteReader& reader) {
  const size_t count = reader.Word();
  const size_t offset = reader.Word();
  const ByteView bytes = reader.Take(count);
  if (reader.Overrun() || offset + count > kProfileSize) return false;

  SettingsProfile& target = TargetProfile();
  SettingsProfile changed = target;
  changed.CopyIn(static_cast<int>(offset), bytes);
  for (const ByteRange range : kDeviceBytes) changed.CopyIn(range.first, target.CopyOut(range));
  target = changed;
  MarkChanged(run);
  return true;
}

void ToggleProgramming(CommandRun& run, std::string_view code) {
  run.flags.save = code == kProgramAndSave;
  if (!ProgrammingMode()) return ProgModeEnter(SessionOwner::Block);
  if (Programming().changed) {
    ShadowCommit();
    run.Save(SaveModeFor(run.flags.save, run.flags.save || run.flags.reconfigure));
  }
  ProgModeExit();
}

bool SettingCodeRecord(CommandRun& run, ByteReader& reader) {
  const std::string_view code = reader.Text(reader.Byte());
  if (reader.Overrun()) return false;
  if (!TogglesProgramming(code)) return RunSettingCode(run, code);
  ToggleProgramming(run, code);
  return true;
}

bool CustomDataRecord(CommandRun& run, ByteReader& reader) {
  const ByteView bytes = reader.Take(reader.Word());
  if (reader.Overrun() || bytes.size() > kCustomDataCapacity) return false;
  ClearCustomData();
  WriteCustomData(0, bytes, bytes.size());
  MarkChanged(run);
  return true;
}

bool CustomDataPieceRecord(CommandRun& run, ByteReader& reader) {
  const size_t count = reader.Word();
  const size_t blockLength = reader.Word();
  const size_t offset = reader.Word();
  const ByteView bytes = reader.Take(count);
  if (reader.Overrun() || !WriteCustomData(offset, bytes, blockLength)) return false;
  MarkChanged(run);
  return true;
}

bool RunRecord(CommandRun& run, ByteReader& reader) {
  switch (static_cast<RecordType>(reader.Byte())) {
    case RecordType::ProfileBytes:
      return ProfileBytesRecord(run, reader);
    case RecordType::SettingCode:
      return SettingCodeRecord(run, reader);
    case RecordType::CustomData:
      return CustomDataRecord(run, reader);
    case RecordType::CustomDataPiece:
      return CustomDataPieceRecord(run, reader);
  }
  return false;
}

}  // namespace

CommandStatus BinarySettingsBlock(CommandRun& run, ByteView data) {
  if (Programming().owner == SessionOwner::IdentityEntry || !AsText(data).starts_with(kBlockMagic)) {
    return CommandStatus::Refused;
  }
  if (!ProgrammingMode()) Programming().changed = false;

  const Bytes records = output::ReplaceAll(data.subspan(kBlockMagic.size()), R"(\\)", R"(\)");
  PortFieldKeep(TargetProfile());
  for (ByteReader reader(records); !reader.AtEnd();) {
    if (!RunRecord(run, reader)) return CommandStatus::Refused;
  }

  if (ProgrammingMode()) {
    run.Beep(1, BeepDurationMs());
    return CommandStatus::Accepted;
  }
  PortFieldRestore(ActiveProfile());
  if (run.unsaved && run.flags.save) run.Save(SaveMode::SaveAndReconfigure);
  run.Confirm(CustomDefaultsActive());
  ClearCustomDefaultsActive();
  return Programming().changed ? CommandStatus::Applied : CommandStatus::Accepted;
}

}  // namespace kestro
