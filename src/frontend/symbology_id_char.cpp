#include "frontend/symbology_id_char.h"

#include <span>

namespace kestro {
namespace {

using enum SymbologyCode;

struct FamilyCharacter {
  SymbologyCode code;
  uint8_t character;
};

constexpr FamilyCharacter kFamilyCharacters[] = {
    {Code128, id_char::kCode128},
    {Code39, id_char::kCode39},
    {Interleaved25, id_char::kInterleaved25},
    {Code93, id_char::kCode93},
    {Telepen, id_char::kTelepen},
    {DataBar, id_char::kDataBar},
    {DataBarExpanded, id_char::kDataBarExpanded},
    {DataBarLimited, id_char::kDataBarLimited},
    {OtherLinear, id_char::kOtherLinear},
    {Trioptic, id_char::kTrioptic},
    {Matrix25, id_char::kMatrix25},
    {Straight25, id_char::kStraight25},
    {Msi, id_char::kMsi},
    {Code11, id_char::kCode11},
    {Pdf417, 'h'},
    {DataMatrix, 'j'},
    {MaxiCode, 'm'},
    {QrCode, 'l'},
    {Aztec, 'k'},
    {MicroPdf417, 'i'},
    {CodablockA, 'u'},
    {CodablockF, 'v'},
    {Zorvan, 'y'},
    {HanXin, 'z'},
};

// In these tables the first flag that is set decides.
struct FlagCharacter {
  uint32_t flags;
  uint8_t character;
};

constexpr FlagCharacter kUpcEanTypes[] = {
    {modifier::kUpcE, id_char::kUpcE}, {modifier::kEan8, id_char::kEan8}, {modifier::kEan13, id_char::kEan13}};

constexpr FlagCharacter kUpcEanSecondParts[] = {{modifier::kAddOn2, id_char::kWithAddOn2},
                                                {modifier::kAddOn5, id_char::kWithAddOn5},
                                                {modifier::kLinkedPart, id_char::kWithLinkedPart}};

constexpr FlagCharacter kPostalCodes[] = {
    {modifier::kPlanet, 'o'},
    {modifier::kFourStateShort | modifier::kFourStateLong, 'p'},
    {modifier::kAustraliaPost, 'q'},
    {modifier::kJapanPost, 'r'},
    {modifier::kKix, 's'},
    {modifier::kRoyalMail, 't'},
    {modifier::kIntelligentMail, 'x'},
};

// One flag for each kind of line.
constexpr FlagCharacter kOcrLines[] = {
    {1U << 9, 0xA1},  {1U << 10, 0xA2}, {1U << 11, 0xA3}, {1U << 12, 0xA4}, {1U << 13, 0xA5},
    {1U << 14, 0xA6}, {1U << 15, 0xA7}, {1U << 16, 0xA8}, {1U << 17, 0xA9}, {1U << 20, 0xAA},
    {1U << 21, 0xAB}, {1U << 22, 0xAC}, {1U << 18, 0xAD}, {1U << 19, 0xAE},
};
constexpr uint8_t kPlainOcr = 0xA0;

constexpr size_t kLongIata25Digits = 15;

uint8_t FirstMatch(std::span<const FlagCharacter> table, uint32_t modifiers, uint8_t otherwise) {
  for (const auto& [flags, character] : table) {
    if ((modifiers & flags) != 0) return character;
  }
  return otherwise;
}

}  // namespace

std::optional<SymbologyIdentifier> SymbologyIdChar(SymbologyCode code, uint32_t modifiers, size_t length) {
  using Id = SymbologyIdentifier;
  switch (code) {
    case UpcEan: {
      const uint8_t secondPart = FirstMatch(kUpcEanSecondParts, modifiers, 0);
      return Id{static_cast<uint8_t>(FirstMatch(kUpcEanTypes, modifiers, id_char::kUpcA) + secondPart),
                secondPart != 0};
    }
    case Codabar:
      return Id{id_char::kCodabar, (modifiers & modifier::kCodabarPair) != 0};
    case Iata25:
      return length < kLongIata25Digits ? Id{id_char::kShortIata25} : Id{id_char::kLongIata25};
    case Postal:
      return Id{FirstMatch(kPostalCodes, modifiers, 'n')};
    case Ocr:
      return Id{FirstMatch(kOcrLines, modifiers, kPlainOcr)};
    default:
      for (const auto& family : kFamilyCharacters) {
        if (family.code == code) return Id{family.character};
      }
      return std::nullopt;
  }
}

}  // namespace kestro
