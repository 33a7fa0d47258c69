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

// A list that begins with this writes the whole byte of that field: every bit that it does not set is cleared.
constexpr Setting ClearByteOf(Field field) { return {ByteOf(field), 0}; }

// The codes of "23BD" and "23PT".
constexpr unsigned kBaud1200 = 2;
constexpr unsigned kBaud2400 = 3;
constexpr unsigned kBaud9600 = 5;
constexpr unsigned kBaud19200 = 7;
constexpr unsigned kEvenParity = 2;
constexpr unsigned kMarkParity = 3;
constexpr unsigned kNoParity = 4;

constexpr Setting kNoExtraTerminators = ClearByteOf(kTerminatorCr);

constexpr Setting kLine8N1[] = {
    ClearByteOf(kParityCode),
    {kEightDataBits, 1},
    {kOneStopBit, 1},
    {kParityCode, kNoParity},
};

constexpr Setting kSendAllUpcDigits[] = {
    ClearByteOf(kUpcASendCheck), {kUpcASendCheck, 1},        {kUpcANumberSystem, 1},
    {kUpcESendCheck, 1},         {kUpcESendNumberSystem, 1},
};

constexpr Setting kDefaultSet1[] = {
    {kDecodeTimeout, 2},        {kScanTimeLimit, 5}, ClearByteOf(kTestMode), {kTargetBrightness, 160},
    ClearByteOf(kUseGainTable), {kUseGainTable, 1},  {kReservedGainBit, 1},  {kReservedTuning, 15},
};

constexpr Setting kDefaultSet2[] = {
    {kDecodeTimeout, 3},       {kScanTimeLimit, 5},          ClearByteOf(kIlluminationControl),
    {kIlluminationControl, 1}, {kLightingDriverOptions, 1},  {kGainLimit, 129},
    {kReservedTuning, 100},    {kReservedExposureByte, 150},
};

constexpr Setting kDefaultSet3[] = {
    ClearByteOf(kCode128Enabled),  // none of these linear symbologies
    {kReservedLinearSetBit, 1},
    ClearByteOf(kCode128ShortMargin1),
    {kReservedCode128MarginBit, 1},
    ClearByteOf(kUpcASendCheck),  // UPC-E without its number system
    {kUpcASendCheck, 1},
    {kUpcANumberSystem, 1},
    {kUpcESendCheck, 1},
    ClearByteOf(kBaudCode),
    {kBaudCode, kBaud2400},
    {kReservedBaudBit, 1},
    ClearByteOf(kParityCode),  // 7E2
    {kParityCode, kEvenParity},
    kNoExtraTerminators,
    {kUpcEanLettersInHeader, 1},
};

constexpr unsigned kSet5Interface = 7;  // an interface code that no host port here knows

constexpr Setting kDefaultSet5[] = {
    ClearByteOf(kCode128Enabled),
    {kCode128Enabled, 1},
    {kCode39Enabled, 1},
    {kCodabarEnabled, 1},
    {kInterleaved25Enabled, 1},
    {kReservedLinearSetBit, 1},
    ClearByteOf(kUpcAEnabled),
    {kUpcAEnabled, 1},
    {kUpcEEnabled, 1},
    {kEan13Enabled, 1},
    {kEan8Enabled, 1},
    {kCode39FullAscii, 1},
    ClearByteOf(kHostInterface),
    {kHostInterface, kSet5Interface},
    ClearByteOf(kOutputRoute),
    {kReservedOutputRouteBit, 1},
    kNoExtraTerminators,
    {kInterCharacterDelay, 10},
};

constexpr unsigned kFirstOptionAlone = 1;  // of the first eight option bits

constexpr Setting kDefaultSet28[] = {
    ClearByteOf(kPdf417Enabled),
    {kPdf417Enabled, 1},
    {kIata25Enabled, 1},
    ClearByteOf(kCode128Enabled),
    {kCode128Enabled, 1},
    {kCode39Enabled, 1},
    {kInterleaved25Enabled, 1},
    {kStraight25Enabled, 1},
    ClearByteOf(kDataMatrixEnabled),  // without its options
    {kDataMatrixEnabled, 1},
    ClearByteOf(kAztecEnabled),  // no QR Code
    {kAztecEnabled, 1},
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
    ClearByteOf(kParityCode),  // 7E1
    {kOneStopBit, 1},
    {kParityCode, kEvenParity},
    kNoExtraTerminators,
    ClearByteOf(kPacketCrc),
    {kPacketCrc, 1},
    {kDleStuffing, 1},
    {kReservedPacketCheckBit, 1},
    {kReservedPacketCheckBits, 3},
    {kOptionBits[0], kFirstOptionAlone},
};

