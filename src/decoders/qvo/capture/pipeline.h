// The image conditioning pipeline: whole frames handed to image conditioning and the capture images are processed by
// one chain of image operations in a fixed order, described by a compact block of tagged items, and optionally
// encoded as a JPEG or a Group 4 TIFF file. Errors are reported as events to the caller's reply buffer.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "decoders/qvo/api/state.h"

namespace kestro::qvo {

// The formats of an image record.
enum class QvoImageFormat : uint8_t { Grey = 0, Jpeg = 1, Tiff = 2, Yuyv = 3, Yvyu = 4 };

// An image the caller owns: `capacity` bytes at `data`, of which `size` hold the image.
struct QvoImageBuffer {
  uint8_t* data = nullptr;
  uint32_t capacity = 0;
  uint32_t size = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  QvoImageFormat format = QvoImageFormat::Grey;

  bool IsYuv() const { return format == QvoImageFormat::Yuyv || format == QvoImageFormat::Yvyu; }
  int PixelBytes() const { return IsYuv() ? 2 : 1; }
};

// The event the pipeline reports with, and its first bytes.
inline constexpr uint16_t kQvoConditioningEvent = 0x20C1;
namespace conditioning_report {
inline constexpr uint8_t kNoParameters = 3;  // also: the encoded file is empty or does not fit
inline constexpr uint8_t kUnknownItem = 8;
inline constexpr uint8_t kRepeatedItem = 9;
inline constexpr uint8_t kOutOfRange = 11;
inline constexpr uint8_t kBufferTooSmall = 12;
}  // namespace conditioning_report

// The item tags of a parameter block.
namespace conditioning_item {
inline constexpr uint8_t kStretch = 0x01;
inline constexpr uint8_t kSharpen = 0x02;
inline constexpr uint8_t kRotate = 0x03;
inline constexpr uint8_t kSubsample = 0x04;
inline constexpr uint8_t kSmooth = 0x05;
inline constexpr uint8_t kGamma = 0x06;
inline constexpr uint8_t kFlatten = 0x07;
inline constexpr uint8_t kTestPattern = 0x08;
inline constexpr uint8_t kInvert = 0x09;
inline constexpr uint8_t kYuvToGrey = 0x0A;
inline constexpr uint8_t kMark = 0x3F;
inline constexpr uint8_t kBrightnessContrast = 0x40;
inline constexpr uint8_t kBinarize = 0x41;
inline constexpr uint8_t kEncode = 0x42;
inline constexpr uint8_t kCrop = 0x80;
}  // namespace conditioning_item

enum class QvoEncoding : uint8_t { None = 0, Jpeg = 1, Tiff = 2 };
enum class QvoBinarization : uint8_t { Off = 0, Plain = 1, SubPixel = 2 };

struct QvoCropItem {
  uint16_t x = 0, y = 0, width = 0, height = 0;
  bool Off() const { return x == 0 && y == 0 && width == 0 && height == 0; }
};

// A parsed and validated parameter block; 0 everywhere means the step is off.
struct QvoConditioning {
  uint8_t stretch = 0;
  uint8_t sharpen = 0;
  uint8_t rotate = 0;  // quarter turns clockwise
  uint8_t subsample = 0;
  uint8_t sigma = 0;
  uint8_t gamma = 0;  // tenths
  uint8_t flatten = 0;
  uint8_t testPattern = 0;
  bool invert = false;
  bool yuvToGrey = false;
  bool mark = false;
  bool adjustTone = false;
  int8_t brightness = 0, contrast = 0;
  QvoBinarization binarization = QvoBinarization::Off;
  uint8_t thresholdOffset = 0;  // the code of the offset table
  QvoEncoding encoding = QvoEncoding::None;
  uint8_t quality = 0;
  QvoCropItem crop;
};

// Parses a parameter block; on an error it reports once and answers none.
std::optional<QvoConditioning> QvoParseConditioning(std::span<const uint8_t> block, QvoEventBuffer* reply);

// Where QvoProcessImage left its result.
enum class QvoProcessResult : int { InInput = 0, InOutput = 1, Error = 2, OneImageOnly = 3 };

// Runs the pipeline on `in`, with `out` as the spare image; both null validates the block only. An input record
// without data only computes the result's size, which it leaves in `out`.
QvoProcessResult QvoProcessImage(QvoImageBuffer* in, std::span<const uint8_t> block, QvoImageBuffer* out,
                                 QvoEventBuffer* reply);

// Copies the image when it fits the target's capacity; false (and nothing changed) otherwise.
bool QvoImageCopy(const QvoImageBuffer& src, QvoImageBuffer& dst);

// The image conditioning call of the decode interface: a qvoResult status. Pipeline errors are reported only
// through the reply buffer.
uint32_t ImageConditioning(QvoEngine& engine, QvoImageBuffer* in, std::span<const uint8_t> block, QvoImageBuffer* out,
                           QvoEventBuffer* reply);

}  // namespace kestro::qvo
