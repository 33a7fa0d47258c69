/*
 * Builds the factory profile as a byte image at compile time, from a table of field values and a
 * table of reserved bits. SettingsDefaults copies the whole image into a profile, while
 * ApplyMainOverrides takes from the same image just the bytes of chosen fields and leaves the rest
 * of the profile alone. A changed row in the settings table therefore reaches the defaults and, if
 * its byte is among the chosen ones, the overrides too.
 */
#include "settings/defaults.h"

#include "settings/custom_data.h"
#include "settings/fields/decoder.h"
#include "settings/fields/exposure.h"
#include "settings/fields/host_port.h"
#include "settings/fields/keyboard.h"
#include "settings/fields/linear.h"
#include "settings/fields/messages.h"
#include "settings/fields/output_format.h"
#include "settings/fields/postal_ocr.h"
#include "settings/fields/scan.h"
#include "settings/fields/signals.h"
#include "settings/fields/symbol_rules.h"
#include "settings/fields/system.h"
#include "settings/fields/two_dimensional.h"
#include "settings/fields/upc_ean.h"

namespace kestro {
namespace {

// Every field that is not named here is 0.
constexpr Setting kFactorySettings[] = {
    // Host port
    {kHostInterface, static_cast<unsigned>(HostInterface::UsbKeyboard)},
    {kBaudCode, 10},
    {kParityCode, 4},
    {kEightDataBits, 1},
    {kOneStopBit, 1},
    {kWirelessTimeout, 3},
    {kBatteryLowLevel, 39},
    {kBatteryShutdownLevel, 36},
    {kBatteryWarningLevel, 39},
    // Keyboard
    {kKeyDelay, 3},
    {kKeyboardInputEncoding, 3},
    // Scanning
    {kHistoryDepth, 7},
    {kScanMode, static_cast<unsigned>(ScanMode::Held)},
    {kSameCodeDelay, 15},
    {kScanTimeLimit, 4},
    {kHostTriggerHoldSeconds, 5},
    {kPresenceThreshold, 80},
    {kCollectionWindow, 15},
    {kPresenceDetection, 1},
    {kPresenceWithoutIllumination, 1},
    {kReleaseDelay, 255},
    {kPresenceStartDelay, 255},
    {kFrameInterval, 99},
    // Exposure and lighting
    {kUseGainTable, 1},
    {kAimerMode, 1},
    {kIlluminationLevel, 3},
    {kIlluminationControlMode, 2},
    {kLightingDriverOptions, 1},
    {kTargetBrightness, 120},
    {kGainLimit, 243},
    {kEnhanceBlur, 1},
    {kEnhanceStretch, 1},
    {kEnhanceLowLevel, 20},
    {kEnhanceHighLevel, 80},
    {kMaxExposureHigh, 19},
    {kMaxExposureLow, 136},
    {kMinExposure, 5},
    {kGainTable[0], 1},
    {kGainTable[1], 2},
    {kGainTable[2], 3},
    {kGainTable[3], 4},
    {kGainTable[4], 3},
    {kGainTable[5], 2},
    {kGainTable[6], 1},
    {kGainTable[7], 3},
    // Signals
    {kBeeperUnmuted, 1},
    {kPowerUpBeep, 1},
    {kGoodReadLed, 1},
    {kTransmitErrorHighBeeps, 1},
    {kLongBeeps, 1},
    {kAcknowledgeBeep, 1},
    {kGoodReadPitch, 7},
    {kBeeperVolume, 3},
    {kGoodReadBeep, 1},
    {kLedIndication, 1},
    // Output
    {kSuffix1, '\r'},
    {kPrefix1Enabled, 1},
    {kPrefix2Enabled, 1},
    {kSuffix1Enabled, 1},
    {kSuffix2Enabled, 1},
    // Messages
    {kWarnOfIncompleteSet, 1},
    // Decoder
    {kFastLinearDecodes, 1},
    {kDecodeTimeout, 6},
    {kEnhancedSearch, 1},
    {kContrastImprovement, 1},
    {kDamagedCodes, 1},
    {kDecodeWindowLeft, 40},
    {kDecodeWindowTop, 40},
    {kDecodeWindowRight, 60},
    {kDecodeWindowBottom, 60},
    {kDecodeWindowMode, 1},
    {kEngineSelection, 13},
    {kAdvancedQr, 1},
    {kLongDecode, 1},
    {kRasterMode, 4},
    {kMisreadImprovement, 6},
    {kDirectPartMarking, 3},
    {kEdgeDecoding, 1},
    {kLowResolutionOff, 1},
    {kQuickInContinuousMode, 1},
    {kAlternateEngineSelection, 7},
    {kAlternateEnginePeriod, 2},
    {kDecodeVigour, 1},
    {kDirectPartMarkingEffort, 4},
    {kSymbolsPerFrame, 1},
    {kSubPixel, 1},
    {kSubModule, 1},
    {kLowResolution, 1},
    {kLowContrast, 3},
    // Symbol rules
    {kCode32PassesCode39, 1},
    // UPC and EAN
    {kUpcAEnabled, 1},
    {kUpcEEnabled, 1},
    {kEan13Enabled, 1},
    {kEan8Enabled, 1},
    {kLinkedPartKeepsGs, 1},
    {kUpcASendCheck, 1},
    {kUpcANumberSystem, 1},
    {kUpcESendCheck, 1},
    {kUpcESendNumberSystem, 1},
    {kUpcASentParts, 3},
    {kEan13SendCheck, 1},
    {kEan8SendCheck, 1},
    {kUpcShortMargin, 1},
    {kUpcAPreamble, 1},
    // Linear symbologies
    {kCode128Enabled, 1},
    {kCode39Enabled, 1},
    {kCode93Enabled, 1},
    {kCodabarEnabled, 1},
    {kInterleaved25Enabled, 1},
    {kCode39FullAscii, 1},
    {kDataBarOmniEnabled, 1},
    {kMsiCheckMode, 1},
    {kCode128StripHighBit, 1},
    {kCodabarStripCheck, 1},
    {kGs1128Enabled, 1},
    {kIsbtEnabled, 1},
    {kCode128MinLength, 1},
    {kCode128MaxLength, 80},
    {kCode39MaxLength, 48},
    {kCode93MaxLength, 80},
    {kCode11MinLength, 4},
    {kCode11MaxLength, 80},
    {kInterleaved25MinLength, 5},
    {kInterleaved25MaxLength, 80},
    {kCodabarMinLength, 4},
    {kCodabarMaxLength, 60},
    {kMsiMinLength, 4},
    {kMsiMaxLength, 48},
    {kDataBarMinLength, 4},
    {kDataBarMaxLength, 80},
    // Two-dimensional symbologies
    {kPdf417Enabled, 1},
    {kDataMatrixEnabled, 1},
    {kDataMatrixInverse, 1},
    {kDataMatrixRectangular, 1},
    {kQrEnabled, 1},
    {kQrInverse, 1},
    {kMicroQrEnabled, 1},
    {kMicroQrInverse, 1},
    {kDataMatrixSmall, 3},
    {kDataMatrixShiftedTiles, 1},
    {kDataMatrixUnevenModules, 1},
    {kDataMatrixLowContrast, 1},
    {kDataMatrixOrientation, 1},
    {kDataMatrixDeformed, 1},
    {kDataMatrixBinarise, 1},
    {kDataMatrixHighDensity, 2},
    {kAztecMinLength, 8},
    {kAztecMaxLength, 96},
    {kMaxiCodeMessageLength, 1},
    // Postal codes and OCR
    {kOcrUserTemplate, 1},
    {kOcrPassportTemplate, 1},
    {kOcrUpperCase, 1},
    {kOcrBusyBackground, 1},
    {kKoreaPostReversed, 1},
    {kOcrXmi, 1},
    // System
    {kSettingBarcodesAnyTime, 1},
    {kModel, 12},
    {kCheckByte, 0xFF},
    {kEndMark, 0xFF},
};

// Bits given by their byte in the image and not by a field. Unlike a setting's value they are
// already in position and are not shifted: {34, 0x06} sets bits 1 and 2 of byte 34.
struct ReservedBits {
  int byte;
  uint8_t bits;
};

// Nothing reads these, but stored profiles and the hosts that compare them have them set.
constexpr ReservedBits kFactoryReservedBits[] = {
    {1, 0x40},   {4, 0x04},   {8, 0x07},   {11, 0x08},  {13, 0x01},  {34, 0x06},  {157, 0x01}, {158, 0x20},
    {159, 0x01}, {163, 0x01}, {165, 0x08}, {168, 0x01}, {169, 0x80}, {171, 0x80}, {172, 0x06}, {173, 0x20},
    {177, 0x40}, {181, 0x08}, {182, 0x01}, {185, 0x10}, {186, 0x0A}, {191, 0x28}, {195, 0x3C}, {200, 0x02},
    {201, 0x19}, {210, 0x02}, {211, 0x02}, {220, 0x02}, {224, 0x10}, {237, 0x80}, {240, 0x02}, {260, 0x20},
    {291, 0x32}, {437, 0xD1}, {506, 0x08}, {507, 0x01}, {517, 0x01}, {588, 0x0F}};

// The values that suit this camera and these engines, byte by byte.
constexpr Field kTunedBytes[] = {
    kQrEnabled,
    kDecodeTimeout,
    kHanXinEnabled,
    kContrastImprovement,
    kPresenceThreshold,
    kTargetBrightness,
    kEnhanceSteps,
    kEngineSelection,
    kAlternateEngineSelection,
    kDecodeVigour,
    kDecodeWindowMode,
    kQuickInContinuousMode,
    kSuffix2,
    kKeyboardLayout,
    kMaxExposureHigh,
    kMaxExposureLow,
    kMinExposure,
    kGainTable[0],
    kGainTable[1],
    kGainTable[2],
    kGainTable[3],
    kGainTable[4],
    kGainTable[5],
    kGainTable[6],
    kGainTable[7],
};

// Evaluated by the compiler, so a byte number outside the image stops the build instead of writing
// past the end. The two tables only add bits, so their rows can stand in any order; the ids come
// last and replace whatever their bytes held.
constexpr ProfileImage FactoryImage() {
  // The OR steps below rely on each byte being 0 at the start.
  ProfileImage image{};
  // Fields can share a byte, so a value is shifted to its field's first bit and ORed in: 3 in a
  // field that starts at bit 4 adds 0x30 and keeps the other bits. Nothing masks the value, so it
  // must fit its field or it spills into the next one. A field must also be listed once only: rows
  // with 1 and 2 would combine to 3.
  for (const auto& [field, value] : kFactorySettings) image[field.byte] |= value << field.firstBit;
  // ORed as well, so {8, 0x07} leaves bits 3 to 7 of byte 8 as the settings made them.
  for (const auto& [byte, bits] : kFactoryReservedBits) image[byte] |= bits;
  // Filled with the character '0', which is 0x30, and not with zero bytes, so both ids read as
  // text.
  for (const ByteRange id : {kHardwareId, kSecondaryId}) std::fill_n(image.begin() + id.first, id.count, '0');
  return image;
}

constexpr ProfileImage kFactoryImage = FactoryImage();

}  // namespace

void SettingsDefaults(SettingsProfile& profile) {
  // The image carries the ids too, so those the profile had are overwritten with '0' characters. A
  // caller who wants to keep them must save them first.
  profile.CopyIn(0, kFactoryImage);
  // There is one custom data block for the whole process, outside any profile, so it is emptied
  // even when the profile passed in is a temporary copy.
  ClearCustomData();
}

// A name in the table stands for the whole byte it lies in, so other fields that share the byte go
// back to their factory values as well. Fields without a factory row, such as kSuffix2 and
// kKeyboardLayout, become 0. Two names in one byte do no harm, as the same value is written twice.
void ApplyMainOverrides(SettingsProfile& profile) {
  // The image holds finished bytes, with values already shifted into place, so the target must be
  // the whole byte and not the field.
  for (const Field field : kTunedBytes) profile.Set(WholeByte(field.byte), kFactoryImage[field.byte]);
}

}  // namespace kestro
