/*
 * Turns the properties set on an instance into what the engine takes, a decode request and a table
 * of settings words, and runs the decode. IntgDecode builds the request first, since some settings
 * are worked out from it, then calls the engine, clears the stop flag and turns the status into a
 * last error. The engine calls back through adapters that are given no instance, so they find it
 * by the live handle and answer from its stop flag. Frame copies and votes stay in the instance,
 * and the request and the settings point to them.
 */
#include "decoders/integrated/core/api/decode_request.h"

#include <algorithm>
#include <array>
#include <new>
#include <utility>

#include "decoders/integrated/core/api/property_handlers.h"
#include "decoders/integrated/core/session/session.h"

namespace kestro {
namespace {

using Id = IntgPropertyId;
using Setting = IntgSetting;

constexpr int32_t kFullMode = 0x400;

// Bits of the option words that several properties share.
constexpr int32_t kShortestLengthBit = 1 << 30;  // symbols of the shortest length are read
constexpr int32_t kNextLengthBit = 1 << 29;      // and those of the next length
constexpr int32_t kShortMarginBit = 1 << 28;

// bit runs from 0 to 31. The answer is 0 or 1, so callers may multiply a flag by it.
int32_t Bit(int32_t value, int bit) { return (static_cast<uint32_t>(value) >> bit) & 1; }

// The two-bit masks of the short lengths, at bits 30 and 29.
int32_t ShortLengths(int32_t mask) {
  // Mask 1 gives 0x40000000, 2 gives 0x20000000 and 3 gives both; higher bits of the mask are
  // ignored.
  return (Bit(mask, 0) != 0 ? kShortestLengthBit : 0) | (Bit(mask, 1) != 0 ? kNextLengthBit : 0);
}

// Callers work out the word even for a symbology that is off; it is then dropped whole, so none of
// its option bits reach the engine.
int32_t EnabledOr(bool enabled, int32_t word) { return enabled ? word : kIntgSlotOff; }

// The preferred centre: the middle when unset or outside, and never in the outer quarters.
int32_t Centre(int32_t wanted, int32_t size) {
  // With a size of 640 the result lies between 160 and 480: 0 and 700 count as unset and give 320,
  // 100 is raised to 160 and 600 is lowered to 480.
  const int32_t centre = wanted < 1 || wanted >= size ? size >> 1 : wanted;
  return std::clamp(centre, size >> 2, (size >> 1) + (size >> 2));
}

int32_t Code128Options(const IntgInstance& p) {
  constexpr int32_t kGs1Bit = 1 << 30;
  constexpr int32_t kRelaxedMarginBit = 1 << 29;
  constexpr int32_t kNoPlainCode128 = 1;
  constexpr int32_t kCodablockF = 2;
  constexpr int32_t kGs1128 = 8;
  constexpr int32_t kMisreadCode128Bit = 4;
  const int32_t enable = p[Id::Code128Enable];
  const int32_t margin = p[Id::Code128ShortMargin];
  // The parts are added, which equals setting bits as long as no two share one. Plain Code 128 has
  // a bit for its absence, so with the other options clear an enable of 2, GS1-128 alone, gives 1
  // + 8 = 9, and Codablock F alone gives 1 + 2 = 3.
  int32_t word = (p[Id::Misreads] & kMisreadCode128Bit) + kGs1Bit * (margin & 1);
  // Margin 1 has set bit 30 above; margin 2 is even, so it leaves that bit clear and takes bit 29.
  if (margin == 2) word += kRelaxedMarginBit;
  if (Bit(enable, 0) == 0) word += kNoPlainCode128;
  if (p[Id::CodablockFEnable] != 0) word += kCodablockF;
  if (Bit(enable, 1) != 0) word += kGs1128;
  return EnabledOr(enable != 0 || p[Id::CodablockFEnable] != 0, word);
}

int32_t Code39Options(const IntgInstance& p) {
  constexpr int32_t kPlainWithoutCheck = 8;
  constexpr int32_t kTriopticWithoutQuietZone = 1 << 28;
  constexpr int32_t kTriopticShortQuietZone = 1 << 29;
  constexpr int32_t kRelaxedMarginBit = 1 << 27;
  constexpr int32_t kShortMargin = 1 << 30;
  constexpr int32_t kCodablockA = 0x10;
  constexpr int32_t kTrioptic = 0x20;
  const bool plain = p[Id::Code39Enable] != 0;
  // The check value must stay below 4, where the full ASCII flag begins. Without plain Code 39
  // both are left out: Trioptic alone gives 8 + 0x20 = 0x28 when no margin bits are set.
  int32_t word = plain ? p[Id::Code39Check] + 4 * p[Id::Code39FullAscii] : kPlainWithoutCheck;
  word +=
      p[Id::TriopticQuietZone] == 2 ? kTriopticWithoutQuietZone : kTriopticShortQuietZone * p[Id::TriopticQuietZone];
  if (Bit(p[Id::Code39ShortMargin], 1) != 0) word += kRelaxedMarginBit;
  word += kShortMargin * Bit(p[Id::Code39ShortMargin], 0);
  if (p[Id::CodablockAEnable] != 0) word += kCodablockA;
  if (p[Id::TriopticEnable] != 0) word += kTrioptic;
  return EnabledOr(plain || p[Id::CodablockAEnable] != 0 || p[Id::TriopticEnable] != 0, word);
}

int32_t UpcEanOptions(const IntgInstance& p) {
  constexpr int32_t kUpcEAsEightDigits = 1;
  constexpr int32_t kNoAddOnSearch = 2;
  constexpr int32_t kRelaxedTwoDigitAddOn = 4;
  constexpr int32_t kLongerAddOnSearch = 8;
  const int32_t addOns = p[Id::UpcEanAddOns];
  // Bit 0 of the add-on setting asks for the search, and the whole values 3 and 5 pick a variant
  // of it. So 0 gives 2, 1 gives 0, 3 gives 4 and 5 gives 8, before the other bits are added.
  int32_t word = Bit(addOns, 0) == 0 ? kNoAddOnSearch : 0;
  if (p[Id::UpcEExpand] == 0) word += kUpcEAsEightDigits;
  if (addOns == 3) word += kRelaxedTwoDigitAddOn;
  if (addOns == 5) word += kLongerAddOnSearch;
  // In this word bit 30 stands for the short margin, not for a length. The property must be 0 or
  // 1, since 2 would overflow.
  word += kShortestLengthBit * p[Id::UpcEanShortMargin];
  return EnabledOr(p[Id::UpcEanEnable] != 0, word);
}

// A set bit turns a variant off: each enable bit names one.
int32_t DataBarOptions(int32_t enables) {
  constexpr int32_t kAllVariants = 31;
  constexpr std::array<int32_t, 5> kVariantOfBit{8, 16, 4, 1, 2};
  constexpr int kAllBit = 15;
  // Starts with the five variants off and takes away the bits of those enabled. The bits are
  // distinct and go at most once, so nothing is borrowed: enables 1 gives 31 - 8 = 23, enables 3
  // gives 7, and bit 15 alone gives 0.
  int32_t word = kAllVariants;
  for (size_t bit = 0; bit < kVariantOfBit.size(); ++bit) {
    if (Bit(enables, static_cast<int>(bit)) != 0 || Bit(enables, kAllBit) != 0) word -= kVariantOfBit[bit];
  }
  return EnabledOr(enables != 0, word);
}

int32_t OcrOptions(const IntgInstance& p) {
  int32_t word = p[Id::OcrDirection];
  if (p[Id::OcrPassportChecks] != 0) word += 8;
  if (p[Id::OcrUncertainCharacters] != 0) word += 16;
  // These are multiplied, not tested, so their values count: OcrEnable fills bit 9 and up, and a
  // value of 2 gives 1024. The direction must stay below 8 to keep clear of the flags.
  word += 32 * p[Id::OcrOptionA] + 64 * p[Id::OcrBusyBackground] + 128 * p[Id::OcrUpperCase] +
          256 * p[Id::OcrSingleLines] + 512 * p[Id::OcrEnable];
  return EnabledOr(p[Id::OcrEnable] != 0, word);
}

void BuildOptionWords(const IntgInstance& p, IntgDecodeParams& request) {
  constexpr int32_t kAztecVariants = 3;
  constexpr int32_t kMsiDefaultCheck = 4;
  request.maxiCodeOptions = p[Id::MaxiCodeEnable];
  // Where the enable is stored less one, 0 becomes -1 and 1 becomes 0, so such a word cannot be
  // tested as a plain flag.
  request.pdf417Options = p[Id::Pdf417Enable] - 1;
  request.code128Options = Code128Options(p);
  request.code39Options = Code39Options(p);
  request.itfOptions = EnabledOr(p[Id::Interleaved25Enable] != 0,
                                 p[Id::Interleaved25Check] | ShortLengths(p[Id::Interleaved25ShortLengths]) |
                                     (p[Id::Interleaved25ShortMargin] != 0 ? kShortMarginBit : 0));
  request.upcEanOptions = UpcEanOptions(p);
  request.codabarOptions =
      EnabledOr(p[Id::CodabarEnable] != 0, kShortestLengthBit * p[Id::CodabarShortMargin] + 2 * p[Id::CodabarCheck]);
  // The enable has the two bits below the mirror flag: 1 with mirror and second try gives 1 + 4 +
  // 8 = 13.
  request.dataMatrixOptions = p[Id::DataMatrixEnable] + 4 * p[Id::DataMatrixMirror] + 8 * p[Id::DataMatrixSecondTry];
  request.qrOptions = p[Id::QrEnable];
  // A selection that maps to no postal options switches the slot off instead of failing the
  // decode.
  request.postalOptions = PostalOptionsOf(p[Id::PostalSelection]).value_or(kIntgSlotOff);
  request.dataBarOptions = DataBarOptions(p[Id::DataBarEnable]);
  // Bits set in the property are clear in the word, so 0 becomes -1 and 1 becomes -2.
  request.compositeOptions = ~p[Id::Composite];
  request.code93Options = EnabledOr(p[Id::Code93Enable] != 0, kShortestLengthBit * p[Id::Code93ShortMargin]);
  // One of the low two bits must be set for the value to pass, and then it passes whole: 4 gives
  // 0, but 5 gives 5.
  request.aztecOptions = (p[Id::AztecEnable] & kAztecVariants) != 0 ? p[Id::AztecEnable] : 0;
  request.stackedL1Options = p[Id::MicroPdf417Enable] - 1;
  request.straight25TwoBarOptions = EnabledOr(p[Id::Iata25Enable] != 0, ShortLengths(p[Id::Iata25ShortLengths]));
  request.straight25ThreeBarOptions =
      EnabledOr(p[Id::Straight25Enable] != 0, ShortLengths(p[Id::Straight25ShortLengths]));
  request.msiOptions = EnabledOr(p[Id::MsiEnable] != 0, p[Id::MsiCheck] == kMsiDefaultCheck ? 0 : p[Id::MsiCheck]);
  request.x1Options = p[Id::X1Enable] - 1;
  request.options36 = p[Id::GridMatrixEnable] - 1;
  request.code11Options = EnabledOr(p[Id::Code11Enable] != 0, p[Id::Code11Check] << 1);
  request.x2Options =
      EnabledOr(p[Id::Matrix25Enable] != 0, p[Id::Matrix25Check] | ShortLengths(p[Id::Matrix25ShortLengths]));
  request.telepenOptions = EnabledOr(p[Id::TelepenEnable] != 0, p[Id::TelepenOriginalOutput]);
  request.x5Options = EnabledOr(p[Id::Nec25Enable] != 0, p[Id::Nec25Check] | ShortLengths(p[Id::Nec25ShortLengths]));
  request.ocrOptions = OcrOptions(p);
  request.x9Options = EnabledOr(p[Id::ChinaPostEnable] != 0, ShortLengths(p[Id::ChinaPostShortLengths]));
  request.options43 = p[Id::Group32Enable] - 1;
  request.xcOptions = EnabledOr(p[Id::KoreaPostEnable] != 0, p[Id::KoreaPostNoCheck] + 2 * p[Id::KoreaPostReversed]);
  request.hanXinOptions = p[Id::HanXinEnable];
  request.xfOptions = p[Id::XfEnable] - 1;
  request.option47 = p[Id::SearchShortcut];
}

// The settings words that take a property's value as it is.
struct CopiedSetting {
  Setting word;
  FieldOf field;
};

// The pairing here is what links a word to its property, as the names on the two sides often
// differ: AusPostRawBars takes AustraliaPostEnable. Do not list a word that WriteComputedSettings
// also writes, because that runs later and its value would win.
constexpr CopiedSetting kCopiedSettings[] = {
    {Setting::MaxiCodeSecondaryMessage, Id::MaxiCodeSearch},
    {Setting::PostalScoreFloor, Id::PostalMinPitch},
    {Setting::PostalScoreDivisor, Id::PostalMaxPitch},
    {Setting::EngineLevelLow, Id::EffortLevel},
    {Setting::EngineLevelHigh, Id::EffortLimit},
    {Setting::DataMatrixSpanA, Id::DataMatrixMinSpacing},
    {Setting::DataMatrixSpanB, Id::DataMatrixMaxSpacing},
    {Setting::DataMatrixMinModules, Id::DataMatrixMinSize},
    {Setting::DataMatrixMaxModules, Id::DataMatrixMaxSize},
    {Setting::DataMatrixOrientation, Id::DataMatrixOrientation},
    {Setting::DataMatrixLowContrast, Id::DataMatrixLowContrast},
    {Setting::DataMatrixKeepCorner, Id::DataMatrixShiftedTiles},
    {Setting::DataMatrixEdgeLegs, Id::DataMatrixEdgeLegs},
    {Setting::DataMatrixAsciiZeroAfterShift, Id::DataMatrixQuietZone},
    {Setting::RepeatsByDistance, Id::ReportEachSymbol},
    {Setting::RepeatDistance, Id::ReportDistance},
    {Setting::DiagonalScanLines, Id::Diagonals},
    {Setting::UndecodableReports, Id::UndecodableReports},
    {Setting::UndecodableReportsOther, Id::UndecodableKinds},
    {Setting::PostalRegionHeight, Id::PostalWordA},
    {Setting::PostalRegionLeft, Id::PostalWordB},
    {Setting::PostalRegionTop, Id::PostalWordC},
    {Setting::PostalRegionWidth, Id::PostalWordD},
    {Setting::MisencodedReports, Id::SymbolChecks},
    {Setting::LinearTolerance, Id::LinearTolerance},
    {Setting::PostalWordE, Id::PostalWordE},
    {Setting::PostalWordF, Id::PostalWordF},
    {Setting::PostalWordG, Id::PostalWordG},
    {Setting::PostalWordH, Id::PostalWordH},
    {Setting::LinearWordA, Id::LinearWordA},
    {Setting::LinearWordB, Id::LinearWordB},
    {Setting::LinearWordC, Id::LinearWordC},
    {Setting::ExtraOptionD, Id::LinearWordD},
    {Setting::DataMatrixOptionA, Id::DataMatrixCornerMode},
    {Setting::DataMatrixOptionB, Id::DataMatrixCornerA},
    {Setting::DataMatrixOptionC, Id::DataMatrixCornerB},
    {Setting::DataMatrixOptionD, Id::DataMatrixCornerC},
    {Setting::FrameOptionA, Id::Sharpening},
    {Setting::FrameOptionB, Id::SharpeningLevel},
    {Setting::EngineOptionBits, Id::Misreads},
    {Setting::X1MinBars, Id::X1MinElements},
    {Setting::X1MaxBars, Id::X1MaxElements},
    {Setting::X1MinValue, Id::X1MinSpan},
    {Setting::X1MaxValue, Id::X1MaxSpan},
    {Setting::X1ReverseReading, Id::X1OptionB},
    {Setting::X1VerticalLines, Id::X1OptionA},
    {Setting::X1ThresholdRule, Id::X1OptionC},
    {Setting::AusPostReportFcc0, Id::AustraliaPostInterpretation},
    {Setting::AusPostAppendParity, Id::PostalCheck},
    {Setting::AusPostRawBars, Id::AustraliaPostEnable},
    {Setting::AusPostCustomerInfo, Id::AustraliaPostBarOutput},
    {Setting::AusPostRawFormatCode, Id::AustraliaPostCheck},
    {Setting::Rm4sccStrictSecondBest, Id::PostalMinBars},
    {Setting::IntelligentMailOptions, Id::PostalMaxBars},
    {Setting::DropCodablockFLike, Id::Code128CodablockLink},
    {Setting::Code128WholeModuleTolerance, Id::Code128Bounds},
    {Setting::DropCodablockALike, Id::Code39CodablockLink},
    {Setting::PeriodAgreementTwoToOne, Id::DataMatrixUnevenModules},
    {Setting::Code128BackwardCorners, Id::Group25Enable},
    {Setting::GroupOptionA, Id::Group25Level},
    {Setting::GroupOptionB, Id::Group25Steps},
    {Setting::GroupOptionC, Id::Group25Lower},
    {Setting::GroupOptionD, Id::Group25Upper},
    {Setting::GroupOptionE, Id::Group25Size},
    {Setting::GroupOptionF, Id::Group25Percent},
    {Setting::GroupOptionG, Id::Group27OptionA},
    {Setting::GroupOptionH, Id::Group27OptionB},
    {Setting::MicroPdfPreciseCorners, Id::Group31OptionA},
    {Setting::GroupOptionI, Id::Group34Option},
    {Setting::Code128MinPartialLength, Id::Code128MinLength},
    {Setting::Code39MinPartialLength, Id::Code39MinLength},
    {Setting::ItfMinPartialLength, Id::Interleaved25MinLength},
    {Setting::UpcEanMinPartialLength, Id::UpcEanMinLength},
    {Setting::QrWideFinder, Id::QrSmall},
    {Setting::QrEdgeRepair, Id::QrUnevenModules},
    {Setting::Group28Level, Id::Group28Level},
    {Setting::UpcEanCollection, Id::UpcAFromEan13},
    {Setting::Pdf417TextShiftMode, Id::Pdf417Correction},
    {Setting::ResetVotesEachDecode, Id::Pdf417ResetVotes},
    {Setting::VoteAge, Id::Pdf417VoteFrames},
    {Setting::VoteMatchPercent, Id::Pdf417VoteMargin},
    {Setting::SpeedLevel, Id::SpeedLevel},
    {Setting::FullScanPlans, Id::SingleRowCheck},
    {Setting::EciTransmission, Id::EdgeDecoding},
    {Setting::PostalMirror, Id::PostalMirror},
    {Setting::DataMatrixGrowScaleShift, Id::DataMatrixHighDensity},
    {Setting::Group31OptionB, Id::Group31OptionB},
    {Setting::Group31Percent, Id::Group31Percent},
    {Setting::Code39ReaderOptions, Id::Code39Bounds},
    {Setting::Code39ReaderOptionsB, Id::Code39Security},
    {Setting::CodabarReaderOptions, Id::CodabarConcatenation},
    {Setting::FastMode, Id::FastMode},
    {Setting::CompositeStrict, Id::CompositeStrict},
    {Setting::OcrOptions, Id::OcrTemplateFlag},
    {Setting::PatternReaders, Id::SearchLevelA},
    {Setting::NarrowPatternLists, Id::SearchLevelB},
    {Setting::TrackerRunExtraction, Id::RunExtraction},
    {Setting::SubModuleEdges, Id::SubModuleEdges},
    {Setting::XDashFinders, Id::SubPixelEdges},
    {Setting::NarrowScanPlans, Id::CentralScanOnly},
    {Setting::SwathSampler, Id::DamagedCodes},
    {Setting::GridInterpolation, Id::GridInterpolation},
    {Setting::GridStartColumn, Id::GridStartColumn},
    {Setting::GridStartRow, Id::GridStartRow},
    {Setting::GridColumnStep, Id::GridColumnStep},
    {Setting::GridRowStep, Id::GridRowStep},
    {Setting::StrictUpcEanColumns, Id::UpcEanSecurity},
    {Setting::ThoroughCode128, Id::Code128Security},
    {Setting::HanXinDropFirstByte, Id::HanXinBinaryCount},
    {Setting::KeepTruncatedAztec, Id::AztecCompact},
    {Setting::GridScanKeepsCentre, Id::SearchShortcut},
};

// Flags that ask a symbology's corners of its lattice rows, at their bits of the two words.
struct LatticeFlag {
  FieldOf field;
  int bit;
};

// Bits may repeat. MicroPdf417Tuning and DataBarStackedTuning share bit 1, so either one sets it,
// and DataBarStackedTuning has a second entry for bit 3.
constexpr LatticeFlag kLatticeCorners[] = {
    {Id::Straight25Tuning, 0},      {Id::MicroPdf417Tuning, 1}, {Id::DataBarStackedTuning, 1},
    {Id::DataBarStackedTuning, 3},  {Id::UpcEanTuning, 2},      {Id::Code128Tuning, 4},
    {Id::DataBarExpandedTuning, 4}, {Id::Code39Tuning, 5},      {Id::CodabarTuning, 6},
    {Id::Interleaved25Tuning, 9},   {Id::DataBarTuning, 15},    {Id::Code93Tuning, 18},
    {Id::Iata25Tuning, 22},         {Id::MsiTuning, 23},        {Id::Code11Tuning, 28},
};

constexpr LatticeFlag kLatticeCornersOther[] = {
    {Id::Matrix25Tuning, 0},
    {Id::TelepenTuning, 1},
    {Id::Nec25Tuning, 2},
    {Id::ChinaPostTuning, 6},
};

template <size_t kCount>
int32_t FlagWord(const IntgInstance& p, const LatticeFlag (&flags)[kCount]) {
  uint32_t word = 0;
  for (const LatticeFlag& flag : flags) {
    // The bits are joined by or, since adding two flags at bit 1 would carry into bit 2.
    // Code128Tuning with Code39Tuning gives 16 + 32 = 48.
    if (p.fields[flag.field.row].Number() != 0) word |= 1U << flag.bit;
  }
  return static_cast<int32_t>(word);
}

void WriteComputedSettings(const IntgInstance& p, const IntgDecodeParams& request, IntgSettings& s) {
  constexpr std::array<int32_t, 4> kPostalScanModes{3, 0, 1, 2};
  constexpr int32_t kPercent = 100;
  const bool sharp = Bit(p[Id::Misreads], 1) != 0;
  s[Setting::MaxiCodeSharpBullseye] = sharp ? 1 : 0;
  // The match is exact: a mode of 0x400 with further bits set still gives 1.
  s[Setting::RegisterOnly] = p[Id::Mode] != kFullMode ? 1 : 0;
  const auto scaled = [&p](FieldOf percent) {
    // The product is formed in 64 bits because two large 32-bit values would overflow before the
    // division. The fraction is cut off: 75 percent of 150 gives 112.
    return static_cast<int32_t>(int64_t{p[percent]} * p[Id::ImageScale] / kPercent);
  };
  s[Setting::PostalRegionWidthScale] = scaled(Id::ImageWidthPercent);
  s[Setting::PostalRegionHeightScale] = scaled(Id::ImageHeightPercent);
  // The mask keeps the index inside the table, for negative values too. Orientations 0, 1, 2 and 3
  // give modes 3, 0, 1 and 2.
  s[Setting::PostalScanMode] = kPostalScanModes[static_cast<size_t>(p[Id::PostalOrientation] & 3)];
  s[Setting::SharpProfiles] = sharp ? 1 : 0;
  s[Setting::TrackerSingleLine] = sharp ? 1 : 0;
  s[Setting::TrackerLowerGain] = sharp && p[Id::Code128Bounds] == 0 ? 1 : 0;
  // DataMatrixBinarise wins when both properties are set, giving 1 and not 3.
  s[Setting::DataMatrixCallerReach] = p[Id::DataMatrixBinarise] != 0 ? 1 : p[Id::DataMatrixSmall] != 0 ? 3 : 0;
  s[Setting::TenGreyLevels] = Bit(p[Id::ScanOptions], 0);
  s[Setting::ItfStartThresholdPreset] = Bit(p[Id::ScanOptions], 1);
  s[Setting::ScanOptionsBit3] = Bit(p[Id::ScanOptions], 3);
  // DataMatrixSmall passes on its own value; the second try counts only when that is 0, and gives
  // 1.
  s[Setting::GridScanWideSpacing] =
      p[Id::DataMatrixSmall] != 0 ? p[Id::DataMatrixSmall] : (p[Id::DataMatrixSecondTry] != 0 ? 1 : 0);
  s[Setting::ImageHeight] = request.height;
  s[Setting::LatticeCorners] = FlagWord(p, kLatticeCorners);
  s[Setting::LatticeCornersOther] = FlagWord(p, kLatticeCornersOther);
  s[Setting::LowContrastThresholds] = 1;
  s[Setting::ContrastStretch] = p[Id::ContrastStretch] != 0 ? 1 : 0;

  // An envelope property counts only while its symbology is enabled. For Aztec that means one of
  // the low two bits, the same test as for aztecOptions.
  const bool qr = request.qrOptions != 0 && p[Id::QrEnvelope] != 0;
  const bool maxiCode = request.maxiCodeOptions != 0 && p[Id::MaxiCodeEnvelope] != 0;
  const bool aztec = (p[Id::AztecEnable] & 3) != 0 && p[Id::AztecEnvelope] != 0;
  s[Setting::QrFurtherRows] = qr ? 1 : 0;
  s[Setting::MaxiCodeFurtherRows] = maxiCode ? 1 : 0;
  s[Setting::AztecFurtherRows] = aztec ? 1 : 0;
  s[Setting::RowScanEnvelope] = qr || maxiCode || aztec ? 1 : 0;
}

// The frame the engine may write on: the host's own when it gave it writable, else a copy that the instance keeps.
// The copy keeps its memory from one decode to the next, so that a frame no larger than the last allocates nothing.
// Nothing when the pixels are fewer than the frame's geometry needs.
uint8_t* WritablePixels(const PropertyValue& pixels, size_t needed, Bytes& copy) {
  const ByteView bytes = pixels.Bytes();
  // FrameBytes answers 0 for an impossible geometry, so such a frame is refused here whatever
  // pixels the host supplied.
  if (needed == 0 || bytes.data() == nullptr || bytes.size() < needed) return nullptr;
  if (pixels.Holds() == PropertyValue::Kind::Buffer) return pixels.Buffer().data();
  // Bytes past the last pixel are not copied. The pointer holds until the copy is next assigned or
  // grows.
  copy.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(needed));
  return copy.data();
}

// Bytes from the first pixel to the last, or 0 for a geometry that no frame has.
size_t FrameBytes(int32_t width, int32_t height, int32_t stride) {
  if (width <= 0 || height <= 0 || stride < width) return 0;
  // The last row counts only its pixels, so the host need not supply padding after it: 640 by 480
  // with a stride of 648 needs 648 * 479 + 640 = 311032 bytes. The factors are widened first, so
  // the product is not formed in int32_t.
  return static_cast<size_t>(stride) * static_cast<size_t>(height - 1) + static_cast<size_t>(width);
}

// The pointer is used untested, so call this only while an instance is live, as it is during a
// decode.
IntgInstance& OnlyInstance() { return *IntgInstanceFromHandle(IntgLiveHandle()); }

int AnswerFromStop(const IntgInstance& instance) {
  constexpr int kGoOn = 1;
  const int32_t stop = instance.stop;
  if (stop == kIntgRun) return kGoOn;
  return stop == kIntgHostGiveUp ? kIntgHostGiveUp : kIntgHostStop;
}

void CallHostHook(FieldOf hookField) {
  const PropertyValue::Callback hook = OnlyInstance().Field(hookField).Function();
  if (hook) hook(IntgLiveHandle(), 0);
}

// The engine's hooks take no arguments, so each property needs a function of its own to say which
// one is meant.
void HookAAdapter() { CallHostHook(Id::HookA); }
void HookBAdapter() { CallHostHook(Id::HookB); }

}  // namespace

