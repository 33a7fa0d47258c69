/*
 * Conditions an image by a block of tagged items that crop, scale, turn, filter, binarise, mark or
 * encode it. ImageConditioning provides a temporary image, QvoProcessImage has the block parsed
 * into a QvoConditioning, and a Pipeline runs the wanted steps in a fixed order, whatever their
 * order in the block. The steps pass the image back and forth between two buffers, and the result
 * value says in which one it ended, so that it can be copied when it is in the wrong one. An input
 * without pixels makes a sizing run, which does the size arithmetic alone.
 */
#include "decoders/qvo/capture/pipeline.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "decoders/qvo/capture/diagnostics.h"
#include "decoders/qvo/imaging/filters.h"
#include "decoders/qvo/imaging/scaling.h"
#include "decoders/qvo/imaging/thresholds.h"
#include "decoders/qvo/imaging/writers.h"
#include "decoders/qvo/protocol/events.h"

namespace kestro::qvo {
namespace {

namespace item = conditioning_item;
namespace report = conditioning_report;

// The value lengths given by a tag's top two bits.
constexpr uint8_t kLengthMask = 0xC0;
constexpr uint8_t kLongItem = 0x80;  // a 16-bit length and that many bytes
constexpr uint8_t kTwoBytes = 0x40;
constexpr size_t kCropItemLength = 8;

// The ranges of the one-byte items and of the two bytes of the two-byte items.
struct ItemRule {
  uint8_t tag;
  int min0, max0;
  int min1 = 0, max1 = 0;  // the second byte of a two-byte item
  bool signedBytes = false;
};
// The parser looks a tag up here, so an item without a row is unknown, except for the crop. The
// ranges also keep the later table lookups in bounds: stretch, sharpen and flatten up to 3 index
// tables of four, the threshold offset up to 4 a table of five.
constexpr std::array<ItemRule, 14> kItemRules{{
    {item::kStretch, 0, 3},
    {item::kSharpen, 0, 3},
    {item::kRotate, 0, 3},
    {item::kSubsample, 0, 7},
    {item::kSmooth, 0, 9},
    {item::kGamma, 2, 50},
    {item::kFlatten, 0, 3},
    {item::kTestPattern, 0, 2},
    {item::kInvert, 0, 1},
    {item::kYuvToGrey, 0, 1},
    {item::kMark, 0, 255},
    {item::kBrightnessContrast, -100, 100, -100, 100, true},
    {item::kBinarize, 0, 2, 0, 4},
    {item::kEncode, 0, 2, 0, 100},
}};

// Table values of the steps.
constexpr std::array<int, 4> kFlattenWindows{0, 100, 50, 10};  // pixels
constexpr std::array<int, 4> kUnsharpAmounts{0, 50, 75, 90};   // percent
// Index 2 leaves the estimated threshold as it is; lower indexes raise it and higher ones lower
// it.
constexpr std::array<int, 5> kThresholdOffsets{20, 10, 0, -10, -20};
// Histogram stretch: the shares cut off at the dark and the light end, in tenths of a percent, by mode.
struct CutPair {
  int low, high;
};
// Mode 2 cuts 2 percent at the dark end and 30 percent at the light end.
constexpr std::array<CutPair, 4> kStretchCuts{{{0, 0}, {10, 10}, {20, 300}, {300, 20}}};
constexpr int kUnsharpRadius = 2;
constexpr int kSigma9Below = 2;      // the 9-tap filter runs with sigma - 2
constexpr int kLargestSigma3x3 = 4;  // above this the 9-tap filter is used
constexpr int kLargestJpegQuality = 90;
constexpr int kTiffFallbackQuality = 50;
constexpr int kJpegBlock = 8;  // the encoder's block: JPEG images are cut to multiples of it
constexpr int kMarkMargin = 6;
constexpr int kGammaTenthsToPercent = 10;
// A sizing run reserves this much beyond the largest image for an encoded file's headers.
constexpr uint32_t kFileHeaderReserve = 4096;

// A null reply makes this silent, which the sizing run in ImageConditioning uses so that a failure
// is reported only once, by the real run.
void Report(QvoEventBuffer* reply, std::initializer_list<uint8_t> bytes) {
  if (reply != nullptr) QvoEventTagTo(*reply, kQvoConditioningEvent, bytes);
}

// Takes the bytes as they are: the parser must have checked length and range first, since the
// indexes and the enum casts here are not checked again.
bool Store(QvoConditioning& c, uint8_t tag, std::span<const uint8_t> v) {
  const auto s = [&](size_t i) { return int8_t(v[i]); };
  switch (tag) {
    case item::kStretch:
      c.stretch = v[0];
      break;
    case item::kSharpen:
      c.sharpen = v[0];
      break;
    case item::kRotate:
      c.rotate = v[0];
      break;
    case item::kSubsample:
      c.subsample = v[0];
      break;
    case item::kSmooth:
      c.sigma = v[0];
      break;
    case item::kGamma:
      c.gamma = v[0];
      break;
    case item::kFlatten:
      c.flatten = v[0];
      break;
    case item::kTestPattern:
      c.testPattern = v[0];
      break;
    case item::kInvert:
      c.invert = v[0] != 0;
      break;
    case item::kYuvToGrey:
      c.yuvToGrey = v[0] != 0;
      break;
    case item::kMark:
      c.mark = true;
      break;
    case item::kBrightnessContrast:
      c.adjustTone = true;
      c.brightness = s(0);
      c.contrast = s(1);
      break;
    case item::kBinarize:
      c.binarization = QvoBinarization(v[0]);
      c.thresholdOffset = v[1];
      break;
    case item::kEncode:
      c.encoding = QvoEncoding(v[0]);
      // Values from 91 to 100 pass the range check and are lowered to 90 here.
      c.quality = uint8_t(std::min<int>(v[1], kLargestJpegQuality));
      break;
    case item::kCrop:
      // The crop holds four 16-bit numbers, high byte first, so 01 40 is 320.
      c.crop = {uint16_t(v[0] << 8 | v[1]), uint16_t(v[2] << 8 | v[3]), uint16_t(v[4] << 8 | v[5]),
                uint16_t(v[6] << 8 | v[7])};
      break;
    default:
      return false;
  }
  return true;
}

bool InRange(const ItemRule& rule, std::span<const uint8_t> v) {
  const auto value = [&](size_t i) { return rule.signedBytes ? int(int8_t(v[i])) : int(v[i]); };
  if (value(0) < rule.min0 || value(0) > rule.max0) return false;
  return v.size() < 2 || (value(1) >= rule.min1 && value(1) <= rule.max1);
}

}  // namespace

// Reads a zero byte and then items of a tag and its value, up to the end of the block. The first
// error reports one code and drops everything read so far. A block of just the zero byte is valid
// and gives the defaults.
std::optional<QvoConditioning> QvoParseConditioning(std::span<const uint8_t> block, QvoEventBuffer* reply) {
  if (block.empty() || block.data() == nullptr || block[0] != 0) {
    Report(reply, {report::kNoParameters});
    return std::nullopt;
  }
  QvoConditioning c;
  std::array<bool, 256> seen{};
  size_t at = 1;
  while (at < block.size()) {
    const uint8_t tag = block[at++];
    // Tags with top bits 00 or 11 keep this length of one byte; 01 gives two, and 10 is followed
    // by a length of its own.
    size_t length = 1;
    if ((tag & kLengthMask) == kLongItem) {
      if (at + 2 > block.size()) {
        Report(reply, {report::kOutOfRange, tag});
        return std::nullopt;
      }
      length = size_t(block[at]) << 8 | block[at + 1];
      at += 2;
    } else if ((tag & kLengthMask) == kTwoBytes) {
      length = 2;
    }
    // A value cut by the end of the block is as wrong as a value out of range.
    if (length > block.size() - at) {
      Report(reply, {report::kOutOfRange, tag});
      return std::nullopt;
    }
    const std::span<const uint8_t> value = block.subspan(at, length);
    at += length;
    const auto rule =
        std::find_if(kItemRules.begin(), kItemRules.end(), [&](const ItemRule& r) { return r.tag == tag; });
    if (rule == kItemRules.end() && tag != item::kCrop) {
      Report(reply, {report::kUnknownItem, tag});
      return std::nullopt;
    }
    if (seen[tag]) {
      Report(reply, {report::kRepeatedItem, tag});
      return std::nullopt;
    }
    seen[tag] = true;
    // The crop must be tested first, as it has no row and rule is then the end iterator, which
    // must not be dereferenced.
    const bool fits = tag == item::kCrop ? length == kCropItemLength : InRange(*rule, value);
    if (!fits) {
      Report(reply, {report::kOutOfRange, tag});
      return std::nullopt;
    }
    Store(c, tag, value);
  }
  // Sub-pixel codes only go into TIFF files; a TIFF file needs a binarised image.
  if (c.binarization != QvoBinarization::Off && c.encoding != QvoEncoding::Tiff)
    c.binarization = QvoBinarization::Plain;
  // Done after the loop so that the order of the items does not matter. Pipeline relies on it:
  // EncodeTiff is reached only with a binarised image.
  if (c.encoding == QvoEncoding::Tiff && c.binarization == QvoBinarization::Off) {
    c.encoding = QvoEncoding::Jpeg;
    c.quality = kTiffFallbackQuality;
  }
  return c;
}

// Copies pixels and record but leaves dst its own memory and capacity. When the image does not
// fit, dst stays untouched. memmove allows the two images to overlap.
bool QvoImageCopy(const QvoImageBuffer& src, QvoImageBuffer& dst) {
  if (src.size > dst.capacity || dst.data == nullptr) return false;
  if (src.size != 0 && src.data != dst.data) std::memmove(dst.data, src.data, src.size);
  dst.size = src.size;
  dst.width = src.width;
  dst.height = src.height;
  dst.format = src.format;
  return true;
}

namespace {

ImgPixelFormat PixelFormat(QvoImageFormat f) {
  if (f == QvoImageFormat::Yuyv) return ImgPixelFormat::Yuyv;
  if (f == QvoImageFormat::Yvyu) return ImgPixelFormat::Yvyu;
  return ImgPixelFormat::Grey;
}

// Maps the luma so that the given shares of the darkest and of the lightest pixels saturate.
void StretchWithCuts(const ImgFrame& frame, CutPair cuts) {
  std::array<uint32_t, 256> histogram{};
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) ++histogram[frame.Luma(x, y)];
  const uint64_t pixels = uint64_t(frame.width) * uint64_t(frame.height);
  const uint64_t lowCount = pixels * uint64_t(cuts.low) / 1000, highCount = pixels * uint64_t(cuts.high) / 1000;
  int low = 0, high = 255;
  // low stops at the first level where the running count exceeds the share, and high does the same
  // from the light end. With a cut of 0 only empty levels are passed, so the range runs from the
  // darkest to the lightest pixel.
  for (uint64_t sum = 0; low < 255 && (sum += histogram[size_t(low)]) <= lowCount;) ++low;
  for (uint64_t sum = 0; high > 0 && (sum += histogram[size_t(high)]) <= highCount;) --high;
  // An image of a single level ends with low equal to high; it stays as it is, and the division
  // below never meets 0.
  if (high <= low) return;
  std::array<uint8_t, 256> map{};
  // With low 50 and high 200, level 125 maps to 75 * 255 / 150 = 127, and levels outside the range
  // go to 0 or 255.
  for (int v = 0; v < 256; ++v) map[size_t(v)] = uint8_t(std::clamp((v - low) * 255 / (high - low), 0, 255));
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) frame.Luma(x, y) = map[frame.Luma(x, y)];
}

