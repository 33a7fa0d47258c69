#include "decoders/qvo/linear/core/reencode.h"

#include <gtest/gtest.h>

#include "bench.h"
#include "support/frames.h"

namespace kestro::qvo {
namespace {

// The element widths of zint's symbol in modules, along a row through its bars.
std::vector<int> ZintWidths(const ZintSymbol& symbol) {
  const ModuleRows rows = EncodeModules(symbol);
  const std::vector<bool>& row = rows[rows.size() / 2];
  std::vector<int> widths;
  size_t i = 0;
  while (i < row.size() && !row[i]) ++i;  // from the first bar
  size_t last = row.size();
  while (last > i && !row[last - 1]) --last;
  for (size_t start = i; start < last;) {
    size_t end = start;
    while (end < last && row[end] == row[start]) ++end;
    widths.push_back(int(end - start));
    start = end;
  }
  return widths;
}

struct Case {
  ZintSymbol symbol;
  size_t mainElements;       // of the main symbol; the rest (guards below the bars, add-ons) zint may draw apart
  bool wideAsThree = false;  // the rebuilt pattern draws wide elements three modules wide, zint two
};

TEST(QvoReencode, DecodedSymbolsGiveZintsElementWidths) {
  const std::vector<Case> cases = {
      {{.symbology = BARCODE_EANX, .data = "590123412345"}, 59},
      {{.symbology = BARCODE_UPCA, .data = "01234567890"}, 59},
      {{.symbology = BARCODE_EANX, .data = "9638507"}, 43},
      {{.symbology = BARCODE_UPCE, .data = "0123456"}, 33},
      {{.symbology = BARCODE_UPCE, .data = "0654321"}, 33},
      {{.symbology = BARCODE_UPCE, .data = "1654321"}, 33},
      {{.symbology = BARCODE_CODE39, .data = "CODE-39"}, 9 * 10 - 1, true},
  };
  for (const Case& c : cases) {
    LinearBench bench;
    bench.SetByte('K', 3, uint8_t(SetupStore(bench.engine.protocol, 'K')[3] | 0x02));  // UPC-E number system 1
    bench.Restart();
    bench.Show(Photograph(Encode(c.symbol), {.moduleSize = 3}));
    ASSERT_GT(bench.ScanRows(), 0) << c.symbol.data;
    std::array<uint8_t, 400> bytes{};
    QvoWidthBuffer widths{bytes.data(), uint16_t(bytes.size()), 0};
    ASSERT_TRUE(QvoReencodeResult(bench.engine, widths, 0, bench.engine.result)) << c.symbol.data;
    ASSERT_GT(widths.count, 2);
    EXPECT_EQ(bytes[0], kQvoQuietZoneModules);
    const std::vector<int> ours(bytes.begin() + 1, bytes.begin() + widths.count - 1);  // without the quiet zone and 0
    std::vector<int> zint = ZintWidths(c.symbol);
    if (c.wideAsThree)
      for (int& w : zint) w = w > 1 ? 3 : 1;
    ASSERT_GE(zint.size(), c.mainElements) << c.symbol.data;
    EXPECT_EQ(std::vector<int>(ours.begin(), ours.begin() + std::min(ours.size(), c.mainElements)),
              std::vector<int>(zint.begin(), zint.begin() + c.mainElements))
        << c.symbol.data;
  }
}

}  // namespace
}  // namespace kestro::qvo
