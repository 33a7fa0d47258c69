/*
 * Runs the decode that the template symbologies share: starting from one start or stop character,
 * it tracks cells over a lattice of rows and columns, finds the two ends and reports the text.
 * IntgTemplateDecode refines the corners, prepares the state, and makes up to two rounds through
 * IntgTemplateRun. Each round ends in IntgTemplateFindEnds, which uses the member's own findEnds
 * or walks the columns and calls its assemble hook. The hooks, trackers and report work on one
 * IntgTemplateState, which IntgTemplatePrepare must fill before anything else uses it.
 */
#include "decoders/integrated/linear/template/pass.h"

#include <algorithm>
#include <cstdlib>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/quad.h"
#include "decoders/integrated/core/session/report.h"
#include "decoders/integrated/core/track/symbol_extent.h"
#include "decoders/integrated/core/track/track_line.h"

namespace kestro {
namespace {

constexpr int kRegionWindow = 12;
constexpr int kSamplesPerModule = 5;
constexpr int kProfileMargin = 10;  // samples of the raw profile that the filter does not reach
constexpr int kMinContrast = 32;
constexpr int kFirstEdge = 1;
constexpr float kSideTolerance = 100.0f;  // the side trackers test no span
constexpr int kSecondRoundPerColumn = 20;
constexpr int kConfirmations = 3;
constexpr float kFoundRegionMargin = 0.5625f;
constexpr int kFarCorners = 2;
constexpr int kMarginBase = 100;
constexpr int kDistanceBase = 31;
constexpr int kDistancePerColumn = 32;

// Sets up a main or side tracker from its line shape. The reset comes first because it would wipe
// the attached buffers and the pointers set after it. s.ctx and s.member must already be set.
void Configure(IntgScanTracker& t, IntgTemplateBuffers& buffers, IntgTemplateState& s, const IntgTemplateLine& shape,
               float tolerance, int endSearch) {
  t = IntgScanTracker{};
  buffers.Attach(t);
  t.ctx = s.ctx;
  // The tracker's callbacks cast this pointer back to the template state.
  t.user = &s;
  t.stepFraction = s.member->stepFraction;
  t.leadSamples = shape.leadSamples;
  t.sampleCount = shape.sampleCount;
  t.samplesPerModule = kSamplesPerModule;
  t.profileLength = shape.sampleCount - kProfileMargin;
  t.rangeStart = shape.rangeStart;
  t.rangeStride = 2;
  t.rangeCount = shape.rangeCount;
  t.modulesPerChar = shape.modulesPerChar;
  t.edgesPerChar = shape.edgesPerChar;
  t.moduleFraction = shape.moduleFraction;
  t.customLevelCount = shape.oneLevel ? 1 : 0;
  t.tolerance = tolerance;
  t.minContrast = kMinContrast;
  t.endSearch = endSearch;
  t.defaultFirstEdge = kFirstEdge;
}

// Has to follow Configure on the main tracker, whose reset clears the lattice too.
void ConfigureLattice(IntgTemplateState& s) {
  const IntgTemplateMember& m = *s.member;
  IntgTrackLattice& lattice = s.tracker.lattice;
  lattice.rows = kIntgTemplateRows;
  lattice.columns = m.columns;
  lattice.maxPerColumn = m.firstRoundPerColumn;
  // There is one row of cells more than the rows that are tracked. The first() calls do not check
  // lengths, so member.columns must fit the state's arrays.
  const auto cells = static_cast<size_t>((kIntgTemplateRows + 1) * m.columns);
  lattice.cells = std::span(s.cells).first(cells);
  lattice.queue = std::span(s.queue).first(static_cast<size_t>(kIntgTemplateRows * m.columns));
  // Counts are kept for columns 1 to columns - 2, at index col - 1; with 69 columns that is 67
  // counts.
  lattice.columnCounts = std::span(s.columnCounts).first(static_cast<size_t>(m.columns - 2));
  lattice.cell = m.cell;
  lattice.neighbourFilter = m.neighbourFilter;
  lattice.keepEdgePoints = m.keepEdgePoints;
  lattice.storeEdgeCount = m.storeEdgeCount;
}

bool Visited(const IntgTrackCell& cell) { return cell.state != kIntgCellUnvisited; }
bool Decoded(const IntgTrackCell& cell) { return cell.state >= kIntgCellDecoded; }

void ResetRound(IntgTemplateState& s) {
  IntgTrackerResetLattice(s.tracker);
  s.rowEnds.fill(kIntgTemplateNoColumn);
}

// One tracking attempt. The second allows up to 20 cells a column instead of the member's own
// limit, and picks up the initial cell again rather than recording it. The limit has to be raised
// before the lattice is decoded.
bool Round(IntgTemplateState& s, bool first) {
  IntgScanTracker& t = s.tracker;
  ResetRound(s);
  if (first) {
    IntgTrackerRecordCell(t, 0, s.initialColumn, -1, -1);
  } else {
    t.lattice.maxPerColumn = kSecondRoundPerColumn;
    IntgTrackerReloadCell(t, 0, s.initialColumn);
  }
  IntgTrackerDecodeLattice(t);
  return IntgTemplateFindEnds(s);
}

// The side test on the main tracker's line just after the first character was read.
bool ConfirmFirst(IntgTemplateState& s) {
  IntgScanTracker& side = s.fromStart ? s.startSide : s.stopSide;
  IntgTrackerCopyLine(side, s.tracker);
  // Both side hooks are handed the value just read, because a test may depend on which character
  // it confirms.
  side.lastValue = s.tracker.lastValue;  // the character the test confirms
  const IntgTemplateSideTest test = s.fromStart ? s.member->checkStart : s.member->checkStop;
  return test(s, side) == IntgSideCheck::Confirmed;
}

// The outermost pixel on each side counts as outside: in an image 640 wide, x from 1 to 638 is
// inside. Rows are tested only where the image asks for it.
bool OutsideFrame(const ImageDescriptor& image, IntgPointF p) {
  const auto x = static_cast<int32_t>(p.x);
  const auto y = static_cast<int32_t>(p.y);
  if (x < 1 || x >= image.width - 1) return true;
  return image.checkRows && (y < 1 || y >= image.height - 1);
}

// A point beyond the cell, away from the initial column.
IntgPointF BeyondCell(const IntgTemplateState& s, const IntgTrackCell& cell) {
  const IntgTemplateMember& m = *s.member;
  if (m.cutFromEdgePoints) {
    // Twice the far edge point less the line's near end.
    return s.fromStart ? TrackPointDifference(TrackPointScaled(cell.edgePoints.end, 2), cell.line.start)
                       : TrackPointDifference(TrackPointScaled(cell.edgePoints.start, 2), cell.line.end);
  }
  // With a cell from x = 100 to 180, a reach of 1 gives the point at 260, and a reach of 0.312 the
  // point at about 205.
  const float reach = m.cutReach != nullptr ? m.cutReach(s, cell) : 1.0f;
  const IntgPointF extent = TrackLineVector(cell.line);
  return s.fromStart ? TrackPointSum(cell.line.end, TrackPointScaled(extent, reach))
                     : TrackPointDifference(cell.line.start, TrackPointScaled(extent, reach));
}

}  // namespace

bool IntgTemplateState::Put(uint8_t b) {
  // Counts the identifier along with the text and leaves the last byte of the buffer unused. A
  // caller that gets false has to give up the symbol, since the byte was not stored.
  if (kIntgTemplateIdentifierLength + textLength >= kIntgTemplateTextCapacity - 1) return false;
  Data()[textLength++] = b;
  return true;
}

IntgTemplateState& IntgTemplateWork() {
  // One instance serves every pass, so its contents last until the next IntgTemplatePrepare.
  // IntgDecodeTelepen relies on this when it reads the tracker after the decode, and a reported
  // result points into the text held here.
  static IntgTemplateState work;
  return work;
}

void IntgTemplatePrepare(IntgTemplateState& s, IntgDecodeContext& ctx, const IntgTemplateMember& member, bool fromStart,
                         int32_t options) {
  // The context and member come first because Configure reads both through the state.
  s.ctx = &ctx;
  s.member = &member;
  s.fromStart = fromStart;
  s.options = options;
  // Tracking begins at the outermost usable column and grows inwards: for 69 columns, at 1 from a
  // start and at 67 from a stop.
  s.initialColumn = fromStart ? 1 : member.columns - 2;
  s.textLength = 0;
  s.scratch.fill(0);
  Configure(s.tracker, s.trackerBuffers, s, member.main, member.mainTolerance, kIntgFindLeftEnd | kIntgFindRightEnd);
  s.tracker.decode = member.read;
  ConfigureLattice(s);
  // Set after Configure, which would otherwise reset the line.
  s.tracker.line = ctx.refined.cross;
  Configure(s.startSide, s.startBuffers, s, member.startSide, kSideTolerance, kIntgFindLeftEnd);
  Configure(s.stopSide, s.stopBuffers, s, member.stopSide, kSideTolerance, kIntgFindLeftEnd);
}

IntgTemplateOutcome IntgTemplateRun(IntgTemplateState& s) {
  IntgTemplateOutcome outcome;
  // The first character and its quiet zone must both hold before a lattice is built. From then on
  // the outcome counts as tracked, even if neither round reports; the second round runs only if
  // the first fails.
  const int first = IntgTrackerDecode(s.tracker);
  const bool fits = s.member->firstFits != nullptr ? s.member->firstFits(s, first) : first >= 0;
  if (!fits || !ConfirmFirst(s)) return outcome;
  outcome.tracked = true;
  outcome.reported = Round(s, true) || Round(s, false);
  return outcome;
}

// Decides whether the symbol runs out of the image, and if so records a found region for it
// without text. Each row votes with its farthest visited cell on whether the next place outwards
// lies outside the frame.
void IntgTemplateMarkCutSymbol(IntgTemplateState& s) {
  IntgDecodeContext& ctx = *s.ctx;
  const IntgTrackLattice& lattice = s.Lattice();
  const int farEnd = s.fromStart ? s.LastColumn() : 1;
  const int inwards = s.fromStart ? -1 : 1;
  const auto inner = [&](int col) { return col >= 1 && col <= s.LastColumn(); };
  int withCell = 0, outside = 0;
  for (int row = 0; row < kIntgTemplateRows; ++row) {
    for (int col = farEnd; inner(col); col += inwards) {
      const IntgTrackCell& cell = lattice.At(row, col);
      if (!Visited(cell)) continue;
      ++withCell;
      if (OutsideFrame(ctx.image, BeyondCell(s, cell))) ++outside;
      break;
    }
  }
  // More than half of the rows must agree: 3 of 5 go on, 2 of 4 do not. With no cells at all, the
  // zeros also return here.
  if (2 * outside <= withCell) return;
  const int32_t initialHits = s.columnCounts[static_cast<size_t>(s.initialColumn - 1)];
  for (int col = farEnd; inner(col); col += inwards) {
    const int32_t hits = s.columnCounts[static_cast<size_t>(col - 1)];
    // Passes over sparse columns, where a few stray cells may lie beyond the symbol. With 20 hits
    // in the initial column, at least 6 are needed.
    if (hits == 0 || hits <= (initialHits >> 2)) continue;
    for (int row = 0; row < kIntgTemplateRows; ++row) {
      const IntgTrackCell& cell = lattice.At(row, col);
      if (!Visited(cell)) continue;
      IntgScanSegment box;
      if (!IntgMapModuleToImage2(box, cell.line.start, ctx)) return;
      IntgGrowQuad(ctx, kFoundRegionMargin);
      IntgAddFoundRegion(ctx, 1);
      return;
    }
    return;
  }
}

IntgTemplateOutcome IntgTemplateDecode(IntgDecodeContext& ctx, const IntgTemplateMember& member, bool fromStart,
                                       int32_t options) {
  // Comes before the costly work, and returns an outcome that is neither tracked nor reported.
  if (IntgIsRegionDecoded(ctx, kRegionWindow)) return {};
  // The corners are refined before IntgTemplatePrepare, which takes the tracker's line from
  // ctx.refined.cross.
  IntgRefineCorners(ctx, false, 0.0f);
  IntgTemplateState& s = IntgTemplateWork();
  IntgTemplatePrepare(s, ctx, member, fromStart, options);
  const IntgTemplateOutcome outcome = IntgTemplateRun(s);
  if (outcome.tracked && !outcome.reported && !IntgLatticeFewMisses(s.tracker)) IntgTemplateMarkCutSymbol(s);
  return outcome;
}

// ---- Ends ----

int IntgTemplateColumnVote(const IntgTemplateState& s, int col) {
  std::array<int32_t, kIntgTemplateRows> values{};
  std::array<int32_t, kIntgTemplateRows> votes{};
  int distinct = 0;
  for (int row = 0; row < kIntgTemplateRows; ++row) {
    const IntgTrackCell& cell = s.Lattice().At(row, col);
    if (!Visited(cell)) continue;
    int k = 0;
    while (k < distinct && values[static_cast<size_t>(k)] != cell.value) ++k;
    // There can be no more distinct values than rows, so the arrays cannot overflow.
    if (k == distinct) values[static_cast<size_t>(distinct++)] = cell.value;
    ++votes[static_cast<size_t>(k)];
  }
  if (distinct == 0) return -1;
  int best = 0, second = 0;
  for (int k = 1; k < distinct; ++k) {
    if (votes[static_cast<size_t>(k)] > votes[static_cast<size_t>(best)]) best = k;
  }
  for (int k = 0; k < distinct; ++k) {
    if (k != best) second = std::max(second, votes[static_cast<size_t>(k)]);
  }
  const int c = votes[static_cast<size_t>(best)];
  // A single value needs just a margin that is not negative. Against rivals, the margin must reach
  // the runner-up's votes and the winner must also be strictly ahead, so a 2 to 2 tie yields -1.
  const bool clear = distinct == 1 ? IntgVoteMargin(c) >= 0 : IntgVoteMargin(c) >= second && c > second;
  return clear ? values[static_cast<size_t>(best)] : -1;
}

// Looks from one side for the first column with a clear vote and lets it alone decide: its cells
// are put through the side test until enough confirm. If too few do, the walk fails rather than
// trying the next column. The order of from and to picks the start or the stop side.
bool IntgTemplateWalkColumns(IntgTemplateState& s, int from, int to) {
  const IntgTemplateMember& m = *s.member;
  const bool startSide = from < to;
  IntgScanTracker& side = startSide ? s.startSide : s.stopSide;
  const IntgTemplateSideTest test = startSide ? m.checkStart : m.checkStop;
  // Short quiet zones may decide a column, except at the start of a symbol that was found from its start.
  const bool shortCounts = m.shortConfirmations > 0 && !(startSide && s.fromStart);
  const int step = startSide ? 1 : -1;
  for (int col = from; col != to + step; col += step) {
    // Empty columns and those without a clear value are passed over; they do not end the walk.
    if (s.columnCounts[static_cast<size_t>(col - 1)] == 0) continue;
    const int value = IntgTemplateColumnVote(s, col);
    if (value < 0) continue;
    int confirmed = 0, shortConfirmed = 0;
    for (int row = 0; row < kIntgTemplateRows; ++row) {
      const IntgTrackCell& cell = s.Lattice().At(row, col);
      if (!Decoded(cell) || cell.value != value) continue;
      IntgTrackerFromCell(side, cell);
      side.lastValue = value;
      const IntgSideCheck check = test(s, side);
      if (check == IntgSideCheck::Confirmed) ++confirmed;
      if (check == IntgSideCheck::ShortQuietZone && shortCounts) ++shortConfirmed;
      // Three full quiet zones are enough, or the member's own number of short ones where these
      // count. The two tallies are not added together.
      if (confirmed >= kConfirmations || (shortCounts && shortConfirmed >= m.shortConfirmations)) {
        (startSide ? s.startColumn : s.stopColumn) = col;
        (startSide ? s.startValue : s.stopValue) = value;
        return true;
      }
    }
    return false;
  }
  return false;
}

bool IntgTemplateFindEnds(IntgTemplateState& s) {
  // A findEnds hook replaces both walks and the assembly. A member without one must supply
  // checkStart, checkStop and assemble, which are called without a null test.
  if (s.member->findEnds != nullptr) return s.member->findEnds(s);
  s.startColumn = s.stopColumn = kIntgTemplateNoColumn;
  s.startValue = s.stopValue = -1;
  if (!IntgTemplateWalkColumns(s, 1, s.LastColumn())) return false;
  if (!IntgTemplateWalkColumns(s, s.LastColumn(), 1)) return false;
  return s.member->assemble(s);
}

// ---- Assembly ----

namespace {

// Marks the chain of cells by which the walk reached the far end from the near end; undone when it does not lead
// back to the near value. A chain that joins one marked already is followed through it to the near end.
void MarkChain(IntgTemplateState& s, int row) {
  IntgTrackLattice& lattice = s.Lattice();
  struct Saved {
    IntgTrackCell* cell;
    int32_t state;
  };
  // Holds the old states for undoing. Its size also bounds the walk, so links that run in a circle
  // still come to an end.
  static std::array<Saved, kIntgTemplateRows * kIntgTemplateMaxColumns> saved;
  size_t count = 0;
  int r = row, c = s.farColumn;
  IntgTrackCell* last = nullptr;
  while (r >= 0 && r < kIntgTemplateRows && c >= 1 && c <= s.LastColumn() && count < saved.size()) {
    IntgTrackCell& cell = lattice.At(r, c);
    saved[count++] = {&cell, cell.state};
    // Marked on the way, before it is known whether the chain is good; the loop at the end takes
    // the marks back if it is not.
    cell.state = kIntgCellMarked;
    last = &cell;
    if (c == s.nearColumn) break;
    const int nextRow = cell.fromRow, nextCol = cell.fromCol;
    r = nextRow;
    c = nextCol;
  }
  if (last != nullptr && last->value == s.nearValue) return;
  // Newest first matters: a cell met twice was saved the second time as already marked, and its
  // original state, saved earlier, has to be written last.
  while (count > 0) {
    --count;
    saved[count].cell->state = saved[count].state;
  }
}

}  // namespace

// Near is the end where tracking began and far the opposite one. Chains from far cells with the
// right value are marked first, then every column from start to stop must evaluate to at least 2;
// one weaker column rejects the symbol.
bool IntgTemplateVoteColumns(IntgTemplateState& s) {
  if (s.fromStart) {
    s.farColumn = s.stopColumn, s.farValue = s.stopValue;
    s.nearColumn = s.startColumn, s.nearValue = s.startValue;
  } else {
    s.farColumn = s.startColumn, s.farValue = s.startValue;
    s.nearColumn = s.stopColumn, s.nearValue = s.stopValue;
  }
  if (s.startColumn > s.stopColumn) return false;
  for (int row = 0; row < kIntgTemplateRows; ++row) {
    const IntgTrackCell& cell = s.Lattice().At(row, s.farColumn);
    if (Decoded(cell) && cell.value == s.farValue) MarkChain(s, row);
  }
  for (int col = s.startColumn; col <= s.stopColumn; ++col) {
    if (IntgLatticeEvalColumn(s.tracker, col) < 2) return false;
  }
  return true;
}

// Builds the result from the evaluated columns. The caller must have set startColumn, stopColumn
// and farColumn and stored the text, as the Telepen Report does before calling.
void IntgTemplateReportText(IntgTemplateState& s, const IntgTemplateReport& report) {
  IntgDecodeContext& ctx = *s.ctx;
  s.text[0] = ']';
  s.text[1] = report.letter;
  s.text[2] = report.modifier;
  IntgResult result;
  result.letter = report.letter | report.letterFlags;
  result.modifier = report.modifier;
  // Points into the shared state instead of copying, so the text is overwritten by later passes.
  result.data = s.text.data();
  result.length = kIntgTemplateIdentifierLength + s.textLength;

  IntgScanSegment box;
  IntgMapModuleToImage(ctx, s.Lattice().Result(s.farColumn).line, box, kFarCorners);
  IntgGrowQuad(ctx, kFoundRegionMargin);
  Point centre = IntgAddFoundRegion(ctx, 0);
  if (report.exactCorners) {
    IntgEdgeTraceSpec first = report.first;
    IntgEdgeTraceSpec last = report.last;
    IntgLatticeRows(s.tracker, s.startColumn, first);
    IntgLatticeRows(s.tracker, s.stopColumn, last);
    // The centre is taken again because tracing the rows of both ends has replaced the estimate
    // from the far cell.
    centre = IntgQuadCentre(ctx);
    IntgSymbolCornersToResult(ctx, result, 0);
  } else {
    IntgSymbolCornersToResult(ctx, result, s.fromStart ? 0 : 1);
  }
  result.centreX = centre.x;
  // Moves the centre from the band being scanned to the whole image.
  result.centreY = centre.y + ctx.bandOffsetY;
  const IntgTrackLattice& lattice = s.Lattice();
  const int agreement =
      report.vouched
          ? IntgLatticeAgreement(s.startColumn, s.stopColumn, lattice.cells, kIntgTemplateRows, lattice.columns,
                                 lattice.maxPerColumn == kSecondRoundPerColumn, lattice.rowSpan)
          : 0;
  result.details = report.symbolModules >= 0 ? IntgResultDetails::Sized({agreement, report.symbolModules})
                                             : IntgResultDetails::Sized({agreement});
  IntgReportResult(ctx, result);
}

int IntgTemplateMarginPriority(IntgScanTracker& t, IntgQueueEntry& entry, int, int) {
  // A larger decoding margin gives a smaller number: a margin of 30 becomes 70.
  entry.priority = static_cast<int16_t>(kMarginBase - t.decodeMargin);
  return 0;
}

int IntgTemplateDistancePriority(IntgScanTracker& t, IntgQueueEntry& entry, int, int col) {
  const auto& s = *static_cast<const IntgTemplateState*>(t.user);
  // Distance from the initial column outweighs the margin as long as the margin stays within 0 to
  // 31. Two columns away with a margin of 10 gives 31 - 10 + 64 = 85.
  entry.priority =
      static_cast<int16_t>(kDistanceBase - t.decodeMargin + kDistancePerColumn * std::abs(col - s.initialColumn));
  return 0;
}

// Follows the links by which the row's far end was reached, back until otherEnd accepts a cell,
// and collects the cells on the way. Yields nothing if the links leave the lattice or the chain is
// full first.
std::optional<IntgTemplateRowChain> IntgTemplateFollowRow(IntgTemplateState& s, int row,
                                                          IntgTemplateOtherEnd otherEnd) {
  IntgTrackLattice& lattice = s.Lattice();
  const int endColumn = s.rowEnds[static_cast<size_t>(row)];
  IntgTemplateRowChain chain;
  int r = row, c = endColumn;
  while (r >= 0 && r < kIntgTemplateRows && c >= 1 && c <= s.LastColumn() && chain.length < chain.cells.size()) {
    IntgTrackCell& cell = lattice.At(r, c);
    chain.cells[chain.length++] = &cell;
    int8_t& readings = chain.readings[static_cast<size_t>(c)];
    // Keeps the first value met in a column and raises the count only when a later cell differs,
    // so 1 means that all its cells agreed.
    if (readings == 0) {
      chain.values[static_cast<size_t>(c)] = cell.value;
      readings = 1;
    } else if (chain.values[static_cast<size_t>(c)] != cell.value) {
      ++readings;
    }
    if (otherEnd(s, endColumn, c, cell.value)) {
      chain.low = std::min(endColumn, c);
      chain.high = std::max(endColumn, c);
      return chain;
    }
    r = cell.fromRow;
    c = cell.fromCol;
  }
  return std::nullopt;
}

bool IntgTemplateRowChain::Agrees() const {
  for (int col = low; col <= high; ++col) {
    // Zero means the chain skipped the column, and more than one that its cells disagreed; either
    // way the kept values cannot be trusted as a whole row.
    if (readings[static_cast<size_t>(col)] != 1) return false;
  }
  return true;
}

void IntgTemplateRowChain::Mark() {
  // Covers the cells of both ends too, since the chain runs from one to the other.
  for (size_t i = 0; i < length; ++i) cells[i]->state = kIntgCellMarked;
}

}  // namespace kestro
