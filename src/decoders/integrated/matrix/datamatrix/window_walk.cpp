// The window walk of the grid-growing reader: symbols of 2 x 2, 4 x 4 or 6 x 6 data regions are read one region at a
// time, the window moving round the symbol in a fixed spiral from the finder corner.
#include <optional>
#include <string_view>

#include "decoders/integrated/core/session/quad.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/matrix/datamatrix/codewords.h"
#include "decoders/integrated/matrix/datamatrix/data.h"
#include "decoders/integrated/matrix/datamatrix/grid_reader.h"

namespace kestro {

// The light-corner groups just outside the top and the right of the grid: a region's timing pattern with the
// solid border of the next region beyond it.
bool IntgDmGridReader::ContinuesBeyond() {
  const int n = ModuleSide();
  const IntgPoint upHalf = IntgDmScaled(g_.rowStep, 1, 2);
  const IntgPoint rightHalf = IntgDmScaled(g_.colStep, 1, 2);
  int score = 0;
  for (int k = 0; k + 1 < n; k += 2) {
    for (const bool top : {true, false}) {
      const auto inside = [&](int along) {
        return top ? g_.values[static_cast<size_t>(n - 1)][static_cast<size_t>(along)]
                   : g_.values[static_cast<size_t>(along)][static_cast<size_t>(n - 1)];
      };
      const auto beyond = [&](int along) -> std::optional<int32_t> {
        const IntgPoint p =
            IntgPointAdd(top ? ModulePosition(n - 1, along) : ModulePosition(along, n - 1), top ? upHalf : rightHalf);
        if (!InsideImage(p)) return std::nullopt;
        return Probe(p);
      };
      const auto b = beyond(k);
      const auto c = beyond(k + 1);
      if (!b || !c) continue;
      score += IntgDmTimingLightScore(inside(k), inside(k + 1), *b, *c);
    }
  }
  return score > 5 * Nodes();
}

IntgPoint IntgDmGridReader::ModulePosition(int row, int col) const {
  const int r0 = row / 2 + 1;
  const int c0 = col / 2 + 1;
  const int r1 = r0 + (row % 2);
  const int c1 = c0 + (col % 2);
  const auto at = [&](int r, int c) { return g_.nodes[static_cast<size_t>(r)][static_cast<size_t>(c)].at; };
  return IntgDmHalfway(IntgDmHalfway(at(r0, c0), at(r0, c1)), IntgDmHalfway(at(r1, c0), at(r1, c1)));
}

bool IntgDmGridReader::InsideImage(IntgPoint p) const {
  const int32_t x = p.x >> kIntgFixedBits;
  const int32_t y = p.y >> kIntgFixedBits;
  return x >= 1 && y >= 1 && x < dc_.image.width - 1 && y < dc_.image.height - 1;
}

// Symbols of 2 x 2, 4 x 4 or 6 x 6 data regions: the window, one region, moves round the symbol in a spiral from
// the finder corner, and the regions it has read are tried as each layout completes.
bool IntgDmGridReader::WalkWindow() {
  static constexpr std::string_view kMoves = "urdruullurrrdddruuuullllurrrrrddddd";
  static constexpr std::string_view kKeptCorner = "13200000100300200000000010000300002";
  static constexpr std::string_view kDecodeAt = "tbRnnnnntttbrrRnnnnnnnnntttttbrrrrR";
  const int n = Nodes();
  const int data = 2 * (n - 3);
  CopyRegion(0, 0, data);
  const IntgPoint first = Node(1, 1).at;
  std::array<IntgPoint, 4> kept{};
  int regionRow = 0;
  int regionCol = 0;
  int layout = 2;
  BorderTally tally;
  for (size_t move = 0; move < kMoves.size(); ++move) {
    const int answer = IntgHostMayContinue();
    if (answer == kIntgHostStop) IntgAbandonDecode();
    if (answer == kIntgHostGiveUp) return false;
    const char m = kMoves[move];
    if (!MoveWindow(m)) {
      AbandonCandidate();
      return false;
    }
    regionRow += m == 'u' ? 1 : m == 'd' ? -1 : 0;
    regionCol += m == 'r' ? 1 : m == 'l' ? -1 : 0;
    if (regionRow < 0 || regionCol < 0 || (regionRow + 1) * data > kIntgDmMatrixStride ||
        (regionCol + 1) * data > kIntgDmMatrixStride) {
      return false;
    }
    SampleAll();
    CopyRegion(regionRow, regionCol, data);
    const IntgPoint a = g_.rowStep;
    const IntgPoint b = g_.colStep;
    switch (kKeptCorner[move]) {
      case '1':
        kept[1] = IntgPointSub(IntgPointAdd(Node(n - 2, 1).at, IntgDmScaled(a, 3, 4)), IntgDmScaled(b, 5, 4));
        break;
      case '2':
        kept[2] = IntgPointSub(IntgPointAdd(Node(1, n - 2).at, IntgDmScaled(b, 3, 4)), IntgDmScaled(a, 5, 4));
        break;
      case '3':
        kept[3] = IntgPointAdd(Node(n - 2, n - 2).at, IntgDmScaled(IntgPointAdd(a, b), 3, 4));
        break;
      default:
        break;
    }
    const char check = kDecodeAt[move];
    if (check == 't' || check == 'b') tally += CheckBorder(Border::Top);
    if (check == 'r' || check == 'b' || check == 'R') tally += CheckBorder(Border::Right);
    if (check != 'R') continue;
    const int side = layout * data;
    ctx_.rows = side;
    ctx_.cols = side;
    ctx_.isRect = false;
    ctx_.regionSide = side;
    if (Correct()) {
      kept[0] = IntgPointSub(first, IntgDmScaled(IntgPointAdd(a, b), 5, 4));
      ctx_.outline = kept;
      ctx_.outlineKnown = true;
      ctx_.decoded = false;
      IntgDmFinishResult(ctx_);
      return ctx_.decoded;
    }
    if ((layout + 2) * (2 * n - 4) > maxSize_) return false;
    if (layout == 4 && data != 18 && data != 20 && data != 22) return false;
    // A layout whose outer timing patterns were mostly missing ends the walk.
    if (2 * tally.violations > tally.checked) return false;
    tally = {};
    layout += 2;
  }
  return false;
}

// The dark modules of the window's top timing row (or its right timing column) that are light or off the image.
BorderTally IntgDmGridReader::CheckBorder(Border border) const {
  const int n = ModuleSide();
  const bool top = border == Border::Top;
  BorderTally tally;
  for (int k = 1; k < n; k += 2) {
    const int r = top ? n - 1 : k;
    const int c = top ? k : n - 1;
    ++tally.checked;
    const bool light = g_.values[static_cast<size_t>(r)][static_cast<size_t>(c)] >= meanThreshold_;
    if (light || !InsideImage(ModulePosition(r, c))) ++tally.violations;
  }
  return tally;
}

// A region's data modules into the symbol's mapping matrix, which the walk fills region by region.
void IntgDmGridReader::CopyRegion(int regionRow, int regionCol, int data) {
  for (int r = 0; r < data; ++r) {
    for (int c = 0; c < data; ++c) {
      ctx_.modules[static_cast<size_t>(regionRow * data + r)][static_cast<size_t>(regionCol * data + c)] =
          Dark(r, c) ? kIntgDmDark : 0;
    }
  }
}

// The nodes on the border shared with the next region seed the window there; false when none lies in the image.
bool IntgDmGridReader::MoveWindow(char move) {
  const int n = Nodes();
  const int last = n - 2;
  std::array<IntgDmNode, kIntgDmGridNodes> seeds{};
  const bool alongRows = move == 'u' || move == 'd';
  const int from = move == 'u' || move == 'r' ? last : 1;
  const int to = move == 'u' || move == 'r' ? 0 : n - 1;
  int count = 0;
  for (int k = 1; k <= last; ++k) {
    IntgDmNode node = alongRows ? Node(from, k) : Node(k, from);
    if (node.quality < 0 || !InsideImage(node.at)) node.quality = kIntgDmNodeOutside;
    if (node.quality >= 0) ++count;
    seeds[static_cast<size_t>(k)] = node;
  }
  if (count == 0) return false;
  // The seeds' mean spacing is the new period along the border.
  int64_t sx = 0;
  int64_t sy = 0;
  int steps = 0;
  for (int k = 1; k < last; ++k) {
    if (seeds[static_cast<size_t>(k)].quality < 0 || seeds[static_cast<size_t>(k + 1)].quality < 0) continue;
    sx += seeds[static_cast<size_t>(k + 1)].at.x - seeds[static_cast<size_t>(k)].at.x;
    sy += seeds[static_cast<size_t>(k + 1)].at.y - seeds[static_cast<size_t>(k)].at.y;
    ++steps;
  }
  if (steps > 0) {
    const IntgPoint spacing = {static_cast<int32_t>(sx / steps), static_cast<int32_t>(sy / steps)};
    if (alongRows) {
      g_.colStep = spacing;
    } else {
      g_.rowStep = spacing;
    }
  }
  ResetGrid(n);
  g_.queued = 0;
  for (int k = 1; k <= last; ++k) {
    IntgDmNode& slot = alongRows ? Node(to, k) : Node(k, to);
    slot = seeds[static_cast<size_t>(k)];
    if (slot.quality < 0) continue;
    g_.queue[static_cast<size_t>(g_.queued++)] = {static_cast<uint8_t>(alongRows ? to : k),
                                                  static_cast<uint8_t>(alongRows ? k : to),
                                                  static_cast<int16_t>(std::min(slot.quality, 32767))};
  }
  IntgDmGrowNodes(g_, dc_);
  return true;
}

// The window's outline goes to the found regions, so that the scan does not try this candidate again.
void IntgDmGridReader::AbandonCandidate() {
  abandoned_ = true;
  const int last = Nodes() - 2;
  const IntgPoint a = Node(1, 1).at;
  const IntgPoint b = Node(last, 1).at;
  const IntgPoint c = Node(1, last).at;
  const IntgPoint d = Node(last, last).at;
  for (const auto& [k, p] : {std::pair{0, a}, std::pair{1, b}, std::pair{2, c}, std::pair{3, d}}) {
    dc_.quad[k] = {p.x >> kIntgFixedBits, p.y >> kIntgFixedBits};
  }
  IntgAddFoundRegion(dc_, 0);
}

}  // namespace kestro
