#include "frontend/qvo/qvo_translation.h"

#include <algorithm>
#include <array>

namespace kestro {
namespace {

using enum SdPropertyId;

// The engine's setting groups that the properties reach.
namespace group {
inline constexpr uint8_t kDecodeCore = '{';
inline constexpr uint8_t kReread = 'q';
inline constexpr uint8_t kMultiRead = 'Y';
inline constexpr uint8_t kUpcEan = 'K';
inline constexpr uint8_t kCode128 = 'C';
inline constexpr uint8_t kCode39 = 'B';
inline constexpr uint8_t kTlc39 = 'N';
inline constexpr uint8_t kInterleaved25 = 'D';
inline constexpr uint8_t kStraight25 = 'H';
inline constexpr uint8_t kMatrix25 = 'E';
inline constexpr uint8_t kCode93 = 'A';
inline constexpr uint8_t kCode11 = 'J';
inline constexpr uint8_t kCodabar = '@';
inline constexpr uint8_t kTelepen = 'I';
inline constexpr uint8_t kMsi = 'F';
inline constexpr uint8_t kPlessey = 'G';
inline constexpr uint8_t kDataBar = 'O';
inline constexpr uint8_t kCodablock = 'M';
inline constexpr uint8_t kPdf417 = 'L';
inline constexpr uint8_t kComposite = 'V';
inline constexpr uint8_t kAztec = 'S';
inline constexpr uint8_t kMaxiCode = 'R';
inline constexpr uint8_t kDataMatrix = 'T';
inline constexpr uint8_t kQrCode = 'U';
inline constexpr uint8_t kHanXin = 'Z';
inline constexpr uint8_t kKoreaPost = '8';
inline constexpr uint8_t kPostnet = '0';
inline constexpr uint8_t kPlanet = '1';
inline constexpr uint8_t kRoyalMail = '2';
inline constexpr uint8_t kCanadaPost = '3';
inline constexpr uint8_t kAustraliaPost = '4';
inline constexpr uint8_t kJapanPost = '5';
inline constexpr uint8_t kKix = '6';
inline constexpr uint8_t kPostalSeven = '7';
inline constexpr uint8_t kInfoMail = '9';
inline constexpr uint8_t kIntelligentMail = ':';
}  // namespace group

// Parameter codes shared by many groups.
namespace code {
inline constexpr uint8_t kEnable = 0x40;
inline constexpr uint8_t kCheckDigit = 0x4C;  // whether and how it is verified
inline constexpr uint8_t kMinLength = 0x50;
inline constexpr uint8_t kMaxLength = 0x51;
inline constexpr uint8_t kLengthMode = 0x53;
inline constexpr uint8_t kSendCheck = 0x54;
inline constexpr uint8_t kMultiReadSeparator = 0xD2;  // a run of bytes behind a 16-bit length
inline constexpr uint8_t kAddOn2 = 0x45;
inline constexpr uint8_t kAddOn5 = 0x46;
inline constexpr uint8_t kAddOnRequired = 0x5D;
}  // namespace code
// A length limit takes effect in length mode 2: between the minimum and the maximum.
inline constexpr uint8_t kLengthsBetween = 2;

// How a write's value follows from the property's.
enum class Rule : uint8_t {
  Low,         // the low byte
  NonZero,     // `arg` when the value is non-zero, else 0
  Constant,    // `arg`
  Bit,         // bit `arg`
  BitsEither,  // 2 when bit `arg` or bit `arg` + 2 is set, else 0
  BitBoth      // 2 when bit `arg` is set, else 0
};

struct Write {
  uint8_t group = 0;
  uint8_t code = 0;
  Rule rule = Rule::Low;
  uint8_t arg = 0;

