// The parts of a message that is spread over several symbols, kept until it is whole.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "decoders/corvexa/core/result.h"

namespace kestro {

struct CorvexaContext;

enum class CvxSetKind { None, Continued, Structured, Composite, Tlc39, Coupon };

struct CvxAppendStore {
  static constexpr int kMaxParts = 64;
  static constexpr int kLastUnknown = kMaxParts;

  struct Part {
    std::vector<CvxResultSegment> segments;  // none while the part is missing
    Bytes report;
    int frameNumber = 0;
  };

  CvxSetKind kind = CvxSetKind::None;
  CvxLetter letter = CvxLetter::None;  // of a continued or structured set
  std::string identifier;
  int lastIndex = kLastUnknown;
  int latestIndex = 0;  // of the part seen last
  size_t size = 0;
  std::array<Part, kMaxParts> parts;
  Bytes continued;
  size_t lastPieceSize = 0;  // the end of `continued`

  bool Has(int index) const { return !parts[index].segments.empty(); }
  void Reset();
};

// The two halves of a coupon or composite must be seen close together in time.
struct CvxPairTiming {
  enum class Phase {
    Stored,  // a part was stored during this request
    Fresh,   // none was
    Held,    // set by a reader: the stored half stays although this request brings something else
  };

  Phase phase = Phase::Stored;
  uint32_t lastActivity = 0;
  bool waiting = false;      // for a second half, since lastActivity
  uint32_t upcSeen = 0;      // 0: not seen
  uint32_t code128Seen = 0;  // likewise
};

// Files a result that is Read as its `append` asks. It stays or becomes Read when the message holds all there is.
void CvxAppendResult(CorvexaContext& ctx);

}  // namespace kestro
