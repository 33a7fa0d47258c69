// Which candidates of the finder search become the finders of one symbol.
#include <gtest/gtest.h>

#include <string>

#include "qr_fixture.h"

namespace kestro::qvo {
namespace {

// Straight from the encoder, a symbol's data region holds candidates that pass the finder tests half as well as its
// finders, some of them within twelve modules of a finder. They are not a second symbol beside it.
TEST(QvoQrFinderSelect, FalseCandidatesInsideASymbolDoNotSplitItsFinders) {
  const struct {
    std::string data;
    int version;
    int moduleSize;
    int quarterTurns;
  } cases[] = {
      {"V2S4A180-DATA0074", 2, 8, 2}, {"V12-QUARTER-TURN", 12, 4, 3}, {"V15-QUARTER-TURN", 15, 4, 1},
      {"V16-HALF-TURN", 16, 4, 2},    {"V18-QUARTER-TURN", 18, 4, 1}, {"V19-UPRIGHT", 19, 4, 0},
  };
  for (const auto& [data, version, moduleSize, quarterTurns] : cases) {
    QrReader reader;
    reader.Show(SharpFrame(EncodeModules({.symbology = BARCODE_QRCODE, .data = data, .option2 = version}),
                           {.moduleSize = moduleSize, .quarterTurns = quarterTurns}));
    EXPECT_EQ(reader.Read(), data) << reader.Describe();
  }
}

// Two symbols side by side show six finders; the nearest two, one of each symbol, part them, and one symbol is read.
TEST(QvoQrFinderSelect, TwoSymbolsSideBySideGiveOne) {
  const std::string left = "LEFT-SYMBOL-1", right = "RIGHT-SYMBOL-2";
  for (const int gap : {2, 4}) {
    for (int turns = 0; turns < 4; ++turns) {
      ModuleRows rows = EncodeModules({.symbology = BARCODE_QRCODE, .data = left, .option2 = 2});
      const ModuleRows other = EncodeModules({.symbology = BARCODE_QRCODE, .data = right, .option2 = 2});
      for (size_t y = 0; y < rows.size(); ++y) {
        rows[y].resize(rows[y].size() + size_t(gap), false);
        rows[y].insert(rows[y].end(), other[y].begin(), other[y].end());
      }
      QrReader reader;
      reader.Show(SharpFrame(rows, {.moduleSize = 4, .quarterTurns = turns}));
      const auto text = reader.Read();
      EXPECT_TRUE(text == left || text == right) << "gap " << gap << ", turns " << turns << ": " << reader.Describe();
    }
  }
}

}  // namespace
}  // namespace kestro::qvo