// The current image C and the spare S of one run; a step writes into S and then exchanges the two.
class Pipeline {
 public:
  Pipeline(QvoImageBuffer* in, QvoImageBuffer* out, QvoEventBuffer* reply)
      : in_(in), out_(out), c_(in), s_(out), reply_(reply), sizing_(in->data == nullptr) {}

  // Stops at the first step that fails. By then earlier steps may have overwritten both buffers,
  // so neither can be counted on to hold the input any more.
  QvoProcessResult Run(const QvoConditioning& p) {
    const bool binarize = p.binarization != QvoBinarization::Off;
    // Binarize reads one byte per pixel, so a YUV image must be grey by then even when the grey
    // item is off.
    if (c_->IsYuv() && (p.yuvToGrey || binarize) && !YuvToGrey()) return QvoProcessResult::Error;
    // Cropping before subsampling keeps the crop in pixels of the input.
    if (!p.crop.Off() && !Crop(p.crop)) return QvoProcessResult::Error;
    if (p.subsample != 0 && !Subsample(p.subsample)) return QvoProcessResult::Error;
    if (p.invert) InPlace([](const ImgFrame& f) { ImgInvert(f); });
    if (p.testPattern != 0) InPlace([](const ImgFrame& f) { ImgTestPattern(f); });
    if (p.rotate != 0 && !Rotate(p.rotate)) return QvoProcessResult::Error;
    if (p.sigma != 0) {
      const int sigma = p.sigma;
      // Sigma 4 still uses the 3 x 3 filter; sigma 5 takes the 9-tap filter with 5 - 2 = 3.
      const bool wide = sigma > kLargestSigma3x3;
      if (!Filtered([&](const ImgFrame& f) {
            wide ? ImgSigmaFilter9(f, sigma - kSigma9Below) : ImgSigmaFilter3x3(f, sigma);
          }))
        return QvoProcessResult::Error;
    }
    if (p.flatten != 0 &&
        !Filtered([&](const ImgFrame& f) { ImgFlattenIllumination(f, kFlattenWindows[p.flatten] / 2); }))
      return QvoProcessResult::Error;
    if (p.sharpen != 0 &&
        !Filtered([&](const ImgFrame& f) { ImgUnsharpMask(f, kUnsharpRadius, kUnsharpAmounts[p.sharpen]); }))
      return QvoProcessResult::Error;
    // The contrast item of -100 to 100 is passed on as 0 to 200.
    if (p.adjustTone) InPlace([&](const ImgFrame& f) { ImgBrightnessContrast(f, p.brightness, 100 + p.contrast); });
    if (p.stretch != 0) InPlace([&](const ImgFrame& f) { StretchWithCuts(f, kStretchCuts[p.stretch]); });
    if (p.gamma != 0) InPlace([&](const ImgFrame& f) { ImgGamma(f, p.gamma * kGammaTenthsToPercent); });
    const bool subPixel = p.binarization == QvoBinarization::SubPixel;
    if (binarize && !Binarize(subPixel, kThresholdOffsets[p.thresholdOffset])) return QvoProcessResult::Error;
    // The mark goes on after binarisation, which would threshold it, and before encoding, after
    // which the data are no longer pixels.
    if (p.mark) InPlace([&](const ImgFrame& f) { StampMark(f, binarize); });
    if (p.encoding == QvoEncoding::Tiff && !EncodeTiff(subPixel)) return QvoProcessResult::Error;
    if (p.encoding == QvoEncoding::Jpeg && !EncodeJpeg(p.quality)) return QvoProcessResult::Error;
    if (sizing_) {
      // The output record says what the result needs: its size, and as capacity the largest image on the way.
      const QvoImageBuffer result = *c_;
      *out_ = result;
      out_->capacity = std::max(largest_, result.size);
      return QvoProcessResult::InOutput;
    }
    // Each exchange moved the image to the other buffer, so their number decides where it is now.
    return c_ == in_ ? QvoProcessResult::InInput : QvoProcessResult::InOutput;
  }

