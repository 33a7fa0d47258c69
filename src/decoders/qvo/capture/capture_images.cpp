// The per-image state of the capture, the sharpness and frame tests of the rule check, and the capture image: the
// frame copied after the decode, then cut or warped and conditioned when the host asks for it.
#include <algorithm>
#include <cstring>
#include <vector>

#include "decoders/qvo/capture/capture_rules.h"
#include "decoders/qvo/capture/pipeline.h"
#include "decoders/qvo/geometry/pixels.h"
#include "decoders/qvo/imaging/scaling.h"
#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/result/reread.h"

namespace kestro::qvo {

namespace {

// The sharpness test looks at the quad's bounding box grown by this much.
constexpr int kSharpnessMargin = 10;
// Shares of the histograms that give the dark and the light level, and the edge strength.
constexpr int kDarkPercent = 10;
constexpr int kLightPercent = 20;
constexpr int kStrongEdgePercent = 30;
constexpr int kEdgeStepPercent = 10;  // of the contrast: smaller differences are no edges
constexpr int kPairDistance = 2;
constexpr std::array<int, 3> kSharpnessThresholds{0, 110, 130};  // by level, of 255

// The rounded mean of the values in the histogram's first `percent` of entries from one end, whole bins at a time.
int TailMean(std::span<const uint32_t> histogram, uint64_t total, int percent, bool fromTop) {
  if (total == 0) return 0;
  const uint64_t share = std::max<uint64_t>((total * uint64_t(percent) + 50) / 100, 1);
  uint64_t count = 0, sum = 0;
  const int n = int(histogram.size());
  for (int i = 0; i < n && count < share; ++i) {
    const int bin = fromTop ? n - 1 - i : i;
    count += histogram[size_t(bin)];
    sum += uint64_t(histogram[size_t(bin)]) * uint64_t(bin);
  }
  return count == 0 ? 0 : int((sum + count / 2) / count);
}

// The strength of the edges between pixels kPairDistance apart along one direction, as the mean of the strongest.
int EdgeStrength(const QvoLumaView& image, const QvoRect& box, QvoPoint step, int mid, int minimum) {
  std::array<uint32_t, 256> histogram{};
  uint64_t counted = 0;
  for (int y = box.y0; y + step.y < box.y1; ++y) {
    for (int x = box.x0; x + step.x < box.x1; ++x) {
      const int a = image.At(x, y), b = image.At(x + step.x, y + step.y);
      const bool straddles = (a < mid && b > mid) || (a > mid && b < mid);
      const int difference = std::abs(a - b);
      if (!straddles || difference <= minimum) continue;
      ++histogram[size_t(difference)];
      ++counted;
    }
  }
  return TailMean(histogram, counted, kStrongEdgePercent, true);
}

// The bytes of one frame copy.
uint32_t FrameBytes(int width, int height, int pixelBytes) {
  return uint32_t(width) * uint32_t(height) * uint32_t(pixelBytes);
}

// The image string of a rule without one of its own, built from its fields.
std::vector<uint8_t> RuleParameters(const QvoCaptureRule& rule, bool mark) {
  namespace item = conditioning_item;
  constexpr int kSmoothingTenths = 10;
  constexpr int kLargestSigma = 9;
  if (rule.parametersLength != 0) {
    std::vector<uint8_t> p(rule.Parameters().begin(), rule.Parameters().end());
    if (mark) p.insert(p.end(), {item::kMark, 0x01});
    return p;
  }
  std::vector<uint8_t> p{0x00};
  if (rule.stretch != 0) p.insert(p.end(), {item::kStretch, 0x01});
  if (rule.sharpen != 0) p.insert(p.end(), {item::kSharpen, 0x02});
  if (rule.smoothing != 0)
    p.insert(p.end(), {item::kSmooth, uint8_t(std::min(rule.smoothing / kSmoothingTenths, kLargestSigma))});
  if (rule.binarize != 0) p.insert(p.end(), {item::kBinarize, 0x01, 0x02});
  if (rule.fileFormat == 1 || rule.fileFormat == 2) p.insert(p.end(), {item::kEncode, rule.fileFormat, rule.quality});
  if (mark) p.insert(p.end(), {item::kMark, 0x01});
  return p;
}

}  // namespace

std::optional<QvoCaptureRule> QvoCurrentCaptureRule(const QvoEngine& engine) {
  if (!engine.capture || engine.capture->currentRule < 0) return std::nullopt;
  return QvoReadCaptureRule(engine.protocol, uint32_t(engine.capture->currentRule));
}

void QvoResetImageState(QvoEngine& engine) {
  QvoRereadReset(engine);
  QvoPdf417Reset(engine);
  QvoSpecialModeSet(engine, special_mode::kNormal);
  QvoCaptureState(engine).currentRule = -1;
}

void QvoClearImageGeometry(QvoEngine& engine) {
  engine.result.geometry.corners = {};
  engine.linkedRegion = {};
}

bool QvoQuadSharpEnough(const QvoQuad& quad, const QvoLumaView& image, uint8_t level) {
  if (image.width <= 0 || image.height <= 0) return false;
  int minX = quad[0].x, maxX = quad[0].x, minY = quad[0].y, maxY = quad[0].y;
  int64_t sumX = 0, sumY = 0;
  for (const QvoPoint& p : quad) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    sumX += p.x, sumY += p.y;
  }
  // The box, cut to the image and moved inside it.
  const int w = std::min(maxX - minX + kSharpnessMargin, image.width);
  const int h = std::min(maxY - minY + kSharpnessMargin, image.height);
  const int cx = int((sumX + 2) / 4), cy = int((sumY + 2) / 4);
  const int x0 = std::clamp(cx - w / 2, 0, image.width - w), y0 = std::clamp(cy - h / 2, 0, image.height - h);
  const QvoRect box{x0, y0, x0 + w, y0 + h};

