// The commands for service, the decoder, exposure, scanning and signals.

#include "config/commands/handlers.h"
#include "config/commands/table.h"
#include "settings/fields/decoder.h"
#include "settings/fields/exposure.h"
#include "settings/fields/host_port.h"
#include "settings/fields/keyboard.h"
#include "settings/fields/output_format.h"
#include "settings/fields/scan.h"
#include "settings/fields/signals.h"
#include "settings/fields/system.h"

namespace kestro {
namespace {

constexpr ValuePair kBinaryInputEncodings[] = {{88, 2}, {89, 2}, {90, 2}, {91, 2}, {92, 2}, {93, 2},
                                               {94, 2}, {95, 2}, {96, 2}, {97, 2}, {98, 2}, {99, 2}};
constexpr ValuePair kBinaryUnicodeChoices[] = {{88, 1}, {89, 1}, {90, 1}, {91, 1}, {92, 1}, {93, 0},
                                               {94, 0}, {95, 0}, {96, 0}, {97, 0}, {98, 1}, {99, 0}};
constexpr ValuePair kBinaryCodePages[] = {{88, 0}, {89, 1}, {90, 2}, {91, 3}, {92, 7}, {93, 0},
                                          {94, 1}, {95, 2}, {96, 3}, {97, 7}, {98, 8}, {99, 8}};
constexpr ValuePair kScanModes[] = {{0, 2}, {1, 1}, {2, 0}};
constexpr ValuePair kBinaryScanModes[] = {{kBinaryZero, 2}, {1, 1}, {2, 0}};
constexpr ValuePair kInterfaces[] = {{0, 11}, {1, 5}, {2, 12}, {3, 13}};
constexpr ValuePair kBinaryInterfaces[] = {{1, 11}, {4, 5}, {2, 12}, {5, 13}, {3, 5}};
constexpr ValuePair kBinaryIlluminationLevels[] = {{kBinaryZero, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 2},
                                                   {6, 2},           {7, 2}, {8, 3}, {9, 3}, {10, 3}};
constexpr ValuePair kBinaryVolumes[] = {{1, 1}, {2, 2}, {4, 3}};
constexpr ValuePair kBinaryPitches[] = {{1, 2}, {2, 7}, {4, 6}};
constexpr ValuePair kBeepCounts[] = {{1, 0}, {2, 1}, {3, 2}, {4, 3}};

constexpr ConfigCommand kCommands[] = {
    Option("XM", kEchoSettingBarcodes, "Echo the response of a setting barcode to the host"),
    Action("NV", "Answer the profile byte that the value names").Runs(menu_debug_read_yelk),
    Action("RAWCMD", "Run the value as a setting code").Runs(RawSettingCode),
    Option("DBG", kDebugLevel, "Debug output: 1 on, 2 dump data, 4 data in the timing line"),
    Option("ESP", kDecoderPreset, "Decoder preset: 1 fast, 2 fast linear, 3 no enhanced search"),
    Option("ESF", kEnhancedSearch, "Enhanced search"),
    Action("CAM_W", "Write a sensor register: five digits address, four digits value").Runs(CameraRegisterWriteCommand),
    Action("CAM_R", "Answer the sensor register that the value names").Runs(CameraRegisterReadCommand),
    Option("DECPAS", kDecodePasses, "Decode passes"),
    Option("DECEDG", kEdgeDecoding, "Edge decoding"),
    Option("UPIMG", kSaveSlowFrames, "Dump frames that decode slower than UPTIME"),
    Option("UPTIME", "Limit for UPIMG in ms; overwrites the window of CUT").Runs(StoreWordCommand),
    Option("DECOPT", kDecoderOptimisation, "Decoder optimisation (stored only)"),
    Option("DPM", kDirectPartMarking, "Direct part marking mode").Binary({0x04, 0x35}),
    Option("DPMF", kDirectPartMarkingFilter, "Direct part marking filter").Binary({0x04, 0x35}),
    Option("DPME", kDirectPartMarkingEffort, "Direct part marking effort"),
    Option("ST", kKeyboardGsPairSplit, "Keyboard: a GS pair near the end splits the data"),
    Option("FIXEXP", kFixedMountExposure, "Fixed mount exposure (stored only)"),
    Option("FIXGAI", kFixedMountGain, "Fixed mount gain (stored only)"),
    Option("FIXFRM", kFixedMountFrames, "Fixed mount frames (stored only)"),
    Option("FIXDEC", kFixedMountDecoder, "Fixed mount decoder (stored only)"),
    Option("DP1FRM", kDropFirstFrame, "Drop the first frame of a scan"),
    Option("FIXMNT", kFixedMount, "Fixed mount"),
    Action("TT", "Factory settings with PDF417 off; keeps the USB interface").Code("999994").Binary({0xD6}),
    Action("MM", "Factory settings or custom defaults, interface included").Code("999980").Binary({0x43}),
    Action("CC", "Keep the present settings as custom defaults").Code("999942").Binary({0xD9}),
    Action("DD", "Delete the custom defaults").Code("999943").Binary({0xDA}),
    Action("SI", "Send serial number, version and scan mode").Code("999928").Binary({0x7E}),
    Special("SN", "Serial number, 14 characters").Answers(DeviceInfoQuery).Binary({0x7F}).Runs(SerialNumberWrite),
    Action("SN_T", "Take the next data barcode as the serial number")
        .Binary({0x5F, 0x01})
        .Runs(SerialNumberSendRequest),
    Action("TS0", "Restart the sleep timer").Code("999991"),
    Action("TS1", "Enter standby").Code("999992"),
    Option("KBDIPT", kKeyboardInputEncoding, "Keyboard: 3 types through the layout, else through KBDCPE")
        .Binary({0x54}, kBinaryInputEncodings)
        .As(BinaryValue::CodePageChoice),
    Option("KBDOPT", kKeyboardUnicodeOutput, "Keyboard: Alt codes are Unicode")
        .Binary({0x54}, kBinaryUnicodeChoices)
        .As(BinaryValue::CodePageChoice),
    Option("KBDCPE", kKeyboardCodePage, "Keyboard code page (see keyboard.md)")
        .Binary({0x54}, kBinaryCodePages)
        .As(BinaryValue::CodePageChoice),
    Option("KBDALT", kKeyboardAltMode, "Keyboard: type Alt codes").Binary({0x79}, kOffOn),
    Option("KBDCSN", kKeyboardControlCharacterMode, "Keyboard: how control characters are typed")
        .Binary({0x7F, 0x01}, kOffOn),
    Option("EMI", kAutoTrigger, "Automatic trigger"),
    Option("EMIT0", kAutoTriggerOnTime, "Automatic trigger: time pressed, x 500 ms"),
    Option("EMIT1", kAutoTriggerOffTime, "Automatic trigger: time released, x 500 ms"),
    Action("TPH", "Test preset for the Integrated engine; the value acts as SYB1").Runs(TestPresetCommand),
    Action("CAMON", "Sensor power on").Runs(CameraOnCommand),
    Action("CAMOFF", "Sensor power off").Runs(CameraOffCommand),
    Option("UDI", kGs1Parenthesised, "GS1 data with the AIs in parentheses, one per line")
        .Binary({0x6F}, kOffOn)
        .Runs(DataFormatSelect),
    Option("DEC", kEngineSelection, "Engines, summed: 1 fast linear, 2 Integrated, 4 Corvexa, 8 QVO"),
    Option("DECX", kAlternateEngineSelection, "Engines on every DECF-th frame; 0 never"),
    Option("DECF", kAlternateEnginePeriod, "Period of DECX in frames"),
    Option("LONG", kLongDecode, "Five times the decode time on odd frames").Binary({0x77}, kOffOn),
    Option("UDI1", kUdiDeviceIdentifier, "GS1 data: the device identifier alone")
        .Binary({0x78}, kOffOn)
        .Runs(DataFormatSelect),
    Option("UDI2", kUdiLabelledFields, "GS1 data as labelled fields").Binary({0x7A}, kOffOn).Runs(DataFormatSelect),
    Option("UDI3", kUdiDeviceIdentifierVariant, "GS1 data: the device identifier, second form")
        .Binary({0x7C}, kOffOn)
        .Runs(DataFormatSelect),
    Option("BTAPP", kWirelessApp, "Wireless app (stored only)").Binary({0x7B}, kOffOn),
    Option("GSFRT", kGsFormat, "GS: 1 is sent as #GS#, 2 is typed as an Alt code").Binary({0x7D, 0x01}, kOffOn),
    Action("EXTCFG", "Further output options; binary only").Binary({0x2F}).Runs(ExtendedConfigCommand).BinaryOnly(),
    Option("GAIN31", kGainLimit, "Gain limit, x 16"),
    Option("EXP0", kFixedExposureHigh, "Fixed exposure, high byte; all three 0 is automatic"),
    Option("EXP1", kFixedExposureMiddle, "Fixed exposure, middle byte"),
    Option("EXP2", kFixedExposureLow, "Fixed exposure, low byte"),
    Option("GAIN", kFixedGain, "Fixed gain; 0 takes it from the table"),
    // No byte of its own: the one the layout gives it ends the output window of CUT, and the sensor has no digital
    // gain to keep a value for.
    Option("DGAIN", "Digital gain, which the sensor lacks; kept nowhere").Runs(DigitalGainSetting),
    Action("CMDGAI", "Answer the sensor's gain").Runs(CameraGainQuery),
    Action("CMDDdAI", "Answer the digital gain; unreachable").Runs(DigitalGainCommand),
    Action("CMDEXP", "Answer the sensor's exposure").Runs(CameraExposureQuery),
    Option("DI", kDecodeTimeout, "Decode time limit, x 50 ms; 0 none"),
    Option("RI", kFrameInterval, "Longest scan of one press, x 100 ms").Binary({0x44}),
    Option("DG", kUseGainTable, "Vary the gain from frame to frame"),
    Option("CONTST", kTargetBrightness, "Target brightness"),
    Option("RU", kEnhanceSteps, "Enhance every other frame: 1 blur, 2 stretch, 3 both").Binary({0x40, 0x37}, kOffOn),
    Option("RUA", kEnhanceEveryFrame, "Enhance every frame").Binary({0x40, 0x37}, kOffOn),
    Option("BT_TO", kWirelessTimeout, "Wireless timeout (stored only)").Binary({0x5E}),
    Action("BTOFF", "Ask the LED driver to switch the radio off").Runs(LedDeviceRequest),
    Option("BTSLP", kWirelessSleep, "Wireless sleep (stored only)"),
    Option("LOWLVL", kBatteryLowLevel, "Battery low level (stored only)"),
    Option("DWNLVL", kBatteryShutdownLevel, "Battery shutdown level (stored only)"),
    Option("PRELVL", kBatteryWarningLevel, "Battery warning level (stored only)"),
    Option("CHKCNT", kBatteryCheckCount, "Battery check count (stored only)"),
    Option("SPEXP", kTwoRegionMetering, "Meter two regions"),
    Option("TEST", kTestMode, "Test mode: DC2 and DC3 work the trigger"),
    Option("DUMP", "Send a frame: its index, -1 next read, -2 at release, -3 each no-read, -128 none")
        .Signed()
        .Runs(ImageDumpCommand),
    Option("DISEXP", kSkipExposureSteps, "No exposure control"),
    Option("FACMOD", kFactoryMode, "Factory mode: the serial number gets a *"),
    Option("SPEED", kSpeedMode, "Speed mode (stored only)"),
    Option("DECVGR", kDecodeVigour, "Decode vigour"),
    Option("DECROT", kDecodeRotation, "Decode rotation"),
    Option("DECQIC", kQuickFirstFrame, "Add the Integrated engine on the first frame"),
    Action("FW", "Restart into the firmware upgrade").Code("999997").Binary({0xEF}),
    Option("ICDY", kInterCharacterDelay, "Delay between characters (stored only)"),
    Action("ICDY_", "In programming mode: three digits follow for ICDY").Code("918800"),
    Action("PM", "Open programming mode, or close it and save").Code("999999"),
    Action("0", "A digit in programming mode").Code("0"),
    Action("1", "A digit in programming mode").Code("1"),
    Action("2", "A digit in programming mode").Code("2"),
    Action("3", "A digit in programming mode").Code("3"),
    Action("4", "A digit in programming mode").Code("4"),
    Action("5", "A digit in programming mode").Code("5"),
    Action("6", "A digit in programming mode").Code("6"),
    Action("7", "A digit in programming mode").Code("7"),
    Action("8", "A digit in programming mode").Code("8"),
    Action("9", "A digit in programming mode").Code("9"),
    Option("WM", kScanMode, "Scan mode: 0 hold the key, 1 continuous, 2 sessions with presence")
        .Values(kScanModes)
        .Binary({0x42}, kBinaryScanModes),
    Option("IF", kHostInterface, "Interface: 0 USB keyboard, 1 RS-232, 2 USB serial, 3 point of sale")
        .Values(kInterfaces)
        .Binary({0x41}, kBinaryInterfaces),
    Option("RC", kRawSettingCodes, "Setting barcodes hold setting codes, not command texts"),
    Option("IL", kIlluminationLevel, "Illumination level; 0 off").Binary({0x47}, kBinaryIlluminationLevels),
    Option("IC", kIlluminationControl, "Illumination control").Binary({0x70, 0x05}, kOffOn),
    Option("IN", kGoodReadLed, "LED flash on a good read").Binary({0xEB}, kOffOn),
    Option("AI", kAimerMode, "Aimer: 0 off, 1 while scanning, 2 always").Binary({0x46}, kNumber),
    Option("SCNDLY", kAimerDelay, "Aimer alone before the scan, x 10 ms").Binary({0x76, 0x13}, kNumber),
    Option("T_AI", "Lighting check: 0 aimer stays, 1 all on, 2 aimer off, 3 light off").Runs(LightingCheckCommand),
    Option("POGR", "PO and GR together; binary only").Binary({0x4D}).Runs(BeepLedPreset).BinaryOnly(),
    Option("HTU", kTwoRegionMetering, "The same as SPEXP"),
    Option("HTB", kDecoderOptimisation, "Decoder optimisation (stored only)"),
    Option("PO", kPowerUpBeep, "Power-up tones"),
    Option("GR", kGoodReadBeep, "Good-read beep"),
    Option("MT", kBeeperUnmuted, "Stored only").Binary({0x72}, kOffOn),
    Option("GL", kBeeperVolume, "Beeper volume").Binary({0x6B}, kBinaryVolumes),
    Option("GF", kGoodReadPitch, "Good-read pitch; 0 silent, 7 is 2700 Hz").Binary({0x6A}, kBinaryPitches),
    Option("BD", kLongBeeps, "Beeps of 60 ms instead of 30"),
    Option("BI", kGoodReadExtraBeeps, "Beeps per good read").Values(kBeepCounts),
    Option("BR", kErrorExtraBeeps, "Stored only"),
    Option("CI", kContrastImprovement, "Contrast improvement").Binary({0x6D}, kOffOn),
    Option("DAM", kDamagedCodes, "Damaged codes"),
    Option("KBDNPE", kKeyboardSpellControlBytes, "Keyboard: spell control bytes, as [CR]").Binary({0x76, 0x05}, kOffOn),
    Option("KBDDMR", kKeyboardSpellDataMatrixGs, "Keyboard: spell GS in Data Matrix").Binary({0x76, 0x06}, kOffOn),
    Option("RASMOD", kRasterMode, "Raster mode"),
    Option("MISIMP", kMisreadImprovement, "Misread improvement"),
};
static_assert(std::ranges::all_of(kCommands, IsWellFormed));

}  // namespace

CommandRows DeviceCommands() { return kCommands; }

}  // namespace kestro
