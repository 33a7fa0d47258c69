/*
 * Scans the frame line by line and turns each line into crossing lists for the linear decoders. A
 * run takes the plan's current position, reads a row, a column and perhaps two diagonals into the
 * shared line buffer, builds profiles, thresholds them through zone maps and hands each non-empty
 * list to the dispatch entry. All state sits in one module object, so init must come before the
 * first run and decodes cannot overlap. During a dispatch a reader may ask for a parallel segment,
 * which relies on the line, profile kind and level last stored in the context.
 */
#include "decoders/integrated/core/locate/scan_pattern.h"

#include <algorithm>
#include <array>
#include <new>
#include <utility>
#include <vector>

#include "decoders/integrated/core/image/image.h"
#include "decoders/integrated/core/locate/fine_scan.h"
#include "decoders/integrated/core/locate/zone_map.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/entries.h"

namespace kestro {
namespace {

// Grey levels the lines are thresholded at.
constexpr std::array<int32_t, 5> kFiveLevels{24, 48, 80, 112, 144};
constexpr std::array<int32_t, 10> kTenLevels{24, 30, 48, 59, 71, 83, 96, 111, 127, 144};
constexpr std::array<int32_t, 9> kPrefilteredLevels{34, 53, 61, 70, 79, 89, 101, 113, 126};
// Sizes the fixed arrays with one entry per level, so it must be no less than the length of the
// longest table above.
constexpr int kMostLevels = 10;

// The sharpened profile is 6 p[i - 1] - p[i - 2] - p[i], the smoothed one p[i - 2] + p[i - 1] + p[i]; the levels are
// scaled to match, and each profile ends with its map's end value.
struct ProfileMap {
  // On flat grey g the sharpened profile gives 6g - 2g = 4g and the smoothed one 3g, so level 48
  // is compared at 192 and at 144.
  int32_t levelScale;
  // In profile units: 8 / 4 and 6 / 3 both come to 2 grey levels, so the band around a level is
  // equally wide for both kinds.
  int32_t halfWidth;
  // Above anything that samples of 0 to 255 can produce, which is at most 6 * 255 = 1530 sharpened
  // and 3 * 255 = 765 smoothed.
  int16_t end;
};
constexpr ProfileMap kSharpMap{4, 8, 1535};
constexpr ProfileMap kSmoothMap{3, 6, 767};

// Entries of kSentinel ahead of each list. The dispatcher is handed the end of a list, so a reader
// walking back from there meets these before it could run into the list of the preceding level.
constexpr int kSentinels = 16;
constexpr int kListOverhead =
    kSentinels + 2;                       // beside the line's crossings: the sentinels, the closing one and a spare
constexpr int16_t kSentinel = INT16_MIN;  // 0x8000: no position takes it
constexpr int kSegmentListLength = 336;   // sentinels and a segment of up to 320 samples
constexpr int32_t kLongestSegment = 320;
constexpr int kUpcEanBufferFloats = 900;
constexpr int kMostPlans = 16;

struct Axes {
  int32_t x = 0;
  int32_t y = 0;
};

// Lines come at centre, centre + offset, centre - offset, then one step further each way, ...
struct ScanPlan {
  Axes centre;
  Axes step;
  // Current distance from the centre, applied with module.sign; the plan is over once it has
  // reached the limit in both x and y.
  Axes offset;
  Axes limit;
  // Diagonals move on a track of their own: the steps built below change only x, so y stays at the
  // centre row.
  Axes diagonalCentre;
  Axes diagonalStep;
  Axes diagonalOffset;
};

// One block cut into equal lists: with a longest side of 640 each has 640 + 18 = 658 entries, and
// List(2) starts at entry 1316. Allocate may move the block, so pointers from List must not be
// kept across it.
struct CrossingLists {
  std::vector<int16_t> storage;
  int length = 0;  // of each list, sentinels included