 private:
  ImgFrame Frame(const QvoImageBuffer& b) const {
    return {b.data, b.width, b.height, b.IsYuv() ? PixelFormat(b.format) : ImgPixelFormat::Grey};
  }
  // The spare must hold `bytes`; a sizing run only notes the size.
  bool SpareHolds(uint64_t bytes) {
    if (sizing_) {
      largest_ = uint32_t(std::min<uint64_t>(std::max<uint64_t>(largest_, bytes), UINT32_MAX));
      return true;
    }
    if (bytes <= s_->capacity && s_->data != nullptr) return true;
    Report(reply_, {report::kBufferTooSmall});
    return false;
  }
  // The spare becomes the current image with the given record.
  void Produced(uint16_t width, uint16_t height, QvoImageFormat format, uint32_t size) {
    // Only the record changes; data and capacity stay with their buffer. A sizing run calls this
    // too, so later steps see the right width, height and size.
    s_->width = width;
    s_->height = height;
    s_->format = format;
    s_->size = size;
    std::swap(c_, s_);
  }
  std::span<uint8_t> Spare() const { return {s_->data, s_->capacity}; }
  uint32_t Bytes(int width, int height, const QvoImageBuffer& like) const {
    return uint32_t(width) * uint32_t(height) * uint32_t(like.PixelBytes());
  }