// The request points into the instance or into the host's buffer, so these pixels must stay in
// place until the decode ends.
IntgDecodeParams IntgBuildDecodeRequest(IntgInstance& instance) {
  IntgDecodeParams request;
  request.stride = instance[Id::ImageStride];
  request.width = instance[Id::ImageWidth];
  request.height = instance[Id::ImageHeight];
  request.layout = instance[Id::ImageLayout];
  const size_t needed = FrameBytes(request.width, request.height, request.stride);
  const PropertyValue& pixels = instance.Field(Id::ImagePixels);
  request.pixels = WritablePixels(pixels, needed, instance.frameCopy);
  // The grid scan's image shares the geometry of the main one but has its own copy, so both may be
  // read-only at once.
  request.auxPixels = WritablePixels(instance.Field(Id::GridScanPixels), needed, instance.gridScanCopy);
  request.centreX = Centre(instance[Id::CentreX], request.width);
  request.centreY = Centre(instance[Id::CentreY], request.height);

  request.onResult = IntgResultAdapter;
  request.mayContinue = IntgMayContinueAdapter;
  request.notify = IntgNotifyAdapter;
  // Unlike the three callbacks above, a hook is set only when the host gave one; otherwise the
  // request keeps its default.
  if (!instance.Field(Id::HookA).IsNone()) request.hookA = HookAAdapter;
  if (!instance.Field(Id::HookB).IsNone()) request.hookB = HookBAdapter;
  BuildOptionWords(instance, request);
  return request;
}

