// Where the symbol lies, from the places at which its codewords were seen. Some of those are misreads, or from an
// earlier frame, so a codeword counts only when its direction and its neighbours agree with it.
#include <algorithm>

#include "decoders/corvexa/geometry/angles.h"
#include "decoders/corvexa/shapes/side.h"
#include "decoders/corvexa/stacked/micropdf/matrix.h"

namespace kestro::cvx_micropdf {
namespace {

using namespace pdf417;

// A stretch of one row between two known module positions.
struct Stretch {
  int row = 0;
  CvxPoint from;
  CvxPoint to;
  int fromModule = 0;
  int toModule = 0;

  CvxPoint At(int module) const { return CvxPointLerp(from, to, module - fromModule, toModule - fromModule); }
};

int DirectionOf(const MicroPdfSlot& slot) {
  return std::max(CvxPseudoAngle(slot.sighting.start, slot.sighting.end, kCvxQuarterTurn), 0);
}

// The second of the two neighbouring directions that most codewords have.
int PrevailingDirection(const Matrix& matrix) {
  std::array<int, kCvxFullTurn> pairs{};
  for (const auto& row : matrix.cells) {
    for (const MicroPdfSlot* slot : row) {
      if (slot == nullptr) continue;
      ++pairs[DirectionOf(*slot)];
      ++pairs[(DirectionOf(*slot) + 1) % kCvxFullTurn];
    }
  }
  return static_cast<int>(std::ranges::max_element(pairs) - pairs.begin());
}

bool Adjoin(const Matrix& matrix, int row, int column) {
  const Sighting& first = matrix.cells[row][column]->sighting;
  const Sighting& second = matrix.cells[row][column + 1]->sighting;
  const bool centreBetween = matrix.columns >= 3 && column == matrix.columns - 3;
  return CvxDistL1(first.start, first.end) >
         4 * CvxDistL1(first.end, centreBetween ? second.addressStart : second.start);
}

// The longest run of agreeing codewords in the row; one alone is enough only in a symbol of one column.
std::optional<Stretch> AgreeingStretch(const Matrix& matrix, int row, int direction) {
  const auto& cells = matrix.cells[row];
  const auto aligned = [&](int column) {
    return cells[column] != nullptr && CvxTurnBetween(DirectionOf(*cells[column]), direction) <= 1;
  };
  std::optional<Stretch> longest;
  int longestCount = matrix.columns == 1 ? 0 : 1;
  for (int first = 0, last = 0; first < matrix.columns; first = ++last) {
    if (!aligned(first)) continue;
    while (last + 1 < matrix.columns && aligned(last + 1) && Adjoin(matrix, row, last)) ++last;
    if (last - first + 1 <= longestCount) continue;
    longestCount = last - first + 1;
    longest = {row, cells[first]->sighting.start, cells[last]->sighting.end, MicroColumnStart(matrix.columns, first),
               MicroColumnStart(matrix.columns, last) + kCodewordModules};
  }
  return longest;
}

struct RowPair {
  Stretch top;
  Stretch bottom;

  // `above` and `below` are in half rows, counted like the rows themselves.
  Quad Corners(int leftModule, int rightModule, int above, int below) const {
    const auto at = [&](int module, int halfRow) {
      return CvxPointLerp(top.At(module), bottom.At(module), halfRow - 2 * top.row, 2 * (bottom.row - top.row));
    };
    return {at(leftModule, above), at(rightModule, above), at(rightModule, below), at(leftModule, below)};
  }
};

std::optional<RowPair> OutermostRows(const Matrix& matrix) {
  const int direction = PrevailingDirection(matrix);
  std::optional<RowPair> rows;
  for (int row = 0; row < matrix.size.rows; ++row) {
    if (const auto stretch = AgreeingStretch(matrix, row, direction)) rows = {rows ? rows->top : *stretch, *stretch};
  }
  return rows;
}

}  // namespace

std::optional<CvxMicroPdfOutline> CvxMicroPdfOutlineEstimate(const Matrix& matrix) {
  constexpr int kMarginModules = 4;
  constexpr int kFewestRowsApart = 3;
  constexpr int kRowsPerAddressWidth = 5;  // at the usual row height of two modules
  auto rows = matrix.columns > 1 ? OutermostRows(matrix) : std::nullopt;
  if (!rows) return std::nullopt;
  const bool measured = rows->bottom.row - rows->top.row >= kFewestRowsApart;
  if (!measured) {
    const CvxPoint down = CvxPointPerp(rows->top.At(kAddressModules) - rows->top.At(0));
    rows->bottom = rows->top;
    rows->bottom.row += kRowsPerAddressWidth;
    rows->bottom.from += down;
    rows->bottom.to += down;
  }
  // Three columns may turn out to be four.
  const int left = -kMarginModules - (matrix.columns == 3 ? kCodewordModules : 0);
  const int beyond = measured ? 2 : 0;
  const Quad corners =
      rows->Corners(left, MicroWidth(matrix.columns) + kMarginModules, -beyond, 2 * (matrix.size.rows - 1) + beyond);
  return CvxMicroPdfOutline{corners, matrix.size.rows};
}

std::optional<Quad> CvxMicroPdfOutlineFinal(const Matrix& matrix) {
  const auto rows = OutermostRows(matrix);
  if (!rows || rows->top.row == rows->bottom.row) return std::nullopt;
  return rows->Corners(matrix.LeftEdge(), MicroWidth(matrix.columns), -1, 2 * matrix.size.rows - 1);
}

}  // namespace kestro::cvx_micropdf