  std::array<uint32_t, 256> histogram{};
  for (int y = box.y0; y < box.y1; ++y)
    for (int x = box.x0; x < box.x1; ++x) ++histogram[image.At(x, y)];
  const uint64_t pixels = uint64_t(w) * uint64_t(h);
  const int dark = TailMean(histogram, pixels, kDarkPercent, false);
  const int light = TailMean(histogram, pixels, kLightPercent, true);
  if (light <= dark) return false;
  const int c = light - dark;
  const int step = (kEdgeStepPercent * c + 50) / 100;
  const int mid = (light + dark + 1) / 2;
  const int across = EdgeStrength(image, box, {kPairDistance, 0}, mid, step);
  const int down = EdgeStrength(image, box, {0, kPairDistance}, mid, step);
  const int threshold = level < kSharpnessThresholds.size() ? kSharpnessThresholds[level] : 0;
  return (255 * down + c / 2) / c >= threshold && (255 * across + c / 2) / c >= threshold;
}

QvoBox QvoBoxAroundPoint(const QvoImageFrames& frames, int x, int y) {
  // From the point over dark, then light, then dark samples: the first sample after the frame line.
  const auto walk = [&](QvoPoint d) {
    QvoPoint p{2 * x, 2 * y};
    for (int colour : {kQvoDark, kQvoLight, kQvoDark}) {
      int sample = QvoBinaryPixel(frames, p.y, p.x);
      while (sample == colour) {
        p += d;
        sample = QvoBinaryPixel(frames, p.y, p.x);
      }
      if (sample == kQvoOutside) break;
    }
    return QvoPoint{p.x / 2, p.y / 2};
  };
  const QvoPoint right = walk({1, 0}), left = walk({-1, 0}), down = walk({0, 1}), up = walk({0, -1});
  return {{left.x, up.y}, {right.x, down.y}};
}

namespace {

// The rectangle with every pixel outside the frame taken from the nearest pixel inside it.
void CopyRepeatingBorder(uint8_t* dst, const uint8_t* src, int width, int height, int pixelBytes, const QvoRect& rect) {
  const int w = rect.Width(), h = rect.Height();
  for (int row = 0; row < h; ++row) {
    const int y = std::clamp(rect.y0 + row, 0, height - 1);
    const uint8_t* line = src + size_t(y) * size_t(width) * size_t(pixelBytes);
    uint8_t* out = dst + size_t(row) * size_t(w) * size_t(pixelBytes);
    for (int column = 0; column < w; ++column) {
      const int x = std::clamp(rect.x0 + column, 0, width - 1);
      if (pixelBytes == 1) {
        out[column] = line[x];
        continue;
      }
      // Packed YUV: the luma of the pixel, and the chroma byte that this output position carries, from the source
      // pair that holds the pixel.
      const int pair = x & ~1;
      const int chromaOf = pair + (column & 1);
      out[2 * size_t(column)] = line[2 * size_t(x)];
      out[2 * size_t(column) + 1] = line[2 * size_t(std::min(chromaOf, width - 1)) + 1];
    }
  }
}

}  // namespace

