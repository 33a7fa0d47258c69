/*
 * Carries out the property sets and gets that need more than a kind and range check: postal
 * selections, OCR templates, the pre-filter, vote tables and settings snapshots. Each property row
 * names a handler, and two switches at the end lead from it to the code that checks, stores or
 * builds the value. An empty verdict lets the general access code continue, while an error stops
 * it. Templates, filter program and votes live in the instance outside its property fields, so
 * they are changed here, and new contents are checked before they replace the old.
 */
#include "decoders/integrated/core/api/property_handlers.h"

#include <algorithm>
#include <array>
#include <utility>

#include "decoders/integrated/core/api/postal_codes.h"
#include "decoders/integrated/core/image/prefilter.h"
#include "decoders/integrated/core/session/session.h"

namespace kestro {
namespace {

using Id = IntgPropertyId;
using Handler = PropertyHandler;

// The empty verdict. A verdict that holds an error tests true, which is why callers can write `if
// (const HandlerVerdict refused = ...)` and return it.
constexpr HandlerVerdict kGoOn = std::nullopt;

// The row must be an element of kPropertyTable, since its address gives the index of the field.
PropertyValue& FieldOfRow(IntgInstance& instance, const PropertyRow& row) {
  return instance.fields[static_cast<size_t>(&row - kPropertyTable.data())];
}

// The selections of postal symbologies that the engine reads, and the option word each becomes. The low 14 bits of
// the word are the postal setting; the selection's low bits ask for POSTNET's variants, which the word carries in
// bit 15 (also the 37- and 47-bar lengths) and bit 14.
struct PostalChoice {
  uint32_t selection;
  int32_t options;
};
// Bit 0 has this meaning only beside POSTNET; with RM4SCC the same bit makes the KIX selection,
// 0x200001.
constexpr uint32_t kPostnetLengths = 1;  // with kIntgPostalPostnet
constexpr uint32_t kPostnetVariant = 2;
constexpr int32_t kLengthsOption = 0x8000;
constexpr int32_t kVariantOption = 0x4000;
constexpr uint32_t kPostnetPlanet = kIntgPostalPostnet | kIntgPostalPlanet;
constexpr uint32_t kJ18Mail = kIntgPostalJ18 | kIntgPostalIntelligentMail;
// Selections are matched whole, so a combination that is not listed is invalid even if each of its
// bits is known. POSTNET with PLANET and the extra lengths is 0x2081 and gives 0x8004: the option
// in bit 15 and setting 4 below it. The empty selection gives -1.
constexpr PostalChoice kPostalChoices[] = {
    {0, -1},
    {kIntgPostalPostnet, 0},
    {kIntgPostalJapanPost, 1},
    {kIntgPostalAustraliaPost, 2},
    {kIntgPostalPlanet, 3},
    {kPostnetPlanet, 4},
    {kIntgPostalRm4scc, 5},
    {kIntgPostalKix, 6},
    {kIntgPostalJ18, 7},
    {kIntgPostalJ18 | kIntgPostalPostnet, 8},
    {kIntgPostalJ18 | kIntgPostalPlanet, 9},
    {kIntgPostalJ18 | kPostnetPlanet, 10},
    {kIntgPostalIntelligentMail, 11},
    {kIntgPostalIntelligentMail | kIntgPostalPostnet, 12},
    {kIntgPostalIntelligentMail | kIntgPostalPlanet, 13},
    {kIntgPostalIntelligentMail | kPostnetPlanet, 14},
    {kJ18Mail, 15},
    {kJ18Mail | kIntgPostalPostnet, 16},
    {kJ18Mail | kIntgPostalPlanet, 17},
    {kJ18Mail | kPostnetPlanet, 18},
    {kIntgPostalFourState, 19},
    {kIntgPostalFourState | kIntgPostalRm4scc, 20},
    {kIntgPostalFormatId, 22},
    {kIntgPostalThreeBar, 23},
    {kIntgPostalMailmark, 24},
    {kIntgPostalMailmark | kIntgPostalFourState, 25},
    {kIntgPostalMailmark | kIntgPostalRm4scc, 26},
    {kIntgPostalMailmark | kIntgPostalFourState | kIntgPostalRm4scc, 27},
    {kIntgPostalInterleaved, 28},
    {kIntgPostalInterleaved | kIntgPostalPostnet | kPostnetVariant, 29},
    {kIntgPostalPostnet | kPostnetLengths, kLengthsOption},
    {kIntgPostalPostnet | kPostnetVariant, kVariantOption},
    {kPostnetPlanet | kPostnetLengths, kLengthsOption | 4},
    {kIntgPostalJ18 | kIntgPostalPostnet | kPostnetLengths, kLengthsOption | 8},
    {kIntgPostalJ18 | kPostnetPlanet | kPostnetLengths, kLengthsOption | 10},
    {kIntgPostalIntelligentMail | kIntgPostalPostnet | kPostnetLengths, kLengthsOption | 12},
    {kIntgPostalIntelligentMail | kPostnetPlanet | kPostnetLengths, kLengthsOption | 14},
    {kJ18Mail | kIntgPostalPostnet | kPostnetLengths, kLengthsOption | 16},
    {kJ18Mail | kPostnetPlanet | kPostnetLengths, kLengthsOption | 18},
};

// Postal symbologies that the build must have besides the selection, in features word B.
constexpr uint32_t kPostalFeatureBits =
    kIntgPostalFourState | kIntgPostalFormatId | kIntgPostalThreeBar | kIntgPostalMailmark | kIntgPostalInterleaved;
// The selection bits double as feature bits, so a changed postal constant would ask for another
// feature; this stops the build instead.
static_assert(kPostalFeatureBits == 0x1D1000);
// KIX needs the feature of RM4SCC; Mailmark that of the 11/17-character code.
constexpr uint32_t kKixFeature = kIntgPostalRm4scc;
constexpr uint32_t kMailmarkFeature = kIntgPostalFourState;

// The two values of the mode property; only the first is in this build.
constexpr int32_t kFullMode = 0x400;
constexpr int32_t kRegisterOnlyMode = 0x10000;

// OCR built-in templates: five bits, of which the one for machine-readable zones stands only alone.
constexpr int32_t kOcrTemplateBits = 31;
// The value of the bit, not its position: 2 alone is accepted, while 3 or 6 is refused.
constexpr int32_t kOcrZoneTemplate = 2;
// The built-in templates' bytes that carry the option of the template flag.
constexpr std::array<size_t, 3> kOcrFlagBytes{6, 22, 30};
constexpr uint8_t kOcrFlagBit = 0x20;
constexpr uint8_t kOcrTemplateMark = 1;  // every template text begins with it

// The two-bit option masks read back with every higher bit set.
constexpr uint32_t kTwoBits = 3;

// Availability is tested before enabling, so a feature that is both absent and not enabled reports
// NotAvailable. Every requested bit must be present; a request of 0 in both words passes.
std::optional<IntgError> FeatureVerdict(uint32_t bitsA, uint32_t bitsB) {
  if ((bitsA & kAvailableFeaturesA) != bitsA || (bitsB & kAvailableFeaturesB) != bitsB) return IntgError::NotAvailable;
  if ((bitsA & kEnabledFeatures) != bitsA || (bitsB & kEnabledFeatures) != bitsB) return IntgError::NotEnabled;
  return kGoOn;
}

// The text up to its first zero, with a zero behind; nothing for no text.
Bytes TerminatedText(ByteView bytes) {
  // An empty result means that there is no text, unlike a lone zero byte, which stays a text of
  // one byte.
  if (bytes.data() == nullptr || bytes.empty()) return {};
  // Stopping at the first zero lets text with or without a terminator come in: {1, 65} and {1, 65,
  // 0} both become {1, 65, 0}.
  Bytes text(bytes.begin(), std::ranges::find(bytes, uint8_t{0}));
  text.push_back(0);
  return text;
}

HandlerVerdict OcrVerdict(IntgOcrSetupStatus status) {
  if (status == IntgOcrSetupStatus::InvalidTemplate) return IntgError::InvalidValue;
  if (status == IntgOcrSetupStatus::OutOfMemory) return IntgError::OutOfMemory;
  return kGoOn;
}

// Hands the templates to the OCR engine; without one in the build, only the host's template is kept and its mark
// checked. The instance keeps its old templates when the set-up fails.
HandlerVerdict SetUpOcr(IntgInstance& instance, ByteView hostTemplate, uint32_t enableBits) {
  // The new state is built apart from the instance. TerminatedText copies the template, so callers
  // may pass the view of the instance's own template, which is replaced only at the end.
  IntgOcrState state{.ocrTemplate = TerminatedText(hostTemplate), .enableBits = enableBits};
  IntgOcrSetupStatus status = IntgOcrSetupStatus::Done;
  if (IntgEntries().ocrSetup != nullptr) {
    status = IntgEntries().ocrSetup(state.ocrTemplate, enableBits, state);
  } else if (!state.ocrTemplate.empty() && state.ocrTemplate.front() != kOcrTemplateMark) {
    status = IntgOcrSetupStatus::InvalidTemplate;
  }
  if (const HandlerVerdict refused = OcrVerdict(status)) return refused;
  instance.ocr = std::move(state);
  return kGoOn;
}

// Bytes, or 0 for none.
bool HoldsBytesOrNone(const PropertyValue& value) {
  // A number other than 0 is no text and is refused; 0 is how the host clears the property.
  return value.Holds() != PropertyValue::Kind::Number || value.IsNone();
}

HandlerVerdict SetImageHeight(const IntgInstance& instance, int32_t value) {
  constexpr uint32_t kTallest = 32768;
  // The height is limited only while the Group28Rows property is 0.
  const bool checked = instance[Id::Group28Rows] == 0;
  // One unsigned comparison covers both ends. 1 becomes 0 and 32768 becomes 32767, which pass; 0
  // wraps to 0xFFFFFFFF and negative values stay large, so they are refused.
  if (checked && static_cast<uint32_t>(value) - 1 >= kTallest) return IntgError::InvalidValue;
  return kGoOn;
}

HandlerVerdict SetMode(int32_t value) {
  if (value != kFullMode && value != kRegisterOnlyMode) return IntgError::InvalidValue;
  // The mode's value is also its bit in features word A, so it is passed on as the feature to ask
  // for.
  return FeatureVerdict(static_cast<uint32_t>(value), 0);
}

HandlerVerdict SetPostalSelection(int32_t value) {
  const auto selection = static_cast<uint32_t>(value);
  // An unlisted combination, such as POSTNET with Japan Post (0x22000), is InvalidValue before any
  // feature is looked at.
  if (!PostalOptionsOf(value)) return IntgError::InvalidValue;
  uint32_t needed = selection;
  if (selection == kIntgPostalKix) {
    needed = kKixFeature;
  } else if ((selection & kIntgPostalMailmark) != 0) {
    // Mailmark's own bit is exchanged for the feature it relies on. With RM4SCC, 0x280000 becomes
    // 0x201000, and the mask below leaves 0x1000 to ask for.
    needed = (selection & ~kIntgPostalMailmark) | kMailmarkFeature;
  }
  // Only the bits in the mask are questioned. POSTNET, 0x2000, has none of them and is accepted
  // without a feature check.
  return (needed & kPostalFeatureBits) != 0 ? FeatureVerdict(0, needed & kPostalFeatureBits) : kGoOn;
}

HandlerVerdict SetOcrBuiltInTemplates(IntgInstance& instance, int32_t value) {
  if (value < 0 || value > kOcrTemplateBits) return IntgError::InvalidValue;
  if ((value & kOcrZoneTemplate) != 0 && value != kOcrZoneTemplate) return IntgError::InvalidValue;
  // An unchanged value returns early and spares a new OCR set-up.
  if (value == instance[Id::OcrBuiltInTemplates]) return kGoOn;
  // The host's template is kept and only the enable bits change, so both sources of templates go
  // through one set-up.
  return SetUpOcr(instance, instance.ocr.ocrTemplate, static_cast<uint32_t>(value));
}

HandlerVerdict SetOcrTemplateFlag(IntgInstance& instance, int32_t value) {
  instance.Field(Id::OcrTemplateFlag) = value;
  IntgEngineSettings()[IntgSetting::OcrOptions] = value;
  if (IntgEntries().ocrBuiltInTemplates != nullptr) {
    const std::span<uint8_t> table = IntgEntries().ocrBuiltInTemplates();
    for (const size_t at : kOcrFlagBytes) {
      // A table shorter than the highest offset, 30, is changed only as far as it reaches.
      if (at >= table.size()) continue;
      // The sense is inverted: the value 1 clears bit 0x20 and any other value sets it.
      table[at] = value == 1 ? table[at] & ~kOcrFlagBit : table[at] | kOcrFlagBit;
    }
  }
  // Template and enable bits are the same as before; the set-up is repeated because the table
  // bytes under it have changed.
  return SetUpOcr(instance, instance.ocr.ocrTemplate, instance.ocr.enableBits);
}

// Checked before it is kept: a refused program leaves the one in force, and none turns the filter off.
HandlerVerdict SetPreFilter(IntgInstance& instance, const PropertyValue& value) {
  if (!HoldsBytesOrNone(value)) return IntgError::InvalidValue;
  // Both the number 0 and an empty text arrive here as an empty program, which is passed to the
  // check as null.
  Bytes program = TerminatedText(value.Bytes());
  if (!IntgFilterProgramValid(program.empty() ? nullptr : program.data())) return IntgError::InvalidValue;
  instance.preFilter = std::move(program);
  return kGoOn;
}

// Only the numbers that the host sets travel in a snapshot: no pointer, callback, identity word or vote.
constexpr bool InSnapshot(const PropertyRow& row) {
  // Stop is left out since it is a signal to a running decode and is kept outside the fields.
  if (row.access != PropertyAccess::ReadWrite || row.id == Id::Stop) return false;
  if (row.kind == PropertyKind::Number || row.kind == PropertyKind::Word) return true;
  // These handlers write the number into the row's field themselves, so a snapshot can read it
  // there as it does for the plain number rows.
  return row.handler == Handler::TwoBitMask || row.handler == Handler::LowerBound ||
         row.handler == Handler::UpperBound || row.handler == Handler::OcrTemplateFlag;
}

constexpr size_t kWordBytes = 4;

// Lowest byte first on every target. The record size 1432, 0x598, is written as 98 05 00 00.
void PutWord(Bytes& out, uint32_t word) {
  for (size_t b = 0; b < kWordBytes; ++b) out.push_back(static_cast<uint8_t>(word >> (8 * b)));
}

// The caller must make sure that four bytes exist from at onwards; nothing is checked here.
uint32_t WordAt(ByteView in, size_t at) {
  uint32_t word = 0;
  // Each byte is widened to uint32_t first, because a shift by 24 on the promoted int could reach
  // its sign bit.
  for (size_t b = 0; b < kWordBytes; ++b) word |= uint32_t{in[at + b]} << (8 * b);
  return word;
}

// The record size, every number that the host sets in table order, the OCR template and the pre-filter program.
Bytes Snapshot(const IntgInstance& instance) {
  Bytes out;
  PutWord(out, kInstanceRecordSize);
  // The words carry no identifiers, so their place alone says which property they belong to.
  // RestoreSnapshot must walk the same table with the same InSnapshot test.
  for (size_t row = 0; row < kPropertyCount; ++row) {
    if (InSnapshot(kPropertyTable[row])) PutWord(out, static_cast<uint32_t>(instance.fields[row].Number()));
  }
  const auto putText = [&out](const Bytes& text) {
    // A stored text brings its own terminating zero. An empty one has none, so a zero is written
    // for it; otherwise the reader would take the next text in its place.
    if (text.empty()) out.push_back(0);
    out.insert(out.end(), text.begin(), text.end());
  };
  putText(instance.ocr.ocrTemplate);
  putText(instance.preFilter);
  return out;
}

// The text at at, without its zero; nothing when the zero is missing.
std::optional<ByteView> TextAt(ByteView in, size_t at) {
  if (at >= in.size()) return std::nullopt;
  const ByteView rest = in.subspan(at);
  const auto zero = std::ranges::find(rest, uint8_t{0});
  // A text cut off before its zero is refused, so that a shortened snapshot is not read as a
  // shorter text.
  if (zero == rest.end()) return std::nullopt;
  return rest.first(static_cast<size_t>(zero - rest.begin()));
}

HandlerVerdict RestoreSnapshot(IntgInstance& instance, const PropertyValue& value) {
  if (value.Holds() == PropertyValue::Kind::Number) return IntgError::InvalidValue;
  const ByteView in = value.Bytes();
  // Counted from the table at compile time, so the expected size follows when a row is added or
  // changes its kind.
  constexpr size_t kWords = static_cast<size_t>(std::ranges::count_if(kPropertyTable, InSnapshot));
  // The size word comes before the others: with 100 numbers the texts would begin at byte 404.
  const size_t textsAt = (1 + kWords) * kWordBytes;
  // The length is tested first, which makes this and all the later WordAt reads stay within the
  // input.
  if (in.size() < textsAt || WordAt(in, 0) != kInstanceRecordSize) return IntgError::InvalidValue;
  const auto ocrTemplate = TextAt(in, textsAt);
  // The second text begins one byte past the first one's zero. A template of 5 bytes at 404 ends
  // with its zero at 409, and the program begins at 410.
  const auto program = ocrTemplate ? TextAt(in, textsAt + ocrTemplate->size() + 1) : std::nullopt;
  if (!program) return IntgError::InvalidValue;

  // Both texts have been found by now, but the OCR set-up or the filter check can still refuse,
  // after the fields were overwritten. These copies let the old settings be put back.
  const auto before = instance.fields;
  const IntgOcrState ocrBefore = instance.ocr;
  size_t at = kWordBytes;
  for (size_t row = 0; row < kPropertyCount; ++row) {
    if (!InSnapshot(kPropertyTable[row])) continue;
    instance.fields[row] = static_cast<int32_t>(WordAt(in, at));
    at += kWordBytes;
  }
  // Must follow the loop, because the enable bits are read from the field that the loop has just
  // restored.
  HandlerVerdict verdict = SetUpOcr(instance, *ocrTemplate, static_cast<uint32_t>(instance[Id::OcrBuiltInTemplates]));
  if (!verdict && !program->empty()) verdict = SetPreFilter(instance, PropertyValue(*program));
  // The pre-filter needs no copy: SetPreFilter is the last step and leaves the old program in
  // place when it refuses.
  if (verdict) {
    instance.fields = before;
    instance.ocr = ocrBefore;
  }
  return verdict;
}

template <size_t kCount>
bool ListedIn(const std::array<uint32_t, kCount>& codes, int32_t code) {
  // The codes are listed unsigned, while the property holds an int32_t.
  return std::ranges::find(codes, static_cast<uint32_t>(code)) != codes.end();
}

// Which symbologies a result property exists for.
HandlerVerdict ResultPropertyExists(const IntgInstance& instance, Handler handler) {
  constexpr std::array<uint32_t, 8> kLinked{0x10, 0x20, 0x1000, 0x8001, 0x8002, 0x8004, 0x8008, 0x8010};
  constexpr std::array<uint32_t, 7> kFlagged{0x10, 0x20, 0x200, 0x1000, 0x4000, 0x80000, 0x200001};
  constexpr std::array<uint32_t, 7> kWords{0x10, 0x20, 0x40, 0x100, 0x200, 0x1000, 0x80000};
  constexpr std::array<uint32_t, 2> kLinkCounted{0x10, 0x20};
  constexpr int32_t kOcrSubCode = 0x10;
  const int32_t code = instance[Id::ResultSymbology];
  bool exists = false;
  switch (handler) {
    case Handler::ResultLinkKind:
      exists = ListedIn(kLinked, code);
      break;
    case Handler::ResultFlags:
      // The flags also exist when the result's sub-code is the OCR one, whatever the symbology
      // code is.
      exists = ListedIn(kFlagged, code) || instance[Id::ResultSubCode] == kOcrSubCode;
      break;
    case Handler::ResultWords:
      exists = ListedIn(kWords, code);
      break;
    case Handler::ResultLinkedCount:
      exists = ListedIn(kLinkCounted, code);
      break;
    default:
      break;
  }
  // Going on means that the general code then reads the property's field; this function only
  // decides whether it may be read.
  return exists ? kGoOn : HandlerVerdict(IntgError::NotNow);
}

// The data without its identifier prefix, into a buffer that must hold it all.
HandlerVerdict GetResultData(const IntgInstance& instance, PropertyValue& value) {
  const int32_t length = instance[Id::ResultLength];
  const ByteView data = instance.result.data;
  // The length is a property field, kept apart from the data, so it is held against the view
  // before it cuts it. Data of 10 bytes with a length of 12 gives NotNow.
  if (length < 0 || static_cast<size_t>(length) > data.size()) return IntgError::NotNow;
  if (!CopyOut(value, data.first(static_cast<size_t>(length)))) return IntgError::InvalidValue;
  return kGoOn;
}

HandlerVerdict GetText(ByteView text, PropertyValue& value) {
  // Stored texts end in a zero already. A missing one is given as a single zero byte, so the host
  // reads an empty string and needs a buffer of at least one byte.
  const Bytes terminated = text.empty() ? Bytes{0} : Bytes(text.begin(), text.end());
  return CopyOut(value, terminated) ? kGoOn : HandlerVerdict(IntgError::InvalidValue);
}

}  // namespace

// Callers must tell the two negative-looking answers apart: no value means an unknown selection,
// while -1 is the valid answer for selection 0.
std::optional<int32_t> PostalOptionsOf(int32_t selection) {
  const auto* choice = std::ranges::find(kPostalChoices, static_cast<uint32_t>(selection), &PostalChoice::selection);
  if (choice == std::end(kPostalChoices)) return std::nullopt;
  return choice->options;
}

HandlerVerdict HandlePropertySet(IntgInstance& instance, const PropertyRow& row, const PropertyValue& value) {
  const int32_t number = value.Number();
  switch (row.handler) {
    case Handler::ImageHeight:
      return SetImageHeight(instance, number);
    case Handler::Mode:
      return SetMode(number);
    case Handler::AllowedBits:
      // The argument is the mask of allowed bits. With 7, the value 5 passes and 8 is refused; 0
      // always passes.
      return (static_cast<uint32_t>(number) & ~static_cast<uint32_t>(row.handlerArgument)) == 0
                 ? kGoOn
                 : HandlerVerdict(IntgError::InvalidValue);
    case Handler::MinimumLength:
      // Zero is accepted apart from the minimum: with an argument of 4, both 0 and 4 pass while 3
      // is refused.
      return number == 0 || number >= row.handlerArgument ? kGoOn : HandlerVerdict(IntgError::InvalidValue);
    case Handler::PostalSelection:
      return SetPostalSelection(number);
    case Handler::TwoBitMask:
      FieldOfRow(instance, row) = number;
      return kGoOn;
    case Handler::LowerBound:
      // The lower bound stays strictly below the upper one, so equal values are refused. To move a
      // range from 2..5 to 8..10, the host must raise the upper bound first.
      if (number >= instance[Id::Group25Upper]) return IntgError::InvalidValue;
      FieldOfRow(instance, row) = number;
      return kGoOn;
    case Handler::UpperBound:
      if (number <= instance[Id::Group25Lower]) return IntgError::InvalidValue;
      FieldOfRow(instance, row) = number;
      return kGoOn;
    case Handler::OcrTemplate:
      if (!HoldsBytesOrNone(value)) return IntgError::InvalidValue;
      // The built-in templates that are enabled now stay enabled when the host's template changes.
      return SetUpOcr(instance, value.Bytes(), instance.ocr.enableBits);
    case Handler::OcrBuiltInTemplates:
      return SetOcrBuiltInTemplates(instance, number);
    case Handler::OcrTemplateFlag:
      return SetOcrTemplateFlag(instance, number);
    case Handler::PreFilter:
      return SetPreFilter(instance, value);
    case Handler::SettingsSnapshot:
      return RestoreSnapshot(instance, value);
    case Handler::VoteTable:
      // The table is replaced only by a whole one.
      if (value.Holds() == PropertyValue::Kind::Number ||
          !IntgVoteTableDeserialise(instance.votes, value.Bytes()).has_value()) {
        return IntgError::InvalidValue;
      }
      return kGoOn;
    default:
      // Handlers that only answer reads, such as the result properties and the vote table's size,
      // end here and cannot be set.
      return IntgError::InvalidValue;
  }
}

HandlerVerdict HandlePropertyGet(IntgInstance& instance, const PropertyRow& row, PropertyValue& value) {
  switch (row.handler) {
    case Handler::TwoBitMask:
      // The field keeps the whole number and only the reading is masked. A stored 5 gives 1 in the
      // low two bits and reads as 0xFFFFFFFD, which is -3.
      value = static_cast<int32_t>((static_cast<uint32_t>(FieldOfRow(instance, row).Number()) & kTwoBits) | ~kTwoBits);
      return kGoOn;
    case Handler::LowerBound:
    case Handler::UpperBound:
    case Handler::OcrTemplateFlag:
      value = FieldOfRow(instance, row).Number();
      return kGoOn;
    case Handler::OcrTemplate:
      return GetText(instance.ocr.ocrTemplate, value);
    case Handler::PreFilter:
      return GetText(instance.preFilter, value);
    case Handler::SettingsSnapshot:
      return CopyOut(value, Snapshot(instance)) ? kGoOn : HandlerVerdict(IntgError::InvalidValue);
    case Handler::VoteTable:
      return CopyOut(value, IntgVoteTableSerialise(instance.votes)) ? kGoOn : HandlerVerdict(IntgError::InvalidValue);
    case Handler::VoteTableSize:
      value = static_cast<int32_t>(IntgVoteTableSerialisedSize(instance.votes));
      // Gives the size of the serialised table, from which the host can choose its buffer before
      // it reads the table itself.
      return kGoOn;
    case Handler::ResultData:
      return GetResultData(instance, value);
    case Handler::ResultLinkKind:
    case Handler::ResultFlags:
    case Handler::ResultWords:
    case Handler::ResultLinkedCount:
      return ResultPropertyExists(instance, row.handler);
    case Handler::Refuse:
      return IntgError::NotNow;
    default:
      // Handlers that only check a set, such as those of the image height or the mode, have
      // nothing to add to a read; the general code takes the field.
      return kGoOn;
  }
}

}  // namespace kestro
