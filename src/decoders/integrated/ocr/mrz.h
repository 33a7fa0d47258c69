// The travel-document parser: which line of which machine-readable zone a row is (ICAO Doc 9303 TD1, TD2, TD3 and the
// visas, and the French identity card), the repair of characters that OCR-B confuses, the check digits and the report
// of each line as a result of its own. IntgOcrParseMrz (ocr.h) is its entry.
#pragma once

#include <cstdint>

#include "decoders/integrated/ocr/ocr.h"

namespace kestro {

// What a position of a line may hold.
enum class IntgOcrPositionType : uint8_t {
  LetterOrFiller = 1,  // a letter or "<"
  Digit = 2,
  Either = 3,
  DigitOrFiller = 4,  // a digit or "<"
};

// The line being parsed, once identified.
struct IntgOcrMrzLine {
  int length = 0;       // 30, 36 or 44
  int number = 0;       // 0 first, 1 second, 2 third
  bool names = false;   // holds names only
  bool french = false;  // the 36-character "IDFRA" card
};

IntgOcrPositionType IntgOcrMrzPositionType(const IntgOcrMrzLine& line, int position);

// The probe test of a doubtful character of the current row: 1 settled, 0 not. With a line, every confusable pair of
// travel documents applies at the positions of its types; without one (outside travel documents), only "B"/"0".
int IntgOcrResolvePair(IntgOcrContext& ctx, const IntgOcrMrzLine* line, int position);

}  // namespace kestro
