#include "decoders/integrated/core/image/image.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/quad.h"
#include "decoders/integrated/core/track/symbol_extent.h"
#include "decoders/integrated/core/track/track_line.h"
#include "decoders/integrated/linear/code39/decode.h"

namespace kestro {
namespace {

constexpr float kEndCharacterReach = 0.52f;  // of a cell: how far a start or stop character reaches beyond it
constexpr float kFoundRegionMargin = 0.5625f;

bool Recorded(const IntgTrackCell& cell) { return cell.state != kIntgCellUnvisited && cell.state != kIntgCellBorder; }

bool OutsideFrame(const ImageDescriptor& image, IntgPointF p) {
  const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
  if (x < 1 || x >= image.width - 1) return true;
  return image.checkRows && (y < 1 || y >= image.height - 1);
}

}  // namespace

bool IntgCode39MarkCutSymbol(IntgCode39State& s) {
  IntgDecodeContext& ctx = *s.ctx;
  IntgTrackLattice& lattice = s.Lattice();
  const int farthest = s.variant ? kIntgCode39DollarLastColumn - 1 : kIntgCode39LastColumn;
  // The far end of the reading, and the way back towards the start column.
  const bool fromFirst = s.startColumn <= kIntgCode39DollarFirstColumn;
  const int farEnd = fromFirst ? farthest : kIntgCode39FirstColumn;
  const int inwards = fromFirst ? -1 : 1;
  int withCell = 0, outside = 0;
  for (int row = 0; row < kIntgCode39Rows; ++row) {
    for (int col = farEnd; col >= kIntgCode39FirstColumn && col <= farthest; col += inwards) {
      const IntgTrackCell& cell = lattice.At(row, col);
      if (!Recorded(cell)) continue;
      // Lines run the symbol's way whichever way it is read: a backward reading's far end is their start.
      const IntgPointF lineFar = s.backward ? cell.line.start : cell.line.end;
      const IntgPointF lineNear = s.backward ? cell.line.end : cell.line.start;
      IntgPointF p;
      if (cell.value == s.expectedEnd && col != s.startColumn) {
        p = TrackPointSum(lineFar, TrackPointScaled(TrackPointDifference(lineFar, lineNear), kEndCharacterReach));
      } else {
        // The far edge reflected through itself, away from the line's near end.
        const IntgPointF edgeFar = s.backward ? cell.edgePoints.start : cell.edgePoints.end;
        p = TrackPointDifference(TrackPointScaled(edgeFar, 2.0f), lineNear);
      }
      ++withCell;
      if (OutsideFrame(ctx.image, p)) ++outside;
      break;
    }
  }
  if (2 * outside <= withCell) return false;
  const int32_t firstHits = s.columnCounts[0];
  for (int col = farEnd; col >= kIntgCode39FirstColumn && col <= farthest; col += inwards) {
    const int32_t hits = s.columnCounts[static_cast<size_t>(col - 1)];
    if (hits == 0 || hits <= firstHits / 4) continue;
    for (int row = 0; row < kIntgCode39Rows; ++row) {
      const IntgTrackCell& cell = lattice.At(row, col);
      if (!Recorded(cell)) continue;
      IntgScanSegment search;
      const IntgPointF centre = TrackPointScaled(TrackPointSum(cell.line.start, cell.line.end), 0.5f);
      if (s.codablockRowMode) ctx.quad[0] = s.codablock.stack.savedCorner;
      if (!IntgMapModuleToImage2(search, centre, ctx)) return false;
      IntgGrowQuad(ctx, kFoundRegionMargin);
      IntgAddFoundRegion(ctx, 1);
      return true;
    }
    return false;
  }
  return false;
}

}  // namespace kestro
