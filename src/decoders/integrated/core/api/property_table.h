// Every property of the Integrated engine as one row of data: the form of its value, who may read and write it, the
// range a new value must lie in, its value in a new instance, and the handler that checks or carries out an access.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "decoders/integrated/core/api/property_id.h"

namespace kestro {

// PropertyRow starts as a Number, so a row has to ask for any other form. A flag has no form of
// its own: Flag builds a Number whose range is 0 to 1.
enum class PropertyKind : uint8_t {
  Number,
  Callback,
  Pointer,   // bytes that stay the host's
  Word,      // a number with no range
  Block,     // bytes held in the instance, copied out whole
  Text,      // copied out with its terminating zero
  TextList,  // items separated by a byte 1, copied out with zeros in their place
  Action,    // the handler does all the work
};

// The two result forms go with the instance's inResultCallback and resultWithoutData, which
// IntgResultAdapter sets just before it calls the host and clears once the host returns.
enum class PropertyAccess : uint8_t {
  ReadWrite,
  ReadOnly,
  Result,             // read-only, and readable only inside the result callback
  ResultWithoutData,  // the same, and readable also for a result that has no data
};

// None leaves an access to the generic checks and copies. A handler function is given the whole
// row, so one enumerator can serve several rows, which differ by identifier or by handlerArgument:
// MinimumLength stands in rows with 4 and in one with 8.
enum class PropertyHandler : uint8_t {
  None,
  ImageHeight,
  Mode,
  AllowedBits,    // the argument holds the bits a value may have
  MinimumLength,  // 0, or at least the argument
  PostalSelection,
  // Rows with this handler start either at -4, which has the two lowest bits clear and the others
  // set, or at 0.
  TwoBitMask,
  LowerBound,
  UpperBound,
  VoteTable,
  VoteTableSize,
  OcrTemplate,
  OcrBuiltInTemplates,
  OcrTemplateFlag,
  PreFilter,
  SettingsSnapshot,
  Refuse,
  // Fill writes 0 into a result field that does not apply, so the stored number alone cannot tell
  // "absent" from "zero". That is why some result properties need a handler as well as a field.
  ResultLinkKind,
  ResultFlags,
  ResultWords,
  ResultLinkedCount,
  ResultData,
};

// Must stay an aggregate without constructors, because the functions in property_rows build it
// with designated initialisers. The member defaults describe a read-write Number that is
// available, starts at 0 and has neither range nor handler. Each method below returns a changed
// copy, so calls can be chained, and calls that set different members may come in either order.
struct PropertyRow {
  // The zero identifier marks a row that was never filled in, and the last static_assert refuses
  // it. Designated initialisers must follow the order of declaration, so moving id, kind, access
  // or blockLength past one another stops the functions in property_rows from compiling.
  IntgPropertyId id{};
  PropertyKind kind = PropertyKind::Number;
  PropertyAccess access = PropertyAccess::ReadWrite;
  // Tells a real range from the unused 0 to 0 of a row that never called Range, such as CentreX.
  // Without it those rows would seem to admit nothing but 0.
  bool rangeChecked = false;
  int32_t minimum = 0;
  int32_t maximum = 0;
  // Holds numbers only. The Text and TextList rows leave it at 0, since their content does not fit
  // in a row.
  int32_t initial = 0;
  // An unavailable row keeps its place in the table, so RowOf still finds its identifier and the
  // rows after it keep their indexes.
  bool available = true;
  // Has to match a code in kLetterRules of result_properties.cpp: 0x4000 is the code for letter Q
  // and 0x800 the one for letter U. As 0 means no condition, a family that is reported under code
  // 0 with a sub-code cannot be named here.
  uint32_t onlyForSymbology = 0;  // a result's symbology code that the property needs, or 0
  PropertyHandler handler = PropertyHandler::None;
  // Its meaning depends on the handler. For AllowedBits it is a mask: 0x4F admits bits 0 to 3 and
  // bit 6, so a value of 0x10 has a bit outside it. For MinimumLength it is a length. Handlers
  // without a parameter leave it at 0.
  int32_t handlerArgument = 0;
  // Set for Block rows. ResultCorners has 32, which is the eight coordinates that Fill writes at
  // four bytes each, and ResultCentre has 8 for its two.
  uint16_t blockLength = 0;  // bytes

