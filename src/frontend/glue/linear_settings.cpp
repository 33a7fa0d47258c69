// The settings of the linear symbologies. The engines always send check digits, and never Code 39's start and stop:
// the output edits those, once, whichever engine read the symbol.
#include <algorithm>

#include "frontend/glue/apply_settings.h"
#include "frontend/glue/setting_table.h"
#include "settings/fields/linear.h"
#include "settings/fields/output_format.h"
#include "settings/fields/postal_ocr.h"
#include "settings/fields/symbol_rules.h"
#include "settings/fields/two_dimensional.h"
#include "settings/fields/upc_ean.h"

namespace kestro::setting_table {
namespace {

using enum SdPropertyId;

constexpr int Value(auto mode) { return static_cast<int>(mode); }

template <Field kVerify, Field kSend>
int CheckSentIf(const SettingsProfile& profile) {
  if (profile[kVerify] == 0) return Value(CheckMode::None);
  return Value(profile[kSend] != 0 ? CheckMode::VerifyAndSend : CheckMode::VerifyAndStrip);
}

int CodabarCheckMode(const SettingsProfile& profile) {
  if (profile[kCodabarCheck] == 0) return Value(CheckMode::None);
  return Value(profile[kCodabarStripCheck] != 0 ? CheckMode::VerifyAndStrip : CheckMode::VerifyAndSend);
}

int Nec25CheckMode(const SettingsProfile& profile) {
  constexpr CheckMode kModes[] = {CheckMode::None, CheckMode::VerifyAndStrip, CheckMode::VerifyAndSend,
                                  CheckMode::None};
  return Value(kModes[profile[kNec25CheckMode]]);
}

int Code11CheckKnown(const SettingsProfile& profile) {
  return profile[kCode11Enabled] != 0 && profile[kCode11CheckCount] <= 2;
}

int Code11Checks(const SettingsProfile& profile) {
  using enum Code11CheckMode;
  const bool sent = profile[kCode11SendCheck] != 0;
  if (profile[kCode11CheckCount] == 2) return Value(sent ? TwoSent : TwoStripped);
  return Value(sent || profile[kCode11CheckCount] == 0 ? OneSent : OneStripped);
}

int MsiChecks(const SettingsProfile& profile) {
  using enum MsiCheckMode;
  const bool sent = profile[kMsiSendCheck] != 0;
  if (profile[kMsiCheckMode] == 1) return Value(sent ? OneSent : OneStripped);
  if (profile[kMsiCheckMode] == 2) return Value(sent ? TwoSent : TwoStripped);
  return Value(None);
}

int Code128ShortMargin(const SettingsProfile& profile) {
  return profile[kCode128ShortMargin2] != 0 ? 2 : profile[kCode128ShortMargin1];
}

int MarksCoupons(const SettingsProfile& profile) {
  return profile[kCouponMarker] != 0 && profile.Any({kCouponMode, kNumberSystem5Coupon, kCoupon99});
}

int CompositesOn(const SettingsProfile& profile) {
  return profile.Any({kCompositeGs1128, kCompositeUpcEan, kCompositeDataBar}) && AllOf<kTlc39A, kTlc39B>(profile) == 0;
}

template <Field kKind>
int CompositeOn(const SettingsProfile& profile) {
  return CompositesOn(profile) != 0 && profile[kKind] != 0;
}

constexpr Row kLinear[] = {
    Enable(UpcAEnable, kUpcAEnabled),
    Always(UpcAFromEan13, 1),
    Always(TuneUpcShortMargin, kUpcShortMargin),
    Detail(UpcASendNumberSystem, kUpcANumberSystem),
    Always(UpcASendCheck, 1),
    Detail(TuneUpc, 1),
    Detail(UpcAAddOn2, kUpcAAddOn2),
    Detail(UpcAAddOn5, kUpcAAddOn5),
    Detail(UpcAAddOnRequired, kUpcAAddOnRequired),
    Detail(UpcAAddOnSeparator, kUpcAAddOnSeparator),

    Enable(UpcEEnable, kUpcEEnabled),
    Always(UpcE1Enable, kUpcE1Enabled),
    Always(UpcESendCheck, 1),
    Always(UpcESendNumberSystem, 1),
    Detail(UpcEExpand, kUpcEExpand),
    Detail(UpcEAddOn2, kUpcEAddOn2),
    Detail(UpcEAddOn5, kUpcEAddOn5),
    Detail(UpcEAddOnRequired, kUpcEAddOnRequired),
    Detail(UpcEAddOnSeparator, kUpcEAddOnSeparator),

    Enable(Ean8Enable, kEan8Enabled),
    Always(Ean8SendCheck, 1),
    Detail(Ean8AddOn2, kEan8AddOn2),
    Detail(Ean8AddOn5, kEan8AddOn5),
    Detail(Ean8AddOnRequired, kEan8AddOnRequired),
    Detail(Ean8AddOnSeparator, kEan8AddOnSeparator),
    Detail(Ean8ToEan13, kEan8AsEan13),

    Enable(Ean13Enable, kEan13Enabled),
    Always(Ean13SendCheck, 1),
    Detail(Ean13AddOn2, kEan13AddOn2),
    Detail(Ean13AddOn5, kEan13AddOn5),
    Detail(Ean13AddOnRequired, kEan13AddOnRequired),
    Detail(Ean13AddOnSeparator, kEan13AddOnSeparator),
    Detail(Ean13ToIsbn, kIsbnEnabled),

    // Setting codes are Code 128, so the engines always read it.
    Always(Code128Enable, 3),
    Always(TuneCode128, 1),
    Always(TuneCode128Bounds, 1),
    Always(Code128Append, kCode128Append),
    Always(Code128MinLength, kCode128MinLength),
    Always(Code128MaxLength, {kCode128MaxLength, 80}),
    Always(IsbtEnable, kIsbtEnabled),
    Always(Code128Fnc1Substitute, ascii::kGs),
    Always(Code128KeepFunctionChars, 0),
    Always(TuneCode128ShortMargin, Code128ShortMargin),

    Always(FastCode128Enable, 1),
    Always(FastGs1128Enable, 1),
    Always(Gs1128Enable, kGs1128Enabled),
    Always(Gs1128MinLength, 0),
    Always(Gs1128MaxLength, 500),
    Always(FastCode128FamilyEnable, Not<kGs1Parenthesised>),

    When(MarksCoupons),
    Detail(TuneCouponMarker, 16),

    Always(TriopticEnable, kTriopticEnabled),
    Always(TuneTrioptic, 1),
    Always(Code32Enable, kCode32Enabled),

    Enable(Code39Enable, kCode39Enabled),
    Detail(Code39Append, kCode39Append),
    Always(Code39SendStartStop, 0),
    Detail(Code39FullAscii, kCode39FullAscii),
    Detail(Code39MinLength, kCode39MinLength),
    Detail(Code39MaxLength, {kCode39MaxLength, 48}),
    Detail(TuneCode39ShortMargin, Not<kCode39QuietZone>),
    Detail(TuneCode39, 1),
    Detail(TuneCode39Bounds, 1),
    Detail(TuneCode39Security, kCode39Security),
    Detail(Code39Check, CheckSentIf<kCode39Check, kCode39SendCheck>),
    Always(Tlc39Enable, kTlc39A),

    Enable(Code93Enable, kCode93Enabled),
    Detail(Code93Append, kCode93Append),
    Detail(Code93MinLength, kCode93MinLength),
    Detail(Code93MaxLength, {kCode93MaxLength, 90}),
    Detail(TuneCode93ShortMargin, 1),
    Detail(TuneCode93, 0),

    Enable(Interleaved25Enable, kInterleaved25Enabled),
    Detail(Interleaved25Check, CheckSentIf<kInterleaved25Check, kInterleaved25SendCheck>),
    Detail(Interleaved25MinLength, kInterleaved25MinLength),
    Detail(Interleaved25MaxLength, {kInterleaved25MaxLength, 80}),
    Detail(TuneInterleaved25ShortMargin, Not<kInterleaved25QuietZone>),
    Detail(TuneInterleaved25, 1),

    Enable(Nec25Enable, kNec25Enabled),
    Detail(Nec25MinLength, 2),
    Detail(Nec25MaxLength, 80),
    Detail(Nec25Check, Nec25CheckMode),
    Detail(TuneNec25, 0),

    Enable(Straight25Enable, kStraight25Enabled),
    Detail(Straight25MinLength, 4),
    Detail(Straight25MaxLength, 48),
    Detail(TuneStraight25, 0),

    Enable(Iata25Enable, kIata25Enabled),
    Detail(Iata25MinLength, 4),
    Detail(Iata25MaxLength, 48),
    Detail(TuneIata25, 0),

    Enable(Matrix25Enable, kMatrix25Enabled),
    Detail(Matrix25MinLength, 4),
    Detail(Matrix25MaxLength, 80),
    Detail(TuneMatrix25, 0),
    Detail(Matrix25Check, Bits<kMatrix25SendCheck, kMatrix25Check>),

    Enable(Code11Enable, kCode11Enabled),
    Detail(Code11MinLength, kCode11MinLength),
    Detail(Code11MaxLength, {kCode11MaxLength, 80}),
    Detail(TuneCode11, 1),
    When(Code11CheckKnown),
    Detail(Code11Check, Code11Checks),

    Always(TuneCodablockALink, AllOf<kCodablockAEnabled, kCode39Enabled>),
    Always(TuneCodablockFLink, AllOf<kCodablockFEnabled, kCode128Enabled>),
    Enable(CodablockAEnable, kCodablockAEnabled),
    Detail(CodablockAMinLength, 1),
    Detail(CodablockAMaxLength, 600),
    Enable(CodablockFEnable, kCodablockFEnabled),
    Detail(CodablockFMinLength, 1),
    Detail(CodablockFMaxLength, 2048),

    Enable(TelepenEnable, kTelepenEnabled),
    Detail(TelepenOriginalOutput, kTelepenOriginalOutput),
    Detail(TelepenMinLength, 1),
    Detail(TelepenMaxLength, 60),

    Enable(MsiEnable, kMsiEnabled),
    Detail(MsiMinLength, kMsiMinLength),
    Detail(MsiMaxLength, kMsiMaxLength),
    Detail(MsiCheck, Value(MsiCheckMode::OneStripped)),  // Corvexa's Plessey keeps this when MSI has two checks
    Detail(MsiCheck, MsiChecks),

    Enable(CodabarEnable, kCodabarEnabled),
    Detail(CodabarSendStartStop, 1),
    Detail(CodabarPairing, kCodabarConcatenate),
    Detail(CodabarMinLength, kCodabarMinLength),
    Detail(CodabarMaxLength, {kCodabarMaxLength, 60}),
    Detail(TuneCodabarShortMargin, 1),
    Detail(TuneCodabar, 1),
    Detail(CodabarCheck, CodabarCheckMode),

    Always(DataBarOmniEnable, kDataBarOmniEnabled),
    Always(DataBarLimitedEnable, kDataBarLimitedEnabled),
    When(AnyOf<kDataBarOmniEnabled, kDataBarLimitedEnabled>),
    Detail(DataBarMinLength, kDataBarMinLength),
    Detail(DataBarMaxLength, {kDataBarMaxLength, 1024}),
    Enable(DataBarExpandedEnable, kDataBarExpandedEnabled),
    Detail(DataBarExpandedMinLength, 4),
    Detail(DataBarExpandedMaxLength, 74),

    Always(CouponPairing, kCouponMode),
    Always(CouponStrict, kCouponRequired),

    // A composite needs its linear part, whatever that symbology's own setting says.
    Enable(CompositeEnable, CompositesOn),
    Detail(CompositeMinLength, 1),
    Detail(CompositeMaxLength, 2435),
    Enable(CompositeUpcEan, CompositeOn<kCompositeUpcEan>),
    Detail(UpcAEnable, 1),
    Detail(UpcEEnable, 1),
    Detail(UpcE1Enable, 1),
    Always(CompositeGs1128, CompositeOn<kCompositeGs1128>),
    Always(CompositeSearch, CompositesOn),
    When(CompositeOn<kCompositeDataBar>),
    Detail(DataBarOmniEnable, 1),
    Detail(DataBarLimitedEnable, 1),
    Detail(DataBarExpandedEnable, 1),
};

// The bits of PostalSymbologies. They are the symbologies' own codes where those exist.
constexpr uint32_t kAustraliaPost = 0x8;
constexpr uint32_t kPlanet = 0x80;
constexpr uint32_t kInfoMail = 0x1000;
constexpr uint32_t kPostnet = 0x2000;
constexpr uint32_t kPostnetB = 0x2001;
constexpr uint32_t kCanadaPost = 0x10000;
constexpr uint32_t kJapanPost = 0x20000;
constexpr uint32_t kRoyalMail = 0x200000;
constexpr uint32_t kKix = 0x200001;
constexpr uint32_t kFourState = 0x8000000;
constexpr uint32_t kIntelligentMail = 0x80000000;

constexpr Field kUsPostalGroup[] = {kPostnetEnabled, kPlanetEnabled, kIntelligentMailEnabled, kPostal4iEnabled};
constexpr Field kPostalEnables[] = {
    kPostnetEnabled,   kPlanetEnabled, kIntelligentMailEnabled, kPostal4iEnabled,   kAustraliaPostEnabled,
    kJapanPostEnabled, kKixEnabled,    kInfoMailEnabled,        kCanadaPostEnabled, kBritishPostEnabled};

// The US codes can be read together. Any other excludes the rest, in this order.
int PostalMask(const SettingsProfile& profile) {
  const auto bits = [&](Field field, uint32_t mask) { return profile[field] != 0 ? mask : 0; };
  if (profile.Any({kPostnetEnabled, kPlanetEnabled, kIntelligentMailEnabled})) {
    return static_cast<int>(bits(kPostnetEnabled, profile[kPostnetBEnabled] != 0 ? kPostnetB : kPostnet) |
                            bits(kPlanetEnabled, kPlanet) | bits(kPostal4iEnabled, kFourState) |
                            bits(kIntelligentMailEnabled, kIntelligentMail));
  }
  for (const uint32_t mask :
       {bits(kAustraliaPostEnabled, kAustraliaPost), bits(kJapanPostEnabled, kJapanPost), bits(kKixEnabled, kKix),
        bits(kInfoMailEnabled, kInfoMail), bits(kPostal4iEnabled, kFourState), bits(kCanadaPostEnabled, kCanadaPost),
        bits(kBritishPostEnabled, kRoyalMail)}) {
    if (mask != 0) return static_cast<int>(mask);
  }
  return 0;
}

constexpr Row kPostal[] = {
    Always(TunePostalMinBars, 20),

    Enable(ChinaPostEnable, kChinaPostEnabled),
    Detail(ChinaPostMinLength, 2),
    Detail(ChinaPostMaxLength, 80),

    Enable(KoreaPostEnable, kKoreaPostEnabled),
    Detail(KoreaPostSendCheck, kKoreaPostSendCheck),
    Detail(KoreaPostReversed, kKoreaPostReversed),
    Detail(KoreaPostMinLength, 2),
    Detail(KoreaPostMaxLength, 48),

    Enable(AustraliaPostEnable, kAustraliaPostEnabled),
    Detail(AustraliaPostBarOutput, 0),
    Detail(AustraliaPostInterpretation, 0),
    When(kPostnetEnabled),
    Detail(PostnetSendCheck, kPostnetSendCheck),
    When(kPlanetEnabled),
    Detail(PlanetSendCheck, kPlanetSendCheck),
    Always(PostalSymbologies, PostalMask),
};

}  // namespace

Table LinearTable() { return kLinear; }
Table PostalTable() { return kPostal; }

}  // namespace kestro::setting_table

namespace kestro {

bool PostalCodesClash(const SettingsProfile& before, const SettingsProfile& after) {
  using setting_table::kPostalEnables;
  using setting_table::kUsPostalGroup;
  const auto on = [&](Field field) { return after[field] != 0; };
  const auto readAlone = [&](Field field) { return on(field) && std::ranges::count(kUsPostalGroup, field) == 0; };
  const bool switchesOne =
      std::ranges::any_of(kPostalEnables, [&](Field field) { return after[field] > before[field]; });
  return switchesOne && std::ranges::count_if(kPostalEnables, on) > 1 && std::ranges::any_of(kPostalEnables, readAlone);
}

}  // namespace kestro
