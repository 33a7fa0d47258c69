/*
 * Turns a map of found corners into a read Grid Matrix symbol. CvxGmOrient tries middles and
 * rotations, lets ChooseLevel count the layer IDs that disagree, and leaves the pixel classes set
 * for the winner. CvxGmReadMessage relies on those classes: it samples the codewords once, then
 * corrects a fresh copy of them for one level after another. Positions pass through Macromodule,
 * which hides the rotation, so the sampling works in the symbol's own directions.
 */
#include "decoders/corvexa/matrix/gridmatrix/symbol.h"

#include <algorithm>

#include "decoders/corvexa/geometry/quad.h"
#include "decoders/corvexa/matrix/gridmatrix/message.h"
#include "decoders/corvexa/shapes/contour.h"

namespace kestro {
namespace {

using namespace gridmatrix;
using Codewords = StaticVector<int, kMaxCodewords>;

Point Turned(Point p, int quarterTurns) {
  for (int turn = 0; turn < quarterTurns; ++turn) p = CvxPointPerp(p);
  return p;
}

std::optional<CvxPoint> CvxGmCorner(const CvxGmSymbol& symbol, Point position) {
  const int turns = symbol.quarterTurns;
  return symbol.map->Corner(symbol.middle + kCvxGmCellCorners[turns] + Turned(position, turns));
}

// The first of the sixteen modules inside the frame.
int ReadBits(const CorvexaContext& ctx, const Quad& macromodule, int count) {
  // The bits run along the rows, the highest first: i = 5 is column 2, row 2. A pixel outside the
  // image reads as 0.
  int bits = 0;
  for (int i = 0; i < count; ++i) {
    bits = bits << 1 | (CvxPixelClass(ctx, CvxGmModuleCentre(macromodule, 1 + i % 4, 1 + i / 4)) == 1);
  }
  return bits;
}

// Gives the symbol the level with the fewest errors in its layer IDs.
void ChooseLevel(CorvexaContext& ctx, CvxGmSymbol& symbol) {
  // The order breaks ties, since min_element keeps the first of equal counts: level 5 goes before
  // the others.
  constexpr std::array kLevels{5, 2, 3, 4, 1};
  std::array<int, kLevels.size()> errors{};
  CvxSetClasses(ctx, symbol.Inverted());
  ForEachMacromodule(symbol.format.layers, [&](Point position, int layer) {
    const auto macromodule = symbol.Macromodule(position);
    // A macromodule that was not found counts against no level.
    if (!macromodule) return;
    const int id = ReadBits(ctx, *macromodule, kLayerIdBits);
    for (size_t i = 0; i < kLevels.size(); ++i) errors[i] += id != LayerId(layer, kLevels[i]);
  });
  const auto* const fewest = std::ranges::min_element(errors);
  symbol.format.level = kLevels[fewest - errors.begin()];
  symbol.layerIdErrors = *fewest;
}

std::optional<Codewords> SampleCodewords(CorvexaContext& ctx, const CvxGmSymbol& symbol) {
  constexpr int kErasure = 1 << kCodewordBits;
  Codewords words;
  int erased = 0;
  ForEachMacromodule(symbol.format.layers, [&](Point position, int) {
    const auto macromodule = symbol.Macromodule(position);
    const int bits = macromodule ? ReadBits(ctx, *macromodule, kLayerIdBits + 2 * kCodewordBits) : 0;
    // The low bits hold the first codeword of the pair. An erasure is one above the largest
    // codeword, so it can't be mistaken for data.
    for (const int word : {bits, bits >> kCodewordBits}) words.Push(macromodule ? word % kErasure : kErasure);
    erased += macromodule ? 0 : 2;
  });
  // Five macromodules a side give 50 words: twelve missing ones erase 24 and reading goes on,
  // thirteen erase 26 and it ends.
  if (2 * erased >= words.Count()) return std::nullopt;
  if (8 * erased < words.Count()) ctx.search.stop = true;  // surely a symbol: searching on will find no better
  return words;
}

// The words come by value because correction changes them in place, and the next level must start
// from what was sampled.
std::optional<Codewords> CorrectedData(CorvexaContext& ctx, Codewords words, Format format) {
  ctx.rs.safetyMargin = 100;
  Codewords data;
  for (int block = 0; block < format.Blocks(); ++block) {
    // The blocks are interleaved: with three of them, block 1 owns the words 1, 4, 7 and so on.
    // The result holds the blocks' data one after another.
    const CvxRsBlock layout{format.DataWordsOf(block), format.CheckWordsOf(block), block, format.Blocks()};
    if (!CvxRsDecodeBinary(ctx, kGf128, words, layout)) return std::nullopt;
    for (int i = 0; i < layout.dataWords; ++i) data.Push(words[block + i * layout.stride]);
  }
  return data;
}

}  // namespace

std::optional<Quad> CvxGmSymbol::Macromodule(Point position) const {
  auto corners = map->Cell(middle + Turned(position, quarterTurns));
  // The map lists the corners by its own directions. Rotating them puts the symbol's top left
  // corner first again.
  if (corners) std::ranges::rotate(*corners, corners->begin() + quarterTurns);
  return corners;
}

CvxPoint CvxGmSymbol::Corner(Point position) const {
  if (const auto corner = CvxGmCorner(*this, position)) return *corner;
  CvxPoint estimate;
  std::optional<int> nearest;
  ForEachMacromodule(format.layers, [&](Point other, int) {
    const Point offset = position - other;
    // Twice the distance to the macromodule's centre, which lies half a unit from its corner, so
    // that it stays a whole number.
    const int distance = CvxLengthL1(offset * 2 - Point{1, 1});
    const auto known = !nearest || distance < *nearest ? Macromodule(other) : std::nullopt;
    if (!known) return;
    nearest = distance;
    estimate = CvxQuadInterpolate((*known)[0], (*known)[1], (*known)[3], (*known)[2], offset.x, offset.y, 1, 1);
  });
  return estimate;
}

Quad CvxGmSymbol::Outline() const {
  Quad outline = kCvxGmCellCorners;
  // With two layers the corners run from -2 to 3, as the far edge belongs to the position after
  // the last macromodule.
  for (CvxPoint& corner : outline) corner = Corner(corner * format.Side() - Point{format.layers, format.layers});
  return outline;
}

CvxPoint CvxGmModuleCentre(const Quad& macromodule, int column, int row) {
  return CvxQuadInterpolate(macromodule[0], macromodule[1], macromodule[3], macromodule[2], 2 * column + 1, 2 * row + 1,
                            2 * kMacromodule, 2 * kMacromodule);
}

std::optional<CvxGmSymbol> CvxGmOrient(CorvexaContext& ctx, const CvxGmCornerMap& map) {
  const int side = std::max(map.Columns(), map.Rows());
  // One dimension must be complete and the other may lack up to two: 5 by 3 passes, 5 by 2 does
  // not.
  if (side < 3 || side % 2 == 0 || std::min(map.Columns(), map.Rows()) < side - 2) return std::nullopt;

  const int layers = side / 2;
  const Rect& cells = map.Cells();
  std::optional<CvxGmSymbol> best;
  // A candidate must have fewer wrong IDs than a quarter of the macromodules: at most 5 of 25.
  int fewestErrors = side * side / 4;
  // These ranges keep the outermost found cells within `layers` of the middle.
  for (int row = cells.bottom - layers; row <= cells.top + layers; ++row) {
    for (int column = cells.right - layers; column <= cells.left + layers; ++column) {
      for (int turns = 0; turns < 4 && fewestErrors > 0; ++turns) {
        CvxGmSymbol symbol{&map, {column, row}, turns, {layers}};
        ChooseLevel(ctx, symbol);
        if (symbol.layerIdErrors >= fewestErrors) continue;
        fewestErrors = symbol.layerIdErrors;
        best = symbol;
      }
    }
  }
  // The candidates tried after the best one may have left the other polarity set.
  if (best) CvxSetClasses(ctx, best->Inverted());
  return best;
}

bool CvxGmReadMessage(CorvexaContext& ctx, CvxGmSymbol& symbol) {
  const auto words = SampleCodewords(ctx, symbol);
  if (!words) return false;
  // The IDs of the highest level just count the layers, so they may stand for any level.
  Format& format = symbol.format;
  const int lowest = format.level == kHighestLevel ? kLowestLevel : format.level;
  for (; format.level >= lowest && format.Exists(); --format.level) {
    // The first level that corrects is final, even if its data then fails to decode.
    if (const auto data = CorrectedData(ctx, *words, format)) return CvxGmDecodeData(*data, ctx.result);
  }
  return false;
}

}  // namespace kestro
