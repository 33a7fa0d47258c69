// One row as a scan line shows it: read from a start or stop pattern inwards, then voted into the matrix.
#pragma once

#include "base/static_vector.h"
#include "decoders/corvexa/stacked/pdf417/matrix.h"

namespace kestro {
struct CorvexaContext;
}

namespace kestro::cvx_pdf417 {

struct Sighting {
  Codeword codeword;
  Segment where;  // with the context's fraction bits; only in an image
};

struct Pdf417Row {
  Side from = Side::Left;  // whose indicator is the first word
  bool complete = false;   // the read reached the opposite pattern
  StaticVector<Sighting, kMaxColumns + 4> words;
};

// From the inner edge of the pattern on one side towards the end of the line.
void CvxPdf417ReadRowForward(CorvexaContext& ctx, Side from, int entry, int codewordWidth);

// Towards the start of the line, as far as the opposite side's mark, which is then cleared.
void CvxPdf417ReadRowBackward(CorvexaContext& ctx, Side from, int entry, int codewordWidth);

void CvxPdf417PlaceRow(CorvexaContext& ctx, Pdf417Row& row);

}  // namespace kestro::cvx_pdf417