  uint8_t ValueFor(int32_t v) const {
    const auto bits = static_cast<uint32_t>(v);
    switch (rule) {
      case Rule::Low:
        return static_cast<uint8_t>(bits);
      case Rule::NonZero:
        return v != 0 ? arg : 0;
      case Rule::Constant:
        return arg;
      case Rule::Bit:
        return (bits >> arg) & 1;
      case Rule::BitsEither:
        return ((bits >> arg) & 1) != 0 || ((bits >> (arg + 2)) & 1) != 0 ? 2 : 0;
      case Rule::BitBoth:
        return ((bits >> arg) & 1) != 0 ? 2 : 0;
    }
    return 0;
  }
};

constexpr Write Low(uint8_t g, uint8_t c) { return {g, c, Rule::Low}; }
constexpr Write Flag(uint8_t g, uint8_t c, uint8_t on = 1) { return {g, c, Rule::NonZero, on}; }
constexpr Write Fixed(uint8_t g, uint8_t c, uint8_t value) { return {g, c, Rule::Constant, value}; }
constexpr Write Bit(uint8_t g, uint8_t c, uint8_t bit) { return {g, c, Rule::Bit, bit}; }

inline constexpr size_t kMostWrites = 4;
struct Translation {
  SdPropertyId id;
  std::array<Write, kMostWrites> writes{};
  uint8_t count = 0;
};

template <typename... W>
constexpr Translation Sends(SdPropertyId id, W... writes) {
  static_assert(sizeof...(W) <= kMostWrites);
  return {id, {writes...}, sizeof...(W)};
}
constexpr Translation Minimum(SdPropertyId id, uint8_t g) {
  return Sends(id, Fixed(g, code::kLengthMode, kLengthsBetween), Low(g, code::kMinLength));
}
constexpr Translation Maximum(SdPropertyId id, uint8_t g) {
  return Sends(id, Fixed(g, code::kLengthMode, kLengthsBetween), Low(g, code::kMaxLength));
}

using namespace group;

// The properties that become fixed sequences of writes. The others, which depend on stored words or on value
// tables, are in SetSpecial.
constexpr auto kTranslations = std::to_array<Translation>({
    Sends(DirectPartMarking, Low(kDecodeCore, 0x52)),
    Sends(FixedMount, Low(kDecodeCore, 0x54)),
    Sends(RasterMode, Low(kDecodeCore, 0x47)),
    Sends(DamagedCodes, Low(kDecodeCore, 0x53)),
    Sends(TuneContrastImprovement, Low(kDecodeCore, 0x57)),
    Sends(MultiReadEnable, Low(kMultiRead, 0x40), Fixed(kMultiRead, 0x42, 0)),

    Sends(UpcAEnable, Low(kUpcEan, 0x40), Fixed(kUpcEan, 0x5A, 0)),
    Sends(UpcASendCheck, Low(kUpcEan, 0x54)),
    Sends(UpcASendNumberSystem, Low(kUpcEan, 0x58)),
    Sends(UpcEEnable, Low(kUpcEan, 0x41)),
    Sends(UpcE1Enable, Low(kUpcEan, 0x4C)),
    Sends(UpcEExpand, Low(kUpcEan, 0x5B)),
    Sends(UpcESendCheck, Low(kUpcEan, 0x55)),
    Sends(UpcESendNumberSystem, Low(kUpcEan, 0x59)),
    Sends(Ean8Enable, Low(kUpcEan, 0x42), Fixed(kUpcEan, 0x5C, 0)),
    Sends(Ean8SendCheck, Low(kUpcEan, 0x56)),
    Sends(Ean13Enable, Low(kUpcEan, 0x43), Fixed(kUpcEan, 0x47, 10), Fixed(kUpcEan, 0x4D, 1)),
    Sends(Ean13SendCheck, Low(kUpcEan, 0x57)),
    Sends(Ean13ToIsbn, Low(kUpcEan, 0x44)),
    Sends(Ean8ToEan13, Low(kUpcEan, 0x5C)),

    Sends(Code128Enable, Flag(kCode128, code::kEnable), Fixed(kCode128, 0x61, 0), Fixed(kCode128, 0x42, 0)),
    Sends(IsbtEnable, Low(kCode128, 0x41)),
    Sends(Gs1128Enable, Low(kCode128, 0x42)),

    Sends(Code39Enable, Low(kCode39, code::kEnable)),
    Sends(Code39Append, Low(kCode39, 0x5E)),
    Sends(Code39FullAscii, Low(kCode39, 0x5A)),
    Sends(Code39SendStartStop, Low(kCode39, 0x58)),
    Sends(TriopticEnable, Low(kCode39, 0x41)),
    Sends(Tlc39Enable, Low(kTlc39, code::kEnable)),

    Sends(Interleaved25Enable, Low(kInterleaved25, code::kEnable)),
    Sends(Straight25Enable, Low(kStraight25, code::kEnable)),
    Minimum(Straight25MinLength, kStraight25),
    Maximum(Straight25MaxLength, kStraight25),
    Sends(Iata25Enable, Low(kStraight25, 0x58)),
    Minimum(Matrix25MinLength, kMatrix25),
    Maximum(Matrix25MaxLength, kMatrix25),

    Sends(Code93Enable, Low(kCode93, code::kEnable)),
    Minimum(Code93MinLength, kCode93),
    Maximum(Code93MaxLength, kCode93),
    Sends(Code11Enable, Low(kCode11, code::kEnable)),
    Minimum(Code11MinLength, kCode11),
    Maximum(Code11MaxLength, kCode11),
    Sends(CodabarEnable, Low(kCodabar, code::kEnable), Fixed(kCodabar, 0x58, 2)),
    Sends(CodabarPairing, Flag(kCodabar, 0x5A, 2), Flag(kCodabar, 0x5B)),
    Sends(TelepenEnable, Low(kTelepen, code::kEnable)),
    Minimum(TelepenMinLength, kTelepen),
    Maximum(TelepenMaxLength, kTelepen),
    Sends(TelepenOriginalOutput, Low(kTelepen, 0x58)),
    Sends(MsiEnable, Low(kMsi, code::kEnable), Low(kPlessey, code::kEnable)),
    Sends(MsiMinLength, Fixed(kMsi, code::kLengthMode, kLengthsBetween), Low(kMsi, code::kMinLength),
          Fixed(kPlessey, code::kLengthMode, kLengthsBetween), Low(kPlessey, code::kMinLength)),
    Sends(MsiMaxLength, Fixed(kMsi, code::kLengthMode, kLengthsBetween), Low(kMsi, code::kMaxLength),
          Fixed(kPlessey, code::kLengthMode, kLengthsBetween), Low(kPlessey, code::kMaxLength)),
    Sends(DataBarOmniEnable, Low(kDataBar, 0x40)),
    Sends(DataBarLimitedEnable, Low(kDataBar, 0x41)),
    Sends(DataBarExpandedEnable, Low(kDataBar, 0x42)),

    Sends(CodablockFEnable, Low(kCodablock, 0x41)),
    Sends(CodablockAEnable, Low(kCodablock, 0x40)),
    Sends(Pdf417Enable, Low(kPdf417, 0x40)),
    Sends(MacroPdf417Collect, Low(kPdf417, 0x41), Low(kPdf417, 0x42)),
    Sends(MicroPdf417Enable, Low(kPdf417, 0x42)),
    Sends(CompositeEnable, Low(kComposite, 0x40), Low(kComposite, 0x41), Low(kComposite, 0x45)),
    Sends(AztecEnable, Low(kAztec, code::kEnable)),
    Sends(MaxiCodeEnable, Flag(kMaxiCode, code::kEnable)),
    Sends(MaxiCodeSecondaryMessage, Low(kMaxiCode, 0x5E)),
    // Bit 1 adds light-on-dark symbols to the dark-on-light ones: polarity 2 measures it for each candidate, where
    // 1 would read light-on-dark symbols only.
    Sends(DataMatrixEnable, Bit(kDataMatrix, 0x40, 0), Write{kDataMatrix, 0x42, Rule::BitBoth, 1}),
    Sends(DataMatrixMirror, Low(kDataMatrix, 0x43)),
    Sends(QrEnable, Bit(kQrCode, 0x40, 0), Bit(kQrCode, 0x44, 2), Write{kQrCode, 0x42, Rule::BitsEither, 1}),
    Sends(KoreaPostEnable, Low(kKoreaPost, code::kEnable)),

    Sends(PostalSymbologies, Bit(kPostnet, code::kEnable, 13), Bit(kPlanet, code::kEnable, 7),
          Bit(kRoyalMail, code::kEnable, 21), Bit(kCanadaPost, code::kEnable, 16)),
    Sends(PostnetSendCheck, Low(kPostnet, code::kSendCheck)),
    Sends(PlanetSendCheck, Low(kPlanet, code::kSendCheck)),
});

constexpr bool Unique(std::span<const Translation> table) {
  for (size_t i = 0; i < table.size(); ++i) {
    for (size_t j = i + 1; j < table.size(); ++j) {
      if (table[i].id == table[j].id) return false;
    }
  }
  return true;
}
static_assert(Unique(kTranslations), "one row per property");

// The types, each with the properties of its own that the engine's shared add-on parameters follow. UPC-E1 has
// UPC-E's add-on options.
struct UpcEanIds {
  SdPropertyId enable, otherEnable, addOn2, addOn5, required;
  bool Lists(SdPropertyId id) const {
    return id == enable || id == otherEnable || id == addOn2 || id == addOn5 || id == required;
  }
};
constexpr UpcEanIds kUpcEanTypes[] = {
    {UpcAEnable, UpcAEnable, UpcAAddOn2, UpcAAddOn5, UpcAAddOnRequired},
    {UpcEEnable, UpcE1Enable, UpcEAddOn2, UpcEAddOn5, UpcEAddOnRequired},
    {Ean8Enable, Ean8Enable, Ean8AddOn2, Ean8AddOn5, Ean8AddOnRequired},
    {Ean13Enable, Ean13Enable, Ean13AddOn2, Ean13AddOn5, Ean13AddOnRequired},
};

// The engine measures a symbol by the text it decoded, with the start and stop characters of Code 39 and Codabar and
// with a check character that is stripped afterwards; the front end's limits count the characters sent (a Codabar
// check character always). The engine's limits are moved by the difference, and follow a change of the check mode.
struct CountedLengths {
  uint8_t group;
  SdPropertyId min, max;
  int32_t startStop;
  std::optional<SdPropertyId> check;  // whose VerifyAndStrip adds the check character
  bool Lists(SdPropertyId id) const { return id == min || id == max || id == check; }
};
constexpr CountedLengths kCountedLengths[] = {
    {group::kCode39, Code39MinLength, Code39MaxLength, 2, Code39Check},
    {group::kInterleaved25, Interleaved25MinLength, Interleaved25MaxLength, 0, Interleaved25Check},
    {group::kCodabar, CodabarMinLength, CodabarMaxLength, 2, std::nullopt},
};

void SendAll(const Translation& row, int32_t value, const QvoTranslation::Send& send) {
  for (const Write& write : std::span(row.writes).first(row.count)) {
    const std::array<uint8_t, 3> request{write.group, write.code, write.ValueFor(value)};
    send(request);
  }
}

void SendByte(uint8_t g, uint8_t c, uint8_t value, const QvoTranslation::Send& send) {
  const std::array<uint8_t, 3> request{g, c, value};
  send(request);
}

// A length as the engine's one byte holds it: a longer limit is no limit.
uint8_t LengthByte(int32_t length) { return static_cast<uint8_t>(std::clamp(length, 0, int32_t{UINT8_MAX})); }

void SendLength(uint8_t g, uint8_t c, int32_t length, const QvoTranslation::Send& send) {
  SendByte(g, code::kLengthMode, kLengthsBetween, send);
  SendByte(g, c, LengthByte(length), send);
}

// A limit that was set, or both after a check mode.
void SendCountedLengths(const CountedLengths& lengths, SdPropertyId id, const QvoTranslation& options,
                        const QvoTranslation::Send& send) {
  const bool stripped =
      lengths.check && options.Option(*lengths.check) == static_cast<int32_t>(CheckMode::VerifyAndStrip);
  for (const auto& [limit, parameter] : {std::pair{lengths.min, code::kMinLength}, {lengths.max, code::kMaxLength}}) {
    const auto value = options.Stored(limit);
    if (!value || (id != limit && id != lengths.check)) continue;
    SendLength(lengths.group, parameter, *value > 0 ? *value + lengths.startStop + (stripped ? 1 : 0) : *value, send);
  }
}

// The check-digit choice of Code 39 and Interleaved 2 of 5: 1 verify and send, 2 verify only, else neither.
void SendCheckMode(uint8_t g, int32_t v, const QvoTranslation::Send& send) {
  SendByte(g, code::kCheckDigit, v == 1 || v == 2 ? 1 : 0, send);
  SendByte(g, code::kSendCheck, v == 1 ? 1 : 0, send);
}

// The check-digit choices of Code 11, Codabar and MSI with Plessey.
void SendCheckChoice(SdPropertyId id, int32_t v, const QvoTranslation::Send& send) {
  if (id == Code11Check) {
    // Check digits verified (1 or 2) and whether they are sent, by the front end's mode.
    constexpr std::array<std::array<uint8_t, 2>, 4> kModes{{{1, 1}, {2, 0}, {1, 0}, {2, 1}}};
    if (v < 1 || v > static_cast<int32_t>(kModes.size())) return;
    SendByte(kCode11, code::kCheckDigit, kModes[v - 1][0], send);
    SendByte(kCode11, code::kSendCheck, kModes[v - 1][1], send);
  } else if (id == CodabarCheck) {
    SendByte(kCodabar, code::kCheckDigit, v == 1 || v == 2 ? 1 : 0, send);
    if (v == 1 || v == 2) SendByte(kCodabar, code::kSendCheck, v == 1 ? 1 : 0, send);
  } else {
    const uint8_t verify = v == 1 || v == 5 ? 1 : v == 3 || v == 7 ? 2 : 0;
    const uint8_t sent = v == 1 || v == 3 ? 1 : 0;
    SendByte(kMsi, code::kCheckDigit, verify, send);
    SendByte(kMsi, code::kSendCheck, sent, send);
    SendByte(kPlessey, code::kSendCheck, sent, send);
  }
}

// The postal groups of the mask that the first writes of PostalSymbologies do not reach.
void SendPostalRest(int32_t v, const QvoTranslation::Send& send) {
  const auto bits = static_cast<uint32_t>(v);
  constexpr uint32_t kAustraliaPostBit = 1U << 3;
  constexpr uint32_t kJapanPostBit = 1U << 17;
  constexpr uint32_t kInfoMailBit = 1U << 12;
  constexpr uint32_t kKixBits = 0x200001;
  constexpr uint32_t kIntelligentMailBit = 1U << 31;
  SendByte(kAustraliaPost, code::kEnable, (bits & kAustraliaPostBit) != 0, send);
  SendByte(kJapanPost, code::kEnable, (bits & kJapanPostBit) != 0, send);
  SendByte(kInfoMail, code::kEnable, (bits & kInfoMailBit) != 0, send);
  SendByte(kKix, code::kEnable, (bits & kKixBits) != 0, send);
  SendByte(kPostalSeven, code::kEnable, 0, send);
  SendByte(kIntelligentMail, code::kEnable, (bits & kIntelligentMailBit) != 0, send);
}

}  // namespace

int32_t QvoTranslation::Option(SdPropertyId id) const {
  const auto found = options_.find(id);
  return found == options_.end() ? 0 : found->second;
}

void QvoTranslation::Set(SdPropertyId id, int32_t value, const Send& send) {
  options_[id] = value;  // first: some writes combine it with others
  if (!SetSpecial(id, value, send)) {
    const auto* row = std::ranges::find(kTranslations, id, &Translation::id);
    if (row != kTranslations.end()) SendAll(*row, value, send);
  }
  if (id == PostalSymbologies) SendPostalRest(value, send);
  for (const CountedLengths& lengths : kCountedLengths) {
    if (lengths.Lists(id)) SendCountedLengths(lengths, id, *this, send);
  }
  if (std::ranges::any_of(kUpcEanTypes, [id](const UpcEanIds& type) { return type.Lists(id); })) SendAddOns(send);
}

std::optional<int32_t> QvoTranslation::Stored(SdPropertyId id) const {
  const auto found = options_.find(id);
  return found == options_.end() ? std::nullopt : std::optional(found->second);
}

// The four UPC/EAN types share the engine's add-on parameters: it reads an add-on that any enabled type takes, and
// insists on one only when every enabled type does. The adapter then strips or drops by the symbol's own type.
void QvoTranslation::SendAddOns(const Send& send) const {
  bool anyEnabled = false, twoDigits = false, fiveDigits = false, allRequire = true;
  for (const UpcEanIds& type : kUpcEanTypes) {
    if (Option(type.enable) == 0 && (type.otherEnable == type.enable || Option(type.otherEnable) == 0)) continue;
    anyEnabled = true;
    twoDigits = twoDigits || Option(type.addOn2) != 0;
    fiveDigits = fiveDigits || Option(type.addOn5) != 0;
    allRequire = allRequire && Option(type.required) != 0;
  }
  SendByte(kUpcEan, code::kAddOn2, twoDigits ? 1 : 0, send);
  SendByte(kUpcEan, code::kAddOn5, fiveDigits ? 1 : 0, send);
  SendByte(kUpcEan, code::kAddOnRequired, anyEnabled && allRequire ? 1 : 0, send);
}

// Answers whether the property was one of these.
bool QvoTranslation::SetSpecial(SdPropertyId id, int32_t v, const Send& send) {
  switch (id) {
    case CentreY:
      SendByte(kReread, 0x41, v == 0 ? 1 : 0, send);
      SendByte(kReread, 0x42, v == 0 ? 5 : 0xD0, send);
      return true;
    case MultiReadCount: {
      SendByte(kMultiRead, 0x41, static_cast<uint8_t>(v), send);
      // The separator, carriage return and line feed, as a run of bytes behind its length.
      const std::array<uint8_t, 6> separator{kMultiRead, code::kMultiReadSeparator, 0x00, 0x02, '\r', '\n'};
      send(separator);
      return true;
    }
    // Code 128 and GS1-128 share the engine's limits, which let through the lengths of either; the adapter holds
    // each symbol to its own.
    case Code128MinLength:
    case Gs1128MinLength:
      SendLength(kCode128, code::kMinLength,
                 std::min(Stored(Code128MinLength).value_or(v), Stored(Gs1128MinLength).value_or(v)), send);
      return true;
    case Code128MaxLength:
    case Gs1128MaxLength:
      SendLength(kCode128, code::kMaxLength,
                 std::max(Stored(Code128MaxLength).value_or(v), Stored(Gs1128MaxLength).value_or(v)), send);
      return true;
    case Code39Check:
      if (Option(Code32Enable) != 1) SendCheckMode(kCode39, v, send);
      return true;
    case Code32Enable:
      if (v != 0) {
        constexpr uint8_t kCode32Check = 3;
        SendByte(kCode39, code::kCheckDigit, kCode32Check, send);
        SendByte(kCode39, code::kSendCheck, 1, send);
      }
      return true;
    case Interleaved25Check:
      SendCheckMode(kInterleaved25, v, send);
      return true;
    case Matrix25Enable:
      SendByte(kMatrix25, code::kEnable, static_cast<uint8_t>(v), send);
      return true;
    case Matrix25Check:
      SendByte(kMatrix25, code::kEnable, v == 2 ? 0 : static_cast<uint8_t>(Option(Matrix25Enable)), send);
      return true;
    case ChinaPostEnable:
      if (v == 1) SendByte(kMatrix25, code::kEnable, 1, send);
      SendByte(kMatrix25, 0x43, v == 1 ? 1 : 0, send);
      return true;
    case Code11Check:
    case CodabarCheck:
    case MsiCheck:
      SendCheckChoice(id, v, send);
      return true;
    case HanXinEnable:
      SendByte(kHanXin, code::kEnable, v >= 1 ? 1 : 0, send);
      SendByte(kHanXin, 0x42, (static_cast<uint32_t>(v) >> 1) & 1, send);
      return true;
    default:
      return false;
  }
}

}  // namespace kestro
