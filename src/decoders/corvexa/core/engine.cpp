// Lifecycle, settings access and the dispatch of requests.
#include <algorithm>
#include <new>

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/core/image_loop.h"
#include "decoders/corvexa/core/requests.h"
#include "decoders/corvexa/linear/databar/databar.h"
#include "decoders/corvexa/linear/records/record_decoder.h"
#include "decoders/corvexa/linear/scan.h"
#include "decoders/corvexa/lines/grey_requests.h"
#include "decoders/corvexa/probe/aim_probe.h"
#include "decoders/corvexa/stacked/pdf417/pdf417.h"

namespace kestro {
namespace {

// The fallback file store keeps at most this many bytes, whatever the host asks to write.
constexpr size_t kDefaultFileSize = 80;
// The span itself is included: with a start at 1000, a poll at 1050 still says Search and one at
// 1051 says Finish.
constexpr uint32_t kTimeBoxMs = 50;

// Counts in subsamples of the longer side. The zero in the list keeps negative sizes from giving a
// negative capacity.
int LineCapacity(int width, int height) { return kCvxSubsamples * std::max({width, height, 0}) + 2; }

// What every request but the probe's does around its handler.
class Request {
 public:
  // The nesting guard is initialised before the body runs, so a depth of 1 here means that no
  // other request is in progress. A request made from within a callback sees 2 or more and leaves
  // the outer request's given data and image alone, but it does reset the shared result.
  Request(CorvexaContext& ctx, const CvxGivenRequest& given) : nesting_(ctx.depth, ctx.depth + 1) {
    if (ctx.depth == 1) BeginOutermost(ctx, given);
    ctx.FeedTheDog();
    ctx.result.Reset();
    ctx.result.state = CvxState::Nothing;
  }

 private:
  static void BeginOutermost(CorvexaContext& ctx, const CvxGivenRequest& given) {
    ctx.given = given;
    ctx.image = {};  // the last frame's pixels may be gone
    ctx.pair.phase = CvxPairTiming::Phase::Fresh;
    if (ctx.Is2D()) CvxDataBarAge(ctx);
  }

