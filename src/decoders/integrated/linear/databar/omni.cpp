// Decoding a DataBar Omnidirectional candidate: the tracker over the six parts, the vote, the search for the second
// row of a stacked symbol, and the report.
#include <algorithm>
#include <cmath>
#include <optional>

#include "decoders/integrated/core/math/lines.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/entries.h"
#include "decoders/integrated/core/session/report.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/core/track/outline.h"
#include "decoders/integrated/core/track/symbol_extent.h"
#include "decoders/integrated/core/track/track_line.h"
#include "decoders/integrated/linear/databar/cut_symbol.h"
#include "decoders/integrated/linear/databar/omni.h"
#include "decoders/integrated/linear/databar/values.h"
#include "decoders/integrated/linear/lattice/lattice_read.h"

namespace kestro {
namespace {

using Stacking = IntgOmniStacking;

// The DataBar option word.
constexpr int kStackedBit = 0;         // a half found alone may be one row of a stacked symbol
constexpr int kNoStackedRetryBit = 1;  // a single row that fails its checksum is not tried as a stacked one

// The limit of rows per column in pass 0; pass 1 repeats the work with the larger limit below.
constexpr int kFirstPassRows = 4;
constexpr int kSecondPassRows = 20;
constexpr int kSecondRowAttempts = 3;
constexpr int kDiagonalTraceSteps = 30;

// A finder has 15 modules and each is sampled five times, which gives the step of 1 / 75. The
// reset callback replaces these values for the other parts.
constexpr IntgLineShape kTrackerShape{1.0f / 75, 40, 155, 5, 145, 35, 40, 6, 15, 0.5f};

constexpr float kFoundRegionMargin = 0.015f;
constexpr float kCutRegionMargin = 0.5625f;
constexpr int kKeepUngrownQuadBit = 15;  // of settings word LatticeCorners

// A reported result points into the text held here, so the text lasts only until a later report
// writes over it.
IntgDataBarOmniState& Work() {
  static IntgDataBarOmniState work;  // kept once in static storage rather than on the scan thread's stack
  return work;
}

bool Option(const IntgDataBarOmniState& s, int bit) {
  return ((static_cast<uint32_t>(s.ctx->params->dataBarOptions) >> bit) & 1) != 0;
}

// The three parts of a half, and the finder among them.
int FirstPartOf(int half) { return half == 0 ? kIntgOmniOuterLeft : kIntgOmniInnerRight; }
int FinderOf(int half) { return half == 0 ? kIntgOmniLeftFinder : kIntgOmniRightFinder; }

// Needs s.startPart and the refined cross line, so the decode entry sets both before calling it.
// The walk starts at the finder that the scan recognised, and the callbacks find the state again
// through t.user.
void ConfigureTracker(IntgDataBarOmniState& s, IntgDecodeContext& ctx) {
  IntgScanTracker& t = s.tracker;
  IntgConfigureLineTracker(t, ctx, kTrackerShape);
  s.buffers.Attach(t);
  t.user = &s;
  t.decode = IntgDataBarOmniDecodePart;
  t.reset = IntgDataBarOmniSetPart;
  t.currentPart = s.startPart;
  t.line = ctx.refined.cross;
  IntgAttachLattice(t, {kIntgOmniRows, kIntgOmniColumns, s.cells, s.queue, s.columnCounts}, IntgDataBarOmniCellDone,
                    nullptr);
  t.lattice.keepEdgePoints = false;  // parts share an element: the next part starts inside this one
  t.lattice.preDecode = IntgDataBarOmniNextPart;
  t.lattice.maxPerColumn = kFirstPassRows;
}

// Diagonal scan lines: the candidate's first side comes from the bars traced along the scan segment.
bool PlaceDiagonalCandidate(IntgDecodeContext& ctx) {
  // A region that is already decoded is refused here, because the diagonal path skips the test
  // made for straight scan lines.
  if (IntgLineHitsFoundRegion(ctx, false)) return false;
  const IntgLineF scan{{static_cast<float>(ctx.segment.start.x), static_cast<float>(ctx.segment.start.y)},
                       {static_cast<float>(ctx.segment.end.x), static_cast<float>(ctx.segment.end.y)}};
  ctx.refined.scan = scan;
  IntgEdgeTraceSpec trace{.traceSteps = kDiagonalTraceSteps};
  // Without a traced bar there is no side to start from, and the candidate is dropped before its
  // corners are touched.
  if (!IntgStepAlongEdge(ctx, scan, trace)) return false;
  IntgStoreTracedCorners(ctx, trace);
  return true;
}

// Cells of the half's columns are forgotten, so that the other row can be read into them.
void ClearHalf(IntgDataBarOmniState& s) {
  // Only this half is cleared: the other half's cells are still needed to predict where the second
  // row lies, and its votes for the checksum. The column counts go back to zero as well, or rows
  // counted earlier would use up the limit per column.
  IntgTrackLattice& lattice = s.tracker.lattice;
  lattice.queueCount = 0;
  const int first = FirstPartOf(s.half);
  for (int col = first; col < first + 3; ++col) {
    for (int row = 0; row < lattice.rows; ++row) lattice.At(row, col).state = kIntgCellUnvisited;
    s.columnCounts[static_cast<size_t>(col - 1)] = 0;
  }
}

// The walk, kept inside the half when the symbol may be stacked.
void WalkLattice(IntgDataBarOmniState& s) {
  IntgTrackLattice& lattice = s.tracker.lattice;
  if (s.stacking == Stacking::SingleRow) {
    IntgTrackerDecodeLattice(s.tracker);
    return;
  }
  // The fence is the other half's column next to this one. In a stacked symbol the neighbouring
  // half lies in another row, so a walk across this boundary would read something that does not
  // belong to the line.
  const int fence = s.half == 0 ? kIntgOmniInnerRight : kIntgOmniInnerLeft;
  std::array<bool, kIntgOmniRows> fenced{};
  for (int row = 0; row < lattice.rows; ++row) {
    // Only unvisited cells are turned into borders, and they are remembered, so that cells already
    // read in that column keep their contents and the loop after the walk restores just the ones
    // changed here.
    IntgTrackCell& cell = lattice.At(row, fence);
    fenced[static_cast<size_t>(row)] = cell.state == kIntgCellUnvisited;
    if (fenced[static_cast<size_t>(row)]) cell.state = kIntgCellBorder;
  }
  IntgTrackerDecodeLattice(s.tracker);
  for (int row = 0; row < lattice.rows; ++row) {
    if (fenced[static_cast<size_t>(row)]) lattice.At(row, fence).state = kIntgCellUnvisited;
  }
}

// The side vector of a quad's short side, from its far corner to the one on the long side.
IntgPointF ShortSide(Point corner, Point far, IntgPointF fallback) {
  // Coinciding corners would give a zero vector with no direction, so the caller's fallback, the
  // normal of the long side, is used instead.
  if (corner == far) return fallback;
  return {static_cast<float>(corner.x - far.x), static_cast<float>(corner.y - far.y)};
}

IntgPointF ToFloat(Point p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }
IntgPointF Midpoint(const IntgLineF& line) { return TrackPointScaled(TrackPointSum(line.start, line.end), 0.5f); }

float DistanceToLine(const IntgLineF& line, IntgPointF p) {
  const float length = TrackLength(TrackLineVector(line));
  // A line of no length has no direction to measure from; zero is returned in place of a division
  // by zero.
  return length > 0 ? std::fabs(IntgPointLineCrossF(line, p)) / length : 0;
}

// Where the finder of the other row should lie: the found finder's line moved across to the row's side and beyond.
bool PredictSecondRow(IntgDataBarOmniState& s) {
  constexpr float kShiftAlongRow = 1.0f / 15;  // one module of the finder
  constexpr float kAcrossRows = 0.333333f;
  constexpr float kStepAcross = 0.17f;
  // The quad must be the outline of the row already read, which SeedSecondRow traces just before
  // the call. s.half names the half still to be found, so the finder used as a reference belongs
  // to the other half.
  const CandidateQuad& q = s.ctx->quad;
  const bool findLeft = s.half == 0;
  // The long side that faces the other row, and the two short sides pointing at it.
  const int a = findLeft ? 0 : 1, b = findLeft ? 2 : 3;
  const int farA = findLeft ? 1 : 0, farB = findLeft ? 3 : 2;
  const IntgLineF longSide{ToFloat(q[a]), ToFloat(q[b])};
  const IntgPointF along = TrackLineVector(longSide);
  const float length = TrackLength(along);
  if (length <= 0) return false;
  const IntgPointF normal{-along.y / length, along.x / length};
  const IntgPointF first = ShortSide(q[a], q[farA], normal);
  const IntgPointF second = ShortSide(q[b], q[farB], normal);

  const int finder = FinderOf(1 - s.half);
  const IntgTrackLattice& lattice = s.tracker.lattice;
  const IntgTrackCell* nearest = nullptr;
  float nearestDistance = 0;
  for (int row = 0; row < lattice.rows; ++row) {
    const IntgTrackCell& cell = lattice.At(row, finder);
    // Cells that disagree with the vote are misreadings, or lie off the symbol, and would put the
    // prediction in the wrong place.
    if (cell.state != kIntgCellDecoded || cell.value != s.voted[static_cast<size_t>(finder)]) continue;
    const float d = DistanceToLine(longSide, Midpoint(cell.line));
    if (nearest == nullptr || d < nearestDistance) {
      nearest = &cell;
      nearestDistance = d;
    }
  }
  // Without a cell that agrees with the vote there is no line to project, and the stacked attempt
  // ends.
  if (nearest == nullptr) return false;
  const IntgPointF mid = Midpoint(nearest->line);
  const float d1 = DistanceToLine({ToFloat(q[a]), TrackPointSum(ToFloat(q[a]), first)}, mid);
  const float d2 = DistanceToLine({ToFloat(q[b]), TrackPointSum(ToFloat(q[b]), second)}, mid);
  if (d1 + d2 <= 0) return false;
  // The direction across the rows is a blend of the two short sides, weighted by nearness. With
  // the finder 10 from the first side and 30 from the second, w is 0.75 and the first side counts
  // three quarters. This follows a symbol seen in perspective, whose short sides are not parallel.
  const float w = d2 / (d1 + d2);
  IntgPointF across = TrackPointSum(TrackPointScaled(second, 1 - w), TrackPointScaled(first, w));

  // The finder's two ends are carried along that direction to the long side facing the other row.
  // The prediction then starts at the edge of the row, wherever in the row the cell was read.
  const auto onLongSide = [&](IntgPointF p) { return IntgIntersectLinesF({p, TrackPointSum(p, across)}, longSide); };
  const auto start = onLongSide(nearest->line.start);
  const auto end = onLongSide(nearest->line.end);
  if (!start || !end) return false;
  IntgPointF shift = TrackPointScaled(TrackPointDifference(*end, *start), kShiftAlongRow);
  // The two finders do not lie exactly one above the other, and the offset changes sign with the
  // half that is sought.
  if (!findLeft) shift = TrackPointScaled(shift, -1);
  const float shift2 = shift.x * shift.x + shift.y * shift.y;
  // The squares compare the row's height with five modules. A lower row is taken to be cut short
  // by its outline, and the step across is doubled so that the prediction does not stay too near
  // the row already read.
  if (25 * shift2 > across.x * across.x + across.y * across.y) across = TrackPointScaled(across, 2);
  const IntgPointF lift = TrackPointSum(shift, TrackPointScaled(across, kAcrossRows));
  s.predicted = {TrackPointSum(*start, lift), TrackPointSum(*end, lift)};
  // Each further attempt moves on by 0.17 of the step across. With the first line at a third of
  // it, the three attempts lie at about 0.33, 0.50 and 0.67.
  s.predictedStep = TrackPointScaled(across, kStepAcross);
  return true;
}

// Seeds the other row's finder from the prediction, up to three attempts in all; false when they are spent.
bool SeedSecondRow(IntgDataBarOmniState& s) {
  IntgScanTracker& t = s.tracker;
  // The prediction is made once for each found row. Later calls, after a failed vote, skip this
  // block and go on from the last predicted line.
  if (s.attempts == 0) {
    if (s.half == 0) {
      IntgDataBarOmniPartRows(s, kIntgOmniInnerRight, kIntgOmniOuterRight);
    } else {
      IntgDataBarOmniPartRows(s, kIntgOmniOuterLeft, kIntgOmniInnerLeft);
    }
    // The outline is saved now because the second row's tracing will overwrite the context's quad,
    // and JoinRows needs both.
    s.foundRowQuad = s.ctx->quad;
    if (!PredictSecondRow(s)) return false;
  }
  const int finder = FinderOf(s.half);
  for (;;) {
    // The count lives in the state and is not reset between calls, so attempts that read no finder
    // and attempts whose vote failed share the same limit. This is what ends the loop in the
    // assembly.
    if (++s.attempts > kSecondRowAttempts) return false;
    if (s.attempts > 1) s.predicted = TrackLineMoved(s.predicted, s.predictedStep);
    t.line = s.predicted;
    t.currentPart = finder;
    if (IntgDataBarReadAnywhere(t) >= 0) break;
  }
  // The finder just read becomes the seed cell of the walk in the half that has been cleared.
  IntgTrackerRecordCell(t, 0, finder, -1, -1);
  return true;
}

// The horizontal distance between the midpoints of a quad's two short sides.
int RowLength(const CandidateQuad& q) { return std::abs((q[2].x + q[3].x) - (q[0].x + q[1].x)); }

// Adding a half and taking the floor rounds negative coordinates the same way as positive ones,
// where a plain cast would pull them towards zero: -1.7 becomes -2 and not -1.
Point Rounded(IntgPointF p) {
  return {static_cast<int>(std::floor(p.x + 0.5f)), static_cast<int>(std::floor(p.y + 0.5f))};
}

// The outline of both rows: the longer row's outer side and short sides, closed by the other row's outer side.
void JoinRows(IntgDataBarOmniState& s) {
  // The longer row is the better guide to the symbol's width and slant. On equal lengths the row
  // found first is kept.
  const bool foundLonger = RowLength(s.foundRowQuad) >= RowLength(s.secondRowQuad);
  CandidateQuad keep = foundLonger ? s.foundRowQuad : s.secondRowQuad;
  const CandidateQuad& other = foundLonger ? s.secondRowQuad : s.foundRowQuad;
  const IntgPointF keepCentre = ToFloat(IntgQuadCentre(keep));
  const IntgPointF otherCentre = ToFloat(IntgQuadCentre(other));
  const auto sideMid = [](const CandidateQuad& q, int i, int j) {
    return TrackPointScaled(TrackPointSum(ToFloat(q[i]), ToFloat(q[j])), 0.5f);
  };
  // The distances are only compared with each other, so the square root is left out.
  const auto distance2 = [](IntgPointF a, IntgPointF b) {
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
  };
  // Long sides c0-c2 and c1-c3; the outer one lies away from the other quad.
  const bool keepFirst = distance2(sideMid(keep, 0, 2), otherCentre) >= distance2(sideMid(keep, 1, 3), otherCentre);
  const bool otherFirst = distance2(sideMid(other, 0, 2), keepCentre) >= distance2(sideMid(other, 1, 3), keepCentre);
  const IntgLineF otherOuter =
      otherFirst ? IntgLineF{ToFloat(other[0]), ToFloat(other[2])} : IntgLineF{ToFloat(other[1]), ToFloat(other[3])};
  // If the outer side is c0-c2, the inner corners are 1 and 3, otherwise 0 and 2. These two are
  // moved along the short sides until they meet the other row's outer side, so that the quad takes
  // in both rows.
  const int inner0 = keepFirst ? 1 : 0, inner2 = keepFirst ? 3 : 2;
  const auto near0 = IntgIntersectLinesF({ToFloat(keep[0]), ToFloat(keep[1])}, otherOuter);
  const auto near2 = IntgIntersectLinesF({ToFloat(keep[2]), ToFloat(keep[3])}, otherOuter);
  // Parallel lines have no intersection, and the corner then stays where it was.
  if (near0) keep[inner0] = Rounded(*near0);
  if (near2) keep[inner2] = Rounded(*near2);
  s.ctx->quad = keep;
}

// The search for the linked 2D component, from the outline of the row that holds the left half.
void PrepareComposite(IntgDataBarOmniState& s, bool stacked) {
  IntgDecodeContext& ctx = *s.ctx;
  // The search for a stacked symbol works on the outline of one row, so the joined quad is put
  // aside here and restored at the end for the report.
  const CandidateQuad saved = ctx.quad;
  // s.half is the half read last. If that is the left one, its outline is the second row's,
  // otherwise the row found first.
  if (stacked) ctx.quad = s.half == 0 ? s.secondRowQuad : s.foundRowQuad;
  const int last = stacked ? kIntgOmniInnerLeft : kIntgOmniOuterRight;
  IntgOutlineState outline{.phase = IntgOutlinePhase::TraceFromLattice,
                           .letter = kIntgDataBarLetter,
                           .ctx = &ctx,
                           .layout = ctx.params->layout != 0,
                           .lattice = s.cells,
                           .rowStride = kIntgOmniColumns,
                           .rowCount = kIntgOmniRows,
                           .sideFlag = true,
                           .secondOffset = 1.5f,
                           .firstColumn = kIntgOmniOuterLeft,
                           .lastColumn = last,
                           .firstColumnValue = s.voted[kIntgOmniOuterLeft],
                           .lastColumnValue = s.voted[static_cast<size_t>(last)],
                           .endFlag = true,
                           // The bar ends are traced along the outer left part's cell, two samples a module.
                           .moduleCount = IntgDataBarOmniPartModules(s, kIntgOmniOuterLeft)};
  struct Search {
    int record;
    int part;
    float offset;
  };
  constexpr Search kSingleRow[] = {
      {0, kIntgOmniOuterLeft, 5.0f}, {1, kIntgOmniInnerRight, 2.0f}, {2, kIntgOmniRightFinder, 4.0f}};
  constexpr Search kStacked[] = {{0, kIntgOmniLeftFinder, -7.0f}, {2, kIntgOmniInnerLeft, -4.0f}};
  // When the fit fails, the flags keep the value set before the decode, and only the linear part
  // is reported.
  if (IntgFitQuadSides(outline)) {
    // A single row fills records 0, 1 and 2, a stacked symbol only 0 and 2. Its inner right and
    // right finder parts lie in the other row and cannot serve as a guide here.
    for (const Search& search : stacked ? std::span<const Search>(kStacked) : std::span<const Search>(kSingleRow)) {
      outline.column = search.part;
      outline.expectedValue = s.voted[static_cast<size_t>(search.part)];
      // The module step is the cell's length over its modules: an outer character's cell takes in the finder's
      // first element too, 1 to 3 modules.
      outline.moduleCount = IntgDataBarOmniPartModules(s, search.part);
      outline.firstOffset = search.offset;
      outline.output = &ctx.composite.records[static_cast<size_t>(search.record)];
      IntgFitQuadSides(outline);
    }
    ctx.composite.level = stacked ? 2 : 4;
    ctx.composite.flags = 3;
  }
  ctx.quad = saved;
}

bool Report(IntgDataBarOmniState& s, bool stacked) {
  IntgDecodeContext& ctx = *s.ctx;
  const auto& v = s.voted;
  // The finder values take no part in the item number; they have done their work in the checksum
  // test that the callers make before this.
  const auto item =
      IntgDataBarOmniItem(v[kIntgOmniOuterLeft], v[kIntgOmniInnerLeft], v[kIntgOmniInnerRight], v[kIntgOmniOuterRight]);
  if (!item) return false;
  const bool linked = item->linked;
  const bool compositeAllowed = (static_cast<uint32_t>(ctx.params->compositeOptions) & 1) == 0;
  if (linked && compositeAllowed) PrepareComposite(s, stacked);

  IntgDataBarGtinText(item->number, std::span(s.text).first<kIntgDataBarGtinTextLength + 1>());
  IntgResult& result = s.result;
  result = IntgResult{};
  result.letter = kIntgDataBarLetter;
  result.modifier = '0';
  result.data = s.text.data();
  result.length = kIntgDataBarGtinTextLength;

  // The growth is meant for the found region, which should cover a little more than the bars. The
  // copy lets the settings bit give the result the tighter outline, and corners and centre are
  // taken after that choice.
  const CandidateQuad outline = ctx.quad;
  IntgGrowQuad(ctx, kFoundRegionMargin);
  IntgAddFoundRegion(ctx, 0);
  if (IntgEngineSettings().Bit(IntgSetting::LatticeCorners, kKeepUngrownQuadBit)) ctx.quad = outline;
  const Point centre = IntgQuadCentre(ctx);
  result.centreX = centre.x;
  result.centreY = centre.y;
  IntgSymbolCornersToResult(ctx, result, 0);
  const IntgTrackLattice& lattice = s.tracker.lattice;
  const int32_t confidence = IntgLatticeConfidence(kIntgOmniOuterLeft, kIntgOmniOuterRight, s.cells, s.voted,
                                                   lattice.rows, lattice.columns, lattice.rowSpan, s.pass == 1);
  result.details = IntgDataBarDetails(
      linked, stacked ? IntgDataBarVariant::StackedOmnidirectional : IntgDataBarVariant::Omnidirectional, confidence);
  IntgReportResult(ctx, result);
  return true;
}

}  // namespace

// Returns how many columns were decided before the first one without a winner, not the total
// number of winners. The caller compares it with 3 for a half and 6 for a whole row.
int IntgDataBarOmniVoteColumns(IntgDataBarOmniState& s) {
  std::array<int, 6> order{};
  int count = 6;
  if (s.stacking != Stacking::SingleRow) {
    count = 3;
    for (int i = 0; i < 3; ++i) order[static_cast<size_t>(i)] = FirstPartOf(s.half) + i;
  } else {
    // The count begins at the end of the half where the walk started. From the right finder the
    // order runs from the outer right part leftwards, so a count of 3 or more means in either case
    // that the starting half is complete.
    const bool upwards = s.startPart == kIntgOmniLeftFinder;
    for (int i = 0; i < 6; ++i)
      order[static_cast<size_t>(i)] = upwards ? kIntgOmniOuterLeft + i : kIntgOmniOuterRight - i;
  }
  for (int i = 0; i < count; ++i) {
    const int part = order[static_cast<size_t>(i)];
    const auto column = IntgDataBarVoteColumn(s.tracker.lattice, part);
    if (!column) return i;
    s.voted[static_cast<size_t>(part)] = column->value;
    s.votedChecksum[static_cast<size_t>(part)] = column->contribution;
    s.votedLine[static_cast<size_t>(part)] = column->line;
  }
  return count;
}

// Traces the row's two ends through the cells of partA and partB and so brings the context's quad
// up to date. Both columns must have been voted, since only cells with the voted value are used.
void IntgDataBarOmniPartRows(IntgDataBarOmniState& s, int partA, int partB) {
  constexpr std::array<int, 7> kExtension{0, -1, 0, 1, -2, 0, 2};
  IntgScanTracker& t = s.tracker;
  int slot = 0;
  for (const int part : {partA, partB}) {
    IntgTrackCell& result = t.lattice.Result(part);
    result.value = s.voted[static_cast<size_t>(part)];
    result.state = kIntgCellColumnResult;
    const int modules = IntgDataBarOmniPartModules(s, part);
    // These two parts close a half on its far side, so their cell's end is traced; the others are
    // traced at the start. The signs in kExtension agree with this: negative for a start, positive
    // for an end.
    const bool atEnd = part == kIntgOmniInnerLeft || part == kIntgOmniOuterRight;
    IntgEdgeTraceSpec trace{.slot = slot,
                            .moduleCount = modules,
                            .useEnd = atEnd,
                            .extendEnd = atEnd,
                            .extendBy = kExtension[static_cast<size_t>(part)],
                            .traceSteps = 2 * modules,
                            .sameValueOnly = true};
    IntgLatticeRows(t, part, trace);
    slot += 2;
  }
}

// Each turn of the loop reads one row and then decides. A single row that fails may be retried as
// the first row of a stacked symbol, and a complete first row leads to the search for the second.
// False means that this pass found nothing to report.
bool IntgDataBarOmniAssemble(IntgDataBarOmniState& s, int pass) {
  IntgScanTracker& t = s.tracker;
  s.pass = pass;
  // Only pass 0 follows directly on the tracker's first reading, which can be recorded as the
  // seed. Later starts from the same finder must reload that cell.
  s.freshStart = pass == 0;
  t.lattice.maxPerColumn = pass == 0 ? kFirstPassRows : kSecondPassRows;
  s.stacking = Option(s, kStackedBit) ? Stacking::FirstRow : Stacking::SingleRow;
  for (;;) {
    // The half is worked out from the start part on each turn, so the flip below gives the other
    // half however often the second row is tried.
    s.half = s.startPart == kIntgOmniRightFinder ? 1 : 0;
    if (s.stacking == Stacking::SecondRow) {
      s.half = 1 - s.half;
      ClearHalf(s);
    } else {
      IntgTrackerResetLattice(t);
    }
    if (s.freshStart) {
      IntgTrackerRecordCell(t, 0, s.startPart, -1, -1);
      s.freshStart = false;
    } else if (s.stacking != Stacking::SecondRow) {
      IntgTrackerReloadCell(t, 0, s.startPart);
    } else if (!SeedSecondRow(s)) {
      // The attempts are spent or no prediction was possible. This is the way out of the
      // second-row search when it does not succeed.
      return false;
    }
    WalkLattice(s);
    const int decided = IntgDataBarOmniVoteColumns(s);
    switch (s.stacking) {
      case Stacking::FirstRow:
        // Half a row is useless without its three parts, as both the prediction and the checksum
        // rely on their votes.
        if (decided != 3) return false;
        s.attempts = 0;
        s.stacking = Stacking::SecondRow;
        break;
      case Stacking::SecondRow:
        // The votes of the first row are still in the state, so the checksum covers both rows. It
        // also rejects a second row that belongs to a neighbouring symbol, unless its values
        // happen to fit.
        if (decided == 3 && IntgDataBarOmniChecksumOk(s)) {
          if (s.half == 0) {
            IntgDataBarOmniPartRows(s, kIntgOmniOuterLeft, kIntgOmniInnerLeft);
          } else {
            IntgDataBarOmniPartRows(s, kIntgOmniInnerRight, kIntgOmniOuterRight);
          }
          s.secondRowQuad = s.ctx->quad;
          JoinRows(s);
          return Report(s, true);
        }
        break;
      case Stacking::SingleRow:
        if (decided == 6 && IntgDataBarOmniChecksumOk(s)) {
          IntgDataBarOmniPartRows(s, kIntgOmniOuterLeft, kIntgOmniOuterRight);
          return Report(s, false);
        }
        // With fewer than three columns not even the starting half was read, so trying it as a row
        // of a stacked symbol would gain nothing.
        if (decided < 3 || Option(s, kNoStackedRetryBit)) return false;
        s.stacking = Stacking::FirstRow;
        break;
    }
  }
}

void IntgDecodeDataBarOmni(IntgDecodeContext& ctx, bool fromLeftFinder) {
  // With diagonal lines enabled, the test for a decoded region is made inside
  // PlaceDiagonalCandidate, which also has to set the corners that the refinement below works on.
  if (IntgEngineSettings()[IntgSetting::DiagonalScanLines] == 0) {
    if (IntgIsRegionDecoded(ctx, kIntgDataBarRegionWindow)) return;
  } else if (!PlaceDiagonalCandidate(ctx)) {
    return;
  }
  IntgDataBarOmniState& s = Work();
  s.ctx = &ctx;
  s.startPart = fromLeftFinder ? kIntgOmniLeftFinder : kIntgOmniRightFinder;
  // One module is assumed for the elements shared with the finders until a finder has been read,
  // so that no lead from the previous candidate enters the part lengths.
  s.leftFinderLead = s.rightFinderLead = 1;
  s.attempts = 0;
  IntgRefineCorners(ctx, false, 0.0f);
  ConfigureTracker(s, ctx);
  IntgScanTracker& t = s.tracker;
  if (IntgTrackerDecode(t) < 0) return;
  // The second pass runs only if the first reported nothing. If both fail, the candidate is
  // examined as a symbol that may be cut off by the image border.
  if (IntgDataBarOmniAssemble(s, 0) || IntgDataBarOmniAssemble(s, 1)) return;
  const IntgDataBarCutTest cut{.firstColumn = kIntgOmniOuterLeft,
                               .lastColumn = kIntgOmniOuterRight,
                               .outerFirst = kIntgOmniOuterLeft,
                               .outerLast = kIntgOmniOuterRight,
                               .margin = kCutRegionMargin,
                               .reach = [](const void* state, int col, int outward) {
                                 // The ratio starts at 1, so a column without a neighbour on that
                                 // side is taken to reach as far as its own length.
                                 float ratio = 1;
                                 IntgDataBarOmniWidthRatio(*static_cast<const IntgDataBarOmniState*>(state), col,
                                                           col + outward, ratio);
                                 return ratio;
                               }};
  IntgDataBarMarkCutSymbol(ctx, t, cut, &s);
}

void IntgDecodeDataBarOmniLinked(IntgDecodeContext& ctx, bool fromLeftFinder) {
  // The flags are cleared before the decode, because the composite call runs afterwards even if no
  // symbol was reported and would otherwise find the records of an earlier one.
  ctx.composite.flags = kIntgNoComposite;
  IntgDecodeDataBarOmni(ctx, fromLeftFinder);
  if (IntgEntries().decodeLinkedComposite != nullptr) IntgEntries().decodeLinkedComposite(ctx);
}

}  // namespace kestro
