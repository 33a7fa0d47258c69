/*
 * Tallies frames in periods of five and prints the totals as one of two text lines. Count starts
 * over by itself when it is called on a full period, so a report has to be taken after the fifth
 * frame and before the sixth. A frame without results raises only the number of reads; its decode
 * time is left out of the figures.
 */
#include "output/reads/statistics_period.h"

#include <array>

#include "base/text_writer.h"

namespace kestro::output {
namespace {

constexpr size_t kMaxLastDataLength = 63;
constexpr size_t kMaxLineLength = 160;

// A production line would name its test stations here; no command sets them.
constexpr const char* kFirstStation = "";
constexpr const char* kSecondStation = "";

}  // namespace

void StatisticsPeriod::Count(std::span<const DecodeResult> results, int decodeMs) {
  using namespace std::string_view_literals;
  if (Full()) *this = {};
  ++reads_;
  if (results.empty()) return;
  // The minimum starts at 0, which std::min would keep, so the first good read sets it outright.
  // AnyRead has to be asked before goodReads_ goes up.
  decodeMinimumMs_ = AnyRead() ? std::min(decodeMinimumMs_, decodeMs) : decodeMs;
  decodeMaximumMs_ = std::max(decodeMaximumMs_, decodeMs);
  decodeSumMs_ += decodeMs;
  ++goodReads_;
  const std::string_view data = AsText(results.back().data);
  // Without a line end or NUL the search gives npos, and the length limit applies.
  lastData_ = data.substr(0, std::min(data.find_first_of("\r\n\0"sv), kMaxLastDataLength));
}

StatisticsPeriod::Times StatisticsPeriod::ReadStatisticsGet() const {
  return AnyRead() ? Times{decodeSumMs_ / goodReads_, decodeMinimumMs_, decodeMaximumMs_} : Times{};
}

std::string StatisticsPeriod::SummaryLine() const {
  const Times read;
  const Times decode = ReadStatisticsGet();
  std::array<uint8_t, kMaxLineLength> buffer;
  TextWriter line(buffer);
  // The percentage is rounded down: 2 of 3 shows 66.
  line.Printf("Dec.Succ. %d%% (%d of %d); Read Time %d (%d-%d) ms; Dec.Time %d (%d-%d) ms",
              reads_ == 0 ? 0 : goodReads_ * 100 / reads_, goodReads_, reads_, read.average, read.minimum, read.maximum,
              decode.average, decode.minimum, decode.maximum);
  return std::string(line.Text());
}

std::string StatisticsPeriod::TestLine(bool withSecondStation) const {
  const Times read;
  std::array<uint8_t, kMaxLineLength> buffer;
  TextWriter line(buffer);
  if (AnyRead()) line.Printf("%s ", lastData_.c_str());
  line.Printf("%d %d %d %s", goodReads_, read.average, read.maximum, kFirstStation);
  if (withSecondStation) line.Printf("/%s", kSecondStation);
  return std::string(line.Text());
}

}  // namespace kestro::output
