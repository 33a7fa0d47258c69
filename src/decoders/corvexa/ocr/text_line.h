// Finding a line of text and cutting it into characters.
#pragma once

#include <optional>

#include "base/static_vector.h"
#include "decoders/corvexa/ocr/font.h"

namespace kestro {

// Along the middle of the text, in reading direction.
struct CvxOcrBand {
  CvxPoint start;
  CvxPoint end;
  CvxPoint up;  // from the clear strip below the text to the one above it
};

struct CvxOcrAlternative {
  uint8_t character = ' ';
  int cost = 0;
};

struct CvxOcrSlot {
  CvxPoint centre;
  StaticVector<CvxOcrAlternative, 5> alternatives;  // the best first

  bool IsSpace() const { return !alternatives.empty() && alternatives.front().character == ' '; }
};

struct CvxOcrLine {
  CvxOcrBand band;
  StaticVector<CvxOcrSlot, 60> slots;
};

struct CvxOcrReadings {
  CvxOcrLine upright;
  CvxOcrLine inverted;  // the same taken as upside down
};

// Follows the clear strips on both sides of two characters as far as they go. In whole pixels.
std::optional<CvxOcrBand> CvxOcrFindBand(const CorvexaContext& ctx, const CvxOcrCandidate& earlier,
                                         const CvxOcrCandidate& newest);

CvxOcrReadings CvxOcrSegmentLine(const CorvexaContext& ctx, const CvxOcrFont& font, const CvxOcrBand& band);

}  // namespace kestro
