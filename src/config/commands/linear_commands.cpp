// The commands for the linear symbologies.

#include "config/commands/table.h"
#include "settings/fields/linear.h"
#include "settings/fields/output_format.h"
#include "settings/fields/reserved.h"
#include "settings/fields/upc_ean.h"

namespace kestro {
namespace {

constexpr ValuePair kOnAtOneOrTwo[] = {{kBinaryZero, 0}, {1, 1}, {2, 1}};
constexpr ValuePair kOnOff[] = {{kBinaryZero, 1}, {1, 0}};
constexpr ValuePair kBinaryUpcAPreambles[] = {{kBinaryZero, 0}, {1, 1}, {2, 3}};
constexpr Setting kCodabarPreset[] = {{kCodabarEnabled, 1},     {kCodabarStripStartStop, 1}, {kCodabarCheck, 0},
                                      {kCodabarStripCheck, 0},  {kCodabarConcatenate, 0},    {kCodabarClsi, 1},
                                      {kReservedCodabarBit, 1}, {kCodabarMinLength, 4},      {kCodabarMaxLength, 60}};
constexpr Setting kCode39Preset[] = {{kCode39Enabled, 1},   {kCode39SendStartStop, 0}, {kCode39Check, 0},
                                     {kCode39SendCheck, 0}, {kCode39Append, 0},        {kCode39FullAscii, 0},
                                     {kCode39MinLength, 0}, {kCode39MaxLength, 48},    {kCode39QuietZone, 0}};
constexpr Setting kInterleaved25Preset[] = {
    {kInterleaved25Enabled, 1}, {kInterleaved25Check, 0}, {kInterleaved25SendCheck, 0}, {kInterleaved25QuietZone, 0}};
constexpr Setting kNec25Preset[] = {{kNec25Enabled, 0}, {kNec25CheckMode, 0}};
constexpr Setting kCode93Preset[] = {
    {kCode93Enabled, 1}, {kCode93Append, 0}, {kCode93MinLength, 0}, {kCode93MaxLength, 80}};
constexpr Setting kIata25Preset[] = {{kIata25Enabled, 1}};
constexpr Setting kCode11Preset[] = {{kCode11Enabled, 0},
                                     {kCode11CheckCountHighBit, 1},
                                     {kCode11SendCheck, 0},
                                     {kCode11MinLength, 4},
                                     {kCode11MaxLength, 80}};
constexpr Setting kCode128Preset[] = {{kCode11Enabled, 1},       {kCode128Append, 0},       {kCode128StripHighBit, 0},
                                      {kIsbtEnabled, 0},         {kCode128MinLength, 0},    {kCode128MaxLength, 80},
                                      {kCode128ShortMargin1, 0}, {kCode128ShortMargin2, 0}, {kCode128StripHighBit, 0}};
constexpr Setting kTelepenPreset[] = {{kTelepenEnabled, 0}, {kTelepenOriginalOutput, 1}};
constexpr Setting kUpcAPreset[] = {{kUpcAEnabled, 1},       {kUpcASendCheck, 1}, {kUpcANumberSystem, 1},
                                   {kUpcAAddOn2, 0},        {kUpcAAddOn5, 0},    {kUpcAAddOnRequired, 0},
                                   {kUpcAAddOnSeparator, 1}};
constexpr Setting kCouponPreset[] = {{kReservedCouponBit, 0}, {kCouponRequired, 0}};
constexpr Setting kUpcEPreset[] = {{kUpcEEnabled, 1},   {kUpcE1Enabled, 0},         {kUpcEExpand, 0},
                                   {kUpcESendCheck, 1}, {kUpcESendNumberSystem, 1}, {kUpcEAddOn2, 0},
                                   {kUpcEAddOn5, 0},    {kUpcEAddOnRequired, 0},    {kUpcEAddOnSeparator, 1},
                                   {kUpcShortMargin, 0}};
constexpr Setting kEan13Preset[] = {
    {kEan13Enabled, 1},        {kEan13SendCheck, 1}, {kEan13AddOn2, 0},   {kEan13AddOn5, 0}, {kEan13AddOnRequired, 0},
    {kEan13AddOnSeparator, 0}, {kIssnEnabled, 0},    {kIssnSendCheck, 1}, {kIsbnEnabled, 0}, {kIsbnDigits, 1}};
constexpr Setting kEan8Preset[] = {{kEan8Enabled, 1}, {kEan8SendCheck, 1},     {kEan8AddOn2, 0},
                                   {kEan8AddOn5, 0},  {kEan8AddOnRequired, 0}, {kEan8AddOnSeparator, 1},
                                   {kEan8AsEan13, 0}};
constexpr Setting kMsiPreset[] = {
    {kMsiEnabled, 0}, {kMsiCheckMode, 0}, {kMsiSendCheck, 0}, {kMsiMinLength, 4}, {kMsiMaxLength, 48}};
constexpr Setting kDataBarPreset[] = {{kDataBarOmniEnabled, 0}, {kReservedDataBarBit, 0}, {kDataBarExpandedEnabled, 0},
                                      {kUpcASendCheck, 0},      {kDataBarMinLength, 4},   {kDataBarMaxLength, 8}};

constexpr ConfigCommand kCommands[] = {
    Action("CR00", "Codabar preset").Writes(kCodabarPreset),
    Option("CRON", kCodabarEnabled, "Codabar on").Binary({0x40, 0x14}, kOffOn),
    Option("CRTS", kCodabarStripStartStop, "Codabar: remove start and stop").Binary({0x50, 0x20, 0x37}, kOffOn),
    Option("CRCK", kCodabarCheck, "Codabar: verify the check character"),
    Option("CRTC", kCodabarStripCheck, "Codabar: remove the check character"),
    Option("CRCO", kCodabarConcatenate, "Codabar: concatenate"),
    Option("CRCL", kCodabarClsi, "Codabar: CLSI grouping").Binary({0x50, 0x20, 0x36}, kOffOn),
    Option("CRMIN", kCodabarMinLength, "Codabar: shortest length").Binary({0x50, 0x00, 0x18}, kNumber),
    Option("CRMAX", kCodabarMaxLength, "Codabar: longest length").Binary({0x50, 0x00, 0x19}, kNumber),
    Action("3900", "Code 39 preset").Writes(kCode39Preset),
    Option("39ON", kCode39Enabled, "Code 39 on").Binary({0x40, 0x0B}, kOffOn),
    Option("39TS", kCode39SendStartStop, "Code 39: send start and stop"),
    Option("39CK", kCode39Check, "Code 39: verify the check character").Binary({0x50, 0x20, 0x30}, kOffOn),
    Option("39TC", kCode39SendCheck, "Code 39: send the check character").Binary({0x50, 0x20, 0x2B}, kOffOn),
    Option("39A0", kCode39Append, "Code 39: append"),
    Option("39FA", kCode39FullAscii, "Code 39: full ASCII").Binary({0x50, 0x20, 0x11}, kOffOn),
    Option("39MIN", kCode39MinLength, "Code 39: shortest length").Binary({0x50, 0x00, 0x12}, kNumber),
    Option("39MAX", kCode39MaxLength, "Code 39: longest length").Binary({0x50, 0x00, 0x13}, kNumber),
    Option("39QZ", kCode39QuietZone, "Code 39: quiet zone").Binary({0x50, 0x09, 0x39}, kNumber),
    Option("39MS", kCode39Security, "Code 39: security"),
    Option("32ON", kCode32Enabled, "Code 32 on").Binary({0x40, 0x31}, kOffOn),
    Option("32PA", kCode32PrefixA, "Code 32: send a leading A").Binary({0x50, 0x01, 0x67}, kOffOn),
    Action("I500", "Interleaved 2 of 5 preset").Writes(kInterleaved25Preset),
    Option("I5ON", kInterleaved25Enabled, "Interleaved 2 of 5 on").Binary({0x40, 0x0F}, kOffOn),
    Option("I5CC", kInterleaved25Check, "Interleaved 2 of 5: verify the check character")
        .Binary({0x50, 0x20, 0x31}, kOnAtOneOrTwo),
    Option("I5TC", kInterleaved25SendCheck, "Interleaved 2 of 5: send the check character")
        .Binary({0x50, 0x20, 0x2C}, kOffOn),
    Option("I5QZ", kInterleaved25QuietZone, "Interleaved 2 of 5: quiet zone").Binary({0x50, 0x09, 0x3A}, kOffOn),
    Option("I5MIN", kInterleaved25MinLength, "Interleaved 2 of 5: shortest length").Binary({0x50, 0x00, 0x16}, kNumber),
    Option("I5MAX", kInterleaved25MaxLength, "Interleaved 2 of 5: longest length").Binary({0x50, 0x00, 0x17}, kNumber),
    Option("I5EAN", kInterleaved25AsEan13, "Interleaved 2 of 5: send as EAN-13").Binary({0x40, 0x32}, kOffOn),
    Action("N500", "NEC 2 of 5 preset").Writes(kNec25Preset),
    Option("N5ON", kNec25Enabled, "NEC 2 of 5 on").Binary({0x40, 0x12}, kOffOn),
    Option("N5TC", kNec25CheckMode, "NEC 2 of 5: check mode"),
    Action("9300", "Code 93 preset").Writes(kCode93Preset),
    Option("93ON", kCode93Enabled, "Code 93 on").Binary({0x40, 0x0D}, kOffOn),
    Option("93AP", kCode93Append, "Code 93: append"),
    Option("93MIN", kCode93MinLength, "Code 93: shortest length").Binary({0x50, 0x00, 0x1A}),
    Option("93MAX", kCode93MaxLength, "Code 93: longest length").Binary({0x50, 0x00, 0x1B}),
    Option("D25ON", kStraight25Enabled, "Straight 2 of 5 on").Binary({0x40, 0x41}, kOffOn),
    Action("A500", "IATA 2 of 5 preset").Writes(kIata25Preset),
    Option("A5ON", kIata25Enabled, "IATA 2 of 5 on").Binary({0x40, 0x10}, kOffOn),
    Option("A5RC", "Accepted, without effect"),
    Option("M5ON", kMatrix25Enabled, "Matrix 2 of 5 on").Binary({0x40, 0x13}, kOffOn),
    Option("M5CD", kMatrix25Check, "Matrix 2 of 5: verify the check character").Binary({0x50, 0x04, 0x6E}, kOffOn),
    Option("M5TC", kMatrix25SendCheck, "Matrix 2 of 5: send the check character").Binary({0x50, 0x04, 0x6F}, kOffOn),
    Action("1100", "Code 11 preset").Writes(kCode11Preset),
    Option("11ON", kCode11Enabled, "Code 11 on").Binary({0x40, 0x0E}, kOffOn),
    Option("11CK", kCode11CheckCount, "Code 11: check count").Binary({0x50, 0x20, 0x34}, kOffOn),
    Option("11TS", kCode11SendCheck, "Code 11: send the check character").Binary({0x50, 0x20, 0x2F}, kOffOn),
    Option("11MIN", kCode11MinLength, "Code 11: shortest length").Binary({0x50, 0x00, 0x1C}, kNumber),
    Option("11MAX", kCode11MaxLength, "Code 11: longest length").Binary({0x50, 0x00, 0x1D}, kNumber),
    Action("C800", "Code 128 preset; also turns Code 11 on").Writes(kCode128Preset),
    Option("C8ON", kCode128Enabled, "Code 128 on").Binary({0x40, 0x08}, kOffOn),
    Option("C8AP", "Accepted, without effect"),
    Option("C8F4", kCode128StripHighBit, "Code 128: strip high bit").Binary({0x50, 0x09, 0x66}, kOnOff),
    Option("ISBT", kIsbtEnabled, "ISBT 128 on").Binary({0x40, 0x0A}, kOffOn),
    Option("ISBT1", kIsbtUserPairEnabled, "ISBT 128: join the user pair").Binary({0x50, 0x04, 0x42}, kOffOn),
    Option("C8MIN", kCode128MinLength, "Code 128: shortest length").Binary({0x50, 0x01, 0x51}, kNumber),
    Option("C8MAX", kCode128MaxLength, "Code 128: longest length").Binary({0x50, 0x01, 0x52}, kNumber),
    Option("C8SM1", kCode128ShortMargin1, "Code 128: short margin 1").Binary({0x50, 0x09, 0x38}, kOffOn),
    Option("C8SM2", kCode128ShortMargin2, "Code 128: short margin 2").Binary({0x50, 0x09, 0x38}, kOffOn),
    Option("C8FNC", kCode128StripHighBit, "Code 128: strip high bit").Binary({0x50, 0x09, 0x66}, kOffOn),
    Option("G8ON", kGs1128Enabled, "GS1-128 on").Binary({0x40, 0x09}, kOffOn),
    Option("UCEN", kGs1Emulation, "GS1 emulation").Binary({0x50, 0x03, 0x2B}, kOffOn),
    Action("TP00", "Telepen preset").Writes(kTelepenPreset),
    Option("TPON", kTelepenEnabled, "Telepen on").Binary({0x40, 0x40}, kOffOn),
    Option("TPOU", kTelepenOriginalOutput, "Telepen: original output"),
    Action("UA00", "UPC-A preset").Writes(kUpcAPreset),
    Option("UAON", kUpcAEnabled, "UPC-A on").Binary({0x40, 0x01}, kOffOn),
    Option("UATC", kUpcASendCheck, "UPC-A: send the check character").Binary({0x50, 0x20, 0x28}, kOffOn),
    Option("UANS", kUpcANumberSystem, "UPC-A: number system"),
    Option("UATN", kUpcAPreamble, "UPC-A: 0 no number system, 1 send it, 3 also a leading 0")
        .Binary({0x50, 0x20, 0x22}, kBinaryUpcAPreambles),
    Option("UAC2", kUpcAAddOn2, "UPC-A: 2-digit add-ons").Binary({0x50, 0x10, 0x01}, kOffOn),
    Option("UAC5", kUpcAAddOn5, "UPC-A: 5-digit add-ons").Binary({0x50, 0x10, 0x02}, kOffOn),
    Option("UASR", kUpcAAddOnRequired, "UPC-A: an add-on is required").Binary({0x50, 0x10, 0x03}, kOffOn),
    Option("UAAS", kUpcAAddOnSeparator, "UPC-A: separate the add-on"),
    Action("UC00", "Coupon preset").Writes(kCouponPreset),
    Option("UCON", kCouponCode, "Coupon code").Binary({0x40, 0x47}, kNumber),
    Option("UCRQ", kCouponRequired, "Coupon required").Binary({0x40, 0x47}, kNumber),
    Action("UE00", "UPC-E preset").Writes(kUpcEPreset),
    Option("UEON", kUpcEEnabled, "UPC-E on").Binary({0x40, 0x02}, kOffOn),
    Option("U1ON", kUpcE1Enabled, "UPC-E1 on").Binary({0x40, 0x03}, kOffOn),
    Option("UEEP", kUpcEExpand, "UPC-E: send as UPC-A").Binary({0x40, 0x2C}, kOffOn),
    Option("UETC", kUpcESendCheck, "UPC-E: send the check character").Binary({0x50, 0x20, 0x29}, kOffOn),
    Option("UETN", kUpcESendNumberSystem, "UPC-E: send number system").Binary({0x50, 0x20, 0x23}, kOnAtOneOrTwo),
    Option("UETH", kUpcELeadingZero, "UPC-E: leading zero").Binary({0x50, 0x20, 0x23}, kOnAtTwo),
    Option("UETN1", kUpcESendNumberSystem, "UPC-E: send number system").Binary({0x50, 0x20, 0x24}, kOnAtOneOrTwo),
    Option("UETH1", kUpcELeadingZero, "UPC-E: leading zero").Binary({0x50, 0x20, 0x24}, kOnAtTwo),
    Option("UEC2", kUpcEAddOn2, "UPC-E: 2-digit add-ons").Binary({0x50, 0x10, 0x04}, kOffOn),
    Option("UEC5", kUpcEAddOn5, "UPC-E: 5-digit add-ons").Binary({0x50, 0x10, 0x05}, kOffOn),
    Option("UESR", kUpcEAddOnRequired, "UPC-E: an add-on is required").Binary({0x50, 0x10, 0x06}, kOffOn),
    Option("UEAS", kUpcEAddOnSeparator, "UPC-E: separate the add-on"),
    Option("UESM", kUpcShortMargin, "UPC: short margin").Binary({0x50, 0x0A, 0x09}, kOffOn),
    Action("E300", "EAN-13 preset").Writes(kEan13Preset),
    Option("E3ON", kEan13Enabled, "EAN-13 on").Binary({0x40, 0x05}, kOffOn),
    Option("E3TC", kEan13SendCheck, "EAN-13: send the check character"),
    Option("E3C2", kEan13AddOn2, "EAN-13: 2-digit add-ons").Binary({0x50, 0x10, 0x07}, kOffOn),
    Option("E3C5", kEan13AddOn5, "EAN-13: 5-digit add-ons").Binary({0x50, 0x10, 0x08}, kOffOn),
    Option("E3SR", kEan13AddOnRequired, "EAN-13: an add-on is required").Binary({0x50, 0x10, 0x09}, kOffOn),
    Option("E3AS", kEan13AddOnSeparator, "EAN-13: separate the add-on"),
    Option("ISON", kIssnEnabled, "ISSN on").Binary({0x40, 0x07}, kOffOn),
    Option("ISTS", kIssnSendCheck, "ISSN: send the check character").Binary({0x40, 0x07}, kOffOn),
    Option("IBON", kIsbnEnabled, "ISBN on").Binary({0x40, 0x06}, kOffOn),
    Option("IBDG", kIsbnDigits, "ISBN: digits (stored only)").Binary({0x50, 0x04, 0x40}, kOffOn),
    Action("E800", "EAN-8 preset").Writes(kEan8Preset),
    Option("E8ON", kEan8Enabled, "EAN-8 on").Binary({0x40, 0x04}, kOffOn),
    Option("E8TC", kEan8SendCheck, "EAN-8: send the check character"),
    Option("E8C2", kEan8AddOn2, "EAN-8: 2-digit add-ons").Binary({0x50, 0x10, 0x0A}, kOffOn),
    Option("E8C5", kEan8AddOn5, "EAN-8: 5-digit add-ons").Binary({0x50, 0x10, 0x0B}, kOffOn),
    Option("E8SR", kEan8AddOnRequired, "EAN-8: an add-on is required").Binary({0x50, 0x10, 0x0C}, kOffOn),
    Option("E8AS", kEan8AddOnSeparator, "EAN-8: separate the add-on"),
    Option("E813", kEan8AsEan13, "EAN-8: send as EAN-13").Binary({0x40, 0x2E}, kOffOn),
    Option("99ON", kCoupon99, "Coupon 99"),
    Action("MP00", "MSI preset").Writes(kMsiPreset),
    Option("MPON", kMsiEnabled, "MSI on").Binary({0x40, 0x15}, kOffOn),
    Option("MPCK", kMsiCheckMode, "MSI: check mode").Binary({0x50, 0x20, 0x32}, kOffOn),
    Option("MPTC", kMsiSendCheck, "MSI: send the check character").Binary({0x50, 0x20, 0x2E}, kOffOn),
    Option("MPMIN", kMsiMinLength, "MSI: shortest length").Binary({0x50, 0x00, 0x1E}, kNumber),
    Option("MPMAX", kMsiMaxLength, "MSI: longest length").Binary({0x50, 0x00, 0x1F}, kNumber),
    Action("G100", "GS1 DataBar preset; also clears UATC").Writes(kDataBarPreset),
    Option("RSSON", kDataBarOmniEnabled, "DataBar omnidirectional on").Binary({0x40, 0x1E}, kOffOn),
    Option("RSSLON", kDataBarLimitedEnabled, "DataBar Limited on").Binary({0x40, 0x1F}, kOffOn),
    Option("RSSEON", kDataBarExpandedEnabled, "DataBar Expanded on").Binary({0x40, 0x20}, kOffOn),
    Option("RSS2UE", kDataBarAsUpcEan, "DataBar: send as UPC or EAN").Binary({0x40, 0x33}, kOffOn),
    Option("RSSLCD", kDataBarLimitedStripCheck, "DataBar Limited: remove the check character"),
    Option("RSSCD", kDataBarOmniStripCheck, "DataBar omnidirectional: remove the check character"),
    Option("RSSMIN", kDataBarMinLength, "DataBar: shortest length").Binary({0x50, 0x0A, 0x76}, kNumber),
    Option("RSSMAX", kDataBarMaxLength, "DataBar: longest length").Binary({0x50, 0x0A, 0x77}, kNumber),
    Option("TION", kTriopticEnabled, "Trioptic on").Binary({0x40, 0x0C}, kOffOn),
};
static_assert(std::ranges::all_of(kCommands, IsWellFormed));

}  // namespace

CommandRows LinearCommands() { return kCommands; }

}  // namespace kestro
