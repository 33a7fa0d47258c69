// The figures of five frames, and the two lines that report them.
#pragma once

#include <span>
#include <string>

#include "frontend/decode_result.h"

namespace kestro::output {

class StatisticsPeriod {
 public:
  // The frame after a full period starts the next.
  void Count(std::span<const DecodeResult> results, int decodeMs);
  bool Full() const { return reads_ == kLength; }
  bool AnyRead() const { return goodReads_ > 0; }

  // Both have places for the time from trigger to read, which is not measured and shown as 0.
  std::string SummaryLine() const;
  std::string TestLine(bool withSecondStation) const;

 private:
  static constexpr int kLength = 5;

  struct Times {
    int average = 0;
    int minimum = 0;
    int maximum = 0;
  };

  Times ReadStatisticsGet() const;

  int reads_ = 0;
  int goodReads_ = 0;
  int decodeSumMs_ = 0;
  int decodeMinimumMs_ = 0;
  int decodeMaximumMs_ = 0;
  std::string lastData_;
};

}  // namespace kestro::output
