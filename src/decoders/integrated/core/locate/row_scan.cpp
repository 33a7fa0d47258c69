#include "decoders/integrated/core/locate/row_scan.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "decoders/integrated/core/image/image.h"
#include "decoders/integrated/core/locate/bullseye.h"
#include "decoders/integrated/core/locate/qr_finder.h"
#include "decoders/integrated/core/math/profiles.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/entries.h"

namespace kestro {
namespace {

constexpr int kRowsPerRun = 15;
constexpr int kGroupSize = 5;     // the row gradients come in groups of five values
constexpr int kGradientLead = 2;  // a wide gradient value at index i is centred on column x + i + 2
// The pixels right of the last gradient value that the row gradients read.
constexpr int kWideReach = 4;
constexpr int kSharpenedReach = 7;
constexpr int kEndMark = 1000;  // above any gradient but the sharpened one
constexpr int kEnvelopeShiftUpper = 8;
constexpr int kEnvelopeShiftLower = 10;
constexpr int kEnvelopeContrastEighths = 1;

enum class PlanIndex { Near = 0, Middle = 1, Whole = 2, Done = 3 };

// Rows come base, base + step, base - step, base + 2 step, ... while the distance stays below offsetLimit.
struct RowPlan {
  int32_t baseRow = 0;
  int32_t offset = 0;
  int32_t startColumn = 0;
  int32_t groups = 0;  // the row has 5 groups samples
  int32_t offsetLimit = 0;
  int32_t step = 0;
};

struct RowScanState {
  std::vector<int32_t> profile;
  std::vector<int32_t> lower;
  std::vector<int32_t> upper;
  std::vector<int32_t> edges;
  std::vector<int32_t> narrow;
  std::vector<int32_t> sharp;
  int32_t rows = 0;
  std::array<RowPlan, 3> plans{};
  int plan = 0;
  int sign = 1;
};

RowScanState state;

bool FullPlans(const IntgSettings& settings) {
  return settings[IntgSetting::NarrowScanPlans] != 0 || settings[IntgSetting::FullScanPlans] != 0;
}

void BuildPlans(const ImageDescriptor& image, const IntgSettings& settings) {
  const int32_t w = image.width;
  const int32_t h = image.height;
  const int32_t g = (w - 4) / kGroupSize;
  if (FullPlans(settings)) {
    state.plans[0] = {image.centreY + 3, 0, image.centreX - (w >> 3), g >> 2, h >> 3, 9};
    state.plans[1] = {image.centreY + 6, 0, image.centreX - (w >> 2), g >> 1, h >> 2, 9};
    state.plans[2] = {image.centreY, 0, 4, g - 2, h >> 1, 9};
  } else {
    const int32_t step = settings[IntgSetting::RowScanEnvelope] != 0 ? 3 : 6;
    state.plans[2] = {image.centreY, 0, 4, g - 2, h >> 1, step};
  }
  state.plan = 0;
  state.sign = 1;
}

// The part of a plan's row that lies inside the image, every pixel that the row gradients read included.
struct RowSpan {
  int32_t x = 0;
  int groups = 0;
};

RowSpan ClipRow(const ImageDescriptor& image, const RowPlan& plan, int reach) {
  const int32_t x = std::max(plan.startColumn, 0);
  const int32_t room = image.width - x - reach;  // the pixels a gradient value may start on
  return {x, std::clamp(std::min(plan.groups, room / kGroupSize), 0, plan.groups)};
}

IntgRowFinders ListFinders(const IntgDecodeParams& params) {
  return {.qr = params.qrOptions > 0,
          .hanXin = params.hanXinOptions > 0,
          .maxiCode = params.maxiCodeOptions > 0,
          .aztec = params.aztecOptions > 0};
}

void ScanGradientRow(IntgDecodeContext& ctx, int32_t row, RowSpan span) {
  const int n = kGroupSize * span.groups;
  IntgRowGradientWide(ctx.image, span.x, row, span.groups, std::span(state.profile).first(n));
  const int count = IntgFindProfileEdges(state.profile.data(), state.edges.data(), span.x, n, IntgEdgeMode::Normal);
  IntgRowFinderDispatch(row, std::span(state.edges).first(count), ctx, ListFinders(*ctx.params));
}

// Three lists of one row: between the grey envelopes, and from the narrow and the sharpened gradients. The further
// two go only to the finders that their settings word asks for.
void ScanEnvelopeRow(IntgDecodeContext& ctx, int32_t row, RowSpan span) {
  const int n = kGroupSize * span.groups;
  const IntgSettings& settings = IntgEngineSettings();
  IntgReadRow(ctx.image, span.x, row, std::span(state.profile).first(n));
  IntgProfileEnvelopes(state.profile.data(), n, state.lower.data(), state.upper.data(), kEnvelopeShiftUpper,
                       kEnvelopeShiftLower);
  int count = IntgProfileToEdges(state.edges.data(), state.profile.data(), n, state.lower.data(), state.upper.data(),
                                 kEnvelopeContrastEighths, span.x - kGradientLead);
  const IntgRowFinders all = ListFinders(*ctx.params);
  IntgRowFinderDispatch(row, std::span(state.edges).first(count), ctx, all);

  const IntgRowFinders further{.qr = all.qr && settings.On(IntgSetting::QrFurtherRows),
                               .hanXin = false,
                               .maxiCode = all.maxiCode && settings.On(IntgSetting::MaxiCodeFurtherRows),
                               .aztec = all.aztec && settings.On(IntgSetting::AztecFurtherRows)};
  if (!further.qr && !further.maxiCode && !further.aztec) return;  // no finder would see the further lists
  const size_t sharpened = static_cast<size_t>(n) + 2;
  IntgRowGradientSharpened(ctx.image, span.x, row, span.groups, std::span(state.narrow).first(sharpened),
                           std::span(state.sharp).first(sharpened));
  count = IntgFindProfileEdges(state.narrow.data(), state.edges.data(), span.x, n, IntgEdgeMode::Normal);
  IntgRowFinderDispatch(row, std::span(state.edges).first(count), ctx, further);
  count = IntgFindProfileEdges(state.sharp.data(), state.edges.data(), span.x, n, IntgEdgeMode::Sharpened);
  IntgRowFinderDispatch(row, std::span(state.edges).first(count), ctx, further);
}

void ScanRow(IntgDecodeContext& ctx, int32_t row, const RowPlan& plan) {
  const bool envelopes = IntgEngineSettings().On(IntgSetting::RowScanEnvelope) != 0;
  const RowSpan span = ClipRow(ctx.image, plan, envelopes ? kSharpenedReach : kWideReach);
  if (span.groups <= 0) return;
  if (envelopes) {
    ScanEnvelopeRow(ctx, row, span);
  } else {
    ScanGradientRow(ctx, row, span);
  }
}

void Advance(RowPlan& plan) {
  if (plan.offset == 0) {
    plan.offset = plan.step;
    return;
  }
  if (state.sign < 0) plan.offset += plan.step;
  state.sign = -state.sign;
}

// The least gradient of an edge by mode, as set and with low-contrast thresholds.
struct EdgeThresholds {
  int normal;
  int lowContrast;
};
constexpr std::array<EdgeThresholds, 3> kEdgeThresholds{{{60, 40}, {120, 80}, {30, 20}}};  // by IntgEdgeMode
static_assert(static_cast<int>(IntgEdgeMode::Normal) == 0 && static_cast<int>(IntgEdgeMode::Sharpened) == 1 &&
              static_cast<int>(IntgEdgeMode::SmallRings) == 2);

int EdgeThreshold(IntgEdgeMode mode, bool lowContrast) {
  const auto row = static_cast<size_t>(mode);
  const EdgeThresholds& t = kEdgeThresholds[row < kEdgeThresholds.size() ? row : 0];
  return lowContrast ? t.lowContrast : t.normal;
}

}  // namespace

const SubEngineTable kIntgHorizontalScanSubEngine{IntgRowScanInit, IntgRowScanRun, IntgRowScanDestroy};

int IntgFindProfileEdges(int32_t* gradient, int32_t* out, int32_t x, int n, IntgEdgeMode mode) {
  if (n <= 0) return 0;
  gradient[n] = kEndMark;
  const int threshold = EdgeThreshold(mode, IntgEngineSettings().On(IntgSetting::LowContrastThresholds));
  int count = 0;
  for (int i = 1; i < n; ++i) {
    const int32_t g = gradient[i];
    if (std::abs(g) <= threshold) continue;
    if (g == kEndMark || gradient[i + 1] == kEndMark) break;
    if (g > 0 && g >= gradient[i + 1] && g > gradient[i - 1]) out[count++] = -(x + i);
    if (g < 0 && g <= gradient[i + 1] && g < gradient[i - 1]) out[count++] = x + i;
  }
  return count;
}

void IntgRowFinderDispatch(int32_t row, std::span<int32_t> edges, IntgDecodeContext& ctx, IntgRowFinders finders) {
  if (finders.qr) IntgFindQrFinderCandidates(row, edges, ctx);
  if (finders.maxiCode) IntgFindMaxiBullseyeRow(row, edges, ctx);
  const IntgDecoderEntries& entries = IntgEntries();
  if (finders.aztec && entries.decodeAztecCandidates != nullptr) entries.decodeAztecCandidates(row, edges, ctx);
  if (finders.hanXin && entries.decodeHanXinCandidates != nullptr) entries.decodeHanXinCandidates(row, edges, ctx);
}

namespace {

// Wide enough for a row and for the bull's-eye check down a column.
size_t BufferLength(int32_t width, int32_t height) {
  return static_cast<size_t>(std::max({width, height, kIntgBullseyeLongestColumn}) + kSharpenedReach + 4);
}

}  // namespace

void IntgRowScanReserve(int32_t width, int32_t height) {
  for (auto* buffer : {&state.profile, &state.lower, &state.upper, &state.edges, &state.narrow, &state.sharp}) {
    buffer->reserve(BufferLength(width, height));
  }
}

bool IntgRowScanInit(IntgDecodeParams& request) {
  IntgRowScanDestroy(request);
  const ImageDescriptor image = IntgGetImageDescriptor();
  const size_t length = BufferLength(image.width, image.height);
  try {
    for (auto* buffer : {&state.profile, &state.lower, &state.upper, &state.edges, &state.narrow, &state.sharp}) {
      buffer->assign(length, 0);
    }
  } catch (const std::bad_alloc&) {
    return false;  // the session ends the decode and calls destroy
  }
  state.rows = image.height;
  BuildPlans(image, IntgEngineSettings());
  return true;
}

bool IntgRowScanRun(IntgDecodeContext& ctx) {
  if (state.plan > static_cast<int>(PlanIndex::Whole)) return false;
  const IntgSettings& settings = IntgEngineSettings();
  if (settings[IntgSetting::FullScanPlans] == 1 || settings[IntgSetting::NarrowScanPlans] == 0) {
    state.plan = static_cast<int>(PlanIndex::Whole);
  }
  for (int i = 0; i < kRowsPerRun; ++i) {
    if (IntgHostMayContinue() == kIntgHostStop) return true;
    if (state.plans[state.plan].offset >= state.plans[state.plan].offsetLimit) {
      if (++state.plan == static_cast<int>(PlanIndex::Done)) return true;
      state.sign = 1;
    }
    RowPlan& plan = state.plans[state.plan];
    const int32_t row = plan.baseRow + plan.offset * state.sign;
    if (row >= 0 && row < state.rows && plan.groups > 0) ScanRow(ctx, row, plan);
    Advance(plan);
  }
  return true;
}

// A fresh state that keeps the buffers' memory: a decode of a frame no larger than the last allocates nothing, and
// init fills every buffer again.
void IntgRowScanDestroy(IntgDecodeParams&) {
  RowScanState fresh;
  std::array kept{&RowScanState::profile, &RowScanState::lower,  &RowScanState::upper,
                  &RowScanState::edges,   &RowScanState::narrow, &RowScanState::sharp};
  for (const auto buffer : kept) (fresh.*buffer).swap(state.*buffer);
  state = std::move(fresh);
}

}  // namespace kestro
