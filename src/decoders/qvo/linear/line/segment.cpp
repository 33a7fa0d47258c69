#include "decoders/qvo/linear/line/segment.h"

#include <algorithm>
#include <cstdlib>

#include "base/static_vector.h"
#include "decoders/qvo/geometry/lines.h"
#include "decoders/qvo/geometry/pixels.h"
#include "decoders/qvo/geometry/tracing.h"
#include "decoders/qvo/imaging/maths.h"
#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/stacked/micropdf_rows.h"
#include "decoders/qvo/stacked/pdf417_rows.h"

namespace kestro::qvo {

namespace {

constexpr int kShortestSegment = 5;  // pixels along both axes
constexpr int kLastRowNumber = 89;
constexpr int32_t kMissLimit = 30;
constexpr int kContinuesStatus = -254, kComponentStatus = -253;
constexpr int kEngineModelSharpened = 19;
constexpr uint32_t kSharpenLeast = 9;
constexpr int kMostPartialRows = 31;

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

// A PDF417 row read gives the crossings of its start and stop sides, the points an eighth of the line outside them
// from which the bar-extent tracer starts, the width of a module of each side pattern, and points of the side lines.
void TrackPdf417(QvoEngine& engine, const Line& line, const QvoSegmentDecodeRecord& record, int status, int mode) {
  QvoLineScanState& scan = engine.lineScan;
  const QvoPdf417RowState& rows = QvoPdf417RowStateOf(engine);
  const QvoImageContext& image = engine.image;
  const int f = std::max(engine.lineGeometry.interpolation, 1);
  const bool startAtEnd = rows.flags & pdf417_row_flag::kStartAtLineEnd;
  const auto moduleOf = [&](const std::array<uint16_t, pdf417::kCodewordElements>& widths) {
    uint32_t sum = 0;
    for (const uint16_t w : widths) sum += w;
    if (sum == 0) sum = rows.codewordWidth;  // a codeword spans as many modules as a pattern
    uint32_t module = (sum + pdf417::kCodewordModules / 2) / pdf417::kCodewordModules;
    if (f > 1) module = (module + uint32_t(f) / 2) / uint32_t(f);
    if (scan.diagonal) module /= 2;
    return uint16_t(std::min<uint32_t>(module, 0xFFFF));
  };
  const auto track = [&](int32_t index, bool lineStart, bool startSide) {
    if (index == 0 || index >= line.n) return;
    const QvoPoint p = line.At(index);
    // Outward: toward the end of the line the crossing lies nearer to.
    const int s = lineStart ? -1 : 1;
    QvoPoint offset{p.x + s * (line.dx / 8), p.y + s * (line.dy / 8)};
    QvoPoint copy = p;
    if (mode == 2) {
      offset = QvoToWorkingCoords(image, offset);
      copy = QvoToWorkingCoords(image, copy);
    }
    QvoPoint& crossing = startSide ? scan.pdfStart : scan.pdfStop;
    (startSide ? scan.startOffsetPoint : scan.stopOffsetPoint) = offset;
    (startSide ? scan.startCrossingCopy : scan.stopCrossingCopy) = copy;
    (startSide ? scan.startModuleWidth : scan.stopModuleWidth) =
        moduleOf(startSide ? rows.startWidths : rows.stopWidths);
    crossing = InImage(image, p) ? p : QvoPoint{};
    const int row = (startSide ? rows.startRow : rows.stopRow) + 1;  // row numbers count from 1
    if (InImage(image, p) && status >= -kMostPartialRows && status <= -2 && row > 0)
      QvoRecordPdf417Side(engine, p, startSide, uint16_t(row));
  };
  track(record.startIndex, true, !startAtEnd);
  track(record.endIndex, false, startAtEnd);
}

// Where the segment meets the side lines of the PDF417 symbol whose rows earlier lines read: {start x, y, stop x, y}.
// A side is known from four points on; of a side not yet known, the point on the image border that the known side
// points to stands in.
std::optional<std::array<int32_t, 4>> Pdf417SidePoints(QvoEngine& engine, const std::array<int32_t, 4>& s) {
  constexpr uint16_t kLeastSidePoints = 4;
  const QvoPdf417Sides& sides = QvoLinear(engine).pdf417Sides;
  const QvoImageContext& image = engine.image;
  const bool startKnown = sides.start.count >= kLeastSidePoints, stopKnown = sides.stop.count >= kLeastSidePoints;
  if (!startKnown && !stopKnown) return std::nullopt;
  const QvoPoint from{s[0], s[1]}, to{s[2], s[3]};
  const auto crossing = [&](const QvoPdf417Side& side) {
    return QvoLineIntersect(QvoToWorkingCoords(image, side.lowest), QvoToWorkingCoords(image, side.highest), from, to);
  };
  const auto step = [&](const QvoPdf417Side& side) {
    return QvoStepVector(QvoToWorkingCoords(image, side.lowest), QvoToWorkingCoords(image, side.highest));
  };
  const int32_t width = image.workWidth, height = image.workHeight;
  QvoPoint a{}, b{};
  if (startKnown) a = crossing(sides.start);
  if (stopKnown) b = crossing(sides.stop);
  if (startKnown && !stopKnown) {
    const QvoPoint v = step(sides.start);
    b = std::abs(v.y) < std::abs(v.x) ? QvoPoint{a.x, v.x >= 0 ? 0 : height} : QvoPoint{v.y < 1 ? 0 : width, a.y};
  } else if (stopKnown && !startKnown) {
    const QvoPoint v = step(sides.stop);
    a = std::abs(v.y) < std::abs(v.x) ? QvoPoint{b.x, v.x < 1 ? 0 : height} : QvoPoint{v.y >= 0 ? 0 : width, b.y};
  }
  return std::array<int32_t, 4>{a.x, a.y, b.x, b.y};
}

// The direction of the rows that the PDF417 row stage saw, turned from the line's terms into a guide line from the
// segment's start: along the rows the guide's slope, or the rows run along the segment itself.
void GuideFromRows(const QvoSegmentDecodeRecord& record, const std::array<int32_t, 4>& s, QvoLineGuide& guide) {
  const int64_t a = record.rowDirectionX, b = record.rowDirectionY;
  if (b == 0) {
    guide.state = QvoLineGuide::State::RowsAlong;
    return;
  }
  int64_t length = ImgIntSqrt(4 * (a * a + b * b));
  if (a < 0) length = -length;
  if (length == 0) return;
  const int64_t dx = s[2] - s[0], dy = s[3] - s[1];
  const int64_t u = (length / 2 + 2 * (a * dx + b * dy)) / length;
  const int64_t v = (length / 2 + 2 * (a * dy - b * dx)) / length;
  guide.x0 = s[0], guide.y0 = s[1];
  guide.x1 = int32_t(s[0] + u), guide.y1 = int32_t(s[1] + v);
  if (u == 0) return;
  guide.slope = int32_t((u / 2 + v * 1024) / u);
  guide.state = QvoLineGuide::State::SlopeKnown;
}

// The line along the rows of the PDF417 symbol read in part: between the highest-row points of its two sides.
void Pdf417RowLine(QvoEngine& engine, int mode) {
  QvoLineScanState& scan = engine.lineScan;
  QvoPdf417Sides& sides = QvoLinear(engine).pdf417Sides;
  QvoLineGeometry& g = engine.lineGeometry;
  const auto none = [](QvoPoint p) { return p.x == 0 && p.y == 0; };
  const QvoImageContext& image = engine.image;
  if (none(sides.start.highest)) {
    sides.start.highest = scan.stopOffsetPoint;
    sides.stop.highest = scan.stopCrossingCopy;
  } else if (none(sides.stop.highest)) {
    sides.stop.highest = scan.startOffsetPoint;
    sides.start.highest = scan.startCrossingCopy;
  } else {
    const QvoPoint a = QvoToWorkingCoords(image, sides.start.highest),
                   b = QvoToWorkingCoords(image, sides.stop.highest);
    if (mode == 2) sides.start.highest = a, sides.stop.highest = b;
    g.rowLineFirst = a;
    g.rowLineSecond = b;
    return;
  }
  g.rowLineFirst = sides.start.highest;
  g.rowLineSecond = sides.stop.highest;
}

// The ends of the row a MicroPDF417 line read, kept by row address for the symbol's outline.
void KeepMicroPdfRow(QvoEngine& engine) {
  QvoMicroPdfStage& stage = *QvoStacked(engine).micro;
  if (stage.rowAddress >= 0)
    stage.rowEnds[size_t(stage.rowAddress)] = {engine.elements.decodedStart, engine.elements.decodedEnd};
}

// A MicroPDF417 symbol decoded: its outline runs from the line's two ends to those of the row read farthest from
// it, so that the result covers the symbol. Rows read at addresses beyond the symbol's size were stray reads and are
// passed over: one of them far off would stretch the outline away from the symbol.
void MicroPdfOutline(QvoEngine& engine, QvoSymbolResult& result) {
  using Ends = std::array<QvoPoint, 2>;
  const QvoMicroPdfStage& stage = *QvoStacked(engine).micro;
  const auto none = [](QvoPoint p) { return p.x == 0 && p.y == 0; };
  const auto centre = [](const Ends& ends) {
    return QvoPoint{(ends[0].x + ends[1].x) / 2, (ends[0].y + ends[1].y) / 2};
  };
  StaticVector<Ends, pdf417::kRowAddresses> rows;
  for (size_t address = 0; address < stage.rowEnds.size(); ++address) {
    const Ends& ends = stage.rowEnds[address];
    if (none(ends[0]) && none(ends[1])) continue;
    if (stage.size >= 0) {
      const pdf417::MicroSize& size = pdf417::kMicroSizes[size_t(stage.size)];
      const int row = (int(address) - size.firstAddress + pdf417::kRowAddresses) % pdf417::kRowAddresses;
      if (row >= size.rows) continue;
    }
    rows.Push(ends);
  }
  // The row whose middle lies farthest from `from`'s.
  const auto farthestFrom = [&](const Ends& from) -> const Ends* {
    const QvoPoint middle = centre(from);
    const Ends* farthest = nullptr;
    int64_t distance = 0;
    for (const Ends& ends : rows) {
      const QvoPoint m = centre(ends);
      const int64_t d = QvoDistanceSquared(m.x, m.y, middle.x, middle.y);
      if (d > distance) distance = d, farthest = &ends;
    }
    return farthest;
  };
  const auto point = [&](QvoPoint p) {
    const QvoPoint full = QvoToFullCoords(engine.image, p);
    return QvoResultPoint{uint16_t(std::clamp(full.x, 0, 0xFFFF)), uint16_t(std::clamp(full.y, 0, 0xFFFF))};
  };
  const Ends line{engine.elements.decodedStart, engine.elements.decodedEnd};
  const Ends* farthest = farthestFrom(line);
  if (!farthest) return;
  // The far row's end beside the line's end comes next round the outline.
  const bool crossed = QvoDistanceSquared((*farthest)[0].x, (*farthest)[0].y, line[1].x, line[1].y) <
                       QvoDistanceSquared((*farthest)[1].x, (*farthest)[1].y, line[1].x, line[1].y);
  result.geometry.corners[2] = point(crossed ? (*farthest)[0] : (*farthest)[1]);
  result.geometry.corners[3] = point(crossed ? (*farthest)[1] : (*farthest)[0]);
}

// A PDF417 symbol decoded: its outline runs from the line's two ends to the side points of the rows farthest from
// it, so that the result covers the symbol and not only the line that completed it.
void Pdf417Outline(QvoEngine& engine, QvoSymbolResult& result) {
  const QvoPdf417Sides& sides = QvoLinear(engine).pdf417Sides;
  if (sides.start.count == 0 || sides.stop.count == 0) return;
  const QvoPoint a = QvoToFullCoords(engine.image, engine.elements.decodedStart);
  const QvoPoint b = QvoToFullCoords(engine.image, engine.elements.decodedEnd);
  const bool startAtEnd = QvoPdf417RowStateOf(engine).flags & pdf417_row_flag::kStartAtLineEnd;
  const auto farther = [](const QvoPdf417Side& side, QvoPoint from) {
    const int64_t low = QvoDistanceSquared(side.lowest.x, side.lowest.y, from.x, from.y);
    const int64_t high = QvoDistanceSquared(side.highest.x, side.highest.y, from.x, from.y);
    return low >= high ? side.lowest : side.highest;
  };
  const QvoPdf417Side& atStart = startAtEnd ? sides.stop : sides.start;  // the side at the line's first end
  const QvoPdf417Side& atEnd = startAtEnd ? sides.start : sides.stop;
  const auto point = [](QvoPoint p) {
    return QvoResultPoint{uint16_t(std::clamp(p.x, 0, 0xFFFF)), uint16_t(std::clamp(p.y, 0, 0xFFFF))};
  };
  result.geometry.corners[2] = point(farther(atEnd, b));
  result.geometry.corners[3] = point(farther(atStart, a));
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
  if (const auto sides = bounds ? std::optional(*bounds) : Pdf417SidePoints(engine, s)) {
    const bool alongY = sampled.kind == QvoSampling::Vertical || sampled.kind == QvoSampling::YMajor;
    const int a = alongY ? (*sides)[1] : (*sides)[0], b = alongY ? (*sides)[3] : (*sides)[2];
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
  if (result.symbology == qvo_id::kPdf417 && result.kind == QvoResultKind::StackedRows) {
    TrackPdf417(engine, line, record, status, mode);
    if ((guide || lineResult) && record.rowDirectionValid != 0) {
      // The line result of the rescans is this guide under its other name: a refined slope for their next line.
      QvoLineGuide rows;
      GuideFromRows(record, s, rows);
      if (guide) *guide = rows;
      if (lineResult && rows.state == QvoLineGuide::State::SlopeKnown)
        *lineResult = {.refinedSlopeAvailable = true, .refinedSlope = rows.slope};
    }
  }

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
  if (status > 0 && result.symbology == qvo_id::kPdf417 && result.kind == QvoResultKind::Decoded)
    Pdf417Outline(engine, engine.result);
  if (result.symbology == qvo_id::kMicroPdf417 && (result.kind == QvoResultKind::StackedRows || status > 0))
    KeepMicroPdfRow(engine);
  if (status > 0 && result.symbology == qvo_id::kMicroPdf417 && result.kind == QvoResultKind::Decoded)
    MicroPdfOutline(engine, engine.result);
  if (geometry.decodeFound && result.symbology == qvo_id::kPdf417) {
    Pdf417RowLine(engine, mode);
    if (geometry.decodeFound == 1) geometry.outlineStatus = 1;
  }
  if (geometry.decodeFound && result.symbology == qvo_id::kMicroPdf417) {
    // In the rows' reading direction, so that the sweep across them, to its right, heads for the linear part.
    const bool reversed = QvoStacked(engine).micro->rowReversed;
    geometry.rowLineFirst = reversed ? engine.elements.decodedEnd : engine.elements.decodedStart;
    geometry.rowLineSecond = reversed ? engine.elements.decodedStart : engine.elements.decodedEnd;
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