  template <typename Op>
  void InPlace(Op op) {
    if (!sizing_) op(Frame(*c_));
  }
  // A filter that needs its own output: the image is copied into the spare and filtered there.
  template <typename Op>
  bool Filtered(Op op) {
    if (!SpareHolds(c_->size)) return false;
    // A sizing run may leave without an exchange, since a filter changes neither size nor format.
    if (sizing_) return true;
    std::memcpy(s_->data, c_->data, c_->size);
    // After the exchange Frame gives the copy, so the filter must be run last.
    Produced(c_->width, c_->height, c_->format, c_->size);
    op(Frame(*c_));
    return true;
  }

  bool YuvToGrey() {
    const uint32_t bytes = uint32_t(c_->width) * c_->height;
    if (!SpareHolds(bytes)) return false;
    if (!sizing_) ImgYuvToGrey({c_->data, c_->size}, c_->width, c_->height, Spare());
    Produced(c_->width, c_->height, QvoImageFormat::Grey, bytes);
    return true;
  }

  bool Crop(const QvoCropItem& crop) {
    if (crop.x >= c_->width || crop.y >= c_->height) {
      Report(reply_, {report::kOutOfRange, item::kCrop});
      return false;
    }
    const int restWidth = c_->width - crop.x, restHeight = c_->height - crop.y;
    // Zero or too large means up to the edge: in an image 640 wide, x 600 and width 100 give 40.
    const int width = crop.width == 0 || crop.width >= restWidth ? restWidth : crop.width;
    const int height = crop.height == 0 || crop.height >= restHeight ? restHeight : crop.height;
    if (!SpareHolds(Bytes(width, height, *c_))) return false;
    ImgSize size{uint16_t(width), uint16_t(height)};
    if (!sizing_) size = ImgCrop(Frame(*c_), {crop.x, crop.y, crop.x + width, crop.y + height}, Spare());
    Produced(size.width, size.height, c_->format, Bytes(size.width, size.height, *c_));
    return true;
  }

