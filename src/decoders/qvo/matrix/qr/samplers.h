// The retry samplers of the QR reader, which need no projective map: bands along the timing patterns and bilinear
// blocks between anchors, from the finders alone or over the alignment patterns.
#pragma once

#include <array>

#include "decoders/qvo/geometry/edge_scan.h"
#include "decoders/qvo/matrix/qr/qr_context.h"

namespace kestro::qvo {

// Six modules beside a timing line from start towards end: the rows above the row-6 line (Top, modules are columns)
// or the columns left of the column-6 line (Left, modules are rows). Modules from .. to - 1, or from down to to.
struct QvoQrBand {
  enum class Side : uint8_t { Top, Left };
  Side side = Side::Top;
  QvoPoint start, end;
  QvoPoint step;  // per pixel along the line, for Model 1
  int from = 0, to = 0;
  bool startIsCentre = false;  // the start is a module centre rather than the finder's inner corner
};
void QvoQrSampleBand(QvoEngine& engine, QvoQrContext& qr, const QvoQrBand& band);

// Modules row + 1 .. lastRow by column + 1 .. lastColumn, the quad holding the centres of modules (row, column),
// (row, column + columns), (row + rows, column) and (row + rows, column + columns).
struct QvoQrBlock {
  int row = 0, column = 0;
  int rows = 0, columns = 0;
  int lastRow = 0, lastColumn = 0;
};
void QvoQrSampleQuadBlock(QvoEngine& engine, const std::array<QvoPoint, 4>& quad, const QvoQrBlock& block);

// The ray mode of a one-sided best-line scan whose segments are to run from the seed along `along`: the scan turns
// its candidates by the side of its reference line lineA -> lineB.
inline QvoRayMode QvoQrRaysAlong(QvoPoint lineA, QvoPoint lineB, QvoPoint along) {
  return -Cross(along, lineB - lineA) >= 0 ? QvoRayMode::Towards : QvoRayMode::Away;
}

bool QvoQrSampleFromFinders(QvoEngine& engine, QvoQrContext& qr);
bool QvoQrSampleWithAlignment(QvoEngine& engine, QvoQrContext& qr);
// An alignment pattern's centre near p found by lines parallel to stepA; p is left as it was when none is found.
bool QvoQrFindAlignmentByLines(QvoQrContext& qr, const QvoImageFrames& frames, QvoPoint& p);
// Version 1 from the finders, others over the alignment patterns.
bool QvoQrResampleByVersion(QvoEngine& engine, QvoQrContext& qr);

}  // namespace kestro::qvo
