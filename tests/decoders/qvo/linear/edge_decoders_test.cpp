#include "decoders/qvo/linear/symbologies/edge/edge_decoders.h"

#include <gtest/gtest.h>

#include "bench.h"
#include "decoders/qvo/linear/line/profile_edges.h"
#include "support/frames.h"

namespace kestro::qvo {
namespace {

struct EdgeRead {
  bool decoded = false;
  std::string text;
  uint8_t symbology = 0;
  int reads = 0;  // of the row, until it went out
};

std::vector<uint8_t> Row(const Image& frame, int y) {
  std::vector<uint8_t> profile(size_t(frame.Width()));
  for (int x = 0; x < frame.Width(); ++x) profile[size_t(x)] = frame.At(x, y);
  return profile;
}

// One row through the derivative-peak path with only the edge decoders after it, as a fresh scan; a read that wants
// more equal reads gets the row again, up to the factory add-on hold of a read that may lack its add-on.
EdgeRead ReadRowByEdges(const Image& frame, int y, const std::function<void(LinearBench&)>& settings = {}) {
  for (const int shaping : {1, 3}) {
    LinearBench bench;
    if (settings) settings(bench), bench.Restart();
    bench.Show(frame);
    QvoEngine& engine = bench.engine;
    constexpr int kMostReads = 10;
    for (int attempt = 0; attempt < kMostReads; ++attempt) {
      const QvoEdgeLine edges = QvoEdgeElementLine(engine, Row(frame, y), shaping);
      engine.scanPass.flags = scan_pass_flag::kEdgeDecoders;
      QvoDecodeElementLine(engine, false, edges.line, false, 0);
      if (engine.result.kind == QvoResultKind::Decoded)
        return {true, bench.Text(), engine.result.symbology, attempt + 1};
    }
  }
  return {};
}

// The first row across the middle of the frame that the edge decoders read.
EdgeRead ReadByEdges(const Image& frame, const std::function<void(LinearBench&)>& settings = {}) {
  for (int y = kFrameHeight / 2 - 24; y <= kFrameHeight / 2 + 24; y += 6) {
    const EdgeRead r = ReadRowByEdges(frame, y, settings);
    if (r.decoded) return r;
  }
  return {};
}

struct SymbolCase {
  const char* name;
  ZintSymbol symbol;
  std::string text;
  uint8_t symbology;
};

// Blurred until the narrow elements lose their contrast, read the right way round and upside down.
TEST(QvoEdgeDecoders, ReadBlurredSymbolsAloneInBothDirections) {
  const std::vector<SymbolCase> cases = {
      {"Code 128", {BARCODE_CODE128, "Hello 128"}, "Hello 128", 23},
      {"Code 128 set C", {BARCODE_CODE128, "12345678"}, "12345678", 23},
      {"Code 39", {BARCODE_CODE39, "CODE39"}, "CODE39", 13},
      {"EAN-13", {BARCODE_EANX, "590123412345"}, "5901234123457", 1},
      {"UPC-A as EAN-13", {BARCODE_UPCA, "01234567890"}, "0012345678905", 1},
      {"EAN-8", {BARCODE_EANX, "9638507"}, "96385074", 2},
      {"UPC-E", {BARCODE_UPCE, "0123456"}, "01234565", 4},
  };
  for (const SymbolCase& c : cases) {
    for (const double angle : {0.0, 180.0}) {
      bool read = false;
      for (const double blur : {1.2, 1.6, 2.0}) {
        const Image frame = Photograph(Encode(c.symbol), {.moduleSize = 2, .angle = angle, .blur = blur});
        const EdgeRead r = ReadByEdges(frame);
        if (!r.decoded) continue;
        read = true;
        EXPECT_EQ(r.text, c.text) << c.name << " at " << angle << " blur " << blur;
        EXPECT_EQ(r.symbology, c.symbology) << c.name;
      }
      EXPECT_TRUE(read) << c.name << " at " << angle;
    }
  }
}

// The options 'G' (Code 39, Code 128) and 'M' (EAN/UPC) turn the decoders on and off.
TEST(QvoEdgeDecoders, EachOptionTurnsItsDecoderOff) {
  const auto off = [](LinearBench& b) {
    b.SetByte('B', 0, 0x21);
    b.SetByte('C', 2, uint8_t(QvoModuleStore(b.engine, 'C').Byte(2) & ~0x08));
    b.SetByte('K', 3, 0);
  };
  for (const SymbolCase& c : std::vector<SymbolCase>{{"Code 128", {BARCODE_CODE128, "Hello 128"}, "", 0},
                                                     {"Code 39", {BARCODE_CODE39, "CODE39"}, "", 0},
                                                     {"EAN-13", {BARCODE_EANX, "590123412345"}, "", 0}}) {
    const Image frame = Photograph(Encode(c.symbol), {.moduleSize = 2, .blur = 1.6});
    EXPECT_TRUE(ReadByEdges(frame).decoded) << c.name;
    EXPECT_FALSE(ReadByEdges(frame, off).decoded) << c.name;
  }
}

// Through the whole line decode: frames too blurred for the element path read with the edge decoders on.
TEST(QvoEdgeDecoders, BlurredFramesReadOnlyWithTheEdgeDecoders) {
  struct BlurCase {
    const char* name;
    ZintSymbol symbol;
    Shot shot;
    std::string text;
  };
  const std::vector<BlurCase> cases = {
      {"Code 128", {BARCODE_CODE128, "Hello 128"}, {.moduleSize = 2, .blur = 2}, "Hello 128"},
      {"Code 39", {BARCODE_CODE39, "CODE39"}, {.moduleSize = 2, .blur = 2}, "CODE39"},
      {"EAN-13", {BARCODE_EANX, "590123412345"}, {.moduleSize = 2, .blur = 2}, "5901234123457"},
  };
  for (const BlurCase& c : cases) {
    const Image frame = Photograph(Encode(c.symbol), c.shot);
    LinearBench without;
    without.SetByte('B', 0, 0x21);
    without.SetByte('C', 2, uint8_t(QvoModuleStore(without.engine, 'C').Byte(2) & ~0x08));
    without.SetByte('K', 3, 0);
    without.Restart();
    without.Show(frame);
    without.ScanRows(2);
    if (without.engine.result.kind != QvoResultKind::Decoded) without.ScanRows(2);
    EXPECT_NE(without.engine.result.kind, QvoResultKind::Decoded) << c.name;

    // Rows two pixels apart: which row reads depends also on the edge method of the line.
    LinearBench with;
    with.Show(frame);
    with.ScanRows(2);
    if (with.engine.result.kind != QvoResultKind::Decoded) with.ScanRows(2);  // a second equal read for Code 39
    EXPECT_EQ(with.engine.result.kind, QvoResultKind::Decoded) << c.name;
    EXPECT_EQ(with.Text(), c.text) << c.name;
  }
}

// An add-on behind a gap of 9 modules is split off the span and joined to the data. Behind the narrowest gap that
// EAN-13 allows, 7 modules, the split refuses the add-on, and the main symbol is read alone once it has been read as
// often as the add-on hold asks.
TEST(QvoEdgeDecoders, AddOnsSplitOffTheSpan) {
  const auto addOns = [](LinearBench& b) { b.SetByte('K', 0, uint8_t(QvoModuleStore(b.engine, 'K').Byte(0) | 0x30)); };
  struct AddOnCase {
    ZintSymbol symbol;
    Shot shot;
    std::string text;
    int reads;
  };
  const std::vector<AddOnCase> cases = {
      {{BARCODE_EANX, "590123412345+12", -1, 9}, {.moduleSize = 1.5, .blur = 1.2}, "590123412345712", 1},
      {{BARCODE_EANX, "590123412345+12", -1, 7}, {.moduleSize = 2, .blur = 1.6}, "5901234123457", 10},
  };
  for (const AddOnCase& c : cases) {
    const EdgeRead r = ReadByEdges(Photograph(Encode(c.symbol), c.shot), addOns);
    EXPECT_TRUE(r.decoded) << c.symbol.data;
    EXPECT_EQ(r.text, c.text) << c.symbol.data;
    EXPECT_EQ(r.reads, c.reads) << c.symbol.data;
  }
}

// Two neighbouring grid columns: below the midpoint less 1/64 of their spacing the lower, from the midpoint plus
// 1/64 on the upper, and in between neither.
TEST(QvoEdgeMachinery, ClassLookupLeavesABandAroundEachMidpoint) {
  QvoEdgeDecoderState s;
  s.columns = kQvoGridColumns;
  s.rows = kQvoGridRows;
  QvoEdgePositionGrid(s, 640);  // row 0: (c + 2) x 640
  const uint32_t low = s.grid[0][2], high = s.grid[0][4], mid = (low + high) / 2, band = (high - low) / 64;
  EXPECT_EQ(QvoEdgeClassLookup(s, 0, 0, low / 2), 0);
  EXPECT_EQ(QvoEdgeClassLookup(s, 0, 0, mid - band), 2);
  EXPECT_EQ(QvoEdgeClassLookup(s, 0, 0, mid - band + 1), -1);
  EXPECT_EQ(QvoEdgeClassLookup(s, 0, 0, mid + band - 1), -1);
  EXPECT_EQ(QvoEdgeClassLookup(s, 0, 0, mid + band), 4);
  EXPECT_EQ(QvoEdgeClassLookup(s, 0, 1, s.grid[0][3] + 10), 3);  // one colour: odd counts only
  EXPECT_EQ(QvoEdgeClassLookup(s, 0, 0, 100000), -1);
}

TEST(QvoEdgeMachinery, RunLengthsFollowTheNeighboursColours) {
  struct Case {
    bool sameColour;
    uint32_t width;
    int modules;
  };
  for (const Case& c : std::vector<Case>{{true, 250, 3},
                                         {true, 310, 3},
                                         {false, 250, 2},
                                         {false, 390, 4},
                                         {false, 50, 0},
                                         {true, 50, 1},
                                         {true, 1300, 13},
                                         {true, 1400, -1}}) {
    EXPECT_EQ(QvoModuleRunLength(kQvoGridColumns, c.sameColour, c.width, 100), c.modules) << c.width;
  }
  EXPECT_EQ(QvoModuleRunLength(kQvoGridColumns, true, 300, 0), -1);
  EXPECT_EQ(QvoModuleRunLength(9, true, 1000, 100), -1);  // beyond the grid
}

TEST(QvoEdgeMachinery, MissingMeansFollowFromTheOthers) {
  QvoEdgeDecoderState s;
  s.topClass = 4;
  s.Class(3, false).mean = 300;
  s.Class(4, false).mean = 0;
  s.Class(2, true).mean = 200;
  s.Class(4, true).mean = 400;
  EXPECT_TRUE(QvoEdgeClassMeansComplete(s));
  EXPECT_EQ(s.Class(2, false).mean, 200u);  // 2/3 of the 3-module mean
  EXPECT_EQ(s.Class(4, false).mean, 400u);  // twice the 3-module mean less the 2-module one
  EXPECT_EQ(s.Class(3, true).mean, 300u);   // the 4-module mean less half the 2-module one
  QvoEdgeDecoderState alone;
  alone.Class(2, false).mean = 100;
  EXPECT_FALSE(QvoEdgeClassMeansComplete(alone));
  EXPECT_EQ(alone.Class(2, true).mean, 100u);
}

// The line-sensor reader mode finds each line's span itself.
TEST(QvoEdgeDecoders, SpanFinderServesLinesWithoutASpan) {
  const Image frame = Photograph(Encode({BARCODE_CODE128, "Hello 128"}), {.moduleSize = 2, .blur = 1.6});
  bool read = false;
  for (int y = 220; y <= 260 && !read; y += 6) {
    LinearBench bench;
    bench.Show(frame);
    QvoEngine& engine = bench.engine;
    const QvoEdgeLine edges = QvoEdgeElementLine(engine, Row(frame, y), 1);
    // A whole line, quiet zones and all; the span the profile reported is forgotten.
    std::vector<uint16_t> widths(edges.line.widths.begin(), edges.line.widths.end());
    std::vector<uint16_t> offsets(edges.line.auxiliary1, edges.line.auxiliary1 + widths.size());
    constexpr uint16_t kQuiet = 1500;
    offsets.front() = uint16_t(offsets.front() + kQuiet - widths.front());  // the first extreme moves with it
    widths.front() = widths.back() = kQuiet;
    QvoElementLine line = edges.line;
    line.widths = widths;
    line.auxiliary1 = offsets.data();
    engine.api.readerMode = QvoReaderMode::SpanSearch;
    engine.scanPass.flags = scan_pass_flag::kEdgeDecoders;
    engine.scanPass.result = 0;
    engine.scanPass.spanFirstElement = engine.scanPass.spanLastElement = 0;
    QvoDecodeElementLine(engine, false, line, false, 0);
    if (engine.result.kind != QvoResultKind::Decoded) continue;
    read = true;
    EXPECT_EQ(bench.Text(), "Hello 128");
    EXPECT_LT(engine.scanPass.spanFirstElement, engine.scanPass.spanLastElement);
  }
  EXPECT_TRUE(read);

  LinearBench bench;
  const std::vector<uint16_t> few(15, 8), levels(15, 100);
  QvoInstallScanLine(bench.engine, {few, levels.data(), levels.data(), 1}, bench.engine.result);
  EXPECT_FALSE(QvoFindSymbolSpan(bench.engine));
}

// The peak widths of an ideally blurred line: elements of one module merge, wider ones stand out. Module counts
// from the first bar to the last; `unit` hundredths of a line unit a module.
void IdealEdges(LinearBench& bench, const std::vector<int>& modules, uint32_t unit = 400) {
  QvoEdgeBuffers& b = QvoLinear(bench.engine).edgeBuffers;
  b.start = 1;
  b.centreCount = b.peakCount = b.significantCount = 0;
  // A long symbol has more peaks than the buffers hold; the Code 39 decoder counts only the significant ones, so
  // peaks beyond the room are dropped (written to a spare cell) while the significant widths go on.
  const auto at = [&](auto& array, uint16_t i) -> auto& {
    const size_t index = size_t(b.start + i);
    return array[std::min(index, array.size() - 1)];
  };
  uint32_t position = 0, merged = 0, lastCentre = 0;
  bool pending = false, first = true;
  for (size_t i = 0; i < modules.size(); ++i) {
    const uint32_t w = uint32_t(modules[i]) * unit;
    const bool dark = i % 2 == 0;
    if (modules[i] < 2) {
      merged += w, pending = true, position += w;
      continue;
    }
    if (pending) at(b.widthDeviations, b.peakCount) = 0, at(b.peakWidths, b.peakCount++) = uint16_t(merged);
    const int16_t deviation = dark ? -200 : 200;
    at(b.widthDeviations, b.peakCount) = deviation, at(b.peakWidths, b.peakCount++) = uint16_t(w);
    at(b.significantWidths, b.significantCount) = uint16_t(w);
    at(b.significantDeviations, b.significantCount++) = deviation;
    const uint32_t centre = position + w / 2;
    at(b.centreDistances, b.centreCount++) = uint16_t(first ? centre : centre - lastCentre);
    lastCentre = centre, first = false, merged = 0, pending = false, position += w;
  }
  if (pending) at(b.widthDeviations, b.peakCount) = 0, at(b.peakWidths, b.peakCount++) = uint16_t(merged);
  at(b.centreDistances, b.centreCount++) = uint16_t(position - lastCentre);
  b.spanLength = uint16_t(position / 100);
  bench.engine.scanPass.result |= scan_pass_result::kNarrowBins;
}

std::string Data(const QvoSymbolResult& r) {
  if (!r.data) return {};
  std::string s;
  for (int i = 0; i < r.dataLength; ++i) s.push_back(char(r.data[r.direction < 0 ? -i : i]));
  return s;
}

// Module counts of a zint symbol's first row, from its first bar to its last.
std::vector<int> Runs(const ZintSymbol& symbol) {
  const ModuleRows rows = EncodeModules(symbol);
  std::vector<int> runs;
  const auto& row = rows.front();
  size_t i = 0;
  while (i < row.size() && !row[i]) ++i;
  size_t end = row.size();
  while (end > i && !row[end - 1]) --end;
  while (i < end) {
    size_t j = i;
    while (j < end && row[j] == row[i]) ++j;
    runs.push_back(int(j - i));
    i = j;
  }
  return runs;
}

// A zint Code 39 of `data` between its '*' characters, its wide elements `wide` modules wide.
std::vector<int> Code39Modules(const std::string& data, int wide = 3) {
  std::vector<int> runs = Runs({BARCODE_CODE39, data});
  for (int& m : runs) m = m > 1 ? wide : 1;
  return runs;
}

// Ideal lines, as the peak widths would be if every single module merged and every wider element stood out.
TEST(QvoEdgeDecoders, IdealLinesOfEverySymbologyReadBothWays) {
  struct IdealCase {
    ZintSymbol symbol;
    std::string data;  // as the decoder leaves it, before the formatter
  };
  const std::vector<IdealCase> cases = {
      {{BARCODE_CODE128, "Hello 128"}, "Hello 128"},     {{BARCODE_CODE128, "12345678"}, "12345678"},
      {{BARCODE_EANX, "590123412345"}, "5901234123457"}, {{BARCODE_EANX, "9638507"}, "96385074"},
      {{BARCODE_UPCE, "0123456"}, "01234565"},           {{BARCODE_UPCA, "01234567890"}, "0012345678905"},
  };
  for (const IdealCase& c : cases) {
    for (const bool reversed : {false, true}) {
      LinearBench bench;
      auto modules = Runs(c.symbol);
      if (reversed) std::reverse(modules.begin(), modules.end());
      IdealEdges(bench, modules);
      QvoSymbolResult r;
      const bool code128 = c.symbol.symbology == BARCODE_CODE128;
      EXPECT_EQ(code128 ? QvoCode128EdgeDecode(bench.engine, r) : QvoEanUpcEdgeDecode(bench.engine, r), 1)
          << c.symbol.data << " reversed " << reversed;
      EXPECT_EQ(Data(r), c.data) << c.symbol.data << " reversed " << reversed;
    }
  }
}

// An EAN-13 of the 378 and 379 prefixes needs its five-digit add-on while that is enabled; the gap in front of a
// split add-on lies strictly between 8 and 10 modules.
TEST(QvoEdgeDecoders, AddOnRulesOfTheEdgeDecoder) {
  const auto read = [](const std::string& data, uint8_t enables) {
    LinearBench bench;
    bench.SetByte('K', 0, enables);
    bench.Restart();
    IdealEdges(bench, Runs({BARCODE_EANX, data}));
    QvoSymbolResult r;
    return QvoEanUpcEdgeDecode(bench.engine, r) ? Data(r) : std::string("-");
  };
  constexpr uint8_t kPlain = 0x8F, kFiveDigits = kPlain | 0x20;
  EXPECT_EQ(read("378012345678", kPlain), "3780123456782");
  EXPECT_EQ(read("378012345678", kFiveDigits), "-");
  EXPECT_EQ(read("590123412345", kFiveDigits), "5901234123457");

  QvoEanEdgeState ean;
  ean.moduleWidth = 400;
  for (const auto& [gap, ok] :
       std::vector<std::pair<uint32_t, bool>>{{3200, false}, {3201, true}, {3999, true}, {4000, false}})
    EXPECT_EQ(QvoEanEdgeGapOk(ean, gap), ok) << gap;
}

// A read that may lack the add-on its settings allow needs the add-on hold 'G' of equal reads before it goes out, as a
// read of the line decoder does; with add-ons off, or in the 14-digit form that seeks none, a read needs only itself.
TEST(QvoEdgeDecoders, AReadWithoutItsAllowedAddOnWaitsForMoreReads) {
  constexpr uint8_t kPlain = 0x8F, kTwoDigits = kPlain | 0x10;
  constexpr uint8_t kEdgeDecoder = 0x08, kFourteenDigits = 0x04;
  constexpr uint8_t kHold = 7;
  const struct {
    uint8_t enables, options;
    uint8_t confirmations;
  } cases[] = {
      {kPlain, kEdgeDecoder, 1},
      {kTwoDigits, kEdgeDecoder, kHold},
      {kTwoDigits, kEdgeDecoder | kFourteenDigits, 1},
  };
  for (const auto& c : cases) {
    LinearBench bench;
    bench.SetByte('K', 0, c.enables);
    bench.SetByte('K', 2, kHold);
    bench.SetByte('K', 3, c.options);
    bench.Restart();
    IdealEdges(bench, Runs({BARCODE_EANX, "590123412345"}));
    QvoSymbolResult r;
    ASSERT_EQ(QvoEanUpcEdgeDecode(bench.engine, r), 1) << int(c.enables) << " " << int(c.options);
    EXPECT_EQ(Data(r), "5901234123457");
    EXPECT_EQ(r.confirmationCount, c.confirmations) << int(c.enables) << " " << int(c.options);
  }
}

// Code 39: three wide elements a character, so n - 1 must be a multiple of 3 above 9, for at most 35 characters;
// a wide/narrow ratio of 2 reads as well as 3.
TEST(QvoEdgeDecoders, Code39CountsItsWideElements) {
  const auto read = [](std::vector<int> modules, bool reversed) {
    LinearBench bench;
    if (reversed) std::reverse(modules.begin(), modules.end());
    IdealEdges(bench, modules);
    QvoSymbolResult r;
    return QvoCode39EdgeDecode(bench.engine, r) ? Data(r) : std::string("-");
  };
  for (const bool reversed : {false, true}) {
    for (const int wide : {2, 3}) {
      EXPECT_EQ(read(Code39Modules("A", wide), reversed), "*A*");  // n = 10
      EXPECT_EQ(read(Code39Modules("CODE39", wide), reversed), "*CODE39*");
    }
    std::vector<int> nine = Code39Modules("A");
    nine[nine.size() - 3] = 1;  // one wide element less
    EXPECT_EQ(read(nine, reversed), "-");
    std::vector<int> eleven = Code39Modules("A");
    eleven[11] = 3;  // one more
    EXPECT_EQ(read(eleven, reversed), "-");
    // A line's peaks fill the buffers before the 35-character limit is reached.
    EXPECT_EQ(read(Code39Modules(std::string(24, 'A')), reversed).size(), 26u);
    EXPECT_EQ(read(Code39Modules(std::string(34, 'A')), reversed), "-");
  }
  for (const auto& [level, hold] : std::vector<std::pair<uint8_t, uint8_t>>{{0, 0}, {1, 3}, {2, 3}}) {
    LinearBench bench;
    bench.SetByte('B', 1, uint8_t(level << 2));
    IdealEdges(bench, Code39Modules("A1"));
    QvoSymbolResult r;
    r.confirmationCount = 9;
    ASSERT_EQ(QvoCode39EdgeDecode(bench.engine, r), 1);
    EXPECT_EQ(r.confirmationCount, hold) << int(level);
  }
}

}  // namespace
}  // namespace kestro::qvo