// Set 28 also has a format rule for each of three symbologies, which puts one digit before all the data. A rule is laid
// out as the format table reads it: identifier, length, action count and actions, each a flag and seven bits.
void WriteDigitFormats(SettingsProfile& profile) {
  constexpr int kRuleSize = 17;
  constexpr auto flagged = [](int number) { return static_cast<uint8_t>(0x80 | number); };
  constexpr uint8_t kAnyLength = flagged(127);  // the flag asks for another length than that, which covers them all
  constexpr uint8_t kActions = 5;               // the digit, and two slices of two bytes each
  // Keeping the affixes; the digit; the data from position 1 on, in slices of 99 and 127 bytes.
  constexpr auto rule = [=](uint8_t idChar, uint8_t digit) {
    return std::array{flagged(idChar), kAnyLength,  kActions,     digit,
                      flagged(1),      flagged(99), flagged(100), flagged(127)};
  };
  constexpr std::array kRules = {rule('h', '6'), rule('k', '8'), rule('j', '4')};  // PDF417, Aztec, Data Matrix
  for (int index = 0; index < std::ssize(kRules); ++index) {
    profile.CopyIn(kFormatTable.first + index * kRuleSize, kRules[index]);
  }
}

constexpr Setting kDefaultSet128[] = {
    ClearByteOf(kUpcASendCheck),  // UPC-E expanded
    {kUpcASendCheck, 1},         {kUpcANumberSystem, 1},     {kUpcEExpand, 1},         ClearByteOf(kBaudCode),
    {kBaudCode, kBaud1200},      {kReservedBaudBit, 1},      {kReservedLowBaudBit, 1},
    ClearByteOf(kParityCode),  // 8M2
    {kEightDataBits, 1},         {kParityCode, kMarkParity}, kNoExtraTerminators,      {kUpcEanLettersInHeader, 1},
    {kTerminatorLf, 1},
};

void SelectInterface(SettingsProfile& profile, HostInterface interface) {
  profile.Apply({ClearByteOf(kHostInterface), {kHostInterface, static_cast<unsigned>(interface)}});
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
  if (profile[kModel] == kSessionModel) profile.Apply({ClearByteOf(kScanMode)});
  if (profile[kModel] == kDataMatrixModel) {
    constexpr unsigned kSmallestModules = 2;
    profile.Apply({
        ClearByteOf(kDataMatrixEnabled),
        {kDataMatrixEnabled, 1},
        {kDataMatrixInverse, 1},
        {kDataMatrixRectangular, 1},
        ClearByteOf(kQrEnabled),  // no Aztec, MaxiCode or Micro QR
        {kQrEnabled, 1},
        {kQrInverse, 1},
        ClearByteOf(kDataMatrixSmall),  // every tolerance
        {kDataMatrixSmall, kSmallestModules},
        {kDataMatrixShiftedTiles, 1},
        {kDataMatrixUnevenModules, 1},
        {kDataMatrixLowContrast, 1},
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
  profile.Apply({ClearByteOf(kPdf417Enabled), {kReservedMainOverrideByte, 0x70}});
  ApplyMainOverrides(profile);
}

void ResetForInterfaceZero(SettingsProfile& profile) {
  SettingsReset(profile);
  profile.Apply(kSendAllUpcDigits);
  profile.Apply({
      ClearByteOf(kHostInterface),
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
  profile.Apply(kLine8N1);
  profile.Apply({
      ClearByteOf(kUsbOverRs232),
      {kUsbOverRs232, 1},
      ClearByteOf(kBaudCode),
      {kBaudCode, kBaud9600},
      {kReservedBaudBit, 1},
      ClearByteOf(kHostAcknowledges),
      {kHostAcknowledges, 1},
      {kReservedAcknowledgeBit, 1},
      {kTransmitErrorForAllFailures, 1},
      {kReservedTriggerBit, 1},
      {kReservedKeyboardByte, 40},
  });
}

void ResetForSerialOverRs232(SettingsProfile& profile) {
  SettingsReset(profile);
  SelectInterface(profile, HostInterface::UsbSerial);
  profile.Apply(kLine8N1);
  profile.Apply(kSendAllUpcDigits);
  profile.Apply({
      ClearByteOf(kUsbOverRs232),
      {kUsbOverRs232, 1},
      {kPacketTypeBytes, 1},
      ClearByteOf(kBaudCode),
      {kBaudCode, kBaud19200},
      {kReservedBaudBit, 1},
      ClearByteOf(kHostAcknowledges),
      {kHostAcknowledges, 1},
      {kReservedAcknowledgeBits, 3},
      {kReservedAcknowledgeBit, 1},
      kNoExtraTerminators,
      ClearByteOf(kLongBeeps),  // short beeps; high ones for every failure to send
      {kTransmitErrorHighBeeps, 1},
      {kTransmitErrorForAllFailures, 1},
      {kAcknowledgeBeep, 1},
      ClearByteOf(kReservedTriggerBit),
      {kReservedTriggerBit, 1},
      {kReservedSerialSymbolBit, 1},
      {kReservedSerialHistoryBit, 1},
      {kReservedSerialOptionBit, 1},
  });
}

}  // namespace kestro
