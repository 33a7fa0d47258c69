#include "decoders/qvo/linear/line/segment.h"

#include <algorithm>
#include <cstdlib>

#include "decoders/qvo/geometry/lines.h"
#include "decoders/qvo/geometry/pixels.h"
#include "decoders/qvo/geometry/tracing.h"
#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/stacked/pdf417_rows.h"

namespace kestro::qvo {

namespace {

constexpr int kShortestSegment = 5;  // pixels along both axes
constexpr int kLastRowNumber = 89;
constexpr int32_t kMissLimit = 30;
constexpr int kContinuesStatus = -254, kComponentStatus = -253;
constexpr int kEngineModelSharpened = 19;
constexpr uint32_t kSharpenLeast = 9;

struct Line {
  int32_t x0, y0, dx, dy, n;
  // Sample index i as a point of the working image, rounded (truncating signed division).
  QvoPoint At(int32_t i) const {
    const int32_t m = n - 1;
    if (m <= 0) return {x0, y0};
    return {x0 + (dx * i + m / 2) / m, y0 + (dy * i + m / 2) / m};
  }
};

bool InImage(const QvoImageContext& image, QvoPoint p) {
  return p.x >= 0 && p.y >= 0 && p.x <= image.workWidth && p.y <= image.workHeight;
}

// A MicroPDF417 row read gives its crossings; a side that keeps missing is forgotten.
void TrackMicroPdf(QvoEngine& engine, const Line& line, const QvoSegmentDecodeRecord& record) {
  QvoLineScanState& scan = engine.lineScan;
  const auto track = [&](int32_t index, QvoPoint& crossing, int32_t& misses) {
    if (index != 0 && index < line.n) {
      const QvoPoint p = line.At(index);
      crossing = InImage(engine.image, p) ? p : QvoPoint{};
      if (InImage(engine.image, p)) misses = 0;
    } else if (++misses > kMissLimit) {
      crossing = {};
      misses = 0;
    }
  };
  track(record.startIndex, scan.microPdfStart, scan.microPdfStartMisses);
  track(record.endIndex, scan.microPdfEnd, scan.microPdfEndMisses);
}

}  // namespace

uint16_t QvoAxisDistance(int32_t v, int32_t a, int32_t b) {
  if (v >= std::min(a, b) && v <= std::max(a, b)) return uint16_t(std::min(std::abs(v - a), 0xFFFF));
  if (v < std::min(a, b)) return a > b ? 0xFFFF : 0;
  return a < b ? 0xFFFF : 0;
}

void QvoRecordPdf417Side(QvoEngine& engine, QvoPoint p, bool startSide, uint16_t row) {
  QvoPdf417Sides& sides = QvoLinear(engine).pdf417Sides;
  QvoPdf417Side& side = startSide ? sides.start : sides.stop;
  const QvoPoint full = QvoToFullCoords(engine.image, p);
  if (row < 1 || row > kLastRowNumber) return;
  if (side.lowestRow == 0 || side.lowestRow > row) {
    side.lowest = full;
    side.lowestRow = row;
  }
  if (side.highestRow < row) {
    side.highest = full;
    side.highestRow = row;
  }
  ++side.count;
}

uint32_t QvoFixedInfoBytes(std::span<uint8_t> out) {
  constexpr std::array<uint8_t, 4> kInfo = {5, 16, 4, 0};
  if (out.size() < kInfo.size()) return 0;
  std::copy(kInfo.begin(), kInfo.end(), out.begin());
  return uint32_t(kInfo.size());
}

uint32_t QvoScanCentreBytes(const QvoEngine& engine, std::span<uint8_t> out) {
  if (out.size() < 4) return 0;
  const QvoPoint c = engine.lineScan.scanCentre;
  out[0] = uint8_t(c.x >> 8), out[1] = uint8_t(c.x), out[2] = uint8_t(c.y >> 8), out[3] = uint8_t(c.y);
  return 4;
}

int QvoScanLineSegment(QvoEngine& engine, int x0, int y0, int x1, int y1, int mode, QvoLineGuide* guide,
                       QvoLineResult* lineResult, bool quiet) {
  return QvoScanLineSegmentWithin(engine, {x0, y0, x1, y1}, mode, nullptr, guide, lineResult, quiet);
}

int QvoScanLineSegmentWithin(QvoEngine& engine, std::array<int32_t, 4> s, int mode,
                             const std::array<int32_t, 4>* bounds, QvoLineGuide* guide, QvoLineResult* lineResult,
                             bool flag) {
  QvoLinearContext& linear = QvoLinear(engine);
  QvoLineScanState& scan = engine.lineScan;
  scan.diagonal = 0;
  ++scan.segmentCount;
  if (guide) guide->state = QvoLineGuide::State::Unknown;
  if (lineResult) *lineResult = {};

  const int32_t budget = scan.extendedBudget ? kQvoExtendedSegmentBudget : kQvoSegmentBudget;
  if (scan.segmentCount >= budget && !(scan.extendedBudget && scan.segmentCount == budget)) {
    QvoPdf417RequestFinish(engine);  // the rows collected so far are all this image gives
    scan.budgetExhausted = 1;
    return 0;
  }

  const QvoImageContext& image = engine.image;
  if (mode == 2 && (std::min(s[0], s[2]) < 0 || std::max(s[0], s[2]) > image.workWidth - 1)) {
    const int slope = s[2] == s[0] ? 0 : (s[3] - s[1]) * 1024 / (s[2] - s[0]);
    if (const auto across = QvoLineThroughImage(image, (s[0] + s[2] + 1) >> 1, (s[1] + s[3] + 1) >> 1, slope))
      s = {across->x0, across->y0, across->x1, across->y1};
  }
  scan.directionToggle ^= 1;
  if (scan.directionToggle == 1) s = {s[2], s[3], s[0], s[1]};
  if (std::abs(s[2] - s[0]) < kShortestSegment && std::abs(s[3] - s[1]) < kShortestSegment) return 0;
  if (!QvoClipSegment(image, s)) return 0;

  auto& grey = linear.lineBuffers.grey;
  const QvoSampledLine sampled = QvoSampleSegment(engine, s, grey, flag);
  const int32_t n = int32_t(sampled.count);
  linear.lineBuffers.sampling = sampled.kind;
  QvoLineGeometry& geometry = engine.lineGeometry;
  geometry.sampleCount = n;
  geometry.segment = {s[0], s[1], s[2], s[3]};
  geometry.decodeFound = 0;
  engine.elements.decodedStart = engine.elements.decodedEnd = {};
  QvoSegmentDecodeRecord record;
  record.result = &engine.result;
  if (bounds) {
    const bool alongY = sampled.kind == QvoSampling::Vertical || sampled.kind == QvoSampling::YMajor;
    const int a = alongY ? (*bounds)[1] : (*bounds)[0], b = alongY ? (*bounds)[3] : (*bounds)[2];
    const int origin = alongY ? s[1] : s[0], far = alongY ? s[3] : s[2];
    record.spanStart = QvoAxisDistance(a, origin, far);
    record.spanEnd = QvoAxisDistance(b, origin, far);
    if (sampled.kind == QvoSampling::Diagonal) record.spanStart *= 2, record.spanEnd *= 2;
  }

  uint32_t postalRun = 0;
  const std::span<const uint8_t> profile(grey.data(), size_t(n));
  int status = QvoDecodeProfile(engine, profile, &record, uint32_t(mode), postalRun);
  if (status == 0 && engine.api.engineModel == kEngineModelSharpened && flag && uint32_t(n) > kSharpenLeast)
    status = QvoSharpenAndDecode(engine, profile, &record, uint32_t(mode), postalRun);

  const Line line{s[0], s[1], s[2] - s[0], s[3] - s[1], n};
  const QvoSymbolResult& result = engine.result;
  if (!scan.extendedBudget && result.symbology == qvo_id::kMicroPdf417 && result.kind == QvoResultKind::StackedRows)
    TrackMicroPdf(engine, line, record);

  if (status == kContinuesStatus || status == kComponentStatus) {
    status = 0;
    geometry.decodeFound = 1;
    geometry.linkedSearchFallback = 0;
  }
  geometry.startIndex = uint16_t(std::clamp(record.startIndex, 0, 0xFFFF));
  geometry.endIndex = uint16_t(std::clamp(record.endIndex, 0, 0xFFFF));
  if (record.startIndex < n && record.endIndex < n && (record.startIndex != 0 || record.endIndex != 0)) {
    const QvoPoint a = line.At(record.startIndex), b = line.At(record.endIndex);
    engine.elements.decodedStart = a;
    engine.elements.decodedEnd = b;
    engine.result.geometry.corners[0] = {uint16_t(std::max(a.x, 0)), uint16_t(std::max(a.y, 0))};
    engine.result.geometry.corners[1] = {uint16_t(std::max(b.x, 0)), uint16_t(std::max(b.y, 0))};
    QvoDataBarNoteLine(engine, a, b);
  }
  if (geometry.decodeFound && result.symbology == qvo_id::kMicroPdf417) {
    geometry.rowLineFirst = engine.elements.decodedStart;
    geometry.rowLineSecond = engine.elements.decodedEnd;
    if (geometry.decodeFound == 1) geometry.outlineStatus = 1;
  }
  return status;
}

void QvoResetLineTracking(QvoEngine& engine) {
  QvoLineScanState& scan = engine.lineScan;
  scan.extendedBudget = 0;
  scan.microPdfStartMisses = scan.microPdfEndMisses = 0;
  for (QvoPoint* p : scan.SavedPoints()) *p = {};
}

void QvoResetLineScanState(QvoEngine& engine, uint32_t value) {
  QvoLineScanState& scan = engine.lineScan;
  scan.passValue = uint8_t(value);
  scan.partialResultCount = 0;
  scan.directionToggle = 1;
  scan.segmentCount = 0;
  scan.budgetExhausted = 0;
  QvoLinear(engine).pdf417Sides = {};
  engine.image.scaleMode = QvoScaleMode::Copy;
  engine.image.cropOffset = {};
  engine.image.polarity = 0;
}

void QvoResetAimState(QvoEngine& engine) {
  engine.lineMethod = {};
  engine.lineScan.scanCentre = {};
  QvoResetImageState(engine);
}

}  // namespace kestro::qvo
