/*
 * Checks that rows read one at a time are collected into a whole Codablock symbol. The helpers
 * build the rows from the symbology's rules, with indicators and check characters, and turn them
 * into element widths, so a test can choose their order, repeat, omit or damage them; other tests
 * scan drawn frames instead. The engine keeps the collected rows between lines, so the outcome of
 * a line depends on those fed before it. A lone row gives StackedRows, and the line that completes
 * the symbol gives Decoded.
 */
#include "decoders/qvo/linear/symbologies/codablock.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "bench.h"
#include "decoders/qvo/linear/search/follow_up.h"
#include "decoders/symbology/linear/code128.h"
#include "decoders/symbology/linear/code39.h"
#include "support/frames.h"

namespace kestro::qvo {
namespace {

constexpr uint8_t kCodablockAOn = 1 << 0, kCodablockFOn = 1 << 1;

void Enable(LinearBench& bench, uint8_t bits) {
  // The two switches take the lowest bits and the code identifier the six above: '*' is 42, so
  // with Codablock F on the byte is 42 * 4 + 2 = 170. The identifier is read back from the result
  // in the frame test.
  bench.SetByte('M', 0, uint8_t(bits | '*' << 2));
  bench.Restart();
}

// ---- Codablock F: rows of Code 128 values, the way the standard stacks them ----

// The check alphabet: a check number 0-85 to the Code 128 value that carries it.
int CheckValueOf(int number) { return number < 32 ? number + 64 : number < 48 ? number - 32 : number - 22; }

// Data in code set B (values below 96) laid into rows of `columns` characters, the two check characters at the end
// of the last row. Returns each row's values from Start A to the row check, without the stop.
std::vector<std::vector<int>> CodablockFRows(const std::vector<int>& setB, size_t columns) {
  std::vector<int> text;
  // The symbol checks are taken over character codes, not Code 128 values: 'A' is value 33 but
  // counts as 65. FNC1 has no character code and counts as 129.
  for (const int v : setB) text.push_back(v == code128::kFnc1 ? 129 : v + 32);
  uint32_t s1 = 0, plain = 0;
  // The first sum weights the characters from 1. Subtracting the plain sum lowers each weight by
  // one, which gives the second check weights from 0, and the difference cannot fall below zero.
  for (size_t i = 0; i < text.size(); ++i) s1 += uint32_t(i + 1) * uint32_t(text[i]), plain += uint32_t(text[i]);
  std::vector<int> values = setB;
  values.push_back(CheckValueOf(int(s1 % 86)));
  values.push_back(CheckValueOf(int((s1 - plain) % 86)));
  const size_t rows = (values.size() + columns - 1) / columns;
  // No padding is added, so callers must choose data whose length plus two fills the rows: 30
  // characters and 2 checks make 4 rows of 8.
  EXPECT_EQ(values.size() % columns, 0u);
  std::vector<std::vector<int>> out;
  for (size_t r = 0; r < rows; ++r) {
    // Row 1 announces the row count (x - 62 rows from 64); rows 2 to 6 are 11 to 15, rows 7 on 26 on.
    const int indicator = r == 0 ? int(rows) + 62 : r < 6 ? int(r) + 10 : int(r) + 20;
    std::vector<int> row{code128::kStartA, code128::kCodeB, indicator};
    row.insert(row.end(), values.begin() + long(r * columns), values.begin() + long((r + 1) * columns));
    // The row check covers everything from the start character to the last data value, so it is
    // computed once the row is otherwise complete.
    row.push_back(code128::CheckValue(row));
    out.push_back(row);
  }
  return out;
}

std::vector<uint16_t> Code128Widths(const std::vector<int>& values, int unit = 3) {
  std::vector<int> modules;
  for (const int v : values)
    for (const uint8_t m : code128::kPatterns[size_t(v)]) modules.push_back(m);
  // The stop pattern is added here and not in the row values, so tests can replace the last value,
  // the row check, without stepping over a stop.
  for (const uint8_t m : code128::kStopPattern) modules.push_back(m);
  return Scaled(modules, unit);
}

std::vector<int> SetB(std::string_view text) {
  std::vector<int> values;
  // Holds for characters from the space up, the printable part of code set B: 'A' (65) becomes 33.
  for (const char c : text) values.push_back(c - 32);
  return values;
}

// The rows in the given order, each line once; the text once the symbol is complete.
struct RowRun {
  std::vector<std::string> texts;  // one per line that ended in a decoded result
  // One entry for each line fed, so a test can see what an incomplete symbol reported.
  std::vector<int> kinds;
};
// The same bench may be fed more than once, and rows collected earlier still count. The callable
// turns a row into widths, which lets Code 128 and Code 39 rows share this loop.
template <typename Rows, typename Widths>
RowRun Feed(LinearBench& bench, const Rows& rows, const std::vector<size_t>& order, Widths widths) {
  RowRun run;
  for (const size_t r : order) {
    bench.DecodeWidths(widths(rows[r]), true);
    run.kinds.push_back(int(bench.engine.result.kind));
    if (bench.engine.result.kind == QvoResultKind::Decoded) run.texts.push_back(bench.Text());
  }
  return run;
}

TEST(QvoCodablock, ReadsAZintCodablockFFrameOnceWithItsIdentifier) {
  for (const double angle : {0.0, 180.0}) {
    LinearBench bench;
    Enable(bench, kCodablockFOn);
    const std::string data = "Kestro Codablock-F 2026 rows";
    bench.Show(Photograph(Encode({BARCODE_CODABLOCKF, data, -1, 11}), {.moduleSize = 3, .angle = angle}));
    int status = 0;
    const int middle = bench.frame.Height() / 2;
    // Moves down through the symbol and stops at the first positive status, which comes when
    // enough rows have been collected. Lines between two rows may read nothing, and several lines
    // hit the same row.
    for (int y = middle - 120; y < middle + 120 && status <= 0; y += 3)
      status = QvoScanLineSegment(bench.engine, 0, y, bench.frame.Width() - 1, y, 0, nullptr, nullptr, false);
    ASSERT_GT(status, 0) << angle;
    EXPECT_EQ(bench.Text(), data) << angle;
    EXPECT_EQ(bench.Aim(), "]O4");
    EXPECT_EQ(bench.engine.result.symbology, 31);
    EXPECT_EQ(bench.engine.result.codeIdentifier, '*');
    const auto code = bench.engine.result.identifierExtra;
    EXPECT_EQ(std::string({char(code.At(0)), char(code.At(1))}), "K1");
  }
}

TEST(QvoCodablock, TheFollowUpOfOneRowReadsTheOthers) {
  // A line along one row, as the aim scans or the axis-line search lay it, reads that row only; the lines beside it
  // must find the rest, the top and bottom rows included.
  const std::string data = "Kestro Codablock-F 2026 rows";
  // The same situation is put to both follow-up entry points, each with a fresh bench so that no
  // rows carry over.
  for (const bool locator : {false, true}) {
    LinearBench bench;
    Enable(bench, kCodablockFOn);
    bench.Show(Photograph(Encode({BARCODE_CODABLOCKF, data, -1, 11}), {.moduleSize = 3}));
    const int width = bench.frame.Width();
    int status = 0, y = bench.frame.Height() / 2 - 120;
    // Looks for a line that reads one row of an unfinished symbol, reported as -255. Starting
    // above the symbol and stopping at once leaves a single row collected, so the others can only
    // come from the follow-up.
    for (; y < bench.frame.Height() / 2 + 120 && status != -255; y += 2)
      status = QvoScanLineSegment(bench.engine, 0, y, width - 1, y, 0, nullptr, nullptr, false);
    ASSERT_EQ(status, -255) << "no single row";
    // The loop stepped on once more after the line that succeeded; this returns to the row it
    // read.
    y -= 2;
    if (locator) {
      status = QvoFollowUpLocatorDecode(bench.engine, status, {0, y, width - 1, y}, {width / 2, y, width / 2, y + 1});
    } else {
      uint32_t retried = 0;
      QvoLineGuide guide;
      status = QvoFollowUpLineDecode(bench.engine, status, 0, y, width - 1, y, &retried, &guide);
    }
    EXPECT_GT(status, 0) << locator;
    EXPECT_EQ(bench.Text(), data) << locator;
  }
}

TEST(QvoCodablock, CodablockFRowsInAnyOrderAndRepeatedGiveOneResult) {
  const auto rows = CodablockFRows(SetB("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"), 8);
  ASSERT_EQ(rows.size(), 4u);
  LinearBench bench;
  Enable(bench, kCodablockFOn);
  // Rows 2 and 0 are each fed twice and add nothing the second time. Row 1 comes last and
  // completes the set, so only the sixth line may give the text.
  const RowRun run = Feed(bench, rows, {2, 2, 0, 3, 0, 1}, [](const auto& r) { return Code128Widths(r); });
  ASSERT_EQ(run.texts.size(), 1u);
  EXPECT_EQ(run.texts[0], "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
  EXPECT_EQ(run.kinds.back(), int(QvoResultKind::Decoded));
  EXPECT_EQ(run.kinds.front(), int(QvoResultKind::StackedRows));
  EXPECT_EQ(bench.Aim(), "]O4");
}

TEST(QvoCodablock, CodablockFWithALeadingFnc1LosesItAndReportsO5) {
  std::vector<int> data{code128::kFnc1};
  for (const int v : SetB("0112345678AB")) data.push_back(v);
  data.push_back(code128::kFnc1);
  for (const int v : SetB("10XY")) data.push_back(v);
  // FNC1, 12 characters, FNC1 and 4 characters are 18 values; the two checks make 20, which is 4
  // rows of 5.
  const auto rows = CodablockFRows(data, 5);
  LinearBench bench;
  Enable(bench, kCodablockFOn);
  std::vector<size_t> order(rows.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  const RowRun run = Feed(bench, rows, order, [](const auto& r) { return Code128Widths(r); });
  ASSERT_EQ(run.texts.size(), 1u);
  // The leading FNC1 shows only in the aim modifier, while the inner one becomes the group
  // separator 0x1d. The literal is split because the hex escape would otherwise take in the digits
  // 10 that follow.
  EXPECT_EQ(run.texts[0],
            "0112345678AB\x1d"
            "10XY");
  EXPECT_EQ(bench.Aim(), "]O5");
}

TEST(QvoCodablock, CodablockFFailuresAndRestarts) {
  const auto rows = CodablockFRows(SetB("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"), 8);
  {  // a wrong check character: no result, and the collection starts afresh
    auto damaged = rows;
    std::vector<int>& last = damaged.back();
    // The second value from the end is the second symbol check, just before the row check. Adding
    // one modulo 64 gives a different value below 64, which is still a data character.
    last[last.size() - 2] = (last[last.size() - 2] + 1) % 64;
    last.pop_back();
    // With the row check renewed the row itself reads correctly, so the failure can come only from
    // the check over the whole symbol.
    last.push_back(code128::CheckValue(last));
    LinearBench bench;
    Enable(bench, kCodablockFOn);
    const RowRun run = Feed(bench, damaged, {0, 1, 2, 3}, [](const auto& r) { return Code128Widths(r); });
    EXPECT_TRUE(run.texts.empty());
    EXPECT_EQ(bench.engine.linear->codablock.rowMask, 0u);
  }
  {  // a row of another symbol (another length) restarts the collection: the first rows must be read again
    // Twenty characters and two checks make two rows of 11, against rows of 8 in the first symbol.
    const auto other = CodablockFRows(SetB("0123456789ABCDEFGHIJ"), 11);
    LinearBench bench;
    Enable(bench, kCodablockFOn);
    for (const size_t r : {0, 1, 2}) bench.DecodeWidths(Code128Widths(rows[r]), true);
    bench.DecodeWidths(Code128Widths(other[1]), true);
    // This row differs in length from the one just collected and starts again on its own. It is
    // kept: rows 0 to 2 complete the symbol below without row 3 being read a second time.
    bench.DecodeWidths(Code128Widths(rows[3]), true);
    EXPECT_NE(bench.engine.result.kind, QvoResultKind::Decoded);
    for (const size_t r : {0, 1, 2}) bench.DecodeWidths(Code128Widths(rows[r]), true);
    EXPECT_EQ(bench.Text(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
  }
  {  // a first row announcing another row count restarts the collection
    LinearBench bench;
    Enable(bench, kCodablockFOn);
    auto announcing = rows[0];
    // The third value of a row is its indicator; 65 in the first row announces three rows instead
    // of four. The row check after it must be renewed or the line would not read at all.
    announcing[2] = 3 + 62;
    announcing.pop_back();
    announcing.push_back(code128::CheckValue(announcing));
    for (const size_t r : {0, 1}) bench.DecodeWidths(Code128Widths(rows[r]), true);
    bench.DecodeWidths(Code128Widths(announcing), true);
    EXPECT_EQ(bench.engine.linear->codablock.rowCount, 3);
    // Row 2, collected before the restart, is gone; only the bit of the new first row is left.
    EXPECT_EQ(bench.engine.linear->codablock.rowMask, 1u);
  }
}

TEST(QvoCodablock, IndicatorsTheSymbologyDoesNotUseAreNoRow) {
  struct Case {
    int codeSet, indicator;
    bool row;
  };
  // Indicators 11 and 26 stand for rows 2 and 7, and the numbers from 16 to 25 lie between the two
  // runs and belong to no row. In code set C the last one accepted is 85.
  for (const Case c :
       {Case{code128::kCodeB, 11, true}, Case{code128::kCodeB, 16, false}, Case{code128::kCodeB, 19, false},
        Case{code128::kCodeB, 25, false}, Case{code128::kCodeB, 26, true}, Case{code128::kShift, 17, false},
        Case{code128::kCodeC, 85, true}, Case{code128::kCodeC, 86, false}}) {
    LinearBench bench;
    Enable(bench, kCodablockFOn);
    std::vector<int> values{code128::kStartA, c.codeSet, c.indicator, 33, 34, 35, 36};
    values.push_back(code128::CheckValue(values));
    bench.DecodeWidths(Code128Widths(values), true);
    const auto kind = bench.engine.result.kind;
    EXPECT_EQ(kind == QvoResultKind::StackedRows, c.row) << c.codeSet << " " << c.indicator;
    // Not a row: the symbol stays the Code 128 it was read as.
    if (!c.row) {
      EXPECT_EQ(bench.engine.result.symbology, 23) << c.indicator;
      EXPECT_EQ(bench.engine.linear->codablock.rowMask, 0u);
    }
  }
}

TEST(QvoCodablock, CodablockFOffDeliversRowsAsCode128) {
  const auto rows = CodablockFRows(SetB("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"), 8);
  // The bench is left at its defaults, so a line that would be a Codablock row goes out as an
  // ordinary Code 128 symbol at once.
  LinearBench bench;
  bench.DecodeWidths(Code128Widths(rows[1]), true);
  EXPECT_EQ(bench.engine.result.kind, QvoResultKind::Decoded);
  EXPECT_EQ(bench.engine.result.symbology, 23);
}

// ---- Codablock A: rows of Code 39 ----

std::vector<int> Code39Modules(std::string_view text) {
  std::vector<int> m;
  for (size_t i = 0; i < text.size(); ++i) {
    const uint16_t p = code39::kPatterns[code39::kAlphabet.find(text[i])];
    // The highest of the nine bits is the first element; a set bit is a wide element of 3 modules.
    // With three wide elements a character takes 15 modules.
    for (int e = 0; e < 9; ++e) m.push_back(p >> (8 - e) & 1 ? 3 : 1);
    // A narrow space parts two characters, and none follows the last. A row of ten characters is
    // therefore 10 * 16 - 1 = 159 modules.
    if (i + 1 < text.size()) m.push_back(1);
  }
  return m;
}

std::vector<uint16_t> Code39Widths(std::string_view text, int unit = 3) { return Scaled(Code39Modules(text), unit); }

// The rows drawn one above the other, each 10 modules high, with a one-module bar above, between and below them.
Artwork DrawStacked(const std::vector<std::string>& rows) {
  ModuleRows modules;
  size_t width = 0;
  std::vector<std::vector<bool>> lines;
  for (const std::string& row : rows) {
    std::vector<bool> line;
    bool dark = true;
    for (const int m : Code39Modules(row)) {
      line.insert(line.end(), size_t(m), dark);
      // Widths alternate between bar and space from the first bar on. The gap between characters
      // counts as a space, so the next character starts dark again.
      dark = !dark;
    }
    width = std::max(width, line.size());
    lines.push_back(line);
  }
  const std::vector<bool> separator(width, true);
  modules.push_back(separator);
  for (const auto& line : lines) {
    for (int k = 0; k < 10; ++k) modules.push_back(line);
    // Each separator serves as the bottom of one row and the top of the next, so four rows stand 1
    // + 4 * 11 = 45 modules high.
    modules.push_back(separator);
  }
  return DrawModules(modules);
}

// Code 39 rows of `columns` data characters: each row framed by its indicator on both sides (row 1: 20 + the row
// count, row n: n - 2), the two modulo-43 check characters closing the last row.
std::vector<std::string> CodablockARows(std::string data, size_t columns, bool spoilCheck = false) {
  uint32_t s1 = 0, plain = 0;
  for (size_t i = 0; i < data.size(); ++i) {
    const uint32_t v = uint32_t(code39::kAlphabet.find(data[i]));
    // The same pair of sums as for Codablock F, but over positions in the Code 39 alphabet and
    // reduced modulo 43.
    s1 += uint32_t(i + 1) * v, plain += v;
  }
  // Both sums were finished before the check characters are appended, so these do not count in
  // them. Spoiling moves only the first check by one and leaves each row readable.
  data += code39::kAlphabet[(s1 + (spoilCheck ? 1 : 0)) % 43];
  data += code39::kAlphabet[(s1 - plain) % 43];
  EXPECT_EQ(data.size() % columns, 0u);
  const size_t rows = data.size() / columns;
  std::vector<std::string> out;
  for (size_t r = 0; r < rows; ++r) {
    // For four rows the indicators are the alphabet positions 24, 0, 1 and 2; the first carries
    // the row count, the others their place.
    const char indicator = code39::kAlphabet[r == 0 ? 20 + rows : r - 1];
    out.push_back("*" + std::string(1, indicator) + data.substr(r * columns, columns) + indicator + "*");
  }
  return out;
}

TEST(QvoCodablock, CodablockARowsStackedFromCode39) {
  const std::string data = "CODABLOCK A/42 ROWS+$%";  // 22 characters and two checks: 4 rows of 6
  struct Case {
    const char* name;
    std::vector<size_t> order;
    bool spoil;
    bool reads;
  };
  // Repeated rows must not count towards the total, and three rows out of four must not give a
  // text, even though row 4 with the check characters is among them.
  for (const Case& c :
       {Case{"in order", {0, 1, 2, 3}, false, true}, Case{"any order", {3, 1, 1, 0, 3, 2}, false, true},
        Case{"rows missing", {0, 1, 3}, false, false}, Case{"wrong check", {0, 1, 2, 3}, true, false}}) {
    const auto rows = CodablockARows(data, 6, c.spoil);
    ASSERT_EQ(rows.size(), 4u);
    LinearBench bench;
    Enable(bench, kCodablockAOn);
    const RowRun run = Feed(bench, rows, c.order, [](const std::string& r) { return Code39Widths(r); });
    EXPECT_EQ(run.texts.size(), c.reads ? 1u : 0u) << c.name;
    if (!c.reads) continue;
    EXPECT_EQ(run.texts[0], data) << c.name;
    EXPECT_EQ(bench.Aim(), "]O6");
    EXPECT_EQ(bench.engine.result.symbology, 30);
    const auto code = bench.engine.result.identifierExtra;
    EXPECT_EQ(std::string({char(code.At(0)), char(code.At(1))}), "K0");
  }
  {  // a wrong check leaves a fresh collection behind
    LinearBench bench;
    Enable(bench, kCodablockAOn);
    // All four rows arrive, the check fails and the collection is emptied. The second run uses the
    // same bench, so a leftover row with the wrong check would spoil it.
    Feed(bench, CodablockARows(data, 6, true), {0, 1, 2, 3}, [](const std::string& r) { return Code39Widths(r); });
    EXPECT_EQ(bench.engine.linear->codablock.rowMask, 0u);
    const RowRun run =
        Feed(bench, CodablockARows(data, 6), {0, 1, 2, 3}, [](const std::string& r) { return Code39Widths(r); });
    EXPECT_EQ(run.texts.size(), 1u);
  }
}

TEST(QvoCodablock, ReadsACodablockAFrameOfStackedCode39Rows) {
  const std::string data = "CODABLOCK A/42 ROWS+$%";
  for (const double angle : {0.0, 180.0}) {
    LinearBench bench;
    Enable(bench, kCodablockAOn);
    bench.Show(Photograph(DrawStacked(CodablockARows(data, 6)), {.moduleSize = 2.5, .angle = angle}));
    int status = 0;
    const int middle = bench.frame.Height() / 2;
    // At 2.5 pixels per module a row is 25 pixels high, so a step of 3 crosses each one several
    // times. The 80 pixels on either side cover the symbol, which is about 112 high.
    for (int y = middle - 80; y < middle + 80 && status <= 0; y += 3)
      status = QvoScanLineSegment(bench.engine, 0, y, bench.frame.Width() - 1, y, 0, nullptr, nullptr, false);
    ASSERT_GT(status, 0) << angle;
    EXPECT_EQ(bench.Text(), data) << angle;
    EXPECT_EQ(bench.Aim(), "]O6");
  }
}

TEST(QvoCodablock, Code39WithoutRowIndicatorsStaysCode39) {
  LinearBench bench;
  Enable(bench, kCodablockAOn);
  // A row carries the same indicator at both ends; here the outer characters are A and D, so the
  // line is not taken for a row and is delivered as plain Code 39.
  bench.DecodeWidths(Code39Widths("*AB12CD*"), true);
  EXPECT_EQ(bench.Text(), "AB12CD");
  EXPECT_EQ(bench.engine.result.symbology, 13);
}

}  // namespace
}  // namespace kestro::qvo
