// A line described element by element, with how deep each one reaches. It keeps what an edge list loses of a symbol
// whose narrow elements have faded or merged.
#pragma once

#include <span>
#include <vector>

#include "decoders/corvexa/lines/profile.h"

namespace kestro {

struct CvxElementRecord {
  static constexpr int kShadeBits = 16;
  static constexpr int kDarkest = 1;
  static constexpr int kMidGrey = 4;
  static constexpr int kLightest = 7;
  enum class Ending { Rising = -1, Shoulder = 0, Falling = 1 };

  int width = 0;     // 1/16 sample
  int shade = 0;     // of the element's extreme: kDarkest..kLightest, with kShadeBits fraction bits
  int height = 0;    // of that extreme, in 16ths of the gap between the envelopes; may lie a little outside
  int swing = 0;     // across the closing edge, grey x 256; negative at a shoulder, 0 in the last record
  int position = 0;  // of the closing edge, 1/16 sample
  Ending ending = Ending::Shoulder;
};

// The records of one line, and the request to read them.
struct CvxElementRecords {
  std::vector<CvxElementRecord> records;
  int narrowWidth = 0;  // the expected width of one module, 1/16 sample
  // What is known of narrowWidth, in the form in which the record reader tracks it from character to character.
  int narrowModules = 1;
  int narrowConfidence = 1;
};

// Gives a fine profile the envelopes that CvxProfileEdgeRecords expects; that takes the differences as it goes.
void CvxEnvelopesAndDiffs(const CvxProfile& profile);

// At least one record; the last one runs to the end of the line.
void CvxProfileEdgeRecords(const CvxProfile& profile, std::vector<CvxElementRecord>& records);

// The commonest width among the mid-grey elements, 12..29.
int CvxNarrowWidthEstimate(std::span<const CvxElementRecord> records);

}  // namespace kestro
