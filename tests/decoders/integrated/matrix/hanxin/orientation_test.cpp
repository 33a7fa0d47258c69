// Where the Han Xin decoder starts its lattice, given the square of one of the four finders: the centre of the
// symbol's corner module there, and one module along each edge inward. The odd corner's finder is the other form,
// whose square lies at the symbol's corner, and the mirror test must tell the two apart by the quiet zone.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

#include "decoders/integrated/core/image/image.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/request.h"
#include "decoders/integrated/matrix/hanxin/context.h"
#include "support/frames.h"

namespace kestro {
namespace {

constexpr int kVersion = 3;
constexpr int kSide = 27;  // modules
constexpr double kModule = 6;

struct Corner {
  int firstColumn;  // of the finder square's 3 x 3 modules
  int firstRow;
  double originColumn;  // the corner module's centre
  double originRow;
  int inwardColumns;  // +1 or -1
  int inwardRows;
};

// Where a point of the symbol, in modules from its top left corner, lands in the frame.
IntgPointF InFrame(double column, double row, double angle) {
  const double radians = angle * std::numbers::pi / 180;
  const double x = (column - kSide / 2.0) * kModule, y = (row - kSide / 2.0) * kModule;
  return {static_cast<float>(kFrameWidth / 2 + x * std::cos(radians) - y * std::sin(radians)),
          static_cast<float>(kFrameHeight / 2 + x * std::sin(radians) + y * std::cos(radians))};
}

TEST(HanXinOrientation, EveryFinderGivesItsCornerModuleAndTheInwardVectors) {
  const Artwork artwork =
      Encode({.symbology = BARCODE_HANXIN, .data = "Orientation", .option1 = 2, .option2 = kVersion});
  const Corner corners[] = {
      {4, 4, 0.5, 0.5, 1, 1},                                    // top left
      {kSide - 7, 4, kSide - 0.5, 0.5, -1, 1},                   // top right
      {4, kSide - 7, 0.5, kSide - 0.5, 1, -1},                   // bottom left
      {kSide - 3, kSide - 3, kSide - 0.5, kSide - 0.5, -1, -1},  // bottom right: the other form
  };
  for (const double angle : {0.0, 30.0, 200.0}) {
    Image frame = Photograph(artwork, {.moduleSize = kModule, .angle = angle});
    IntgDecodeParams params;
    IntgDecodeContext ctx;
    ctx.params = &params;
    ctx.image = IntgWholeImage(frame.Pixels().data(), kFrameWidth, kFrameHeight, kFrameWidth);
    static IntgHanXinContext hx;
    hx = {};
    hx.decodeContext = &ctx;
    for (const Corner& c : corners) {
      const std::array<std::array<int, 2>, 4> square = {{{0, 0}, {3, 0}, {3, 3}, {0, 3}}};
      for (size_t i = 0; i < square.size(); ++i) {
        hx.candidate[i] = IntgPointFromFloat(InFrame(c.firstColumn + square[i][0], c.firstRow + square[i][1], angle));
      }
      const auto side = [&](int i) {
        const IntgPointF a = InFrame(c.firstColumn, c.firstRow, angle);
        const IntgPointF b = InFrame(c.firstColumn + square[static_cast<size_t>(i)][0],
                                     c.firstRow + square[static_cast<size_t>(i)][1], angle);
        return IntgPointF{(b.x - a.x) / 3, (b.y - a.y) / 3};
      };
      hx.u = side(1);
      hx.v = side(3);
      ASSERT_TRUE(IntgHxOrient(hx));
      const IntgPointF origin = InFrame(c.originColumn, c.originRow, angle);
      EXPECT_NEAR(hx.origin.x, origin.x, 0.5) << angle << " degrees, finder at " << c.firstColumn << ", " << c.firstRow;
      EXPECT_NEAR(hx.origin.y, origin.y, 0.5) << angle << " degrees, finder at " << c.firstColumn << ", " << c.firstRow;
      // One vector runs along the rows inward, the other down the columns inward, in either order.
      const IntgPointF zero = InFrame(0, 0, angle);
      const IntgPointF alongRow = InFrame(c.inwardColumns, 0, angle), alongColumn = InFrame(0, c.inwardRows, angle);
      const IntgPointF row{alongRow.x - zero.x, alongRow.y - zero.y};
      const IntgPointF column{alongColumn.x - zero.x, alongColumn.y - zero.y};
      const auto near = [](IntgPointF a, IntgPointF b) { return std::hypot(a.x - b.x, a.y - b.y) < 0.3; };
      EXPECT_TRUE((near(hx.u, row) && near(hx.v, column)) || (near(hx.u, column) && near(hx.v, row)))
          << angle << " degrees, finder at " << c.firstColumn << ", " << c.firstRow << ": u " << hx.u.x << ", "
          << hx.u.y << ", v " << hx.v.x << ", " << hx.v.y;
    }
  }
}

}  // namespace
}  // namespace kestro