void IntgWriteSettings(IntgInstance& instance, const IntgDecodeParams& request, IntgSettings& settings) {
  for (const CopiedSetting& copied : kCopiedSettings) {
    settings[copied.word] = instance.fields[copied.field.row].Number();
  }
  WriteComputedSettings(instance, request, settings);
  settings.prefilterBuffer = instance.Field(Id::PreFilterImage).Buffer();
  settings.prefilterProgram = instance.preFilter;
  // The table belongs to the instance, so votes outlast this decode and can count in the next.
  settings.voteTable = &instance.votes;
}

int IntgMayContinueAdapter() {
  IntgInstance& instance = OnlyInstance();
  // The host is called before stop is read, so a stop set during the callback shows in this very
  // answer. Without a callback the flag alone decides.
  if (const auto mayContinue = instance.Field(Id::MayContinueCallback).Function()) mayContinue(IntgLiveHandle(), 0);
  return AnswerFromStop(instance);
}

int IntgNotifyAdapter(int code) {
  IntgInstance& instance = OnlyInstance();
  if (const auto notify = instance.Field(Id::NotifyCallback).Function()) notify(IntgLiveHandle(), code);
  return AnswerFromStop(instance);
}

bool IntgReserveFrame(IntgHandle handle) {
  IntgInstance* instance = IntgInstanceFromHandle(handle);
  if (instance == nullptr) {
    IntgSetLastError(IntgError::InvalidHandle);
    return false;
  }
  // Uses the geometry set so far, so set the image size before this call. An impossible one gives
  // 0 bytes, and reserving 0 changes nothing.
  const size_t bytes =
      FrameBytes((*instance)[Id::ImageWidth], (*instance)[Id::ImageHeight], (*instance)[Id::ImageStride]);
  try {
    // The front end gives its enhanced frame as the grid scan's image, also read-only.
    instance->frameCopy.reserve(bytes);
    instance->gridScanCopy.reserve(bytes);
    // This optional function is called inside the try, so its lack of memory is reported like that
    // of the copies.
    if (const auto reserve = IntgGlobal().reserveFrame)
      reserve((*instance)[Id::ImageWidth], (*instance)[Id::ImageHeight]);
  } catch (const std::bad_alloc&) {
    IntgSetLastError(IntgError::OutOfMemory);
    return false;
  }
  IntgSetLastError(IntgError::None);
  return true;
}

