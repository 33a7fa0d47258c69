/*
 * Makes a quick linear read near the aim point: a survey picks the busiest place, the bar
 * direction is taken there, and up to five parallel lines across the bars are decoded. The steps
 * meet in the context: ReadLine fills ctx.line, CvxProbeDecode follows, and ReadAcrossBars looks
 * at ctx.result to decide whether another line is worth sampling. The frame and the result are
 * reset before the first check that can end the probe.
 */
#include "decoders/corvexa/probe/aim_probe.h"

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/geometry/bounds.h"
#include "decoders/corvexa/linear/scan.h"
#include "decoders/corvexa/lines/sampling.h"
#include "decoders/corvexa/shapes/contour.h"
#include "decoders/corvexa/twod/oriented_line.h"
#include "imaging/bars/quiet_zone_watch.h"

namespace kestro {
namespace {

// How far bars keep coming on the way from the point to the border.
CvxPoint EndOfBars(const CorvexaContext& ctx, CvxPoint point, CvxPoint direction) {
  const auto greyAt = [&](CvxPoint p) { return ctx.View().AtClamped(p.x, p.y); };
  bars::LineStepper stepper(point, CvxClipLineToImage(ctx, point + direction, point));
  bars::QuietZoneWatch watch(greyAt(point));
  for (int step = 0; step < stepper.Steps() && !watch.InQuietZone(); ++step) watch.Follow(greyAt(stepper.Step()));
  return stepper.Position();
}

// The old edges go even when the line gave no samples, so that the decoder does not meet those of
// the line before.
void ReadLine(CorvexaContext& ctx, CvxPoint from, CvxPoint to) {
  CvxLineState& line = ctx.line;
  CvxSampleLinePixels(ctx, CvxClipLineToImage(ctx, from, to), CvxClipLineToImage(ctx, to, from));
  line.edges.Clear();
  if (line.samples.count > 0) {
    const auto edges = ctx.aimProbe.edgeFinder.Find(line.samples.Grey(), ctx.image.darkOnLight);
    line.edges.positions.assign(edges.begin(), edges.end());
  }
  CvxProbeDecode(ctx);
}

bool NeedsMoreLines(const MxResult& result) {
  using enum CvxState;
  return result.Is(ReadAgain) || result.Is(DataBarLimitedInView) || result.Is(DataBarRowInView);
}

void ReadAcrossBars(CorvexaContext& ctx, CvxPoint point, CvxPoint across) {
  // Makes the line run from left to right whichever way the orientation came out: (-4000, 900)
  // becomes (4000, -900).
  if (across.x < 0) across = -across;
  const CvxPoint from = EndOfBars(ctx, point, -across);
  const CvxPoint to = EndOfBars(ctx, point, across);
  constexpr int kLaneShift = 9;  // of a vector about 4096 long: lanes about 8 pixels apart
  const CvxPoint spacing = CvxPointPerp(across) >> kLaneShift;
  // The middle lane goes first, then its neighbours outwards, to about 16 pixels on either side.
  for (const int lane : {0, 1, -1, 2, -2}) {
    ReadLine(ctx, from + spacing * lane, to + spacing * lane);
    if (!NeedsMoreLines(ctx.result)) return;
  }
}

}  // namespace

void CvxAimProbe(CorvexaContext& ctx, CvxProbeRequest::Kind kind) {
  constexpr int kAimMargin = 35;  // pixels
  const CvxRestore running(ctx.perImage.fastRead, true);
  ctx.frame = {};
  CvxSetClasses(ctx);
  ctx.result.state = CvxState::Nothing;
  if (!CvxInImageMargin(ctx, ctx.aim, kAimMargin)) return;

  CvxAimProbeState& probe = ctx.aimProbe;
  const bars::Survey survey = probe.survey.SurveyAround(ctx.View(), ctx.aim);
  // Stored before the return below, because a Measure request ends there. A survey without a
  // change keeps the earlier one.
  probe.measures = {survey.activity, survey.change.value_or(probe.measures.change)};
  if (kind == CvxProbeRequest::Kind::Measure || survey.busiest.IsQuiet()) return;

  const auto across = CvxBarOrientation(ctx, survey.busiest.position);
  if (!across || !ctx.enables.UsuallyEnabled(ctx.menu, cvx_class::kAimLine)) return;
  ctx.perImage.aimLineRead = true;
  ReadAcrossBars(ctx, survey.busiest.position, *across);
}

}  // namespace kestro
