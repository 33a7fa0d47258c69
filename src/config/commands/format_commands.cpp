// The commands for the output format, the serial line and groups of symbologies.

#include "config/commands/handlers.h"
#include "config/commands/table.h"
#include "config/symbology_batches.h"
#include "settings/fields/decoder.h"
#include "settings/fields/host_port.h"
#include "settings/fields/keyboard.h"
#include "settings/fields/linear.h"
#include "settings/fields/output_format.h"
#include "settings/fields/scan.h"
#include "settings/fields/system.h"
#include "settings/fields/upc_ean.h"

namespace kestro {
namespace {

constexpr ValuePair kOnAtOne[] = {{kBinaryZero, 0}, {1, 1}, {2, 0}};
constexpr ValuePair kBaudRates[] = {{115200, 10}, {57600, 9}, {38400, 8}, {19200, 7}, {9600, 5},
                                    {4800, 4},    {2400, 3},  {1200, 2},  {600, 1}};
constexpr ValuePair kBinaryBaudRates[] = {{kBinaryZero, 10}, {1, 8}, {2, 7}, {3, 5}, {4, 4}, {5, 3}, {6, 2}};
constexpr ValuePair kBinaryParities[] = {{kBinaryZero, 4}, {1, 2}, {2, 0}};
constexpr ValuePair kOffIsTwo[] = {{1, 1}, {kBinaryZero, 2}};
constexpr ValuePair kBinaryDecodeSessions[] = {{kBinaryZero, 2}};
// The low bit of the window's start, which the handler has just written.
constexpr Field kCutSwitch{.byte = kOutputWindowStart.byte};
constexpr Setting kGsAsSpace[] = {{kReplaceFrom1, 29}, {kReplaceTo1, 32}};
constexpr Setting kNoReplacement[] = {{kReplaceFrom1, 0}, {kReplaceTo1, 0}};
constexpr Setting kRemoveSpaces[] = {{kRemoveCharacter1Enabled, 1}, {kRemoveCharacter1, 32}, {kCollapseSpaces, 0}};
constexpr Setting kKeepSpaces[] = {{kRemoveCharacter1Enabled, 0}, {kRemoveCharacter1, 0}, {kCollapseSpaces, 0}};
constexpr Setting kCollapseSpaceRuns[] = {{kRemoveCharacter1Enabled, 0}, {kRemoveCharacter1, 0}, {kCollapseSpaces, 1}};
constexpr Setting kShortCodabarPreset[] = {{kCodabarEnabled, 1},
                                           {kCodabarStripStartStop, 1},
                                           {kCodabarCheck, 0},
                                           {kCodabarStripCheck, 0},
                                           {kCodabarConcatenate, 0}};

constexpr ConfigCommand kCommands[] = {
    Option("AP1", kPrefix1Enabled, "Send PFIX1; 1 also awaits its character as a barcode")
        .Binary({0x62}, kOffOn)
        .Runs(AffixCommandArm),
    Option("AP2", kPrefix2Enabled, "Send PFIX2; 1 also awaits its character as a barcode")
        .Binary({0x63}, kOffOn)
        .Runs(AffixCommandArm),
    Option("AS1", kSuffix1Enabled, "Send SFIX1; 1 also awaits its character as a barcode")
        .Binary({0x60}, kOffOn)
        .Runs(AffixCommandArm),
    Option("AS2", kSuffix2Enabled, "Send SFIX2; 1 also awaits its character as a barcode")
        .Binary({0x61}, kOffOn)
        .Runs(AffixCommandArm),
    Option("APC", "Both prefix characters; binary only").Binary({0x52}).Runs(PrefixDirectSet).BinaryOnly(),
    Option("ASC", "Both suffix characters; binary only").Binary({0x45}).Runs(SuffixDirectSet).BinaryOnly(),
    Option("PFIX1", kPrefix1, "First prefix character; 0 none"),
    Option("PFIX2", kPrefix2, "Second prefix character; 0 none"),
    Option("SFIX1", kSuffix1, "First suffix character; 0 none"),
    Option("SFIX2", kSuffix2, "Second suffix character; 0 none"),
    Option("CUT", kCutSwitch, "Window of the data that is sent; binary only")
        .Binary({0x75})
        .Runs(CutCommand)
        .BinaryOnly(),
    Option("CUE13", kEan13CutLast, "EAN-13: remove the last digit").Binary({0x76, 0x01}, kOffOn),
    Option("CUE8", kEan8CutLast, "EAN-8: remove the last digit").Binary({0x76, 0x02}, kOffOn),
    Option("TU", kInvertCase, "Invert case"),
    Option("LC", kLowerCase, "Lower case").Binary({0x5B}, kOnAtTwo),
    Option("UC", kUpperCase, "Upper case").Binary({0x5B}, kOnAtOne),
    Option("RZ", kRemoveLeadingZeros, "Remove leading zeros").Binary({0x57}, kOffOn),
    Action("GP", "Send GS as a space").Writes(kGsAsSpace).Binary({0x56, 0x01}),
    Action("CG", "Undo GP").Writes(kNoReplacement).Binary({0x56, 0x20}),
    Option("RPS1", kReplaceFrom1, "First character to replace; 0 none").Binary({0x76, 0x0B}),
    Option("RPD1", kReplaceTo1, "What replaces RPS1").Binary({0x76, 0x0C}),
    Option("RPS2", kReplaceFrom2, "Second character to replace; 0 none").Binary({0x76, 0x0D}),
    Option("RPD2", kReplaceTo2, "What replaces RPS2").Binary({0x76, 0x0E}),
    Option("RM1E", kRemoveCharacter1Enabled, "Remove the character RM1P").Binary({0x76, 0x0F}),
    Option("RM1P", kRemoveCharacter1, "First character to remove").Binary({0x76, 0x10}),
    Option("RM2E", kRemoveCharacter2Enabled, "Remove the character RM2P").Binary({0x76, 0x11}),
    Option("RM2P", kRemoveCharacter2, "Second character to remove").Binary({0x76, 0x12}),
    Option("RPS1", "Replace - and @ by tabs; binary only")
        .Binary({0x76, 0x0A}, kOffOn)
        .Runs(RepeatMarkerCommand)
        .BinaryOnly(),
    Option("DMCOV", kDataMatrixHyphenToTab, "Data Matrix: hyphen to tab").Binary({0x70, 0x01}, kOffOn),
    Option("NUMALL", kDigitsOnly, "Accept only data that is all digits").Binary({0x50, 0x0A, 0x75}, kOffOn),
    Option("PASPT1", kIdentityDocumentsUnchanged, "Send identity documents unchanged"),
    Option("IH", kInterleaved25KeepCount, "Interleaved 2 of 5: send one digit less than this; 0 all").Binary({0x55}),
    Action("IH_", "In programming mode: three digits follow for byte 427").Code("942700"),
    Option("RL", kRemoveLeadingCount, "Characters removed from the start").Binary({0x59}, kNumber),
    Action("RL_", "In programming mode: three digits follow for byte 428").Code("942800"),
    Option("RT", kRemoveTrailingCount, "Characters removed from the end").Binary({0x5A}),
    Action("RT_", "In programming mode: three digits follow for DECRGT").Code("942500"),
    Action("MP", "Remove spaces").Writes(kRemoveSpaces).Binary({0x58, 0x01}),
    Action("MN", "Keep spaces").Writes(kKeepSpaces).Binary({0x58, 0x20}),
    Action("MT", "Collapse runs of spaces; binary only").Writes(kCollapseSpaceRuns).Binary({0x58, 0x02}),
    Option("PH", kInsertPositionHigh, "Insert a character at a position; binary only")
        .Binary({0x5C})
        .Runs(PrefixTableCommand)
        .BinaryOnly(),
    Option("PFCTL", kPrefixKeyModifiers, "Keyboard: modifiers of the prefix key"),
    Option("PFSTR", kPrefixKeyUsage, "Keyboard: usage of the prefix key"),
    Option("SFCTL", kSuffixKeyModifiers, "Keyboard: modifiers of the suffix key"),
    Option("SFSTR", kSuffixKeyUsage, "Keyboard: usage of the suffix key; its low nibble multiplies DI"),
    Option("PFSFCK", "Prefix or suffix key; binary only").Binary({0x74}).Runs(AffixCheckCommand).BinaryOnly(),
    Option("HIDDLY", kKeyDelay, "Keyboard: delay per character, x 2 ms").Binary({0x4E}),
    Option("MOTDLY", kMotionDelay, "Motion delay (stored only)"),
    Action("2300", "The Codabar preset without its lengths").Writes(kShortCodabarPreset),
    Option("23BD", kBaudCode, "RS-232 baud rate").Values(kBaudRates).Binary({0x48}, kBinaryBaudRates),
    Option("23PT", kParityCode, "RS-232 parity: 0 odd, 1 space, 2 even, 3 mark, 4 none")
        .Binary({0x49}, kBinaryParities),
    Option("23SB", kOneStopBit, "RS-232 stop bits: 1 one, 0 two"),
    Option("23DB", kEightDataBits, "RS-232 data bits: 1 eight, 0 seven"),
    Option("SSTO", kSameCodeRule, "Same-code delay, x 50 ms; 128 never repeats")
        .Binary({0x4F})
        .As(BinaryValue::Doubled),
    Option("MARKET", kRetailPreset, "1 retail symbologies only, 0 back to those before")
        .Binary({0x76, 0x07}, kOffOn)
        .Runs(BatchCommand<MarketPreset>),
    Option("KBCT", kKeyboardLayout, "Keyboard layout (see keyboard.md)")
        .Binary({0x54})
        .As(BinaryValue::KeyboardCountry),
    Option("RB", kInverseMode, "Light on dark: 0 no, 1 only, 2 both").Binary({0x50, 0x04, 0x4A}, kOffOn),
    Option("RB_HX", kInverseMode, "The same as RB").Binary({0x50, 0x09, 0x10}, kOffOn),
    Option("DECWIN", kDecodeWindowMode, "Symbols must touch the decode window").Binary({0x53}, kOffOn),
    Option("DECLFT", kDecodeWindowLeft, "Decode window: left edge in per cent"),
    Option("DECTOP", kDecodeWindowTop, "Decode window: top edge in per cent"),
    Option("DECRGT", kDecodeWindowRight, "Decode window: right edge in per cent"),
    Option("DECBOT", kDecodeWindowBottom, "Decode window: bottom edge in per cent"),
    Option("FEBRA", kBankTypeableLine, "Bank payment forms as their typeable line").Binary({0x70, 0x03}, kOffOn),
    Option("PR1", kSessionEndsAfterRead, "A read ends the trigger session").Binary({0x76, 0x03}, kOffOn),
    Option("QRFMT", kQrFmpFormat, "QR Code: break FMP records into lines").Binary({0x76, 0x04}, kOffOn),
    Option("CONQIC", kQuickInContinuousMode, "Continuous mode leaves out the Integrated engine")
        .Binary({0x76, 0x07}, kOffOn),
    Option("PREQIC", kQuickInSessionMode, "Trigger sessions leave out the Integrated engine")
        .Binary({0x76, 0x08}, kOffOn),
    Option("SYB1", kLinearBatch, "All linear symbologies: 1 on, 0 off")
        .Binary({0x67}, kOffIsTwo)
        .Runs(BatchCommand<SymbologyBatch1D>),
    Option("SYB2", kTwoDimensionalBatch, "All two-dimensional and postal symbologies: 1 on, 0 off")
        .Binary({0x68}, kOffIsTwo)
        .Runs(BatchCommand<SymbologyBatch2D>),
    Option("SYB3", "All symbologies: 1 on, 0 off").Binary({0x69}, kNumber).Runs(BatchCommand<SymbologyBatchAll>),
    Option("AIM", kAimIdentifier, "Send the AIM identifier").Binary({0x50, 0x05, 0x20}, kOffIsTwo),
    Option("SANYO", kSanyoIdentifier, "Send a letter and the data length in two digits; UPC and EAN a letter alone"),
    Option("SI_RSE", kDataBarExpandedIdentifier, "DataBar Expanded: send ]e0").Binary({0x77, 0x01, 0x01}, kOffOn),
    Option("SI_RSL", kDataBarLimitedIdentifier, "DataBar Limited: send ]e0").Binary({0x77, 0x01, 0x02}, kOffOn),
    Option("SI_RS4", kDataBarOmniIdentifier, "DataBar omnidirectional: send ]e0").Binary({0x77, 0x01, 0x03}, kOffOn),
    Option("DECQTY", kSymbolsPerFrame, "Symbols per frame").Binary({0x4B}, kNumber),
    Option("DECSES", kDecodeSession, "Decode session (stored only)").Binary({0x4C}, kBinaryDecodeSessions),
    Option("SUBPIX", kSubPixel, "Sub pixel"),
    Option("SUBMLD", kSubModule, "Sub module"),
    Option("LOWC", kLowContrast, "Low contrast"),
    Option("LOWR", kLowResolution, "Low resolution"),
};
static_assert(std::ranges::all_of(kCommands, IsWellFormed));

}  // namespace

CommandRows FormatCommands() { return kCommands; }

}  // namespace kestro
