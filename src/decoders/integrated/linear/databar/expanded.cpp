// Decoding a DataBar Expanded candidate: the tracker over one row, the single-row result, the stacked search when the
// row holds only part of the symbol, and the found region of a symbol that the frame cuts.
#include "decoders/integrated/linear/databar/expanded.h"

#include <algorithm>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/entries.h"
#include "decoders/integrated/core/session/report.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/core/track/outline.h"
#include "decoders/integrated/core/track/symbol_extent.h"
#include "decoders/integrated/linear/databar/cut_symbol.h"
#include "decoders/integrated/linear/databar/expanded_data.h"
#include "decoders/integrated/linear/databar/values.h"
#include "decoders/integrated/linear/lattice/lattice_read.h"

namespace kestro {
namespace {

// The DataBar option word.
constexpr int kWithholdExpandedBit = 3;  // a single-row Expanded symbol is read but not reported
constexpr int kNoStackedBit = 4;         // no second row is searched

// The caps on cells per column: a quick pass first, then a thorough one if the first gave no
// result.
constexpr int kFirstPassRows = 3;
constexpr int kSecondPassRows = 20;
constexpr float kFoundRegionMargin = 0.5625f;
constexpr int kLatticeCornersBit = 4;  // of settings word LatticeCorners

constexpr std::string_view kIdentifier = "]e0";

// These agree with what IntgDataBarExpandedSetPart sets for a finder column, such as 1/75 of the
// line per step (15 modules of five steps), because tracking starts on a finder.
constexpr IntgLineShape kTrackerShape{1.0f / 75, 40, 155, 5, 145, 35, 37, 6, 15, 0.5f};

// One object serves every decode, so what must start fresh is reset explicitly, as the entry
// function does for the run and the pass flag.
IntgDataBarExpandedState& Work() {
  static IntgDataBarExpandedState work;  // some 300 KB: kept once in static storage rather than on the stack
  return work;
}

bool Option(const IntgDataBarExpandedState& s, int bit) {
  return ((static_cast<uint32_t>(s.ctx->params->dataBarOptions) >> bit) & 1) != 0;
}

void ConfigureTracker(IntgDataBarExpandedState& s, IntgDecodeContext& ctx) {
  IntgScanTracker& t = s.tracker;
  IntgConfigureLineTracker(t, ctx, kTrackerShape);
  s.buffers.Attach(t);
  t.user = &s;
  t.decode = IntgDataBarExpandedDecodePart;
  t.reset = IntgDataBarExpandedSetPart;
  t.currentPart = s.startColumn;
  t.line = ctx.refined.cross;
  IntgAttachLattice(t, {kIntgExpandedRows, kIntgExpandedColumns, s.cells, s.queue, s.columnCounts},
                    IntgDataBarExpandedCellDone, nullptr);
  t.lattice.keepEdgePoints = false;  // characters and finders abut without a gap
  t.lattice.preDecode = IntgDataBarExpandedNextPart;
  t.lattice.maxPerColumn = kFirstPassRows;
}

// Works on the run and values that the vote in IntgDataBarExpandedAssembleRow has just left, so it
// has to follow that call. A failed attempt clears the composite flags, so no component stays
// marked.
bool StackedAttempt(IntgDataBarExpandedState& s) {
  if (Option(s, kNoStackedBit)) return false;
  if (IntgDataBarExpandedRunOk(s, true) && IntgDataBarExpandedAssembleStacked(s)) return true;
  s.ctx->composite.flags = kIntgNoComposite;
  return false;
}

bool Pass(IntgDataBarExpandedState& s, int rows, IntgLatticeSeed seed) {
  IntgScanTracker& t = s.tracker;
  t.lattice.maxPerColumn = rows;
  // The start cell is put in after the reset, and the lattice is then decoded from it.
  IntgTrackerResetLattice(t);
  if (seed == IntgLatticeSeed::Record) {
    IntgTrackerRecordCell(t, 0, s.startColumn, -1, -1);
  } else {
    IntgTrackerReloadCell(t, 0, s.startColumn);
  }
  IntgTrackerDecodeLattice(t);
  if (IntgDataBarExpandedAssembleRow(s)) return true;
  return StackedAttempt(s);
}

void MarkCutSymbol(IntgDataBarExpandedState& s) {
  const IntgExpandedRun& run = s.run;
  // checkColumn is set once the run has exactly one A1 with a column before it, even if the
  // checksum test then fails. Without it there is no place to measure the symbol from.
  if (run.first < 0 || run.checkColumn < 0) return;
  // The check character gives the size: at column 31 with N = 6 there are 3 finders and 9 columns,
  // so the outermost is column 39. Without a size, only a cut on the first side can lead to a
  // region.
  const bool sizeKnown = run.columns > 0;
  const IntgDataBarCutTest cut{.firstColumn = run.first,
                               .lastColumn = run.last,
                               .outerFirst = run.checkColumn,
                               .outerLast = sizeKnown ? run.checkColumn + run.columns - 1 : run.checkColumn,
                               .margin = kFoundRegionMargin,
                               .reach = [](const void*, int col, int outward) {
                                 // From a finder to the character beside it this gives 17/15 of
                                 // the finder's line.
                                 float ratio = 1;
                                 IntgDataBarExpandedWidthRatio(col, col + outward, ratio);
                                 return ratio;
                               }};
  IntgDecodeContext& ctx = *s.ctx;
  const bool offStart = IntgDataBarOuterOffImage(ctx, s.tracker, cut, &s, 0);
  // A symbol not cut on the first side is accepted only if the finders seen agree with the number
  // of pairs that the check character claims.
  if (!offStart && !(sizeKnown && IntgDataBarExpandedFindersFollowSequence(s))) return;
  IntgDataBarMarkCutSymbol(ctx, s.tracker, cut, &s);
}

}  // namespace

bool IntgDataBarExpandedAppendData(IntgDataBarExpandedState& s) {
  const IntgExpandedRun& run = s.run;
  std::array<int32_t, 21> characters{};
  size_t count = 0;
  // Collects the characters in symbol order, leaving out the check character left of A1. N = 6
  // gives 3 pairs and 5 characters; N = 5 also gives 3 pairs, but its last finder has no right
  // character, which leaves 4. The largest N, 22, fills all 21 places.
  for (int i = 0; i < run.pairs; ++i) {
    const int finder = run.a1Column + 3 * i;
    if (i > 0) characters[count++] = s.values[static_cast<size_t>(finder - 1)];
    if (i < run.pairs - 1 || run.symbolCharacters % 2 == 0)
      characters[count++] = s.values[static_cast<size_t>(finder + 1)];
  }
  if (count == 0) return false;
  s.run.linked = IntgExpandedLinked(characters[0]);
  TextWriter text(s.text);
  text.Put(kIdentifier);
  if (!IntgDataBarExpandedDataBits(std::span(characters).first(count), text) || text.Overflowed()) return false;
  s.textLength = static_cast<int>(text.Size());
  // The closing zero is written only where there is room and is not counted in textLength.
  if (text.Size() < s.text.size()) s.text[text.Size()] = 0;
  return true;
}

// The first fit decides the return value. The three that follow reuse its outline and write one
// composite record each, and their own results are not looked at.
bool IntgDataBarExpandedCompositeFit(IntgDataBarExpandedState& s, int fromColumn, int toColumn, bool singleRow) {
  IntgDecodeContext& ctx = *s.ctx;
  IntgOutlineState outline{.phase = singleRow ? IntgOutlinePhase::TraceFromLattice : IntgOutlinePhase::CornersGiven,
                           .letter = kIntgDataBarLetter,
                           .ctx = &ctx,
                           .layout = ctx.params->layout != 0,
                           .lattice = s.cells,
                           .rowStride = kIntgExpandedColumns,
                           .rowCount = kIntgExpandedRows,
                           .sideFlag = true,
                           .secondOffset = 1.5f,
                           .firstColumn = fromColumn,
                           .lastColumn = toColumn,
                           .firstColumnValue = s.values[static_cast<size_t>(fromColumn)],
                           .lastColumnValue = s.values[static_cast<size_t>(toColumn)],
                           .endFlag = true,
                           .moduleCount = 15};
  // A stacked symbol takes its corners from ctx.quad instead of the lattice; a flipped one swaps
  // corner 0 with 1 and corner 2 with 3.
  if (!singleRow) {
    const CandidateQuad& q = ctx.quad;
    const std::array<int, 4> order = s.stack.orientationFlipped ? std::array{1, 3, 2, 0} : std::array{0, 2, 3, 1};
    for (size_t i = 0; i < order.size(); ++i) outline.corners[i] = q[order[i]];
  }
  if (!IntgFitQuadSides(outline)) return false;
  struct Search {
    int offsetColumns;
    int modules;
    float offset;
    bool endFlag;
  };
  constexpr Search kSearches[] = {{0, 17, -7.0f, false}, {3, 17, 5.0f, true}, {4, 15, 5.0f, true}};
  for (size_t k = 0; k < std::size(kSearches); ++k) {
    // From a check character at column 31 these are columns 31 and 34, both characters of 17
    // modules, and 35, a finder of 15. The clamp keeps the column inside the lattice near its
    // right end.
    const int col =
        std::clamp(fromColumn + kSearches[k].offsetColumns, kIntgExpandedFirstColumn, kIntgExpandedLastColumn);
    outline.column = col;
    outline.expectedValue = s.values[static_cast<size_t>(col)];
    outline.moduleCount = kSearches[k].modules;
    outline.firstOffset = kSearches[k].offset;
    outline.endFlag = kSearches[k].endFlag;
    outline.output = &ctx.composite.records[k];
    IntgFitQuadSides(outline);
  }
  ctx.composite.level = 4;
  ctx.composite.flags = 3;
  return true;
}

bool IntgDataBarExpandedAssembleRow(IntgDataBarExpandedState& s) {
  IntgDecodeContext& ctx = *s.ctx;
  IntgScanTracker& t = s.tracker;
  // The order matters: the vote fills the run and the values, the checksum test locates A1 and the
  // size, and the data step reads both. A false from these steps means nothing was reported, so
  // the caller can go on to other attempts.
  if (!IntgDataBarExpandedVoteColumns(s) || !IntgDataBarExpandedChecksumOk(s)) return false;
  if (!IntgDataBarExpandedAppendData(s)) return false;
  const IntgExpandedRun& run = s.run;
  for (const auto& [col, corners] : {std::pair{run.checkColumn, 0}, std::pair{run.lastData, 2}}) {
    const int row = IntgLatticeColumnLine(t, col, s.values[static_cast<size_t>(col)]);
    IntgScanSegment search;
    // A negative row leaves this pair of corners as it was.
    if (row >= 0) IntgMapModuleToImage(ctx, t.lattice.At(row, col).line, search, corners);
  }
  // A fit that fails does not hold back the linear result.
  if ((static_cast<uint32_t>(ctx.params->compositeOptions) & 1) == 0 && run.linked) {
    IntgDataBarExpandedCompositeFit(s, run.checkColumn, run.lastData, true);
  }
  IntgResult& result = s.result;
  // The state outlives a decode, so the previous result's fields are cleared here. The data
  // pointer refers to s.text, which a later decode writes over.
  result = IntgResult{};
  result.letter = kIntgDataBarLetter;
  result.modifier = '0';
  result.data = s.text.data();
  result.length = s.textLength;
  IntgGrowQuad(ctx, kFoundRegionMargin);
  IntgAddFoundRegion(ctx, 0);
  // The region has been added by now, and returning true ends the search: a withheld symbol gets
  // neither a second pass nor a stacked attempt.
  if (Option(s, kWithholdExpandedBit)) {
    ctx.composite.flags = kIntgNoComposite;
    return true;
  }
  if (IntgEngineSettings().Bit(IntgSetting::LatticeCorners, kLatticeCornersBit)) {
    int slot = 0;
    for (const int col : {run.checkColumn, run.lastData}) {
      IntgTrackCell& cell = t.lattice.Result(col);
      cell.value = s.values[static_cast<size_t>(col)];
      cell.state = kIntgCellColumnResult;
      const int modules = IntgDataBarExpandedPartModules(col);
      const bool last = slot != 0;
      // Slot 0 belongs to the check character and slot 2 to the last character; the two mirror
      // each other, extending by -1 and +1. A character's 17 modules give 34 trace steps.
      IntgEdgeTraceSpec trace{.slot = slot,
                              .moduleCount = modules,
                              .useEnd = last,
                              .extendEnd = last,
                              .extendBy = last ? 1 : -1,
                              .traceSteps = 2 * modules,
                              .sameValueOnly = true};
      IntgLatticeRows(t, col, trace);
      slot += 2;
    }
  }
  const Point centre = IntgQuadCentre(ctx);
  result.centreX = centre.x;
  result.centreY = centre.y;
  IntgSymbolCornersToResult(ctx, result, 0);
  const int32_t confidence = IntgLatticeConfidence(run.first, run.last, s.cells, s.values, t.lattice.rows,
                                                   t.lattice.columns, t.lattice.rowSpan, s.secondPass);
  result.details = IntgDataBarDetails(run.linked, IntgDataBarVariant::Expanded, confidence);
  IntgReportResult(ctx, result);
  return true;
}

void IntgDecodeDataBarExpanded(IntgDecodeContext& ctx, bool fromNormalFinder) {
  if (IntgIsRegionDecoded(ctx, kIntgDataBarRegionWindow)) return;
  IntgRefineCorners(ctx, false, 0.0f);
  IntgDataBarExpandedState& s = Work();
  s.ctx = &ctx;
  // The start column must agree with how the finder was read: 32 % 6 is 2 and 29 % 6 is 5, the
  // kinds decoded with the normal and the mirrored finder keys.
  s.startColumn = fromNormalFinder ? kIntgExpandedNormalStart : kIntgExpandedMirroredStart;
  s.secondPass = false;
  s.run = IntgExpandedRun{};
  ConfigureTracker(s, ctx);
  IntgScanTracker& t = s.tracker;
  if (IntgTrackerDecode(t) < 0) return;
  if (Pass(s, kFirstPassRows, IntgLatticeSeed::Record)) return;
  // Set before the pass, because the confidence reported from it takes this flag into account.
  s.secondPass = true;
  if (Pass(s, kSecondPassRows, IntgLatticeSeed::Reload)) return;
  // No stacked attempt has run when this bit is set, so s.run still holds what the last pass
  // voted.
  if (Option(s, kNoStackedBit)) MarkCutSymbol(s);
}

void IntgDecodeDataBarExpandedLinked(IntgDecodeContext& ctx, bool fromNormalFinder) {
  ctx.composite.flags = kIntgNoComposite;
  IntgDecodeDataBarExpanded(ctx, fromNormalFinder);
  // This runs whatever became of the decode. Because the flags were cleared first, an early return
  // leaves no component marked from before.
  if (IntgEntries().decodeLinkedComposite != nullptr) IntgEntries().decodeLinkedComposite(ctx);
}

}  // namespace kestro
