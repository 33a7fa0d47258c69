/*
 * Maps a result's symbology onto the identifiers that hosts expect: AIM codes, the user's own
 * characters, letters, numbers and packet type bytes. Nothing here keeps state; most answers come
 * from a constant table with a fallback for what it lacks. GS1-128 arrives as Code 128 with a
 * modifier, so where the two must differ, IsGs1128 overrides the table. UPC/EAN results are split
 * further by type and add-on.
 */
#include "output/packet/code_identifiers.h"

#include "output/packet/label_table.h"
#include "output/text_edits.h"
#include "settings/fields/linear.h"
#include "settings/fields/output_format.h"
#include "settings/fields/packet.h"
#include "settings/fields/upc_ean.h"

namespace kestro::output {
namespace {

using enum SymbologyCode;

constexpr uint8_t kUpcEanKind = 1;
constexpr uint8_t kCode39Kind = 2;  // also for every symbology without a kind of its own
constexpr uint8_t kInterleaved25Kind = 4;
constexpr uint8_t kGs1128Kind = 7;
constexpr FamilyByte kBasicKinds[] = {
    {UpcEan, kUpcEanKind}, {Codabar, 3}, {Interleaved25, kInterleaved25Kind}, {Code128, 5}, {Code93, 6}};
// Only PacketKind consults these. UsbPacketType and TrailerTypeCharacter know the basic kinds
// alone, so MaxiCode is 14 in the one but takes Code 39's 2 in a USB packet.
constexpr FamilyByte kFurtherKinds[] = {{Straight25, 8}, {DataBar, 9},      {DataBarLimited, 10}, {DataBarExpanded, 11},
                                        {Pdf417, 12},    {MicroPdf417, 13}, {MaxiCode, 14}};

// In a variant code the high nibble numbers the add-on.
uint8_t AddOnNibble(AddOn addOn) { return static_cast<uint8_t>(addOn) / id_char::kWithAddOn2 << 4; }

Bytes Aim(uint8_t codeCharacter, int modifierValue) {
  return {']', codeCharacter, static_cast<uint8_t>('0' + modifierValue)};
}

// For the symbologies whose modifier only the engine knows. Without one, it is that of a plain symbol.
Bytes AimFromEngine(uint8_t codeCharacter, const EditedResult& result, int plainModifier = 0) {
  // The low byte of variant holds the modifier as a character. Taking '0' off here and adding it
  // again in Aim restores it, letters included: 'A' becomes 17 and then 'A' again.
  const uint8_t modifier = result.source.variant & 0xFF;
  return Aim(codeCharacter, IsDigit(modifier) || IsUpper(modifier) ? modifier - '0' : plainModifier);
}

// UPC-A and UPC-E get ]X0, and only EAN-13 reports an add-on: ]E3 in place of ]E0, provided
// kAddOnKeepsIdentifier is set.
Bytes UpcEanAim(const SettingsProfile& profile, const EditedResult& result) {
  if (result.Type() == UpcEanType::Ean8) return Aim('E', 4);
  if (result.Type() != UpcEanType::Ean13) return Aim('X', 0);
  return Aim('E', result.addOn != AddOn::None && profile[kAddOnKeepsIdentifier] ? 3 : 0);
}

// The check digit gives 0, 1 or 3 and full ASCII adds 4, so a symbol that is checked without
// sending the digit has 3, or 7 with full ASCII.
int Code39AimModifier(const SettingsProfile& profile) {
  const int check = !profile[kCode39Check] ? 0 : profile[kCode39SendCheck] ? 1 : 3;
  return check + (profile[kCode39FullAscii] ? 4 : 0);
}

int Interleaved25AimModifier(const SettingsProfile& profile) {
  return !profile[kInterleaved25Check] ? 0 : profile[kInterleaved25SendCheck] ? 1 : 2;
}

// Modes below 2 give 4. From there the mode sets the base and an unsent check digit adds 2: mode 3
// gives 1 when the digit is sent and 3 when it is not.
int MsiAimModifier(const SettingsProfile& profile) {
  constexpr int kFirstCheckedMode = 2;
  if (profile[kMsiCheckMode] < kFirstCheckedMode) return 4;
  return profile[kMsiCheckMode] - kFirstCheckedMode + (profile[kMsiSendCheck] ? 0 : 2);
}

}  // namespace

// GS1-128 has to be settled before the switch, since its Code() is Code128 and would yield ]C0. A
// result without a symbology is labelled as Code 39.
Bytes AimIdentifier(const SettingsProfile& profile, const EditedResult& result) {
  if (result.IsGs1128()) return profile[kCouponCode] ? Bytes() : Aim('C', 1);  // the header then has it in any case
  // clang-format off
  switch (result.Code()) {
    case UpcEan:          return UpcEanAim(profile, result);
    case None:
    case Code39:          return Aim('A', Code39AimModifier(profile));
    case Codabar:         return Aim('F', 0);
    case Code93:          return Aim('G', 0);
    case Interleaved25:   return Aim('I', Interleaved25AimModifier(profile));
    case Code128:         return Aim('C', 0);
    case Msi:             return Aim('M', MsiAimModifier(profile));
    case Code11:          return Aim('H', profile[kCode11SendCheck] ? 0 : 2);
    case Pdf417:
    case MicroPdf417:     return AimFromEngine('L', result);
    case DataMatrix:      return AimFromEngine('d', result, 1);
    case Aztec:           return AimFromEngine('z', result);
    case QrCode:          return AimFromEngine('Q', result, 1);
    case MaxiCode:        return AimFromEngine('U', result);
    case CodablockA:      return AimFromEngine('O', result, 6);
    case CodablockF:      return AimFromEngine('O', result, 4);
    case DataBar:
    case DataBarExpanded:
    case DataBarLimited:  return WantsDataBarIdentifier(profile, result) ? Aim('e', 0) : Bytes();
    default:              return Aim('X', 0);
  }
  // clang-format on
}

bool WantsDataBarIdentifier(const SettingsProfile& profile, const EditedResult& result) {
  return (result.Is(DataBar) && profile[kDataBarOmniIdentifier]) ||
         (result.Is(DataBarLimited) && profile[kDataBarLimitedIdentifier]) ||
         (result.Is(DataBarExpanded) && profile[kDataBarExpandedIdentifier]);
}

// UPC/EAN goes by type, so an add-on counted into idChar does not matter. The others go by idChar:
// one that kSlots lacks takes the shared slot if it lies above kTrioptic, else that of Code 39.
uint8_t ConfiguredCodeId(const SettingsProfile& profile, const EditedResult& result) {
  static constexpr UpcEanLabels<int> kUpcEanSlots{.upcA = 0, .upcE = 1, .ean8 = 2, .ean13 = 3};
  constexpr int kCode39Slot = 4;
  constexpr int kSharedSlot = 18;  // DataBar, and everything that is not linear
  static constexpr Label<uint8_t, int> kSlots[] = {
      {id_char::kCode128, 5},        {id_char::kTelepen, 6},      {id_char::kCode93, 7},
      {id_char::kCode11, 8},         {id_char::kMsi, 9},          {id_char::kCodabar, 10},
      {id_char::kInterleaved25, 11}, {id_char::kMatrix25, 12},    {id_char::kShortIata25, 13},
      {id_char::kLongIata25, 13},    {id_char::kOtherLinear, 14}, {id_char::kStraight25, 15},
      {id_char::kTrioptic, 16}};

  if (result.Is(UpcEan)) return profile[kCodeIdCharacters[kUpcEanSlots[result.Type()]]];
  const int slot = LookUp(kSlots, result.idChar, result.idChar > id_char::kTrioptic ? kSharedSlot : kCode39Slot);
  return profile[kCodeIdCharacters[slot]];
}

// A UPC/EAN result that is not shown by type, or whose idChar has reached kWithLinkedPart, finds
// no entry in kOthers and ends as "M", as Code 39 does.
std::string_view SymbologyLetterPrefix(const SettingsProfile& profile, const EditedResult& result) {
  static constexpr UpcEanTexts kUpcEan{.upcA = "A0", .upcE = "C", .ean8 = "B", .ean13 = "A"};
  static constexpr FamilyText kOthers[] = {
      {Codabar, "N"},     {Interleaved25, "I"}, {Code128, "K"},        {Code93, "L"},          {Msi, "O"},
      {Straight25, "H"},  {DataBar, "E"},       {DataBarLimited, "E"}, {DataBarExpanded, "E"}, {Pdf417, "Q"},
      {MicroPdf417, "Q"}, {MaxiCode, "T"}};

  if (result.ShowsUpcEanType(profile) && result.idChar < id_char::kWithLinkedPart) return kUpcEan[result.Type()];
  return result.IsGs1128() ? "P" : LookUp(kOthers, result.Code(), "M");
}

uint8_t HidPosSymbologyId(uint8_t symbologyLetter) {
  static constexpr Label<uint8_t, uint8_t> kNumbers[] = {
      {'<', 0x20}, {'=', 0x15}, {'?', 0x73}, {'D', 0x0A}, {'E', 0x09}, {'H', 0xB7}, {'Q', 0x72},
      {'R', 0x1A}, {'T', 0x5A}, {'a', 0x02}, {'b', 0x01}, {'c', 0x08}, {'d', 0x0B}, {'e', 0x06},
      {'f', 0x04}, {'g', 0x0E}, {'i', 0x07}, {'j', 0x03}, {'m', 0x39}, {'r', 0x11}, {'s', 0x1C},
      {'w', 0x1B}, {'x', 0x25}, {'y', 0x30}, {'z', 0x2D}, {'{', 0x31}, {'}', 0x32}};
  return LookUp(kNumbers, symbologyLetter, 0);
}

// The lookups are nested: basic kinds first, then the further ones, then Code 39's 2. The reduced
// set leaves only 1, 2 and 4, so GS1-128 goes from 7 to 2.
uint8_t PacketKind(const SettingsProfile& profile, const EditedResult& result) {
  const uint8_t further = LookUp(kFurtherKinds, result.Code(), kCode39Kind);
  const uint8_t kind = result.IsGs1128() ? kGs1128Kind : LookUp(kBasicKinds, result.Code(), further);
  const bool reduced = profile[kPacketKindsReduced] && kind != kUpcEanKind && kind != kInterleaved25Kind;
  return reduced ? kCode39Kind : kind;
}

// The low nibble is the type and the high one the add-on: UPC-A with two extra digits is 3 + 0x10
// = 0x13. No type is numbered 0, so 0 can stand for other symbologies.
uint8_t UpcVariantCode(const EditedResult& result) {
  static constexpr UpcEanLabels<uint8_t> kVariants{.upcA = 3, .upcE = 1, .ean8 = 2, .ean13 = 4};
  return result.Is(UpcEan) ? kVariants[result.Type()] + AddOnNibble(result.addOn) : 0;
}

// For UPC/EAN the variant code: the identifier of a record with an add-on counts it already.
Bytes UsbPacketType(const EditedResult& result) {
  const uint8_t second = result.Is(UpcEan) ? UpcVariantCode(result) : result.TotalLengthByte();
  return {LookUp(kBasicKinds, result.Code(), kCode39Kind), second};
}

// Counting up from the space gives printable characters, such as '!' for UPC/EAN and '"' for Code
// 39. GS1-128 is not set apart here and gets the '%' of Code 128.
uint8_t TrailerTypeCharacter(const EditedResult& result) {
  constexpr uint8_t kOtherKind = 7;
  const bool countsAsCode39 = result.Is(Code39) || result.Is(None);
  return ' ' + LookUp(kBasicKinds, result.Code(), countsAsCode39 ? kCode39Kind : kOtherKind);
}

}  // namespace kestro::output
