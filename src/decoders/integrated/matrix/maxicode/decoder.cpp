// The MaxiCode decoder's outline: measure the bull's-eye once, then for each sampler in turn read the primary
// message, check that its mode is enabled, read the secondary message as the settings ask, and report.
#include <cmath>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/entries.h"
#include "decoders/integrated/core/session/quad.h"
#include "decoders/integrated/core/session/report.h"
#include "decoders/integrated/core/session/request.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/matrix/maxicode/context.h"
#include "decoders/integrated/matrix/maxicode/maxicode.h"
#include "decoders/integrated/matrix/maxicode/samplers.h"

namespace kestro {
namespace {

constexpr int kNotifyMeasured = 11;
constexpr int kNotifySampled = 12;
constexpr uint8_t kLetter = 'U';
constexpr int kDetailsSize = 16;

// What the settings word says of the secondary message.
enum class SecondaryPolicy { PrimaryOnly = 0, Always = 1, CarrierOnly = 2 };

// Any word other than 0 and 2, negative ones included, counts as Always.
SecondaryPolicy PolicyOf(int32_t word) {
  if (word == 0) return SecondaryPolicy::PrimaryOnly;
  if (word == 2) return SecondaryPolicy::CarrierOnly;
  return SecondaryPolicy::Always;
}

bool HasCarrierMessage(int mode) { return mode == 0 || mode == 2 || mode == 3; }

// result.data points into work.text and is not a copy, so the text has to stay in place for as
// long as the result is read.
void Report(IntgMaxiCodeWork& work, bool secondary) {
  IntgDecodeContext& ctx = *work.decodeContext;
  IntgResult& result = work.result;
  result = {};
  result.letter = kLetter;
  result.modifier = work.text[2];
  result.data = work.text.data();
  result.length = work.length;
  const Point centre = IntgQuadCentre(ctx);
  result.centreX = centre.x;
  result.centreY = centre.y;
  result.details = IntgResultDetails({kDetailsSize, secondary ? 1 : 0, work.primaryQuality, work.secondaryQuality});
  IntgSymbolCornersToResult(ctx, result, 0);
  IntgReportResult(ctx, result);
}

void Poll(int code) {
  if (IntgHostNotify(code) == kIntgHostStop) IntgAbandonDecode();
}

}  // namespace

// The primary words come first because codeword 0 holds the mode, and the mode decides what
// follows: whether to go on, which placement to read and whether there is a carrier message. With
// a null decodeContext each mode counts as enabled and the report is skipped, but the answer is
// still Reported.
IntgMcOutcome IntgMaxiCodeDecodeSamples(IntgMaxiCodeWork& work) {
  IntgMaxiCodeCodewords(work, maxicode::kPlacement, 0, maxicode::kPrimaryWords);
  if (!IntgMaxiCodeCorrectPrimary(work)) return IntgMcOutcome::NextSampler;
  IntgDecodeContext* ctx = work.decodeContext;
  if (ctx != nullptr) IntgAddFoundRegion(*ctx, 0);
  work.mode = static_cast<int>(maxicode::kModeField.Of(static_cast<uint64_t>(work.codewords[0])));
  const int32_t enabled = ctx != nullptr ? ctx->params->maxiCodeOptions : ~0;
  // Bit n enables mode n: an options word of 0x14 lets through modes 2 and 4 alone.
  if (((enabled >> work.mode) & 1) == 0) return IntgMcOutcome::Stop;

  const SecondaryPolicy policy = PolicyOf(IntgEngineSettings()[IntgSetting::MaxiCodeSecondaryMessage]);
  const bool carrier = HasCarrierMessage(work.mode);
  if (policy != SecondaryPolicy::Always && !carrier) return IntgMcOutcome::NextSampler;
  if (policy == SecondaryPolicy::PrimaryOnly) {
    // The secondary words are not corrected on this path, so their quality is set to 0 for the
    // report.
    work.secondaryQuality = 0;
    if (!IntgMaxiCodeMessage(work, false)) return IntgMcOutcome::Stop;
    if (ctx != nullptr) Report(work, false);
    return IntgMcOutcome::Reported;
  }
  const bool old = work.mode <= 1;
  IntgMaxiCodeCodewords(work, old ? maxicode::kOldPlacement : maxicode::kPlacement, maxicode::kPrimaryWords,
                        maxicode::kCodewords - maxicode::kPrimaryWords);
  // Mode 1 and modes above 6 fail here without a correction attempt, as the earlier tests cut the
  // expression short.
  const bool corrected = work.mode != 1 && work.mode <= 6 && IntgMaxiCodeSecondary(work);
  if (!corrected) {
    // Under CarrierOnly just modes 0, 2 and 3 get this far, and a failed correction gives the next
    // sampler a try. Under Always the same failure in these modes ends the search.
    if (policy == SecondaryPolicy::CarrierOnly) return IntgMcOutcome::NextSampler;
    // A mode without a carrier message has nothing to report without its secondary message.
    return carrier ? IntgMcOutcome::Stop : IntgMcOutcome::NextSampler;
  }
  if (!IntgMaxiCodeMessage(work, true)) return IntgMcOutcome::Stop;
  if (ctx != nullptr) Report(work, true);
  return IntgMcOutcome::Reported;
}

int IntgDecodeMaxiCode(IntgDecodeContext& ctx, int32_t column, int32_t row, int32_t span) {
  static IntgMaxiCodeWork work;
  // work is static, so the text that a result points at outlives this call. Clearing it drops the
  // previous symbol's state and has to come before the context is set.
  work = {};
  work.decodeContext = &ctx;
  if (!IntgMaxiCodeLocate(work, column, row, span)) return 0;
  Poll(kNotifyMeasured);
  IntgMcOutcome outcome = IntgMcOutcome::NextSampler;
  // The grid sampler gets its turn only when the lattice samples could not be taken or answered
  // NextSampler; Reported and Stop both end the loop.
  for (const IntgMcSampler sampler : {IntgMcSampler::Lattice, IntgMcSampler::Grid}) {
    if (!IntgMaxiCodeSample(work, sampler)) continue;
    outcome = IntgMaxiCodeDecodeSamples(work);
    if (outcome != IntgMcOutcome::NextSampler) break;
  }
  Poll(kNotifySampled);
  return outcome == IntgMcOutcome::Reported ? 1 : 0;
}

void IntgInstallMaxiCode() {
  // The entry has no answer to give, so the count of reported symbols is dropped here.
  IntgEntries().decodeMaxiCode = [](IntgDecodeContext& ctx, int32_t column, int32_t row, int32_t span) {
    IntgDecodeMaxiCode(ctx, column, row, span);
  };
}

}  // namespace kestro
