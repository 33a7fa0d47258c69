// How the application labels a result: the symbology's family, the flags that refine it, and its class.
#pragma once

#include <cstdint>

namespace kestro {

// One bit per family, so that a set of families is a mask.
enum class SymbologyCode : uint32_t {
  None = 0,  // a text message
  Code128 = 1U << 0,
  Code39 = 1U << 1,
  Interleaved25 = 1U << 2,
  Code93 = 1U << 3,
  Codabar = 1U << 4,
  UpcEan = 1U << 5,
  Telepen = 1U << 6,
  DataBar = 1U << 7,
  DataBarExpanded = 1U << 8,
  DataBarLimited = 1U << 9,
  OtherLinear = 1U << 10,  // has identifiers, but no engine reports it
  Trioptic = 1U << 11,
  Matrix25 = 1U << 12,
  Iata25 = 1U << 13,
  Straight25 = 1U << 14,
  Msi = 1U << 15,
  Code11 = 1U << 16,
  Pdf417 = 1U << 17,
  Postal = 1U << 18,
  DataMatrix = 1U << 19,
  MaxiCode = 1U << 20,
  QrCode = 1U << 21,
  Aztec = 1U << 22,
  MicroPdf417 = 1U << 23,
  CodablockA = 1U << 24,
  CodablockF = 1U << 25,
  Ocr = 1U << 26,
  Zorvan = 1U << 27,
  HanXin = 1U << 30,
  GridMatrix = 1U << 31,
  Unknown = 0xFFFFFFFF,
};

// The flags of DecodeResult::modifiers. A bit's meaning depends on the family.
namespace modifier {
inline constexpr uint32_t kSettingCode = 0x1000;  // Code 128, PDF417, QR Code

inline constexpr uint32_t kLinkedPart = 0x1;  // UPC/EAN with a GS1-128 second part
inline constexpr uint32_t kUpcA = 0x100;
inline constexpr uint32_t kUpcE = 0x200;
inline constexpr uint32_t kEan8 = 0x400;
inline constexpr uint32_t kEan13 = 0x800;
inline constexpr uint32_t kAddOn2 = 0x1000;
inline constexpr uint32_t kAddOn5 = 0x2000;

inline constexpr uint32_t kGs1 = 0x800;          // Code 128 with FNC1 in first position
inline constexpr uint32_t kFnc1Second = 0x2000;  // Code 128 with FNC1 in second position

inline constexpr uint32_t kCode32 = 0x100;            // Code 39
inline constexpr uint32_t kCodabarPair = 0x100;       // Codabar
inline constexpr uint32_t kNec25 = 0x100;             // Interleaved 2 of 5
inline constexpr uint32_t kChinaPost = 0x200;         // Interleaved 2 of 5
inline constexpr uint32_t kStructuredAppend = 0x100;  // QR Code, Aztec

inline constexpr uint32_t kPostnet = 0x100;
inline constexpr uint32_t kJapanPost = 0x200;
inline constexpr uint32_t kAustraliaPost = 0x400;
inline constexpr uint32_t kPlanet = 0x800;
inline constexpr uint32_t kRoyalMail = 0x1000;
inline constexpr uint32_t kKix = 0x2000;
inline constexpr uint32_t kFourStateShort = 0x4000;
inline constexpr uint32_t kFourStateLong = 0x8000;
inline constexpr uint32_t kIntelligentMail = 0x10000;
}  // namespace modifier

enum class SymbologyClass : uint32_t {
  None = 0,
  Linear = 1,              // postal codes too
  Area = 2,                // two-dimensional, stacked, OCR
  HostOnlyAnswer = 0x1234  // no symbol: result processing marks its answers to the host so
};

}  // namespace kestro
