// Scan lines across a symbol, from the side of its start pattern. Coordinates are whole pixels.
#pragma once

#include "decoders/corvexa/stacked/pdf417/matrix.h"

namespace kestro {
struct CorvexaContext;
}

namespace kestro::cvx_pdf417 {

// The line t/n of the way from the first row of a quad to its last.
constexpr Segment LineAcross(const Quad& quad, int t, int n) {
  return {CvxPointLerp(quad[0], quad[3], t, n), CvxPointLerp(quad[1], quad[2], t, n)};
}

// Looks for the patterns anywhere on the line, and places the row that they lead to.
void CvxPdf417ScanLine(CorvexaContext& ctx, Segment line);

// Learns from its lines where the edges of the patterns run, and from then on reads rows even where those are damaged.
class Sweeper {
 public:
  explicit Sweeper(CorvexaContext& ctx) : ctx_(ctx) {}

  // Through the middles of so many equal bands.
  void CvxPdf417SweepArea(const Quad& quad, int lines);
  // Every `spacing` pixels down the longer side, after an offset.
  void SweepDensely(const Quad& quad, int offset, int spacing);

 private:
  // Where a pattern was seen on one row, from its outer edge to its inner.
  struct Crossing {
    int row = 0;
    Segment edges;
  };
  struct Extremes {
    Crossing top{kMaxRows};
    Crossing bottom{0};
  };
  // Positions on the current line.
  struct Prediction {
    int outer;
    int inner;
  };

  void Scan(Segment line, bool guided);
  void CvxPdf417TrackPatternExtremes();
  bool KnowsPatternLines(const Extremes& extremes) const;
  std::optional<Prediction> Predict(const Extremes& extremes) const;
  void CvxPdf417ReadRowBetween(std::optional<Prediction> start, std::optional<Prediction> stop);

  CorvexaContext& ctx_;
  Extremes start_;
  Extremes stop_;
};

}  // namespace kestro::cvx_pdf417
