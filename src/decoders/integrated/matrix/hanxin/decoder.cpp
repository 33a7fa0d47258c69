// The Han Xin decoder's outline: orient at the finder, grow the lattice until the symbol's size is known, then read
// and correct the codewords, decode the data and report the symbol.
#include <algorithm>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/entries.h"
#include "decoders/integrated/core/session/quad.h"
#include "decoders/integrated/core/session/report.h"
#include "decoders/integrated/matrix/hanxin/context.h"
#include "decoders/integrated/matrix/hanxin/hanxin.h"

namespace kestro {
namespace {

constexpr uint8_t kLetter = 'X';
constexpr uint8_t kModifier = 'D';

Point Pixel(IntgPointF p) { return {static_cast<int32_t>(std::lround(p.x)), static_cast<int32_t>(std::lround(p.y))}; }

// The symbol's outer corners: half a module beyond the centres of its corner modules, in the grid's order top left,
// top right, bottom left, bottom right.
void PlaceCorners(IntgHanXinContext& hx) {
  const int last = hx.latticeSize - 1;
  const auto at = [&](int r, int c, float du, float dv) {
    const IntgPointF p = hx.Cell(r, c).position;
    return Pixel({p.x + 0.5f * (du * hx.u.x + dv * hx.v.x), p.y + 0.5f * (du * hx.u.y + dv * hx.v.y)});
  };
  CandidateQuad& quad = hx.decodeContext->quad;
  quad[0] = at(1, 1, -1, -1);
  quad[1] = at(1, last, 1, -1);
  quad[2] = at(last, 1, -1, 1);
  quad[3] = at(last, last, 1, 1);
}

void Report(IntgHanXinContext& hx) {
  IntgDecodeContext& ctx = *hx.decodeContext;
  PlaceCorners(hx);
  const Point centre = IntgAddFoundRegion(ctx, 0);
  IntgResult& result = hx.result;
  result = {};
  result.letter = kLetter;
  result.modifier = kModifier;
  result.data = hx.text.data();
  result.length = hx.length;
  result.centreX = centre.x;
  result.centreY = centre.y;
  result.details = IntgResultDetails::Sized({hx.quality});
  IntgSymbolCornersToResult(ctx, result, static_cast<uint32_t>(hx.orientation));
  IntgReportResult(ctx, result);
}

}  // namespace

bool IntgDecodeHanXin(IntgHanXinContext& hx) {
  if (!IntgHxOrient(hx) || !IntgHxGrowLattice(hx)) return false;
  IntgHxBinariseGrid(hx);
  if (!IntgHxReadFunctionInfo(hx) || !IntgHxReadCodewords(hx) || !IntgHxCorrectCodewords(hx)) return false;
  if (!IntgHxDecodeData(hx)) return false;
  Report(hx);
  return true;
}

void IntgInstallHanXin() { IntgEntries().decodeHanXinCandidates = IntgDecodeHanXinCandidates; }

}  // namespace kestro
