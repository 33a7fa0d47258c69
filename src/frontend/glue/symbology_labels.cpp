/*
 * Translates the front end's symbology, sub-kind and variant into the name, code, class and
 * modifiers that the application uses. A single table answers for most symbologies; the lookup
 * functions step in where a sub-kind or the variant's character decides instead. LabelRecord draws
 * on all of them to fill a record, and the functions keep no state between calls.
 */
#include "frontend/glue/symbology_labels.h"

#include <algorithm>

#include "frontend/core/upc_ean_variant.h"

namespace kestro {
namespace {

using Sd = SdSymbology;
using Code = SymbologyCode;
using enum SymbologyClass;

// The defaults double as the answer for a symbology that the table lacks, so they must stay
// neutral. A row may leave out its last members, as those without fixed modifiers do.
struct Labels {
  SdSymbology symbology = Sd::Unknown;
  std::string_view name;
  SymbologyCode code = Code::Unknown;
  SymbologyClass symbologyClass = None;
  uint32_t modifiers = 0;
};

// A symbology without a row, such as Plessey, Code 16K or Code 49, has no name, no family and no class. The names are
// labels for tools and logs; no output format sends them.
constexpr Labels kLabels[] = {
    {Sd::UpcEan, "UPC", Code::UpcEan, Linear},
    {Sd::Code128, "C128", Code::Code128, Linear},
    {Sd::Code39, "C39", Code::Code39, Linear},
    {Sd::Trioptic, "TRIOPTIC", Code::Trioptic, Linear},
    {Sd::Code93, "C93", Code::Code93, Linear},
    {Sd::Codabar, "CBR", Code::Codabar, Linear},
    {Sd::Code11, "C11", Code::Code11, Linear},
    {Sd::Msi, "MPLY", Code::Msi, Linear},
    {Sd::Telepen, "TELEPEN", Code::Telepen, Linear},
    {Sd::Pharmacode, "PHARMA", Code::Unknown, Linear},

    {Sd::Interleaved25, "I2O5", Code::Interleaved25, Linear},
    {Sd::Nec25, "", Code::Interleaved25, None, modifier::kNec25},
    {Sd::ChinaPost, "HK2O5", Code::Interleaved25, Linear, modifier::kChinaPost},
    {Sd::Iata25, "A2O5", Code::Iata25, Linear},
    {Sd::Straight25, "S2O5", Code::Straight25, Linear},
    {Sd::Matrix25, "MATRIX25", Code::Matrix25, Linear},

    {Sd::DataBarExpanded, "RSS-E", Code::DataBarExpanded, Linear},
    {Sd::DataBarExpandedStacked, "RSS-EST", Code::DataBarExpanded, Linear},
    {Sd::DataBarLimited, "RSS14-LIM", Code::DataBarLimited, Linear},
    {Sd::DataBarOmni, "RSS14", Code::DataBar, Linear},
    {Sd::DataBarStacked, "RSS14-ST", Code::DataBar, Linear},

    {Sd::CodablockA, "CBK_A", Code::CodablockA, Linear},
    {Sd::CodablockF, "CBK_F", Code::CodablockF, Linear},
    {Sd::Pdf417, "PDF", Code::Pdf417, Area},
    {Sd::DataMatrix, "DM", Code::DataMatrix, Area},
    {Sd::MaxiCode, "MC", Code::MaxiCode, Area},
    {Sd::QrCode, "QR", Code::QrCode, Area},
    {Sd::Aztec, "AZTEC", Code::Aztec, Area},
    {Sd::Zorvan, "ZORVAN", Code::Zorvan, Area},
    {Sd::HanXin, "HANXINCODE", Code::HanXin, Area},
    {Sd::GridMatrix, "GRIDMATRIX", Code::GridMatrix, None},
    {Sd::Ocr, "OCR-USER", Code::Ocr, Area},

    {Sd::AustraliaPost, "AUSPOST", Code::Postal, Linear, modifier::kAustraliaPost},
    {Sd::Planet, "PLANET", Code::Postal, Linear, modifier::kPlanet},
    {Sd::Postnet, "POSTNET", Code::Postal, Linear, modifier::kPostnet},
    {Sd::JapanPost, "JAPANPOST", Code::Postal, Linear, modifier::kJapanPost},
    {Sd::RoyalMail, "RM4SCC", Code::Postal, Linear, modifier::kRoyalMail},
    {Sd::Kix, "KIX", Code::Postal, Linear, modifier::kKix},
    {Sd::FourState, "4STATE", Code::Postal, Linear},
    {Sd::IntelligentMail, "USPS-4CB", Code::Postal, Linear, modifier::kIntelligentMail},
    {Sd::KoreaPost, "KOREAPOST", Code::Postal, None},
    {Sd::CanadaPost, "CANADAPOST", Code::Postal, None},
};

// By OcrKind.
constexpr std::string_view kOcrNames[] = {"OCR-USER", "OCR-PASL", "OCR-PASU", "OCR-ISBN", "OCR-PRICE",
                                          "OCR-MICR", "OCR-VAU",  "OCR-VAL",  "OCR-VBU",  "OCR-VBL",
                                          "OCR-TD2U", "OCR-TD2L", "OCR-TD1U", "OCR-TD1M", "OCR-TD1L"};

// By UpcEanType.
constexpr uint32_t kUpcEanModifiers[] = {modifier::kUpcA, modifier::kUpcE, modifier::kUpcE, modifier::kEan8,
                                         modifier::kEan13};

// The first matching row wins, so a second row for the same symbology would never be reached.
Labels LabelsOf(SdSymbology symbology) {
  const auto* labels = std::ranges::find(kLabels, symbology, &Labels::symbology);
  return labels != std::end(kLabels) ? *labels : Labels{};
}

// The character and the FNC3 flag are read independently and their modifiers combined. Character
// '3' sets both kGs1 and kFnc1Second, '1' and '2' set one each, and another character adds
// nothing, though the flag may still add kSettingCode.
uint32_t Code128Modifiers(uint32_t variant) {
  const uint8_t character = variant & kVariantCharacter;
  return ((variant & kVariantFnc3) != 0 ? modifier::kSettingCode : 0) |
         (character == '1' || character == '3' ? modifier::kGs1 : 0) |
         (character == '2' || character == '3' ? modifier::kFnc1Second : 0);
}

uint32_t DataMatrixModifiers(uint8_t extra) {
  constexpr std::string_view kInFlagOrder = "0123456R";
  constexpr uint32_t kFirstFlag = 0x100;
  // The character's place in the string is the shift: '0' gives 0x100, '6' gives 0x4000 and 'R'
  // gives 0x8000. Reordering the string would change the flags. The default extra of 0 isn't in
  // it, as a string view made from a literal leaves out the closing zero, so an unknown character
  // gives no flag.
  const size_t place = kInFlagOrder.find(static_cast<char>(extra));
  return place != std::string_view::npos ? kFirstFlag << place : 0;
}

// The AIM identifier of these ends in a character that only the engine knows.
bool NeedsAimModifier(SdSymbology symbology) {
  constexpr SdSymbology kSymbologies[] = {Sd::Pdf417,   Sd::DataMatrix, Sd::Aztec,     Sd::QrCode,
                                          Sd::MaxiCode, Sd::CodablockA, Sd::CodablockF};
  return std::ranges::count(kSymbologies, symbology) != 0;
}

}  // namespace

std::string_view SymbologyNameOf(SdSymbology symbology, int subKind) {
  // Sub-kind 5 gives "OCR-MICR". One outside the table, such as -1 or 15, falls through to the
  // general OCR row instead of reading past the end.
  if (symbology == Sd::Ocr && subKind >= 0 && subKind < std::ssize(kOcrNames)) return kOcrNames[subKind];
  return LabelsOf(symbology).name;
}

SymbologyCode SymbologyCodeOf(SdSymbology symbology, int subKind) {
  // Micro PDF417 arrives under the same symbology as PDF417 and differs only in its sub-kind. The
  // code alone tells them apart here: name and class are the same for both.
  return symbology == Sd::Pdf417 && subKind == kMicroPdf417Kind ? Code::MicroPdf417 : LabelsOf(symbology).code;
}

SymbologyClass SymbologyClassOf(SdSymbology symbology) { return LabelsOf(symbology).symbologyClass; }

// What the variant means depends on the symbology, so each case reads it in its own way.
// Symbologies without a case take the fixed modifiers of their table row, which is how the postal
// codes that share Code::Postal are told apart. A modifier put in the row of a symbology that has
// a case would be ignored.
uint32_t SymbologyModifiersOf(SdSymbology symbology, uint32_t variant, uint8_t extra) {
  const uint8_t character = variant & kVariantCharacter;
  switch (symbology) {
    case Sd::UpcEan: {
      const auto upcEan = UpcEanVariant::FromCharacter(character);
      // The type serves as an index, so kUpcEanModifiers must keep an entry for every UpcEanType,
      // in the same order. A character that names no variant gives 0.
      return upcEan ? kUpcEanModifiers[static_cast<size_t>(upcEan->type)] : 0;
    }
    case Sd::Code128:
      return Code128Modifiers(variant);
    case Sd::Code39:
      // Code 39 hands on the whole variant, not just its character, so its bits must already be
      // laid out as modifiers.
      return variant;
    case Sd::DataMatrix:
      return DataMatrixModifiers(extra);
    case Sd::Aztec:
      return character == '9' ? modifier::kStructuredAppend : 0;
    case Sd::FourState:
      return character == '6' ? modifier::kFourStateShort : character == '7' ? modifier::kFourStateLong : 0;
    default:
      return LabelsOf(symbology).modifiers;
  }
}

void LabelRecord(DecodeResult& record, const SdSymbolInfo& symbol) {
  // Clearing has to come first, so that nothing of an earlier symbol survives and the labels set
  // below aren't wiped.
  record.Clear();
  record.name = SymbologyNameOf(symbol.symbology, symbol.subKind);
  record.symbologyCode = SymbologyCodeOf(symbol.symbology, symbol.subKind);
  // No error-correction character is passed, so a Data Matrix record gets no modifiers here. A
  // caller that knows the character has to ask for them itself.
  record.modifiers = SymbologyModifiersOf(symbol.symbology, symbol.variant);
  record.symbologyClass = SymbologyClassOf(symbol.symbology);
  record.variant = symbol.variant;
  // Only the character is exchanged; the flags in the rest of the variant stay. The modifiers
  // above were worked out from the symbol's own variant, so the engine's character has no
  // influence on them.
  if (NeedsAimModifier(symbol.symbology)) record.variant = (symbol.variant & ~kVariantCharacter) | symbol.aimModifier;
  record.symbologyLetter = symbol.codeLetter;
  record.corners = symbol.corners;
  record.isSettingCode = symbol.readerProgramming;
  // The time of labelling, not that of the capture.
  record.readTime = WallClock::now();
  record.engine = symbol.engine;
}

}  // namespace kestro
