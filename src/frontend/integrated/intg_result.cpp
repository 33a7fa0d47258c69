/*
 * Turns the engine's current result into a record in fixed stages: read the raw properties, label
 * by symbology, check lengths, apply the UPC/EAN rules, then edit the text. Any stage but the last
 * can drop the result. The stages talk through the record itself, above all its variant, code
 * letter and AIM modifier, and through flags_, which lets setting codes past limits that stop
 * ordinary data. One piece of state outlives a result: the start of the wait for an add-on, which
 * Delivered ends.
 */
#include "frontend/integrated/intg_result.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include "frontend/core/code128_extension.h"
#include "frontend/core/upc_ean_variant.h"

namespace kestro {
namespace {

using Id = IntgPropertyId;
using Fe = SdPropertyId;
using enum SdSymbology;

// Has two uses: a bit tested in the variant of Codablock F, and the whole variant written for a
// Code 128 symbol in which ResolveFunctions meets FNC3.
constexpr uint32_t kFnc3Variant = 0x20000000;
// Text with this prefix skips the length limits, but does not by itself mark the record as reader
// programming.
constexpr std::string_view kSettingCodePrefix = "+N+S-";

// How the adapter labels each symbology, and what more it does for it.
enum class Extra : uint8_t {
  None,
  UpcEan,
  Code128,
  CodablockFFlags,
  EngineWord,  // the engine's first word is kept
  DataMatrixFlags,
  Pdf417,
  QrCode,
  Aztec,
  // Exchanges the first three characters with the next three.
  SwapHalves,
};

// A zero AIM field leaves what LabelBySymbology has already put in the record, so a row states
// just what differs from that default.
struct Label {
  SdSymbology symbology;
  uint8_t codeLetter;
  uint8_t aimLetter = 0;    // 0: 'X'
  uint8_t aimModifier = 0;  // 0: the engine's modifier
  Extra extra = Extra::None;
};

// Searched by symbology. UPC/EAN has code letter 0 here because its letter depends on the type,
// which comes from kUpcEanOptions.
constexpr Label kLabels[] = {
    {UpcEan, 0, 'E', 0, Extra::UpcEan},
    {AustraliaPost, 'A', 0, '0'},
    {Code128, 'j', 'C', 0, Extra::Code128},
    {CodablockF, 'q', 'O', 0, Extra::CodablockFFlags},
    {Code39, 'b', 'A', 0, Extra::EngineWord},
    {CodablockA, 'V', 'O'},
    {Codabar, 'a', 'F', 0, Extra::EngineWord},
    {Planet, 'L', 0, '0'},
    {DataMatrix, 'w', 'd', 0, Extra::DataMatrixFlags},
    {Interleaved25, 'e', 'I', 0, Extra::EngineWord},
    {MaxiCode, 'x', 'U'},
    {Pdf417, 'r', 'L', 0, Extra::Pdf417},
    {Postnet, 'P', 0, '0'},
    {QrCode, 's', 'Q', 0, Extra::QrCode},
    {DataBarExpanded, '}', 'e', '0'},
    {DataBarExpandedStacked, '}', 'e', '0'},
    {DataBarLimited, '{', 'e', '0'},
    {DataBarOmni, 'y', 'e', '0'},
    {DataBarStacked, 'y', 'e', '0'},
    {JapanPost, 'J', 0, '0'},
    {Code93, 'i', 'G'},
    {Aztec, 'z', 'z', 0, Extra::Aztec},
    {RoyalMail, 'B', 0, '0'},
    {Kix, 'K', 0, '0'},
    {Iata25, 'f', 'R'},
    {Straight25, 'f', 'S'},
    {Msi, 'g', 'M'},
    {FourState, 'N', 0, '0'},
    {Code11, 'h', 'H'},
    {IntelligentMail, 'M', 0, '0'},
    {Matrix25, 'm', 0, '0'},
    {Telepen, 't', 'B'},
    {Nec25, 'Y', 0, '0'},
    {Trioptic, '=', 0, '0', Extra::SwapHalves},
    {Ocr, 'O', 'o'},
    {ChinaPost, 'Q', 0, '0'},
    {SdSymbology{SubCode(0x1000)}, ',', 0, '0'},
    {KoreaPost, '?', 0, '0'},
    {HanXin, 'H', 0, '0'},
    {CanadaPost, 'C', 0, '0'},
};

// The pair of length limits that a symbology's results must keep to.
struct LengthLimit {
  SdSymbology symbology;
  SdPropertyId minimum;
  SdPropertyId maximum;
};

// A symbology with neither a row here nor a case in WithinLengthLimits passes at any length.
constexpr LengthLimit kLengthLimits[] = {
    {CodablockF, Fe::CodablockFMinLength, Fe::CodablockFMaxLength},
    {Code39, Fe::Code39MinLength, Fe::Code39MaxLength},
    {CodablockA, Fe::CodablockAMinLength, Fe::CodablockAMaxLength},
    {DataMatrix, Fe::DataMatrixMinLength, Fe::DataMatrixMaxLength},
    {Interleaved25, Fe::Interleaved25MinLength, Fe::Interleaved25MaxLength},
    {MaxiCode, Fe::MaxiCodeMinLength, Fe::MaxiCodeMaxLength},
    {QrCode, Fe::QrMinLength, Fe::QrMaxLength},
    {Code93, Fe::Code93MinLength, Fe::Code93MaxLength},
    {Aztec, Fe::AztecMinLength, Fe::AztecMaxLength},
    {Iata25, Fe::Iata25MinLength, Fe::Iata25MaxLength},
    {Straight25, Fe::Straight25MinLength, Fe::Straight25MaxLength},
    {Msi, Fe::MsiMinLength, Fe::MsiMaxLength},
    {Code11, Fe::Code11MinLength, Fe::Code11MaxLength},
    {Codabar, Fe::CodabarMinLength, Fe::CodabarMaxLength},
    {DataBarExpanded, Fe::DataBarExpandedMinLength, Fe::DataBarExpandedMaxLength},
    {DataBarOmni, Fe::DataBarMinLength, Fe::DataBarMaxLength},
    {Matrix25, Fe::Matrix25MinLength, Fe::Matrix25MaxLength},
    {Telepen, Fe::TelepenMinLength, Fe::TelepenMaxLength},
    {Nec25, Fe::Nec25MinLength, Fe::Nec25MaxLength},
    {ChinaPost, Fe::ChinaPostMinLength, Fe::ChinaPostMaxLength},
    {HanXin, Fe::HanXinMinLength, Fe::HanXinMaxLength},
    {KoreaPost, Fe::KoreaPostMinLength, Fe::KoreaPostMaxLength},
};

// What the adapter's options say of one type of UPC/EAN symbol.
struct UpcEanOptions {
  SdPropertyId enable, addOn2, addOn5, addOnRequired, separator, sendCheck;
  // Empty for the EAN types, whose first digit is therefore not removed by such an option.
  std::optional<SdPropertyId> sendNumberSystem;
  uint8_t codeLetter, aimLetter, aimWithoutAddOn, aimWithAddOn;
};

// By UpcEanType. UPC-E1 takes UPC-E's options but its own enable.
constexpr std::array<UpcEanOptions, 5> kUpcEanOptions{{
    {Fe::UpcAEnable, Fe::UpcAAddOn2, Fe::UpcAAddOn5, Fe::UpcAAddOnRequired, Fe::UpcAAddOnSeparator, Fe::UpcASendCheck,
     Fe::UpcASendNumberSystem, 'c', 'E', '0', '3'},
    {Fe::UpcEEnable, Fe::UpcEAddOn2, Fe::UpcEAddOn5, Fe::UpcEAddOnRequired, Fe::UpcEAddOnSeparator, Fe::UpcESendCheck,
     Fe::UpcESendNumberSystem, 'E', 'E', '0', '3'},
    {Fe::UpcE1Enable, Fe::UpcEAddOn2, Fe::UpcEAddOn5, Fe::UpcEAddOnRequired, Fe::UpcEAddOnSeparator, Fe::UpcESendCheck,
     Fe::UpcESendNumberSystem, 'E', 'X', '0', '3'},
    {Fe::Ean8Enable, Fe::Ean8AddOn2, Fe::Ean8AddOn5, Fe::Ean8AddOnRequired, Fe::Ean8AddOnSeparator, Fe::Ean8SendCheck,
     std::nullopt, 'D', 'E', '4', '4'},
    {Fe::Ean13Enable, Fe::Ean13AddOn2, Fe::Ean13AddOn5, Fe::Ean13AddOnRequired, Fe::Ean13AddOnSeparator,
     Fe::Ean13SendCheck, std::nullopt, 'd', 'E', '0', '3'},
}};

// The enum value is the index, so the rows must stay in the order of UpcEanType and the type must
// be one of the five.
const UpcEanOptions& OptionsOf(UpcEanType type) { return kUpcEanOptions[static_cast<size_t>(type)]; }

// Little-endian words of a block property.
int32_t WordAt(ByteView bytes, size_t word) {
  // Built unsigned, so that a high top byte is not shifted into a sign bit. Bytes 2C 01 00 00 give
  // 300. The caller must supply four bytes for the word it asks for.
  uint32_t value = 0;
  for (size_t b = 0; b < 4; ++b) value |= uint32_t{bytes[word * 4 + b]} << (8 * b);
  return static_cast<int32_t>(value);
}

std::optional<int32_t> Number(IntgHandle handle, IntgPropertyId id) { return IntgGetNumber(handle, id); }

// A refusal because the result has no such property is no failure.
std::optional<int32_t> NumberOrNone(IntgHandle handle, IntgPropertyId id, bool& failed) {
  const auto value = IntgGetNumber(handle, id);
  if (!value && IntgLastError() != IntgError::NotNow) failed = true;
  return value.value_or(0);
}

// A position equal to the size appends; one beyond it is ignored.
void Insert(SdResult& record, size_t at, uint8_t byte) {
  if (at <= record.data.size()) record.data.Insert(at, std::span<const uint8_t>(&byte, 1));
}

// A position outside the data is ignored, so callers need not test for empty data.
void Delete(SdResult& record, size_t at) {
  if (at < record.data.size()) record.data.Erase(at);
}

// The position length - back, when it exists.
std::optional<size_t> FromEnd(const SdResult& record, size_t back) {
  if (back > record.data.size()) return std::nullopt;
  return record.data.size() - back;
}

}  // namespace

// Raw numbers of one result, kept apart from the record because labelling still has to interpret
// them.
struct IntgResultConverter::Read {
  uint32_t code = 0;
  uint32_t subCode = 0;
  int32_t variant = 0;
  int32_t subKind = 0;
  int32_t linkKind = 0;
};

// The order matters. Labelling sets the flags and letters that the length check reads, and the
// limits apply to the data before Finish adds or removes characters. A false return can leave a
// half-filled record, which the next call clears.
bool IntgResultConverter::Convert(IntgHandle handle, const IntgTranslation& options, uint32_t nowMs) {
  options_ = &options;
  record_.Clear();
  flags_ = 0;
  Read read;
  if (!ReadProperties(handle, read)) return false;
  if (!LabelBySymbology(handle, read)) return false;
  // Setting codes must get through whatever lengths the user has configured, or a narrow limit
  // could lock out the symbol that would widen it.
  const bool settingCode = flags_ != 0 || record_.Text().starts_with(kSettingCodePrefix);
  if (!settingCode && !WithinLengthLimits(handle)) return false;
  if (record_.symbology == UpcEan && !ApplyUpcEanRules(handle, nowMs)) return false;
  Finish();
  record_.readerProgramming = flags_ != 0;
  return true;
}

// Restarts the add-on timer for whatever comes next. Results that were dropped do not come here,
// so the wait runs on across them.
void IntgResultConverter::Delivered() {
  record_.Clear();
  addOnWaitStartMs_.reset();
}

// The length comes first, so that data longer than the record are never copied.
bool IntgResultConverter::ReadProperties(IntgHandle handle, Read& read) {
  const auto length = Number(handle, Id::ResultLength);
  if (!length || *length < 0 || static_cast<size_t>(*length) > kMaxSdData) return false;
  // Sized before the span is taken, since the engine writes straight into the record's own
  // storage.
  record_.data.Resize(static_cast<size_t>(*length));
  PropertyValue data{std::span<uint8_t>(record_.data.data(), record_.data.size())};
  if (!IntgGetProperty(handle, Id::ResultData, data)) return false;

  std::array<uint8_t, 32> corners{};
  std::array<uint8_t, 8> centre{};
  PropertyValue cornersOut{std::span<uint8_t>(corners)};
  PropertyValue centreOut{std::span<uint8_t>(centre)};
  if (!IntgGetProperty(handle, Id::ResultCorners, cornersOut) || !IntgGetProperty(handle, Id::ResultCentre, centreOut))
    return false;
  // Each point takes two words, x then y, so point 3 comes from words 6 and 7, bytes 24 to 31.
  for (size_t i = 0; i < record_.corners.size(); ++i) {
    record_.corners[i] = {WordAt(corners, 2 * i), WordAt(corners, 2 * i + 1)};
  }
  record_.centre = {WordAt(centre, 0), WordAt(centre, 1)};

  const auto code = Number(handle, Id::ResultSymbology);
  const auto subCode = Number(handle, Id::ResultSubCode);
  const auto variant = Number(handle, Id::ResultModifier);
  if (!code || !subCode || !variant) return false;
  read.code = static_cast<uint32_t>(*code);
  read.subCode = static_cast<uint32_t>(*subCode);
  read.variant = *variant;
  // Both numbers may be absent for a symbology that lacks them and then count as 0; any other
  // error drops the result.
  bool failed = false;
  read.subKind = *NumberOrNone(handle, Id::ResultFlags, failed);
  read.linkKind = *NumberOrNone(handle, Id::ResultLinkKind, failed);
  return !failed;
}

bool IntgResultConverter::LabelBySymbology(IntgHandle handle, const Read& read) {
  // The main code wins. Only when it is 0 does the sub-code name the symbology.
  const SdSymbology symbology{read.code != 0 ? read.code : SubCode(read.subCode)};
  record_.symbology = symbology;
  record_.engine = Engine::Integrated;
  record_.variant = static_cast<uint32_t>(read.variant);
  record_.subKind = read.subKind;
  record_.linkKind = LinkKind{read.linkKind};
  // Defaults that the table may override: letter X, and the low byte of the engine's variant as
  // modifier.
  record_.SetAim('X', static_cast<uint8_t>(read.variant & 0xFF));
  record_.bounds = record_.corners;
  record_.engineWords = {1, 1, 1};

  const auto* label = std::ranges::find(kLabels, symbology, &Label::symbology);
  // An unlisted symbology with a main code is still delivered under the default label, while one
  // known only by its sub-code is dropped.
  if (label == std::end(kLabels)) return read.code != 0;  // a family-0 symbology that the adapter does not know
  record_.codeLetter = label->codeLetter;
  if (label->aimLetter != 0) record_.aimLetter = label->aimLetter;
  if (label->aimModifier != 0) record_.aimModifier = label->aimModifier;

  switch (label->extra) {
    case Extra::UpcEan: {
      // An unknown variant is kept, with no code letter and modifier 0. ApplyUpcEanRules and
      // FinishUpcEan then leave it alone too.
      const auto variant = UpcEanVariant::FromCharacter(record_.VariantCharacter());
      if (!variant) {
        record_.codeLetter = 0;
        record_.aimModifier = '0';
        break;
      }
      const UpcEanOptions& type = OptionsOf(variant->type);
      record_.codeLetter = type.codeLetter;
      record_.aimLetter = type.aimLetter;
      record_.aimModifier = variant->addOnDigits == 0 ? type.aimWithoutAddOn : type.aimWithAddOn;
      break;
    }
    case Extra::Code128:
      // Returns directly, because these rules may reject the symbol.
      return ApplyCode128Rules(handle);
    case Extra::CodablockFFlags:
      flags_ = record_.variant & kFnc3Variant;
      break;
    case Extra::EngineWord: {
      const auto word = Number(handle, Id::ResultWordA);
      if (!word) return false;
      record_.engineWords[0] = static_cast<uint32_t>(*word);
      break;
    }
    case Extra::DataMatrixFlags:
      flags_ = record_.VariantCharacter() == 'R' ? 1 : 0;
      break;
    case Extra::Pdf417: {
      constexpr int32_t kMicroBit = 1;
      constexpr int kSettingCodeBit = 1;
      // The letter R set here is what later selects the MicroPDF417 length limits. The engine
      // words keep their default of 1.
      if ((read.subKind & kMicroBit) != 0) {
        record_.codeLetter = 'R';
        break;
      }
      const auto first = Number(handle, Id::ResultWordA);
      const auto second = Number(handle, Id::ResultWordB);
      if (!first || !second) return false;
      constexpr uint32_t kModulesPerCodeword = 17;
      // The third word is the first divided by 17, rounded down: 85 gives 5.
      record_.engineWords = {static_cast<uint32_t>(*first), static_cast<uint32_t>(*second),
                             static_cast<uint32_t>(*first) / kModulesPerCodeword};
      // Takes bit 1 of the sub-kind, so a value of 2 gives flag 1 and a value of 1 would have left
      // above as micro.
      flags_ = (static_cast<uint32_t>(read.subKind) >> kSettingCodeBit) & 1;
      break;
    }
    case Extra::QrCode: {
      // These three fall back to 0 when the engine refuses them, so a lone symbol is not lost for
      // want of them.
      record_.groupSize = Number(handle, Id::ResultGroupSize).value_or(0);
      record_.sequence = Number(handle, Id::ResultSequence).value_or(0);
      record_.appendInfo = Number(handle, Id::ResultAppendInfo).value_or(0);
      // The mark is added only for a symbol that belongs to a group, so a lone symbol's value
      // stays unmarked.
      if (record_.groupSize != 0) record_.appendInfo += kAppendInfoMark;
      break;
    }
    case Extra::Aztec: {
      flags_ = static_cast<uint32_t>(read.subKind);
      const auto word = Number(handle, Id::ResultWordA);
      if (!word) return false;
      record_.engineWords[0] = static_cast<uint32_t>(*word);
      // Tested after the flags are known, so a setting symbol gets through even while Aztec is
      // disabled.
      if (flags_ == 0 && options_->Option(Fe::AztecEnable) == 0) return false;
      break;
    }
    case Extra::SwapHalves:
      // "123456" becomes "456123". Shorter data stay as they are, and characters after the sixth
      // do not move.
      if (record_.data.size() >= 6) {
        std::swap_ranges(record_.data.begin(), record_.data.begin() + 3, record_.data.begin() + 3);
      }
      break;
    case Extra::None:
      break;
  }
  return true;
}

// FNC1 to FNC4 as the engine writes them when it leaves them to the adapter: 0xF1 to 0xF4.
bool IntgResultConverter::ResolveFunctions(bool keep, bool gs1) {
  constexpr uint8_t kFnc1 = 0xF1;
  constexpr uint8_t kFnc2 = 0xF2;
  constexpr uint8_t kFnc4 = 0xF4;
  constexpr uint8_t kKeptForm = 0x80;  // a kept function character is written 0x81 to 0x84
  auto& data = record_.data;
  const auto isFunction = [](uint8_t byte) { return byte >= kFnc1 && byte <= kFnc1 + 3; };
  Code128Extension extension;
  // Returns the position to look at next. After an erase that is the same one, because the
  // following byte has moved into it; after a kept character it is one further.
  const auto resolve = [&](size_t at) {
    const uint8_t function = data[at];
    if (function == kFnc2) {
      record_.aimModifier = '4';
    } else if (function == kFnc4) {
      if (!keep) extension.Fnc4();  // a kept FNC4 is the host's to apply
    } else {
      // FNC3 is what remains here, since both callers deal with FNC1 themselves before they call
      // this. It marks the symbol as reader programming.
      flags_ = 1;
      record_.variant = kFnc3Variant;
    }
    if (keep) {
      // The low digit is carried over: 0xF3 becomes 0x83.
      data[at] = static_cast<uint8_t>(kKeptForm | (function & 0x0F));
      return at + 1;
    }
    data.Erase(at);
    return at;
  };

  // A leading function character comes when the engine is told not to resolve them itself.
  size_t at = 0;
  if (!data.empty() && isFunction(data[0])) {
    if (data[0] == kFnc1) {
      if (!gs1) return false;
      record_.aimModifier = '1';
      record_.codeLetter = code_letter::kGs1128;
      if (keep) {
        data[0] = kKeptForm | 1;
        at = 1;
      } else {
        data.Erase(0);
      }
    } else {
      at = resolve(0);
    }
  }
  // A first character above 127 is an extended one, as the engine resolves FNC4 itself: no mark of a setting code.
  while (at < data.size()) {
    if (!isFunction(data[at])) {
      // Ordinary bytes must pass through in order, as the extension object carries the effect of
      // earlier FNC4 characters.
      data[at] = extension.Apply(data[at]);
      ++at;
    } else if (data[at] == kFnc1) {
      // FNC1 straight after the first character changes modifier 0 to 2. A modifier that a leading
      // FNC1 or an FNC2 has already set is left alone. In either case the byte itself becomes a GS
      // separator.
      if (at == 1 && record_.aimModifier == '0') record_.aimModifier = '2';
      data[at++] = ascii::kGs;
    } else {
      at = resolve(at);
    }
  }
  return true;
}

// Decides whether a Code 128 symbol may pass, under either its plain or its GS1 enable. Where the
// engine left function characters in the data, they are resolved first, because the decision
// depends on what they say.
bool IntgResultConverter::ApplyCode128Rules(IntgHandle handle) {
  const bool gs1 = options_->Option(Fe::Gs1128Enable) != 0;
  const bool keep = options_->Option(Fe::Code128KeepFunctionChars) != 0;
  if (!gs1 && record_.VariantCharacter() == '1') return false;

  // The engine resolves the function characters itself while its misread word has this bit, which its Code 128
  // options take from there. Its data then hold none, and a byte 0xF1 to 0xF4 is an extended character.
  constexpr int32_t kEngineResolvesFunctions = 4;
  // If the word cannot be read it counts as 0, and the function characters are resolved here.
  const bool resolved = (Number(handle, Id::Misreads).value_or(0) & kEngineResolvesFunctions) != 0;
  if (!resolved && !ResolveFunctions(keep, gs1)) return false;
  // Has to follow ResolveFunctions, which may set both the modifier and flags_. With plain Code
  // 128 disabled, GS1-128 and reader-programming symbols still pass.
  if (record_.aimModifier != '1' && flags_ == 0 && options_->Option(Fe::Code128Enable) == 0) return false;
  const auto word = Number(handle, Id::ResultWordA);
  if (!word) return false;
  record_.engineWords[0] = static_cast<uint32_t>(*word);
  return true;
}

bool IntgResultConverter::WithinLengthLimits(IntgHandle handle) const {
  // Both limits are inclusive. Lengths are signed 64-bit, so a subtraction below may go under zero
  // and simply fail the minimum.
  const auto within = [&](SdPropertyId minimum, SdPropertyId maximum, int64_t length) {
    return length >= options_->Option(minimum) && length <= options_->Option(maximum);
  };
  const auto length = static_cast<int64_t>(record_.data.size());
  switch (record_.symbology) {
    case Code128:
      return record_.aimModifier == '1' ? within(Fe::Gs1128MinLength, Fe::Gs1128MaxLength, length)
                                        : within(Fe::Code128MinLength, Fe::Code128MaxLength, length);
    case Pdf417:
      // Upper and lower case differ here: r is the table's letter for PDF417, R the one set for
      // the micro form.
      return record_.codeLetter == 'r' ? within(Fe::Pdf417MinLength, Fe::Pdf417MaxLength, length)
                                       : within(Fe::MicroPdf417MinLength, Fe::MicroPdf417MaxLength, length);
    case Codabar: {
      // Without start and stop, but with a check character that the engine stripped, as the other engines count.
      constexpr int32_t kStripsCheck = 2;
      // "A1234B" has six characters and counts as 4, or as 5 when the engine has stripped a check
      // character.
      const bool stripped = Number(handle, Id::CodabarCheck) == kStripsCheck;
      return within(Fe::CodabarMinLength, Fe::CodabarMaxLength, length - 2 + (stripped ? 1 : 0));
    }
    case KoreaPost:
      // The option's value is itself subtracted: with 1, seven characters count as six.
      return within(Fe::KoreaPostMinLength, Fe::KoreaPostMaxLength, length - options_->Option(Fe::KoreaPostSendCheck));
    default:
      break;
  }
  const auto* limit = std::ranges::find(kLengthLimits, record_.symbology, &LengthLimit::symbology);
  return limit == std::end(kLengthLimits) || within(limit->minimum, limit->maximum, length);
}

// Judges one UPC/EAN symbol by its type's options: it may be dropped, stripped of its add-on,
// passed, or held back to give an add-on time to appear. It edits the variant as well as the data,
// because FinishUpcEan works out its positions from the variant.
bool IntgResultConverter::ApplyUpcEanRules(IntgHandle handle, uint32_t nowMs) {
  const auto variant = UpcEanVariant::FromCharacter(record_.VariantCharacter());
  if (!variant) return true;
  const UpcEanOptions& type = OptionsOf(variant->type);
  if (options_->Option(type.enable) == 0) return false;
  const auto option = [this](SdPropertyId id) { return options_->Option(id) != 0; };

  if (variant->addOnDigits != 0) {
    if (option(variant->addOnDigits == 2 ? type.addOn2 : type.addOn5)) return true;
    // An unwanted add-on is cut off and the main symbol kept: 18 characters with a five-digit
    // add-on become 13. The minimum keeps the size from wrapping below zero on short data.
    record_.data.Resize(record_.data.size() - std::min(record_.data.size(), variant->addOnDigits));
    // The variant must lose its add-on too, or FinishUpcEan would look for the check digit in the
    // wrong place.
    record_.variant = UpcEanVariant{variant->type, 0}.Character();
    record_.aimModifier = '0';
    return true;
  }
  if (option(type.addOnRequired)) return false;
  // With neither add-on enabled there is nothing to wait for.
  if (!option(type.addOn2) && !option(type.addOn5)) return true;
  const std::string_view text = record_.Text();
  // Symbols with these leading digits skip the wait and pass at once: a UPC-A that starts with 5,
  // or an EAN-13 with a 9 in its first or second place.
  const bool neverHasAddOn =
      (variant->type == UpcEanType::UpcA && text.starts_with('5')) ||
      (variant->type == UpcEanType::Ean13 && text.size() >= 2 && (text[0] == '9' || text[1] == '9'));
  if (neverHasAddOn) return true;

  // Held back, and the decode stopped, until an add-on is seen or the wait is over.
  IntgSetProperty(handle, Id::Stop, kIntgStop);
  // The first sighting starts the timer and is dropped. The start time survives from one decode to
  // the next until Delivered clears it, so the same symbol passes once it is seen again after the
  // timeout.
  if (!addOnWaitStartMs_) {
    addOnWaitStartMs_ = nowMs;
    return false;
  }
  // Unsigned subtraction keeps the interval right when the clock wraps: from 0xFFFFFFF0 to 0x10 is
  // 32 ms. The wait must exceed the timeout, not just reach it.
  const auto waited = static_cast<int64_t>(static_cast<int32_t>(nowMs - *addOnWaitStartMs_));
  return waited > options_->Option(Fe::AddOnTimeoutMs);
}

// Edits the text of a result that has already been accepted; nothing here can drop it.
void IntgResultConverter::Finish() {
  switch (record_.symbology) {
    case Code39:
      // Comes before the start and stop characters are added, since they would spoil the count of
      // six. A converted code still gets its asterisks if that option is on.
      if (options_->Option(Fe::Code32Enable) != 0 && record_.data.size() == 6 &&
          record_.linkKind != LinkKind::Tlc39Linear) {
        ConvertToCode32();
      }
      if (options_->Option(Fe::Code39SendStartStop) != 0) {
        Insert(record_, 0, '*');
        Insert(record_, record_.data.size(), '*');
      }
      break;
    case Planet:
    case Postnet: {
      const Fe keep = record_.symbology == Planet ? Fe::PlanetSendCheck : Fe::PostnetSendCheck;
      // The check digit is the last character, so it is removed unless the option asks for it.
      if (options_->Option(keep) < 1 && !record_.data.empty()) record_.data.Pop();
      break;
    }
    case UpcEan:
      FinishUpcEan();
      break;
    default:
      break;
  }
}

// Removes or rewrites digits first and puts in the separator last, so that the space cannot shift
// the positions counted from the end.
void IntgResultConverter::FinishUpcEan() {
  const auto variant = UpcEanVariant::FromCharacter(record_.VariantCharacter());
  if (!variant) return;
  const UpcEanOptions& type = OptionsOf(variant->type);
  const size_t addOn = variant->addOnDigits;
  // The check digit stands just before the add-on. For an EAN-13 with two more digits, 15
  // characters, that is 3 from the end, position 12.
  const size_t checkFromEnd = addOn == 0 ? 1 : addOn + 1;

  // Conversion to ISBN replaces the number system and check digit options, which are not consulted
  // for such a symbol.
  if (variant->type == UpcEanType::Ean13 && options_->Option(Fe::Ean13ToIsbn) != 0 &&
      (record_.Text().starts_with("978") || record_.Text().starts_with("979"))) {
    ConvertToIsbn();
  } else {
    // Removing the first character does not disturb the next step, which counts from the end.
    if (type.sendNumberSystem && options_->Option(*type.sendNumberSystem) < 1) Delete(record_, 0);
    if (options_->Option(type.sendCheck) < 1) {
      if (const auto at = FromEnd(record_, checkFromEnd)) Delete(record_, *at);
    }
  }
  // Read again because ConvertToIsbn may have cut off the add-on and changed the variant; the
  // separator must follow the new state.
  const auto now = UpcEanVariant::FromCharacter(record_.VariantCharacter());
  if (now && now->addOnDigits != 0 && options_->Option(type.separator) != 0) {
    if (const auto at = FromEnd(record_, now->addOnDigits)) Insert(record_, *at, ' ');
  }
}

// Italian pharmacy codes: six base-32 digits that print as nine decimal digits with a check digit.
void IntgResultConverter::ConvertToCode32() {
  constexpr std::string_view kDigits = "0123456789BCDFGHJKLMNPQRSTUVWXYZ";
  int64_t number = 0;
  for (const uint8_t byte : record_.data) {
    const size_t digit = kDigits.find(static_cast<char>(byte));
    if (digit == std::string_view::npos) return;
    number = number * 32 + static_cast<int64_t>(digit);
  }
  std::array<char, 24> text{};  // room for any 64-bit number, though six base-32 digits need ten
  std::snprintf(text.data(), text.size(), "%09lld", static_cast<long long>(number));
  const std::string_view digits(text.data(), 9);
  // Twice the digit, with the digits of that product added up: 7 gives 14 and so 5.
  constexpr std::array<int, 10> kDoubled{0, 2, 4, 6, 8, 1, 3, 5, 7, 9};
  int sum = 0;
  for (size_t i = 0; i < 8; i += 2) sum += (digits[i] - '0') + kDoubled[static_cast<size_t>(digits[i + 1] - '0')];
  // For "012345676" the pairs add 2, 8, 5 and 11. The sum 26 ends in 6, which matches the ninth
  // digit.
  if (sum % 10 != digits[8] - '0') return;
  record_.data.Assign(AsBytes(digits));
  record_.codeLetter = '<';
  record_.variant = kVariantCode32;
  record_.SetAim('X', '0');
}

// ISBN-10 from a Bookland EAN-13: the nine digits after the prefix and a check character modulo 11.
void IntgResultConverter::ConvertToIsbn() {
  constexpr size_t kPrefix = 3;
  constexpr size_t kIsbnLength = 10;
  constexpr std::string_view kCheckCharacters = "0123456789X";
  auto& data = record_.data;
  data.Erase(0, kPrefix);
  if (data.size() < kIsbnLength) return;
  int sum = 0;
  // Weights run from 10 for the first digit down to 2 for the ninth.
  for (size_t i = 0; i < 9; ++i) sum += (data[i] - '0') * static_cast<int>(10 - i);
  // 3300 is a multiple of 11 larger than any sum of nine digits, at most 486, so the remainder
  // cannot be negative. Here (3300 - 130) % 11 is 2; a remainder of 10 is written X.
  Insert(record_, 9, static_cast<uint8_t>(kCheckCharacters[static_cast<size_t>((3300 - sum) % 11)]));
  // The insertion has pushed the EAN check digit to position 10, where it is removed.
  Delete(record_, kIsbnLength);

  // Only variant character 4 has its add-on rewritten; with another one, whatever follows the ten
  // characters stays.
  if (record_.VariantCharacter() != '4') return;
  const std::string_view addOn = record_.Text().substr(kIsbnLength);
  // An add-on of "51995" becomes "01995". One that starts with another digit, or is exactly
  // "59999", is cut off, and the variant is changed to match.
  if (addOn.starts_with('5') && addOn != "59999") {
    data[kIsbnLength] = '0';
  } else {
    data.Resize(kIsbnLength);
    record_.variant = 'E';
  }
}

}  // namespace kestro
