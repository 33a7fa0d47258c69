// The commands with which a host works the scanner, and the limits of exposure.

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
#include "settings/fields/two_dimensional.h"
#include "settings/fields/upc_ean.h"

namespace kestro {
namespace {

constexpr ValuePair kOnAtTwoOrOne[] = {{kBinaryZero, 0}, {2, 1}, {1, 1}};
constexpr Setting kEnginePreset[] = {{kEngineSelectionLowBits, 2},
                                     {kSlowDecodeLimitHigh, 2},
                                     {kUseGainTable, 0},
                                     {kDataMatrixOrientation, 1},
                                     {kDataMatrixDeformed, 1}};
constexpr Setting kDataMatrixPreset[] = {{kDataMatrixOrientation, 1}, {kDataMatrixDeformed, 1}};

constexpr ConfigCommand kCommands[] = {
    Option("OBTHD", kPresenceThreshold, "Presence detection: change needed").Binary({0x65}),
    Option("LEDIND", kLedIndication, "LED indication (stored only)"),
    Option("COUPON", kCouponMode, "Coupon mode").Binary({0x50, 0x05, 0x5A}, kNumber),
    Option("BTMOD", kWirelessMode, "Wireless mode (stored only)").Binary({0x71}, kOffOn),
    Option("BTSTO", kStoreInBarcodeLog, "Store reads in the barcode log instead of sending them")
        .Binary({0x66}, kOffOn),
    Option("BTPRE", kWirelessPrefix, "Wireless prefix (stored only)").Binary({0x70, 0x02}, kOffOn),
    Option("BTAUTO", kWirelessAutoUpload, "Wireless auto upload (stored only)").Binary({0x70, 0x06}, kOffOn),
    Action("BTKBD", "Accepted, without effect").Binary({0x64}),
    Special("VN_TG", "Answer whether a trigger session runs").Answers(TriggerStateQuery).Binary({0xD5}),
    Special("VN_RS", "Answer the frame size").Answers(ImageSizeQuery).Binary({0xE7}),
    Special("VN_RS1", "Send the last frame as a BMP file").Binary({0xE8}).Runs(ImageUploadCommand),
    Action("VN_TON", "Press the trigger").Binary({0xE4}).Runs(HostTriggerOn),
    Action("VN_TOF", "Release the trigger").Binary({0xE5}).Runs(HostTriggerOff),
    Action("VN_RE23", "Reopen the RS-232 port; as text it needs a trailing space")
        .Binary({0xE9, 0x01})
        .Runs(Rs232ReopenCommand),
    Option("PACK", kPackedFraming, "Packed framing of results").Binary({0xEE}, kNumber),
    Special("VN_WPN", "Product name, 15 characters").Answers(ProductNameQuery).Binary({0xD7}).Runs(ProductNameWrite),
    Special("VN_RPN", "Answer the product name").Binary({0xD8}).Runs(ProductNameQuery),
    Special("VN_BEP", "Number, length and pitch of the good-read beep; binary only")
        .Binary({0xEA})
        .Runs(BeepProfileCommand)
        .BinaryOnly(),
    Option("VN_CTL", kKeyboardControlKeys, "Keyboard: control bytes are single keys").Binary({0x6C}, kOnAtTwoOrOne),
    Option("VN_URD", kCheckByte, "Accepted, without effect").Binary({0x50, 0x00, 0x50}),
    Option("VN_IRD", kCheckByte, "Accepted, without effect").Binary({0x50, 0x01, 0x5F}),
    Option("VN_ISE", kCheckByte, "Accepted, without effect").Binary({0x50, 0x08, 0x61}),
    Option("VN_MA", kCheckByte, "Accepted, without effect").Binary({0x50, 0x00, 0x33}),
    Option("VN_MR", kCheckByte, "Accepted, without effect").Binary({0x50, 0x04, 0x6D}),
    Option("VN_USP", kCheckByte, "Accepted, without effect").Binary({0x50, 0x00, 0x5F}),
    Option("VN_UKP", kCheckByte, "Accepted, without effect").Binary({0x50, 0x00, 0x60}),
    Option("VN_AUP", kCheckByte, "Accepted, without effect").Binary({0x50, 0x05, 0x4E}),
    Option("VN_GSE", kCheckByte, "Accepted, without effect").Binary({0x50, 0x05, 0x58}),
    Option("VN_RDL", kCheckByte, "Accepted, without effect").Binary({0x50, 0x00, 0x4E}),
    Option("VN_SEL", kCheckByte, "Accepted, without effect").Binary({0x50, 0x00, 0x4D}),
    Option("VN_1DZ", kCheckByte, "Accepted, without effect").Binary({0x50, 0x0A, 0x08}),
    Action("VORND1", "Engine and Data Matrix preset; clears the start of CUT").Writes(kEnginePreset),
    Action("VORND2", "Data Matrix preset").Writes(kDataMatrixPreset),
    Option("MOTION", kMotionMode, "Motion mode (stored only)").Binary({0x51}, kNumber),
    Option("MXEXP1", kMaxExposureHigh, "Longest exposure, high byte"),
    Option("MXEXP0", kMaxExposureLow, "Longest exposure, low byte"),
    Option("MINEXP", kMinExposure, "Shortest exposure"),
    Option("DGAIN0", kGainTable[0], "Gain table, entry 0"),
    Option("DGAIN1", kGainTable[1], "Gain table, entry 1"),
    Option("DGAIN2", kGainTable[2], "Gain table, entry 2"),
    Option("DGAIN3", kGainTable[3], "Gain table, entry 3"),
    Option("DGAIN4", kGainTable[4], "Gain table, entry 4"),
    Option("DGAIN5", kGainTable[5], "Gain table, entry 5"),
    Option("DGAIN6", kGainTable[6], "Gain table, entry 6"),
    Option("DGAIN7", kGainTable[7], "Gain table, entry 7"),
};
static_assert(std::ranges::all_of(kCommands, IsWellFormed));

}  // namespace

CommandRows HostCommands() { return kCommands; }

}  // namespace kestro
