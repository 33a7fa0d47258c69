// DataBar Expanded Stacked: from the row already read, rows are searched one after another on one side of it and then
// on the other, each predicted from an end finder of the row before, and joined in symbol order, the row that holds
// finder A1 first.
#include <algorithm>
#include <cmath>
#include <optional>

#include "decoders/integrated/core/math/lines.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/report.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/core/track/symbol_extent.h"
#include "decoders/integrated/core/track/track_line.h"
#include "decoders/integrated/linear/databar/expanded.h"
#include "decoders/integrated/linear/databar/expanded_data.h"
#include "decoders/integrated/linear/databar/values.h"

namespace kestro {
namespace {

constexpr int kTriesPerEnd = 3;
constexpr int kEdgeTraceFailures = 3;
constexpr int kNormalFinderColumn = 2;  // a column of each finder kind, to search the tracker's line for one
constexpr int kMirroredFinderColumn = 5;
constexpr float kAcrossRows = 0.333333f;
constexpr float kStepAcross = 0.17f;
constexpr int kCornerModules = 19;
constexpr int kModulesPerPairRow = 49;  // a character, a finder and a character
constexpr int kLatticeCornersBit = 4;

enum class Placement { Predicted = 1, Reversed = 2, SameOrientation = 3, Reflected = 4 };

bool IsFinder(int32_t value) { return value >= kIntgExpandedFinder; }
bool Mirrored(int32_t finder) { return finder >= kIntgExpandedFinder + kIntgExpandedFinderMirrored; }

IntgPointF ToFloat(Point p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }
IntgPointF Midpoint(const IntgLineF& l) { return TrackPointScaled(TrackPointSum(l.start, l.end), 0.5f); }
float Dot(IntgPointF a, IntgPointF b) { return a.x * b.x + a.y * b.y; }

float DistanceToLine(const IntgLineF& line, IntgPointF p) {
  const float length = TrackLength(TrackLineVector(line));
  return length > 0 ? std::fabs(IntgPointLineCrossF(line, p)) / length : 0;
}

int Entries(const IntgExpandedRow& row) {
  return static_cast<int>(std::ranges::find(row.values, kIntgExpandedUndecided) - row.values.begin());
}

bool Holds(const IntgExpandedRow& row, int32_t value) {
  const int n = Entries(row);
  return std::find(row.values.begin(), row.values.begin() + n, value) != row.values.begin() + n;
}

// The run of the value list, as the row's list; false when it does not fit.
bool StoreRow(const IntgDataBarExpandedState& s, IntgExpandedRow& row) {
  const int n = s.run.last - s.run.first + 1;
  if (s.run.first < 0 || n > kIntgExpandedRowEntries) return false;
  row = IntgExpandedRow{};
  std::copy_n(s.values.begin() + s.run.first, n, row.values.begin());
  row.values[static_cast<size_t>(n)] = kIntgExpandedUndecided;
  return true;
}

// The bars at the run's first and last column traced into the quad's corners.
bool MeasureRow(IntgDataBarExpandedState& s) {
  IntgDecodeContext& ctx = *s.ctx;
  const IntgTrackLattice& lattice = s.tracker.lattice;
  int failures = 0;
  int slot = 0;
  for (const int col : {s.run.first, s.run.last}) {
    const int32_t value = s.values[static_cast<size_t>(col)];
    bool traced = false;
    for (int row = 0; row < lattice.rows && !traced; ++row) {
      const IntgTrackCell& cell = lattice.At(row, col);
      if (cell.state != kIntgCellDecoded || cell.value != value) continue;
      IntgEdgeTraceSpec trace{.slot = slot, .useEnd = slot != 0, .traceSteps = 2 * IntgDataBarExpandedPartModules(col)};
      if (IntgStepAlongEdge(ctx, cell.line, trace)) {
        IntgStoreTracedCorners(ctx, trace);
        traced = true;
      } else if (++failures == kEdgeTraceFailures) {
        return false;
      }
    }
    if (!traced) return false;
    slot += 2;
  }
  return true;
}

// For each end finder of the row, the line of the neighbouring row on the side that `away` points to.
void PredictRow(IntgDataBarExpandedState& s, IntgExpandedRow& row, IntgPointF away) {
  const CandidateQuad& q = s.ctx->quad;
  // Long sides c0-c2 and c1-c3; the one facing `away`, and the short sides from their far corners to it.
  const IntgPointF first = TrackPointDifference(ToFloat(q[0]), ToFloat(q[1]));
  const bool towardsFirst = Dot(first, away) >= 0;
  const int a = towardsFirst ? 0 : 1, b = towardsFirst ? 2 : 3, farA = 1 - a, farB = 5 - b;
  const IntgLineF longSide{ToFloat(q[a]), ToFloat(q[b])};
  const IntgPointF along = TrackLineVector(longSide);
  const float length = TrackLength(along);
  const IntgPointF normal = length > 0 ? IntgPointF{-along.y / length, along.x / length} : IntgPointF{0, 1};
  const auto shortSide = [&](int corner, int far) {
    if (q[corner] == q[far]) return Dot(normal, away) >= 0 ? normal : TrackPointScaled(normal, -1);
    return TrackPointDifference(ToFloat(q[corner]), ToFloat(q[far]));
  };
  const IntgPointF sideA = shortSide(a, farA), sideB = shortSide(b, farB);

  std::array<int, 2> finders{-1, -1};
  for (int col = s.run.first; col <= s.run.last; ++col) {
    if (!IsFinder(s.values[static_cast<size_t>(col)])) continue;
    if (finders[0] < 0) finders[0] = col;
    finders[1] = col;
  }
  row.endCount = 0;
  const IntgTrackLattice& lattice = s.tracker.lattice;
  for (size_t end = 0; end < finders.size(); ++end) {
    const int col = finders[end];
    if (col < 0 || (end == 1 && col == finders[0])) break;
    const int32_t value = s.values[static_cast<size_t>(col)];
    const IntgTrackCell* nearest = nullptr;
    float nearestDistance = 0;
    for (int r = 0; r < lattice.rows; ++r) {
      const IntgTrackCell& cell = lattice.At(r, col);
      if (cell.state != kIntgCellDecoded || cell.value != value) continue;
      const float d = DistanceToLine(longSide, Midpoint(cell.line));
      if (nearest == nullptr || d < nearestDistance) {
        nearest = &cell;
        nearestDistance = d;
      }
    }
    if (nearest == nullptr) break;
    const IntgPointF mid = Midpoint(nearest->line);
    const float d1 = DistanceToLine({ToFloat(q[a]), TrackPointSum(ToFloat(q[a]), sideA)}, mid);
    const float d2 = DistanceToLine({ToFloat(q[b]), TrackPointSum(ToFloat(q[b]), sideB)}, mid);
    const float w = d1 + d2 > 0 ? d2 / (d1 + d2) : 0.5f;
    const IntgPointF across = TrackPointSum(TrackPointScaled(sideB, 1 - w), TrackPointScaled(sideA, w));
    const auto project = [&](IntgPointF p) {
      return IntgIntersectLinesF({p, TrackPointSum(p, across)}, longSide).value_or(p);
    };
    IntgExpandedRow::End& e = row.ends[end];
    e.projected = {project(nearest->line.start), project(nearest->line.end)};
    e.predicted = TrackLineMoved(e.projected, TrackPointScaled(across, kAcrossRows));
    e.step = TrackPointScaled(across, kStepAcross);
    e.orientation = Mirrored(value) ? 2 : 1;
    row.endCount = static_cast<int>(end) + 1;
  }
}

// The direction from the quad's centre across its long sides, towards the side of c0.
IntgPointF FirstSideDirection(const CandidateQuad& q) { return TrackPointDifference(ToFloat(q[0]), ToFloat(q[1])); }

struct SearchState {
  int current = 0;    // the row searched from
  int reference = 0;  // whose values a row found must not repeat
  bool a1Met = false;
  IntgPointF away;  // the side searched
};

bool Allowed(const IntgExpandedStack& stack, Placement placement) {
  if (placement == Placement::Predicted) return !stack.foundByOther;
  if (stack.foundByPredicted) return false;
  if (placement == Placement::SameOrientation || placement == Placement::Reflected) {
    return !stack.foundByThirdOrFourth;
  }
  return true;
}

bool FindersRepeat(const IntgDataBarExpandedState& s, const IntgExpandedRow& reference) {
  for (int col = s.run.first; col <= s.run.last; ++col) {
    const int32_t value = s.values[static_cast<size_t>(col)];
    if (IsFinder(value) && Holds(reference, value)) return true;
  }
  return false;
}

// What one placement of the tracker line gave: no finder there (the next placement is tried), a finder whose row
// is not kept (the try ends), or a row.
enum class PlacementOutcome { NoFinder, RowRefused, Row };

PlacementOutcome TryPlacement(IntgDataBarExpandedState& s, const IntgLineF& predicted, const IntgExpandedRow::End& end,
                              Placement placement, const IntgExpandedRow& reference) {
  IntgScanTracker& t = s.tracker;
  const bool sameOrientation = placement == Placement::SameOrientation;
  const bool mirroredEnd = end.orientation == 2;
  const bool wantMirrored = sameOrientation ? mirroredEnd : !mirroredEnd;
  IntgLineF line = predicted;
  if (placement == Placement::Reversed) line = TrackLineReversed(predicted);
  if (placement == Placement::Reflected) {
    line.end = TrackPointDifference(TrackPointScaled(predicted.start, 2), predicted.end);
  }
  t.line = line;
  t.currentPart = wantMirrored ? kMirroredFinderColumn : kNormalFinderColumn;
  const int value = IntgDataBarReadAnywhere(t);
  const bool checkRepeat = placement == Placement::Predicted || sameOrientation;
  if (value < 0 || (checkRepeat && Holds(reference, value))) return PlacementOutcome::NoFinder;

  s.startColumn = Mirrored(value) ? kIntgExpandedMirroredStart : kIntgExpandedNormalStart;
  IntgTrackerResetLattice(t);
  IntgTrackerRecordCell(t, 0, s.startColumn, -1, -1);
  IntgTrackerDecodeLattice(t);
  if (!IntgDataBarExpandedVoteColumns(s) || (checkRepeat && FindersRepeat(s, reference))) {
    return PlacementOutcome::RowRefused;
  }
  return PlacementOutcome::Row;
}

// Up to six tries from the current row's ends; true when a row was added.
bool AddRow(IntgDataBarExpandedState& s, SearchState& search) {
  IntgExpandedStack& stack = s.stack;
  const IntgExpandedRow& from = stack.rows[static_cast<size_t>(search.current)];
  const IntgExpandedRow& reference = stack.rows[static_cast<size_t>(search.reference)];
  constexpr Placement kPlacements[] = {Placement::Predicted, Placement::Reversed, Placement::SameOrientation,
                                       Placement::Reflected};
  for (int end = 0; end < 2 && end < from.endCount; ++end) {
    const IntgExpandedRow::End& e = from.ends[static_cast<size_t>(end)];
    IntgLineF predicted = e.predicted;
    for (int attempt = 0; attempt < kTriesPerEnd; ++attempt) {
      if (attempt > 0) predicted = TrackLineMoved(predicted, e.step);
      for (const Placement placement : kPlacements) {
        if (!Allowed(stack, placement)) continue;
        const PlacementOutcome outcome = TryPlacement(s, predicted, e, placement, reference);
        if (outcome == PlacementOutcome::NoFinder) continue;
        if (outcome == PlacementOutcome::RowRefused) break;  // the first placement that reads a finder ends the try
        IntgExpandedRow& row = stack.rows[static_cast<size_t>(stack.count)];
        if (!StoreRow(s, row)) return false;  // a row longer than any symbol's
        if (stack.count == 1) stack.firstPlacement = static_cast<int>(placement);
        if (placement == Placement::Predicted) {
          stack.foundByPredicted = true;
        } else {
          stack.foundByOther = true;
        }
        if (placement == Placement::SameOrientation || placement == Placement::Reflected) {
          stack.foundByThirdOrFourth = true;
          stack.foundBySameOrientation = stack.foundBySameOrientation || placement == Placement::SameOrientation;
        }
        if (placement == Placement::Reversed || placement == Placement::Reflected) {
          stack.orientationFlipped = !stack.orientationFlipped;
        }
        ++stack.count;
        return true;
      }
    }
  }
  return false;
}

// The search for a linked 2D component, placed once from the row that holds A1, when it announces one.
void FitCompositeOnceFromA1Row(IntgDataBarExpandedState& s, const IntgExpandedRow& row) {
  constexpr int kLeastColumns = 6;
  const int a1 = IntgDataBarExpandedFindA1(row.values);
  if (s.stack.compositeFitted || a1 == 0 || s.run.last - s.run.first + 1 < kLeastColumns) return;
  if ((static_cast<uint32_t>(s.ctx->params->compositeOptions) & 1) != 0) return;
  const int firstData = s.run.first + a1;  // the column right of A1
  if (firstData > s.run.last || !IntgExpandedLinked(s.values[static_cast<size_t>(firstData)])) return;
  s.stack.compositeFitted = true;
  IntgDataBarExpandedCompositeFit(s, s.run.first, s.run.last, false);
}

// The new row, measured so that the next one can be predicted from it.
bool MeasureNewRow(IntgDataBarExpandedState& s, SearchState& search) {
  IntgExpandedStack& stack = s.stack;
  const IntgPointF previousCentre = ToFloat(IntgQuadCentre(s.ctx->quad));
  if (!MeasureRow(s)) return false;
  FitCompositeOnceFromA1Row(s, stack.rows[static_cast<size_t>(stack.count - 1)]);
  const IntgPointF centre = ToFloat(IntgQuadCentre(s.ctx->quad));
  IntgPointF away = TrackPointDifference(centre, previousCentre);
  if (Dot(away, away) == 0) away = search.away;
  search.away = away;
  PredictRow(s, stack.rows[static_cast<size_t>(stack.count - 1)], away);
  return true;
}

// The point k modules beyond a finder line's end, or |k| modules before its start; a module is 1/15 of the line.
Point StepPoint(const IntgLineF& line, int k) {
  const IntgPointF module = TrackPointScaled(TrackLineVector(line), 1.0f / 15);
  const IntgPointF p = k >= 0 ? TrackPointSum(line.end, TrackPointScaled(module, static_cast<float>(k)))
                              : TrackPointSum(line.start, TrackPointScaled(module, static_cast<float>(k)));
  return {static_cast<int>(p.x), static_cast<int>(p.y)};
}

void PlaceStackCorners(IntgDataBarExpandedState& s, const IntgExpandedRow& a1Row, IntgExpandedRow other) {
  CandidateQuad& q = s.ctx->quad;
  const IntgExpandedStack& stack = s.stack;
  const int a1Entries = Entries(a1Row), otherEntries = Entries(other);
  const auto lastLine = [](const IntgExpandedRow& row, int entries, int fewest) {
    return entries < fewest || row.endCount < 2 ? row.ends[0].projected : row.ends[1].projected;
  };
  q[0] = StepPoint(a1Row.ends[0].projected, -kCornerModules);
  q[2] = StepPoint(lastLine(a1Row, a1Entries, 4), kCornerModules);
  int near = kCornerModules;
  int far = kCornerModules;
  if (stack.firstPlacement != static_cast<int>(Placement::Predicted) && stack.count % 2 == 0 &&
      !stack.foundBySameOrientation) {
    for (int end = 0; end < other.endCount; ++end) {
      IntgLineF& line = other.ends[static_cast<size_t>(end)].projected;
      line = TrackLineReversed(line);
    }
    if (otherEntries != 3 && other.endCount == 2) std::swap(other.ends[0], other.ends[1]);
    if (otherEntries < a1Entries && IsFinder(other.values[static_cast<size_t>(otherEntries - 1)])) {
      near = 2;
      far = 36;
    }
  }
  if (otherEntries < a1Entries) far += kModulesPerPairRow * ((a1Entries - otherEntries) / 3);
  q[1] = StepPoint(other.ends[0].projected, -near);
  q[3] = StepPoint(lastLine(other, otherEntries, 4), far);
}

// The rows in symbol order into the value list, from column 1.
bool JoinRows(IntgDataBarExpandedState& s, int turningRow) {
  const IntgExpandedStack& stack = s.stack;
  const int lastRow = stack.count - 1 > turningRow ? stack.count - 1 : 0;
  const bool turningHoldsA1 = IntgDataBarExpandedFindA1(stack.rows[static_cast<size_t>(turningRow)].values) != 0;
  const bool lastHoldsA1 = IntgDataBarExpandedFindA1(stack.rows[static_cast<size_t>(lastRow)].values) != 0;
  if (turningHoldsA1 == lastHoldsA1) return false;
  // In space the rows lie turningRow .. 1, 0, turningRow + 1 .. count - 1.
  std::array<int, kIntgExpandedMostStackedRows> order{};
  int n = 0;
  for (int r = turningRow; r >= 1; --r) order[static_cast<size_t>(n++)] = r;
  order[static_cast<size_t>(n++)] = 0;
  for (int r = turningRow + 1; r < stack.count; ++r) order[static_cast<size_t>(n++)] = r;
  if (!turningHoldsA1) std::reverse(order.begin(), order.begin() + n);
  s.values.fill(kIntgExpandedUndecided);
  int col = kIntgExpandedFirstColumn;
  for (int i = 0; i < n; ++i) {
    const IntgExpandedRow& row = stack.rows[static_cast<size_t>(order[static_cast<size_t>(i)])];
    const int entries = Entries(row);
    if (col + entries - 1 > kIntgExpandedLastColumn) return false;  // more than the value list holds
    std::copy_n(row.values.begin(), entries, s.values.begin() + col);
    col += entries;
  }
  s.run = IntgExpandedRun{};
  s.run.first = kIntgExpandedFirstColumn;
  s.run.last = col - 1;
  return true;
}

bool Report(IntgDataBarExpandedState& s, int turningRow) {
  IntgDecodeContext& ctx = *s.ctx;
  const IntgExpandedStack& stack = s.stack;
  if (!IntgDataBarExpandedChecksumOk(s) || !IntgDataBarExpandedAppendData(s)) return false;
  const int lastRow = stack.count - 1 > turningRow ? stack.count - 1 : 0;
  const IntgExpandedRow& turning = stack.rows[static_cast<size_t>(turningRow)];
  const IntgExpandedRow& last = stack.rows[static_cast<size_t>(lastRow)];
  const bool turningHoldsA1 = IntgDataBarExpandedFindA1(turning.values) != 0;
  PlaceStackCorners(s, turningHoldsA1 ? turning : last, turningHoldsA1 ? last : turning);
  const CandidateQuad outline = ctx.quad;
  IntgStretchQuad(ctx, 0.1f / static_cast<float>(stack.count));
  IntgAddFoundRegion(ctx, 0);
  if (IntgEngineSettings().Bit(IntgSetting::LatticeCorners, kLatticeCornersBit)) ctx.quad = outline;

  IntgResult& result = s.result;
  result = IntgResult{};
  result.letter = kIntgDataBarLetter;
  result.modifier = '0';
  result.data = s.text.data();
  result.length = s.textLength;
  const Point centre = IntgQuadCentre(ctx);
  result.centreX = centre.x;
  result.centreY = centre.y;
  IntgSymbolCornersToResult(ctx, result, 0);
  constexpr int32_t kFullConfidence = 100;
  result.details = IntgDataBarDetails(s.run.linked, IntgDataBarVariant::ExpandedStacked, kFullConfidence);
  IntgReportResult(ctx, result);
  return true;
}

}  // namespace

bool IntgDataBarExpandedAssembleStacked(IntgDataBarExpandedState& s) {
  IntgScanTracker& t = s.tracker;
  IntgDecodeContext& ctx = *s.ctx;
  const int startColumn = s.startColumn;
  const IntgTrackCell seed = t.lattice.At(0, startColumn);
  const auto restore = [&](bool result) {
    s.startColumn = startColumn;
    t.lattice.At(0, startColumn) = seed;
    return result;
  };

  IntgExpandedStack& stack = s.stack;
  stack = IntgExpandedStack{};
  if (!StoreRow(s, stack.rows[0])) return restore(false);
  stack.count = 1;
  if (!MeasureRow(s)) return false;  // the seed is not restored: nothing was read over it
  FitCompositeOnceFromA1Row(s, stack.rows[0]);
  const CandidateQuad rowZeroQuad = ctx.quad;
  SearchState search{.away = FirstSideDirection(ctx.quad)};
  PredictRow(s, stack.rows[0], search.away);
  const IntgExpandedRow rowZero = stack.rows[0];

  int turningRow = -1;
  for (int side = 0; side < 2; ++side) {
    stack.side = side;
    if (side == 1) {
      // Back to row 0, predicting towards its other side.
      ctx.quad = rowZeroQuad;
      search = SearchState{
          .reference = 0, .a1Met = search.a1Met, .away = TrackPointScaled(FirstSideDirection(rowZeroQuad), -1)};
      stack.rows[0] = rowZero;
      s.values.fill(kIntgExpandedUndecided);
      std::copy_n(rowZero.values.begin(), Entries(rowZero), s.values.begin() + kIntgExpandedFirstColumn);
      s.run.first = kIntgExpandedFirstColumn;
      s.run.last = Entries(rowZero);
      // The prediction for the other side comes from the same finders, mirrored across the row.
      for (int end = 0; end < stack.rows[0].endCount; ++end) {
        IntgExpandedRow::End& e = stack.rows[0].ends[static_cast<size_t>(end)];
        // The side vector spans the row: moved back by it, the projection lies on the row's other long side.
        const IntgPointF back = TrackPointScaled(e.step, -1.0f / kStepAcross);
        e.projected = TrackLineMoved(e.projected, back);
        e.predicted = TrackLineMoved(e.projected, TrackPointScaled(back, kAcrossRows));
        e.step = TrackPointScaled(back, kStepAcross);
      }
    }
    for (;;) {
      if (stack.count == kIntgExpandedMostStackedRows) break;
      if (!AddRow(s, search)) break;
      const int added = stack.count - 1;
      // A row whose edges do not trace cannot place the next one nor the symbol's corners: the search gives up.
      if (!MeasureNewRow(s, search)) return false;
      if (side == 0) search.reference = added;
      search.current = added;
      if (!search.a1Met && IntgDataBarExpandedFindA1(stack.rows[static_cast<size_t>(added)].values) != 0) {
        search.a1Met = true;
        break;  // no row lies before the one that holds A1
      }
    }
    if (side == 0) {
      if (stack.count == kIntgExpandedMostStackedRows) break;
      turningRow = stack.count - 1;
    }
  }
  if (turningRow < 0 || stack.count < 2) return restore(false);
  if (!JoinRows(s, turningRow)) return restore(false);
  return restore(Report(s, turningRow));
}

}  // namespace kestro
