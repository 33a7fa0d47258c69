// The capture of the region the image-based locator found: the frame copy kept after the decode is warped upright
// (or the rectangle copied) into the caller's buffer and conditioned by the image pipeline, once per decode.
#include <algorithm>

#include "decoders/qvo/api/group_stores.h"
#include "decoders/qvo/capture/capture_rules.h"
#include "decoders/qvo/capture/pipeline.h"
#include "decoders/qvo/imaging/scaling.h"
#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/linear/search/locator.h"
#include "decoders/qvo/linear/search/locator_store.h"
#include "decoders/qvo/protocol/events.h"
#include "decoders/qvo/protocol/param.h"
#include "decoders/qvo/protocol/registry.h"

namespace kestro::qvo {

namespace {

constexpr uint32_t kTooSmall = 2;
constexpr int kSmoothingTenths = 10;
constexpr int kLargestSigma = 9;
constexpr uint8_t kLongestConditioning = 50;

uint8_t Setting(const QvoProtocol& protocol, const GroupField& field) {
  return StoreByte(protocol, locator_settings::kGroup, field.offset);
}

// Renders the located region into the buffer; true when the pipeline produced an image.
bool CaptureRegionImage(QvoEngine& engine, std::span<uint8_t> buffer, uint16_t w, uint16_t h) {
  QvoLocatorState& s = QvoLinear(engine).locator.state;
  const uint8_t* frame = engine.imageCapture.frameCopy;
  if (frame == nullptr || QvoLocatorOptions(engine) == 0 || w == 0 || h == 0) return false;
  const bool yuv = engine.work.inputPixels != QvoInputPixels::Grey;
  const int pixelBytes = yuv ? 2 : 1;
  const int fullWidth = engine.image.fullWidth, fullHeight = engine.image.fullHeight;
  const uint32_t frameBytes = uint32_t(fullWidth) * uint32_t(fullHeight) * uint32_t(pixelBytes);
  const uint32_t outBytes = uint32_t(w) * uint32_t(h) * uint32_t(pixelBytes);
  // The copy lives in the work buffer; one given since (device control can swap the buffer) has lost it.
  const std::span<uint8_t> work = engine.work.buffer;
  if (buffer.size() < outBytes || frame != work.data() || work.size() < frameBytes) return false;
  const std::span<const uint8_t> source(frame, frameBytes);

  bool warped = false;
  if (s.rectified) {
    ImgWarpParams warp;
    warp.outWidth = w;
    warp.outHeight = h;
    for (size_t i = 0; i < 4; ++i) {
      warp.sourceQuad[2 * i] = s.quad[i].x;
      warp.sourceQuad[2 * i + 1] = s.quad[i].y;
    }
    warp.sourceWidth = uint16_t(fullWidth);
    warp.sourceHeight = uint16_t(fullHeight);
    warp.order = engine.work.inputPixels == QvoInputPixels::Yvyu ? ImgYuvOrder::Yvyu : ImgYuvOrder::Yuyv;
    warped = yuv ? ImgWarpYuv(source, buffer, warp) : ImgWarpGrey(source, buffer, warp);
  }
  if (!warped) {
    // The rectangle was grown to whole blocks, so it may reach beyond the frame: the border pixels stand in there.
    QvoCopyImageRect(buffer.data(), frame, fullWidth, fullHeight, pixelBytes, {s.left, s.top, s.left + w, s.top + h},
                     QvoOutsidePixels::RepeatBorder);
  }

  QvoImageFormat format = QvoImageFormat::Grey;
  if (yuv) format = engine.work.inputPixels == QvoInputPixels::Yvyu ? QvoImageFormat::Yvyu : QvoImageFormat::Yuyv;
  QvoImageBuffer in{buffer.data(), uint32_t(buffer.size()), outBytes, w, h, uint8_t(format)};
  // The pipeline's spare image lies behind the frame copy when there is room, so that the frame survives for a
  // second capture; otherwise it overwrites the copy, which is then gone.
  const bool behind = work.size() >= size_t(frameBytes) + outBytes;
  std::span<uint8_t> spare = behind ? work.subspan(frameBytes) : work;
  QvoImageBuffer out{spare.data(), uint32_t(spare.size()), 0, 0, 0, uint8_t(QvoImageFormat::Grey)};
  const std::vector<uint8_t> parameters = QvoLocatorConditioning(engine.protocol);
  const QvoProcessResult r = QvoProcessImage(&in, parameters, &out, nullptr);
  if (!behind) engine.imageCapture.frameCopy = nullptr;
  if (r == QvoProcessResult::InOutput) QvoImageCopy(out, in);
  s.outputSize = in.size;
  s.outputWidth = in.width;
  s.outputHeight = in.height;
  s.outputFormat = in.format;
  QvoCaptureContext& capture = QvoCaptureState(engine);
  capture.image.size = in.size;
  capture.image.width = in.width;
  capture.image.height = in.height;
  capture.image.format = in.format;
  return r == QvoProcessResult::InInput || r == QvoProcessResult::InOutput;
}

}  // namespace

void locator_settings::Handler(QvoProtocol& protocol, QvoParamRequest& request) {
  if (CheckRequest(protocol, request)) return;
  // An empty string is no string: the capture then builds one from the option bytes.
  if (request.code == kConditioning.code && request.Writes() && request.dataLength != 0) {
    QvoEventBuffer report;
    QvoEventOpen(report, request.detail, request.detail != nullptr ? request.detailCapacity : 0);
    if (!QvoParseConditioning({request.data, request.dataLength}, request.detail != nullptr ? &report : nullptr)) {
      request.detailLength = uint8_t(std::min<uint32_t>(report.length, 0xFF));
      request.status = param_status::kHandlerFirst;
      return;
    }
  }
  const auto field =
      std::find_if(kFields.begin(), kFields.end(), [&](const GroupField& f) { return f.code == request.code; });
  if (field == kFields.end()) {
    request.status = param_status::kUnknownCode;
    return;
  }
  AccessField(protocol, request, *field);
}

std::vector<uint8_t> QvoLocatorConditioning(const QvoProtocol& protocol) {
  namespace item = conditioning_item;
  namespace field = locator_settings;
  std::vector<uint8_t> p;
  const auto store = SetupStore(protocol, field::kGroup);
  if (store.size() > field::kControlFlagAt) {
    const auto packed = store.subspan(field::kConditioning.offset, field::kControlFlagAt - field::kConditioning.offset);
    const uint16_t length = std::min<uint16_t>(LoadLe16(packed, 0), kLongestConditioning);
    p.resize(length);
    QvoUnpackWords(packed.subspan(2), p);
  }
  if (p.empty()) {
    p.push_back(0x00);
    if (Setting(protocol, field::kOption1) != 0) p.insert(p.end(), {item::kStretch, 0x01});
    if (Setting(protocol, field::kOption2) != 0) p.insert(p.end(), {item::kSharpen, 0x02});
    if (const uint8_t turns = Setting(protocol, field::kOption3); turns != 0) p.insert(p.end(), {item::kRotate, turns});
    if (const uint8_t sigma = Setting(protocol, field::kOption5); sigma != 0)
      p.insert(p.end(), {item::kSmooth, uint8_t(std::min(sigma / kSmoothingTenths, kLargestSigma))});
    if (Setting(protocol, field::kOption7) != 0) p.insert(p.end(), {item::kFlatten, 0x01});
    if (Setting(protocol, field::kOptionA) == 1) p.insert(p.end(), {item::kBinarize, 0x01, 0x02});
    if (const uint8_t b = Setting(protocol, field::kOptionB); b == 1 || b == 2)
      p.insert(p.end(), {item::kEncode, b, Setting(protocol, field::kOptionBValue)});
  }
  if (store.size() > field::kControlFlagAt && store[field::kControlFlagAt] != 0) p.insert(p.end(), {item::kMark, 0x01});
  return p;
}

uint32_t QvoCaptureLocatedRegion(QvoEngine& engine, std::span<uint8_t> buffer, bool& produced) {
  produced = false;
  const QvoLocatorState& s = QvoLinear(engine).locator.state;
  // The output rectangle, in the frame as it was given: the region as the warp or the copy writes it must fit
  // before anything is written, and so must an earlier capture's conditioned result.
  const int w = std::clamp(s.right - s.left, 0, 0xFFFF), h = std::clamp(s.bottom - s.top, 0, 0xFFFF);
  const uint32_t pixelBytes = engine.work.inputPixels != QvoInputPixels::Grey ? 2 : 1;
  const uint32_t region = uint32_t(w) * uint32_t(h) * pixelBytes;
  if (buffer.size() < std::max(s.outputSize, region)) return kTooSmall;
  // A capture that was delivered is forgotten: its descriptor is empty.
  const QvoCaptureInfo descriptor = QvoCaptureInfoOf(engine, QvoCaptureKind::Image);
  if (QvoSpecialModeGet(engine) == special_mode::kImageRegion && descriptor.width != 0 && descriptor.height != 0)
    produced = CaptureRegionImage(engine, buffer, uint16_t(w), uint16_t(h));
  return 0;
}

}  // namespace kestro::qvo
