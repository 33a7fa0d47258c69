#include "output/queue/send_result.h"

#include <array>

#include "devices/hid_port.h"
#include "devices/host_port.h"
#include "output/barcode_log.h"
#include "output/keyboard/typist.h"
#include "output/packet/host_packet.h"
#include "output/packet/transport.h"
#include "runtime/io_channel.h"
#include "settings/custom_data.h"
#include "settings/fields/host_port.h"
#include "settings/fields/output_format.h"

namespace kestro {
namespace {

using namespace output;

bool IsPointOfSale(const SettingsProfile& profile) { return HostInterfaceOf(profile) == HostInterface::UsbPointOfSale; }

bool IsKeyboard(const SettingsProfile& profile) {
  return HostInterfaceOf(profile) == HostInterface::UsbKeyboard && !profile[kUsbOverRs232];
}

// The other routes lead to a base station or a radio, which cannot be probed.
bool IsWiredToHidHost(const SettingsProfile& profile) {
  constexpr int kCableRoutes[] = {0, 7};
  return (IsKeyboard(profile) || IsPointOfSale(profile)) && std::ranges::count(kCableRoutes, profile[kOutputRoute]) > 0;
}

bool ProbeHidHost() {
  static constexpr std::array<uint8_t, 8> kEmptyReport{};
  for (const ChannelType type : {ChannelType::HidKeyboard, ChannelType::HidPos}) {
    for (const ChannelId channel : IoChannelsOfType(type)) {
      if (IoChannelWriteRaw(channel, kEmptyReport) >= 0) return true;
    }
  }
  return false;
}

bool HidHostIsMissing(const SettingsProfile& profile) {
  if (!IsWiredToHidHost(profile) || HidHostPresent()) return false;
  const bool present = ProbeHidHost();
  SetHidHostPresent(present);
  return !present;
}

bool HostInvertsLetters(const SettingsProfile& profile) {
  const bool capsLockOn = (KeyboardLedReport() & kCapsLockLed) != 0;
  return capsLockOn && IsKeyboard(profile) && profile[kOutputRoute] == 0 && TypesLettersAsKeys(profile);
}

SendStatus HidPosSendPacket(const SettingsProfile& profile, const DecodeResult& record, ByteView packet) {
  SendStatus status = SendStatus::NotSent;
  for (const ChannelId channel : IoChannelsOfType(ChannelType::HidPos)) {
    const bool sent = HidPosWriteReports(channel, ResultReportLayout(record), WithPointOfSalePrefix(profile, packet));
    status = sent ? SendStatus::Delivered : SendStatus::ReportFailed;
  }
  return status;
}

bool UsesPackedFraming(const SettingsProfile& profile) {
  const HostInterface interface = HostInterfaceOf(profile);
  const bool isSerial = interface == HostInterface::Rs232 || interface == HostInterface::UsbSerial ||
                        (interface == HostInterface::UsbKeyboard && profile[kUsbOverRs232]);
  return isSerial && profile[kPackedFraming];
}

constexpr SendStatus DeliveredIf(bool succeeded) { return succeeded ? SendStatus::Delivered : SendStatus::NotSent; }

}  // namespace

bool HostOutputReady() {
  const SettingsProfile profile = ProfileForCurrentPort();
  if (HidHostIsMissing(profile)) return false;
  return IsPointOfSale(profile) ? !IoChannelsOfType(ChannelType::HidPos).empty() : AnyChannelTakesHostOutput();
}

SendStatus SendResult(const DecodeResult& record) {
  const SettingsProfile profile = ProfileForCurrentPort();  // one packet is shaped by one set of settings
  if (HidHostIsMissing(profile)) return SendStatus::NotSent;

  const bool stores = profile[kStoreInBarcodeLog] && record.symbologyClass != SymbologyClass::HostOnlyAnswer;
  const Bytes ruleProgram = CustomData();
  const Bytes packet = BuildHostPacket({profile, ruleProgram, !stores && HostInvertsLetters(profile)}, record);
  if (stores) return DeliveredIf(LogBarcodeToFile(packet));
  if (IsPointOfSale(profile)) return HidPosSendPacket(profile, record, packet);
  const Bytes message = UsesPackedFraming(profile) ? PackedFrame(record, packet) : packet;
  return DeliveredIf(HostChannelWrite(HostTarget::AllHosts, message));
}

}  // namespace kestro