  CvxRestore<int> nesting_;
};

// Filling the empty slots once lets the engine call each callback without testing it first.
template <typename Slot, typename Default>
void FillIfEmpty(Slot& slot, Default fallback) {
  if (!slot) slot = fallback;
}

}  // namespace

// The base is built before width and height are, so its capacity has to come from the parameters.
// A height below 1 asks for an engine without an image buffer, and the line capacity is then 0.
CorvexaContext::CorvexaContext(int frameWidth, int frameHeight)
    : CvxContextHead(frameHeight < 1 ? 0 : LineCapacity(frameWidth, frameHeight)),
      width(frameWidth),
      height(frameHeight) {
  // Must come before anything that asks the host or the clock, as CvxResetDecodeState does right
  // after construction.
  CvxSetCallbacks(*this, {});
  if (!Is2D()) return;
  regions.Cover(width, height);
  bits.Cover(width, height);
}

// The host is asked on each call, and its Stop wins over everything. While a time box runs, the
// clock decides between Search and Finish, and the host's own choice between those two is ignored.
CvxPermission CorvexaContext::MayContinue() const {
  const CvxPermission permission = host.mayContinue();
  if (!timeBoxStart || permission == CvxPermission::Stop) return permission;
  return Now() - *timeBoxStart <= kTimeBoxMs ? CvxPermission::Search : CvxPermission::Finish;
}

// The try block spans the whole function, so running out of memory in the constructor or in the
// reset gives a null handle. Other exceptions pass through.
CvxHandle CvxCreate(int width, int height) try {
  CvxHandle ctx(new CorvexaContext(width, height));
  CvxResetDecodeState(*ctx);
  return ctx;
} catch (const std::bad_alloc&) {
  return nullptr;
}

void CvxDestroy(CorvexaContext* ctx) { delete ctx; }

std::string CvxVersionText() { return "Corvexa Decoder Version:  1.1.1  "; }

void CvxSetCallbacks(CorvexaContext& ctx, CvxCallbacks callbacks) {
  // Has to be read before the empty timer is filled below, or every engine would seem to have a
  // clock.
  ctx.hasClock = callbacks.milliSecondTimer != nullptr;
  FillIfEmpty(callbacks.processResult, [](const CvxDecodeResult&) {});
  // A host that gives no answer counts as saying Finish, so outside a time box the engine is not
  // told to go on searching.
  FillIfEmpty(callbacks.mayContinue, [] { return CvxPermission::Finish; });
  FillIfEmpty(callbacks.feedTheDog, [] {});
  FillIfEmpty(callbacks.milliSecondTimer, [] { return 0U; });
  // Both file fallbacks ignore the name and share one buffer in the context. They hold a reference
  // to it, so the context must stay at its address.
  FillIfEmpty(callbacks.readFile, [&ctx](std::string_view) { return ctx.defaultFile; });
  FillIfEmpty(callbacks.writeFile, [&ctx](std::string_view, ByteView data) {
    ctx.defaultFile = ToBytes(data.first(std::min(data.size(), kDefaultFileSize)));
    return true;
  });
  ctx.host = std::move(callbacks);
}

bool CvxSetMenu(CorvexaContext& ctx, MenuTag tag, int value) {
  // The status character lives in the context and has no row in the menu's tables, so the menu
  // would refuse it.
  if (tag != MenuTag::StatusCharacter) return ctx.menu.Set(tag, value);
  ctx.statusCharacter = static_cast<uint8_t>(value);
  return true;
}

std::optional<int> CvxGetMenu(const CorvexaContext& ctx, MenuTag tag) {
  return tag == MenuTag::StatusCharacter ? ctx.statusCharacter : ctx.menu.Get(tag);
}

bool CvxSetMenuString(CorvexaContext& ctx, MenuTag tag, std::string_view text) { return ctx.menu.SetText(tag, text); }

// This also runs inside processResult, in the middle of nested requests, so it must free nothing that they use.
uint32_t CvxResetDecodeState(CorvexaContext& ctx) {
  ctx.history.Clear();
  // A set of another kind survives this reset; BeginImage drops composite and TLC39 ones at the
  // next image.
  if (ctx.appended.kind == CvxSetKind::Coupon) ctx.appended.Reset();
  CvxDataBarReset(ctx);
  CvxRowHistoryReset(ctx.stackedRows);
  CvxPdf417Reset(ctx);
  CvxMicroPdfReset(ctx);
  ctx.upcHalves = {};
  ctx.stripIndex = 0;
  ctx.statusCharacter = '0';
  ctx.times.images = 0;
  return ctx.times.decodeStart = ctx.Now();
}

void CvxDecode(CorvexaContext& ctx, const CvxImage& image) {
  // The guard needs a name: a temporary would end the request before the search had begun.
  const Request request(ctx, {.image = image});
  CvxImageLoop(ctx, image);
}

void CvxDecode(CorvexaContext& ctx, const CvxProbeRequest& probe) {
  if (!ctx.Is2D() || probe.image.view.width > ctx.width || probe.image.view.height > ctx.height) return;
  if (ctx.perImage.fastRead) return;  // called from the running probe's processResult
  if (!ctx.secondary) ctx.secondary = std::make_unique<CvxContextHead>(ctx.line.Capacity());
  // Puts the running request's head aside, so that the probe works on its own. The explicit type
  // limits the swap to the base part; members of CorvexaContext itself stay shared. The second
  // swap brings the head back.
  std::swap<CvxContextHead>(ctx, *ctx.secondary);
  ctx.image = probe.image;
  // No Request guard is built for a probe, so the ageing that BeginOutermost does is done here.
  CvxDataBarAge(ctx);
  CvxSetAimPoint(ctx);
  CvxAimProbe(ctx, probe.kind);
  std::swap<CvxContextHead>(ctx, *ctx.secondary);
}

CvxProbeMeasures CvxGetProbeMeasures(const CorvexaContext& ctx) { return ctx.aimProbe.measures; }

void CvxDecode(CorvexaContext& ctx, const CvxLineSamples& line) {
  // Whatever is not Direct is recorded as a grey line, in step with the branch below.
  const Request request(
      ctx, {line.kind == CvxLineSamples::Kind::Direct ? CvxRequestType::DirectLine : CvxRequestType::GreyLine,
            line.count, line.darkOnLight});
  if (line.kind == CvxLineSamples::Kind::Direct) {
    CvxDirectLineRequest(ctx, line);
  } else {
    CvxGreyLineRequest(ctx, line);
  }
}

void CvxDecode(CorvexaContext& ctx, const CvxModeLineSamples& line) {
  const Request request(ctx, {CvxRequestType::ModeLine, line.line.count, line.line.darkOnLight});
  CvxGreyLineModeRequest(ctx, line);
}

void CvxDecode(CorvexaContext& ctx, const CvxBlurredLineSamples& line) {
  const Request request(ctx, {CvxRequestType::BlurredLine, line.line.count, line.line.darkOnLight});
  CvxEdgeRecordRequest(ctx, line);
}

void CvxDecode(CorvexaContext& ctx, const EdgeList& edges) {
  const Request request(ctx, {CvxRequestType::Edges, edges.Count()});
  CvxScanEdgeList(ctx, edges);
}

void CvxDecode(CorvexaContext& ctx, const CvxElementRecords& elements) {
  const Request request(ctx, {CvxRequestType::Elements, static_cast<int>(elements.records.size())});
  CvxDecodeEdgeRecords(ctx, elements);
}

}  // namespace kestro
