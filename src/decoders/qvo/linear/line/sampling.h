// Line sampling and element extraction: a scan segment of the working image becomes a grey profile, the profile an
// interpolated profile, and that a list of bar and space widths for the linear scheduler.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "decoders/qvo/api/services.h"

namespace kestro::qvo {

// The longest grey profile: two samples per step of the largest image's widest diagonal.
inline constexpr int kQvoMaxGreySamples = 2 * 1296;

// How a segment was sampled.
enum class QvoSampling : uint8_t { Horizontal = 1, Vertical = 2, Diagonal = 3, XMajor = 4, YMajor = 5 };

// The ends of the decoded part on the line and a stacked symbol's span, for one segment decode.
struct QvoSegmentDecodeRecord {
  QvoSymbolResult* result = nullptr;
  int32_t startIndex = 0, endIndex = 0;  // samples; 0 means none
  int32_t rowDirectionX = 0, rowDirectionY = 0;
  int16_t rowDirectionValid = 0;
  uint16_t spanStart = 0, spanEnd = 0;
};

// The three ways a profile is cut into elements.
enum class QvoEdgeMethod : uint8_t { HalfSample = 0, QuarterSample = 1, Smoothed = 2 };

struct QvoLineBuffers {
  std::array<uint8_t, kQvoMaxGreySamples> grey{};
  std::array<uint8_t, kQvoMaxGreySamples> sharpened{};
  std::array<uint8_t, kQvoMaxProfileSamples> classes{};     // 1 light, 0 dark, per interpolated sample
  std::array<int32_t, kQvoMaxProfileSamples> localMeans{};  // the binariser's smoothed level per sample
  QvoSampling sampling = QvoSampling::Horizontal;
};

// Samples a segment of the working image into `out`; the sample count, 0 when nothing could be sampled.
struct QvoSampledLine {
  QvoSampling kind = QvoSampling::Horizontal;
  uint32_t count = 0;
};
// Cuts a segment to the working image, keeping its direction; false when it misses the image.
bool QvoClipSegment(const QvoImageContext& image, std::array<int32_t, 4>& segment);
QvoSampledLine QvoSampleSegment(QvoEngine& engine, const std::array<int32_t, 4>& segment, std::span<uint8_t> out,
                                bool flag);

int QvoDecodeProfile(QvoEngine& engine, std::span<const uint8_t> profile, QvoSegmentDecodeRecord* record, uint32_t mode,
                     uint32_t& postalRun);
int QvoSharpenAndDecode(QvoEngine& engine, std::span<const uint8_t> profile, QvoSegmentDecodeRecord* record,
                        uint32_t mode, uint32_t& postalRun);
void QvoAfterLineDecode(QvoEngine& engine, bool rereadCheck, QvoSymbolResult& result);
int QvoDecodeElementLine(QvoEngine& engine, bool discardPartials, const QvoElementLine& line, bool keep,
                         uint8_t lineMode);

// The interpolators write into the work area's profile and keep the most active block's statistics; each answers
// that block's activity.
uint32_t QvoInterpolateHalf(QvoEngine& engine, std::span<const uint8_t> profile);
uint32_t QvoInterpolateQuarter(QvoEngine& engine, std::span<const uint8_t> profile);
uint32_t QvoSmoothProfile(QvoEngine& engine, std::span<const uint8_t> profile);
// Cuts the interpolated profile into the element buffer, from the most active block out to the quiet zones; the
// first colour (1 dark).
uint16_t QvoBinarizeProfile(QvoEngine& engine, uint32_t step);
// Cuts the whole interpolated profile into `widths`, the walks starting at `level`: at most 510 widths from the
// first walked sample on, then a closing width of 512 and a 0.
struct QvoProfileCut {
  uint16_t firstColour = 0;  // 1 dark
  uint32_t count = 0;        // the closing width included
};
QvoProfileCut QvoBinarizeWholeProfile(QvoEngine& engine, uint32_t step, int32_t level, std::span<uint16_t> widths);

}  // namespace kestro::qvo
