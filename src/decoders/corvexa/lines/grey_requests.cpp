/*
 * Takes in a row of grey values, converts it and hands the result to CvxDecode. A request first
 * passes AcceptLine, which makes the row current in ctx.line; a refused row is not decoded.
 * Engines for 2D symbols get one conversion, line-only engines up to four variants until one reads
 * something. Blurred rows go through element records instead of edges, and CvxRecordPosToPoint
 * leads from such a record back to the image.
 */
#include "decoders/corvexa/lines/grey_requests.h"

#include <algorithm>
#include <atomic>
#include <ranges>

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/core/requests.h"
#include "decoders/corvexa/lines/conditioning.h"
#include "decoders/corvexa/lines/envelopes.h"
#include "decoders/corvexa/lines/sampling.h"

namespace kestro {
namespace {

// Shared by all engines; it only decides the order of their attempts.
std::atomic<CvxLineVariant> lastGoodVariant{CvxLineVariant::Cautious};

// By the variant that read last.
constexpr auto kAttemptOrders = [] {
  using enum CvxLineVariant;
  // Each row holds all four variants, so a stale hint costs time but loses no attempt. The row is
  // picked by the enumerator's value.
  return std::array{
      std::array{Cautious, Keen, Halved, Quartered},
      std::array{Keen, Cautious, Halved, Quartered},
      std::array{Halved, Quartered, Cautious, Keen},
      std::array{Quartered, Halved, Cautious, Keen},
  };
}();
static_assert(std::ranges::all_of(std::views::iota(size_t{0}, kAttemptOrders.size()),
                                  [](size_t last) { return static_cast<size_t>(kAttemptOrders[last][0]) == last; }),
              "each order begins with the variant that read last");

// Makes the line the current one, unless it is too short to hold a symbol or too long for the buffers.
bool AcceptLine(CvxLineState& state, const CvxLineSamples& line) {
  constexpr int kFewestSamples = 8;
  // Cleared before the checks, so that a refused line does not leave the edges of the one before
  // it. The capacity check keeps CvxProfileBuffers::First within its rows.
  state.edges.Clear();
  if (line.count < kFewestSamples || line.count > state.Capacity()) return false;
  state.samples = line;
  return true;
}

// Lines that repeat a read keep the thresholds that made it.
void FindTunedEdges(CorvexaContext& ctx, const CvxProfile& profile) {
  CvxLineState& line = ctx.line;
  if (ctx.linesToKeepEdgeParams != 0) {
    --ctx.linesToKeepEdgeParams;
  } else {
    line.edgeParams = CvxTuneEdgeParams(profile);
  }
  CvxProfileToEdges(profile, line.edgeParams, line.samples.darkOnLight, line.edges);
  if (line.referencePoint) line.referencePosition = CvxPointToLinePos(ctx, *line.referencePoint);
}

void FindImageLineEdges(CorvexaContext& ctx) {
  CvxLineState& line = ctx.line;
  const CvxProfile profile = line.profile.First(line.samples.count);
  // The clipping must come before the envelopes, which are derived from these values; a glare
  // would otherwise raise the white expected around it.
  std::ranges::transform(line.samples.Grey(), profile.values.begin(),
                         [clip = ctx.image.whiteClip](int grey) { return std::min(grey, clip); });
  if (line.hullEnvelopes) {
    CvxProfileEnvelopes(profile, line.hullPoints);
  } else {
    CvxRunningEnvelopes(profile, ctx.image.whiteMax);
  }
  FindTunedEdges(ctx, profile);
}

void TryVariants(CorvexaContext& ctx, int lineMode) {
  CvxLineConditioner conditioner(ctx.line, lineMode);
  for (const CvxLineVariant variant : kAttemptOrders[static_cast<size_t>(lastGoodVariant.load())]) {
    // Relies on the enumerators' order, in which Halved and Quartered come after Cautious and
    // Keen.
    if (variant >= CvxLineVariant::Halved) ctx.linesToKeepEdgeParams = 1;
    conditioner.FindEdges(variant);
    CvxDecode(ctx, ctx.line.edges);
    // Any state but Nothing ends the attempts, and the variant is remembered for the next line.
    // When all four fail, the hint stays as it was.
    if (ctx.result.state != CvxState::Nothing) {
      lastGoodVariant = variant;
      return;
    }
  }
}

}  // namespace

void CvxGreyLineRequest(CorvexaContext& ctx, const CvxLineSamples& line) {
  CvxGreyLineModeRequest(ctx, {.line = line});
}

void CvxGreyLineModeRequest(CorvexaContext& ctx, const CvxModeLineSamples& request) {
  if (!AcceptLine(ctx.line, request.line)) return;
  // The line mode matters to line-only engines alone; the path for 2D symbols ignores it.
  if (!ctx.Is2D()) return TryVariants(ctx, request.lineMode);
  FindImageLineEdges(ctx);
  CvxDecode(ctx, ctx.line.edges);
}

void CvxDirectLineRequest(CorvexaContext& ctx, const CvxLineSamples& line) {
  if (!AcceptLine(ctx.line, line)) return;
  // This works on ctx.line.samples, so the line has to be accepted first. Its values and envelopes
  // are already in the profile buffers and are not loaded here.
  CvxLineSamplesToEdges(ctx);
  CvxDecode(ctx, ctx.line.edges);
}

void CvxEdgeRecordRequest(CorvexaContext& ctx, const CvxBlurredLineSamples& request) {
  CvxLineState& line = ctx.line;
  if (!AcceptLine(line, request.line)) return;
  const CvxProfile profile = CvxLoadFineProfile(line);
  // The envelopes come before the records, and the records before the width estimate, as each is
  // computed from the one before.
  CvxEnvelopesAndDiffs(profile);
  CvxElementRecords& elements = line.elements;
  CvxProfileEdgeRecords(profile, elements.records);
  if (!line.readByElements) {  // otherwise the symbol just read has given a better estimate
    elements.narrowWidth = CvxNarrowWidthEstimate(elements.records);
    elements.narrowModules = elements.narrowConfidence = 1;
  }
  CvxDecode(ctx, elements);
}

int CvxLineSamplesToEdges(CorvexaContext& ctx) {
  CvxLineState& line = ctx.line;
  // The line passed is the state's own, so accepting it only clears the edges and checks the
  // length.
  if (AcceptLine(line, line.samples)) FindTunedEdges(ctx, line.profile.First(line.samples.count));
  return line.edges.Count();
}

void CvxGreyLineEdges(CorvexaContext& ctx, const CvxLineSamples& line) {
  if (!AcceptLine(ctx.line, line)) return;
  if (ctx.Is2D()) return FindImageLineEdges(ctx);
  CvxConditionedEdges(ctx.line, 1, 0);
}

CvxPoint CvxRecordPosToPoint(const CorvexaContext& ctx, int record) {
  const CvxLineState& line = ctx.line;
  const std::vector<CvxElementRecord>& records = line.elements.records;
  if (records.empty()) return line.elementsStart;
  // A record number outside the list is taken as the nearest one in it.
  const int position = records[std::clamp(record, 0, static_cast<int>(records.size()) - 1)].position;
  // The last record closes at the end of the line, so its position stands for the whole length:
  // 400 out of 1600 is a quarter of the way from start to end.
  return CvxPointLerp(line.elementsStart, line.elementsEnd, position, records.back().position);
}

}  // namespace kestro
