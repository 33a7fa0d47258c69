// Symbols that were found but not decoded, and the best postal candidate that did not decode: kept during the decode
// and reported when it ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "decoders/integrated/core/session/quad.h"
#include "decoders/integrated/core/session/result.h"

namespace kestro {

struct IntgDecodeContext;

// A symbol found but not decoded, image coordinates.
struct IntgUndecodable {
  uint32_t letter = 0;
  uint32_t modifier = 0;
  uint32_t orientation = 0;  // as IntgSymbolCornersToResult takes it
  CandidateQuad corners;
  Point centre;
};

// Newest first.
class IntgUndecodables {
 public:
  bool Empty() const { return records_.empty(); }
  int Count() const { return static_cast<int>(records_.size()); }
  const IntgUndecodable& operator[](int i) const { return records_[Index(i)]; }
  IntgUndecodable& operator[](int i) { return records_[Index(i)]; }
  void PushNewest(const IntgUndecodable& record) { records_.push_back(record); }
  void PopNewest() { records_.pop_back(); }
  void Clear() { records_.clear(); }

 private:
  size_t Index(int i) const { return records_.size() - 1 - static_cast<size_t>(i); }

  std::vector<IntgUndecodable> records_;  // oldest first
};

// Scores of postal candidates; only one above the floor is reported, and none after a reset.
inline constexpr int32_t kIntgPostalScoreFloor = 9;
inline constexpr int32_t kIntgPostalNoReport = -1;

struct IntgPostalScore {
  CandidateQuad reference;  // where a candidate must lie to count
  int32_t bestScore = kIntgPostalScoreFloor;
  CandidateQuad bestQuad;
};

// Keeps the record unless its centre lies in one already kept; one whose centre lies in it gives way to it. The
// record's corners are band rows.
void IntgAddUndecodable(IntgDecodeContext& ctx, IntgUndecodable record);

// With reset, a candidate inside the reference region ends postal reporting for this decode.
void IntgKeepBestRegionScore(IntgDecodeContext& ctx, bool reset, int32_t score);

// The newest record as a result; nothing when it lies on a region that was decoded.
std::optional<IntgResult> IntgUndecodableSymbolResult(IntgDecodeContext& ctx);
// The best postal candidate as a result; nothing when none scored above the floor. Leaves the candidate in ctx's quad.
std::optional<IntgResult> IntgUndecodablePostalResult(IntgDecodeContext& ctx);

// At the end of a decode: each reaches the host, with no repeat test and no question to go on. The records are
// forgotten.
void IntgReportUndecodables(IntgDecodeContext& ctx);
void IntgReportUndecodablePostal(IntgDecodeContext& ctx);

}  // namespace kestro
