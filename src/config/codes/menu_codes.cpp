// The six-digit codes that begin with 99: resets, presets and services.

#include <initializer_list>

#include "base/console.h"
#include "board/board.h"
#include "config/codes/presets.h"
#include "config/codes/session.h"
#include "config/codes/setting_code.h"
#include "config/hooks.h"
#include "config/programming.h"
#include "devices/host_port.h"
#include "devices/led.h"
#include "devices/scan_mode.h"
#include "output/queue/messages.h"
#include "runtime/app_timers.h"
#include "settings/fields/host_port.h"
#include "settings/fields/linear.h"
#include "settings/fields/output_format.h"
#include "settings/fields/packet.h"
#include "settings/fields/postal_ocr.h"
#include "settings/fields/scan.h"
#include "settings/fields/signals.h"
#include "settings/fields/system.h"
#include "settings/fields/two_dimensional.h"
#include "settings/fields/upc_ean.h"
#include "settings/files.h"
#include "settings/identity.h"
#include "settings/reset.h"

namespace kestro {
namespace {

constexpr int kTestWindowMs = 30'000;

constexpr Setting kRs232{ByteOf(kHostInterface), static_cast<unsigned>(HostInterface::Rs232)
                                                     << kHostInterface.firstBit};
constexpr Setting kTestStatisticsOnly{ByteOf(kStatisticsMode), 0x40};
constexpr Setting kReadStatisticsOnly{ByteOf(kStatisticsMode), 0x80};

constexpr Setting kRs232WithThreeBeeps[] = {kRs232, {ByteOf(kGoodReadExtraBeeps), 2}};
constexpr Setting kRs232Acknowledged[] = {kRs232, {ByteOf(kHostAcknowledges), kHostAcknowledges.Mask()}};
constexpr Setting kRs232At9600[] = {kRs232, {ByteOf(kBaudCode), 0x65}};
constexpr Setting kStatisticsWithOneBeep[] = {kReadStatisticsOnly, {ByteOf(kGoodReadExtraBeeps), 0}};

using ProfileChange = void (*)(SettingsProfile&);

// Makes the changes to the target profile, in order.
template <ProfileChange... kChanges>
bool Change(CommandRun& run) {
  SettingsProfile& target = TargetProfile();
  SettingsProfile changed = target;
  PortFieldKeep(changed);
  (kChanges(changed), ...);
  PortFieldRestore(changed);
  target = changed;
  MarkChanged(run);
  return true;
}

template <const auto& kSettings>
void Apply(SettingsProfile& profile) {
  profile.Apply({kSettings});
}

template <const ByteRange& kRange>
void Clear(SettingsProfile& profile) {
  profile.Clear(kRange);
}

template <bool (*kAction)(CommandRun&)>
bool OutsideProgramming(CommandRun& run) {
  return !ProgrammingMode() && kAction(run);
}

// These codes lie in a row of presets but have none of their own: they reset, and say that something is amiss.
bool ResetAndRefuse(CommandRun& run) { return !Change<SettingsReset>(run); }

bool Accept(CommandRun&) { return true; }

void DropDefaultSet(SettingsProfile& profile) { profile.Set(kDefaultSet, 0); }

void DisableSymbologies(SettingsProfile& profile) {
  for (const Field field : {kPdf417Enabled, kCode128Enabled, kUpcAEnabled, kTriopticEnabled, kDataBarOmniEnabled,
                            kQrEnabled, kPostnetEnabled}) {
    profile.Set(ByteOf(field), 0);
  }
  for (const Field field : {kDataMatrixEnabled, kCompositeUpcEan, kKoreaPostEnabled, kCanadaPostEnabled,
                            kKoreaPostReversed, kCodablockAEnabled, kCodablockFEnabled}) {
    profile.Set(field, 0);
  }
}

void SelectPresenceDetection(SettingsProfile& profile) {
  profile.Apply({{kScanMode, static_cast<unsigned>(ScanMode::Session)}, {kPresenceDetection, 1}});
}

bool ResetUsbKeyboard(CommandRun& run) {
  const GadgetMode gadget = CurrentGadgetMode();
  return (gadget == GadgetMode::Hid || gadget == GadgetMode::Acm) && Change<ResetForUsbKeyboard>(run);
}

template <void (*ConfigHooks::*kHook)()>
bool CallHook(CommandRun& run) {
  run.afterwards.push_back(TheConfigHooks().*kHook);
  return true;
}

// The boot loader looks at this register, and enters its upgrade mode.
bool StartFirmwareUpgrade(CommandRun&) {
  ConsolePrint("FIRMWARE UPGRADE NOW!\r");
  TheBoard().RunShell("echo 0x01c20508 0x5aa5a55a > /sys/class/sunxi_dump/write && reboot");
  return true;
}

template <DigitCollection::Use kUse>
bool AwaitOptionBitNumber(CommandRun&) {
  if (!ProgrammingMode() || Programming().digits) return false;
  Programming().digits = DigitCollection{.use = kUse};
  return true;
}

bool AwaitIdentity(CommandRun&) {
  Programming().identityPending = true;
  if (!ProgrammingMode()) ProgModeEnter(SessionOwner::IdentityEntry);
  return true;
}

bool SendIdentity(CommandRun& run) {
  std::string identity = DeviceIdentityText();
  if (identity.empty()) identity.assign(kIdentityLength, '0');
  run.afterwards.push_back([identity] { QueueTextMessage(identity, MessageKind::Response); });
  return true;
}

bool SendInformation(CommandRun& run) {
  run.Inform("SN:" + DeviceIdentityText() + "\nApp:" + std::string(kModelText) +
             "\nMinor:" + std::string(kMinorVersion) + "\n   WM:" + std::to_string(ActiveProfile()[kScanMode]) +
             "   VAR1:0   VAR2:0   BaseInput:" + std::to_string(LedReadBaseInput()) + "  ");
  return true;
}

bool SaveNow(CommandRun& run) {
  run.Save(SaveMode::Save);
  return true;
}

bool SaveAsCustomDefaults(CommandRun& run) {
  ActiveProfile().Set(kCustomDefaultsMark, 1);
  run.Save(SaveMode::Save);
  AwaitCustomDefaultsWritten();  // the next command may load or delete them
  return true;
}

bool DropCustomDefaults(CommandRun&) {
  DeleteCustomDefaults();
  return true;
}

bool StartTestWindow(CommandRun&) {
  if (CurrentScanMode() != ScanMode::Session) return false;
  OpenTestWindow();
  TimerStart(AppTimer::NoticeTone, kTestWindowMs);
  return true;
}

struct MenuEntry {
  std::string_view code;  // or its beginning
  bool (*action)(CommandRun&);
};

constexpr MenuEntry kMenu[] = {
    // Resets.
    {"999998", Change<SettingsReset, ApplyVariantDefaults>},
    {"999994", Change<ResetWithMainOverrides, ApplyVariantDefaults>},
    {"999980", Change<SettingsReset, DropDefaultSet>},
    {"999971", Change<ResetForSerialOverRs232>},
    {"999978", Change<ResetForKeyboardOverRs232>},
    {"999941", ResetUsbKeyboard},
    {"998013", Change<ResetForInterfaceZero, ApplyVariantDefaults>},
    // Resets into a preset.
    {"999002", OutsideProgramming<ResetAndRefuse>},
    {"999003", OutsideProgramming<ResetAndRefuse>},
    {"999004", OutsideProgramming<Change<SettingsReset, Apply<kRs232WithThreeBeeps>>>},
    {"999005", OutsideProgramming<Change<SettingsReset, Apply<kTestStatisticsOnly>>>},
    {"999006", OutsideProgramming<Change<SettingsReset, Apply<kRs232Acknowledged>>>},
    {"999007", OutsideProgramming<Change<SettingsReset, Apply<kRs232At9600>>>},
    {"999008", OutsideProgramming<ResetAndRefuse>},
    {"998004", Change<SettingsReset, Apply<kReadStatisticsOnly>>},
    {"998005", Change<SettingsReset, Apply<kTestStatisticsOnly>>},
    {"998006", Change<SettingsReset, Apply<kRs232Acknowledged>>},
    {"998007", Change<SettingsReset, Apply<kRs232At9600>>},
    {"998008", ResetAndRefuse},
    {"998009", ResetAndRefuse},
    {"998010", Change<SettingsReset, Apply<kStatisticsWithOneBeep>>},
    {"998012", Change<ResetWithMainOverrides, Apply<kStatisticsWithOneBeep>>},
    // Groups of settings.
    {"999982", Change<Clear<kFormatTable>, Clear<kFormatMatchTexts>>},
    {"999983", Change<Clear<kCodeIdCharacters>>},
    {"999984", Change<Clear<kSuffixText>>},
    {"999985", Change<Clear<kPrefixText>>},
    {"999920", Change<DisableSymbologies>},
    {"998083", Change<SelectPresenceDetection>},
    // Values that follow in further codes.
    {"999987", AwaitOptionBitNumber<DigitCollection::Use::ClearOptionBit>},
    {"999988", AwaitOptionBitNumber<DigitCollection::Use::SetOptionBit>},
    {kEnterIdentity, AwaitIdentity},
    // The store.
    {"999899", OutsideProgramming<SaveNow>},
    {"999942", SaveAsCustomDefaults},
    {"999943", DropCustomDefaults},
    {"999898", DropCustomDefaults},
    // Services.
    {"999991", CallHook<&ConfigHooks::restartSleepTimer>},
    {"999992", CallHook<&ConfigHooks::enterStandby>},
    {"999997", StartFirmwareUpgrade},
    {"999969", SendIdentity},
    {"999928", SendInformation},
    {"998998", StartTestWindow},
    // Accepted, so that a sheet of codes which has them goes through.
    {"99993", Accept},
    {"999921", Accept},
    {"998018", Accept},
    {"998019", Accept},
    {"998082", Accept},
};

}  // namespace

std::optional<bool> SpecialMenuCode(CommandRun& run, std::string_view code) {
  if (!code.starts_with("99")) return std::nullopt;
  const auto entry = std::ranges::find_if(kMenu, [&](const MenuEntry& each) { return code.starts_with(each.code); });
  return entry != std::end(kMenu) && !run.detached && entry->action(run);
}

}  // namespace kestro
