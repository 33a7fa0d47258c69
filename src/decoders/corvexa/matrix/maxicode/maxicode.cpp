/*
 * Reads a MaxiCode from a point in its bull's eye and commits the result. CvxDecodeMaxiCode gets
 * the lattice from the finder, builds a grid on it, and checks the orientation modules before it
 * spends time on the codewords. ReadMessage corrects the primary words first, because the mode in
 * them decides where the other words lie and how they are protected. The grid, the frame's
 * fraction bits and ctx.result are shared by the steps, which therefore depend on their order.
 */
#include "decoders/corvexa/matrix/maxicode/maxicode.h"

#include <algorithm>
#include <cmath>

#include "decoders/corvexa/core/commit.h"
#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/lines/extraction.h"
#include "decoders/corvexa/matrix/maxicode/grid.h"
#include "decoders/corvexa/matrix/maxicode/message.h"
#include "decoders/corvexa/report/pqa.h"

namespace kestro {
namespace {

using namespace maxicode;

constexpr int kLastPrimaryRing = 11;

// Checks the 18 orientation modules again on the sampled grid, which follows the print more
// closely than the finder's straight lines. Two modules of each group lie one ring further out,
// hence the extra ring. A module outside the image matches neither colour and counts as an error.
bool OrientationHolds(CvxMaxiGrid& grid) {
  constexpr int kMostErrors = 3;
  grid.SampleUpTo(kOrientationRing + 1);
  int errors = 0;
  for (int i = 0; i < kCvxMaxiSides; ++i) {
    const Module first = kDirections[i] * kOrientationRing;
    const Module next = kDirections[(i + 1) % kCvxMaxiSides];
    for (int bit = 0; const Module module : {first, first + next, first + kDirections[i]}) {
      errors += grid.ClassOf(module) != static_cast<int>(kOrientationGroups[i] >> bit++ & 1);
    }
  }
  return errors <= kMostErrors;
}

// A word with a module outside the image becomes an erasure.
void CvxMaxiReadCodewords(const CvxMaxiGrid& grid, const Placement& placement, int first, int end,
                          CvxMaxiCodewords& words) {
  constexpr int kErasure = 1 << kWordBits;
  for (int index = first; index < end; ++index) {
    int word = 0;
    for (int bit = 0; bit < kWordBits; ++bit) {
      const int moduleClass = grid.ClassOf(placement[index][bit]);
      word |= moduleClass > 1 ? kErasure : moduleClass << bit;
    }
    // Other bits may have been set beside the erasure flag; the minimum brings such a word back to
    // exactly kErasure.
    words[index] = std::min(word, kErasure);
  }
}

bool CvxMaxiRsFourBlocks(CorvexaContext& ctx, std::span<int> words) {
  // These blocks lie one after another, not interleaved, and the first that fails ends the
  // attempt.
  for (int first = kPrimaryWords; first < kCodewords; first += kCvxMaxiOldBlockWords) {
    if (!CvxRsDecodeBlock(ctx, kGf64, words.subspan(first, kCvxMaxiOldBlockWords), kCvxMaxiOldBlockDataWords))
      return false;
  }
  return true;
}

bool CvxMaxiRsInterleaved(CorvexaContext& ctx, std::span<int> words, int dataWords) {
  // The check words are what the data leaves over. Of MaxiCode's 144 words 20 are primary, so 84
  // data words leave 40, or 20 for each of the two interleaved sets.
  const int checkWords = kCodewords - kPrimaryWords - dataWords;
  return std::ranges::all_of(std::array{kPrimaryWords, kPrimaryWords + 1}, [&](int first) {
    return CvxRsDecodeBinary(ctx, kGf64, words,
                             {.dataWords = dataWords / 2, .checkWords = checkWords / 2, .first = first, .stride = 2});
  });
}

// The outer rings are sampled only when the primary message holds.
std::optional<CvxMaxiMode> ReadMessage(CorvexaContext& ctx, CvxMaxiGrid& grid) {
  CvxMaxiCodewords words{};
  ctx.rs.safetyMargin = 100;
  grid.SampleUpTo(kLastPrimaryRing);
  CvxMaxiReadCodewords(grid, kPlacement, 0, kPrimaryWords, words);
  if (!CvxRsDecodeBlock(ctx, kGf64, std::span(words).first(kPrimaryWords), kPrimaryDataWords)) return std::nullopt;
  // The mode is taken after correction, as a single wrong module could otherwise change it.
  const auto mode = CvxMaxiMode::Of(words);
  if (!mode) return std::nullopt;

  grid.SampleUpTo(CvxMaxiGrid::kLastRing);
  CvxMaxiReadCodewords(grid, mode->IsOld() ? kOldPlacement : kPlacement, kPrimaryWords, kCodewords, words);
  const bool corrected =
      mode->IsOld() ? CvxMaxiRsFourBlocks(ctx, words) : CvxMaxiRsInterleaved(ctx, words, mode->SecondaryDataWords());
  if (!corrected) return std::nullopt;
  CvxMaxiDecodeMessage(words, *mode, ctx.result);
  return mode;
}

// From the two dark and two light rings on either side of the bull's eye's centre.
void GradeGrowth(CorvexaContext& ctx, const CvxMaxiGrid& grid, Module end, const char* label) {
  constexpr int kRings = 4;
  const CvxFrameGuard frame(ctx.frame);
  ctx.frame.thresholds = CvxThresholds::Mean;
  CvxLineClassEdges(ctx, grid.PositionOf(end * -1), grid.PositionOf(end));
  const EdgeList& edges = ctx.line.edges;
  // Element i lies between edges i and i + 1, so the one before the first edge at or past the
  // centre holds the centre.
  const int centre =
      static_cast<int>(std::ranges::lower_bound(edges.positions, CvxPointToLinePos(ctx, grid.PositionOf({}))) -
                       edges.positions.begin()) -
      1;
  // Four whole elements are needed on either side, and the last one also needs its closing edge.
  if (centre < kRings || centre + kRings + 1 >= edges.Count()) return;

  std::array<int, 2> widths{};  // light, dark
  for (int element = centre - kRings; element <= centre + kRings; ++element) {
    if (element != centre) widths[element % 2] += edges.Width(element);
  }
  // The difference as a percentage of the mean width: dark 44 and light 36 give 1600 / 80 = 20.
  // Equal widths give 0.
  if (const auto growth = CvxPqaRatio(200 * (widths[1] - widths[0]), widths[0] + widths[1]))
    CvxPqaPrintGrowth(ctx, *growth, label);
}

void Report(CorvexaContext& ctx, const CvxMaxiGrid& grid, CvxMaxiMode mode) {
  constexpr Module kRightOfFinder{10, 0};  // five modules from the centre
  constexpr Module kBelowFinder{0, 6};
  if (!CvxPqaBegin(ctx)) return;
  ctx.result.report.Put("MAXICODE:");
  if (CvxPqaIsFull(ctx)) {
    ctx.result.report.Printf(" Mode %d\r\n", mode.number);
    const double length = std::sqrt(CvxDistSq(grid.PositionOf(kRightOfFinder * -1), grid.PositionOf(kRightOfFinder)));
    // Module x counts half modules, so the ends at -10 and 10 are ten modules apart, the same
    // number as x.
    CvxPqaXDimensionOf(ctx, static_cast<int>(length), kRightOfFinder.x, ctx.frame.fractionBits);
  } else {
    CvxPqaFailGrade(ctx);
  }
  CvxPqaSafetyMargin(ctx, ctx.rs.safetyMargin);
  GradeGrowth(ctx, grid, kRightOfFinder, "Horizontal");
  GradeGrowth(ctx, grid, kBelowFinder, "Vertical");
  CvxPqaEnd(ctx);
}

}  // namespace

void CvxDecodeMaxiCode(CorvexaContext& ctx, CvxPoint centre) {
  if (!CvxSymbologyEnabled(ctx, cvx_class::kMaxiCode) || !ctx.menu.On(MenuTag::MaxiCodeOn)) return;
  const int finderBits = std::min(ctx.line.centringPrecision, 2);
  // The grid works on finer fractions than the finder: a precision of 3 gives 2 and 4 bits, one of
  // 1 gives 1 and 2. The finder adds the difference to its answer.
  const int gridBits = std::min(ctx.line.centringPrecision + 1, 4);
  const CvxFrameGuard frame(ctx.frame);
  ctx.frame.fractionBits = finderBits;
  const auto lattice = CvxMaxiFindLattice(ctx, centre << finderBits, gridBits - finderBits);
  if (!lattice) return;

  ctx.frame.fractionBits = gridBits;
  // A report needs the adaptive walk, because it asks for positions inside the sixth ring.
  CvxMaxiGrid grid(ctx, *lattice, ctx.menu[MenuTag::Vigour] >= kCvxFullVigour || ctx.menu.On(MenuTag::QualityReport));
  if (!OrientationHolds(grid)) return;
  ctx.search.stop = true;  // it is a MaxiCode, whether or not it reads
  const auto mode = ReadMessage(ctx, grid);
  if (!mode) return;
  if (!ctx.menu.Allows(ctx.result.Length(), MenuTag::MaxiCodeMin, MenuTag::MaxiCodeMax)) {
    // ReadMessage has already marked the result as read, so a length that the menu forbids must
    // undo that.
    ctx.result.state = CvxState::Nothing;
    return;
  }

  std::ranges::transform(kCorners, ctx.outline.corners.begin(), [&](Module corner) { return grid.PositionOf(corner); });
  // The corners carry the grid's fraction bits, and the scale tells the outline so.
  ctx.outline.scale = gridBits;
  ctx.outline.modules = kColumns;
  ctx.result.menuFlag = false;
  Report(ctx, grid, *mode);
  CvxCommitResult(ctx);
}

}  // namespace kestro
