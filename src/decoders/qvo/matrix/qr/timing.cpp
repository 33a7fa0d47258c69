// The inner corner module of each finder and the version counted on the two timing patterns (row 6 and column 6 of
// the symbol, ISO/IEC 18004) that run between them.
#include <algorithm>
#include <cstdlib>

#include "decoders/qvo/geometry/lines.h"
#include "decoders/qvo/geometry/pixels.h"
#include "decoders/qvo/geometry/tracing.h"
#include "decoders/qvo/matrix/qr/qr_context.h"
#include "decoders/symbology/qr/structure.h"

namespace kestro::qvo {

namespace iso = ::kestro::qr;  // what ISO/IEC 18004 fixes

namespace {

constexpr int kFarthestCornerModules = 5;
constexpr int kTimingSurplus = 3;     // the runs of the finder corners and separators
constexpr int kModel2OnlyCount = 61;  // timing modules of version 15
constexpr int kFirstModel2OnlyVersion = 15;

enum class FinderKind { TopLeft, TopRight, BottomLeft };

// The middle of the next dark module along d: through the light run to the dark one and back to its far side.
QvoPoint MiddleOfNextModule(const QvoImageFrames& frames, QvoPoint from, QvoPoint d, int limit) {
  const QvoWalk dark = QvoWalkUntilClear(frames, from, d, limit);
  const QvoWalk light = QvoWalkUntilSet(frames, dark.end, d, limit);
  const QvoPoint unit{d.x >> kQvoDirectionBits, d.y >> kQvoDirectionBits};
  return {(dark.end.x + 1 - unit.x + light.end.x) >> 1, (dark.end.y + 1 - unit.y + light.end.y) >> 1};
}

// A corner farther than five modules from its finder is replaced by where it should lie.
void CheckInnerCorner(const QvoQrContext& qr, QvoPoint& p, QvoPoint centre, FinderKind kind) {
  const int m = qr.moduleSize;
  const int64_t farthest = int64_t{kFarthestCornerModules} * kFarthestCornerModules * m * m;
  if (int64_t{QvoDistanceSquared(p.x, p.y, centre.x, centre.y)} <= farthest) return;
  const QvoPoint a = QvoStep(qr.stepA, 3 * m), b = QvoStep(qr.stepB, 3 * m);
  switch (kind) {
    case FinderKind::TopLeft:
      p = centre + a + b;
      break;
    case FinderKind::TopRight:
      p = centre - a + b;
      break;
    case FinderKind::BottomLeft:
      p = centre + a - b;
      break;
  }
}

// The inner corner of one finder: from module `start` the middles of the two modules beside the corner, one along
// each direction, and the crossing of the finder's outer row and column through them.
QvoPoint InnerCorner(const QvoQrContext& qr, const QvoImageFrames& frames, QvoPoint start, QvoPoint alongRow,
                     QvoPoint alongColumn, QvoPoint rowEnd, QvoPoint columnEnd) {
  const int limit = 4 * qr.moduleSize;
  const QvoPoint inRow = MiddleOfNextModule(frames, start, alongRow, limit);
  const QvoPoint inColumn = MiddleOfNextModule(frames, start, alongColumn, limit);
  return QvoLineIntersect(rowEnd, inColumn, columnEnd, inRow);
}

}  // namespace

std::optional<QvoTimingRunCount> QvoTimingRuns(std::span<const uint8_t> samples, int n, int lineLimit) {
  const int limit = std::min(lineLimit > n ? n : lineLimit - 1, int(samples.size()) - 1);
  if (limit < 1) return std::nullopt;
  int start = 0;
  while (start < limit && !(samples[size_t(start)] == 0 && samples[size_t(start + 1)] != 0)) ++start;
  std::vector<int> runs;
  int last = start, sum = 0;
  for (int j = start + 1; j < limit; ++j) {
    if (samples[size_t(j)] == samples[size_t(j + 1)]) continue;
    if (int(runs.size()) < lineLimit - 1) {
      runs.push_back((j - last) & 255);
      sum += runs.back();
    }
    last = j;
  }
  if (int(runs.size()) < lineLimit) runs.push_back(limit - last);
  const int count = int(runs.size());
  if (count < 2) return std::nullopt;
  const int mean = sum / (count - 1);
  int deviation = 0;
  for (int i = 0; i < count - 1; ++i) deviation += std::abs(runs[size_t(i)] - mean);
  return QvoTimingRunCount{start, count, deviation / (count - 1)};
}

void QvoQrVersionFromTiming(QvoQrContext& qr, int count) {
  qr.version = 255;
  if (count >= 5 && (count - 1) % 4 == 0 && (count - 1) / 4 <= iso::kMaxVersion) qr.version = uint8_t((count - 1) / 4);
  if (count >= kModel2OnlyCount || (qr.version >= kFirstModel2OnlyVersion && qr.version <= iso::kMaxVersion))
    qr.model = 2;
}

bool QvoQrTimingVersion(QvoQrContext& qr, const QvoImageFrames& frames) {
  const QvoQrFinderAxes& tl = qr.tlAxes;
  const QvoQrFinderAxes& tr = qr.trAxes;
  const QvoQrFinderAxes& bl = qr.blAxes;
  qr.tlInner = InnerCorner(qr, frames, tl.down[5] + tl.right[5] - qr.tl, qr.stepA, qr.stepB, tl.down[6], tl.right[6]);
  CheckInnerCorner(qr, qr.tlInner, qr.tl, FinderKind::TopLeft);
  qr.trInner = InnerCorner(qr, frames, tr.down[5] + tr.right[1] - qr.tr, -qr.stepA, qr.stepB, tr.down[6], tr.right[0]);
  CheckInnerCorner(qr, qr.trInner, qr.tr, FinderKind::TopRight);
  qr.blInner = InnerCorner(qr, frames, bl.down[1] + bl.right[5] - qr.bl, qr.stepA, -qr.stepB, bl.down[0], bl.right[6]);
  CheckInnerCorner(qr, qr.blInner, qr.bl, FinderKind::BottomLeft);

  const int lineLimit = frames.maxRunLength;
  qr.rowLine.assign(size_t(lineLimit) + 1, 0);
  qr.columnLine.assign(size_t(lineLimit) + 1, 0);
  qr.rowSamples = QvoSampleLine(frames, qr.tlInner, qr.trInner, qr.rowLine);
  const auto row = QvoTimingRuns(qr.rowLine, qr.rowSamples - 2, lineLimit);
  if (!row) return false;
  qr.columnSamples = QvoSampleLine(frames, qr.tlInner, bl.right[6], qr.columnLine);
  const auto column = QvoTimingRuns(qr.columnLine, qr.columnSamples - 2, lineLimit);
  if (!column) return false;
  int count = row->count - kTimingSurplus;
  if (column->count - kTimingSurplus != count && column->meanDeviation < row->meanDeviation)
    count = column->count - kTimingSurplus;
  qr.version = 0;
  QvoQrVersionFromTiming(qr, count);
  return true;
}

}  // namespace kestro::qvo