  void Allocate(int levels, int listLength) {
    length = listLength;
    storage.assign(static_cast<size_t>(levels * listLength), 0);
  }
  int16_t* List(int level) { return storage.data() + static_cast<ptrdiff_t>(level) * length; }
};

struct ScanPatternModule {
  ImageDescriptor image;
  int32_t longest = 0;  // max(width, height)
  // Views one of the constant tables above, so it owns nothing and cannot dangle.
  std::span<const int32_t> levels;
  std::vector<uint8_t> sharpMap;
  std::vector<uint8_t> smoothMap;
  std::vector<int32_t> line;
  // Two entries longer than the line, since a profile writes its end value just past its last
  // sample.
  std::vector<int16_t> sharp;
  std::vector<int16_t> smooth;
  CrossingLists lists;
  CrossingLists segmentLists;  // only while the stacked-code reader is on
  std::vector<float> upcEanBuffer;
  std::array<ScanPlan, kMostPlans> plans{};
  int planCount = 0;
  int plan = 0;
  int sign = 1;  // kept from one plan to the next
};

ScanPatternModule module;

// The prefiltered levels win when both settings are on.
std::span<const int32_t> ChooseLevels(const IntgSettings& settings) {
  if (settings.On(IntgSetting::PrefilteredImage)) return kPrefilteredLevels;
  if (settings.On(IntgSetting::TenGreyLevels)) return kTenLevels;
  return kFiveLevels;
}

// Reads module.levels, so the levels must be chosen first. Level 24 becomes 96 for the sharpened
// map and 72 for the smoothed one.
std::vector<uint8_t> BuildMap(const ProfileMap& kind) {
  std::array<int32_t, kMostLevels> scaled{};
  for (size_t i = 0; i < module.levels.size(); ++i) scaled[i] = module.levels[i] * kind.levelScale;
  return IntgBuildEdgeZoneMap(std::span(scaled).first(module.levels.size()), kind.halfWidth, kind.end);
}

int32_t LimitBelow(int32_t limit, int32_t width) { return limit < width ? limit : width - 1; }

// Near the centre only: two plans of lines about a sixteenth of the width apart.
void BuildNarrowPlans(const ImageDescriptor& image) {
  // A width of 640 gives a = 21 and limits of 19 and 143. Plan 0 then scans the centre alone, as
  // its first step to 21 already passes 19; plan 1 scans 10, 31, 52 and so on up to 136 on both
  // sides and stops at 157.
  const int32_t a = (image.width + 63) >> 5;
  const Axes centre{image.centreX, image.centreY};
  const int32_t nearLimit = LimitBelow((image.width >> 4) - a, image.width);
  const int32_t farLimit = LimitBelow(3 * a + (image.width >> 3), image.width);
  module.plans[0] = {centre, {a, a}, {0, 0}, {nearLimit, nearLimit}, centre, {1 - 2 * a, 0}, {0, 0}};
  module.plans[1] = {centre, {a, a},         {a >> 1, a >> 1},     {farLimit, farLimit},
                     centre, {2 * a - 1, 0}, {(2 * a - 1) >> 1, 0}};
  module.planCount = 2;
}

// The whole frame by bisection: each plan scans the lines half way between those of the plan before.
void BuildBisectionPlans(const ImageDescriptor& image, const IntgSettings& settings) {
  // For a longest side of 640, v is 160, and halving through 160, 80, 40, 20, 10 and 5 counts six
  // plans, whose lines end up 4 apart.
  int32_t v = (module.longest + 2) >> 2;
  int halvings = 0;
  for (int32_t h = v; h > 3; h >>= 1) ++halvings;
  // Three plans fewer: the same 640 keeps three, and its lines end up 40 apart.
  if (settings.On(IntgSetting::FullScanPlans)) halvings -= 3;
  module.planCount = std::clamp(halvings, 0, kMostPlans);
  const int shift = std::max(halvings, 0);
  // Clears the low bits so that each later halving is exact: with six halvings 160 becomes 128,
  // and the offsets run 64, 32, 16, 8, 4.
  const int32_t s0 = (v >> shift) << shift;
  const Axes centre{image.width >> 1, image.height >> 1};
  const Axes limit{LimitBelow(image.width >> 1, image.width), LimitBelow(image.height >> 1, image.width)};
  for (int k = 0; k < module.planCount; ++k) {
    ScanPlan& p = module.plans[static_cast<size_t>(k)];
    if (k == 0) {
      p = {centre, {s0, s0}, {0, 0}, limit, centre, {1 - 2 * s0, 0}, {0, 0}};
    } else {
      // Starting half a step out puts the lines on odd multiples of the offset, which no earlier
      // plan took: with s0 = 128, plan 1 scans 64 and 192, plan 2 scans 32, 96, 160 and so on.
      const int32_t step = s0 >> (k - 1);
      const int32_t offset = s0 >> k;
      p = {centre, {step, step}, {offset, offset}, limit, centre, {(2 * s0) >> (k - 1), 0}, {(2 * s0) >> k, 0}};
    }
  }
}

void ReadSamples(IntgLineDirection direction, Point start, std::span<int32_t> out) {
  const ImageDescriptor& image = module.image;
  switch (direction) {
    case IntgLineDirection::Horizontal:
      IntgReadRow(image, start.x, start.y, out);
      break;
    case IntgLineDirection::Vertical:
      IntgReadColumn(image, start.x, start.y, out);
      break;
    case IntgLineDirection::DiagonalDownRight:
      IntgReadDiagonalRight(image, start.x, start.y, out);
      break;
    case IntgLineDirection::DiagonalDownLeft:
      IntgReadDiagonalLeft(image, start.x, start.y, out);
      break;
  }
}

// The grey values along a whole line, from its start to the border, into module.line; the count.
int ReadLine(IntgLineDirection direction, Point start) {
  const ImageDescriptor& image = module.image;
  int n = 0;
  switch (direction) {
    case IntgLineDirection::Horizontal:
      n = image.width;
      break;
    case IntgLineDirection::Vertical:
      n = image.height;
      break;
    case IntgLineDirection::DiagonalDownRight:
      n = std::min(image.width - start.x, image.height - start.y);
      break;
    case IntgLineDirection::DiagonalDownLeft:
      n = std::min(image.height - start.y, start.x);
      break;
  }
  // module.line holds longest entries, so the count may not exceed that; a negative count becomes
  // an empty line.
  n = std::clamp(n, 0, module.longest);
  ReadSamples(direction, start, std::span(module.line).first(static_cast<size_t>(n)));
  return n;
}

// Entry i belongs to sample i - 1; the profile covers the samples in whole groups of four and then ends.
void BuildProfile(std::span<const int32_t> p, IntgProfileKind kind, int16_t* out) {
  // Up to three trailing samples are dropped: 643 samples give 640 values. out needs room for one
  // more, the end value, which is written even when n is 0.
  const int n = static_cast<int>(p.size()) & ~3;
  const auto at = [p](int k) { return k < 0 ? 0 : p[static_cast<size_t>(k)]; };
  // The first two values reach before the line, which reads as 0; the rest of the loop needs no test.
  constexpr int kReachBack = 2;
  const auto fill = [&](auto value) {
    for (int i = 0; i < std::min(n, kReachBack); ++i) out[i] = static_cast<int16_t>(value(at(i - 2), at(i - 1), at(i)));
    for (int i = kReachBack; i < n; ++i) out[i] = static_cast<int16_t>(value(p[i - 2], p[i - 1], p[i]));
  };
  // Across a step from 50 to 150 the sharpened values run 200, 100, 700, 600, with a dip and an
  // overshoot that steepen the edge; the smoothed ones climb 150, 250, 350, 450.
  if (kind == IntgProfileKind::Sharpened) {
    fill([](int32_t a, int32_t b, int32_t c) { return 6 * b - a - c; });
  } else {
    fill([](int32_t a, int32_t b, int32_t c) { return a + b + c; });
  }
  out[n] = kind == IntgProfileKind::Sharpened ? kSharpMap.end : kSmoothMap.end;
}

// Thresholds a profile into one list per level; each list's writer ends just past its last crossing.
std::array<int16_t*, kMostLevels> Threshold(const int16_t* profile, IntgProfileKind kind, CrossingLists& lists) {
  // Overwrites the lists of the profile before, so whatever a reader needs from those must be
  // taken during their dispatch.
  std::array<int16_t*, kMostLevels> writers{};
  const int levels = static_cast<int>(module.levels.size());
  for (int k = 0; k < levels; ++k) {
    int16_t* list = lists.List(k);
    std::fill(list, list + kSentinels, kSentinel);
    writers[static_cast<size_t>(k)] = list + kSentinels;
  }
  // The map has to match the profile's kind, since one is scaled by 4 and the other by 3.
  const auto& map = kind == IntgProfileKind::Sharpened ? module.sharpMap : module.smoothMap;
  // A crossing completed by value k is placed at sample k - 1.
  IntgAssignEdgesToZones(map, profile, 1, std::span(writers).first(static_cast<size_t>(levels)), 0);
  return writers;
}

// Stores kind, level index and grey level in the context before each call, because
// IntgScanSegmentRuns reads kind and index back to repeat the same threshold on a parallel line.
void DispatchProfile(IntgDecodeContext& ctx, const int16_t* profile, IntgProfileKind kind) {
  const auto writers = Threshold(profile, kind, module.lists);
  ctx.line.profileKind = kind;
  const auto dispatch = IntgEntries().dispatchLinearScan;
  for (size_t k = 0; k < module.levels.size(); ++k) {
    int16_t* end = writers[k];
    // Counts real crossings only: a closing entry added below moves end but not this count, so 7
    // crossings go out as 7 with 8 entries before end.
    const auto crossings = static_cast<uint32_t>(end - (module.lists.List(static_cast<int>(k)) + kSentinels));
    if (crossings == 0) continue;
    // Every list ends with a falling crossing, at the end of the longest line if need be.
    if (crossings % 2 == 1) *end++ = static_cast<int16_t>(module.longest - 1);
    ctx.line.greyLevelIndex = static_cast<int32_t>(k);
    ctx.line.greyLevel = module.levels[k];
    if (dispatch != nullptr) dispatch(end, crossings, ctx);
  }
}

// Fills ctx.line before anything is dispatched. The candidates are cleared here once per line, not
// per level or profile, so finds from all levels and both profiles of one line can be combined.
void ScanLine(IntgDecodeContext& ctx, IntgLineDirection direction, Point origin, int32_t position, Point start) {
  ctx.line.origin = origin;
  ctx.line.position = position;
  ctx.line.direction = direction;
  ctx.candidates.Clear();
  const int n = ReadLine(direction, start);
  const auto samples = std::span<const int32_t>(module.line).first(static_cast<size_t>(n));
  BuildProfile(samples, IntgProfileKind::Sharpened, module.sharp.data());
  DispatchProfile(ctx, module.sharp.data(), IntgProfileKind::Sharpened);
  // Diagonal lines get the sharpened profile only.
  if (direction == IntgLineDirection::Horizontal || direction == IntgLineDirection::Vertical) {
    BuildProfile(samples, IntgProfileKind::Smoothed, module.smooth.data());
    DispatchProfile(ctx, module.smooth.data(), IntgProfileKind::Smoothed);
  }
}

// The two diagonals of a diagonal plan position; their starts lie on the border of the frame.
void ScanDiagonals(IntgDecodeContext& ctx, Axes at) {
  // In a 640 x 480 frame the centre (320, 240) gives a = 319, b = 239 and q true, so the lines
  // start at (80, 0) and (560, 0), and both pass through the centre.
  const int32_t w = module.image.width;
  const int32_t h = module.image.height;
  const int32_t a = w - 1 - at.x;
  const int32_t b = h - 1 - at.y;
  const bool q = (at.x < a && at.y < a) || (at.x >= a && at.y >= b);
  // The caller tests only at.y, so at.x may lie outside the frame; the clamps bring both starts
  // back into it.
  const Point downRight{std::clamp((q ? at.x - b : at.x - at.y) - 1, 0, w - 1), std::clamp(at.y - at.x, 0, h - 1)};
  const Point downLeft{std::clamp(q ? at.x + at.y : at.x + b, 0, w - 1), std::clamp(at.y - a, 0, h - 1)};
  ScanLine(ctx, IntgLineDirection::DiagonalDownRight, downRight, downRight.x, downRight);
  ScanLine(ctx, IntgLineDirection::DiagonalDownLeft, downLeft, downLeft.x, downLeft);
}

// With a step of 128 the offsets go 0, +128, -128, +256, -256: the distance grows only after the
// centre or a negative side.
void Advance(ScanPlan& p) {
  const bool atCentre = p.offset.x == 0 && p.offset.y == 0;
  if (atCentre || module.sign < 0) {
    if (atCentre) {
      p.offset = p.step;
    } else {
      p.offset = {p.offset.x + p.step.x, p.offset.y + p.step.y};
    }
    p.diagonalOffset = {p.diagonalOffset.x + p.diagonalStep.x, p.diagonalOffset.y + p.diagonalStep.y};
  }
  // The centre has no mirror line, so the sign stays as it is there. Since the distance never
  // grows after a positive side, each plan both begins and ends with a sign of 1.
  if (!atCentre) module.sign = -module.sign;
}

// The segment beside the current line, or nothing when it leaves the frame.
std::optional<Point> SegmentStart(const IntgDecodeContext& ctx, int32_t a, int32_t m, int side, int n) {
  const IntgScanLine& line = ctx.line;
  const int32_t w = module.image.width;
  const int32_t h = module.image.height;
  // Begins three tenths of the length and two samples ahead of a, which gives the segment a
  // lead-in before the first bar.
  const int32_t start = a - 3 * m - 2;
  Point first;
  Point step;
  switch (line.direction) {
    case IntgLineDirection::Horizontal:
      first = {start, line.position + (side == 1 ? 2 * m : -2 * m)};
      step = {1, 0};
      break;
    case IntgLineDirection::Vertical:
      first = {line.position + (side == 1 ? -2 * m : 2 * m), start};
      step = {0, 1};
      break;
    case IntgLineDirection::DiagonalDownRight: {
      // Moving x and y by 2m in opposite senses is at right angles to the step {1, 1}; the other
      // diagonal, with step {-1, 1}, moves both in the same sense.
      const int32_t t = side == 0 ? 2 * m : -2 * m;
      first = {a + line.origin.x - 3 * m - 2 + t, a + line.origin.y - 3 * m - 2 - t};
      step = {1, 1};
      break;
    }
    case IntgLineDirection::DiagonalDownLeft: {
      const int32_t t = side == 0 ? 2 * m : -2 * m;
      first = {line.origin.x - a + 3 * m + 2 + t, a + line.origin.y - 3 * m - 2 + t};
      step = {-1, 1};
      break;
    }
  }
  const Point last = first + step * n;  // one beyond the segment, as the frame test has it
  const Rect frame{0, 0, w - 1, h - 1};
  // The frame is convex, so when both ends are inside, every sample between them is too.
  if (!frame.Contains(first) || !frame.Contains(last)) return std::nullopt;
  return first;
}

}  // namespace

const SubEngineTable kIntgScanPatternSubEngine{IntgScanPatternInit, IntgScanPatternRun, IntgScanPatternDestroy};

// Reserves lists for ten levels whatever the settings, as the level table is chosen only in init;
// the assigns there then fit into memory already held.
void IntgScanPatternReserve(int32_t width, int32_t height) {
  const auto length = static_cast<size_t>(std::max(width, height));
  module.line.reserve(length);
  module.sharp.reserve(length + 2);
  module.smooth.reserve(length + 2);
  module.lists.storage.reserve(static_cast<size_t>(kMostLevels) * (length + kListOverhead));
  module.segmentLists.storage.reserve(static_cast<size_t>(kMostLevels) * kSegmentListLength);
  module.upcEanBuffer.reserve(kUpcEanBufferFloats);
  IntgFineScanReserve(width, height);
}

bool IntgScanPatternInit(IntgDecodeParams& request) {
  // Has to come first, since it resets the fields set below; the buffers keep their memory.
  IntgScanPatternDestroy(request);
  const IntgSettings& settings = IntgEngineSettings();
  module.levels = ChooseLevels(settings);
  module.image = IntgGetImageDescriptor();
  const ImageDescriptor& image = module.image;
  module.longest = std::max(image.width, image.height);
  module.plan = 0;
  module.sign = 1;
  if (settings.On(IntgSetting::NarrowScanPlans) && !settings.On(IntgSetting::FullScanPlans)) {
    BuildNarrowPlans(image);
  } else {
    BuildBisectionPlans(image, settings);
  }

  try {
    const auto length = static_cast<size_t>(module.longest);
    module.line.assign(length, 0);
    module.sharp.assign(length + 2, 0);
    module.smooth.assign(length + 2, 0);
    const int levels = static_cast<int>(module.levels.size());
    module.lists.Allocate(levels, module.longest + kListOverhead);
    // Left empty otherwise, which is how IntgScanSegmentRuns knows that the stacked-code reader is
    // off.
    if (request.stackedL1Options != kIntgSlotOff) module.segmentLists.Allocate(levels, kSegmentListLength);
    if (request.upcEanOptions != kIntgSlotOff && settings.On(IntgSetting::UpcEanCollection)) {
      module.upcEanBuffer.assign(kUpcEanBufferFloats, 0.0f);
    }
    module.sharpMap = BuildMap(kSharpMap);
    module.smoothMap = BuildMap(kSmoothMap);
  } catch (const std::bad_alloc&) {
    return false;  // the session ends the decode and calls destroy
  }
  return IntgFineScanSetup(request);
}

bool IntgScanPatternRun(IntgDecodeContext& ctx) {
  // The plan count is 0 after destroy as well, so a run without a new init ends at once.
  if (module.plan >= module.planCount) return false;
  ScanPlan* p = &module.plans[static_cast<size_t>(module.plan)];
  // Both axes must be done: in a 640 x 480 frame an offset of 256 is beyond the rows but still
  // reaches columns 64 and 576.
  if (p->offset.x >= p->limit.x && p->offset.y >= p->limit.y) {
    // Finishing the last plan returns true without scanning; the call after it returns false.
    if (++module.plan == module.planCount) return true;
    p = &module.plans[static_cast<size_t>(module.plan)];
  }
  const int32_t x = p->centre.x + p->offset.x * module.sign;
  const int32_t y = p->centre.y + p->offset.y * module.sign;
  // The origin keeps the plan position, while the samples start at the border.
  if (y >= 0 && y < module.image.height) ScanLine(ctx, IntgLineDirection::Horizontal, {x, y}, y, {0, y});
  if (x >= 0 && x < module.image.width) ScanLine(ctx, IntgLineDirection::Vertical, {x, y}, x, {x, 0});
  if (IntgEngineSettings().On(IntgSetting::DiagonalScanLines)) {
    const Axes at{p->diagonalCentre.x + p->diagonalOffset.x * module.sign,
                  p->diagonalCentre.y + p->diagonalOffset.y * module.sign};
    if (at.y >= 0 && at.y < module.image.height) ScanDiagonals(ctx, at);
  }
  Advance(*p);
  return true;
}

// A fresh module that keeps the buffers' memory: a decode of a frame no larger than the last allocates nothing. The
// buffers are emptied, since init fills only those that the decode's symbologies use.
void IntgScanPatternDestroy(IntgDecodeParams&) {
  // Swapping carries the buffers over the reset. The zone maps are left behind, as init builds
  // them anew from the levels it chooses.
  ScanPatternModule fresh;
  fresh.line.swap(module.line);
  fresh.sharp.swap(module.sharp);
  fresh.smooth.swap(module.smooth);
  fresh.lists.storage.swap(module.lists.storage);
  fresh.segmentLists.storage.swap(module.segmentLists.storage);
  fresh.upcEanBuffer.swap(module.upcEanBuffer);
  // clear keeps the capacity but makes the vectors empty; without it, lists from an earlier decode
  // would pass for a reader that is switched on.
  for (auto* buffer : {&fresh.lists.storage, &fresh.segmentLists.storage}) buffer->clear();
  fresh.upcEanBuffer.clear();
  module = std::move(fresh);
  IntgFineScanRelease();
}

std::optional<IntgSegmentRuns> IntgScanSegmentRuns(IntgDecodeContext& ctx, int32_t a, int32_t b, int side) {
  if (module.segmentLists.storage.empty()) return std::nullopt;
  // A tenth of the length, rounded up: a = 100 and b = 190 give m = 9, length 150 and n = 148,
  // read from position 100 - 27 - 2 = 71.
  const int32_t m = (b - a + 9) / 10;
  const int32_t length = (b - a) + 6 * m + 6;
  const int n = length & ~3;
  if (n <= 0 || n > kLongestSegment) return std::nullopt;
  const auto start = SegmentStart(ctx, a, m, side, n);
  if (!start) return std::nullopt;

  // Local samples and profile, with a separate set of lists, leave module.line and the list now
  // being dispatched untouched.
  std::array<int32_t, kLongestSegment> samples{};
  const auto values = std::span(samples).first(static_cast<size_t>(n));
  switch (ctx.line.direction) {
    case IntgLineDirection::Horizontal:
      IntgReadRow(module.image, start->x, start->y, values);
      break;
    case IntgLineDirection::Vertical:
      IntgReadColumn(module.image, start->x, start->y, values);
      break;
    case IntgLineDirection::DiagonalDownRight:
      IntgReadDiagonalRight(module.image, start->x, start->y, values);
      break;
    case IntgLineDirection::DiagonalDownLeft:
      IntgReadDiagonalLeft(module.image, start->x, start->y, values);
      break;
  }
  std::array<int16_t, kLongestSegment + 2> profile{};
  BuildProfile(values, ctx.line.profileKind, profile.data());
  const auto writers = Threshold(profile.data(), ctx.line.profileKind, module.segmentLists);
  // All levels were thresholded, but only the list for the level being dispatched is used.
  const int level = std::clamp(ctx.line.greyLevelIndex, 0, static_cast<int32_t>(module.levels.size()) - 1);
  int16_t* end = writers[static_cast<size_t>(level)];
  int count = static_cast<int>(end - (module.segmentLists.List(level) + kSentinels));
  if (count < 5) return std::nullopt;
  // An odd list is closed at 320, beyond the segment's samples, so that the entries pair up: 7
  // crossings become 8 entries and 4 pairs.
  if (count % 2 == 1) {
    *end++ = static_cast<int16_t>(kLongestSegment);
    ++count;
  }
  // edgesEnd points into module.segmentLists, so the result holds only until the next call.
  return IntgSegmentRuns{count / 2, end, *start};
}

std::span<float> IntgUpcEanScanBuffer() { return module.upcEanBuffer; }

}  // namespace kestro
