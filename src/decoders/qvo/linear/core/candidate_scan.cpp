// The candidate scan: from the line end toward its start, the places where a symbol may end, each a quiet zone
// behind a window of bars and spaces of plausible widths.
#include <algorithm>
#include <utility>

#include "decoders/qvo/linear/core/element_reader.h"

namespace kestro::qvo {

namespace {

constexpr uint16_t kUnbounded = 0xFFFF;  // a width that the candidate window never accepts
constexpr uint32_t kMostWindowRatio = 15;

// Widest and narrowest of one colour, with their indexes.
struct Extremes {
  uint16_t widest = 0, narrowest = kUnbounded;
  int widestAt = 0, narrowestAt = 0;
};

}  // namespace

void QvoCandidateScanDefaults(QvoCandidateScan& scan) { scan = QvoCandidateScan{}; }

void QvoRaiseRatioLimit(QvoCandidateScan& scan, uint32_t n) {
  if (scan.maxWindowRatio < n) scan.maxWindowRatio = uint8_t(std::min(n, kMostWindowRatio));
}

void QvoLowerMinElements(QvoCandidateScan& scan, uint32_t n) {
  if (scan.minimumInFront > n) scan.minimumInFront = uint16_t(n);
}

bool QvoCandidateScanStart(QvoReaderContext& context) {
  QvoCandidateScan& scan = context.scan;
  const int count = context.line.Count();
  if (count < scan.minimumOnLine) return false;
  scan.current = count - 1;
  scan.lineStart = 0;
  scan.lowest = int(scan.minimumInFront) - 1;
  return true;
}

namespace {

// A quiet zone at q stands out from the smaller of the two elements in front of it. An unbounded width (the line's
// own end) always does.
bool QuietZoneStandsOut(const QvoLineElements& line, const QvoCandidateScan& scan, int q) {
  const uint16_t quiet = line.Width(q);
  if (quiet == kUnbounded) return true;
  const uint16_t smaller = std::min(line.Width(q - 1), line.Width(q - 2));
  return quiet >= smaller && smaller != 0 && quiet / smaller >= scan.quietZoneRatio;
}

struct WindowExtremes {
  Extremes bars, spaces;
};

// The bars and spaces of the window in front of the quiet zone at q: pairs of a bar and the space before it.
WindowExtremes WindowOf(const QvoLineElements& line, const QvoCandidateScan& scan, int q) {
  WindowExtremes window;
  for (int pair = 0; pair < scan.window; ++pair) {
    const int bar = q - 1 - 2 * pair, space = q - 2 - 2 * pair;
    for (auto [at, extremes] : {std::pair{bar, &window.bars}, std::pair{space, &window.spaces}}) {
      const uint16_t w = line.Width(at);
      if (w > extremes->widest) extremes->widest = w, extremes->widestAt = at;
      if (w < extremes->narrowest) extremes->narrowest = w, extremes->narrowestAt = at;
    }
  }
  return window;
}

}  // namespace

bool QvoCheckCandidateWindow(QvoReaderContext& context, int q) {
  QvoCandidateScan& scan = context.scan;
  const QvoLineElements& line = context.line;
  const auto fails = [&](const Extremes& e) {
    return e.narrowest == 0 || e.widest == kUnbounded || e.widest / e.narrowest > scan.maxWindowRatio;
  };
  for (;;) {
    if (q < scan.lowest) {
      scan.current = q;
      return false;
    }
    if (!QuietZoneStandsOut(line, scan, q)) {
      --q;
      continue;
    }
    const auto [bars, spaces] = WindowOf(line, scan, q);
    const bool barsFail = fails(bars), spacesFail = fails(spaces);
    if (!barsFail && !spacesFail) {
      scan.current = q - 1;
      return true;
    }
    const Extremes& decide =
        barsFail && spacesFail ? (spaces.widestAt > bars.widestAt ? spaces : bars) : (barsFail ? bars : spaces);
    // Resume at the widest element, unless the narrowest lies nearer the quiet zone: then just beyond it.
    q = decide.narrowestAt > decide.widestAt ? decide.narrowestAt - 1 : decide.widestAt;
  }
}

bool QvoNextCandidate(QvoReaderContext& context) {
  QvoCandidateScan& scan = context.scan;
  const QvoLineElements& line = context.line;
  int p = scan.current;
  for (;;) {
    while (p >= scan.lowest && line.Width(p) < scan.minimumQuietZone) --p;
    if (p < scan.lowest) {
      scan.current = p;
      return false;
    }
    if (!QvoCheckCandidateWindow(context, p)) return false;
    if (line.Width(scan.current + 1) >= scan.minimumQuietZone) {
      scan.perCandidate = 0;
      ++scan.produced;
      return true;
    }
    p = scan.current;
  }
}

}  // namespace kestro::qvo
