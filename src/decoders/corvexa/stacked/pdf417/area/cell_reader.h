// Reading single codewords straight from the image, where their neighbours say that they must lie. Coordinates have the
// context's fraction bits.
#pragma once

#include "decoders/corvexa/geometry/walkers.h"
#include "decoders/corvexa/stacked/pdf417/matrix.h"

namespace kestro {
struct CorvexaContext;
}

namespace kestro::cvx_pdf417 {

// The two ends of a codeword, which move together up and down the symbol.
struct WalkerPair {
  CvxLineWalker start;
  CvxLineWalker end;

  // Heading down the symbol, at right angles to the codeword.
  static WalkerPair Across(Segment where);
  static WalkerPair Between(Segment from, Segment to);

  Segment Where() const { return {start.at, end.at}; }
  void MoveTo(Segment where);
  void Walk(int steps);  // backwards when negative
};

// Steps of a pair from one try to the next.
inline constexpr int kRetrySteps = 5;

// Moves the ends onto the nearest edges. A codeword, kStart, kStop or kUnreadable.
Codeword CvxPdf417ReadBetween(CorvexaContext& ctx, Segment& where);
Codeword CvxPdf417ReadPair(CorvexaContext& ctx, WalkerPair& pair);

// These shift the pair, then try above and below that place until they read anything, or a codeword of the cluster.
// The pair stays where it was read last.
Codeword CvxPdf417ReadPairShifted(CorvexaContext& ctx, WalkerPair& pair, CvxPoint shift);
Codeword CvxPdf417ReadPairCluster(CorvexaContext& ctx, WalkerPair& pair, CvxPoint shift, int tries, int cluster);

// Steers back into the row when the shift has led into the one above or below.
Codeword CvxPdf417ReadNextInRow(CorvexaContext& ctx, WalkerPair& pair, CvxPoint shift, int cluster);

// In whole pixels. Votes a codeword of the place's row into the matrix.
Codeword CvxPdf417ReadCell(CorvexaContext& ctx, Place place, Segment where);

}  // namespace kestro::cvx_pdf417