void QvoCopyImageRect(uint8_t* dst, const uint8_t* src, int width, int height, int pixelBytes, const QvoRect& rect,
                      QvoOutsidePixels outside) {
  const int w = rect.Width(), h = rect.Height();
  if (w <= 0 || h <= 0) return;
  if (outside == QvoOutsidePixels::RepeatBorder && width > 0 && height > 0) {
    CopyRepeatingBorder(dst, src, width, height, pixelBytes, rect);
    return;
  }
  const size_t rowBytes = size_t(w) * size_t(pixelBytes);
  const int x0 = std::clamp(rect.x0, 0, width), x1 = std::clamp(rect.x1, 0, width);
  for (int row = 0; row < h; ++row) {
    uint8_t* out = dst + size_t(row) * rowBytes;
    const int y = rect.y0 + row;
    std::memset(out, kQvoCaptureFill, rowBytes);
    if (y < 0 || y >= height || x1 <= x0) continue;
    std::memcpy(out + size_t(x0 - rect.x0) * size_t(pixelBytes),
                src + (size_t(y) * size_t(width) + size_t(x0)) * size_t(pixelBytes),
                size_t(x1 - x0) * size_t(pixelBytes));
  }
}

void QvoPrepareCapture(QvoEngine& engine) {
  QvoCaptureContext& capture = QvoCaptureState(engine);
  QvoImageContext& image = engine.image;
  const int level = engine.work.subsamplingLevel;
  const bool yuv = engine.work.inputPixels != QvoInputPixels::Grey;
  // The frame as the caller gave it: the source of a reduced or YUV frame, else the full image.
  const uint8_t* source = yuv || level != 0 ? image.sourcePixels : image.fullPixels;
  const int width = (yuv || level != 0) ? image.sourceWidth : image.fullWidth;
  const int height = (yuv || level != 0) ? image.sourceHeight : image.fullHeight;
  std::span<uint8_t> work = engine.work.buffer;

  const auto copyFrame = [&](int pixelBytes, QvoCaptureStatus& status, QvoCaptureInfo& descriptor) {
    const uint32_t bytes = FrameBytes(width, height, yuv ? 2 : 1);
    const uint32_t kept = FrameBytes(width, height, pixelBytes);
    if (source == nullptr || work.size() < bytes || kept == 0) {
      status.state = QvoCaptureStatus::State::Failed;
      return false;
    }
    if (pixelBytes == 2 || !yuv) {
      std::memmove(work.data(), source, kept);
    } else {
      // The luma of a YUV frame, read pixel by pixel ahead of where it is written.
      ImgYuvToGrey({source, bytes}, width, height, work);
    }
    image.fullWidth = uint16_t(width);
    image.fullHeight = uint16_t(height);
    descriptor.width = uint16_t(descriptor.width << level);
    descriptor.height = uint16_t(descriptor.height << level);
    descriptor.size = FrameBytes(descriptor.width, descriptor.height, pixelBytes);
    status.frameCopy = work.data();
    return true;
  };

  const auto shift = [level](int32_t v) { return int32_t(uint32_t(v) << level); };
  if (engine.imageCapture.state == QvoCaptureStatus::State::Ready) {
    capture.image.width = engine.imageCapture.width;
    capture.image.height = engine.imageCapture.height;
    if (!copyFrame(yuv ? 2 : 1, engine.imageCapture, capture.image)) return;
    // The located region's corners and rectangle, in the frame as it was given.
    QvoLocatorState& located = QvoLinear(engine).locator.state;
    for (QvoPoint& p : located.quad) p = {shift(p.x), shift(p.y)};
    located.left = shift(located.left);
    located.top = shift(located.top);
    located.right = shift(located.right);
    located.bottom = shift(located.bottom);
    QvoSpecialModeSet(engine, special_mode::kImageRegion);
    return;
  }
  if (engine.signatureCapture.state != QvoCaptureStatus::State::Ready) return;
  const auto rule = QvoCurrentCaptureRule(engine);
  // The signature area is grey unless the rule's area is the located one.
  const bool keepYuv = yuv && rule && rule->mode == QvoCaptureRule::Mode::Located;
  if (!copyFrame(keepYuv ? 2 : 1, engine.signatureCapture, capture.signature)) return;
  if (yuv && !keepYuv) engine.work.inputPixels = QvoInputPixels::Grey;
  QvoCaptureRegion& region = capture.region;
  region.capture = {shift(region.capture.x0), shift(region.capture.y0), shift(region.capture.x1),
                    shift(region.capture.y1)};
  region.fullWidth = uint16_t(width);
  region.fullHeight = uint16_t(height);
  for (QvoPoint& p : region.corners) p = {shift(p.x), shift(p.y)};
  QvoSpecialModeSet(engine, special_mode::kSignatureRegion);
}

