#include "frontend/corvexa/cvx_menu_translation.h"

#include <algorithm>
#include <optional>

namespace kestro {
namespace {

using Sd = SdPropertyId;
using Tag = MenuTag;

// What a setting gets for a property's value; nothing leaves it as it is.
using Setting = std::optional<int>;

Setting Unchanged(int value) { return value; }
Setting AlwaysOn(int /*value*/) { return 1; }
Setting OnUnlessZero(int value) { return value != 0 ? 1 : 0; }
Setting AtMostOne(int value) { return std::min(value, 1); }
Setting OffWithIt(int value) { return value == 0 ? Setting(0) : std::nullopt; }
Setting OffWhileItIsOn(int value) { return value == 1 ? Setting(0) : std::nullopt; }

Setting OnForAnyKind(int value) {
  constexpr int kKindBits = 0xF;
  return OnUnlessZero(value & kKindBits);
}

// The engine numbers sending and stripping the other way round.
Setting EngineCheckMode(int value) { return value == 1 ? 2 : value == 2 ? 1 : value; }
Setting CodabarCheckMode(int value) { return value == 1 || value == 2 ? EngineCheckMode(value) : 0; }

// The engine verifies one check digit of MSI and no more.
bool HasTwoChecks(int value) {
  return MsiCheckMode{value} == MsiCheckMode::TwoSent || MsiCheckMode{value} == MsiCheckMode::TwoStripped;
}
Setting OffWithTwoChecks(int value) { return HasTwoChecks(value) ? Setting(0) : std::nullopt; }
Setting SendsSingleCheck(int value) {
  if (HasTwoChecks(value)) return std::nullopt;
  return MsiCheckMode{value} == MsiCheckMode::OneStripped ? 0 : 1;
}

struct Translation {
  SdPropertyId id;
  MenuTag tag;
  Setting (*convert)(int) = Unchanged;
};

// A property may have several rows. QR Code has its own switch here; Han Xin and the postal codes have no reader.
constexpr Translation kTranslations[] = {
    {Sd::Vigour, Tag::Vigour},
    {Sd::WindowMode, Tag::AimWindow},
    {Sd::WindowTop, Tag::AimTop},
    {Sd::WindowBottom, Tag::AimBottom},
    {Sd::WindowLeft, Tag::AimLeft},
    {Sd::WindowRight, Tag::AimRight},
    {Sd::AddOnTimeoutMs, Tag::AddOnDelayMs},
    {Sd::PairTimeoutMs, Tag::ConcatenationMs},
    {Sd::CompositeTimeoutMs, Tag::CompositeMs},
    {Sd::CouponPairing, Tag::Coupon},

    {Sd::UpcAEnable, Tag::UpcAOn},
    {Sd::UpcAEnable, Tag::Ean13On, OffWithIt},
    {Sd::UpcASendCheck, Tag::UpcASendCheck},
    {Sd::UpcASendNumberSystem, Tag::UpcASendNumberSystem},
    {Sd::UpcAAddOn2, Tag::UpcAAddOn2},
    {Sd::UpcAAddOn5, Tag::UpcAAddOn5},
    {Sd::UpcAAddOnRequired, Tag::UpcAAddOnRequired},
    {Sd::UpcAAddOnSeparator, Tag::UpcAAddOnSeparator},

    {Sd::UpcEEnable, Tag::UpcE0On},
    {Sd::UpcE1Enable, Tag::UpcE1On},
    {Sd::UpcEExpand, Tag::UpcEExpand},
    {Sd::UpcESendCheck, Tag::UpcESendCheck},
    {Sd::UpcESendNumberSystem, Tag::UpcESendNumberSystem},
    {Sd::UpcEAddOn2, Tag::UpcEAddOn2},
    {Sd::UpcEAddOn5, Tag::UpcEAddOn5},
    {Sd::UpcEAddOnRequired, Tag::UpcEAddOnRequired},
    {Sd::UpcEAddOnSeparator, Tag::UpcEAddOnSeparator},

    {Sd::Ean8Enable, Tag::Ean8On},
    {Sd::Ean8SendCheck, Tag::Ean8SendCheck},
    {Sd::Ean8AddOn2, Tag::Ean8AddOn2},
    {Sd::Ean8AddOn5, Tag::Ean8AddOn5},
    {Sd::Ean8AddOnRequired, Tag::Ean8AddOnRequired},
    {Sd::Ean8AddOnSeparator, Tag::Ean8AddOnSeparator},

    {Sd::Ean13Enable, Tag::Ean13On},
    {Sd::Ean13SendCheck, Tag::Ean13SendCheck},
    {Sd::Ean13AddOn2, Tag::Ean13AddOn2},
    {Sd::Ean13AddOn5, Tag::Ean13AddOn5},
    {Sd::Ean13AddOnRequired, Tag::Ean13AddOnRequired},
    {Sd::Ean13AddOnSeparator, Tag::Ean13AddOnSeparator},
    {Sd::Ean13ToIsbn, Tag::Isbn},

    {Sd::Code128Enable, Tag::Code128On, AlwaysOn},
    {Sd::Code128Enable, Tag::Code128Far, AlwaysOn},
    {Sd::Code128MinLength, Tag::Code128Min},
    {Sd::Code128MaxLength, Tag::Code128Max},
    {Sd::Gs1128Enable, Tag::Gs1Code128On},
    {Sd::Gs1128MinLength, Tag::Gs1Code128Min},
    {Sd::Gs1128MaxLength, Tag::Gs1Code128Max},

    {Sd::Code39Enable, Tag::Code39On},
    {Sd::Code39MinLength, Tag::Code39Min},
    {Sd::Code39MaxLength, Tag::Code39Max},
    {Sd::Code39Check, Tag::Code39Check, EngineCheckMode},
    {Sd::Code39FullAscii, Tag::Code39FullAscii},
    {Sd::Code39SendStartStop, Tag::Code39SendStartStop},
    {Sd::Code32Enable, Tag::Code32On},
    {Sd::Code32Enable, Tag::TriopticOn, OffWhileItIsOn},
    {Sd::Tlc39Enable, Tag::Tlc39On},
    {Sd::TriopticEnable, Tag::TriopticOn},

    {Sd::Interleaved25Enable, Tag::InterleavedOn},
    {Sd::Interleaved25MinLength, Tag::InterleavedMin},
    {Sd::Interleaved25MaxLength, Tag::InterleavedMax},
    {Sd::Interleaved25Check, Tag::InterleavedCheck, EngineCheckMode},
    {Sd::Straight25Enable, Tag::IndustrialOn},
    {Sd::Straight25MinLength, Tag::IndustrialMin},
    {Sd::Straight25MaxLength, Tag::IndustrialMax},
    {Sd::Iata25Enable, Tag::IataOn},
    {Sd::Iata25MinLength, Tag::IataMin},
    {Sd::Iata25MaxLength, Tag::IataMax},
    {Sd::Matrix25Enable, Tag::Matrix2of5On},
    {Sd::Matrix25MinLength, Tag::Matrix2of5Min},
    {Sd::Matrix25MaxLength, Tag::Matrix2of5Max},

    {Sd::Code93Enable, Tag::Code93On},
    {Sd::Code93MinLength, Tag::Code93Min},
    {Sd::Code93MaxLength, Tag::Code93Max},
    {Sd::Code11Enable, Tag::Code11On},
    {Sd::Code11MinLength, Tag::Code11Min},
    {Sd::Code11MaxLength, Tag::Code11Max},
    {Sd::Code11Check, Tag::Code11TwoChecks},
    {Sd::CodabarEnable, Tag::CodabarOn},
    {Sd::CodabarEnable, Tag::CodabarSendStartStop, AlwaysOn},
    {Sd::CodabarMinLength, Tag::CodabarMin},
    {Sd::CodabarMaxLength, Tag::CodabarMax},
    {Sd::CodabarCheck, Tag::CodabarCheck, CodabarCheckMode},
    {Sd::TelepenEnable, Tag::TelepenOn},
    {Sd::TelepenMinLength, Tag::TelepenMin},
    {Sd::TelepenMaxLength, Tag::TelepenMax},
    {Sd::TelepenOriginalOutput, Tag::TelepenNumeric},

    {Sd::MsiEnable, Tag::MsiOn},
    {Sd::MsiEnable, Tag::PlesseyOn},
    {Sd::MsiMinLength, Tag::MsiMin},
    {Sd::MsiMinLength, Tag::PlesseyMin},
    {Sd::MsiMaxLength, Tag::MsiMax},
    {Sd::MsiMaxLength, Tag::PlesseyMax},
    {Sd::MsiCheck, Tag::MsiOn, OffWithTwoChecks},
    {Sd::MsiCheck, Tag::MsiSendCheck, SendsSingleCheck},
    {Sd::MsiCheck, Tag::PlesseySendCheck, SendsSingleCheck},

    {Sd::DataBarOmniEnable, Tag::DataBarOn},
    {Sd::DataBarLimitedEnable, Tag::DataBarLimitedOn},
    {Sd::DataBarExpandedEnable, Tag::DataBarExpandedOn},
    {Sd::DataBarExpandedMinLength, Tag::DataBarExpandedMin},
    {Sd::DataBarExpandedMaxLength, Tag::DataBarExpandedMax},

    {Sd::CodablockFEnable, Tag::CodablockOn},
    {Sd::CodablockFMinLength, Tag::CodablockMin},
    {Sd::CodablockFMaxLength, Tag::CodablockMax},
    {Sd::Pdf417Enable, Tag::Pdf417On},
    {Sd::Pdf417MinLength, Tag::Pdf417Min},
    {Sd::Pdf417MaxLength, Tag::Pdf417Max},
    {Sd::MacroPdf417Collect, Tag::MacroPdfCollect},
    {Sd::MicroPdf417Enable, Tag::MicroPdfOn},
    {Sd::MicroPdf417MinLength, Tag::MicroPdfMin},
    {Sd::MicroPdf417MaxLength, Tag::MicroPdfMax},
    {Sd::CompositeEnable, Tag::CompositeOn},
    {Sd::CompositeMinLength, Tag::CompositeMin},
    {Sd::CompositeMaxLength, Tag::CompositeMax},
    {Sd::CompositeUpcEan, Tag::CompositeUpc},

    {Sd::AztecEnable, Tag::AztecOn},
    {Sd::AztecMinLength, Tag::AztecMin},
    {Sd::AztecMaxLength, Tag::AztecMax},
    {Sd::MaxiCodeEnable, Tag::MaxiCodeOn, OnUnlessZero},
    {Sd::MaxiCodeMinLength, Tag::MaxiCodeMin},
    {Sd::MaxiCodeMaxLength, Tag::MaxiCodeMax},
    {Sd::DataMatrixEnable, Tag::DataMatrixOn, OnForAnyKind},
    {Sd::DataMatrixEnable, Tag::DataMatrixSmall, OnForAnyKind},
    {Sd::DataMatrixMinLength, Tag::DataMatrixMin},
    {Sd::DataMatrixMaxLength, Tag::DataMatrixMax},
    {Sd::QrMinLength, Tag::QrMin},
    {Sd::QrMaxLength, Tag::QrMax},

    {Sd::CorvexaQrEnable, Tag::QrOn, AtMostOne},
    {Sd::CorvexaPdf417Enable, Tag::Pdf417On},
    {Sd::CorvexaMicroPdf417Enable, Tag::MicroPdfOn},
    {Sd::CorvexaAztecEnable, Tag::AztecOn},
    {Sd::CorvexaMaxiCodeEnable, Tag::MaxiCodeOn, OnUnlessZero},
    {Sd::CorvexaDataMatrixEnable, Tag::DataMatrixOn, OnForAnyKind},
    {Sd::CorvexaDataMatrixEnable, Tag::DataMatrixSmall, OnForAnyKind},
    {Sd::CorvexaOcrEnable, Tag::OcrFont},
    {Sd::CorvexaCompositeEnable, Tag::CompositeOn},
    {Sd::GridMatrixEnable, Tag::GridMatrixOn},
    {Sd::GridMatrixMinLength, Tag::GridMatrixMin},
    {Sd::GridMatrixMaxLength, Tag::GridMatrixMax},
    {Sd::ScanZone, Tag::ScanZone},
    {Sd::FixedMount, Tag::FixedLines},
    {Sd::SearchRoundLimit, Tag::MaxRounds},

    {Sd::TuneUpc, Tag::Coupon},
    {Sd::TuneDataMatrixLowContrast, Tag::DataMatrixSmall},
    {Sd::TuneGridMatrixEnable, Tag::GridMatrixOn},
};
static_assert(std::ranges::is_sorted(kTranslations, {}, &Translation::id));

struct DefaultSetting {
  MenuTag tag;
  int value;
};

constexpr DefaultSetting kDefaultMenu[] = {
    {Tag::DecodeMode, 1},
    {Tag::Security, 3},
    {Tag::MultiLine, 1},
    {Tag::UpcFar, 1},
    {Tag::Code128Far, 1},
    {Tag::Code128On, 1},
    {Tag::Code128SendFunctions, 1},
    {Tag::Adaptive, 1},
    {Tag::Refit, 1},
    {Tag::PrintWeight, 4},
    {Tag::Locate, 0},
    {Tag::StripThickness, 8},
    {Tag::MarginLeft, 0},
    {Tag::MarginRight, 0},
    {Tag::MarginTop, 0},
    {Tag::MarginBottom, 0},
    {Tag::AimWindow, 1},
    {Tag::AimLeft, 40},
    {Tag::AimRight, 60},
    {Tag::AimTop, 40},
    {Tag::AimBottom, 60},
};

// EAN-13, UPC-A and QR Code: the engine looks for them in every frame, whatever it has read of late.
constexpr std::string_view kAlwaysEnabledLetters = "dcs";

}  // namespace

void SetDefaultMenu(CorvexaContext& context) {
  for (const auto& [tag, value] : kDefaultMenu) CvxSetMenu(context, tag, value);
  CvxSetMenuString(context, Tag::AlwaysEnabledLetters, kAlwaysEnabledLetters);
}

bool TranslateToMenu(CorvexaContext& context, SdPropertyId id, int32_t value) {
  // The engine reads UPC-A as an EAN-13 and cannot have one without the other.
  if (id == Sd::Ean13Enable && CvxGetMenu(context, Tag::UpcAOn) == 0) value = 0;

  bool stored = true;
  for (const Translation& row : std::ranges::equal_range(kTranslations, id, {}, &Translation::id)) {
    if (const Setting setting = row.convert(value)) stored = CvxSetMenu(context, row.tag, *setting) && stored;
  }
  return stored;
}

}  // namespace kestro
