// Stand-alone MicroPDF417 symbols are found by their row address patterns: a scan line that crosses a left or right
// pattern (six elements over ten modules) is confirmed on a line beside it, and the component search starts on the
// data columns next to it.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "decoders/integrated/core/locate/scan_pattern.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/entries.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/core/track/symbol_extent.h"
#include "decoders/integrated/linear/scan/candidates.h"
#include "decoders/integrated/linear/scan/dispatch.h"
#include "decoders/integrated/linear/scan/edge_window.h"
#include "decoders/integrated/stacked/composite/composite.h"

namespace kestro {
namespace {

using pdf417::kAddressElements;
using pdf417::kAddressModules;
using pdf417::kRowAddresses;

constexpr uint8_t kLetter = 'L';
constexpr uint8_t kModifier = 1;
constexpr int32_t kNarrowest = 13;  // positions: a narrower pattern is never matched
constexpr int kSums = kAddressElements - 1;
constexpr int kNumberBits = 6;
constexpr int32_t kSameExtent = 3;
constexpr std::array<int, 4> kShifts{-2, -1, 0, -3};
constexpr int kForwardWindow = 7, kBackwardWindow = 8;

enum class Direction { Backward = 0, Forward = 1 };

// The side patterns by the octal key of their five pair sums, the number (1..52) below it; ascending.
constexpr std::array<uint32_t, kRowAddresses> kKeys = [] {
  std::array<uint32_t, kRowAddresses> keys{};
  for (int n = 0; n < kRowAddresses; ++n) {
    const auto& e = pdf417::kRowAddressPatterns[static_cast<size_t>(n)];
    uint32_t key = 0;
    for (int k = 0; k < kSums; ++k) key = key * 8 + static_cast<uint32_t>(e[k] + e[k + 1]);
    keys[static_cast<size_t>(n)] = key << kNumberBits | static_cast<uint32_t>(n + 1);
  }
  std::ranges::sort(keys);
  return keys;
}();

// Bounds of each pair sum against the pattern's total, in 1/40.
constexpr std::array<std::array<int32_t, 2>, kSums> kBounds{{{10, 26}, {6, 22}, {6, 22}, {6, 22}, {6, 22}}};

struct Pattern {
  int number;
  int32_t first;  // the pattern's first and last edge in reading order
  int32_t last;
};

std::optional<Pattern> MatchAddress(Direction direction, const int16_t* p) {
  std::array<int32_t, kSums> t{};
  int32_t total, first, last;
  if (direction == Direction::Backward) {
    total = p[-2] - p[-8];
    for (int k = 0; k < kSums; ++k) t[static_cast<size_t>(k)] = p[-2 - k] - p[-4 - k];
    first = p[-2];
    last = p[-8];
  } else {
    total = p[-1] - p[-7];
    for (int k = 0; k < kSums; ++k) t[static_cast<size_t>(k)] = p[-5 + k] - p[-7 + k];
    first = p[-7];
    last = p[-1];
  }
  if (total < kNarrowest) return std::nullopt;
  uint32_t key = 0;
  for (int k = 0; k < kSums; ++k) {
    const int32_t scaled = 40 * t[static_cast<size_t>(k)];
    if (scaled < kBounds[static_cast<size_t>(k)][0] * total || scaled > kBounds[static_cast<size_t>(k)][1] * total) {
      return std::nullopt;
    }
    key = key * 8 + static_cast<uint32_t>((10 * t[static_cast<size_t>(k)] + total / 2) / total);
  }
  const uint32_t probe = key << kNumberBits;
  const auto at = std::ranges::lower_bound(kKeys, probe, {}, [](uint32_t e) { return e & ~((1U << kNumberBits) - 1); });
  if (at == kKeys.end() || (*at >> kNumberBits) != key) return std::nullopt;
  return Pattern{static_cast<int>(*at & ((1U << kNumberBits) - 1)), first, last};
}

Point LineStep(const IntgDecodeContext& ctx) {
  switch (ctx.line.direction) {
    case IntgLineDirection::Horizontal:
      return {1, 0};
    case IntgLineDirection::Vertical:
      return {0, 1};
    case IntgLineDirection::DiagonalDownRight:
      return {1, 1};
    case IntgLineDirection::DiagonalDownLeft:
      return {-1, 1};
  }
  return {1, 0};
}

// The pattern seen again on a line beside the scan line, one to three rows on; its extent in the image.
std::optional<IntgScanSegment> Confirm(IntgDecodeContext& ctx, const Pattern& found, Direction direction) {
  if (IntgEngineSettings()[IntgSetting::RegisterOnly] != 0) return std::nullopt;
  const int32_t a = std::min(found.first, found.last), b = std::max(found.first, found.last);
  const auto runs = IntgScanSegmentRuns(ctx, a, b, direction == Direction::Forward ? 0 : 1);
  if (!runs) return std::nullopt;
  const int window = direction == Direction::Forward ? kForwardWindow : kBackwardWindow;
  const int16_t* p = runs->edgesEnd;
  for (int k = runs->pairs; k > 0 && p[-window] != kIntgEdgeSentinel; --k, p -= 2) {
    const auto again = MatchAddress(direction, p);
    if (!again || std::abs(std::abs(again->last - again->first) - (b - a)) >= kSameExtent) continue;
    const int d = (found.number - again->number + kRowAddresses) % kRowAddresses;
    if (d > 3) continue;
    const Point step = LineStep(ctx);
    return IntgScanSegment{runs->start + step * again->first, runs->start + step * again->last};
  }
  return std::nullopt;
}

// The pattern's extent along its row: the scan segment projected square to the bars, whose direction the bar ends
// beside the segment give.
IntgLineF AlongRow(IntgDecodeContext& ctx, const IntgScanSegment& segment) {
  constexpr int kExtentWindow = 12, kExtentEnergy = 25, kExtentSteps = 500;
  IntgFindSymbolExtent(ctx, segment, std::span<Point, 2>(ctx.quad.c.data(), 2), kExtentWindow, kExtentEnergy,
                       kExtentSteps);
  IntgRefineCorners(ctx, false, 0.0f);
  return ctx.refined.cross;
}

bool DecodeSegment(IntgDecodeContext& ctx, const IntgScanSegment& segment, bool forward) {
  ctx.segment = segment;
  if (IntgLineHitsFoundRegion(ctx, false)) return true;
  const IntgLineF row = AlongRow(ctx, segment);
  ctx.composite.flags = kIntgStandAloneMicroPdf;
  const IntgPoint start = IntgPointFromFloat(row.start), end = IntgPointFromFloat(row.end);
  const IntgPoint module{(end.x - start.x) / kAddressModules, (end.y - start.y) / kAddressModules};
  const IntgPoint across{module.y, -module.x};
  const IntgCompositeRecord afterPattern{end, module, across};
  const IntgCompositeRecord beforePattern{IntgPointAxpy(-pdf417::kCodewordModules, module, start), module, across};
  for (const int shift : kShifts) {
    for (const int record : forward ? std::array{2, 0} : std::array{0, 2}) {
      ctx.composite.records[static_cast<size_t>(record)] = record == 0 ? afterPattern : beforePattern;
      if (IntgSearchMicroPdfAt(ctx, record, shift)) return true;
    }
  }
  return false;
}

void Test(const int16_t* p, IntgDecodeContext& ctx, Direction direction) {
  const auto found = MatchAddress(direction, p);
  if (!found) return;
  const auto segment = Confirm(ctx, *found, direction);
  if (!segment || !IntgRegisterLinearCandidate(ctx, found->first, found->last, kLetter, kModifier)) return;
  if (IntgEngineSettings()[IntgSetting::RegisterOnly] == 0)
    DecodeSegment(ctx, *segment, direction == Direction::Forward);
}

}  // namespace

void IntgScanL1Forward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  IntgWalkEdges(edgesEnd, pairs, kForwardWindow, [&](const int16_t* p) { Test(p, ctx, Direction::Forward); });
}

void IntgScanL1Backward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  IntgWalkEdges(edgesEnd, pairs, kBackwardWindow, [&](const int16_t* p) { Test(p, ctx, Direction::Backward); });
}

void IntgInstallComposite() {
  IntgLinearScanners().stackedL1 = {IntgScanL1Forward, IntgScanL1Backward};
  IntgEntries().decodeLinkedComposite = IntgDecodeLinkedComposite;
}

}  // namespace kestro
