// Rescans for the linked part of a line: lines laid beside the one that read a part, parallel to it, through its
// centre at its slope, or with an end point moved, until one reads the part that is still missing.
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "decoders/qvo/geometry/pixels.h"
#include "decoders/qvo/geometry/tracing.h"
#include "decoders/qvo/linear/core/module_frame.h"
#include "decoders/qvo/linear/symbologies/composite_store.h"
#include "decoders/qvo/linear/symbologies/databar.h"
#include "decoders/qvo/result/linear_links.h"
#include "decoders/qvo/result/linked_lines.h"
#include "decoders/qvo/result/linked_search.h"
#include "decoders/qvo/result/symbology_ids.h"
#include "decoders/qvo/stacked/micropdf_rows.h"

namespace kestro::qvo {

using namespace linked_lines;  // the searches' shared line decode, mask and stop tests

namespace {

constexpr int kMostFailedLinkedLines = 7;
constexpr int kHeldPartLineLimit = 50;
constexpr int kLineLimit = 15;

// The codewords a line across the PDF417 symbol being collected holds, row indicators included; 0 while unknown.
int NearMissScale(QvoEngine& engine) {
  const uint16_t columns = QvoPdf417RowStateOf(engine).dataColumns;
  return columns ? columns + 2 : 0;
}

// The slope of a segment in 1/1024, 0 for a vertical one.
int SlopeOf(const QvoSegment& s) {
  const int dx = s.x1 - s.x0;
  if (dx == 0) return 0;
  return int((dx / 2 + (int64_t(s.y1 - s.y0) << 10)) / dx);
}
QvoPoint CentreOf(const QvoSegment& s) { return {(s.x0 + s.x1 + 1) >> 1, (s.y0 + s.y1 + 1) >> 1}; }

// The line at `slope` across the image through a point `by` lines to the side of a line's centre: toward the first
// side for a positive `by`.
std::optional<QvoSegment> LineBeside(const QvoImageFrames& frames, const QvoSegment& line, int slope, int by) {
  const QvoPoint c = CentreOf(line);
  const QvoPoint through = slope >= 0 ? QvoPoint{c.x - by, c.y + by} : QvoPoint{c.x + by, c.y + by};
  return QvoLineThroughImage(frames, through.x, through.y, slope);
}

// Where the lines of the first side move to from a segment: one row down, or one column right for a vertical one.
QvoPoint FirstSideStep(const QvoSegment& s, int slope) {
  if (s.y0 == s.y1) return {0, 1};
  if (s.x0 == s.x1) return {1, 0};
  return slope >= 0 ? QvoPoint{-1, 1} : QvoPoint{1, 1};
}

// The side of a search segment on which a held linear part's 2D component lies: +1 the first side, -1 the second,
// 0 either. The component stands above the linear part, on the left of its reading direction. This is the cross
// product of (0, dy) with the part's direction whenever the first side lies below the segment; a vertical segment's
// first side lies to its right, where that product would always answer the second side, so that the components of
// symbols turned by a quarter were never searched.
int ComponentSide(const QvoSegment& held, const QvoSegment& search, int slope) {
  const QvoPoint v = QvoStepVector(held.Start(), held.End());
  const QvoPoint above{v.y, -v.x};
  const QvoPoint first = FirstSideStep(search, slope);
  const int64_t towards = int64_t(above.x) * first.x + int64_t(above.y) * first.y;
  return towards > 0 ? 1 : towards < 0 ? -1 : 0;
}

}  // namespace

namespace {

// While composite components are read, a line that read a MicroPDF417 row only in part, and found nothing in it
// that earlier lines had not read, does not show that the rescan is still on the symbol: the bars of the linear part
// beside a component imitate the same start of a row on every line across them, and the walk would spend the
// image's line budget there.
bool NothingNewRead(QvoEngine& engine, uint32_t mask) {
  const QvoSymbolResult& result = engine.result;
  const bool components = QvoStoreField(engine, composite_store::kGroup, composite_store::kMicroPdfComponents) != 0;
  return components && mask == kMicroPdfOnly && result.symbology == qvo_id::kMicroPdf417 &&
         result.kind == QvoResultKind::StackedRows && QvoMicroPdfPartAddedNothing(engine);
}

}  // namespace

int QvoRescanForLinked(QvoEngine& engine, const QvoSegment& segment, QvoSymbolResult& result) {
  QvoLinkedSearch& linked = SearchOf(engine);
  // The linked search may lay more segments than the image's usual budget.
  QvoLineScanState& scan = engine.lineScan;
  struct ExtendedBudget {
    QvoLineScanState& scan;
    const uint32_t before;
    explicit ExtendedBudget(QvoLineScanState& s) : scan(s), before(s.extendedBudget) { scan.extendedBudget = 1; }
    ~ExtendedBudget() { scan.extendedBudget = before; }
  } extended(scan);

  const QvoLinkedView view = QvoLinkedViewOf(engine);
  int missLimit = 3;
  uint32_t mask = linear_bit::kAll;
  linked.nearMissScale = 0;
  if (view.pdfCollecting) {
    mask = kPdf417Only;
    linked.nearMissScale = NearMissScale(engine);
    if (view.pdfLinkedPending) {
      const MaskFor masked(engine, mask);
      const int status = QvoDecodeLinkedPdfSegment(engine, 0, result);
      if (status > 0 || Abort(engine)) return status;
    }
  } else if (view.microPdfCollecting) {
    mask = kMicroPdfOnly;
    missLimit = 1;
  }
  const MaskFor masked(engine, mask);

  const QvoImageFrames& frames = engine.image;
  const bool vertical = segment.x0 == segment.x1;
  int slope = SlopeOf(segment);
  QvoSegment line = segment;
  int status = 0;
  for (const int sign : {1, -1}) {
    line = segment;
    int step = 1, failed = 0;
    for (;;) {
      if (vertical) {
        line.x0 = line.x1 = line.x0 + sign * step;
        if (line.x0 < 0 || line.x0 >= frames.workWidth) break;
      } else {
        const auto next = LineBeside(frames, line, slope, sign * step);
        if (!next || Stop(engine)) break;
        line = *next;
      }
      QvoLineResult lineResult{};
      status = DecodeLine(engine, line, kLineMode, &lineResult);
      if (status > 0 || Abort(engine)) return status;
      if (lineResult.refinedSlopeAvailable) slope = lineResult.refinedSlope;
      step = linked.nearMissScale != 0 && -status >= linked.nearMissScale / 2 ? 2 : 1;
      if (QvoLinkedViewOf(engine).pdfLinkedPending) {
        const int pdf = QvoDecodeLinkedPdfSegment(engine, status, result);
        if (pdf > 0 || Abort(engine)) return pdf;
      }
      if (-status >= missLimit && !NothingNewRead(engine, mask)) {
        failed = 0;
      } else if (++failed > kMostFailedLinkedLines) {
        break;
      }
    }
  }
  if (linked.nearMissScale == 0) return status > 0 ? status : 0;
  linked.collectionMarked = true;
  QvoPdf417RequestFinish(engine);
  return DecodeLine(engine, line, kLineMode);
}

int QvoRescanParallelLines(QvoEngine& engine, const QvoSegment& segment, QvoSymbolResult& result) {
  const QvoImageFrames& frames = engine.image;
  const QvoLinkedView view = QvoLinkedViewOf(engine);
  const int limit = view.heldParts > 0 ? kHeldPartLineLimit : kLineLimit;
  QvoPoint v = QvoStepVector(segment.Start(), segment.End());
  if (v == QvoPoint{}) return 0;
  // The rounds step to the left of the segment's direction. A held linear part's component stands on the left of
  // the part's reading direction: a segment laid the other way round would lead the rounds away from it.
  if (view.sideSegment) {
    const QvoPoint reading = QvoStepVector(view.sideSegment->Start(), view.sideSegment->End());
    if (int64_t(v.x) * reading.x + int64_t(v.y) * reading.y < 0) v = -v;
  }
  const QvoPoint sideways{(2 * v.y + kQvoHalfPixel / 2) >> kQvoDirectionBits,
                          (kQvoHalfPixel / 2 - 2 * v.x) >> kQvoDirectionBits};
  QvoSegment line = segment;
  int count = 0;
  while (count < limit) {
    line.x0 += sideways.x;
    line.y0 += sideways.y;
    line.x1 += sideways.x;
    line.y1 += sideways.y;
    QvoExtendSegmentToImage(frames, line, true);
    const bool outside = std::min({line.x0, line.y0, line.x1, line.y1}) < 0 || line.x0 >= frames.workWidth ||
                         line.x1 >= frames.workWidth || line.y0 >= frames.workHeight || line.y1 >= frames.workHeight;
    if (outside) break;
    const int status = DecodeLine(engine, line, kLineMode);
    if (!QvoLinkedViewOf(engine).pdfLinkedPending) {
      if (status > 0) return status;
      count = status < 0 ? 0 : count + 1;
    } else {
      const int pdf = QvoDecodeLinkedPdfSegment(engine, status, result);
      if (pdf > 0 || Stop(engine)) return pdf;
      count = pdf != 0 ? 0 : count + 1;
    }
  }
  // The given segment once more, for the PDF417 collection to finish with: only its rows are read, since the caller
  // has read the segment already, and the same pixels read twice would confirm a symbol that asks for two lines.
  QvoPdf417RequestFinish(engine);
  const MaskFor rows(engine, kPdf417Only);
  const int last = DecodeLine(engine, segment, kLineMode);
  return last < 0 ? 0 : last;
}

int QvoRescanShifted(QvoEngine& engine, const QvoSegment& segment) {
  const QvoImageFrames& frames = engine.image;
  const auto telling = [](int status) { return status > 0 || status == kQvoLinkedPartExpected; };
  int status = DecodeLine(engine, segment, kLineMode);
  if (telling(status)) return status;
  const bool steep = std::abs(segment.x1 - segment.x0) < std::abs(segment.y1 - segment.y0);
  const auto moved = [&](bool start, int by) {
    QvoSegment s = segment;
    int& x = start ? s.x0 : s.x1;
    int& y = start ? s.y0 : s.y1;
    if (by > 0) {
      if (steep && x < frames.workWidth - 2) {
        x += 2;
      } else if (y < frames.workHeight - 2) {
        y += 2;
      }
    } else {
      if (steep && x >= 3) {
        x -= 2;
      } else if (y >= 3) {
        y -= 2;
      }
    }
    return s;
  };
  // An end point that cannot move, being at the border, leaves the very segment just decoded: reading the same
  // pixels again would only confirm their read to the reread stage, which asks for a read from another line.
  for (const auto& [start, by] : {std::pair{true, 2}, {true, -2}, {false, -2}, {false, 2}}) {
    const QvoSegment variant = moved(start, by);
    if (variant == segment) continue;
    status = DecodeLine(engine, variant, kLineMode);
    if (telling(status)) return status;
  }
  return status;
}

int QvoRescanAdjacentLines(QvoEngine& engine, const QvoSegment& segment, QvoSymbolResult& result) {
  const QvoImageFrames& frames = engine.image;
  const QvoLinkedView view = QvoLinkedViewOf(engine);
  int limit = view.heldParts > 0 && QvoHeldPartIsUpcEanOr39(engine) ? kHeldPartLineLimit : kLineLimit;
  const int slope = SlopeOf(segment);
  const int side = view.sideSegment ? ComponentSide(*view.sideSegment, segment, slope) : 0;
  bool shifted = false;
  for (const int sign : {1, -1}) {
    if ((sign == 1 && side == -1) || (sign == -1 && side == 1)) continue;
    QvoSegment line = segment;
    int count = 0;
    for (;;) {
      if (segment.y0 == segment.y1) {
        line.y0 = line.y1 = line.y0 + sign;
        if (line.y0 < 0 || line.y0 >= frames.workHeight) break;
      } else if (segment.x0 == segment.x1) {
        line.x0 = line.x1 = line.x0 + sign;
        if (line.x0 < 0 || line.x0 >= frames.workWidth) break;
      } else {
        const auto next = LineBeside(frames, line, slope, sign);
        if (!next) break;
        line = *next;
      }
      if (count > limit / 2) shifted = true;
      const int status = shifted ? QvoRescanShifted(engine, line) : DecodeLine(engine, line, kLineMode);
      if (status > 0 || Stop(engine)) return status;
      if (QvoLinkedViewOf(engine).compositeExpected) {
        int found = 0;
        {
          const MaskFor mask(engine, kMicroPdfOnly);
          found = QvoDecodeCompositeAbove(engine, status, result);
        }
        if (found > 0) return found;
      }
      if (Abort(engine)) return status;
      if (status == kQvoLinkedPartExpected) {
        if (QvoIsDataBarOmniOrExpanded(result.symbology)) break;
        count = 0;
        limit = kLineLimit;
        shifted = false;
      } else if (++count >= limit) {
        break;
      }
    }
  }
  return 0;
}

}  // namespace kestro::qvo
