/*
 * Chooses settings for three decoding engines from a fuzzer's input. Each function first switches
 * on a broad set of symbologies, so that images reach as many decoders as possible, and then makes
 * a few random changes that may undo part of that. The order matters: later writes win over
 * earlier ones. With the input used up no random change is made, and the fixed starting settings
 * remain. Consume serves the other end, reading decoded data so that bad memory shows.
 */
#include "fuzz/decoders/engine_settings.h"

#include <numeric>
#include <vector>

#include "decoders/corvexa/core/menu.h"
#include "decoders/fastlinear/fast_linear.h"
#include "decoders/fastlinear/settings/property_table.h"
#include "decoders/integrated/core/api/property_table.h"

namespace kestro {
namespace {

// Used as an exclusive bound, so there are 0 to 11 changes.
constexpr int kMostChanges = 12;

// Most settings are switches or small counts.
int ChooseValue(Choices& choices) {
  // Each entry is a bound, not a value: 101 gives 0 to 100. Three of the eight are 2, so switches
  // come up most, and only the last needs two bytes of input for the value.
  constexpr int kRanges[] = {2, 2, 2, 4, 8, 101, 256, 65536};
  return choices.Below(choices.Among(kRanges));
}

// Asks the engine for each number in turn and keeps the tags for which it has a numeric value, so
// gaps in the numbering do no harm. A tag placed after StatusCharacter would not be found.
std::vector<MenuTag> NumberTags(const CorvexaContext& ctx) {
  std::vector<MenuTag> tags;
  for (int number = 0; number <= static_cast<int>(MenuTag::StatusCharacter); ++number) {
    if (CvxGetMenu(ctx, static_cast<MenuTag>(number))) tags.push_back(static_cast<MenuTag>(number));
  }
  return tags;
}

}  // namespace

void ChooseCorvexaSettings(CorvexaContext& ctx, Choices& choices) {
  using enum MenuTag;
  constexpr MenuTag kOn[] = {CodabarOn,
                             Code39On,
                             InterleavedOn,
                             Code93On,
                             IndustrialOn,
                             IataOn,
                             Matrix2of5On,
                             Code11On,
                             Code128On,
                             Gs1Code128On,
                             TelepenOn,
                             UpcAOn,
                             UpcE0On,
                             UpcE1On,
                             Ean13On,
                             Ean8On,
                             MsiOn,
                             PlesseyOn,
                             DataBarOn,
                             DataBarLimitedOn,
                             DataBarExpandedOn,
                             TriopticOn,
                             CodablockOn,
                             Pdf417On,
                             MicroPdfOn,
                             CompositeOn,
                             Tlc39On,
                             AztecOn,
                             AztecRunes,
                             MaxiCodeOn,
                             QrOn,
                             DataMatrixOn,
                             GridMatrixOn,
                             StackedRowsOn,
                             Code128Far,
                             DecodeMode,
                             Vigour,
                             Ean13AddOn5,
                             UpcAAddOn2,
                             ReferenceTargetOn,
                             DataMatrixSmall};
  // These open whole stages of the engine, so they are changed far more often than the others.
  constexpr MenuTag kWeighty[] = {QualityReport, DecodeMode,  BothPolarities, AimWindow, Vigour,       DecodeBox,
                                  OcrFont,       OcrFont,     Pdf417SendEci,  Coupon,    CompositeUpc, IsbtOn,
                                  FixedLines,    PrintWeight, Locate,         Zoom};
  // These place lines and boxes in the image, and mean little one at a time.
  constexpr MenuTag kGeometry[] = {StripSpacing, StripThickness, FixedLines, FixedStartX, FixedStartY, FixedEndX,
                                   FixedEndY,    FixedSpacing,   FixedCount, ScanZone,    AimWindow,   AimLeft,
                                   AimRight,     AimTop,         AimBottom,  DecodeBox,   BoxWidth,    BoxHeight,
                                   MarginLeft,   MarginRight,    MarginTop,  MarginBottom};
  constexpr MenuTag kTexts[] = {AlwaysEnabledLetters, OcrTemplate, OcrGroupG, OcrGroupH, OcrCheck};
  constexpr int kModes[] = {1, kCvxHorizontalStrips, kCvxBlockPass, kCvxVerticalStrips};
  // Three of the five entries are 4, so the other limits are tried less often.
  constexpr int kRounds[] = {4, 4, 4, 16, 0};
  // Filled from the first context and used for later ones as well, so which tags exist must not
  // depend on the context.
  static const std::vector<MenuTag> kAll = NumberTags(ctx);

  // Nothing is set back to a default here, so a context used before keeps its earlier changes
  // wherever this function doesn't write. The three calls after the loop replace what it gave
  // Vigour and add two settings of their own.
  for (const MenuTag tag : kOn) CvxSetMenu(ctx, tag, 1);
  CvxSetMenu(ctx, MaxRounds, choices.Among(kRounds));
  CvxSetMenu(ctx, Vigour, choices.Between(1, 2));
  CvxSetMenu(ctx, QualityReport, choices.OneIn(3));
  for (int changes = choices.Below(kMostChanges); changes > 0; --changes) {
    // Half of the changes go to the sixteen weighty entries, among which OcrFont stands twice and
    // so has one chance in eight.
    const MenuTag tag = choices.OneIn(2) ? choices.Among(kAll) : choices.Among(kWeighty);
    CvxSetMenu(ctx, tag, ChooseValue(choices));
  }
  if (choices.OneIn(6)) {
    for (const MenuTag tag : kGeometry) {
      if (choices.OneIn(2)) CvxSetMenu(ctx, tag, ChooseValue(choices));
    }
    // Written last, so that it replaces any mode from the random changes, and the lines and boxes
    // just placed meet one of the listed modes.
    CvxSetMenu(ctx, DecodeMode, choices.Among(kModes));
  }
  if (choices.OneIn(8)) {
    const MenuTag tag = choices.Among(kTexts);
    // Up to 15 raw bytes, which may be none or include a NUL.
    CvxSetMenuString(ctx, tag, AsText(choices.Take(choices.Below(16))));
  }
}

void ChooseFastLinearSettings(Choices& choices) {
  using enum FldProperty;
  constexpr FldProperty kOn[] = {CodabarEnable, Code128Enable,     Code39Enable,         Ean13Enable,
                                 Ean8Enable,    ItfEnable,         UpcAEnable,           UpcE0Enable,
                                 UpcE1Enable,   DataBarOmniEnable, DataBarLimitedEnable, DataBarExpandedEnable,
                                 Code93Enable,  HexCodeEnable,     Ean13AddOn5,          UpcAAddOn2};
  // The settings belong to the engine as a whole, as no handle is passed. Going back to the
  // defaults first keeps the changes of one input out of the next, and the writes below must come
  // after it to last.
  for (const fld::PropertyInfo& property : fld::kProperties) FldSetProperty(property.id, property.defaultValue);
  for (const FldProperty id : kOn) FldSetProperty(id, 1);
  FldSetProperty(DataBarExpandedMaxLength, 74);
  for (int changes = choices.Below(kMostChanges); changes > 0; --changes) {
    // Drawn from the whole table, so a symbology switched on above may be switched off again.
    const FldProperty id = choices.Among(fld::kProperties).id;
    FldSetProperty(id, ChooseValue(choices));
  }
}

void ChooseIntegratedSettings(IntgHandle handle, Choices& choices) {
  using enum IntgPropertyId;
  // The cast for PostalSelection is needed: the number is too large for int32_t, and braces refuse
  // to narrow it silently. It is stored as a negative value with the same bits.
  constexpr std::pair<IntgPropertyId, int32_t> kOn[] = {
      {CodabarEnable, 1},     {Code128Enable, 3},
      {CodablockFEnable, 1},  {Code39Enable, 1},
      {CodablockAEnable, 1},  {TriopticEnable, 1},
      {DataMatrixEnable, 3},  {Interleaved25Enable, 1},
      {MaxiCodeEnable, 127},  {Pdf417Enable, 1},
      {MicroPdf417Enable, 1}, {QrEnable, 15},
      {UpcEanEnable, 1},      {Code93Enable, 1},
      {AztecEnable, 3},       {DataBarEnable, 31},
      {Composite, 3},         {Iata25Enable, 1},
      {Straight25Enable, 1},  {MsiEnable, 1},
      {Code11Enable, 1},      {Matrix25Enable, 1},
      {TelepenEnable, 1},     {Nec25Enable, 1},
      {OcrEnable, 3},         {ChinaPostEnable, 1},
      {KoreaPostEnable, 1},   {HanXinEnable, 3},
      {XfEnable, 1},          {PostalSelection, static_cast<int32_t>(0x88002081)},
      {Diagonals, 1},
  };
  for (const auto& [id, value] : kOn) IntgSetProperty(handle, id, value);
  for (int changes = choices.Below(kMostChanges); changes > 0; --changes) {
    const PropertyRow& row = choices.Among(kPropertyTable);
    // Rows of other kinds are passed over but still use up a change. One value in four is negated,
    // which reaches down to -65535 and tests how the engine treats numbers below its range.
    if (row.kind == PropertyKind::Number || row.kind == PropertyKind::Word) {
      IntgSetProperty(handle, row.id, choices.OneIn(4) ? -ChooseValue(choices) : ChooseValue(choices));
    }
  }
}

// Reads each byte, so that a memory checker notices a view that is stale or too long. The volatile
// sum keeps the compiler from leaving out the reads.
void Consume(ByteView data) { [[maybe_unused]] const volatile int sum = std::accumulate(data.begin(), data.end(), 0); }

}  // namespace kestro
