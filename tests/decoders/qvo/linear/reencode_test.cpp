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
  size_t mainElements;           // of the main symbol; the rest (guards below the bars, add-ons) zint may draw apart
  bool wideAsThree = false;      // the rebuilt pattern draws wide elements three modules wide, zint two
  uint8_t group = 0, byte0 = 0;  // a store's first byte that switches the symbology on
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
      {{.symbology = BARCODE_MSI_PLESSEY, .data = "1234567", .option2 = 1}, 2 + 8 * 8 + 3, true, 'F', 0x8B},
      {{.symbology = BARCODE_C25INTER, .data = "12345678"}, 4 + 40 + 3, true, 'D', 0x01},
      {{.symbology = BARCODE_C25STANDARD, .data = "1234567"}, 6 + 7 * 6 + 5, true, 'E', 0x81},
      {{.symbology = BARCODE_C25IND, .data = "1234567"}, 6 + 7 * 10 + 5, true, 'H', 0x81},
      {{.symbology = BARCODE_CODE11, .data = "123-45", .option2 = 1}, 6 * 8 + 5, true, 'J', 0x0B},
      {{.symbology = BARCODE_CODABAR, .data = "A123456B"}, 8 * 8 - 1, true, 0x40, 0x03},
      {{.symbology = BARCODE_PLESSEY, .data = "12AB5F"}, 0, true, 'G', 0x03},
  };
  for (const Case& c : cases) {
    LinearBench bench;
    bench.SetByte('K', 3, uint8_t(SetupStore(bench.engine.protocol, 'K')[3] | 0x02));  // UPC-E number system 1
    if (c.group != 0) bench.SetByte(c.group, 0, c.byte0);
    bench.Restart();
    bench.Show(Photograph(Encode(c.symbol), {.moduleSize = 3}));
    if (bench.ScanRows() <= 0) {
      ADD_FAILURE() << "not read: " << c.symbol.symbology << " " << c.symbol.data;
      continue;
    }
    std::array<uint8_t, 400> bytes{};
    QvoWidthBuffer widths{bytes.data(), uint16_t(bytes.size()), 0};
    ASSERT_TRUE(QvoReencodeResult(bench.engine, widths, 0, bench.engine.result)) << c.symbol.data;
    ASSERT_GT(widths.count, 2);
    EXPECT_EQ(bytes[0], kQvoQuietZoneModules);
    const std::vector<int> ours(bytes.begin() + 1, bytes.begin() + widths.count - 1);  // without the quiet zone and 0
    std::vector<int> zint = ZintWidths(c.symbol);
    if (c.wideAsThree)
      for (int& w : zint) w = w > 1 ? 3 : 1;
    const size_t compared = c.mainElements == 0 ? zint.size() : c.mainElements;
    ASSERT_GE(zint.size(), compared) << c.symbol.data;
    EXPECT_EQ(std::vector<int>(ours.begin(), ours.begin() + std::min(ours.size(), compared)),
              std::vector<int>(zint.begin(), zint.begin() + compared))
        << c.symbol.data;
  }
}

}  // namespace
}  // namespace kestro::qvo