bool QvoRenderSignatureCapture(QvoEngine& engine, std::span<uint8_t> buffer, uint16_t w, uint16_t h) {
  QvoCaptureContext& capture = QvoCaptureState(engine);
  const auto rule = QvoCurrentCaptureRule(engine);
  const uint8_t* frame = engine.signatureCapture.frameCopy;
  if (frame == nullptr || !rule || w == 0 || h == 0) return false;
  const bool yuv = engine.work.inputPixels != QvoInputPixels::Grey;
  const int pixelBytes = yuv ? 2 : 1;
  const QvoCaptureRegion& region = capture.region;
  const uint32_t outBytes = FrameBytes(w, h, pixelBytes);
  // The copy lives in the work buffer; one given since (device control can swap the buffer) has lost it.
  const uint32_t copied = FrameBytes(region.fullWidth, region.fullHeight, pixelBytes);
  if (buffer.size() < outBytes || frame != engine.work.buffer.data() || engine.work.buffer.size() < copied)
    return false;
  const std::span<const uint8_t> frameBytes(frame, copied);

  bool placed = true;
  bool warped = false;
  if (rule->scaleMode != 0) {
    ImgWarpParams warp;
    warp.outWidth = w;
    warp.outHeight = h;
    for (size_t i = 0; i < 4; ++i) {
      warp.sourceQuad[2 * i] = region.corners[i].x;
      warp.sourceQuad[2 * i + 1] = region.corners[i].y;
    }
    warp.sourceWidth = region.fullWidth;
    warp.sourceHeight = region.fullHeight;
    warp.order = engine.work.inputPixels == QvoInputPixels::Yvyu ? ImgYuvOrder::Yvyu : ImgYuvOrder::Yuyv;
    warped = yuv ? ImgWarpYuv(frameBytes, buffer, warp) : ImgWarpGrey(frameBytes, buffer, warp);
    placed = warped;
  }
  if (!warped) {
    // The locator grows its rectangle to whole blocks, also at the frame's border: there the border pixels stand in.
    const bool located =
        rule->mode == QvoCaptureRule::Mode::Located || rule->mode == QvoCaptureRule::Mode::LocatedVariant;
    const QvoRect& r = region.capture;
    QvoCopyImageRect(buffer.data(), frame, region.fullWidth, region.fullHeight, pixelBytes,
                     {r.x0, r.y0, r.x0 + w, r.y0 + h},
                     located ? QvoOutsidePixels::RepeatBorder : QvoOutsidePixels::Fill);
  }

  const std::vector<uint8_t> parameters = RuleParameters(*rule, QvoCaptureMarkEnabled(engine.protocol));
  QvoImageFormat format = QvoImageFormat::Grey;
  if (yuv) format = engine.work.inputPixels == QvoInputPixels::Yvyu ? QvoImageFormat::Yvyu : QvoImageFormat::Yuyv;
  QvoImageBuffer in{buffer.data(), uint32_t(buffer.size()), outBytes, w, h, uint8_t(format)};
  std::span<uint8_t> work = engine.work.buffer;
  QvoImageBuffer out{work.data(), uint32_t(work.size()), 0, 0, 0, uint8_t(QvoImageFormat::Grey)};
  const QvoProcessResult r = QvoProcessImage(&in, parameters, &out, nullptr);
  if (r == QvoProcessResult::InOutput) QvoImageCopy(out, in);
  capture.signature.size = in.size;
  capture.signature.width = in.width;
  capture.signature.height = in.height;
  capture.signature.format = in.format;
  return placed && (r == QvoProcessResult::InInput || r == QvoProcessResult::InOutput);
}

QvoCaptureInfo QvoCaptureInfoOf(const QvoEngine& engine, QvoCaptureKind kind) {
  if (!engine.capture) return {};
  return kind == QvoCaptureKind::Signature ? engine.capture->signature : engine.capture->image;
}

void QvoForgetCapture(QvoEngine& engine, QvoCaptureKind kind) {
  QvoCaptureContext& capture = QvoCaptureState(engine);
  (kind == QvoCaptureKind::Signature ? capture.signature : capture.image) = {};
}

uint32_t QvoGetSignatureImage(QvoEngine& engine, std::span<uint8_t> buffer, bool& produced) {
  constexpr uint32_t kTooSmall = 2;
  produced = false;
  const QvoCaptureInfo& descriptor = QvoCaptureState(engine).signature;
  if (buffer.size() < descriptor.size) return kTooSmall;
  if (QvoSpecialModeGet(engine) == special_mode::kSignatureRegion)
    produced = QvoRenderSignatureCapture(engine, buffer, descriptor.width, descriptor.height);
  return 0;
}

}  // namespace kestro::qvo
