// The scanner's own one-byte name of a symbology, by which length rules, result slots and format rules select.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "frontend/decode_result.h"

namespace kestro {

namespace id_char {
inline constexpr uint8_t kUpcE = 2;
inline constexpr uint8_t kEan8 = 3;
inline constexpr uint8_t kUpcA = 4;
inline constexpr uint8_t kEan13 = 5;
// Added to one of the four above.
inline constexpr uint8_t kWithAddOn2 = 10;
inline constexpr uint8_t kWithAddOn5 = 20;
inline constexpr uint8_t kWithLinkedPart = 30;

inline constexpr uint8_t kCode39 = 'P';  // also stands in for a result that has no identifier
inline constexpr uint8_t kCodabar = 'Q';
inline constexpr uint8_t kInterleaved25 = 'R';
inline constexpr uint8_t kCode128 = 'S';
inline constexpr uint8_t kCode93 = 'T';
inline constexpr uint8_t kMsi = '[';
inline constexpr uint8_t kCode11 = '\\';
inline constexpr uint8_t kLongIata25 = ']';
inline constexpr uint8_t kMatrix25 = '^';
inline constexpr uint8_t kTelepen = '_';
inline constexpr uint8_t kOtherLinear = '`';
inline constexpr uint8_t kShortIata25 = 'a';
inline constexpr uint8_t kStraight25 = 'b';
inline constexpr uint8_t kTrioptic = 'c';
inline constexpr uint8_t kDataBar = 'e';
inline constexpr uint8_t kDataBarLimited = 'f';
inline constexpr uint8_t kDataBarExpanded = 'g';

// Without an add-on or a linked part.
constexpr bool IsUpcEan(uint8_t character) { return character >= kUpcE && character <= kEan13; }
constexpr bool IsDataBar(uint8_t character) { return character >= kDataBar && character <= kDataBarExpanded; }
}  // namespace id_char

struct SymbologyIdentifier {
  uint8_t character = id_char::kCode39;
  bool twoParts = false;  // UPC/EAN with an add-on, or a Codabar pair

  friend bool operator==(const SymbologyIdentifier&, const SymbologyIdentifier&) = default;
};

// Nothing for a text message and for a family without an identifier; value_or({}) gives the stand-in "P".
std::optional<SymbologyIdentifier> SymbologyIdChar(SymbologyCode code, uint32_t modifiers, size_t length);

inline std::optional<SymbologyIdentifier> SymbologyIdChar(const DecodeResult& result) {
  return SymbologyIdChar(result.symbologyCode, result.modifiers, result.data.size());
}

}  // namespace kestro
