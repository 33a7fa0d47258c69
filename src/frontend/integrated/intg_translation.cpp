/*
 * Turns front-end property numbers into Integrated engine properties, and keeps a table of option
 * words for values that the engine does not hold in the same form. Set works in fixed stages: a
 * suspended enable is only remembered, an option word is stored, a special case is computed, and
 * what is left is forwarded. Get answers from the option words before it asks the engine. A
 * suspension switches a group of enables off and parks their values in saved_ until a later mask
 * brings them back. The stages depend on their order, since special cases read the options just
 * stored.
 */
#include "frontend/integrated/intg_translation.h"

#include <algorithm>
#include <span>

namespace kestro {
namespace {

using Fe = SdPropertyId;
using Ie = IntgPropertyId;

// The front-end properties that become one engine property with the value unchanged.
struct Forward {
  SdPropertyId from;
  IntgPropertyId to;
};

// ForwardOf takes the first row that matches, so a second row for the same front-end id would have
// no effect. Two ids may share a target: PixelGridEnable and GridInterpolation both write
// Ie::GridInterpolation, so the later write wins and both are read from the same place.
constexpr Forward kForwards[] = {
    {Fe::FrameHeight, Ie::ImageHeight},
    {Fe::FrameWidth, Ie::ImageWidth},
    {Fe::FrameStride, Ie::ImageStride},
    {Fe::CentreX, Ie::CentreX},
    {Fe::CentreY, Ie::CentreY},
    {Fe::MirroredImage, Ie::ImageLayout},
    {Fe::EnhancedImage, Ie::GridScanPixels},
    {Fe::SecurityLevel, Ie::Code128Security},
    {Fe::MacroEscapeRemoval, Ie::EdgeDecoding},
    {Fe::PixelGridEnable, Ie::GridInterpolation},
    {Fe::UpcAFromEan13, Ie::UpcAFromEan13},
    {Fe::UpcEExpand, Ie::UpcEExpand},
    {Fe::Code39Enable, Ie::Code39Enable},
    {Fe::Code39Check, Ie::Code39Check},
    {Fe::Code39FullAscii, Ie::Code39FullAscii},
    {Fe::TriopticEnable, Ie::TriopticEnable},
    {Fe::Interleaved25Enable, Ie::Interleaved25Enable},
    {Fe::Straight25Enable, Ie::Straight25Enable},
    {Fe::Iata25Enable, Ie::Iata25Enable},
    {Fe::Matrix25Enable, Ie::Matrix25Enable},
    {Fe::Matrix25Check, Ie::Matrix25Check},
    {Fe::Code93Enable, Ie::Code93Enable},
    {Fe::Code11Enable, Ie::Code11Enable},
    {Fe::CodabarEnable, Ie::CodabarEnable},
    {Fe::TelepenEnable, Ie::TelepenEnable},
    {Fe::TelepenOriginalOutput, Ie::TelepenOriginalOutput},
    {Fe::MsiEnable, Ie::MsiEnable},
    {Fe::MsiCheck, Ie::MsiCheck},
    {Fe::CodablockFEnable, Ie::CodablockFEnable},
    {Fe::Pdf417Enable, Ie::Pdf417Enable},
    {Fe::MicroPdf417Enable, Ie::MicroPdf417Enable},
    {Fe::MaxiCodeEnable, Ie::MaxiCodeEnable},
    {Fe::MaxiCodeSecondaryMessage, Ie::MaxiCodeSearch},
    {Fe::QrEnable, Ie::QrEnable},
    {Fe::HanXinEnable, Ie::HanXinEnable},
    {Fe::ChinaPostEnable, Ie::ChinaPostEnable},
    {Fe::AustraliaPostBarOutput, Ie::AustraliaPostBarOutput},
    {Fe::AustraliaPostInterpretation, Ie::AustraliaPostInterpretation},
    {Fe::AustraliaPostEnable, Ie::AustraliaPostEnable},
    {Fe::ChinaPostCornersFromRows, Ie::ChinaPostTuning},
    {Fe::KoreaPostEnable, Ie::KoreaPostEnable},
    {Fe::KoreaPostReversed, Ie::KoreaPostReversed},
    {Fe::AustraliaPostCheck, Ie::AustraliaPostCheck},
    {Fe::MarkingFilter, Ie::PreFilter},
    {Fe::MarkingWorkImage, Ie::PreFilterImage},
    {Fe::DamagedCodes, Ie::DamagedCodes},
    {Fe::GridInterpolation, Ie::GridInterpolation},
    {Fe::SearchShortcut, Ie::SearchShortcut},
    {Fe::OcrEnable, Ie::OcrEnable},
    {Fe::Nec25Enable, Ie::Nec25Enable},
    {Fe::Nec25Check, Ie::Nec25Check},
    {Fe::CodablockAEnable, Ie::CodablockAEnable},
    {Fe::TuneSharpeningLevel, Ie::SharpeningLevel},
    {Fe::TuneSearchLimit, Ie::Mode},
    {Fe::TuneImageScale, Ie::ImageScale},
    {Fe::TuneLinearTolerance, Ie::LinearTolerance},
    {Fe::TuneContrastImprovement, Ie::ContrastStretch},
    {Fe::TuneMisreadImprovement, Ie::Misreads},
    {Fe::TuneReportEachSymbol, Ie::ReportEachSymbol},
    {Fe::TuneReportDistance, Ie::ReportDistance},
    {Fe::TuneLowResolution, Ie::Diagonals},
    {Fe::TuneLowContrast, Ie::ScanOptions},
    {Fe::TuneSymbolChecks, Ie::SymbolChecks},
    {Fe::TuneDecodePasses, Ie::SingleRowCheck},
    {Fe::TuneCouponMarker, Ie::UndecodableReports},
    {Fe::TuneUndecodableKinds, Ie::UndecodableKinds},
    {Fe::TuneEffortLevel, Ie::EffortLevel},
    {Fe::TuneEffortLimit, Ie::EffortLimit},
    {Fe::TuneSearchBoost, Ie::SearchLevelB},
    {Fe::TuneEdgeDecoding, Ie::RunExtraction},
    {Fe::TuneSubPixel, Ie::SubPixelEdges},
    {Fe::TuneSubModule, Ie::SubModuleEdges},
    {Fe::TuneEnhancedSearch, Ie::CentralScanOnly},
    {Fe::TuneLinearWordA, Ie::LinearWordA},
    {Fe::TuneLinearWordB, Ie::LinearWordB},
    {Fe::TuneLinearWordC, Ie::LinearWordC},
    {Fe::TuneLinearWordD, Ie::LinearWordD},
    {Fe::TuneKeyStatus, Ie::KeyStatus},
    {Fe::TuneKeyLevel, Ie::KeyLevel},
    {Fe::TuneKeyMode, Ie::KeyMode},
    {Fe::TuneUpc, Ie::UpcEanTuning},
    {Fe::TuneUpcShortMargin, Ie::UpcEanShortMargin},
    {Fe::TuneCode128, Ie::Code128Tuning},
    {Fe::TuneCode128MinLength, Ie::Code128MinLength},
    {Fe::TuneCode128ShortMargin, Ie::Code128ShortMargin},
    {Fe::TuneCodablockFLink, Ie::Code128CodablockLink},
    {Fe::TuneCode128Bounds, Ie::Code128Bounds},
    {Fe::TuneCode39, Ie::Code39Tuning},
    {Fe::TuneCode39MinLength, Ie::Code39MinLength},
    {Fe::TuneCode39ShortMargin, Ie::Code39ShortMargin},
    {Fe::TuneCodablockALink, Ie::Code39CodablockLink},
    {Fe::TuneCode39Bounds, Ie::Code39Bounds},
    {Fe::TuneCode39Security, Ie::Code39Security},
    {Fe::TuneTrioptic, Ie::TriopticQuietZone},
    {Fe::TuneInterleaved25, Ie::Interleaved25Tuning},
    {Fe::TuneInterleaved25MinLength, Ie::Interleaved25MinLength},
    {Fe::TuneInterleaved25ShortMargin, Ie::Interleaved25ShortMargin},
    {Fe::TuneStraight25, Ie::Straight25Tuning},
    {Fe::TuneIata25, Ie::Iata25Tuning},
    {Fe::TuneMatrix25, Ie::Matrix25Tuning},
    {Fe::TuneCode93, Ie::Code93Tuning},
    {Fe::TuneCode93ShortMargin, Ie::Code93ShortMargin},
    {Fe::TuneCode11, Ie::Code11Tuning},
    {Fe::TuneCodabar, Ie::CodabarTuning},
    {Fe::TuneCodabarShortMargin, Ie::CodabarShortMargin},
    {Fe::TuneTelepen, Ie::TelepenTuning},
    {Fe::TuneMsi, Ie::MsiTuning},
    {Fe::TuneMicroPdf417, Ie::MicroPdf417Tuning},
    {Fe::TuneAztec, Ie::AztecEnvelope},
    {Fe::TuneMaxiCode, Ie::MaxiCodeEnvelope},
    {Fe::TuneDataMatrixMinSize, Ie::DataMatrixMinSize},
    {Fe::TuneDataMatrixMaxSize, Ie::DataMatrixMaxSize},
    {Fe::TuneDataMatrixMinSpacing, Ie::DataMatrixMinSpacing},
    {Fe::TuneDataMatrixMaxSpacing, Ie::DataMatrixMaxSpacing},
    {Fe::TuneDataMatrixOrientation, Ie::DataMatrixOrientation},
    {Fe::TuneDataMatrixBinarise, Ie::DataMatrixBinarise},
    {Fe::TuneDataMatrixUnevenModules, Ie::DataMatrixUnevenModules},
    {Fe::TuneDataMatrixShiftedTiles, Ie::DataMatrixShiftedTiles},
    {Fe::TuneDataMatrixLowContrast, Ie::DataMatrixLowContrast},
    {Fe::TuneDataMatrixSmall, Ie::DataMatrixSmall},
    {Fe::TuneDataMatrixRectangular, Ie::DataMatrixMirror},
    {Fe::TuneDataMatrixCornerMode, Ie::DataMatrixCornerMode},
    {Fe::TuneDataMatrixCornerA, Ie::DataMatrixCornerA},
    {Fe::TuneDataMatrixCornerB, Ie::DataMatrixCornerB},
    {Fe::TuneDataMatrixCornerC, Ie::DataMatrixCornerC},
    {Fe::TuneDataMatrixDeformed, Ie::DataMatrixEdgeLegs},
    {Fe::TuneDataMatrixHighDensity, Ie::DataMatrixHighDensity},
    {Fe::TuneDataMatrixSecondTry, Ie::DataMatrixSecondTry},
    {Fe::TuneQr, Ie::QrSmall},
    {Fe::TuneQrSmall, Ie::QrEnvelope},
    {Fe::TuneQrUnevenModules, Ie::QrUnevenModules},
    {Fe::TuneOcrTemplates, Ie::OcrBuiltInTemplates},
    {Fe::TuneOcrPassportChecks, Ie::OcrPassportChecks},
    {Fe::TuneOcrUncertainCharacters, Ie::OcrUncertainCharacters},
    {Fe::TuneOcrOptionA, Ie::OcrOptionA},
    {Fe::TuneOcrBusyBackground, Ie::OcrBusyBackground},
    {Fe::TuneOcrUpperCase, Ie::OcrUpperCase},
    {Fe::TuneOcrSingleLines, Ie::OcrSingleLines},
    {Fe::TuneX1Enable, Ie::X1Enable},
    {Fe::TuneX1MinSpan, Ie::X1MinSpan},
    {Fe::TuneX1MaxSpan, Ie::X1MaxSpan},
    {Fe::TuneX1MinElements, Ie::X1MinElements},
    {Fe::TuneX1MaxElements, Ie::X1MaxElements},
    {Fe::TuneX1OptionC, Ie::X1OptionC},
    {Fe::TuneX1OptionA, Ie::X1OptionA},
    {Fe::TuneX1OptionB, Ie::X1OptionB},
    {Fe::TuneNec25, Ie::Nec25Tuning},
    {Fe::TuneGridMatrixEnable, Ie::GridMatrixEnable},
    {Fe::TunePostalMinBars, Ie::PostalMinPitch},
    {Fe::TunePostalMaxPitch, Ie::PostalMaxPitch},
    {Fe::TunePostalOrientation, Ie::PostalOrientation},
    {Fe::TunePostalWordE, Ie::PostalWordE},
    {Fe::TunePostalWordF, Ie::PostalWordF},
    {Fe::TunePostalWordG, Ie::PostalWordG},
    {Fe::TunePostalWordH, Ie::PostalWordH},
    {Fe::TunePostalWordA, Ie::PostalWordA},
    {Fe::TunePostalWordB, Ie::PostalWordB},
    {Fe::TunePostalWordC, Ie::PostalWordC},
    {Fe::TunePostalWordD, Ie::PostalWordD},
    {Fe::OcrTemplateText, Ie::OcrTemplate},
};

// The options that the adapter keeps, with their values after creation.
struct OptionWord {
  SdPropertyId id;
  // Used by SetDefaults alone; Reset leaves zeros instead.
  int32_t initial;
};

// A row's position is its index into options_. Set does not look in kForwards for an id listed
// here, so the engine hears of such a property only where SetSpecial handles it. Code128MaxLength,
// for example, is stored and answered with 1 without any engine call.
constexpr OptionWord kOptionWords[] = {
    {Fe::UpcAEnable, 0},
    {Fe::UpcASendCheck, 0},
    {Fe::UpcASendNumberSystem, 0},
    {Fe::UpcAAddOn2, 0},
    {Fe::UpcAAddOn5, 0},
    {Fe::UpcAAddOnRequired, 0},
    {Fe::UpcAAddOnSeparator, 0},
    {Fe::UpcEEnable, 0},
    {Fe::UpcE1Enable, 0},
    {Fe::UpcESendCheck, 0},
    {Fe::UpcESendNumberSystem, 0},
    {Fe::UpcEAddOn2, 0},
    {Fe::UpcEAddOn5, 0},
    {Fe::UpcEAddOnRequired, 0},
    {Fe::UpcEAddOnSeparator, 0},
    {Fe::Ean8Enable, 0},
    {Fe::Ean8SendCheck, 0},
    {Fe::Ean8AddOn2, 0},
    {Fe::Ean8AddOn5, 0},
    {Fe::Ean8AddOnRequired, 0},
    {Fe::Ean8AddOnSeparator, 0},
    {Fe::Ean13Enable, 0},
    {Fe::Ean13SendCheck, 0},
    {Fe::Ean13AddOn2, 0},
    {Fe::Ean13AddOn5, 0},
    {Fe::Ean13AddOnRequired, 0},
    {Fe::Ean13AddOnSeparator, 0},
    {Fe::Ean13ToIsbn, 0},
    {Fe::Code128Enable, 0},
    {Fe::Code128MinLength, 1},
    {Fe::Code128MaxLength, 80},
    {Fe::Code128KeepFunctionChars, 0},
    {Fe::Gs1128Enable, 0},
    {Fe::Gs1128MinLength, 1},
    {Fe::Gs1128MaxLength, 80},
    {Fe::Code39MinLength, 1},
    {Fe::Code39MaxLength, 48},
    {Fe::Code39SendStartStop, 0},
    {Fe::Code32Enable, 0},
    {Fe::Interleaved25MinLength, 4},
    {Fe::Interleaved25MaxLength, 80},
    {Fe::Straight25MinLength, 4},
    {Fe::Straight25MaxLength, 48},
    {Fe::Iata25MinLength, 4},
    {Fe::Iata25MaxLength, 48},
    {Fe::Matrix25MinLength, 4},
    {Fe::Matrix25MaxLength, 80},
    {Fe::Code93MinLength, 0},
    {Fe::Code93MaxLength, 80},
    {Fe::Code11MinLength, 4},
    {Fe::Code11MaxLength, 80},
    {Fe::CodabarMinLength, 4},
    {Fe::CodabarMaxLength, 60},
    {Fe::TelepenMinLength, 1},
    {Fe::TelepenMaxLength, 60},
    {Fe::MsiMinLength, 4},
    {Fe::MsiMaxLength, 48},
    {Fe::DataBarExpandedMinLength, 4},
    {Fe::DataBarExpandedMaxLength, 74},
    {Fe::DataBarMinLength, 4},
    {Fe::DataBarMaxLength, 74},
    {Fe::CodablockFMinLength, 1},
    {Fe::CodablockFMaxLength, 2048},
    {Fe::Pdf417MinLength, 1},
    {Fe::Pdf417MaxLength, 2028},
    {Fe::MicroPdf417MinLength, 1},
    {Fe::MicroPdf417MaxLength, 250},
    {Fe::AztecEnable, 3},
    {Fe::AztecMinLength, 1},
    {Fe::AztecMaxLength, 3832},
    {Fe::MaxiCodeMinLength, 1},
    {Fe::MaxiCodeMaxLength, 150},
    {Fe::DataMatrixMinLength, 1},
    {Fe::DataMatrixMaxLength, 3116},
    {Fe::QrMinLength, 1},
    {Fe::QrMaxLength, 7089},
    {Fe::HanXinMinLength, 1},
    {Fe::HanXinMaxLength, 6000},
    {Fe::ChinaPostMinLength, 4},
    {Fe::ChinaPostMaxLength, 250},
    {Fe::Nec25MinLength, 0},
    {Fe::Nec25MaxLength, 0},
    {Fe::CodablockAMinLength, 0},
    {Fe::CodablockAMaxLength, 0},
    {Fe::KoreaPostMinLength, 4},
    {Fe::KoreaPostMaxLength, 48},
    {Fe::KoreaPostSendCheck, 0},
    {Fe::PostnetSendCheck, 0},
    {Fe::PlanetSendCheck, 0},
    {Fe::AddOnTimeoutMs, 0},
    {Fe::SearchBoost, 0},
    {Fe::Tlc39Enable, 0},
    {Fe::Interleaved25Check, 0},
    {Fe::DataBarOmniEnable, 0},
    {Fe::DataBarLimitedEnable, 0},
    {Fe::DataBarExpandedEnable, 0},
    {Fe::CompositeEnable, 0},
    {Fe::PostalCombination, 0},
};
// Must equal the size of options_ in the class: SetDefaults walks options_ and reads the row of
// the same index here. A new row changes both numbers.
static_assert(std::size(kOptionWords) == 98);

// Postal symbologies by the front end's number of a combination.
constexpr std::array<uint32_t, 31> kPostalCombinations{
    0,          0x8,        0x1000,     0x20000,    0x200001,   0x80,       0x2000,     0x200000,
    0x201000,   0x8000000,  0x80000000, 0x2001,     0x2080,     0x8000080,  0x8002000,  0x80000080,
    0x80002000, 0x88000000, 0x2081,     0x8002001,  0x80002001, 0x8002080,  0x80002080, 0x88000080,
    0x88002000, 0x8002081,  0x80002081, 0x88002001, 0x88002080, 0x88002081, 0x10000,
};

// These share the engine's one UpcEanEnable word, so a change to one of them rewrites the word for
// all five.
constexpr std::array kUpcEanEnables{Fe::UpcAEnable, Fe::UpcEEnable, Fe::UpcE1Enable, Fe::Ean8Enable, Fe::Ean13Enable};
// The add-on options that the engine takes, again as one word. The matching AddOnRequired and
// AddOnSeparator options are not among them and stay in the option words.
constexpr std::array kAddOnOptions{Fe::UpcAAddOn2, Fe::UpcAAddOn5, Fe::UpcEAddOn2,  Fe::UpcEAddOn5,
                                   Fe::Ean8AddOn2, Fe::Ean8AddOn5, Fe::Ean13AddOn2, Fe::Ean13AddOn5};
constexpr std::array kCode128Enables{Fe::Code128Enable, Fe::Gs1128Enable};
constexpr std::array kDataBarEnables{Fe::DataBarOmniEnable, Fe::DataBarLimitedEnable, Fe::DataBarExpandedEnable};

// The enables that a suspension saves from the engine itself, with the engine property of each.
constexpr Forward kSuspendedLinear[] = {
    {Fe::Code39Enable, Ie::Code39Enable},
    {Fe::TriopticEnable, Ie::TriopticEnable},
    {Fe::Interleaved25Enable, Ie::Interleaved25Enable},
    {Fe::Straight25Enable, Ie::Straight25Enable},
    {Fe::Iata25Enable, Ie::Iata25Enable},
    {Fe::Matrix25Enable, Ie::Matrix25Enable},
    {Fe::Code93Enable, Ie::Code93Enable},
    {Fe::Code11Enable, Ie::Code11Enable},
    {Fe::CodabarEnable, Ie::CodabarEnable},
    {Fe::TelepenEnable, Ie::TelepenEnable},
    {Fe::MsiEnable, Ie::MsiEnable},
    {Fe::KoreaPostEnable, Ie::KoreaPostEnable},
    {Fe::ChinaPostEnable, Ie::ChinaPostEnable},
    {Fe::Nec25Enable, Ie::Nec25Enable},
    {Fe::TuneX1Enable, Ie::X1Enable},
    {Fe::TuneGridMatrixEnable, Ie::GridMatrixEnable},
};
// None of these is an option word, so each value is read from the engine and written straight back
// to it. Saving, interception and restoring all use this table; a new row joins all three and
// takes one more slot of saved_.
constexpr Forward kSuspendedStacked[] = {
    {Fe::CodablockAEnable, Ie::CodablockAEnable},
    {Fe::CodablockFEnable, Ie::CodablockFEnable},
    {Fe::Pdf417Enable, Ie::Pdf417Enable},
    {Fe::MicroPdf417Enable, Ie::MicroPdf417Enable},
};

// Bits of the mask given to SuspendEnables. The groups are independent, and 3 suspends both.
constexpr uint32_t kSuspendLinear = 1;
constexpr uint32_t kSuspendStacked = 2;
// A suspension starts only while the saved enables leave room for it.
constexpr size_t kLastLinearStart = 4;
// A linear suspension needs 26 slots: 5 UPC/EAN, 2 Code 128, 3 DataBar and the 16 rows of
// kSuspendedLinear. After 4 stacked entries it ends at slot 29, as do 4 stacked entries after 26
// linear ones. That is 30 of the 31 slots, so when a group grows, these limits and kSavedEnables
// have to be checked together.
constexpr size_t kLastStackedStart = 26;

// SetDefaults stores this over the initial value in the AztecEnable row, so changing the row alone
// has no effect.
constexpr int32_t kAztecEnabledByAdapter = 3;

template <typename Ids>
bool Lists(const Ids& ids, SdPropertyId id) {
  return std::ranges::find(ids, id) != std::end(ids);
}

// Has to be true for every id that SuspendLinear saves, wherever its value lives. An id that was
// saved but not recognised here would not be intercepted, and RestoreLinear would leave it in its
// slot.
bool IsSuspendedLinear(SdPropertyId id) {
  return Lists(kUpcEanEnables, id) || Lists(kCode128Enables, id) || Lists(kDataBarEnables, id) ||
         std::ranges::find(kSuspendedLinear, id, &Forward::from) != std::end(kSuspendedLinear);
}

bool IsSuspendedStacked(SdPropertyId id) {
  return std::ranges::find(kSuspendedStacked, id, &Forward::from) != std::end(kSuspendedStacked);
}

// Null is an ordinary answer: Set then passes the id on by its own number, and ReadBackTarget
// tries its switch.
const Forward* ForwardOf(SdPropertyId id) {
  const auto* forward = std::ranges::find(kForwards, id, &Forward::from);
  return forward != std::end(kForwards) ? forward : nullptr;
}

const OptionWord* OptionOf(SdPropertyId id) {
  const auto* option = std::ranges::find(kOptionWords, id, &OptionWord::id);
  return option != std::end(kOptionWords) ? option : nullptr;
}

// The engine property that a translated setter writes alone, for reading it back.
std::optional<IntgPropertyId> ReadBackTarget(SdPropertyId id) {
  if (const Forward* forward = ForwardOf(id)) return forward->to;
  switch (id) {
    case Fe::Orientation:
      return Ie::OcrDirection;
    case Fe::CodabarCheck:
      return Ie::CodabarCheck;
    case Fe::Code11Check:
      return Ie::Code11Check;
    case Fe::DataMatrixEnable:
      return Ie::DataMatrixEnable;
    case Fe::PostalSymbologies:
      return Ie::PostalSelection;
    // Get falls back to the engine property of the same number. Ids that are merged into a shared
    // engine word, such as the UPC/EAN enables, do not get this far, because Get has already
    // answered them from the option words.
    default:
      return std::nullopt;
  }
}

int32_t Status(bool taken) { return taken ? 1 : 0; }

// The engine's Code 11 word shares the front end's numbers for one check digit and for two stripped; it writes two
// check digits sent as 0, and 4 is its word for verifying none.
constexpr int32_t kCode11TwoSentByEngine = 0;

// Changes one mode and passes the others through. Code11CheckFromEngine is its inverse, and the
// two have to change together for a mode to read back as it was set.
int32_t Code11CheckForEngine(int32_t mode) {
  return mode == static_cast<int32_t>(Code11CheckMode::TwoSent) ? kCode11TwoSentByEngine : mode;
}

int32_t Code11CheckFromEngine(int32_t word) {
  return word == kCode11TwoSentByEngine ? static_cast<int32_t>(Code11CheckMode::TwoSent) : word;
}

// Enables that the engine holds itself: each is saved from there, and switched off.
template <typename SaveFunction>
void SaveFromEngine(IntgHandle handle, std::span<const Forward> enables, SaveFunction save) {
  // The value is read before the zero is written, or the zero itself would be saved. Where the
  // engine gives no number, 0 is saved, so that enable comes back switched off.
  for (const Forward& enable : enables) {
    save(enable.from, IntgGetNumber(handle, enable.to).value_or(0));
    IntgSetProperty(handle, enable.to, 0);
  }
}

void RestoreToEngine(IntgHandle handle, std::span<const Forward> enables, SdPropertyId id, int32_t value) {
  const auto enable = std::ranges::find(enables, id, &Forward::from);
  if (enable != enables.end()) IntgSetProperty(handle, enable->to, value);
}

int32_t WriteEngine(IntgHandle handle, IntgPropertyId id, const PropertyValue& value) {
  return Status(IntgSetProperty(handle, id, value));
}

// A minimum length as the two-bit mask of the short lengths that the engine still reads: -4 neither, -2 only the
// longer of the two (minimums from least to most), -1 both.
int32_t ShortLengthMask(int32_t minimum, int32_t least, int32_t most) {
  // Called with 3 and 4, a minimum of 5 gives -4 (low bits 00), 3 or 4 gives -2 (low bits 10), and
  // 2 gives -1 (low bits 11). Called with 2 and 2, a minimum of 3 gives -4, 2 gives -2 and 1 gives
  // -1.
  if (minimum > most) return -4;
  return minimum >= least ? -2 : -1;
}

}  // namespace

// Leaves zeros and not the initial values of the table: Code128MaxLength reads 0 after this, and
// 80 after SetDefaults.
void IntgTranslation::Reset() {
  options_.fill(0);
  suspendMask_ = 0;
  saved_ = {};
}

// Works on the adapter's own memory only. The suspension and its saved values are dropped without
// being written back, and no engine property changes.
void IntgTranslation::SetDefaults() {
  suspendMask_ = 0;
  saved_ = {};
  for (size_t i = 0; i < options_.size(); ++i) options_[i] = kOptionWords[i].initial;
  SetOption(Fe::AztecEnable, kAztecEnabledByAdapter);
}

// During a linear suspension the enables kept as option words read 0 here, because SuspendLinear
// clears them; their values wait in saved_.
int32_t IntgTranslation::Option(SdPropertyId id) const {
  const OptionWord* option = OptionOf(id);
  return option != nullptr ? options_[static_cast<size_t>(option - kOptionWords)] : 0;
}

int32_t IntgTranslation::OrOf(std::span<const SdPropertyId> ids) const {
  int32_t word = 0;
  // Numbers with equal bits merge: 1 and 4 give 5, but 1 and 1 give 1. The engine can tell two
  // enables apart only if their values use different bits.
  for (const SdPropertyId id : ids) word |= Option(id);
  return word;
}

// The engine's one DataBar word weighs the three front-end enables.
int32_t IntgTranslation::DataBarEnables() const {
  // With enables of 0 or 1 the weights occupy separate bits (11000, 100 and 11), so each
  // combination has its own word: omnidirectional with expanded is 27, and all three are 31. A
  // larger value could run into a neighbour's bits; an expanded enable of 2 would give 6, which
  // includes the bit of the limited one.
  return 24 * Option(Fe::DataBarOmniEnable) + 4 * Option(Fe::DataBarLimitedEnable) +
         3 * Option(Fe::DataBarExpandedEnable);
}

bool IntgTranslation::SetOption(SdPropertyId id, int32_t value) {
  const OptionWord* option = OptionOf(id);
  // False tells the caller that the value lives elsewhere: Set goes on to forward the property,
  // and RestoreLinear writes it to the engine.
  if (option == nullptr) return false;
  options_[static_cast<size_t>(option - kOptionWords)] = value;
  return true;
}

int32_t IntgTranslation::Set(IntgHandle handle, SdPropertyId id, const SdPropertyValue& value) {
  const int32_t number = value.Number();
  // Comes first so that a suspended enable changes neither its option word nor the engine. The
  // caller still gets 1, and the value takes effect when the suspension ends.
  if (Intercepted(id, number)) return 1;
  // Stored before SetSpecial, which builds combined words from the options. In the reverse order
  // the engine would get this enable's previous value.
  const bool isOption = SetOption(id, number);
  if (const auto status = SetSpecial(handle, id, number)) return *status;
  if (isOption) return 1;
  // Forwards pass the whole value on, where the special cases see only its number.
  if (const Forward* forward = ForwardOf(id)) return WriteEngine(handle, forward->to, value);
  // An id found in no table goes to the engine under its own number.
  return WriteEngine(handle, static_cast<IntgPropertyId>(id), value);
}

std::optional<int32_t> IntgTranslation::Get(IntgHandle handle, SdPropertyId id) const {
  if (id == Fe::SuspendEnables) return static_cast<int32_t>(suspendMask_);
  // The engine's copy may be merged or changed, so the option word answers: after SearchBoost is
  // set to 1 this gives 1, while the word sent to the engine was 0x34.
  if (OptionOf(id) != nullptr) return Option(id);
  const auto target = ReadBackTarget(id).value_or(static_cast<IntgPropertyId>(id));
  const std::optional<int32_t> number = IntgGetNumber(handle, target);
  // Undoes the change made on setting, so an engine word of 0 reads as TwoSent. An empty result is
  // passed on as it is.
  if (id == Fe::Code11Check && number) return Code11CheckFromEngine(*number);
  return number;
}

// Several front-end properties share one engine property, or reach it changed.
std::optional<int32_t> IntgTranslation::SetSpecial(IntgHandle handle, SdPropertyId id, int32_t value) {
  if (Lists(kUpcEanEnables, id)) {
    int32_t status = WriteEngine(handle, Ie::UpcEanEnable, OrOf(kUpcEanEnables));
    // Setting UPC-A, on or off, also writes 0 to the security word, and the status returned is
    // that of this second write.
    if (id == Fe::UpcAEnable) status = WriteEngine(handle, Ie::UpcEanSecurity, 0);
    return status;
  }
  if (Lists(kAddOnOptions, id)) return WriteEngine(handle, Ie::UpcEanAddOns, OrOf(kAddOnOptions));
  if (Lists(kDataBarEnables, id)) return WriteEngine(handle, Ie::DataBarEnable, DataBarEnables());

  // Indexed by the front end's orientation: 0, 1, 2 and 3 become 3, 0, 2 and 1. Any other number,
  // negative ones included, becomes 4.
  constexpr std::array<int32_t, 4> kOcrDirections{3, 0, 2, 1};
  constexpr int32_t kOtherOcrDirection = 4;
  constexpr int32_t kSearchLevel = 0x34;
  constexpr int32_t kDataMatrixOff = 0x10;
  constexpr std::pair<SdPropertyId, IntgPropertyId> kTwoDigitMinimums[] = {
      {Fe::Straight25MinLength, Ie::Straight25ShortLengths}, {Fe::Iata25MinLength, Ie::Iata25ShortLengths},
      {Fe::Matrix25MinLength, Ie::Matrix25ShortLengths},     {Fe::ChinaPostMinLength, Ie::ChinaPostShortLengths},
      {Fe::Nec25MinLength, Ie::Nec25ShortLengths},
  };
  for (const auto& [minimum, mask] : kTwoDigitMinimums) {
    if (id == minimum) {
      // The minimum itself is already in its option word, and only the mask goes to the engine.
      // The answer is 1 whatever status the mask gets.
      WriteEngine(handle, mask, ShortLengthMask(value, 2, 2));
      return 1;
    }
  }
  switch (id) {
    case Fe::Orientation:
      return WriteEngine(handle, Ie::OcrDirection,
                         value >= 0 && value < 4 ? kOcrDirections[static_cast<size_t>(value)] : kOtherOcrDirection);
    case Fe::SearchBoost:
      return WriteEngine(handle, Ie::SearchLevelA, value != 0 ? kSearchLevel : 0);
    case Fe::ResetOptions:
      SetDefaults();
      return 1;
    case Fe::SuspendEnables:
      return Suspend(handle, value);
    case Fe::Code128Enable: {
      WriteEngine(handle, Ie::Code128Enable, value);
      // Fe::SecurityLevel forwards to this same property, so a level set before Code 128 is
      // enabled does not survive; it has to be set afterwards.
      return WriteEngine(handle, Ie::Code128Security, 0);
    }
    case Fe::Gs1128Enable:
      return WriteEngine(handle, Ie::Code128Enable, value | Option(Fe::Code128Enable));
    // For values of 0 or 1, bit 0 of the shared word is composite and bit 1 is TLC39, so both
    // together give 3. This case and the next each take one part from value and the other from its
    // option word, so neither clears the other.
    case Fe::Tlc39Enable:
      return WriteEngine(handle, Ie::Composite, Option(Fe::CompositeEnable) | (value << 1));
    case Fe::CompositeEnable:
      return WriteEngine(handle, Ie::Composite, value | (Option(Fe::Tlc39Enable) << 1));
    case Fe::Interleaved25MinLength:
      WriteEngine(handle, Ie::Interleaved25ShortLengths, ShortLengthMask(value, 3, 4));
      return 1;
    case Fe::Interleaved25Check:
      // The engine gets the low two bits and the option word keeps the full number: 5 is stored as
      // 5 and written as 1.
      return WriteEngine(handle, Ie::Interleaved25Check, value & 3);
    case Fe::CodabarCheck:
      // The engine strips the check character itself when told to.
      return WriteEngine(handle, Ie::CodabarCheck, value);
    case Fe::Code11Check:
      return WriteEngine(handle, Ie::Code11Check, Code11CheckForEngine(value));
    case Fe::AztecEnable:
      // A 0 is sent to the engine as 1, while the option word keeps the 0 and Get returns it.
      return WriteEngine(handle, Ie::AztecEnable, value != 0 ? value : 1);
    case Fe::DataMatrixEnable:
      // The 0x10 bit overrides the rest: 0x11 writes 0, and 0x01 writes 1.
      return WriteEngine(handle, Ie::DataMatrixEnable, (value & kDataMatrixOff) != 0 ? 0 : value);
    case Fe::KoreaPostSendCheck:
      // The engine's property has the opposite sense, so any non-zero value is written as 0.
      return WriteEngine(handle, Ie::KoreaPostNoCheck, value == 0 ? 1 : 0);
    case Fe::PostalCombination:
      // A number without a combination is refused rather than read from outside the table.
      if (value < 0 || static_cast<size_t>(value) >= kPostalCombinations.size()) return 0;
      // The number is an index: 11 selects 0x2001 and 30, the last, selects 0x10000. Entries from
      // 0x80000000 upwards become negative in the cast but keep their bits.
      return WriteEngine(handle, Ie::PostalSelection,
                         static_cast<int32_t>(kPostalCombinations[static_cast<size_t>(value)]));
    case Fe::PostalSymbologies: {
      // Compared as unsigned, so that a negative number still matches an entry with the top bit
      // set.
      const auto* found = std::ranges::find(kPostalCombinations, static_cast<uint32_t>(value));
      // A selection outside the table gives -1 and is not written. A match returns its combination
      // number in place of the write's status: 0x2080 gives 12.
      if (found == kPostalCombinations.end()) return -1;
      WriteEngine(handle, Ie::PostalSelection, value);
      return static_cast<int32_t>(found - kPostalCombinations.begin());
    }
    default:
      // Empty means that no special case applies and Set carries on. A 0 here would end Set as a
      // refusal.
      return std::nullopt;
  }
}

bool IntgTranslation::Intercepted(SdPropertyId id, int32_t value) {
  const bool intercepted = ((suspendMask_ & kSuspendLinear) != 0 && IsSuspendedLinear(id)) ||
                           ((suspendMask_ & kSuspendStacked) != 0 && IsSuspendedStacked(id));
  if (!intercepted) return false;
  for (SavedEnable& entry : saved_) {
    // Replaces the value that the restore will use, so the last of several settings made during
    // the suspension wins.
    if (entry.used && entry.id == id) entry.value = value;
  }
  return true;
}

void IntgTranslation::Save(SdPropertyId id, int32_t value) {
  // Taking the first free slot reuses the gap left by a restored group. A value that finds no slot
  // is not kept, which is why both suspensions check for room before they save anything.
  auto* free = std::ranges::find(saved_, false, &SavedEnable::used);
  if (free != saved_.end()) *free = {.id = id, .value = value, .used = true};
}

int32_t IntgTranslation::Suspend(IntgHandle handle, int32_t mask) {
  const auto wanted = static_cast<uint32_t>(mask);
  // A group acts only when its bit changes, so repeating a mask does nothing; a second suspension
  // would otherwise save the zeros left by the first. Going from 1 to 2 restores the linear
  // enables, then saves the stacked ones in the slots just freed.
  const auto turnsOn = [&](uint32_t bit) { return (wanted & bit) != 0 && (suspendMask_ & bit) == 0; };
  const auto turnsOff = [&](uint32_t bit) { return (wanted & bit) == 0 && (suspendMask_ & bit) != 0; };
  if (turnsOn(kSuspendLinear) && !SuspendLinear(handle)) return 0;
  if (turnsOff(kSuspendLinear)) RestoreLinear(handle);
  if (turnsOn(kSuspendStacked) && !SuspendStacked(handle)) return 0;
  if (turnsOff(kSuspendStacked)) RestoreStacked(handle);
  // The whole mask is kept, and Get returns it, though only the two lowest bits have an effect.
  suspendMask_ = wanted;
  return 1;
}

bool IntgTranslation::SuspendLinear(IntgHandle handle) {
  const auto free = std::ranges::find(saved_, false, &SavedEnable::used);
  // With the stacked group already saved, the first free slot is 4, which still passes. A refusal
  // comes before anything is saved or switched off.
  if (static_cast<size_t>(free - saved_.begin()) > kLastLinearStart) return false;
  const auto saveOptions = [&](const auto& ids, IntgPropertyId engineId) {
    for (const SdPropertyId id : ids) {
      // Each value is saved before its option word is cleared. One engine write after the loop
      // then switches the whole group off, since its members share a word.
      Save(id, Option(id));
      SetOption(id, 0);
    }
    IntgSetProperty(handle, engineId, 0);
  };
  saveOptions(kUpcEanEnables, Ie::UpcEanEnable);
  saveOptions(kCode128Enables, Ie::Code128Enable);
  const auto save = [this](SdPropertyId id, int32_t value) { Save(id, value); };
  // Starting from empty slots, the first eleven rows take slots 7 to 17, DataBar 18 to 20 and the
  // remaining rows 21 to 25. The split affects only this order, because restoring goes by id and
  // the two parts together cover the table.
  constexpr size_t kBeforeDataBar = 11;
  SaveFromEngine(handle, std::span(kSuspendedLinear).first(kBeforeDataBar), save);
  saveOptions(kDataBarEnables, Ie::DataBarEnable);
  SaveFromEngine(handle, std::span(kSuspendedLinear).subspan(kBeforeDataBar), save);
  return true;
}

void IntgTranslation::RestoreLinear(IntgHandle handle) {
  for (SavedEnable& entry : saved_) {
    // Both groups share saved_, so entries of a stacked suspension are passed over and stay
    // parked.
    if (!entry.used || !IsSuspendedLinear(entry.id)) continue;
    entry.used = false;
    // SetOption accepts the UPC/EAN, Code 128 and DataBar enables. Those it turns down are held by
    // the engine and are written there directly.
    if (!SetOption(entry.id, entry.value)) RestoreToEngine(handle, kSuspendedLinear, entry.id, entry.value);
  }
  // The three shared words are written after the loop, when all their options are back; built
  // earlier, they would lack the enables not yet restored.
  IntgSetProperty(handle, Ie::UpcEanEnable, OrOf(kUpcEanEnables));
  IntgSetProperty(handle, Ie::Code128Enable, OrOf(kCode128Enables));
  IntgSetProperty(handle, Ie::DataBarEnable, DataBarEnables());
}

bool IntgTranslation::SuspendStacked(IntgHandle handle) {
  const auto free = std::ranges::find(saved_, false, &SavedEnable::used);
  // A linear suspension fills slots 0 to 25, so the first free one is then 26, the highest start
  // allowed.
  if (static_cast<size_t>(free - saved_.begin()) > kLastStackedStart) return false;
  SaveFromEngine(handle, kSuspendedStacked, [this](SdPropertyId id, int32_t value) { Save(id, value); });
  return true;
}

void IntgTranslation::RestoreStacked(IntgHandle handle) {
  for (SavedEnable& entry : saved_) {
    if (!entry.used || !IsSuspendedStacked(entry.id)) continue;
    entry.used = false;
    // Written directly and not through Set, which would still intercept this id, because Suspend
    // updates the mask only after the restore.
    RestoreToEngine(handle, kSuspendedStacked, entry.id, entry.value);
  }
}

}  // namespace kestro