IntgDecodeStatus IntgDecode(IntgHandle handle) {
  IntgInstance* instance = IntgInstanceFromHandle(handle);
  if (instance == nullptr) {
    IntgSetLastError(IntgError::InvalidHandle);
    return IntgDecodeStatus::Failed;
  }
  IntgDecodeParams request = IntgBuildDecodeRequest(*instance);
  IntgWriteSettings(*instance, request, IntgEngineSettings());
  const IntgSessionStatus status = IntgDecodeImage(request);
  // Cleared after the decode and not before it, so a stop asked for ahead of the start still holds
  // for this decode but does not reach into the next.
  instance->stop = kIntgRun;

  switch (status) {
    case IntgSessionStatus::Finished:
      IntgSetLastError(IntgError::None);
      return IntgDecodeStatus::Finished;
    case IntgSessionStatus::Stopped:
      IntgSetLastError(IntgError::None);
      return IntgDecodeStatus::Stopped;
    case IntgSessionStatus::InvalidImage:
      IntgSetLastError(IntgError::InvalidImage);
      return IntgDecodeStatus::Failed;
    default:
      // A status not named above is reported as lack of memory.
      IntgSetLastError(IntgError::OutOfMemory);
      return IntgDecodeStatus::Failed;
  }
}

}  // namespace kestro
