// Postal codes and optical character recognition.
#pragma once

#include "settings/profile.h"

namespace kestro {

// Postal codes that vary the width of their bars.
inline constexpr Field kChinaPostEnabled{.byte = 3, .firstBit = 6};      // "P1HK"
inline constexpr Field kKoreaPostEnabled{.byte = 261, .firstBit = 0};    // "P1K0"
inline constexpr Field kKoreaPostReversed{.byte = 261, .firstBit = 2};   // "P1KR"
inline constexpr Field kKoreaPostSendCheck{.byte = 261, .firstBit = 5};  // "P1KC"

// Postal codes that vary the height of their bars.
inline constexpr Field kAustraliaPostEnabled{.byte = 262, .firstBit = 7};    // "P2AU"
inline constexpr Field kBritishPostEnabled{.byte = 261, .firstBit = 6};      // "P2BR"
inline constexpr Field kCanadaPostEnabled{.byte = 261, .firstBit = 1};       // "P2CA"
inline constexpr Field kIntelligentMailEnabled{.byte = 264, .firstBit = 3};  // "P2IN"
inline constexpr Field kJapanPostEnabled{.byte = 262, .firstBit = 6};        // "P2JA"
inline constexpr Field kKixEnabled{.byte = 262, .firstBit = 5};              // "P2KI"
inline constexpr Field kPlanetEnabled{.byte = 262, .firstBit = 4};           // "P2PL"
inline constexpr Field kPostal4iEnabled{.byte = 262, .firstBit = 1};         // "P2P4"
inline constexpr Field kPostnetEnabled{.byte = 262, .firstBit = 3};          // "P2PO"
inline constexpr Field kPostnetBEnabled{.byte = 262, .firstBit = 2};         // "P2PB"
inline constexpr Field kInfoMailEnabled{.byte = 262, .firstBit = 0};         // "P2IM"
inline constexpr Field kPlanetSendCheck{.byte = 261, .firstBit = 3};         // "P2T1"
inline constexpr Field kPostnetSendCheck{.byte = 261, .firstBit = 4};        // "P2T2"

// OCR.
inline constexpr Field kOcrEnabled{.byte = 257, .firstBit = 7};  // "OCRNM"
inline constexpr Field kOcrInverse{.byte = 273, .firstBit = 7};  // "OCRRV"
inline constexpr Field kOcrOptions1 = WholeByte(257);  // "OCR1": kOcrEnabled and the next seven fields as one byte
inline constexpr Field kOcrUserTemplate{.byte = 257, .firstBit = 0};           // "OCRTU"
inline constexpr Field kOcrPassportTemplate{.byte = 257, .firstBit = 1};       // "OCRTP"
inline constexpr Field kOcrIsbnTemplate{.byte = 257, .firstBit = 2};           // "OCRTI"
inline constexpr Field kOcrPriceFieldTemplate{.byte = 257, .firstBit = 3};     // "OCRTF"
inline constexpr Field kOcrMicrTemplate{.byte = 257, .firstBit = 4};           // "OCRTM"
inline constexpr Field kOcrTemplates{.byte = 257, .firstBit = 0, .width = 5};  // those five
inline constexpr Field kOcrUpperCase{.byte = 257, .firstBit = 5};              // "OCRUC"
inline constexpr Field kOcrBusyBackground{.byte = 257, .firstBit = 6};         // "OCRBG"
inline constexpr Field kOcrOptions2 = WholeByte(275);                  // "OCR2": the next six fields as one byte
inline constexpr Field kOcrXma{.byte = 275, .firstBit = 1};            // "OCRXMA", also "OCRDGI"
inline constexpr Field kOcrUnc{.byte = 275, .firstBit = 2};            // "OCRUNC"
inline constexpr Field kOcrXmi{.byte = 275, .firstBit = 3};            // "OCRXMI"
inline constexpr Field kOcrIgc{.byte = 275, .firstBit = 4};            // "OCRIGC"
inline constexpr Field kOcrIsi{.byte = 275, .firstBit = 5};            // "OCRISI"
inline constexpr Field kOcrLai{.byte = 275, .firstBit = 6};            // "OCRLAI"
inline constexpr Field kOcrZoneVotingOff{.byte = 275, .firstBit = 0};  // zones go out as read
inline constexpr Field kOcrSingleRun{.byte = 385, .firstBit = 6};      // no second look at a frame
inline constexpr Field kOcrLineSeparator = WholeByte(441);
inline constexpr Field kOcrDirection{.byte = 516, .firstBit = 0, .width = 3};

}  // namespace kestro
