/*
 * Converts a QVO result block into a front-end SdResult and says whether it is delivered, withheld
 * or dropped. ConvertQvoRecord copies the data and the AIM out of the block, finds the table row
 * for the record's symbology number, and lets ApplyRow translate symbology, variant, code letter
 * and AIM. The filters come after that translation, because they read the translated symbology,
 * code letter and variant, and the data as the row left them. QvoTranslation supplies the stored
 * option values behind the filters; nothing is kept here between records. The caller must look at
 * the returned QvoDelivery, since `symbol` can be filled even when the answer is Withhold or Drop.
 */
#include "frontend/qvo/qvo_result.h"

#include <algorithm>
#include <array>
#include <optional>

#include "frontend/core/upc_ean_variant.h"
#include "frontend/qvo/qvo_append_header.h"

namespace kestro {
namespace {

// The engine's symbology numbers.
enum class QvoId : uint16_t {
  // The numbers are compared directly with the block's symbology field, so a changed value
  // silently selects another row or none. The gaps, such as 14, 18 and 20, are numbers without a
  // name here. IsComposite also relies on 43 to 59 being exactly the composites.
  Ean13 = 1,
  Ean8 = 2,
  UpcA = 3,
  UpcE = 4,
  Ean13Add2 = 5,
  Ean8Add2 = 6,
  UpcAAdd2 = 7,
  UpcEAdd2 = 8,
  Ean13Add5 = 9,
  Ean8Add5 = 10,
  UpcAAdd5 = 11,
  UpcEAdd5 = 12,
  Code39 = 13,
  Interleaved25 = 15,
  Straight25 = 16,
  Matrix25 = 17,
  Codabar = 19,
  Msi = 21,
  Plessey = 22,
  Code128 = 23,
  Code16K = 24,
  Code93 = 25,
  Code11 = 26,
  Telepen = 27,
  Code49 = 28,
  Code39Cpi = 29,
  CodablockA = 30,
  CodablockF = 31,
  Pdf417 = 33,
  Gs1128 = 34,
  Isbt128 = 35,
  MicroPdf417 = 36,
  DataBarOmni = 37,
  DataBarLimited = 38,
  DataBarExpanded = 39,
  DataMatrix = 40,
  QrCode = 41,
  MaxiCode = 42,
  DataBarOmniCcA = 43,
  DataBarLimitedCcA = 44,
  DataBarExpandedCcA = 45,
  Gs1128CcA = 46,
  Ean13CcA = 47,
  Ean8CcA = 48,
  UpcACcA = 49,
  UpcECcA = 50,
  DataBarOmniCcB = 51,
  DataBarLimitedCcB = 52,
  DataBarExpandedCcB = 53,
  Gs1128CcB = 54,
  Ean13CcB = 55,
  Ean8CcB = 56,
  UpcACcB = 57,
  UpcECcB = 58,
  Gs1128CcC = 59,
  Isbn = 60,
  Postnet = 61,
  Planet = 62,
  RoyalMail = 63,
  CanadaPost = 64,
  AustraliaPost = 65,
  JapanPost = 66,
  Kix = 67,
  ChinaPost = 68,
  Tlc39 = 70,
  Trioptic = 71,
  Ismn = 72,
  Issn = 73,
  Aztec = 74,
  InfoMail = 76,
  MultiCode = 77,
  IncompleteMultiCode = 78,
  IntelligentMail = 79,
  HanXin = 80,
};

// What the record's AIM becomes: kept, the letter or the modifier replaced, or both.
enum class AimRule : uint8_t { Keep, Letter, Modifier, X0, E0 };
// Where the variant comes from.
enum class VariantRule : uint8_t {
  // ApplyRow writes no variant, so the value from before the row stays.
  None,
  Character,     // the row's character
  Modifier,      // the record's AIM modifier
  Code39,        // the modifier, with the full-ASCII flag when the AIM letter is 'X'
  UpcEPlusDigit  // the row's character, one on when the first digit is not '0' (UPC-E1)
};
// What the row does beyond its columns.
enum class Extra : uint8_t { None, Code128, Gs1128, Straight25, UpcEAdd5, IntelligentMail };

// One line of the translation table: the engine numbers it serves, then the values ApplyRow
// writes. Only the first `idCount` entries of `ids` count; the rest are zero filler.
struct Row {
  std::array<QvoId, 6> ids{};
  uint8_t idCount = 0;
  SdSymbology symbology = SdSymbology::Unknown;
  VariantRule variantRule = VariantRule::None;
  uint8_t variant = 0;
  int subKind = 0;
  uint8_t codeLetter = 0;
  AimRule aimRule = AimRule::Keep;
  uint8_t aim = 0;
  Extra extra = Extra::None;
};

// A symbology combined with a sub-code is computed as an integer and has to be cast back to the
// enumeration.
constexpr SdSymbology Code(uint64_t value) { return static_cast<SdSymbology>(value); }

// Lets a table row begin with a plain braced list of one to six numbers and records how many there
// were. A seventh number does not compile, as the array has no room for it.
struct Ids {
  std::array<QvoId, 6> ids{};
  uint8_t count = 0;
  template <typename... I>
  constexpr Ids(I... list) : ids{list...}, count(sizeof...(I)) {}  // NOLINT: a list of ids
};

// The part of a Row after its numbers, in the same order. It is a separate aggregate so that a
// table row can stop early and take the defaults: Code 16K gives only its symbology and so keeps
// the record's AIM, with code letter 0.
struct Columns {
  SdSymbology symbology;
  VariantRule variantRule = VariantRule::None;
  uint8_t variant = 0;
  int subKind = 0;
  uint8_t codeLetter = 0;
  AimRule aimRule = AimRule::Keep;
  uint8_t aim = 0;
  Extra extra = Extra::None;
};

// Joins the two braced groups of a table row into one Row at compile time. The initializer is
// positional, so a field added to Row or Columns must be added here in the same place.
constexpr Row Make(Ids ids, Columns c) {
  return {ids.ids,   ids.count,    c.symbology, c.variantRule, c.variant,
          c.subKind, c.codeLetter, c.aimRule,   c.aim,         c.extra};
}

using enum QvoId;
using VR = VariantRule;
using AR = AimRule;
constexpr int kDataBarKind = 1;
// The AIM letter of the 2 of 5 code that the engine reads as IATA 2 of 5.
constexpr uint8_t kAimIata25 = 'R';
constexpr uint8_t kAimCode32 = 'X';  // Code 39 read as Code 32
// A multi-code result: its sub-code, as the front end has it.
constexpr uint64_t kMultiCodeSubCode = static_cast<uint32_t>(-20);
constexpr uint64_t kInfoMailSubCode = 0x1000;

// The columns after the numbers are symbology, variant rule, variant, sub-kind, code letter, AIM
// rule, AIM character and extra. For example, Ean13Add2 yields UpcEan with variant 'e' and code
// letter 'd', keeps the record's AIM letter and sets the modifier to '3'. A number belongs in one
// row only, because RowOf stops at the first match.
constexpr auto kRows = std::to_array<Row>({
    Make({Ean13, Ean13CcA, Ean13CcB, Isbn, Ismn, Issn},
         {SdSymbology::UpcEan, VR::Character, 'E', 0, 'd', AR::Modifier, '0'}),
    Make({Ean8, Ean8CcA, Ean8CcB}, {SdSymbology::UpcEan, VR::Character, 'D', 0, 'D', AR::Modifier, '4'}),
    Make({UpcA, UpcACcA, UpcACcB}, {SdSymbology::UpcEan, VR::Character, 'A', 0, 'c', AR::Modifier, '0'}),
    Make({UpcE, UpcECcA, UpcECcB}, {SdSymbology::UpcEan, VR::UpcEPlusDigit, 'B', 0, 'E', AR::Modifier, '0'}),
    Make({Ean13Add2}, {SdSymbology::UpcEan, VR::Character, 'e', 0, 'd', AR::Modifier, '3'}),
    Make({Ean8Add2}, {SdSymbology::UpcEan, VR::Character, 'd', 0, 'D', AR::Modifier, '4'}),
    Make({UpcAAdd2}, {SdSymbology::UpcEan, VR::Character, 'a', 0, 'c', AR::Modifier, '3'}),
    Make({UpcEAdd2}, {SdSymbology::UpcEan, VR::UpcEPlusDigit, 'b', 0, 'E', AR::Modifier, '3'}),
    Make({Ean13Add5}, {SdSymbology::UpcEan, VR::Character, '4', 0, 'd', AR::Modifier, '3'}),
    Make({Ean8Add5}, {SdSymbology::UpcEan, VR::Character, '3', 0, 'D', AR::Modifier, '4'}),
    Make({UpcAAdd5}, {SdSymbology::UpcEan, VR::Character, '0', 0, 'c', AR::Modifier, '3'}),
    Make({UpcEAdd5}, {SdSymbology::UpcEan, VR::UpcEPlusDigit, '1', 0, 'E', AR::Modifier, '3', Extra::UpcEAdd5}),
    Make({Code39, Code39Cpi, Tlc39}, {SdSymbology::Code39, VR::Code39, 0, 0, 'b'}),
    Make({Interleaved25}, {SdSymbology::Interleaved25, VR::Modifier, 0, 0, 'e', AR::Letter, 'I'}),
    Make({Straight25}, {SdSymbology::Straight25, VR::Modifier, 0, 0, 'f', AR::Keep, 0, Extra::Straight25}),
    Make({Matrix25}, {SdSymbology::Matrix25, VR::None, 0, 0, 'm', AR::X0}),
    Make({Codabar}, {SdSymbology::Codabar, VR::Modifier, 0, 0, 'a', AR::Letter, 'F'}),
    Make({Msi}, {SdSymbology::Msi, VR::Modifier, 0, 0, 'g', AR::Letter, 'M'}),
    Make({Plessey}, {SdSymbology::Plessey, VR::Modifier}),
    Make({Code128}, {SdSymbology::Code128, VR::Modifier, 0, 0, 'j', AR::Letter, 'C', Extra::Code128}),
    Make({Gs1128}, {SdSymbology::Code128, VR::Modifier, 0, 0, 'j', AR::Letter, 'C', Extra::Gs1128}),
    Make({Gs1128CcA, Gs1128CcB, Gs1128CcC},
         {SdSymbology::Code128, VR::Modifier, 0, 0, 'j', AR::Letter, 'C', Extra::Code128}),
    Make({Isbt128}, {SdSymbology::Code128, VR::Modifier, 0, 0, 'j', AR::Letter, 'C'}),
    Make({Code16K}, {SdSymbology::Code16K}),
    Make({Code93}, {SdSymbology::Code93, VR::Modifier, 0, 0, 'i', AR::Letter, 'G'}),
    Make({Code11}, {SdSymbology::Code11, VR::Modifier, 0, 0, 'h', AR::Letter, 'H'}),
    Make({Telepen}, {SdSymbology::Telepen, VR::Modifier, 0, 0, 't', AR::Letter, 'B'}),
    Make({Code49}, {SdSymbology::Code49}),
    Make({CodablockA}, {SdSymbology::CodablockA, VR::Modifier, 0, 0, 'V', AR::Letter, 'O'}),
    Make({CodablockF}, {SdSymbology::CodablockF, VR::None, 0, 0, 'q', AR::Letter, 'O'}),
    Make({Pdf417}, {SdSymbology::Pdf417, VR::None, 0, 0, 'r', AR::Letter, 'L'}),
    Make({MicroPdf417}, {SdSymbology::Pdf417, VR::None, 0, kMicroPdf417Kind, 'R', AR::Letter, 'L'}),
    Make({DataBarOmni, DataBarOmniCcA, DataBarOmniCcB},
         {SdSymbology::DataBarOmni, VR::None, 0, kDataBarKind, 'y', AR::E0}),
    Make({DataBarLimited, DataBarLimitedCcA, DataBarLimitedCcB},
         {SdSymbology::DataBarLimited, VR::None, 0, kDataBarKind, '{', AR::E0}),
    Make({DataBarExpanded, DataBarExpandedCcA, DataBarExpandedCcB},
         {SdSymbology::DataBarExpanded, VR::None, 0, kDataBarKind, '}', AR::E0}),
    Make({DataMatrix}, {SdSymbology::DataMatrix, VR::None, 0, 0, 'w', AR::Letter, 'd'}),
    Make({QrCode}, {SdSymbology::QrCode, VR::Character, 0x51, 0, 's', AR::Letter, 'Q'}),
    Make({MaxiCode}, {SdSymbology::MaxiCode, VR::None, 0, 0, 'x', AR::Letter, 'U'}),
    Make({Postnet}, {SdSymbology::Postnet, VR::None, 0, 0, 'P', AR::X0}),
    Make({Planet}, {SdSymbology::Planet, VR::None, 0, 0, 'L', AR::X0}),
    Make({RoyalMail}, {SdSymbology::RoyalMail, VR::None, 0, 0, 'B', AR::X0}),
    Make({CanadaPost}, {SdSymbology::CanadaPost, VR::None, 0, 0, 'C', AR::X0}),
    Make({AustraliaPost}, {SdSymbology::AustraliaPost, VR::None, 0, 0, 'A', AR::X0}),
    Make({JapanPost}, {SdSymbology::JapanPost, VR::None, 0, 0, 'J', AR::X0}),
    Make({Kix}, {SdSymbology::Kix, VR::None, 0, 0, 'K', AR::X0}),
    Make({ChinaPost}, {SdSymbology::ChinaPost, VR::None, 0, 0, 'Q', AR::X0}),
    Make({Trioptic}, {SdSymbology::Trioptic, VR::Character, '0', 0, '=', AR::X0}),
    Make({Aztec}, {SdSymbology::Aztec, VR::Modifier, 0, 0, 'z', AR::Letter, 'z'}),
    Make({InfoMail}, {Code(SubCode(kInfoMailSubCode)), VR::None, 0, 0, ',', AR::X0}),
    Make({MultiCode, IncompleteMultiCode},
         {Code(static_cast<uint64_t>(SdSymbology::QrCode) | SubCode(kMultiCodeSubCode)), VR::Modifier}),
    Make({IntelligentMail}, {SdSymbology::IntelligentMail, VR::None, 0, 0, 'M', AR::X0, 0, Extra::IntelligentMail}),
    Make({HanXin}, {SdSymbology::HanXin, VR::Character, '0', 0, 'H', AR::X0}),
});

// A linear search through the table; null means that no row lists the number. The pointer refers
// to the constant table and stays valid.
const Row* RowOf(uint16_t id) {
  for (const Row& row : kRows) {
    // The search stops at the row's own count. Over the full array, a record numbered 0 would
    // match the zero filler of the first row.
    const auto* end = row.ids.begin() + row.idCount;
    if (std::find(row.ids.begin(), end, static_cast<QvoId>(id)) != end) return &row;
  }
  return nullptr;
}

// The record kind of a scanner-control command candidate.
constexpr uint32_t kCommandRecord = 3;

// A record that the engine writes for a Code 128 symbol of raw symbol values: Start A, B or C first and Stop last.
// Such a symbol is a scanner-control command that was not run, and no host data.
bool IsRawCommandSymbol(const qvo::QvoResultBlock& block, ByteView data) {
  constexpr uint8_t kStartA = 103, kStartC = 105, kStop = 106;
  // The empty test must precede front() and back(). A single byte cannot pass, since it would have
  // to be both a start value and 106. The symbology test also excludes the GS1-128 composites,
  // whose rows share the same extra.
  return block.Symbology() == static_cast<uint16_t>(Code128) && block.RecordKind() == kCommandRecord && !data.empty() &&
         data.front() >= kStartA && data.front() <= kStartC && data.back() == kStop;
}

// The engine resolves FNC4 itself, so a first character above 127 is an extended one; a reader-programming symbol is
// a record of commands.
void ApplyCode128Rules(SdResult& symbol, bool gs1, bool command) {
  constexpr uint8_t kGroupSeparator = 0x1D;
  symbol.readerProgramming = command;
  // Zero bytes become group separators one for one, so the length is unchanged: 'A', 0, 'B' turns
  // into 'A', 0x1D, 'B'. This happens only for the plain GS1-128 row; the composite rows use
  // Extra::Code128 and keep their bytes.
  if (gs1) std::replace(symbol.data.begin(), symbol.data.end(), uint8_t{0}, kGroupSeparator);
}

void RemoveCommas(SdResult& symbol) {
  auto& bytes = symbol.data;
  const auto kept = std::remove(bytes.begin(), bytes.end(), uint8_t{','});
  // std::remove only moves the kept bytes forward, so the size has to be cut afterwards: "01,234"
  // becomes "01234" and shrinks from 6 to 5.
  bytes.Resize(static_cast<size_t>(kept - bytes.begin()));
}

// The length limits that the engine leaves to the adapter, by front-end symbology.
struct LengthPair {
  SdSymbology symbology;
  // Needed where two kinds share one symbology: PDF417 and MicroPDF417 are both
  // SdSymbology::Pdf417 and differ here by 'r' and 'R'.
  uint8_t codeLetter = 0;  // 0: any
  SdPropertyId min, max;
};
using enum SdPropertyId;
// LengthAllowed uses the first entry that fits, so entries for the same symbology must differ in
// their code letter.
constexpr auto kLengthPairs = std::to_array<LengthPair>({
    {SdSymbology::MaxiCode, 0, MaxiCodeMinLength, MaxiCodeMaxLength},
    {SdSymbology::CodablockF, 0, CodablockFMinLength, CodablockFMaxLength},
    {SdSymbology::CodablockA, 0, CodablockAMinLength, CodablockAMaxLength},
    {SdSymbology::DataMatrix, 0, DataMatrixMinLength, DataMatrixMaxLength},
    {SdSymbology::Pdf417, 'r', Pdf417MinLength, Pdf417MaxLength},
    {SdSymbology::Pdf417, 'R', MicroPdf417MinLength, MicroPdf417MaxLength},
    {SdSymbology::QrCode, 0, QrMinLength, QrMaxLength},
    {SdSymbology::DataBarExpanded, 0, DataBarExpandedMinLength, DataBarExpandedMaxLength},
    {SdSymbology::DataBarOmni, 0, DataBarMinLength, DataBarMaxLength},
    {SdSymbology::Aztec, 0, AztecMinLength, AztecMaxLength},
    {SdSymbology::HanXin, 0, HanXinMinLength, HanXinMaxLength},
    {SdSymbology::ChinaPost, 0, ChinaPostMinLength, ChinaPostMaxLength},
    {SdSymbology::KoreaPost, 0, KoreaPostMinLength, KoreaPostMaxLength},
});

// A limit of zero or less is no limit, and Option answers 0 for a property never set, so unset
// limits let the symbol through. With a minimum of 4 and a maximum of 0, length 3 fails and every
// length from 4 up passes.
bool Within(int32_t length, SdPropertyId minId, SdPropertyId maxId, const QvoTranslation& options) {
  const int32_t min = options.Option(minId), max = options.Option(maxId);
  return (min <= 0 || length >= min) && (max <= 0 || length <= max);
}

// The engine joins a composite's linear and 2D parts into one record of its own number.
bool IsComposite(uint16_t id) {
  // A range test over consecutive numbers, 43 to 59. Isbn, at 60, is already outside.
  return id >= static_cast<uint16_t>(DataBarOmniCcA) && id <= static_cast<uint16_t>(Gs1128CcC);
}

// Includes the composites with a GS1-128 linear part, so the GS1-128 switch and length limits
// apply to them too.
bool IsGs1128(uint16_t id) {
  const auto symbology = static_cast<QvoId>(id);
  return symbology == Gs1128 || symbology == Gs1128CcA || symbology == Gs1128CcB || symbology == Gs1128CcC;
}

// The engine holds Code 128 and GS1-128 to limits that let either through, so each is held to its own here.
std::optional<std::pair<SdPropertyId, SdPropertyId>> Code128Limits(uint16_t id) {
  // Chosen by the engine's number, because the front-end symbology is Code128 for both families
  // and could not tell them apart.
  switch (static_cast<QvoId>(id)) {
    case Code128:
    case Isbt128:
      return std::pair{Code128MinLength, Code128MaxLength};
    default:
      if (IsGs1128(id)) return std::pair{Gs1128MinLength, Gs1128MaxLength};
      // No limits of this family; LengthAllowed then turns to its table.
      return std::nullopt;
  }
}

// Measures the data after the row and the later data steps have changed them, so it must run after
// those.
bool LengthAllowed(uint16_t id, const SdResult& symbol, const QvoTranslation& options) {
  const auto length = static_cast<int32_t>(symbol.data.size());
  if (const auto limits = Code128Limits(id)) return Within(length, limits->first, limits->second, options);
  for (const LengthPair& pair : kLengthPairs) {
    // The code letter compared is the one ApplyRow took from the table.
    if (pair.symbology != symbol.symbology || (pair.codeLetter != 0 && pair.codeLetter != symbol.codeLetter)) continue;
    const int32_t counted =
        pair.symbology == SdSymbology::KoreaPost ? length - options.Option(KoreaPostSendCheck) : length;
    return Within(counted, pair.min, pair.max, options);
  }
  // A symbology without an entry is not limited here. Code 39 and Interleaved 2 of 5, for example,
  // have their limits sent to the engine by QvoTranslation.
  return true;
}

// Names the properties to look up for one UPC/EAN type, not their values.
struct UpcEanOptions {
  SdPropertyId enable, addOn2, addOn5, required;
};
UpcEanOptions OptionsOf(UpcEanType type) {
  switch (type) {
    case UpcEanType::UpcA:
      return {UpcAEnable, UpcAAddOn2, UpcAAddOn5, UpcAAddOnRequired};
    case UpcEanType::UpcE:
      return {UpcEEnable, UpcEAddOn2, UpcEAddOn5, UpcEAddOnRequired};
    case UpcEanType::UpcE1:
      // UPC-E1 has a switch of its own but shares the add-on properties of UPC-E, as in the table
      // that SendAddOns uses.
      return {UpcE1Enable, UpcEAddOn2, UpcEAddOn5, UpcEAddOnRequired};
    case UpcEanType::Ean8:
      return {Ean8Enable, Ean8AddOn2, Ean8AddOn5, Ean8AddOnRequired};
    case UpcEanType::Ean13:
      break;
  }
  return {Ean13Enable, Ean13AddOn2, Ean13AddOn5, Ean13AddOnRequired};
}

// Drops a type that is off, and an add-on that is off, or a symbol that lacks its required add-on.
QvoDelivery ApplyUpcEanRules(SdResult& symbol, const QvoTranslation& options) {
  // The type and add-on size are recovered from the variant character, so ApplyRow must have run
  // first. A character that names no variant is delivered unchanged.
  const auto variant = UpcEanVariant::FromCharacter(symbol.VariantCharacter());
  if (!variant) return QvoDelivery::Deliver;
  const UpcEanOptions ids = OptionsOf(variant->type);
  if (options.Option(ids.enable) == 0) return QvoDelivery::Drop;
  // The required option matters only when no add-on was read. A symbol that has one goes on to the
  // test below, even if the add-on is then removed.
  if (variant->addOnDigits == 0) return options.Option(ids.required) != 0 ? QvoDelivery::Drop : QvoDelivery::Deliver;
  const SdPropertyId addOn = variant->addOnDigits == 2 ? ids.addOn2 : ids.addOn5;
  // The engine reads an add-on when any enabled type wants it, so one may arrive for a type whose
  // option is off. Its digits are the last ones: 15 characters with a two-digit add-on are cut to
  // 13. The size test keeps the unsigned subtraction from wrapping on shorter data.
  if (options.Option(addOn) == 0 && symbol.data.size() >= variant->addOnDigits) {
    symbol.data.Resize(symbol.data.size() - variant->addOnDigits);
    // The variant is rebuilt for the same type without an add-on, so that it agrees with the
    // shortened data.
    symbol.variant = UpcEanVariant{.type = variant->type}.Character();
    symbol.aimModifier = '0';
  }
  return QvoDelivery::Deliver;
}

// The columns of the row, over the AIM read from the record.
void ApplyRow(const Row& row, SdResult& symbol, bool command) {
  // Saved before the AIM rules below can replace it, since several variants are built from the
  // modifier as the engine wrote it.
  const uint8_t m = symbol.aimModifier;
  // False for empty data, so an empty UPC-E record gets the row's plain variant.
  const bool notZero = !symbol.data.empty() && symbol.data[0] != '0';
  symbol.symbology = row.symbology;
  symbol.subKind = row.subKind;
  symbol.codeLetter = row.codeLetter;
  switch (row.variantRule) {
    case VR::None:
      break;
    case VR::Character:
      symbol.variant = row.variant;
      break;
    case VR::Modifier:
      symbol.variant = m;
      break;
    case VR::Code39:
      // The AIM letter must still be the record's own here, which is why the variant switch
      // precedes the AIM switch.
      symbol.variant = symbol.aimLetter == kAimCode32 ? (m | kVariantCode32) : m;
      break;
    case VR::UpcEPlusDigit:
      // Relies on the UPC-E1 characters directly following those of UPC-E: 'B' becomes 'C' for
      // data starting with '1', and stays 'B' for data starting with '0'.
      symbol.variant = row.variant + (notZero ? 1 : 0);
      break;
  }
  switch (row.aimRule) {
    case AR::Keep:
      break;
    case AR::Letter:
      symbol.aimLetter = row.aim;
      break;
    case AR::Modifier:
      symbol.aimModifier = row.aim;
      break;
    case AR::X0:
      symbol.SetAim('X', '0');
      break;
    case AR::E0:
      symbol.SetAim('e', '0');
      break;
  }
  switch (row.extra) {
    case Extra::Straight25:
      // The row's AIM rule is Keep, so this is still the engine's letter. A Letter rule in that
      // row would erase the distinction before this test.
      if (symbol.aimLetter == kAimIata25) {
        symbol.symbology = SdSymbology::Iata25;
      } else {
        symbol.aimLetter = 'S';
      }
      break;
    case Extra::UpcEAdd5:
      // Follows the same first-digit test that moved the variant on, and overrides the letter that
      // the row's Modifier rule left alone.
      if (notZero) symbol.aimLetter = 'X';
      break;
    case Extra::IntelligentMail:
      RemoveCommas(symbol);
      break;
    case Extra::Code128:
    case Extra::Gs1128:
      ApplyCode128Rules(symbol, row.extra == Extra::Gs1128, command);
      break;
    case Extra::None:
      break;
  }
}

}  // namespace

// The order of the checks decides the answer when several would refuse a record: a raw command
// symbol is withheld first, then a switched-off GS1-128 is dropped, then a bad length is withheld,
// and the UPC/EAN rules come last.
QvoDelivery ConvertQvoRecord(const qvo::QvoResultBlock& block, const QvoTranslation& options, SdResult& symbol) {
  // The result may be reused from an earlier record, and some rows leave fields unwritten, so old
  // values must go first.
  symbol.Clear();
  symbol.engine = Engine::Qvo;
  // The data run from the data start to the data end; ']' and the AIM letter and modifier follow.
  const auto area = block.DataArea();
  // Both offsets are clamped, the end to the area and the start to the end, so `end - start`
  // cannot go below zero even if the block's lengths disagree.
  const size_t end = std::min<size_t>(block.DataLength(), area.size());
  const size_t start = std::min<size_t>(block.PrefixLength(), end);
  // With a prefix length of 3 and a data length of 13, bytes 3 to 12 are copied. Data beyond
  // kMaxSdData are cut off, but `end` is untouched, so the AIM is still found.
  const ByteView data = ByteView(area).subspan(start, std::min(end - start, kMaxSdData));
  symbol.data.Assign(data);
  // In the same example ']' is at 13, the letter at 14 and the modifier at 15. The ']' is not
  // checked, and a position outside the area gives 0.
  symbol.SetAim(end + 1 < area.size() ? area[end + 1] : 0, end + 2 < area.size() ? area[end + 2] : 0);

  const Row* row = RowOf(block.Symbology());
  if (row == nullptr) return QvoDelivery::Deliver;  // an unnamed symbology: its data alone
  // Tested on the block's bytes before the row is applied, so a withheld command symbol has its
  // data and AIM but no translated symbology.
  if (row->extra == Extra::Code128 && IsRawCommandSymbol(block, data)) return QvoDelivery::Withhold;
  ApplyRow(*row, symbol, block.RecordKind() == kCommandRecord);
  symbol.wholeComposite = IsComposite(block.Symbology());
  // Applies to MicroPDF417 as well, whose row has the same symbology. It runs ahead of the length
  // check.
  if (symbol.symbology == SdSymbology::Pdf417) WriteQvoControlBlockAsCodewords(symbol);
  // Compares the engine's number, not the front-end symbology, so the multi-code rows built on
  // QrCode are not included.
  if (block.Symbology() == static_cast<uint16_t>(QvoId::QrCode)) TakeQvoQrAppendHeader(symbol);
  // The engine has no switch for GS1-128 of its own: it reads it as a kind of Code 128.
  if (IsGs1128(block.Symbology()) && options.Option(Gs1128Enable) == 0) return QvoDelivery::Drop;
  if (!LengthAllowed(block.Symbology(), symbol, options)) return QvoDelivery::Withhold;
  if (symbol.symbology == SdSymbology::UpcEan) return ApplyUpcEanRules(symbol, options);
  return QvoDelivery::Deliver;
}

}  // namespace kestro
