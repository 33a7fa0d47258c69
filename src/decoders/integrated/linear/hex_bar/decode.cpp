/*
 * Decodes a linear symbol of five or six four-bit characters and reports its value as decimal
 * text. An attempt reads the character at one end, requires a guard and quiet zone outside it,
 * walks a lattice of rows and columns to the other end, probes there too, and then evaluates the
 * columns and tests their sum. Attempts alternate between the long and the short form, in two
 * rounds with different limits per column. They share one static state, which the tracker's hooks
 * reach through its user pointer, so context, direction and variant must be set before the tracker
 * is configured.
 */
#include <algorithm>
#include <array>
#include <cstdio>

#include "decoders/integrated/core/locate/light_runs.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/quad.h"
#include "decoders/integrated/core/session/report.h"
#include "decoders/integrated/core/session/result.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/core/track/lattice.h"
#include "decoders/integrated/core/track/symbol_extent.h"
#include "decoders/integrated/core/track/track_line.h"
#include "decoders/integrated/linear/hex_bar/hex_bar.h"
#include "decoders/integrated/linear/lattice/lattice_read.h"

namespace kestro {
namespace {

constexpr uint8_t kLetter = 'X';
constexpr int kRegionWindow = 12;
constexpr int kWholeSamples = 6;
constexpr int kSecondRoundPerColumn = 20;
constexpr int kRowSpan = 20;
constexpr float kFoundRegionMargin = 0.5625f;
constexpr int kFarCorners = 2;

// The two forms' trackers.
struct Form {
  int characters;
  int modules;
  int edges;
  int sampleCount;
  int rangeCount;
  float tolerance;
  int probeModules;
  int probeSamples;
  int probeRangeCount;
  uint8_t modifier;
  IntgTrackerHook read;
};
// The sample counts follow from the modules at five samples each plus 40 samples of lead on either
// side: 40 + 14 * 5 + 40 = 150 and 40 + 11 * 5 + 40 = 135. The edge counts are two for each bar,
// five bars in the long form and four in the short.
const Form kLongForm{6, 14, 10, 150, 35, 0.636363f, 30, 150, 70, 'F', IntgXfReadLongDigit};
const Form kShortForm{5, 11, 8, 135, 27, 0.5f, 27, 135, 62, 'E', IntgXfReadShortDigit};

const Form& FormOf(const IntgXfState& s) { return s.Long() ? kLongForm : kShortForm; }

// One state serves every call, so decodes must not overlap, and values of the previous decode stay
// in it until they are set again.
IntgXfState& Work() {
  static IntgXfState work;  // about 60 KB
  return work;
}

IntgXfState& StateOf(IntgScanTracker& t) { return *static_cast<IntgXfState*>(t.user); }

// ---- Trackers ----

constexpr int kLeadSamples = 40;
constexpr int kSamplesPerModule = 5;
constexpr int kProfileMargin = 10;
constexpr int kRangeStart = 40;
constexpr int kProbeGain = 5;
constexpr float kProbeTolerance = 100.0f;

// The priority depends on the column alone, so cells of one column rank equal whatever their row.
int ColumnPriority(IntgScanTracker&, IntgQueueEntry& entry, int, int col) {
  entry.priority = static_cast<int16_t>(col);
  return 0;
}

// The walk stops at the symbol's last character.
int StopAtEnds(IntgScanTracker& t, const IntgQueueEntry& entry, int, int k) {
  const IntgXfState& s = StateOf(t);
  if (s.Long()) {
    if (k == kIntgNextColumn && entry.col == kIntgXfLastColumn) return 1;
    if (k == kIntgPreviousColumn && entry.col == kIntgXfFirstColumn) return 1;
    return 0;
  }
  // The short form has one character fewer, so its walk stops one column early at the far end,
  // counted from the end it started at.
  if (s.fromStart) return k == kIntgNextColumn && entry.col == kIntgXfLastColumn - 1 ? 1 : 0;
  return k == kIntgPreviousColumn && entry.col == kIntgXfFirstColumn + 1 ? 1 : 0;
}

// Sets up both trackers for the current variant, which therefore has to be stored in the state
// first. Every attempt repeats this, as the two forms differ in sampling, edge count and read
// hook.
void ConfigureTracker(IntgXfState& s, IntgDecodeContext& ctx, int perColumn) {
  const Form& form = FormOf(s);
  IntgScanTracker& t = s.tracker;
  const IntgLineShape shape{1.0f / static_cast<float>(kSamplesPerModule * form.modules),
                            kLeadSamples,
                            form.sampleCount,
                            kSamplesPerModule,
                            form.sampleCount - kProfileMargin,
                            kRangeStart,
                            form.rangeCount,
                            form.edges,
                            form.modules,
                            form.tolerance};
  IntgConfigureLineTracker(t, ctx, shape);
  s.trackerBuffers.Attach(t);
  t.user = &s;
  t.lastResortAllowed = false;
  t.decode = form.read;
  t.endSearch = s.fromStart ? kIntgFindLeftEnd : kIntgFindRightEnd;
  t.line = ctx.refined.cross;
  IntgAttachLattice(t, {kIntgXfRows, kIntgXfColumns, s.cells, s.queue, s.columnCounts}, ColumnPriority, StopAtEnds);
  t.lattice.maxPerColumn = perColumn;

  // The probe samples a line and takes its range, no more.
  IntgScanTracker& p = s.probe;
  const IntgLineShape probe{1.0f / static_cast<float>(form.probeSamples),
                            0,
                            form.probeSamples,
                            kSamplesPerModule,
                            form.probeSamples - kProfileMargin,
                            0,
                            form.probeRangeCount,
                            0,
                            form.probeModules,
                            kProbeTolerance};
  IntgConfigureLineTracker(p, ctx, probe);
  s.probeBuffers.Attach(p);
  p.gain = kProbeGain;
}

// ---- The end probe ----

// Beyond an end character's line: the light between it and the guard, between the guard's bars, and then a quiet
// zone, the third light run, longer than 19 samples.
bool EndProbe(IntgXfState& s, IntgLineF line, bool reversed) {
  constexpr int kProbeModuleSteps = 16;
  constexpr int kLeastRuns = 6;  // entries: three light runs' starts and ends, the closing pair included
  constexpr int32_t kLeastQuietSamples = 19;
  // The probe runs on from the line's end. Reversing the line turns it towards the other side,
  // which is how one routine serves both ends of the symbol.
  if (reversed) line = TrackLineReversed(line);
  const IntgPointF along = TrackLineVector(line);
  const float length = TrackLength(along);
  if (length <= 0) return false;
  // The reach is 16 of this character's own modules, so it grows with the printed size. A long
  // character 70 pixels wide has modules of 5 and is probed 80 pixels outward.
  const float reach = kProbeModuleSteps * length / static_cast<float>(FormOf(s).modules);
  IntgScanTracker& p = s.probe;
  p.line = {line.end, TrackPointSum(line.end, TrackPointScaled(along, reach / length))};
  IntgTrackerSampleProfile(p);
  IntgTrackerFilterProfile(p);
  IntgTrackerProfileRange(p);
  // Light and dark are parted halfway between the extremes of this profile, so the threshold
  // adapts to the local contrast.
  const int32_t threshold = (p.profileMin + p.profileMax) / 2;
  const int n = std::min(p.profileLength, static_cast<int>(p.profile.size()));
  const int count = IntgFindRunsAbove(p.profile.data(), s.probeBuffers.runs.data(), n, threshold);
  if (count < kLeastRuns) return false;
  return s.probeBuffers.runs[5] - s.probeBuffers.runs[4] > kLeastQuietSamples;
}

// ---- Reading the symbol ----

struct Columns {
  int first;
  int last;
  int count() const { return last - first + 1; }
};

// The columns that hold characters. The short form keeps the column at the end where reading
// starts and leaves out the one at the far end.
Columns ColumnsOf(const IntgXfState& s) {
  if (s.Long()) return {kIntgXfFirstColumn, kIntgXfLastColumn};
  return s.fromStart ? Columns{kIntgXfFirstColumn, kIntgXfLastColumn - 1}
                     : Columns{kIntgXfFirstColumn + 1, kIntgXfLastColumn};
}

bool Decoded(const IntgTrackCell& cell) { return cell.state >= kIntgCellDecoded; }

// Follows the links back from each decoded cell of the far column and marks the cells on the way,
// which singles out the rows that cross the whole symbol from those that broke off.
void MarkChains(IntgXfState& s, int farColumn) {
  IntgTrackLattice& lattice = s.tracker.lattice;
  const auto inner = [](int row, int col) {
    return row >= 0 && row < kIntgXfRows && col >= kIntgXfFirstColumn && col <= kIntgXfLastColumn;
  };
  for (int row = 0; row < kIntgXfRows; ++row) {
    if (!Decoded(lattice.At(row, farColumn))) continue;
    int r = row, c = farColumn;
    // A chain visits a cell at most once; the bound guards a corrupt link.
    for (int steps = 0; steps < kIntgXfRows * kIntgXfColumns; ++steps) {
      IntgTrackCell& cell = lattice.At(r, c);
      cell.state = kIntgCellMarked;
      // The chain is complete at the seed column; a link that leaves the character columns also
      // ends it.
      if (c == s.seedColumn || !inner(cell.fromRow, cell.fromCol)) break;
      r = cell.fromRow;
      c = cell.fromCol;
    }
  }
}

// Answers 1 when the symbol was reported, -1 when too few rows reach a proper far end, and 0 when
// the columns or the checksum fail.
int ReadSymbol(IntgXfState& s) {
  IntgDecodeContext& ctx = *s.ctx;
  IntgTrackLattice& lattice = s.tracker.lattice;
  const Form& form = FormOf(s);
  const Columns columns = ColumnsOf(s);
  const int farColumn = s.fromStart ? columns.last : columns.first;
  const bool second = s.SecondRound();

  // Only rows decoded as far as the last character and followed by guard and quiet zone count. The
  // second round asks for three of them instead of one, and for five instead of three in each
  // column.
  int probed = 0;
  for (int row = 0; row < kIntgXfRows; ++row) {
    const IntgTrackCell& cell = lattice.At(row, farColumn);
    if (Decoded(cell) && EndProbe(s, cell.line, !s.fromStart)) ++probed;
  }
  if (probed < (second ? 3 : 1)) return -1;
  MarkChains(s, farColumn);
  // Digits are packed from index 0 whichever column comes first; the array is long enough as long
  // as the first column is at least 1.
  std::array<int, kIntgXfLastColumn> digits{};
  for (int col = columns.first; col <= columns.last; ++col) {
    if (IntgLatticeEvalColumn(s.tracker, col) < (second ? 5 : 3)) return 0;
    digits[static_cast<size_t>(col - columns.first)] = lattice.Result(col).value;
  }
  // Uniform characters must get their digits before the sum is taken, as their marker is no digit
  // value.
  if (!IntgXfResolveDigits(digits, columns.count())) return 0;
  int sum = 0;
  int32_t value = 0;
  // The first character counts in the sum but not in the value, so it acts as the check digit.
  // Digits 3, 0, 0, 1, 12 sum to 16 and pass; the value is 16 * 1 + 12 = 28, and the short form's
  // text is "]E000028".
  for (int i = 0; i < columns.count(); ++i) {
    sum += digits[static_cast<size_t>(i)];
    if (i > 0) value = 16 * value + digits[static_cast<size_t>(i)];
  }
  if (sum % 16 != 0) return 0;

  std::array<char, 16> text{};
  const int length = std::snprintf(text.data(), text.size(), "]%c0%05d", form.modifier, static_cast<int>(value));
  IntgResult result;
  result.letter = kLetter;
  result.modifier = form.modifier;
  // The result points into the local text, so it is valid only until this function returns.
  result.data = reinterpret_cast<const uint8_t*>(text.data());
  result.length = length;
  IntgScanSegment search;
  IntgMapModuleToImage(ctx, lattice.Result(farColumn).line, search, kFarCorners);
  IntgGrowQuad(ctx, kFoundRegionMargin);
  const Point centre = IntgAddFoundRegion(ctx, 0);
  result.centreX = centre.x;
  result.centreY = centre.y + ctx.bandOffsetY;
  result.details = IntgResultDetails::Sized({centre.x, centre.y});
  IntgSymbolCornersToResult(ctx, result, s.fromStart ? 0 : 1);
  IntgReportResult(ctx, result);
  return 1;
}

// One attempt: the first character, the probe beyond it, then the lattice. Answers what the attempt ends in, or
// nothing to go on to the next.
enum class Attempt { Reported, Failed, TrackerFailed, ProbeFailed };

Attempt Run(IntgXfState& s, IntgDecodeContext& ctx, IntgXfVariant variant, int perColumn, int& readResult) {
  s.variant = variant;
  ConfigureTracker(s, ctx, perColumn);
  IntgScanTracker& t = s.tracker;
  if (IntgTrackerDecode(t) == -1) return Attempt::TrackerFailed;
  // The near end is probed before the lattice is walked, so a character without a guard and quiet
  // zone outside it costs no walk.
  if (!EndProbe(s, t.line, s.fromStart)) return Attempt::ProbeFailed;
  IntgTrackerResetLattice(t);
  t.lattice.rowSpan = kRowSpan;
  // Both forms seed the lattice at the end where reading starts, which fixes the columns that the
  // short form uses.
  s.seedColumn = s.fromStart ? kIntgXfFirstColumn : kIntgXfLastColumn;
  IntgTrackerRecordCell(t, 0, s.seedColumn, -1, -1);
  IntgTrackerDecodeLattice(t);
  readResult = ReadSymbol(s);
  return readResult == 1 ? Attempt::Reported : Attempt::Failed;
}

}  // namespace

namespace {

// The element from edge k to edge k + 1, in whole samples.
int32_t Element(const IntgScanTracker& t, int k) {
  // Edge positions are in 64ths of a sample: edges at 640 and 1088 are 448 apart, which gives 7.
  return (t.edges[static_cast<size_t>(k + 1)] - t.edges[static_cast<size_t>(k)]) >> kWholeSamples;
}

// The character's bars are every second element from the first edge; wide is above the middle of the narrowest and
// the widest. Bars all of one width are compared with the bars of the characters beside them.
int ReadBars(IntgScanTracker& t, int bars, bool parity) {
  const int a = t.firstEdge;
  const int last = a + 2 * bars - 1;  // the last bar's far edge
  if (a < 0 || last >= t.edgeCount) return -1;
  std::array<int32_t, 5> widths{};
  int32_t least = INT32_MAX, most = 0;
  const auto take = [&](int32_t w) {
    least = std::min(least, w);
    most = std::max(most, w);
  };
  for (int i = 0; i < bars; ++i) {
    widths[static_cast<size_t>(i)] = Element(t, a + 2 * i);
    take(widths[static_cast<size_t>(i)]);
  }
  constexpr int32_t kLeastBar = 2;
  if (least < kLeastBar) return -1;
  // Widths 5, 5, 6, 5 are uniform, since 6 - 5 is below 5 / 2 = 2; widths 3 and 7 are not, since 4
  // is not below 1.
  const auto uniform = [&] { return most - least < least / 2; };
  if (uniform()) {
    // The neighbouring bars widen the range only if both their edges were found. If all are still
    // alike, the bars may be all narrow or all wide, and that is left to IntgXfResolveDigits.
    if (a > 1) take(Element(t, a - 2));
    if (last + 2 < t.edgeCount) take(Element(t, last + 1));
    if (uniform()) return kIntgXfUniform;
  }
  const int32_t threshold = (most + least) / 2;
  int digit = 0, wide = 0;
  for (int i = 0; i < 4; ++i) {
    // The first bar is the highest bit. Widths 3, 7, 3, 7 with a threshold of 5 give 0101, digit
    // 5; two bars are wide, so a parity bar would have to be narrow.
    const bool bit = widths[static_cast<size_t>(i)] > threshold;
    digit = 2 * digit + (bit ? 1 : 0);
    wide += bit ? 1 : 0;
  }
  // The parity bar makes the wide bars even.
  if (parity && (widths[4] > threshold) != (wide % 2 == 1)) return -1;
  return digit;
}

}  // namespace

int IntgXfReadLongDigit(IntgScanTracker& t) { return ReadBars(t, 5, true); }
int IntgXfReadShortDigit(IntgScanTracker& t) { return ReadBars(t, 4, false); }

// Settles each uniform character as 0 or 15 from its neighbours, once from the left and once from
// the right. Both passes must agree, and the digits are replaced only on success.
bool IntgXfResolveDigits(std::array<int, kIntgXfLastColumn>& digits, int count) {
  std::array<int, kIntgXfLastColumn> forward = digits, backward = digits;
  for (int i = 0; i < count; ++i) {
    int& d = forward[static_cast<size_t>(i)];
    // An odd digit on the left has its lowest bit set, in the short form the wide bar next to this
    // character, and stands for 15. With no left neighbour 15 is taken.
    if (d == kIntgXfUniform) d = i == 0 || forward[static_cast<size_t>(i - 1)] % 2 == 1 ? 15 : 0;
  }
  for (int i = count - 1; i >= 0; --i) {
    int& d = backward[static_cast<size_t>(i)];
    // From the right the next digit's highest bit decides, and the last character counts as 0. So
    // 6, uniform, 3 gives 0 in both passes, while 9, uniform, 3 gives 15 and then 0 and is
    // refused.
    if (d == kIntgXfUniform) d = i == count - 1 || (backward[static_cast<size_t>(i + 1)] & 8) == 0 ? 0 : 15;
  }
  for (int i = 0; i < count; ++i) {
    const int d = forward[static_cast<size_t>(i)];
    if (d != backward[static_cast<size_t>(i)] || d < 0 || d > 15) return false;
  }
  digits = forward;
  return true;
}

// Answers 1 for a reported symbol, 2 when the region is already decoded, and otherwise 0 or -1.
int IntgDecodeXF(IntgDecodeContext& ctx, bool fromStart) {
  constexpr int kInRegion = 2;
  if (IntgIsRegionDecoded(ctx, kRegionWindow)) return kInRegion;
  // The corners are refined before any attempt, because each one starts its tracker on the refined
  // cross line.
  IntgRefineCorners(ctx, false, 0.0f);
  IntgXfState& s = Work();
  s.ctx = &ctx;
  s.fromStart = fromStart;
  int read = 0;
  const auto attempt = [&](IntgXfVariant variant, int perColumn) { return Run(s, ctx, variant, perColumn, read); };

  const Attempt first = attempt(IntgXfVariant::Long, IntgXfState::kFirstRoundPerColumn);
  if (first == Attempt::Reported) return 1;
  // A long first character that does not read still leaves the short form to try, but one that
  // reads without a proper end beside it finishes the decode.
  if (first == Attempt::ProbeFailed) return 0;
  // From here a first character that does not read ends the decode.
  const std::array<std::pair<IntgXfVariant, int>, 3> later{{{IntgXfVariant::Short, IntgXfState::kFirstRoundPerColumn},
                                                            {IntgXfVariant::Long, kSecondRoundPerColumn},
                                                            {IntgXfVariant::Short, kSecondRoundPerColumn}}};
  for (const auto& [variant, perColumn] : later) {
    switch (attempt(variant, perColumn)) {
      case Attempt::Reported:
        return 1;
      case Attempt::TrackerFailed:
        return -1;
      case Attempt::ProbeFailed:
        return 0;
      case Attempt::Failed:
        break;
    }
  }
  // Reached only when all three later attempts walked the lattice without a report; the answer is
  // that of the last one.
  return read;
}

}  // namespace kestro