  // Sets rangeChecked together with the limits, so a row cannot have limits that go unnoticed.
  // Range(0, 2147483647) ends at the largest int32_t and therefore excludes just the negative
  // numbers.
  constexpr PropertyRow Range(int32_t least, int32_t most) const {
    PropertyRow row = *this;
    row.rangeChecked = true;
    row.minimum = least;
    row.maximum = most;
    return row;
  }
  // The value is not compared with the row's range. A row without this call starts at 0 even where
  // its range begins higher: ImageWidth starts at 0 although its range is 1 to 32768.
  constexpr PropertyRow Default(int32_t value) const {
    PropertyRow row = *this;
    row.initial = value;
    return row;
  }
  // Changes nothing but the availability; range, default and handler stay in the row. The count in
  // the static_assert below the table has to follow each use that is added or removed.
  constexpr PropertyRow NotAvailable() const {
    PropertyRow row = *this;
    row.available = false;
    return row;
  }
  // Replaces the whole access, so on a row made by Result it would lift the limit to the result
  // callback. The table uses it on rows that would otherwise be read-write.
  constexpr PropertyRow ReadOnly() const {
    PropertyRow row = *this;
    row.access = PropertyAccess::ReadOnly;
    return row;
  }
  // Writes handler and argument together. A second call on the same row replaces both, and puts
  // the argument back to 0 if it names none.
  constexpr PropertyRow Handled(PropertyHandler handler, int32_t argument = 0) const {
    PropertyRow row = *this;
    row.handler = handler;
    row.handlerArgument = argument;
    return row;
  }
  constexpr PropertyRow OnlyFor(uint32_t symbology) const {
    PropertyRow row = *this;
    row.onlyForSymbology = symbology;
    return row;
  }
  // For rows whose starting function fixes another form.
  // Result(ResultData).Of(PropertyKind::Action) becomes an action and still keeps the access of a
  // result, which Action(ResultData, ...) would not give it.
  constexpr PropertyRow Of(PropertyKind kind) const {
    PropertyRow row = *this;
    row.kind = kind;
    return row;
  }
};

namespace property_rows {

using enum IntgPropertyId;
using H = PropertyHandler;

constexpr PropertyRow Number(IntgPropertyId id) { return {.id = id}; }
constexpr PropertyRow Flag(IntgPropertyId id) { return Number(id).Range(0, 1); }
constexpr PropertyRow Word(IntgPropertyId id) { return {.id = id, .kind = PropertyKind::Word}; }
constexpr PropertyRow Callback(IntgPropertyId id) { return {.id = id, .kind = PropertyKind::Callback}; }
constexpr PropertyRow Pointer(IntgPropertyId id) { return {.id = id, .kind = PropertyKind::Pointer}; }
// Takes the handler as a required parameter, because the generic copy does not follow for an
// action: without a handler such a row would have nothing to carry it out.
constexpr PropertyRow Action(IntgPropertyId id, PropertyHandler handler) {
  return PropertyRow{.id = id, .kind = PropertyKind::Action}.Handled(handler);
}
// Facts about the engine that a host can read but not write. Numeric ones get their value through
// Default; the texts pass their form as the second argument.
constexpr PropertyRow Identity(IntgPropertyId id, PropertyKind kind = PropertyKind::Number) {
  return PropertyRow{.id = id, .kind = kind}.ReadOnly();
}
// alsoWithoutData is for fields that still say something when a symbol was found but not decoded.
// Length is one of them, as Data then stores kIntgNoData in it.
constexpr PropertyRow Result(IntgPropertyId id, bool alsoWithoutData = false) {
  return {.id = id, .access = alsoWithoutData ? PropertyAccess::ResultWithoutData : PropertyAccess::Result};
}
// Open without data too, because Fill stores the corners and the centre before it looks at the
// letter or the data.
constexpr PropertyRow ResultBlock(IntgPropertyId id, uint16_t bytes) {
  return {.id = id, .kind = PropertyKind::Block, .access = PropertyAccess::ResultWithoutData, .blockLength = bytes};
}

// With this as the argument of MinimumLength, 0 and 4 are accepted while 1 to 3 are not.
constexpr int32_t kShortestLength = 4;
constexpr int32_t kShortestInterleaved25Length = 8;
constexpr int32_t kLargestImageSide = 32768;

}  // namespace property_rows

// Unsigned because the top bit is set. The table casts it to int32_t, so a host reads a negative
// number with the same 32 bits and has to test bits, not the size of the number.
inline constexpr uint32_t kAvailableFeaturesA = 0x9EEEFFFD;
inline constexpr uint32_t kAvailableFeaturesB = 0x1FD95F;
// Serves both words of enabled features. After the cast to int32_t it reads as -1.
inline constexpr uint32_t kEnabledFeatures = 0xFFFFFFFF;

// "2015.3.1306": major, minor and build number.
inline constexpr std::string_view kIntgVersionText = "2015.3.1306";

// Parts count from 0 and must consist of decimal digits, which is not checked. For "2015.3.1306"
// and part 1, the prefix "2015." is removed, the text up to the next point is "3", and the result
// is 3.
constexpr int32_t VersionPart(std::string_view text, int part) {
  // Where no point is left, find gives npos and adding 1 wraps to 0, so nothing is removed. A part
  // number past the end therefore yields the last part again: part 3 of the version text is 1306,
  // like part 2.
  for (; part > 0; --part) text.remove_prefix(text.find('.') + 1);
  int32_t value = 0;
  // The last part has no point after it; substr then takes npos as its length and returns the rest
  // of the text.
  for (const char digit : text.substr(0, text.find('.'))) value = value * 10 + (digit - '0');
  return value;
}

// Has to be changed with every row added or removed. Too many rows do not compile, and too few
// leave empty rows at the end, which the last static_assert refuses.
inline constexpr size_t kPropertyCount = 280;

// Built in a lambda that is called at once, so that the short names of property_rows do not spread
// through kestro. H:: is needed because identifiers and handlers share names such as ImageHeight
// and Mode. A row's position is also the index of its value in the instance's fields, as
// ResultFiller::Set shows.
inline constexpr std::array<PropertyRow, kPropertyCount> kPropertyTable = [] {
  using namespace property_rows;
  return std::array<PropertyRow, kPropertyCount>{
      // The hardware key of older builds.
      Identity(KeyStatus).NotAvailable(),
      Identity(KeyLevel).Default(100).NotAvailable(),
      Number(KeyMode).Range(0, 3).NotAvailable(),
      Identity(KeySerial).NotAvailable(),
      PropertyRow{.id = KeyBlock, .kind = PropertyKind::Block, .blockLength = 32}.ReadOnly().NotAvailable(),
      Flag(KeyCheck).NotAvailable(),

      Callback(ResultCallback),
      Callback(MayContinueCallback),
      Callback(SpareCallback),
      Callback(HookA),
      Callback(HookB),
      Callback(NotifyCallback),
      Callback(KeepAliveCallback),

      Number(ImageHeight).Handled(H::ImageHeight),
      Number(ImageRows).Range(1, kLargestImageSide).NotAvailable(),
      Number(ImageStride).Range(1, kLargestImageSide),
      Number(ImageLayout).Range(0, 3),
      Pointer(ImagePixels),
      Pointer(GridScanPixels),
      Number(ImageWidth).Range(1, kLargestImageSide),
      Number(CentreX),
      Number(CentreY),
      Number(ImageWidthPercent).Default(100).NotAvailable(),
      Number(ImageHeightPercent).Default(100).NotAvailable(),
      Number(ImageScale).Default(5039).NotAvailable(),

      Word(EngineWord),
      Number(EffortLevel).Default(13).NotAvailable(),
      Number(EffortLimit).Default(200).NotAvailable(),
      Number(Mode).Default(1024).Handled(H::Mode),
      Flag(ReportEachSymbol),
      Number(ReportDistance).Range(0, 32768),
      Flag(ContrastStretch),
      Word(EngineExtra).NotAvailable(),
      Flag(Diagonals),
      Number(ScanOptions).Range(0, 15),
      Number(UndecodableReports).Handled(H::AllowedBits, 0x10001278),
      Number(UndecodableKinds).Handled(H::AllowedBits, 0x4F),
      Number(SymbolChecks).Handled(H::AllowedBits, 0x5100),
      Number(LinearTolerance).Range(0, 7),
      Flag(Sharpening),
      Number(SharpeningLevel).Range(0, 255),
      Number(Misreads).Range(0, 7),
      Action(SettingsSnapshot, H::SettingsSnapshot),
      Number(SpeedLevel),
      Flag(SingleRowCheck),
      Flag(FastMode).NotAvailable(),
      Flag(CompositeStrict),
      Flag(DamagedCodes),
      Number(EdgeDecoding).Range(0, 2),
      Number(SearchShortcut).Range(0, 50),

      Number(Stop).Range(0, 2),
      Number(ControlSpare).NotAvailable(),

      Number(SearchLevelA).Default(52),
      Number(SearchLevelB).Default(52),
      Flag(RunExtraction).Default(1),
      Flag(SubModuleEdges),
      Flag(SubPixelEdges).Default(1),
      Flag(CentralScanOnly).Default(1),
      Flag(GridInterpolation),
      Number(GridStartColumn).Range(1, 100).Default(2),
      Number(GridStartRow).Range(1, 100).Default(2),
      Number(GridColumnStep).Range(1, 100).Default(4),
      Number(GridRowStep).Range(1, 100).Default(4),

      Flag(CodabarEnable),
      Number(CodabarCheck).Range(0, 2),
      Flag(CodabarShortMargin),
      Flag(CodabarTuning),
      Number(CodabarConcatenation).Range(0, 3),

      Number(Code128Enable).Range(0, 3),
      Flag(Code128CodablockLink).Default(1),
      Number(Code128ShortMargin).Range(0, 2),
      Flag(Code128Bounds),
      Number(Code128MinLength).Handled(H::MinimumLength, kShortestLength),
      Flag(Code128Tuning),
      Flag(Code128Security),
      Flag(CodablockFEnable),

      Flag(Code39Enable),
      Number(Code39ShortMargin).Range(0, 3),
      Number(Code39Check).Range(0, 2),
      Flag(Code39FullAscii),
      Flag(Code39CodablockLink),
      Flag(CodablockAEnable),
      Flag(TriopticEnable),
      Number(TriopticQuietZone).Range(0, 2),
      Number(Code39MinLength).Handled(H::MinimumLength, kShortestLength),
      Flag(Code39Tuning),
      Flag(Code39Bounds),
      Number(Code39Security).Range(0, 15),

      Number(DataMatrixEnable).Range(0, 3),
      Flag(DataMatrixMirror),
      Number(DataMatrixMaxSize).Range(8, 144).Default(144),
      Number(DataMatrixMaxSpacing).Default(1270),
      Number(DataMatrixMinSize).Range(8, 144).Default(8),
      Number(DataMatrixMinSpacing).Default(508),
      Flag(DataMatrixOrientation).Default(1),
      Number(DataMatrixCornerMode),
      Number(DataMatrixCornerA),
      Number(DataMatrixCornerB),
      Number(DataMatrixCornerC),
      Flag(DataMatrixUnevenModules),
      Flag(DataMatrixShiftedTiles),
      Number(DataMatrixLowContrast).Range(0, 3),
      Flag(DataMatrixBinarise),
      Number(DataMatrixSmall).Range(0, 2),
      Flag(DataMatrixQuietZone).Default(1),
      Number(DataMatrixHighDensity).Range(0, 2),
      Flag(DataMatrixEdgeLegs),
      Flag(DataMatrixSecondTry),

      Flag(Interleaved25Enable),
      Number(Interleaved25Check).Range(0, 2),
      Action(Interleaved25ShortLengths, H::TwoBitMask).Default(-4),
      Flag(Interleaved25ShortMargin),
      Number(Interleaved25MinLength).Handled(H::MinimumLength, kShortestInterleaved25Length),
      Flag(Interleaved25Tuning),

      Number(MaxiCodeEnable).Range(0, 127),
      Flag(MaxiCodeEnvelope),
      Number(MaxiCodeSearch).Range(0, 2).Default(1),

      Flag(Pdf417Enable),
      Flag(MicroPdf417Enable),
      Number(Pdf417Correction).Range(0, 2),
      Flag(Pdf417ResetVotes),
      Action(Pdf417Votes, H::VoteTable),
      Action(Pdf417VotesSize, H::VoteTableSize).ReadOnly(),
      Number(Pdf417VoteFrames).Range(0, 2147483647),
      Number(Pdf417VoteMargin).Range(0, 100),
      Flag(MicroPdf417Tuning),

      Number(PostalSelection).Handled(H::PostalSelection),
      Number(PostalMinPitch).Range(24, 172).Default(32).NotAvailable(),
      Number(PostalMaxPitch).Range(24, 172).Default(72).NotAvailable(),
      Number(PostalOrientation).Range(0, 3).NotAvailable(),
      Number(PostalWordA),
      Number(PostalWordB),
      Number(PostalWordC),
      Number(PostalWordD),
      Number(PostalWordE),
      Number(PostalWordF),
      Number(PostalWordG),
      Number(PostalWordH),
      Flag(AustraliaPostInterpretation),
      Number(PostalMinBars).Range(0, 11),
      Number(PostalMaxBars).Range(0, 13),
      Flag(PostalMirror),
      Flag(PostalCheck).Default(1),
      Flag(AustraliaPostEnable),
      Number(AustraliaPostBarOutput).Range(0, 3),
      Flag(AustraliaPostCheck),

      Number(QrEnable).Range(0, 15),
      Flag(QrSmall),
      Flag(QrUnevenModules),
      Flag(QrEnvelope),

      Flag(UpcEanEnable),
      Flag(UpcEExpand),
      Number(UpcEanAddOns).Range(0, 5),
      Flag(UpcEanShortMargin),
      Flag(UpcAFromEan13),
      Flag(UpcEanTuning),
      Number(UpcEanMinLength).Handled(H::MinimumLength, kShortestLength),
      Number(UpcEanSecurity),

      Flag(Code93Enable),
      Flag(Code93ShortMargin),
      Flag(Code93Tuning),

      Number(AztecEnable).Range(0, 11),
      Flag(AztecEnvelope),
      Flag(AztecCompact).Default(1),

      Number(DataBarEnable).Range(0, 31),
      Flag(DataBarTuning),
      Flag(DataBarStackedTuning),
      Flag(DataBarExpandedTuning),

      Number(Composite).Range(0, 3),

      Flag(Iata25Enable),
      Action(Iata25ShortLengths, H::TwoBitMask).Default(-4),
      Flag(Iata25Tuning),
      Flag(Straight25Enable),
      Action(Straight25ShortLengths, H::TwoBitMask).Default(-4),
      Flag(Straight25Tuning),

      Flag(MsiEnable),
      Number(MsiCheck).Range(0, 7),
      Flag(MsiTuning),

      Flag(X1Enable).NotAvailable(),
      Number(X1MinElements).Range(4, 16).Default(4).NotAvailable(),
      Number(X1MaxElements).Range(4, 16).Default(16).NotAvailable(),
      Number(X1MinSpan).Range(15, 131070).Default(15).NotAvailable(),
      Number(X1MaxSpan).Range(15, 131070).Default(131070).NotAvailable(),
      Flag(X1OptionA).NotAvailable(),
      Flag(X1OptionB).NotAvailable(),
      Flag(X1OptionC).NotAvailable(),

      Flag(Code11Enable),
      Number(Code11Check).Range(0, 4),
      Flag(Code11Tuning),

      Flag(Matrix25Enable),
      Number(Matrix25Check).Range(0, 2),
      Action(Matrix25ShortLengths, H::TwoBitMask),
      Flag(Matrix25Tuning).NotAvailable(),

      Number(LinearWordA),
      Number(LinearWordB),
      Number(LinearWordC),
      Number(LinearWordD),

      Flag(TelepenEnable),
      Flag(TelepenOriginalOutput),
      Flag(TelepenTuning).NotAvailable(),

      Flag(Nec25Enable),
      Number(Nec25Check).Range(0, 2),
      Action(Nec25ShortLengths, H::TwoBitMask),
      Flag(Nec25Tuning),

      Number(OcrEnable).Range(0, 3),
      Action(OcrTemplate, H::OcrTemplate),
      Number(OcrBuiltInTemplates).Default(1).Handled(H::OcrBuiltInTemplates),
      Flag(OcrPassportChecks).Default(1),
      Number(OcrDirection).Range(0, 4).Default(3),
      Flag(OcrUncertainCharacters),
      Flag(OcrOptionA),
      Flag(OcrBusyBackground),
      Flag(OcrUpperCase),
      Flag(OcrSingleLines),
      Action(OcrTemplateFlag, H::OcrTemplateFlag).Range(0, 1),

      Flag(GridMatrixEnable).NotAvailable(),

      Flag(Group25Enable).NotAvailable(),
      Number(Group25Level).Range(0, 127).Default(127).NotAvailable(),
      Number(Group25Steps).Range(1, 25).Default(10).NotAvailable(),
      Action(Group25Lower, H::LowerBound).NotAvailable(),
      Action(Group25Upper, H::UpperBound).Default(255).NotAvailable(),
      Number(Group25Size).Range(1, 32768).Default(128).NotAvailable(),
      Number(Group25Percent).Range(0, 100),

      Flag(ChinaPostEnable),
      Action(ChinaPostShortLengths, H::TwoBitMask),
      Flag(ChinaPostTuning),

      Flag(Group27OptionA).NotAvailable(),
      Flag(Group27OptionB).NotAvailable(),

      Number(Group28Rows).Range(7, 15).NotAvailable(),
      Word(Group28Word).Handled(H::Refuse).NotAvailable(),
      Number(Group28Level).Range(0, 4).NotAvailable(),

      Action(PreFilter, H::PreFilter),
      Pointer(PreFilterImage),

      Flag(Group31OptionA).NotAvailable(),
      Flag(Group31OptionB).NotAvailable(),
      Number(Group31Percent).Range(0, 100),

      Flag(Group32Enable).NotAvailable(),

      Flag(Group34Option).NotAvailable(),

      Flag(KoreaPostEnable),
      Flag(KoreaPostNoCheck),
      Flag(KoreaPostReversed),

      Number(HanXinEnable).Range(0, 3),
      // Off in a new instance: on, a binary segment's first byte is dropped, which loses a byte of every symbol that
      // an encoder made to the standard.
      Number(HanXinBinaryCount).Range(0, 3),

      Flag(XfEnable),

      Identity(BuildNumber).Default(VersionPart(kIntgVersionText, 2)),
      Identity(EnabledFeaturesA).Default(static_cast<int32_t>(kEnabledFeatures)),
      Identity(AvailableFeaturesA).Default(static_cast<int32_t>(kAvailableFeaturesA)),
      Identity(EnabledFeaturesB).Default(static_cast<int32_t>(kEnabledFeatures)),
      Identity(AvailableFeaturesB).Default(static_cast<int32_t>(kAvailableFeaturesB)),
      Identity(IdentityCode, PropertyKind::Text),
      Identity(Notice, PropertyKind::TextList),
      Identity(VersionMajor).Default(VersionPart(kIntgVersionText, 0)),
      Identity(VersionMinor).Default(VersionPart(kIntgVersionText, 1)),
      Identity(ProductLine, PropertyKind::TextList),
      Identity(Optimisation, PropertyKind::TextList),
      Identity(Product, PropertyKind::Text),
      Identity(Company, PropertyKind::Text),
      Identity(BuildDate, PropertyKind::Text),

      ResultBlock(ResultCorners, 32),
      ResultBlock(ResultCentre, 8),
      Result(ResultSymbology, true),
      Result(ResultSubCode, true),
      Result(ResultLength, true),
      Result(ResultLinkKind).Handled(H::ResultLinkKind),
      Result(ResultModifier),
      Result(ResultFlags).Handled(H::ResultFlags),
      Result(ResultWordA).Handled(H::ResultWords),
      Result(ResultWordB).Handled(H::ResultWords),
      Result(ResultData).Of(PropertyKind::Action).Handled(H::ResultData),
      Result(ResultSequence).OnlyFor(0x4000),
      Result(ResultGroupSize).OnlyFor(0x4000),
      Result(ResultAppendInfo).OnlyFor(0x4000),
      Result(ResultQuality, true),
      Result(ResultMaxiCodeMode).OnlyFor(0x800),
      Result(ResultPostalDetail),
      Result(ResultLinkedCount).Handled(H::ResultLinkedCount),
      Result(ResultSpareBlock).Of(PropertyKind::Action).Handled(H::Refuse),
      Result(ResultSpareA).Handled(H::Refuse),
      Result(ResultSpareB).Handled(H::Refuse),
      Result(ResultExtra).Handled(H::Refuse).NotAvailable(),
  };
}();

// Catches a NotAvailable that was added or lost by accident. A deliberate change of availability
// needs a new number here.
static_assert(std::ranges::count(kPropertyTable, false, &PropertyRow::available) == 45);

// One past the last row, and what RowOf returns for an identifier without a row. It must be tested
// for before the result is used as an index.
inline constexpr size_t kNoRow = kPropertyCount;

// Searches from the front, so the cost grows with the position of the row, and of two rows with
// the same identifier the first would win. If nothing matches, find returns the end and the
// difference is 280, equal to kNoRow.
constexpr size_t RowOf(IntgPropertyId id) {
  const auto* row = std::ranges::find(kPropertyTable, id, &PropertyRow::id);
  return static_cast<size_t>(row - kPropertyTable.begin());
}

static_assert(
    [] {
      for (size_t i = 0; i < kPropertyCount; ++i) {
        // The first test finds rows left empty, the second finds duplicates: if rows 5 and 9 had
        // the same identifier, RowOf would return 5 when i is 9.
        if (kPropertyTable[i].id == IntgPropertyId{} || RowOf(kPropertyTable[i].id) != i) return false;
      }
      return true;
    }(),
    "every identifier has one row");

}  // namespace kestro
