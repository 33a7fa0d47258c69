// Symbols of which only two finders, or only one, are seen.
#include <gtest/gtest.h>

#include <string>

#include "qr_fixture.h"

namespace kestro::qvo {
namespace {

enum class Hidden { TopRight, BottomLeft, TopLeft };

// A symbol of `modules` modules centred in the frame, finders painted over with paper.
Image WithFindersHidden(const ZintSymbol& symbol, int modules, std::initializer_list<Hidden> hidden, double module) {
  const Shot shot{.moduleSize = module};
  Image frame = BlankFrame(shot);
  Paint(frame, Encode(symbol), shot);
  const double left = shot.centre.x - modules * module / 2, top = shot.centre.y - modules * module / 2;
  for (const Hidden h : hidden) {
    const int col = h == Hidden::TopRight ? modules - 7 : 0;
    const int row = h == Hidden::BottomLeft ? modules - 7 : 0;
    for (int y = int(top + row * module) - 1; y < int(top + (row + 7) * module) + 1; ++y)
      for (int x = int(left + col * module) - 1; x < int(left + (col + 7) * module) + 1; ++x) frame.At(x, y) = 220;
  }
  Develop(frame, shot);
  return frame;
}

TEST(QvoQrTwoFinders, ASymbolWithOneFinderPaintedOutStillReads) {
  const std::string data = "TWO FINDERS";
  const ZintSymbol symbol{BARCODE_QRCODE, data, 4, 3};  // level H, 29 modules
  for (const Hidden hidden : {Hidden::TopRight, Hidden::BottomLeft, Hidden::TopLeft}) {
    SCOPED_TRACE(int(hidden));
    QrReader reader;
    reader.Show(WithFindersHidden(symbol, 29, {hidden}, 6));
    EXPECT_EQ(reader.Read(), data) << reader.Describe() << " layout " << int(reader.Context().twoFinderLayout);
    EXPECT_EQ(reader.Context().strategy, QvoQrStrategy::TwoFinders);
    // The missing finder lies beyond one end of the side seen, or the two seen lie on a diagonal.
    EXPECT_EQ(reader.Context().twoFinderLayout, hidden == Hidden::TopLeft ? 3 : hidden == Hidden::BottomLeft ? 1 : 2);
  }
}

TEST(QvoQrOneFinder, ASymbolWithOneFinderLeftReads) {
  struct Case {
    int version;
    double module;
    Hidden first, second;  // the finders painted over
  };
  for (const Case& c :
       {Case{3, 6, Hidden::TopRight, Hidden::BottomLeft}, Case{4, 5, Hidden::TopRight, Hidden::BottomLeft},
        Case{3, 6, Hidden::TopLeft, Hidden::BottomLeft}, Case{3, 6, Hidden::TopLeft, Hidden::TopRight}}) {
    SCOPED_TRACE(std::to_string(c.version) + " without " + std::to_string(int(c.first)) +
                 std::to_string(int(c.second)));
    const std::string data = "ONE FINDER " + std::to_string(c.version);
    QrReader reader;
    reader.Show(
        WithFindersHidden({BARCODE_QRCODE, data, 4, c.version}, 4 * c.version + 17, {c.first, c.second}, c.module));
    EXPECT_EQ(reader.Read(), data) << reader.Describe();
    EXPECT_EQ(reader.Context().strategy, QvoQrStrategy::OneFinder);
  }
}

}  // namespace
}  // namespace kestro::qvo
