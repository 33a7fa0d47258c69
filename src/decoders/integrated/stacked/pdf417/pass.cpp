// The PDF417 decode pass: from one start or stop pattern that a scan line crossed to the whole symbol. A row segment
// through the pattern is tried at up to nine tilts; on each the pattern is verified, the grid built from its row
// indicators and filled by the grid workers, and the data cells corrected, first as read, then with the votes of
// earlier frames, after a plain sampling and after a column re-reading. A symbol that does not decode is remembered,
// and one that lies too far outside the frame to be corrected is given up at once.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "decoders/integrated/core/math/lines.h"
#include "decoders/integrated/core/pdf417/vote_table.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/result.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/core/session/undecodable.h"
#include "decoders/integrated/core/track/symbol_extent.h"
#include "decoders/integrated/core/track/track_line.h"
#include "decoders/integrated/stacked/pdf417/grid_ops.h"
#include "decoders/integrated/stacked/pdf417/interpret.h"
#include "decoders/integrated/stacked/pdf417/pdf417.h"
#include "decoders/symbology/pdf417/compaction.h"

namespace kestro {
namespace {

using pdf417::kCodewordModules;

constexpr uint8_t kLetter = 'L';
constexpr int kRegionWindow = 12;
constexpr int kTilts = 9;
constexpr float kTiltStep = 0.087266f;  // 5 degrees
constexpr float kCrossFraction = 1.0f / 34;
constexpr int kBothEndsRefined = 5;
constexpr int32_t kMostPatternMismatch = 2;  // modules, summed over the seven pair sums
constexpr int64_t kReadBudget = 1000000000;
constexpr float kTallRowPixels = 10.0f;
constexpr float kUndecodableGrowth = 0.1f;
constexpr int kNotifyGridFound = 5;
constexpr int kNotifyGridDone = 6;
constexpr int kUndecodablePdf417Bit = 12;
constexpr int kMisencodedPdf417Bit = 12;
constexpr int kLeastCellsForOutline = 10;  // decoded data cells
constexpr int kLattice = 10;               // points a side of the off-image estimate
constexpr int kCompositeMarkerIndex = 1;
constexpr std::string_view kMisencoded = "MISENCODED SYMBOL";
constexpr int kPrefixLength = 3;  // "]L" and the modifier

// The tracker across one codeword: extremes over every second position of the profile's first half, a contrast of
// 32 per gain unit, and a span within a tenth of 17 modules.
constexpr int kRangeStride = 2;
constexpr int kRangeCount = 47;
constexpr int kMinContrast = 32;
constexpr float kSpanTolerance = 0.1f;
constexpr int kFirstEdge = 1;  // edge 0 ends the element before the codeword

// A symbol's width in modules: start and stop patterns, two row indicators and the stop's closing bar.
constexpr int kPatternAndIndicatorModules = 4 * pdf417::kCodewordModules + 1;
constexpr int kDetailsBytes = 32;
constexpr int kFarAway = 100000000;  // squared cell distance larger than any grid's

// The off-image estimate weighs the lattice points outside the frame more as there are more of them.
constexpr int kSomeOutside = 4, kManyOutside = 14;
constexpr int kSomeOutsideWeight = 5, kManyOutsideWeight = 15;
constexpr int kSeedVotesTenths = 10;  // a grid seeds votes when a tenth of its cells or more are placed

constexpr std::array<int32_t, 7> kStartPairSums{9, 2, 2, 2, 2, 2, 4};
constexpr std::array<int32_t, 7> kStopPairSums{8, 2, 4, 4, 2, 2, 3};

constexpr std::array<float, kTilts> kTiltAngles = [] {
  std::array<float, kTilts> a{};
  for (int i = 1; i < kTilts; ++i) a[static_cast<size_t>(i)] = (i % 2 == 1 ? 1.0f : -1.0f) * kTiltStep * ((i + 1) / 2);
  return a;
}();

struct PassWork {
  IntgPdfGrid grid;
  std::array<uint8_t, kPrefixLength + IntgPdfTextRoom(pdf417::kMaxCodewords) + 1> text{};
};

PassWork& Work() {
  // About 100 KB: kept once in static storage rather than on the scan thread's stack.
  static PassWork work;
  return work;
}

const IntgSettings& Settings() { return IntgEngineSettings(); }

void ConfigureTracker(IntgPdfGrid& g, IntgDecodeContext& ctx) {
  IntgScanTracker& t = g.tracker;
  t = IntgScanTracker{};
  g.trackerBuffers.Attach(t);
  t.modulePositions = g.modulePositions;
  t.stepFraction = 1.0f / (kCodewordModules * kIntgPdfSamplesPerModule);
  t.leadSamples = kIntgPdfLeadSamples;
  t.sampleCount = kIntgPdfSampleCount;
  t.samplesPerModule = kIntgPdfSamplesPerModule;
  t.profileLength = kIntgPdfProfileLength;
  t.rangeStride = kRangeStride;
  t.rangeCount = kRangeCount;
  t.edgesPerChar = kIntgPdfEdgesPerCodeword;
  t.modulesPerChar = kCodewordModules;
  t.moduleFraction = 1.0f / kCodewordModules;
  t.tolerance = kSpanTolerance;
  t.minContrast = kMinContrast;
  t.defaultFirstEdge = kFirstEdge;
  t.samplerOverride = 1;
  t.grid = &g;
  t.elementReducer = IntgPdfReduceElements;
  t.user = &g;
  t.ctx = &ctx;
}

bool Inside(const ImageDescriptor& image, IntgPointF p) {
  if (p.x < 1 || p.x >= static_cast<float>(image.width - 1)) return false;
  return !image.checkRows || (p.y >= 1 && p.y < static_cast<float>(image.height - 1));
}

Point Truncated(IntgPointF p) { return {static_cast<int>(p.x), static_cast<int>(p.y)}; }

// ---- The outline ----

struct CornerCells {
  std::array<IntgPdfCellRef, 4> cells{};
  int decodedData = 0;
};

// For each grid corner (0, 0), (0, stride - 1), (rows - 1, stride - 1), (rows - 1, 0) the nearest read cell.
CornerCells FindCornerCells(const IntgPdfGrid& g) {
  CornerCells out;
  const std::array<std::array<int, 2>, 4> corners{
      {{0, 0}, {0, g.stride - 1}, {g.rows - 1, g.stride - 1}, {g.rows - 1, 0}}};
  std::array<int, 4> best{};
  best.fill(kFarAway);
  for (int r = 0; r < g.rows; ++r) {
    for (int c = 0; c < g.stride; ++c) {
      if (!g.At(r, c).Read()) continue;
      if (c >= 1 && c <= g.columns) ++out.decodedData;
      for (size_t k = 0; k < 4; ++k) {
        const int d = (r - corners[k][0]) * (r - corners[k][0]) + (c - corners[k][1]) * (c - corners[k][1]);
        if (d < best[k]) {
          best[k] = d;
          out.cells[k] = {static_cast<int16_t>(r), static_cast<int16_t>(c)};
        }
      }
    }
  }
  return out;
}

float SignedRowHeight(const IntgPdfGrid& g) { return g.ctx->params->Mirrored() ? -g.rowHeight : g.rowHeight; }

// The point at (column, row) of the grid, from the read cell at `from`.
IntgPointF Extrapolate(const IntgPdfGrid& g, IntgPdfCellRef from, float column, float row, float h) {
  const IntgLineF& line = g.At(from.row, from.column).line;
  const IntgPointF u = TrackLineVector(line);
  const float k = h / kCodewordModules;
  const float dc = column - static_cast<float>(from.column), dr = row - static_cast<float>(from.row);
  return {line.start.x + dc * u.x - dr * u.y * k, line.start.y + dc * u.y + dr * u.x * k};
}

// The symbol's outline from the cells nearest its corners, into ctx's quad.
void GridToQuad(IntgPdfGrid& g) {
  const CornerCells corners = FindCornerCells(g);
  const bool compactStop = g.startSeen && [&] {
    for (int r = 0; r < g.rows; ++r) {
      if (g.At(r, g.stride - 1).Read()) return false;
    }
    return true;
  }();
  const float right = compactStop ? static_cast<float>(g.stride - 1) + 0.159f : static_cast<float>(g.stride) + 1.159f;
  const float h = SignedRowHeight(g);
  const auto rows = static_cast<float>(g.rows);
  const std::array<std::array<float, 2>, 4> targets{
      {{-1.1f, -1.5f}, {right, -1.5f}, {right, rows + 0.5f}, {-1.1f, rows + 0.5f}}};
  constexpr std::array<int, 4> kQuadCorner{0, 2, 3, 1};
  for (size_t k = 0; k < 4; ++k) {
    g.ctx->quad[kQuadCorner[k]] = Truncated(Extrapolate(g, corners.cells[k], targets[k][0], targets[k][1], h));
  }
}

// ---- Votes ----

int32_t DataCellValue(const IntgPdfGrid& g, int row, int column) {
  const int32_t c = g.At(row, column + 1).codeword;
  return c >= 0 ? c : kNoVote;
}

bool AddGridVotes(IntgPdfGrid& g) {
  GridVoteTable* table = Settings().voteTable;
  if (table == nullptr) return false;
  bool changed = false;
  for (int r = 0; r < g.rows; ++r) {
    for (int c = 1; c <= g.columns; ++c) {
      if (g.At(r, c).Read() && IntgVoteTableVote(*table, r, c - 1, g.At(r, c).codeword) == 1) changed = true;
    }
  }
  return changed;
}

// ---- The result ----

void Report(IntgPdfGrid& g, PassWork& work) {
  IntgDecodeContext& ctx = *g.ctx;
  GridToQuad(g);
  const Point centre = IntgAddFoundRegion(ctx, 0);
  const int n = g.rows * g.columns;
  std::reverse(g.codewords.begin(), g.codewords.begin() + n);
  if (g.codewords[kCompositeMarkerIndex] == pdf417::kLinkComposite) return;  // a composite's 2D part, read there
  const int dataWords = n - (2 << g.ecLevel);
  const std::span<int32_t> block(g.codewords.data(), static_cast<size_t>(dataWords));
  IntgPdfInterpretation got{kIntgPdfLengthBeyondData};
  if (block[0] <= dataWords) {
    if (block[0] == 0) block[0] = dataWords;
    got = IntgInterpretPdfDataBlock(block,
                                    std::span(work.text).subspan(kPrefixLength, work.text.size() - kPrefixLength - 1));
  }
  int32_t modifier = '0' + Settings()[IntgSetting::EciTransmission];
  int length = got.length;
  if (got.length < 0) {
    if (!Settings().Bit(IntgSetting::MisencodedReports, kMisencodedPdf417Bit)) return;
    std::copy(kMisencoded.begin(), kMisencoded.end(), work.text.begin() + kPrefixLength);
    length = static_cast<int>(kMisencoded.size());
    work.text[2] = static_cast<uint8_t>(modifier);
    modifier = got.length;
  } else {
    work.text[2] = static_cast<uint8_t>(modifier);
  }
  work.text[0] = ']';
  work.text[1] = kLetter;
  work.text[static_cast<size_t>(kPrefixLength + length)] = 0;
  const int flags = (got.readerInit ? 2 : 0) | (got.macro ? 4 : 0);
  IntgResult result;
  result.letter = kLetter;
  result.modifier = modifier;
  result.data = work.text.data();
  result.length = length + kPrefixLength;
  result.centreX = centre.x;
  result.centreY = centre.y + ctx.bandOffsetY;
  result.details =
      IntgResultDetails{kDetailsBytes,    0,        0,
                        g.quality,        flags,    kCodewordModules * g.columns + kPatternAndIndicatorModules,
                        g.rows,           g.stride, got.readerInit ? 1 : 0,
                        got.macro ? 1 : 0};
  if (GridVoteTable* table = Settings().voteTable; table != nullptr) IntgVoteTableRelease(*table);
  IntgSymbolCornersToResult(ctx, result, 0);
  IntgReportResult(ctx, result);
}

// ---- Undecodable grids ----

// ctx's quad side c0-c1 moved onto the row segment's start and (c2, c3) onto its end; false when they are parallel.
bool QuadAlongSegment(IntgDecodeContext& ctx, const IntgLineF& segment) {
  const CandidateQuad& q = ctx.quad;
  const IntgLineF side{{static_cast<float>(q[0].x), static_cast<float>(q[0].y)},
                       {static_cast<float>(q[1].x), static_cast<float>(q[1].y)}};
  const auto cross = IntgIntersectLinesF(segment, side);
  if (!cross) return false;
  const auto moved = [&](IntgPointF corner, IntgPointF to) {
    return Truncated(TrackPointSum(corner, TrackPointDifference(to, *cross)));
  };
  ctx.quad = {{moved(side.start, segment.start), moved(side.end, segment.start), moved(side.start, segment.end),
               moved(side.end, segment.end)}};
  return true;
}

void KeepBestUndecodable(IntgPdfGrid& g, int decodedData) {
  if (!Settings().Bit(IntgSetting::UndecodableReports, kUndecodablePdf417Bit) || g.placedCells <= g.bestPlaced) return;
  if (decodedData >= kLeastCellsForOutline) {
    GridToQuad(g);
  } else if (!QuadAlongSegment(*g.ctx, g.ctx->refined.cross)) {
    return;
  }
  g.bestQuad = g.ctx->quad;
  g.bestPlaced = g.placedCells;
}

void SeedVotes(IntgPdfGrid& g) {
  GridVoteTable* table = Settings().voteTable;
  const int32_t age = Settings()[IntgSetting::VoteAge];
  if (table == nullptr || age <= 0 || kSeedVotesTenths * g.placedCells < g.stride * g.rows) return;
  if (IntgVoteTableAllocSlot(*table, g.rows, g.columns, g.ecLevel, age + 1)) AddGridVotes(g);
}

// How many points of a kLattice x kLattice lattice from origin, down and along, lie outside the frame.
int LatticeOutside(const ImageDescriptor& image, IntgPointF origin, IntgPointF down, IntgPointF along) {
  const CandidateQuad frame{
      {Point{0, 0}, Point{0, image.height - 1}, Point{image.width - 1, 0}, Point{image.width - 1, image.height - 1}}};
  int outside = 0;
  for (int i = 0; i < kLattice; ++i) {
    for (int j = 0; j < kLattice; ++j) {
      const Point p = Truncated(TrackPointSum(origin, TrackPointSum(TrackPointScaled(down, static_cast<float>(i)),
                                                                    TrackPointScaled(along, static_cast<float>(j)))));
      const bool out = image.checkRows ? !IntgPointInQuad(p, frame) : (p.x <= 0 || p.x >= image.width - 1);
      if (out) ++outside;
    }
  }
  return outside;
}

// Whether so much of the symbol lies outside the frame that its check codewords cannot restore it: the outline is
// then added as a found region.
bool MostlyOutside(IntgPdfGrid& g) {
  const CornerCells corners = FindCornerCells(g);
  if (corners.decodedData < kLeastCellsForOutline) return false;
  const float h = SignedRowHeight(g);
  const auto last = static_cast<float>(g.rows - 1), right = static_cast<float>(g.columns + 1);
  const IntgPointF q0 = Extrapolate(g, corners.cells[0], 1, 0, h);
  const IntgPointF q1 = Extrapolate(g, corners.cells[1], right, 0, h);
  const IntgPointF q2 = Extrapolate(g, corners.cells[2], right, last, h);
  const IntgPointF q3 = Extrapolate(g, corners.cells[3], 1, last, h);
  // The lattice starts at the corner where reading starts and runs down and along the rows from it.
  const IntgPointF origin = g.startSeen ? q0 : q1;
  const IntgPointF down = TrackPointScaled(g.startSeen ? TrackPointDifference(q3, q0) : TrackPointDifference(q2, q1),
                                           1.0f / (kLattice - 1));
  const float towardsEnd = g.startSeen ? 1.0f : -1.0f;
  const IntgPointF along = TrackPointScaled(TrackPointSum(TrackPointDifference(q1, q0), TrackPointDifference(q2, q3)),
                                            towardsEnd / (2 * (kLattice - 1)));
  const int outside = LatticeOutside(g.ctx->image, origin, down, along);
  const int weighted = outside > kManyOutside   ? outside + kManyOutsideWeight
                       : outside > kSomeOutside ? outside + kSomeOutsideWeight
                                                : outside;
  // The points stand for percent of the codewords; the check codewords restore at most all but two of theirs.
  if (static_cast<int64_t>(g.rows) * g.columns * weighted <= 100 * ((2 << g.ecLevel) - 2)) return false;
  GridToQuad(g);
  IntgAddFoundRegion(*g.ctx, 0);
  return true;
}

// The grid was not built at this tilt: when the symbol reaches past the frame, its part in the frame is marked.
bool MarkPastFrame(IntgPdfGrid& g) {
  const IntgLineF& segment = g.ctx->refined.cross;
  const IntgPointF d = TrackLineVector(segment);
  const IntgPointF beyond = g.startSeen ? TrackPointSum(segment.end, d) : TrackPointDifference(segment.start, d);
  if (Inside(g.ctx->image, beyond) || !QuadAlongSegment(*g.ctx, segment)) return false;
  IntgGrowQuad(*g.ctx, kUndecodableGrowth);
  IntgAddFoundRegion(*g.ctx, 1);
  return true;
}

// ---- One tilt ----

bool PatternVerified(IntgScanTracker& t, bool startSeen) {
  const auto& expected = startSeen ? kStartPairSums : kStopPairSums;
  while (IntgTrackerNext(t)) {
    int32_t mismatch = 0;
    for (size_t i = 0; i < expected.size(); ++i) mismatch += std::abs(t.widthsOut[i] - expected[i]);
    if (mismatch <= kMostPatternMismatch) return true;
  }
  return false;
}

// The correction attempts in turn; true at the first that succeeds.
bool Correct(IntgPdfGrid& g, bool votes) {
  GridVoteTable* table = Settings().voteTable;
  try {
    if (IntgCorrectPdfFromCells(g)) return true;
    if (votes) {
      IntgVoteTableSetAge(*table, Settings()[IntgSetting::VoteAge] + 1);
      if (AddGridVotes(g) && IntgCorrectPdfFromVotes(g)) return true;
    }
    IntgSamplePdfGrid(g);
  } catch (const IntgPdfBudgetSpent&) {
  }
  if (IntgCorrectPdfFromCells(g)) return true;
  if (votes) {
    AddGridVotes(g);
    if (IntgCorrectPdfFromVotes(g)) return true;
  }
  try {
    if (IntgResamplePdfColumns(g) && IntgCorrectPdfFromCells(g)) return true;
  } catch (const IntgPdfBudgetSpent&) {
  }
  return false;
}

enum class TiltOutcome { NextTilt, Decoded, GaveUp, PastFrame };

TiltOutcome TryTilt(PassWork& work, IntgDecodeContext& ctx, float angle, bool& gridBuilt, bool& notified) {
  IntgPdfGrid& g = work.grid;
  if (IntgHostMayContinue() == kIntgHostStop) IntgAbandonDecode();
  if (IntgRefineCornersRotated(ctx, kCrossFraction, angle) != kBothEndsRefined) return TiltOutcome::NextTilt;
  IntgScanTracker& t = g.tracker;
  IntgSetRegionBox(t, ctx.refined.cross);
  if (!IntgTrackerStep(t, true) || !PatternVerified(t, g.startSeen)) return TiltOutcome::NextTilt;
  if (!IntgPdfBuildGrid(g)) return MarkPastFrame(g) ? TiltOutcome::PastFrame : TiltOutcome::NextTilt;
  gridBuilt = true;
  g.repairs.count = 0;
  g.weak.count = 0;
  g.readBudget = kReadBudget;
  if (!notified) {
    notified = true;
    if (IntgHostNotify(kNotifyGridFound) == kIntgHostStop) IntgAbandonDecode();
  }
  if (Settings()[IntgSetting::SwathSampler] == 0 && g.rowHeight * g.moduleWidth >= kTallRowPixels)
    t.samplerOverride = 0;
  try {
    IntgTrackPdfGrid(g);
  } catch (const IntgPdfBudgetSpent&) {
  }
  bool votes = false;
  GridVoteTable* table = Settings().voteTable;
  if (table != nullptr && Settings()[IntgSetting::VoteAge] > 0) {
    const GridVoteProbe probe{.rows = g.rows,
                              .cols = g.columns,
                              .key = g.ecLevel,
                              .percent = Settings()[IntgSetting::VoteMatchPercent],
                              .read = [&g](int32_t row, int32_t col) { return DataCellValue(g, row, col); }};
    votes = IntgVoteTableFindMatching(*table, probe);
  }
  if (Correct(g, votes)) {
    Report(g, work);
    return TiltOutcome::Decoded;
  }
  const CornerCells corners = FindCornerCells(g);
  KeepBestUndecodable(g, corners.decodedData);
  if (!votes) SeedVotes(g);
  return MostlyOutside(g) ? TiltOutcome::GaveUp : TiltOutcome::NextTilt;
}

}  // namespace

bool IntgDecodePdf417(IntgDecodeContext& ctx, bool startSeen) {
  if (IntgIsRegionDecoded(ctx, kRegionWindow)) return false;
  PassWork& work = Work();
  IntgPdfGrid& g = work.grid;
  g.ctx = &ctx;
  g.startSeen = startSeen;
  g.bestPlaced = -1;
  g.repairs.count = 0;
  g.weak.count = 0;
  ConfigureTracker(g, ctx);
  bool gridBuilt = false, notified = false;
  const auto finish = [&](bool answer) {
    if (notified && IntgHostNotify(kNotifyGridDone) == kIntgHostStop) IntgAbandonDecode();
    return answer;
  };
  for (const float angle : kTiltAngles) {
    switch (TryTilt(work, ctx, angle, gridBuilt, notified)) {
      case TiltOutcome::NextTilt:
        continue;
      case TiltOutcome::Decoded:
      case TiltOutcome::GaveUp:
        return finish(true);
      case TiltOutcome::PastFrame:
        return finish(false);
    }
  }
  if (g.bestPlaced != -1) {
    IntgAddUndecodable(ctx, {.letter = ctx.aimLetter, .modifier = ctx.aimModifier, .corners = g.bestQuad});
  }
  return finish(gridBuilt);
}

}  // namespace kestro
