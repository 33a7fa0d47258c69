#include "config/codes/presets.h"

#include "devices/host_port.h"
#include "settings/defaults.h"
#include "settings/fields/decoder.h"
#include "settings/fields/exposure.h"
#include "settings/fields/host_port.h"
#include "settings/fields/keyboard.h"
#include "settings/fields/linear.h"
#include "settings/fields/output_format.h"
#include "settings/fields/packet.h"
#include "settings/fields/reserved.h"
#include "settings/fields/scan.h"
#include "settings/fields/signals.h"
#include "settings/fields/system.h"
#include "settings/fields/two_dimensional.h"
#include "settings/fields/upc_ean.h"
#include "settings/reset.h"

namespace kestro {
namespace {

constexpr Setting kNoExtraTerminators{ByteOf(kTerminatorCr), 0};
constexpr Setting kLine8N1{ByteOf(kParityCode), 0x98};
constexpr Setting kSendAllUpcDigits{ByteOf(kUpcASendCheck), 0xCA};

constexpr Setting kDefaultSet1[] = {
    {kDecodeTimeout, 2},      {kScanTimeLimit, 5},           {ByteOf(kTestMode), 0},
    {kTargetBrightness, 160}, {ByteOf(kUseGainTable), 0x90}, {kReservedTuning, 15},
};

constexpr Setting kDefaultSet2[] = {
    {kDecodeTimeout, 3}, {kScanTimeLimit, 5},    {ByteOf(kIlluminationControl), 0x11},
    {kGainLimit, 129},   {kReservedTuning, 100}, {kReservedExposureByte, 150},
};

constexpr Setting kDefaultSet3[] = {
    {ByteOf(kCode128Enabled), 0x40},  // none of these linear symbologies
    {ByteOf(kCode128ShortMargin1), 0x01},
    {ByteOf(kUpcASendCheck), 0xC2},  // UPC-E without its number system
    {ByteOf(kBaudCode), 0x23},       // 2400 baud
    {ByteOf(kParityCode), 0x40},     // 7E2
    kNoExtraTerminators,
    {kUpcEanLettersInHeader, 1},
};

constexpr Setting kDefaultSet5[] = {
    {ByteOf(kCode128Enabled), 0x7A},  // Code 128, Code 39, Codabar, Interleaved 2 of 5
    {ByteOf(kUpcAEnabled), 0xD3},     // UPC, EAN, full ASCII
    {ByteOf(kHostInterface), 0x70},  {ByteOf(kOutputRoute), 0x08}, kNoExtraTerminators, {kInterCharacterDelay, 10},
};

constexpr Setting kDefaultSet28[] = {
    {ByteOf(kPdf417Enabled), 0x11},      // PDF417, IATA 2 of 5
    {ByteOf(kCode128Enabled), 0x2B},     // Code 128, Code 39, Interleaved and Straight 2 of 5
    {ByteOf(kDataMatrixEnabled), 0x08},  // without its options
    {ByteOf(kAztecEnabled), 0x01},       // Aztec, no QR Code
    {kPrefixText[0], ascii::kRs},
    {kPrefixText[1], ascii::kStx},
    {kSuffixText[0], '\r'},
    {kSuffixText[1], ascii::kEtx},
    {kSuffixText[2], ascii::kUs},
    {kCodeIdCharacters[4], '3'},
    {kCodeIdCharacters[5], '5'},
    {kCodeIdCharacters[11], '1'},
    {kCodeIdCharacters[13], '2'},
    {kCodeIdCharacters[15], '2'},
    {ByteOf(kParityCode), 0x50},  // 7E1
    kNoExtraTerminators,
    {ByteOf(kPacketCrc), 0x79},  // with DLE stuffing
    {kOptionBits[0], 0x01},
};

// Set 28 also has a format rule for each of three symbologies, which puts one digit before the data.
void WriteDigitFormats(SettingsProfile& profile) {
  constexpr int kRuleSize = 17;
  constexpr std::array<uint8_t, 8> kRules[] = {
      {232, 255, 5, '6', 129, 227, 228, 255},
      {235, 255, 5, '8', 129, 227, 228, 255},
      {234, 255, 5, '4', 129, 227, 228, 255},
  };
  for (int rule = 0; rule < std::ssize(kRules); ++rule)
    profile.CopyIn(kFormatTable.first + rule * kRuleSize, kRules[rule]);
}

constexpr Setting kDefaultSet128[] = {
    {ByteOf(kUpcASendCheck), 0xA2},  // UPC-E expanded
    {ByteOf(kBaudCode), 0xA2},       // 1200 baud
    {ByteOf(kParityCode), 0x68},     // 8M2
    kNoExtraTerminators,
    {kUpcEanLettersInHeader, 1},
    {kTerminatorLf, 1},
};

void SelectInterface(SettingsProfile& profile, HostInterface interface) {
  profile.Apply({{ByteOf(kHostInterface), 0}, {kHostInterface, static_cast<unsigned>(interface)}});
}

void KeepUsbInterface(SettingsProfile& profile) {
  const GadgetMode gadget = CurrentGadgetMode();
  if (gadget != GadgetMode::Hid && gadget != GadgetMode::Acm) return;
  const HostInterface hid = PosInterfaceSeen() ? HostInterface::UsbPointOfSale : HostInterface::UsbKeyboard;
  SelectInterface(profile, gadget == GadgetMode::Hid ? hid : HostInterface::UsbSerial);
  profile.Apply({kNoExtraTerminators});
}

void ApplyModelDefaults(SettingsProfile& profile) {
  constexpr int kSessionModel = 21;
  constexpr int kDataMatrixModel = 31;
  if (profile[kModel] == kSessionModel) profile.Set(ByteOf(kScanMode), 0);
  if (profile[kModel] == kDataMatrixModel) {
    profile.Apply({
        {ByteOf(kDataMatrixEnabled), 0x0E},  // also inverse and rectangular
        {ByteOf(kQrEnabled), 0x0C},          // also inverse; no Micro QR
        {ByteOf(kDataMatrixSmall), 0xE8},    // every tolerance
    });
  }
}

}  // namespace

void ApplyVariantDefaults(SettingsProfile& profile) {
  switch (profile[kDefaultSet]) {
    case 0:
      KeepUsbInterface(profile);
      return ApplyModelDefaults(profile);
    case 1:
      return profile.Apply(kDefaultSet1);
    case 2:
      return profile.Apply(kDefaultSet2);
    case 3:
      return profile.Apply(kDefaultSet3);
    case 5:
      return profile.Apply(kDefaultSet5);
    case 28:
      WriteDigitFormats(profile);
      return profile.Apply(kDefaultSet28);
    case 128:
      return profile.Apply(kDefaultSet128);
    default:
      return;
  }
}

void ResetWithMainOverrides(SettingsProfile& profile) {
  SettingsReset(profile);
  profile.Apply({{ByteOf(kPdf417Enabled), 0}, {kReservedMainOverrideByte, 0x70}});
  ApplyMainOverrides(profile);
}

void ResetForInterfaceZero(SettingsProfile& profile) {
  constexpr unsigned kNoParity = 4;
  SettingsReset(profile);
  profile.Apply({
      {ByteOf(kHostInterface), 0},
      kSendAllUpcDigits,
      {kParityCode, kNoParity},
      {kEightDataBits, 1},
      {kOneStopBit, 1},
      {kTerminatorCr, 0},
      {kTerminatorLf, 0},
      {kPacketTypeBytes, 1},
      {kTransmitErrorHighBeeps, 1},
      {kTransmitErrorForAllFailures, 1},
      {kReservedTriggerBit, 1},
      {kReservedInterfaceZeroByte, 7},
      {kReservedInterfaceZeroBit, 1},
      {kReservedSerialOptionBit, 1},
  });
}

void ResetForUsbKeyboard(SettingsProfile& profile) {
  SettingsReset(profile);
  SelectInterface(profile, HostInterface::UsbKeyboard);
  profile.Apply({kNoExtraTerminators});
  if (CurrentGadgetMode() == GadgetMode::Hid) profile.Set(kOutputRoute, 0);
}

void ResetForKeyboardOverRs232(SettingsProfile& profile) {
  SettingsReset(profile);
  SelectInterface(profile, HostInterface::UsbKeyboard);
  profile.Apply({
      {ByteOf(kUsbOverRs232), kUsbOverRs232.Mask()},
      {ByteOf(kBaudCode), 0x25},  // 9600 baud
      kLine8N1,
      {ByteOf(kHostAcknowledges), 0x18},
      {kTransmitErrorForAllFailures, 1},
      {kReservedTriggerBit, 1},
      {kReservedKeyboardByte, 40},
  });
}

void ResetForSerialOverRs232(SettingsProfile& profile) {
  SettingsReset(profile);
  SelectInterface(profile, HostInterface::UsbSerial);
  profile.Apply({
      {ByteOf(kUsbOverRs232), kUsbOverRs232.Mask()},
      {kPacketTypeBytes, 1},
      {ByteOf(kBaudCode), 0x27},  // 19200 baud
      kLine8N1,
      {ByteOf(kHostAcknowledges), 0x1B},
      kSendAllUpcDigits,
      kNoExtraTerminators,
      {ByteOf(kLongBeeps), 0x0D},  // short beeps; high ones for every failure to send
      {ByteOf(kReservedTriggerBit), kReservedTriggerBit.Mask()},
      {kReservedSerialSymbolBit, 1},
      {kReservedSerialHistoryBit, 1},
      {kReservedSerialOptionBit, 1},
  });
}

}  // namespace kestro