  bool Subsample(int code) {
    // Code 2 divides by 3, or by 4 for YUV; code 4 divides by 5, or by 8 for YUV.
    int factor = code + 1;
    if (c_->IsYuv()) {
      // Whole pixel pairs: the next power of two.
      int power = 2;
      while (power < factor) power *= 2;
      factor = power;
    }
    const int width = c_->width / factor, height = c_->height / factor;
    if (!SpareHolds(Bytes(width, height, *c_))) {
      s_->size = 0;
      return false;
    }
    ImgSize size{uint16_t(width), uint16_t(height)};
    if (!sizing_) size = ImgSubsample(Frame(*c_), factor, Spare());
    Produced(size.width, size.height, c_->format, Bytes(size.width, size.height, *c_));
    return true;
  }

  bool Rotate(int quarterTurns) {
    if (!SpareHolds(c_->size)) return false;
    ImgFrame from = Frame(*c_);
    // A YUV image turned on its side keeps whole pixel pairs: its new width is made even.
    const bool sideways = quarterTurns % 2 == 1;
    // The height becomes the width: 481 rows are cut to 480.
    if (sideways && c_->IsYuv()) from.height &= ~1;
    ImgSize size = sideways ? ImgSize{uint16_t(from.height), uint16_t(from.width)}
                            : ImgSize{uint16_t(from.width), uint16_t(from.height)};
    if (!sizing_) size = ImgRotate(from, quarterTurns, Spare());
    Produced(size.width, size.height, c_->format, Bytes(size.width, size.height, *c_));
    return true;
  }

  bool Binarize(bool subPixel, int offset) {
    const int w = c_->width, h = c_->height;
    // Sub-pixel output has four bytes for a pixel, while the record keeps the width and height in
    // pixels. subPixelCodes_ remembers this for StampMark, which doubles both sides.
    const uint32_t bytes = uint32_t(w) * uint32_t(h) * (subPixel ? 4u : 1u);
    if (!SpareHolds(bytes)) return false;
    if (!sizing_) {
      // A YUV input was made grey by the first step.
      const std::span<const uint8_t> grey(c_->data, size_t(w) * size_t(h));
      const int threshold = std::clamp(ImgEstimateThreshold(grey, w, h) + offset, 0, 255);
      ImgBinarize(grey, Spare(), w, h, threshold, subPixel);
    }
    subPixelCodes_ = subPixel;
    Produced(uint16_t(w), uint16_t(h), QvoImageFormat::Grey, bytes);
    return true;
  }

