/*
 * Encodes symbols with zint, renders them as photographs and lets the linear bench decode them,
 * then has the engine's own result rebuilt into element widths and compared with the widths of
 * zint's pattern. The cases come from a fixed list in the test and from a generated list that runs
 * through the character sets. Each pass builds a fresh bench and sets its store bytes before the
 * restart and the scan, because the re-encoder works on the result which that scan left in the
 * engine.
 */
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
  // Light modules are trimmed at both ends, so the list begins and ends with a bar. The row 0 1 1
  // 0 1 0 gives 2, 1, 1, and a row without bars gives an empty list.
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

// A zero mainElements compares the whole zint pattern, and a zero group leaves the store bytes as
// the bench set them.
struct Case {
  ZintSymbol symbol;
  size_t mainElements;           // of the main symbol; the rest (guards below the bars, add-ons) zint may draw apart
  bool wideAsThree = false;      // the rebuilt pattern draws wide elements three modules wide, zint two
  uint8_t group = 0, byte0 = 0;  // a store's first byte that switches the symbology on
  double moduleSize = 3;
};

// Symbols that hold every character of the re-encoders' tables between them, for a wrong entry to show.
std::vector<Case> EveryCharacter() {
  std::vector<Case> cases;
  for (const std::string data : {"0123456789A", "BCDEFGHIJKL", "MNOPQRSTUVW", "XYZ-. $/+%"}) {
    // Nine elements and a gap per character, with no gap after the last: 11 data characters plus
    // start and stop give 10 * 13 - 1 = 129.
    cases.push_back({{.symbology = BARCODE_CODE39, .data = data}, 10 * (data.size() + 2) - 1, true});
  }
  for (const std::string data : {"A0123456789B", "C-$:/.+D"}) {
    // The start and stop letters are already part of the data, so nothing is added to its size: 12
    // characters give 8 * 12 - 1 = 95.
    cases.push_back({{.symbology = BARCODE_CODABAR, .data = data}, 8 * data.size() - 1, true, 0x40, 0x03});
  }
  // Ten symbols of ten pairs each cover 00 to 99, since this symbology encodes digits in pairs.
  // Each has 20 digits, so 4 + 100 + 3 = 107 elements.
  for (int first = 0; first < 100; first += 10) {
    std::string digits;
    for (int pair = first; pair < first + 10; ++pair) digits += std::to_string(pair / 10) + std::to_string(pair % 10);
    cases.push_back({{.symbology = BARCODE_C25INTER, .data = digits}, 4 + 5 * digits.size() + 3, true, 'D', 0x01});
  }
  cases.push_back({{.symbology = BARCODE_C25STANDARD, .data = "0123456789"}, 6 + 10 * 6 + 5, true, 'E', 0x81});
  cases.push_back({{.symbology = BARCODE_C25IND, .data = "0123456789"}, 6 + 10 * 10 + 5, true, 'H', 0x81, 2});
  // The 14 characters are the 11 of the data, one check character, start and stop.
  cases.push_back({{.symbology = BARCODE_CODE11, .data = "0123456789-", .option2 = 1}, 6 * 14 - 1, true, 'J', 0x0B});
  cases.push_back(
      {{.symbology = BARCODE_MSI_PLESSEY, .data = "0123456789", .option2 = 1}, 2 + 8 * 11 + 3, true, 'F', 0x8B, 2});
  for (const std::string data : {"01234567", "89ABCDEF"})
    cases.push_back({{.symbology = BARCODE_PLESSEY, .data = data}, 0, true, 'G', 0x03});
  return cases;
}

TEST(QvoReencode, DecodedSymbolsGiveZintsElementWidths) {
  const std::vector<Case> kCases = {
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
  std::vector<Case> cases = kCases;
  for (const Case& c : EveryCharacter()) cases.push_back(c);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol.data);
    LinearBench bench;
    bench.SetByte('K', 3, uint8_t(SetupStore(bench.engine.protocol, 'K')[3] | 0x02));  // UPC-E number system 1
    if (c.group != 0) bench.SetByte(c.group, 0, c.byte0);
    bench.Restart();
    bench.Show(Photograph(Encode(c.symbol), {.moduleSize = c.moduleSize}));
    if (bench.ScanRows() <= 0) {
      // A symbol that isn't read is recorded and skipped, so the remaining cases still run; a
      // failed ASSERT further down ends the whole test.
      ADD_FAILURE() << "not read: " << c.symbol.symbology << " " << c.symbol.data;
      continue;
    }
    std::array<uint8_t, 400> bytes{};
    QvoWidthBuffer widths{bytes.data(), uint16_t(bytes.size()), 0};
    ASSERT_TRUE(QvoReencodeResult(bench.engine, widths, 0, bench.engine.result)) << c.symbol.data;
    // The slice below drops the first and last entry, so at least three are needed for one element
    // to remain.
    ASSERT_GT(widths.count, 2);
    EXPECT_EQ(bytes[0], kQvoQuietZoneModules);
    const std::vector<int> ours(bytes.begin() + 1, bytes.begin() + widths.count - 1);  // without the quiet zone and 0
    std::vector<int> zint = ZintWidths(c.symbol);
    if (c.wideAsThree)
      for (int& w : zint) w = w > 1 ? 3 : 1;
    // The check that follows keeps the end of the zint slice inside its vector.
    const size_t compared = c.mainElements == 0 ? zint.size() : c.mainElements;
    ASSERT_GE(zint.size(), compared) << c.symbol.data;
    // Clamping keeps the slice within our widths, and a pattern that came out too short still
    // fails because the vectors then differ in length.
    EXPECT_EQ(std::vector<int>(ours.begin(), ours.begin() + std::min(ours.size(), compared)),
              std::vector<int>(zint.begin(), zint.begin() + compared))
        << c.symbol.data;
  }
}

}  // namespace
}  // namespace kestro::qvo
