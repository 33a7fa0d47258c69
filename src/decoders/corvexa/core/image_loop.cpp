#include "decoders/corvexa/core/image_loop.h"

#include <algorithm>

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/core/strips.h"
#include "decoders/corvexa/twod/passes.h"

namespace kestro {
namespace {

constexpr int kWhole = 100;  // percent: the box and the aim window are set in shares of the image

void CutToDecodeBox(CorvexaContext& ctx) {
  constexpr int kAroundCentre = 1;  // a bit of the setting; without it the box lies in the middle of the image
  const CvxMenu& menu = ctx.menu;
  CvxImage& image = ctx.image;
  ctx.boxOrigin = {};
  CvxPoint percent{menu[MenuTag::BoxWidth], menu[MenuTag::BoxHeight]};
  if (!menu.On(MenuTag::DecodeBox) || !Rect{1, 1, kWhole, kWhole}.Contains(percent)) return;
  if (image.rotation % 2 != 0) std::swap(percent.x, percent.y);

  const auto share = [](int part, int whole) { return (part * whole + kWhole / 2) / kWhole; };
  const CvxPoint size{share(percent.x, image.view.width), share(percent.y, image.view.height)};
  const CvxPoint spare = CvxPoint{image.view.width, image.view.height} - size;
  if (menu[MenuTag::DecodeBox] & kAroundCentre) {
    const auto place = [](int wanted, int room) { return std::clamp(wanted, 0, std::max(room - 1, 0)); };
    ctx.boxOrigin = {place(image.centre.x - size.x / 2, spare.x), place(image.centre.y - size.y / 2, spare.y)};
  } else {
    ctx.boxOrigin = spare / 2;
  }
  image.centre -= ctx.boxOrigin;
  image.view = {&image.view.At(ctx.boxOrigin.x, ctx.boxOrigin.y), size.x, size.y, image.view.stride};
}

// The other engines look at the same frame, so the engine turns a copy of its own.
void UndoMirror(CorvexaContext& ctx) {
  if (ctx.image.mirror == CvxMirror::None) return;
  const ImageView source = ctx.View();
  if (ctx.mirrored.Width() != source.width || ctx.mirrored.Height() != source.height) {
    ctx.mirrored = Image(source.width, source.height);
  }
  for (int y = 0; y < source.height; ++y) {
    if (ctx.image.mirror == CvxMirror::LeftRight) {
      std::ranges::reverse_copy(source.Row(y), &ctx.mirrored.At(0, y));
    } else {
      std::ranges::copy(source.Row(source.height - 1 - y), &ctx.mirrored.At(0, y));
    }
  }
  ctx.image.view = ctx.mirrored.View();
}

// Strips may be as thin as a pixel; an area search needs room.
bool LargeEnough(const CorvexaContext& ctx) {
  const int mode = ctx.menu[MenuTag::DecodeMode];
  const int smallest = mode == kCvxHorizontalStrips || mode == kCvxVerticalStrips ? 1 : kCvxSmallestAreaSide;
  return std::min(ctx.View().width, ctx.View().height) >= smallest;
}

// An image that the engine cannot search still counts, for the timing text and the turns of the search.
void CountImage(CorvexaContext& ctx) {
  ctx.times.imageStart = ctx.times.lastPoll = ctx.Now();
  ++ctx.times.images;
}

bool FitsTheEngine(const CorvexaContext& ctx) {
  return ctx.Is2D() && ctx.View().width <= ctx.width && ctx.View().height <= ctx.height;
}

void BeginImage(CorvexaContext& ctx) {
  ctx.regions.Cover(ctx.View().width, ctx.View().height);
  ctx.bits.Cover(ctx.View().width, ctx.View().height);
  ctx.outline.codewordPositions.clear();
  ctx.pdf417.matrix.ClearCentres();

  MxResult& result = ctx.result;
  result.menuFlag = false;
  result.append = CvxAppend::None;
  result.minimumAgeMs = result.voteLevel = 0;
  if (ctx.appended.kind == CvxSetKind::Composite || ctx.appended.kind == CvxSetKind::Tlc39) ctx.appended.Reset();

  // Below full vigour, each step of it buys one more try and one more bit of precision.
  constexpr int kMostDotLatticeTries = 12;
  constexpr int kFinestCentring = 4;  // 16 samples to a pixel, the most that the bicubic sampler gives
  const int vigour = ctx.menu[MenuTag::Vigour];
  const bool full = vigour >= kCvxFullVigour;
  ctx.perImage.dotLatticeTries = full ? kMostDotLatticeTries : vigour + 1;
  ctx.line.centringPrecision = full || ctx.menu.On(MenuTag::QualityReport) ? kFinestCentring : vigour + 1;
}

void Search(CorvexaContext& ctx) {
  switch (ctx.menu[MenuTag::DecodeMode]) {
    case kCvxBlockPass:
      return CvxBlockPass(ctx);
    case kCvxVerticalStrips:
      return CvxScanVerticalStrips(ctx);
    case kCvxHorizontalStrips:
      return ctx.menu.On(MenuTag::FixedLines) ? CvxScanFixedLines(ctx) : CvxScanHorizontalStrips(ctx);
    default:
      return CvxMatrixPass(ctx);
  }
}

}  // namespace

void CvxSetAimPoint(CorvexaContext& ctx) {
  const CvxMenu& menu = ctx.menu;
  const CvxPoint size{ctx.View().width, ctx.View().height};
  CvxPoint& centre = ctx.image.centre;
  if (centre.x < 1 || centre.x >= size.x) centre.x = size.x / 2;
  if (centre.y < 1 || centre.y >= size.y) centre.y = size.y / 2;
  ctx.aim = centre;
  if (menu[MenuTag::AimWindow] == kCvxWindowOff) return;

  const Rect window = CvxAimWindowPercent(ctx);
  // The middle of the window.
  ctx.aim = {(window.left + window.right) * (size.x - 1) / (2 * kWhole),
             (window.top + window.bottom) * (size.y - 1) / (2 * kWhole)};
  if (menu[MenuTag::AimWindow] == kCvxWindowFollowsCentre) ctx.aim += centre - size / 2;
  ctx.aim = {std::clamp(ctx.aim.x, 0, size.x - 1), std::clamp(ctx.aim.y, 0, size.y - 1)};
}

Rect CvxAimWindowPercent(const CorvexaContext& ctx) {
  const auto percent = [&](MenuTag tag) { return std::clamp(ctx.menu[tag], 0, kWhole); };
  Rect window{percent(MenuTag::AimLeft), percent(MenuTag::AimTop), percent(MenuTag::AimRight),
              percent(MenuTag::AimBottom)};
  for (int turn = 0; turn < std::min(ctx.image.rotation, 3); ++turn) {
    window = {kWhole - window.bottom, window.left, kWhole - window.top, window.right};
  }
  return window;
}

void CvxImageLoop(CorvexaContext& ctx, const CvxImage& request) {
  if (request.view.width < 1 || request.view.height < 1) return;
  ctx.search.stop = false;
  ctx.perImage = {};
  ctx.enables.BeginImage(ctx.menu);
  ctx.image = request;
  CutToDecodeBox(ctx);
  if (!LargeEnough(ctx)) return;
  CountImage(ctx);
  if (!FitsTheEngine(ctx)) return;

  UndoMirror(ctx);
  CvxSetAimPoint(ctx);
  BeginImage(ctx);
  Search(ctx);
  ctx.enables.EndImage(ctx.menu);
}

}  // namespace kestro
