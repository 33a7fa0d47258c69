#include "decoders/qvo/linear/symbologies/ean_upc.h"

#include <gtest/gtest.h>

#include "bench.h"
#include "support/frames.h"

namespace kestro::qvo {
namespace {

struct FrameCase {
  int symbology;
  const char* data;
  const char* text;
  const char* aim;
};

TEST(QvoEanUpc, ReadsZintFramesInBothDirections) {
  const std::vector<FrameCase> cases = {
      {BARCODE_EANX, "590123412345", "5901234123457", "]E0"},
      {BARCODE_UPCA, "01234567890", "0012345678905", "]E0"},
      {BARCODE_EANX, "9638507", "96385074", "]E4"},
      {BARCODE_UPCE, "0123456", "01234565", "]X0"},  // the 8-digit form is not the 13-digit one of ]E0
  };
  for (const FrameCase& c : cases) {
    for (const double angle : {0.0, 180.0}) {
      LinearBench bench;
      bench.Show(Photograph(Encode({.symbology = c.symbology, .data = c.data}), {.moduleSize = 2.5, .angle = angle}));
      EXPECT_GT(bench.ScanRows(), 0) << c.data << " " << angle;
      EXPECT_EQ(bench.Text(), c.text) << c.data << " " << angle;
      EXPECT_EQ(bench.Aim(), c.aim) << c.data << " " << angle;
    }
  }
}

TEST(QvoEanUpc, UpcEExpansion) {
  std::array<uint8_t, 13> out{};
  const std::array<uint8_t, 8> upcE = {'0', '1', '2', '3', '4', '5', '6', '5'};
  EXPECT_TRUE(QvoUpcEExpand(out, upcE));
  EXPECT_EQ(std::string(out.begin(), out.end()), "0012345000065");
}

}  // namespace
}  // namespace kestro::qvo

namespace kestro::qvo {
namespace {

TEST(QvoEanUpc, ReadsAddOnsInBothDirections) {
  const std::vector<FrameCase> cases = {
      {BARCODE_EANX, "978020137962+51995", "978020137962451995", "]E3"},
      {BARCODE_EANX, "590123412345+12", "590123412345712", "]E3"},
  };
  for (const FrameCase& c : cases) {
    for (const double angle : {0.0, 180.0}) {
      LinearBench bench;
      bench.SetByte('K', 0, 0x8F | 0x30);  // both add-ons on
      bench.Restart();
      bench.Show(Photograph(Encode({.symbology = c.symbology, .data = c.data}), {.moduleSize = 2.2, .angle = angle}));
      EXPECT_GT(bench.ScanRows(), 0) << c.data << " " << angle;
      EXPECT_EQ(bench.Text(), c.text) << c.data << " " << angle;
      EXPECT_EQ(bench.Aim(), c.aim) << c.data << " " << angle;
    }
  }
}

// At four pixels a module and more, the reader meets a UPC-E from its end guard, its add-on behind where it began.
TEST(QvoEanUpc, ReadsAUpcEAddOnMetFromTheEndGuard) {
  for (const int moduleSize : {4, 6}) {
    for (const int quarterTurns : {0, 2}) {
      LinearBench bench;
      bench.SetByte('K', 0, 0x8F | 0x30);  // both add-ons on
      bench.Restart();
      bench.Show(SharpFrame(EncodeModules({.symbology = BARCODE_UPCE, .data = "0123456+12"}),
                            {.moduleSize = moduleSize, .quarterTurns = quarterTurns}));
      EXPECT_GT(bench.ScanRows(), 0) << moduleSize << " px, turns " << quarterTurns;
      EXPECT_EQ(bench.Text(), "0123456512") << moduleSize << " px, turns " << quarterTurns;
    }
  }
}

TEST(QvoEanUpc, A378NumberNeedsItsFiveDigitAddOn) {
  LinearBench bench;
  bench.SetByte('K', 0, 0x8F | 0x20);
  bench.Restart();
  bench.Show(Photograph(Encode({.symbology = BARCODE_EANX, .data = "378012345678"}), {.moduleSize = 2.5}));
  EXPECT_EQ(bench.ScanRows(), 0);
}

}  // namespace
}  // namespace kestro::qvo

