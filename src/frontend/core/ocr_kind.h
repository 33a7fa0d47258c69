// The kinds of OCR result, and the place of each in the machine-readable zone of a travel document (ICAO Doc 9303).
#pragma once

#include <array>
#include <cstddef>
#include <optional>

namespace kestro {

enum class OcrKind : int {
  User = 0,
  PassportLower,
  PassportUpper,
  Isbn,
  Price,
  Micr,
  VisaAUpper,
  VisaALower,
  VisaBUpper,
  VisaBLower,
  Td2Upper,
  Td2Lower,
  Td1Upper,
  Td1Middle,
  Td1Lower,
};

inline constexpr size_t kMaxZoneLines = 3;

// Documents with lines of one length are siblings: the engine cannot always tell their lines apart.
struct ZoneLayout {
  std::array<OcrKind, kMaxZoneLines> kinds;  // from the top; the first also names the document
  size_t lineCount;
  size_t lineLength;
};

inline constexpr std::array<ZoneLayout, 5> kZoneLayouts{{
    {{OcrKind::PassportUpper, OcrKind::PassportLower}, 2, 44},
    {{OcrKind::VisaAUpper, OcrKind::VisaALower}, 2, 44},
    {{OcrKind::VisaBUpper, OcrKind::VisaBLower}, 2, 36},
    {{OcrKind::Td2Upper, OcrKind::Td2Lower}, 2, 36},
    {{OcrKind::Td1Upper, OcrKind::Td1Middle, OcrKind::Td1Lower}, 3, 30},
}};

struct ZoneLine {
  const ZoneLayout* layout;
  size_t index;

  constexpr bool SharesFormat(const ZoneLine& other) const { return layout->lineLength == other.layout->lineLength; }
};

// Nothing for text that is no line of a zone.
constexpr std::optional<ZoneLine> ZoneLineOf(OcrKind kind) {
  for (const ZoneLayout& layout : kZoneLayouts) {
    for (size_t index = 0; index < layout.lineCount; ++index) {
      if (layout.kinds[index] == kind) return ZoneLine{&layout, index};
    }
  }
  return std::nullopt;
}

}  // namespace kestro
