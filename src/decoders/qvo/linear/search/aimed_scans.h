// Scans around a given point: the direction of the bars and the extent of the symbol are estimated in a window
// around it, parallel scan lines are laid across the bars, and a profile averaged over fifteen parallel lines is
// decoded last.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "decoders/qvo/api/services.h"

namespace kestro::qvo {

// A window of the working image.
struct QvoWindow {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // inclusive
  int Width() const { return x1 - x0 + 1; }
  int Height() const { return y1 - y0 + 1; }
};

// Where the bars of a symbol run near a point, and how far the symbol reaches across them.
struct QvoBand {
  QvoPoint centre;    // in the window
  int direction = 0;  // degrees
  int lower = -20, upper = 20;
  int gradientAngle = 0;
};

QvoBand QvoEstimateBarDirection(const QvoImageContext& image, const QvoWindow& window, bool narrow);
int QvoDecodeAngledBand(QvoEngine& engine, int cx, int cy, int lineAngle, int offsetAngle, int offset);
int QvoScanAimRows(QvoEngine& engine, QvoPoint centre);
// True when p.x lies strictly between a.x and b.x, the span widened on both sides by half the tolerance margin of
// aim-point selection; the y coordinates do not count.
bool QvoPointWithinSpan(const QvoEngine& engine, QvoPoint a, QvoPoint b, QvoPoint p);
void QvoNormalizeProfile12(std::span<uint32_t> samples);
struct QvoRowRange {
  int low = 0, high = 0;
};
QvoRowRange QvoMiddleWindow(int n);

}  // namespace kestro::qvo