namespace kestro::qvo {
namespace {

// The bar and space widths across the middle of a zint symbol in modules, a bar first.
std::vector<int> ModuleRuns(const ZintSymbol& symbol) {
  const ModuleRows rows = EncodeModules(symbol);
  const std::vector<bool>& row = rows[rows.size() / 2];
  std::vector<int> runs;
  size_t x = 0;
  while (x < row.size() && !row[x]) ++x;
  for (bool dark = true; x < row.size(); dark = !dark) {
    const size_t from = x;
    while (x < row.size() && row[x] == dark) ++x;
    runs.push_back(int(x - from));
  }
  if (runs.size() % 2 == 0) runs.pop_back();  // the paper behind the last bar
  return runs;
}

// Widths in line units of `unit` per module, every bar `spread` modules thicker and every space as much thinner,
// between quiet zones of 12 modules.
std::vector<uint16_t> Spread(std::vector<int> runs, int unit, double spread, bool reversed) {
  if (reversed) std::ranges::reverse(runs);
  std::vector<uint16_t> widths{uint16_t(12 * unit)};
  const int excess = int(spread * unit);
  for (size_t i = 0; i < runs.size(); ++i) widths.push_back(uint16_t(runs[i] * unit + (i % 2 == 0 ? excess : -excess)));
  widths.push_back(uint16_t(12 * unit));
  return widths;
}

bool ReadAsEanUpc(const QvoSymbolResult& r) {
  return r.kind == QvoResultKind::Decoded && r.symbology >= ean_id::kEan13 && r.symbology <= ean_id::kUpcE + 8;
}

TEST(QvoEanUpc, HeavyInkSpreadReadsTheNumberItself) {
  struct Case {
    ZintSymbol symbol;
    const char* text;
    double spread;  // modules
  };
  // With bars half a module too thick a 1 of set A measured on its own looks like a 7, and a 7 of set C like a 1:
  // in this EAN-13 the two would swap on either side of the centre and the check digit would still hold. A UPC-E
  // met from its end guard has guards that begin with a bar, like its digits.
  const std::vector<Case> cases = {
      {{.symbology = BARCODE_EANX, .data = "034156903457"}, "0341569034571", 0.3},
      {{.symbology = BARCODE_EANX, .data = "034156903457"}, "0341569034571", 0.55},
      {{.symbology = BARCODE_EANX, .data = "034156903457"}, "0341569034571", 0.6},
      {{.symbology = BARCODE_UPCE, .data = "0123456"}, "01234565", 0.4},
  };
  for (const Case& c : cases) {
    for (const bool reversed : {false, true}) {
      LinearBench bench;
      const int reads = c.symbol.symbology == BARCODE_UPCE ? 2 : 1;  // UPC-E is confirmed by a second read
      for (int read = 0; read < reads; ++read)
        bench.DecodeWidths(Spread(ModuleRuns(c.symbol), 20, c.spread, reversed), false);
      EXPECT_EQ(bench.engine.result.kind, QvoResultKind::Decoded) << c.text << " " << c.spread << " " << reversed;
      EXPECT_EQ(bench.Text(), c.text) << c.spread << " " << reversed;
    }
  }
}

TEST(QvoEanUpc, ADigitOfAnotherWidthIsNoDigit) {
  // A camera line across a Telepen symbol (zint, "Y49V9K"): wide and narrow elements that group into
  // seven-module "digits" only if every digit takes its own module width.
  const std::vector<uint16_t> line = {212, 7, 5,  6,  6,  6,  6,  6,  5,  6,  6,  18, 17, 6,  6,  17, 6,  6,  6,
                                      6,   5, 18, 17, 18, 6,  6,  5,  6,  18, 6,  17, 6,  6,  6,  5,  18, 6,  6,
                                      5,   6, 6,  6,  6,  17, 6,  6,  17, 6,  18, 5,  7,  17, 17, 6,  6,  17, 6,
                                      6,   6, 6,  6,  6,  5,  18, 6,  6,  5,  6,  6,  18, 17, 18, 17, 18, 5,  6,
                                      6,   6, 6,  6,  5,  18, 17, 18, 17, 6,  6,  6,  6,  6,  5,  6,  6,  6,  226};
  LinearBench bench;
  for (int read = 0; read < 3; ++read) {
    bench.DecodeWidths(line, false);
    EXPECT_FALSE(ReadAsEanUpc(bench.engine.result)) << read << ": " << bench.Text();
  }
}

TEST(QvoEanUpc, OnlyAReadThatMayHaveMissedItsAddOnWaitsForMore) {
  const std::vector<uint16_t> widths =
      Spread(ModuleRuns({.symbology = BARCODE_EANX, .data = "590123412345"}), 10, 0, false);
  for (const bool addOns : {false, true}) {
    LinearBench bench;
    if (addOns) bench.SetByte('K', 0, 0x8F | 0x30);
    bench.Restart();
    bench.DecodeWidths(widths, false);
    // Without add-ons one read delivers; with them optional, a read without one waits for the hold of item 'G'.
    EXPECT_EQ(ReadAsEanUpc(bench.engine.result), !addOns) << addOns;
  }
}

TEST(QvoEanUpc, AFiveDigitAddOnCutShortIsNoTwoDigitOne) {
  // A line that ends inside a five-digit add-on, its second digit seen a third too narrow: two digits followed by
  // paper, which must not pass for a two-digit add-on.
  constexpr int kMain = 59, kThroughSecondDigit = kMain + 1 + 3 + 4 + 2 + 4;
  int twoDigitReads = 0;
  for (const char* addOn : {"63244", "12345", "90210", "55555", "31415", "27182", "16180", "44444"}) {
    std::vector<int> runs = ModuleRuns({.symbology = BARCODE_EANX, .data = std::string("409380710774+") + addOn});
    runs.resize(kThroughSecondDigit);
    std::vector<uint16_t> widths = Spread(runs, 10, 0, false);
    for (int i = kThroughSecondDigit - 4; i < kThroughSecondDigit; ++i)
      widths[size_t(i) + 1] = uint16_t(widths[size_t(i) + 1] * 7 / 10);
    LinearBench bench;
    bench.SetByte('K', 0, 0x8F | 0x30);
    bench.Restart();
    for (int read = 0; read < 2; ++read) bench.DecodeWidths(widths, false);
    const QvoSymbolResult& r = bench.engine.result;
    if (ReadAsEanUpc(r) && r.symbology > ean_id::kUpcE && r.symbology <= ean_id::kUpcE + ean_id::kAddOn2)
      ++twoDigitReads;
  }
  EXPECT_EQ(twoDigitReads, 0);
}

TEST(QvoEanUpc, AShortFarQuietZoneAsksForOneReadMore) {
  // A UPC-E seen from its end guard with two modules of paper before its start: decoded, but confirmed only by a
  // third equal read where a UPC-E otherwise needs two.
  std::vector<uint16_t> widths = Spread(ModuleRuns({.symbology = BARCODE_UPCE, .data = "0123456"}), 10, 0, false);
  widths.front() = 2 * 10;
  LinearBench bench;
  for (int read = 1; read <= 3; ++read) {
    bench.DecodeWidths(widths, false);
    EXPECT_EQ(ReadAsEanUpc(bench.engine.result), read == 3) << read;
  }
  EXPECT_EQ(bench.Text(), "01234565");
}

}  // namespace
}  // namespace kestro::qvo

