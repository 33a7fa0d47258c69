// Reporting: results go to the host once per decode (repeats are dropped), and symbols that were found but not
// decoded are collected and reported when the decode ends.
#pragma once

#include <cstdint>
#include <vector>

#include "base/bytes.h"
#include "decoders/integrated/core/session/quad.h"

namespace kestro {

struct IntgDecodeContext;
struct IntgResult;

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
  const IntgUndecodable& operator[](int i) const { return records_[records_.size() - 1 - static_cast<size_t>(i)]; }
  IntgUndecodable& operator[](int i) { return records_[records_.size() - 1 - static_cast<size_t>(i)]; }
  void PushNewest(const IntgUndecodable& record) { records_.push_back(record); }
  void PopNewest() { records_.pop_back(); }
  void Clear() { records_.clear(); }

 private:
  std::vector<IntgUndecodable> records_;  // oldest first
};

// The best undecodable postal candidate. A best score of kIntgPostalNoReport means none is reported in this decode.
inline constexpr int32_t kIntgPostalScoreFloor = 9;
inline constexpr int32_t kIntgPostalNoReport = -1;

struct IntgPostalScore {
  CandidateQuad reference;  // where a candidate must lie to count
  int32_t bestScore = kIntgPostalScoreFloor;
  CandidateQuad bestQuad;
};

// What this decode has reported, so that a repeat can be dropped.
struct IntgReportedResult {
  uint32_t letter = 0;  // with its flags
  Bytes data;
  Point centre;
};

// Drops a repeat of what this decode has reported, passes the result on, and after a result with data asks the host
// whether to go on; a stop leaves the decode at once.
void IntgReportResult(IntgDecodeContext& ctx, IntgResult& result);

// The result's corners from ctx's quad, in the order of its symbology and orientation, then the band offset.
void IntgSymbolCornersToResult(const IntgDecodeContext& ctx, IntgResult& result, uint32_t orientation);

// Takes record's corners in band rows.
void IntgAddUndecodable(IntgDecodeContext& ctx, IntgUndecodable record);

void IntgKeepBestRegionScore(IntgDecodeContext& ctx, bool reset, int32_t score);

}  // namespace kestro
