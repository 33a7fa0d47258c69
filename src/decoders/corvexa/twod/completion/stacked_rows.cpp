/*
 * Builds up a rack from one row that a line has read. It reads the neighbouring rows into a block,
 * looks for the indicator at both ends, and merges the block into ctx.stackedRows, which carries
 * rows over from image to image. With an indicator the block's positions are absolute; without one
 * they are borrowed from a row that the history shares. Reads go through ctx and overwrite its
 * result and outline, so what a later step needs is copied first.
 */
#include "decoders/corvexa/twod/completion/stacked_rows.h"

#include <algorithm>

#include "decoders/corvexa/core/commit.h"
#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/core/requests.h"
#include "decoders/corvexa/lines/sampling.h"

namespace kestro {
namespace {

constexpr int kRows = CvxRowHistory::kRows;

struct Line {
  CvxPoint from;
  CvxPoint to;

  Line operator+(CvxPoint shift) const { return {from + shift, to + shift}; }
  Line Reversed() const { return {to, from}; }
  CvxPoint Middle() const { return CvxPointLerp(from, to, 1, 2); }
};

struct CvxStackRow : CvxRowEntry {
  Line axis;  // along its middle, in the direction in which the rack is being scanned
};

// Neighbouring rows of one image, from the top.
struct Block {
  std::vector<CvxStackRow> rows;
  CvxPoint down;  // from one row to the next
  // Its text stays empty until FindIndicator succeeds.
  CvxStackRow indicator;