namespace kestro::qvo {
namespace {

// What the formatter makes of each symbol under the conversion and transmission settings of the group.
TEST(QvoEanUpc, TheFormatterConvertsAndTransmitsAsTheGroupSays) {
  struct Case {
    int symbology;
    const char* data;
    uint32_t at;
    uint8_t mask, value;
    const char* text;
    const char* aim;
    int id;
  };
  const std::vector<Case> cases = {
      {BARCODE_EANX, "978020137962", 3, 0x01, 0x01, "0201379627", "]X0", 60},   // ISBN, its own check
      {BARCODE_EANX, "977123456700", 3, 0x20, 0x20, "1234567008", "]X0", 73},   // ISSN, the same check
      {BARCODE_EANX, "979034501425", 3, 0x10, 0x10, "M345014251", "]X0", 72},   // ISMN keeps the EAN check
      {BARCODE_EANX, "9638507", 1, 0x01, 0x01, "0000096385074", "]E0", 1},      // EAN-8 as EAN-13
      {BARCODE_EANX, "9638507", 3, 0x04, 0x04, "00000096385074", "]X0", 1},     // 14 digits
      {BARCODE_EANX, "590123412345", 1, 0x10, 0x00, "590123412345", "]X0", 1},  // no check digit
      {BARCODE_UPCE, "0123456", 1, 0x02, 0x02, "0012345000065", "]E0", 1},      // UPC-E as UPC-A, then as EAN-13
      {BARCODE_UPCE, "0123456", 1, 0x84, 0x00, "123456", "]X0", 4},             // no system, no check
      {BARCODE_UPCA, "01234567890", 0, 0x80, 0x00, "012345678905", "]X0", 3},   // UPC-A kept: its leading 0 goes
      {BARCODE_UPCA, "01234567890", 1, 0x08, 0x00, "0012345678905", "]E0", 1},  // as EAN-13 the system digit stays
  };
  for (const Case& c : cases) {
    LinearBench bench;
    const uint8_t before = SetupStore(bench.engine.protocol, 'K')[c.at];
    bench.SetByte('K', c.at, uint8_t((before & ~c.mask) | c.value));
    bench.Restart();
    bench.Show(Photograph(Encode({.symbology = c.symbology, .data = c.data}), {.moduleSize = 2.5}));
    EXPECT_GT(bench.ScanRows(), 0) << c.data;
    EXPECT_EQ(bench.Text(), c.text) << c.data << " byte " << c.at;
    EXPECT_EQ(bench.Aim(), c.aim) << c.data << " byte " << c.at;
    EXPECT_EQ(int(bench.engine.result.symbology), c.id) << c.data << " byte " << c.at;
  }
}

}  // namespace
}  // namespace kestro::qvo
