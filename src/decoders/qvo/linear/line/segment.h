// Scan-line segments: the budget of one image pass, the alternating direction, the sampling and decoding of each
// segment, and the traces partial reads of stacked symbols leave for the following segments.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "decoders/qvo/api/services.h"

namespace kestro::qvo {

// The side points of the PDF417 symbol being collected, in full-image coordinates. Side 1 is the start side.
struct QvoPdf417Side {
  QvoPoint lowest, highest;
  uint16_t lowestRow = 0, highestRow = 0;
  uint16_t count = 0;
};
struct QvoPdf417Sides {
  QvoPdf417Side start, stop;
};

inline constexpr int32_t kQvoSegmentBudget = 200;
inline constexpr int32_t kQvoExtendedSegmentBudget = 400;

// |v - a| when v lies between a and b; otherwise 0 or 65535 by the side it lies on.
uint16_t QvoAxisDistance(int32_t v, int32_t a, int32_t b);
void QvoRecordPdf417Side(QvoEngine& engine, QvoPoint p, bool startSide, uint16_t row);
// Answers of the queries of group ' ': fixed information and the scan centre; bytes written.
uint32_t QvoFixedInfoBytes(std::span<uint8_t> out);
uint32_t QvoScanCentreBytes(const QvoEngine& engine, std::span<uint8_t> out);

// The segment decode with the two points where it meets a PDF417 symbol's sides, when the caller knows them.
int QvoScanLineSegmentWithin(QvoEngine& engine, std::array<int32_t, 4> segment, int mode,
                             const std::array<int32_t, 4>* bounds, QvoLineGuide* guide, QvoLineResult* lineResult,
                             bool flag);

}  // namespace kestro::qvo