  int Count() const { return static_cast<int>(rows.size()); }
};

CvxStackRow CvxRowSave(const CorvexaContext& ctx) {
  const Quad& corners = ctx.outline.corners;
  const Line reading{CvxPointLerp(corners[0], corners[3], 1, 2), CvxPointLerp(corners[1], corners[2], 1, 2)};
  const bool reversed = ctx.linear.reversed;
  return {{std::string(ctx.result.message.Text()), reversed}, reversed ? reading.Reversed() : reading};
}

// As seen from the opposite side.
void CvxRowFlip(std::span<CvxRowEntry> rows) {
  std::ranges::reverse(rows);
  for (CvxRowEntry& row : rows) row.reversed = !row.reversed;
}

void CvxRowFlip(Block& block) {
  std::ranges::reverse(block.rows);
  for (CvxStackRow& row : block.rows) {
    row.reversed = !row.reversed;
    row.axis = row.axis.Reversed();
  }
  block.down = -block.down;
}

std::optional<CvxStackRow> ReadRow(CorvexaContext& ctx, Line line, CvxState kind) {
  CvxSampleLineAcross(ctx, line.from, line.to);
  CvxDecode(ctx, ctx.line.samples);
  if (!ctx.result.Is(kind)) return std::nullopt;
  return CvxRowSave(ctx);
}

// Looks for a data row on the line, then further and further to either side of it.
std::optional<CvxStackRow> CvxSweepAcross(CorvexaContext& ctx, Line line, CvxPoint step, int lines) {
  for (int index = 0; index < lines; ++index) {
    // Each shift is added to the line before, so shifts of 0, 1, -2, 3, -4 steps give the offsets
    // 0, 1, -1, 2, -2, and nine lines reach four steps to either side.
    line = line + step * (index % 2 == 0 ? -index : index);
    if (auto row = ReadRow(ctx, line, CvxState::Code128DataRow)) return row;
  }
  return std::nullopt;
}

// Looks for the indicator to one side of the line.
std::optional<CvxStackRow> CvxSweepParallel(CorvexaContext& ctx, Line line, CvxPoint step) {
  constexpr int kLines = 15;
  for (int index = 1; index <= kLines; ++index) {
    if (auto row = ReadRow(ctx, line + step * index, CvxState::Code128IndicatorRow)) return row;
  }
  return std::nullopt;
}

// The bars of the indicator point at a data row.
std::optional<CvxStackRow> RowBesideIndicator(CorvexaContext& ctx) {
  const Quad corners = ctx.outline.corners;
  const Line axis = CvxRowSave(ctx).axis;
  const Line alongBars{CvxPointLerp(corners[0], corners[1], 1, 2), CvxPointLerp(corners[2], corners[3], 1, 2)};
  return CvxSweepAcross(ctx, alongBars, CvxPointDivRound(axis.to - axis.from, 24), 9);
}

Block CollectNeighbours(CorvexaContext& ctx, const CvxStackRow& start) {
  const int pitchModules = start.text.size() == 2 ? 22 : 42;  // the label of an empty slot is printed larger
  // ctx.outline must still be that of the start row here: its axis spans outline.modules modules,
  // and the perpendicular is scaled to 22 or 42 of them.
  const CvxPoint down = CvxPointScale(CvxPointPerp(start.axis.to - start.axis.from), pitchModules, ctx.outline.modules);
  Block block{{start}, down, {}};
  for (const bool upwards : {true, false}) {
    const CvxPoint pitch = upwards ? -down : down;
    while (block.Count() < kRows && !ctx.Stopped()) {
      const Line expected = (upwards ? block.rows.front() : block.rows.back()).axis + pitch;
      // Four steps of a twelfth reach a third of the pitch, short of halfway to the next row.
      const auto row = CvxSweepAcross(ctx, expected, CvxPointDivRound(pitch, 12), 9);
      if (!row) break;
      block.rows.insert(upwards ? block.rows.begin() : block.rows.end(), *row);
    }
  }
  return block;
}

// Leaves the block the way up that has the indicator on its left.
void FindIndicator(CorvexaContext& ctx, Block& block) {
  for (int side = 0; side < 2; ++side) {
    const auto longest = std::ranges::max_element(block.rows, {}, [](const auto& row) { return row.text.size(); });
    // The perpendicular of a perpendicular points backwards, so this leads away from axis.from and
    // is one pitch long. The fifteen lines lie between 0.625 and 2.375 pitches from the end of the
    // row.
    const CvxPoint outwards = CvxPointPerp(block.down);
    const CvxPoint start = longest->axis.from + CvxPointDivRound(outwards, 2);
    if (const auto found = CvxSweepParallel(ctx, {start, start + block.down}, CvxPointDivRound(outwards, 8))) {
      block.indicator = *found;
      return;
    }
    // Turning the block puts its other end on the left. After two failures it has been turned
    // twice and is as it was.
    CvxRowFlip(block);
  }
}

// The topmost row of the block that the history has too.
struct Match {
  int row;
  int position;
  bool opposed;  // the two read it in opposite directions
};

std::optional<Match> FindMatch(const Block& block, const CvxRowHistory& history) {
  for (int row = 0; row < block.Count(); ++row) {
    if (const auto position = history.Find(block.rows[row].text)) {
      return Match{row, *position, block.rows[row].reversed != history.rows[*position].reversed};
    }
  }
  return std::nullopt;
}

// Answers the position of the block's top row.
int PlaceByHistory(Block& block, CvxRowHistory& history) {
  const auto match = FindMatch(block, history);
  if (!match) return 0;
  if (match->opposed) CvxRowFlip(block);
  // A flip moves the matched row to the mirrored index. If row 2 of an unflipped block of three
  // matches position 0, the top would be at -2; the clamp makes it 0 and the history moves by 2 to
  // meet it.
  const int wanted = match->position - (match->opposed ? block.Count() - 1 - match->row : match->row);
  const int top = std::clamp(wanted, 0, kRows - block.Count());
  CvxRowHistoryShift(history, top - wanted);
  return top;
}

// The indicator tells where every row must be: extends the block to the whole rack.
bool FillRack(CorvexaContext& ctx, Block& block) {
  const CvxPoint offset = block.rows.front().axis.Middle() - block.indicator.axis.Middle();
  // The indicator is level with the first row, so the distance from it, projected on down and
  // counted in pitches, is the position of the block's top row.
  const int top = CvxDivRound(CvxDot(offset, block.down), CvxDot(block.down, block.down));
  if (top < 0 || top + block.Count() > kRows) return false;
  const auto readAt = [&](Line expected) {
    // An unread row is kept with an empty text at its expected place, so that the next one can be
    // reckoned from it and the count still reaches six.
    return CvxSweepAcross(ctx, expected, CvxPointDivRound(block.down, 8), 5).value_or(CvxStackRow{{}, expected});
  };
  for (int row = 0; row < top; ++row)
    block.rows.insert(block.rows.begin(), readAt(block.rows.front().axis + -block.down));
  while (block.Count() < kRows) block.rows.push_back(readAt(block.rows.back().axis + block.down));
  return true;
}

void AlignHistory(const Block& rack, CvxRowHistory& history) {
  const auto match = FindMatch(rack, history);
  // An indicator has already fixed the positions in the history, so a match elsewhere or a
  // different indicator means another rack. Without one the history may still be turned and moved
  // to fit.
  if (!history.indicator.Missing()) {
    const bool moved = match && match->row != match->position;
    if (moved || !CvxRowTextMatches(rack.indicator, history.indicator)) CvxRowHistoryReset(history);
  } else if (match) {
    if (match->opposed) CvxRowFlip(history.rows);
    // The position is looked up again because the flip may have changed it.
    CvxRowHistoryShift(history, match->row - *history.Find(rack.rows[match->row].text));
  }
}

void Remember(const Block& block, int top, CvxRowHistory& history) {
  const auto places = std::span(history.rows).subspan(top, block.Count());
  // One contradiction discards the whole history, indicator included, and the block starts a new
  // one. The reset assigns in place, so places still refers to its rows.
  if (!std::ranges::equal(block.rows, places, CvxRowTextMatches)) CvxRowHistoryReset(history);
  if (!block.indicator.Missing()) history.indicator = block.indicator;
  for (int row = 0; row < block.Count(); ++row) {
    const CvxStackRow& read = block.rows[row];
    // Unread rows leave the remembered ones alone, and a complete flag already set there is kept.
    if (!read.Missing()) places[row] = {read.text, read.reversed, read.complete || places[row].complete};
  }
}

void CommitRack(CorvexaContext& ctx) {
  constexpr int kWaitForMissingRowsMs = 300;
  CvxRowHistory& history = ctx.stackedRows;
  if (history.indicator.Missing() || ctx.Stopped()) return;
  // Find cannot tell equal rows apart, so their positions mean nothing.
  if (history.HasRepeatedRow()) return CvxRowHistoryReset(history);
  const auto missing = history.Join(ctx.result.message);
  if (!missing) return;
  ctx.result.MarkRead(CvxLetter::Code128, {'C', '0'});
  ctx.result.menuFlag = false;
  ctx.result.minimumAgeMs = *missing > 0 ? kWaitForMissingRowsMs : 0;
  CvxCommitResult(ctx);
  // A rack with gaps keeps its history, so that a later image may fill them.
  if (*missing == 0) CvxRowHistoryReset(history);
}

}  // namespace

void CvxAssembleStackedRows(CorvexaContext& ctx) {
  CvxRowHistory& history = ctx.stackedRows;
  auto start = ctx.result.Is(CvxState::Code128IndicatorRow) ? RowBesideIndicator(ctx) : CvxRowSave(ctx);
  if (!start) return;
  if (const auto known = history.Find(start->text); known && history.rows[*known].complete) return;
  --ctx.perImage.allowances.stackedRows;
  start->complete = true;
  // Taken after RowBesideIndicator, so these are the corners of a data row even when the indicator
  // was read first.
  const Quad startCorners = ctx.outline.corners;

  Block block = CollectNeighbours(ctx, *start);
  FindIndicator(ctx, block);
  if (block.indicator.Missing()) {
    const int top = PlaceByHistory(block, history);
    Remember(block, top, history);
  } else {
    if (!FillRack(ctx, block)) return;
    AlignHistory(block, history);
    // FillRack has made the block six rows long, so it covers the history from position 0.
    Remember(block, 0, history);
  }
  ctx.outline.corners = startCorners;  // for the aim test, rather than whichever row was read last
  CommitRack(ctx);
}

}  // namespace kestro
