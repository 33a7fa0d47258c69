/*
 * Assigns the modules of the mapping matrix to codewords by moving an anchor, the last module of
 * the usual shape, along diagonals. Each shape is wrapped at the edges, marked as taken in matrix
 * coordinates, and only then converted to symbol coordinates and handed to the visitor. The
 * visiting order is the codeword order, so the sweep and the corner tests cannot be rearranged.
 */
#include "decoders/symbology/datamatrix/placement.h"

#include <bitset>

namespace kestro::datamatrix {
namespace {

// The usual shape, relative to its last module.
constexpr CodewordModules kUtah = {{{-2, -2}, {-1, -2}, {-2, -1}, {-1, -1}, {0, -1}, {-2, 0}, {-1, 0}, {0, 0}}};

// The shapes that are split between corners. Negative coordinates count from the right and from the bottom.
constexpr std::array<CodewordModules, 4> kCornerShapes = {{
    {{{0, -1}, {1, -1}, {2, -1}, {-2, 0}, {-1, 0}, {-1, 1}, {-1, 2}, {-1, 3}}},
    {{{0, -3}, {0, -2}, {0, -1}, {-4, 0}, {-3, 0}, {-2, 0}, {-1, 0}, {-1, 1}}},
    {{{0, -3}, {0, -2}, {0, -1}, {-2, 0}, {-1, 0}, {-1, 1}, {-1, 2}, {-1, 3}}},
    {{{0, -1}, {-1, -1}, {-3, 0}, {-2, 0}, {-1, 0}, {-3, 1}, {-2, 1}, {-1, 1}}},
}};

// Sweeps the mapping matrix diagonally, up and down in turn.
class Placer {
 public:
  Placer(const Size& size, const std::function<void(const CodewordModules&)>& visit)
      : size_(size), columns_(size.MappingColumns()), rows_(size.MappingRows()), visit_(visit) {}

  // The anchor may leave the matrix, where PlaceUtah ignores it. In an 8 x 8 matrix the first
  // sweep places (0, 4), (2, 2) and (4, 0), and the next starts at (9, -1) but first places (7,
  // 1).
  void Run() {
    Point at{0, 4};
    do {
      if (const CodewordModules* shape = CornerShapeAt(at)) PlaceCorner(*shape);
      do {
        PlaceUtah(at);
        at += {2, -2};
      } while (at.y >= 0 && at.x < columns_);
      at += {3, 1};
      do {
        PlaceUtah(at);
        at += {-2, 2};
      } while (at.y < rows_ && at.x >= 0);
      at += {1, 3};
    } while (at.y < rows_ || at.x < columns_);
  }

 private:
  // A 14 x 14 matrix reaches (0, 12), which is rows_ - 2, and 14 % 4 is 2, so the second shape is
  // chosen.
  const CodewordModules* CornerShapeAt(Point at) const {
    if (at == Point{0, rows_}) return &kCornerShapes[0];
    if (at == Point{0, rows_ - 2} && columns_ % 4 != 0) return &kCornerShapes[1];
    if (at == Point{0, rows_ - 2} && columns_ % 8 == 4) return &kCornerShapes[2];
    if (at == Point{2, rows_ + 4} && columns_ % 8 == 0) return &kCornerShapes[3];
    return nullptr;
  }

  void PlaceCorner(CodewordModules modules) {
    for (Point& module : modules) module = {(module.x + columns_) % columns_, (module.y + rows_) % rows_};
    Place(modules);
  }

  void PlaceUtah(Point last) {
    // The taken test also stops an anchor that a corner shape has just covered, as at (0, 12) in a
    // 14 x 14 matrix.
    if (!Rect{0, 0, columns_ - 1, rows_ - 1}.Contains(last) || taken_[last.y * columns_ + last.x]) return;
    CodewordModules modules = kUtah;
    for (Point& module : modules) {
      module += last;
      // Leaving at the top re-enters at the bottom with a sideways shift: with 10 rows the shift
      // is 4 - 14 % 8 = -2, so (2, -2) becomes (0, 8).
      if (module.y < 0) module += {4 - (rows_ + 4) % 8, rows_};
      if (module.x < 0) module += {columns_, 4 - (columns_ + 4) % 8};
    }
    Place(modules);
  }

  void Place(CodewordModules& modules) {
    for (Point& module : modules) {
      taken_[module.y * columns_ + module.x] = true;
      module = size_.MappingToSymbol(module);
    }
    visit_(modules);
  }

  const Size& size_;
  const int columns_;
  const int rows_;
  const std::function<void(const CodewordModules&)>& visit_;
  std::bitset<kMaxModules * kMaxModules> taken_;
};

}  // namespace

void ForEachCodeword(const Size& size, const std::function<void(const CodewordModules&)>& visit) {
  Placer(size, visit).Run();
}

}  // namespace kestro::datamatrix