  // The frame comes by value, so doubling its sides does not touch the image's record.
  void StampMark(ImgFrame frame, bool inverted) {
    if (subPixelCodes_) {
      frame.width *= 2;
      frame.height *= 2;
    }
    // An image lower than the mark and its margin gets the mark at row 0.
    const int y = std::max(frame.height - kImgMarkHeight - kMarkMargin, 0);
    // On a binarised image the mark is drawn in inverted colours.
    if (inverted) ImgInvert(frame);
    ImgStampWatermark(frame, kMarkMargin, y);
    if (inverted) ImgInvert(frame);
  }

  bool EncodeTiff(bool subPixel) {
    if (sizing_) {
      // The encoded size is not known in advance, so the unpacked image and the reserve stand for
      // it.
      SpareHolds(uint64_t(c_->size) + kFileHeaderReserve);
      Produced(c_->width, c_->height, QvoImageFormat::Tiff, c_->size);
      return true;
    }
    const auto packed = ImgPackBits1bpp({c_->data, c_->size}, c_->width, c_->height, subPixel);
    if (!packed) {
      LogPrintf(log_level::kError, "TIFF packbits allocation failed");
      Report(reply_, {report::kNoParameters});
      return false;
    }
    // The writer reads the packed bits from the current image's memory, so its record must be
    // brought in line first. Rows are padded to whole bytes: a width of 641 takes 81.
    c_->width = uint16_t(packed->width);
    c_->height = uint16_t(packed->height);
    c_->size = uint32_t((packed->width + 7) / 8) * uint32_t(packed->height);
    const uint32_t size = ImgWriteTiffG4({c_->data, c_->size}, packed->width, packed->height, Spare());
    if (size == 0 || size > s_->capacity) {
      Report(reply_, {report::kNoParameters});
      return false;
    }
    Produced(uint16_t(packed->width), uint16_t(packed->height), QvoImageFormat::Tiff, size);
    return true;
  }

  bool EncodeJpeg(int quality) {
    // A 645 x 483 image is cut to 640 x 480. The cut goes through the spare, so the encoder then
    // writes into the buffer the image came from.
    const int w = c_->width / kJpegBlock * kJpegBlock, h = c_->height / kJpegBlock * kJpegBlock;
    if (w != c_->width || h != c_->height) {
      if (!SpareHolds(Bytes(w, h, *c_))) return false;
      ImgSize size{uint16_t(w), uint16_t(h)};
      if (!sizing_ && w > 0 && h > 0) size = ImgCrop(Frame(*c_), {0, 0, w, h}, Spare());
      Produced(size.width, size.height, c_->format, Bytes(size.width, size.height, *c_));
    }
    if (sizing_) {
      SpareHolds(uint64_t(c_->size) + kFileHeaderReserve);
      Produced(c_->width, c_->height, QvoImageFormat::Jpeg, c_->size);
      return true;
    }
    const std::span<const uint8_t> pixels(c_->data, c_->size);
    uint32_t size = 0;
    if (c_->IsYuv()) {
      const ImgYuvOrder order = c_->format == QvoImageFormat::Yvyu ? ImgYuvOrder::Yvyu : ImgYuvOrder::Yuyv;
      size = ImgWriteJpegYuv(pixels, c_->width, c_->height, order, Spare(), quality);
    } else {
      size = ImgWriteJpegGrey(pixels, c_->width, c_->height, Spare(), quality);
    }
    if (size == 0 || size > s_->capacity) {
      Report(reply_, {report::kNoParameters});
      return false;
    }
    Produced(c_->width, c_->height, QvoImageFormat::Jpeg, size);
    return true;
  }

  // These two stay fixed, so that Run can tell at the end which of the caller's buffers c_ points
  // to.
  QvoImageBuffer* in_;
  QvoImageBuffer* out_;
  QvoImageBuffer* c_;
  QvoImageBuffer* s_;
  QvoEventBuffer* reply_;
  bool sizing_;
  bool subPixelCodes_ = false;
  uint32_t largest_ = 0;
};

}  // namespace

// The block is parsed before the images are looked at, so a call with two null images serves as a
// check of the block alone.
QvoProcessResult QvoProcessImage(QvoImageBuffer* in, std::span<const uint8_t> block, QvoImageBuffer* out,
                                 QvoEventBuffer* reply) {
  const auto parameters = QvoParseConditioning(block, reply);
  if (!parameters) return QvoProcessResult::Error;
  if (in == nullptr && out == nullptr) return QvoProcessResult::InInput;
  if (in == nullptr || out == nullptr) return QvoProcessResult::OneImageOnly;
  return Pipeline(in, out, reply).Run(*parameters);
}

