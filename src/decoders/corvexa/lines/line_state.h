// The current scan line and what has been made of it. Sampling another line overwrites all of it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "decoders/corvexa/geometry/point.h"
#include "decoders/corvexa/lines/dual_edges.h"
#include "decoders/corvexa/lines/edge_list.h"
#include "decoders/corvexa/lines/element_records.h"
#include "decoders/corvexa/lines/line_samples.h"
#include "decoders/corvexa/lines/profile.h"
#include "decoders/corvexa/lines/profile_edges.h"

namespace kestro {

struct CvxLineState {
  // capacity: the most samples that a line can have.
  explicit CvxLineState(int capacity = 0) : sampleBuffer(capacity), profile(capacity) {
    edges.positions.reserve(capacity);
  }

  int Capacity() const { return profile.Capacity(); }

  CvxPoint start;  // after clipping, in the unit of the sampler
  CvxPoint end;
  bool xMajor = true;

  CvxLineSamples samples;
  std::vector<uint8_t> sampleBuffer;
  CvxProfileBuffers profile;
  EdgeList edges;  // every extractor fills it and every line reader reads it

  CvxEdgeParams edgeParams;
  bool hullEnvelopes = false;  // sample every second pixel and span the envelopes over the extremes
  std::vector<CvxPoint> hullPoints;
  CvxDualEdges dualEdges;  // line-only engines

  // While a point is set, every conversion to edges also finds its position on the line.
  std::optional<CvxPoint> referencePoint;
  int referencePosition = 0;

  int centringPrecision = 0;  // with which CvxCentreOnRun samples; MaxiCode takes its fraction bits from it
  int centringMisses = 0;     // how often it started on the wrong class; its callers clear and read it

  CvxElementRecords elements;
  CvxPoint elementsStart;  // the line that the element records lie on
  CvxPoint elementsEnd;
  bool readByElements = false;  // the symbol in hand was read from them
};

}  // namespace kestro