namespace {

// The qvoResult codes of image conditioning.
constexpr uint32_t kDone = 0;
constexpr uint32_t kInvalid = 1;
constexpr uint32_t kOutOfMemory = 4;
constexpr uint32_t kOneImageOnly = 12;
// Parameter blocks are logged up to this many bytes.
constexpr size_t kLoggedParameterBytes = 16;

void LogCall(std::span<const uint8_t> block, bool withoutImages) {
  if (LogEnabled(log_level::kTrace) == 0) return;
  const std::string hex =
      QvoHexText(block.first(std::min(block.size(), kLoggedParameterBytes)), 3 * kLoggedParameterBytes + 1);
  LogPrintf(log_level::kTrace, withoutImages ? "ImageConditioning(%s) with NULL pointers" : "ImageConditioning(%s)",
            hex.c_str());
}

}  // namespace

// With a separate output the input is copied to the temporary image and its own pixels are left
// alone; without one the result replaces the input. A failed step still returns kDone, and only
// the reply tells of it.
uint32_t ImageConditioning(QvoEngine& engine, QvoImageBuffer* in, std::span<const uint8_t> block, QvoImageBuffer* out,
                           QvoEventBuffer* reply) {
  LogCall(block, in == nullptr && out == nullptr);
  if (in == nullptr && out == nullptr)
    return QvoProcessImage(nullptr, block, nullptr, reply) == QvoProcessResult::OneImageOnly ? kOneImageOnly : kDone;
  if (in == nullptr) return kInvalid;
  if (in->format != QvoImageFormat::Grey && !in->IsYuv()) {
    LogPrintf(log_level::kError,
              "ImageConditioning: Invalid input buffer format (supported formats are ENC_RAW_8BITS_GRAY_LEVEL, "
              "ENC_RAW_YUYV, ENC_RAW_YVYU)");
    return kInvalid;
  }

  // The temporary image: the input's size beside a separate output, else the size of the result.
  uint32_t needed = in->size;
  if (out == nullptr) {
    QvoImageBuffer sizingIn = *in, sizingOut;
    // This clears the pointer in the copy alone and so asks for a sizing run. A 640 x 480 grey
    // image with sub-pixel TIFF needs 307200 * 4 + 4096 = 1232896 bytes. If the run fails, the
    // input's size stands and the real run reports the error.
    sizingIn.data = nullptr;
    if (QvoProcessImage(&sizingIn, block, &sizingOut, nullptr) == QvoProcessResult::InOutput)
      needed = std::max(sizingOut.capacity, in->size);
  }
  // Declared out here because memory points into it until the end of the call.
  std::vector<uint8_t> allocated;
  std::span<uint8_t> memory = engine.api.temporaryImage;
  // A temporary image set in the engine takes precedence; when it is too small the call fails and
  // does not fall back to allocating.
  if (!memory.empty()) {
    if (memory.size() < needed) {
      LogPrintf(log_level::kError, "ImageConditioning: Tmp buffer too small (%u bytes required)", needed);
      return kOutOfMemory;
    }
  } else {
    try {
      allocated.resize(needed);
    } catch (const std::bad_alloc&) {
      LogPrintf(log_level::kError, "ImageConditioning: Out of memory (%u bytes required)", needed);
      return kOutOfMemory;
    }
    memory = allocated;
  }
  QvoImageBuffer temporary{memory.data(), uint32_t(memory.size()), 0, 0, 0, QvoImageFormat::Grey};

  QvoProcessResult r;
  // A final copy that does not fit is reported like any step's output that does not fit.
  const auto copy = [&](const QvoImageBuffer& from, QvoImageBuffer& to) {
    if (!QvoImageCopy(from, to)) Report(reply, {report::kBufferTooSmall});
  };
  if (out != nullptr) {
    QvoImageCopy(*in, temporary);
    r = QvoProcessImage(&temporary, block, out, reply);
    if (r == QvoProcessResult::InInput) copy(temporary, *out);
  } else {
    r = QvoProcessImage(in, block, &temporary, reply);
    // An even number of exchanges has already left the result in the input.
    if (r == QvoProcessResult::InOutput) copy(temporary, *in);
  }
  return r == QvoProcessResult::OneImageOnly ? kOneImageOnly : kDone;
}

}  // namespace kestro::qvo
