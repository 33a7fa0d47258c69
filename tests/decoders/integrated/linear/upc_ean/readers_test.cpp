// The UPC/EAN character level on measurements made by hand: the distance reader, the chain decode that tells apart
// the values sharing their distances, the column ambiguity test and the matcher's search tree.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "decoders/integrated/linear/upc_ean/decode.h"
#include "decoders/integrated/linear/upc_ean/tables.h"

namespace kestro {
namespace {

using Kind = UpcEanSymbolKind;
namespace tables = upc_ean_tables;

constexpr int32_t kModule = 320;  // a tracker's edges: 1/64 sample, 5 samples a module

// Characters in tracker order, from the last printed element: number set A is 0..9, set B 10..19.
TEST(UpcEanTables, DistancesAndWidthsNameTheValuesOfTheNumberSets) {
  struct Widths {
    std::array<int, 4> modules;
    int value;
  };
  const Widths kWidths[] = {{{1, 1, 1, 4}, 16}, {{1, 1, 2, 3}, 0},  {{1, 1, 3, 2}, 14}, {{1, 1, 4, 1}, 3},
                            {{1, 2, 1, 3}, 18}, {{1, 2, 2, 2}, 1},  {{1, 2, 3, 1}, 15}, {{1, 3, 1, 2}, 17},
                            {{1, 3, 2, 1}, 5},  {{1, 4, 1, 1}, 13}, {{2, 1, 1, 3}, 9},  {{2, 1, 2, 2}, 12},
                            {{2, 1, 3, 1}, 7},  {{2, 2, 1, 2}, 2},  {{2, 2, 2, 1}, 11}, {{2, 3, 1, 1}, 4},
                            {{3, 1, 1, 2}, 19}, {{3, 1, 2, 1}, 8},  {{3, 2, 1, 1}, 10}, {{4, 1, 1, 1}, 6}};
  int named = 0;
  for (const int8_t v : tables::kValueOfWidths) named += v >= 0 ? 1 : 0;
  EXPECT_EQ(named, 20);
  for (const Widths& w : kWidths) {
    EXPECT_EQ(tables::kValueOfWidths[static_cast<size_t>(tables::WidthsIndex(w.modules))], w.value) << w.value;
  }

  // The distances from one edge to the next like it; 1 and 7, 2 and 8, 11 and 17, 12 and 18 share theirs, and the
  // lower value stands for both.
  struct Distances {
    std::array<int32_t, 3> modules;
    int value;
  };
  const Distances kDistances[] = {{{2, 2, 5}, 16}, {{2, 3, 5}, 0},  {{2, 4, 5}, 14}, {{2, 5, 5}, 3},
                                  {{3, 2, 4}, 9},  {{3, 3, 4}, 12}, {{3, 4, 4}, 1},  {{5, 4, 2}, 4},
                                  {{3, 5, 4}, 15}, {{4, 2, 3}, 19}, {{4, 3, 3}, 2},  {{4, 4, 3}, 11},
                                  {{4, 5, 3}, 5},  {{5, 2, 2}, 6},  {{5, 3, 2}, 10}, {{5, 5, 2}, 13}};
  named = 0;
  for (const int8_t v : tables::kValueOfDistances) named += v >= 0 ? 1 : 0;
  EXPECT_EQ(named, 16);
  for (const Distances& d : kDistances) EXPECT_EQ(tables::ValueOfDistances(d.modules), d.value) << d.value;
  for (const auto& [a, b] : {std::pair{1, 7}, {2, 8}, {11, 17}, {12, 18}}) {
    EXPECT_EQ(tables::ValueOfDistances(tables::DistancesOf(b)), a);
    EXPECT_EQ(IntgUpcFoldAmbiguous(b), a);
  }
  EXPECT_EQ(tables::ValueOfDistances({6, 3, 3}), -1);
}

TEST(UpcEanTables, TheTreeRootSortsTheRowsByTheirDistanceFromItsReference) {
  const IntgPatternTreeNode& root = tables::PatternTree();
  const std::vector<std::vector<int>> expected = {
      {}, {4, 13}, {5, 10, 11}, {2, 6, 7, 8, 15, 17}, {1, 3, 12, 19}, {9, 14, 18}, {0}, {16}, {}};
  ASSERT_EQ(root.buckets.size(), expected.size());
  for (size_t b = 0; b < expected.size(); ++b) {
    std::vector<int> rows;
    for (const int32_t* r = root.buckets[b]; r != nullptr && *r >= 0; ++r) rows.push_back(*r);
    EXPECT_EQ(rows, expected[b]) << "bucket " << b;
  }
  EXPECT_EQ(root.children.size(), expected.size());
}

// A tracker holding one character's edges, and the state it reports to.
struct Reading {
  std::unique_ptr<IntgUpcEanState> state = std::make_unique<IntgUpcEanState>();
  IntgScanTracker t;
  std::array<int32_t, 16> edges{};
  std::array<int32_t, 16> widths{};

  explicit Reading(const std::vector<int>& modules, int first) {
    int32_t x = kModule;
    edges[0] = x;
    for (size_t i = 0; i < modules.size(); ++i) edges[i + 1] = x += modules[i] * kModule;
    t.edges = edges;
    t.edgeCount = static_cast<int>(modules.size()) + 1;
    t.firstEdge = first;
    t.lastEdge = first + 4;
    t.modulesPerChar = 7;
    t.widthsOut = widths;
    t.user = state.get();
  }
};

TEST(UpcEanReaders, TheDistanceReaderGivesTheClassAndBothBarPairs) {
  // A printed 7 (1 3 1 2) met from its last element, with a one-module element on either side.
  Reading r({1, 2, 1, 3, 1, 1}, 1);
  EXPECT_EQ(IntgUpcReadCharacterTd(r.t), 1);
  EXPECT_EQ(r.state->lastMeasure.distances, (std::array<int32_t, 3>{3, 4, 4}));
  EXPECT_EQ(r.state->lastMeasure.entryPair, 3 * 16);  // 1 + 2 modules, in 1/16 module
  EXPECT_EQ(r.state->lastMeasure.exitPair, 2 * 16);
}

TEST(UpcEanReaders, ABarPairBeyondTheEdgeListCountsZero) {
  Reading r({2, 1, 3, 1}, 0);
  EXPECT_EQ(IntgUpcReadCharacterTd(r.t), 1);
  EXPECT_EQ(r.state->lastMeasure.entryPair, 0);
  EXPECT_EQ(r.state->lastMeasure.exitPair, 0);
}

// The voted digits of an EAN-8 read from its left end, as the distance reader measured them: each character in
// tracker order (first half from its right end, second half from its left), with the bar pairs across its edges.
void MeasureEan8(IntgUpcEanState& s, const std::array<int, 8>& digits) {
  std::vector<int> w = {1, 1, 1};
  std::array<size_t, 8> at{};
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i == 4) w.insert(w.end(), {1, 1, 1, 1, 1});
    at[i] = w.size();
    for (const uint8_t m : upc::kSetA[static_cast<size_t>(digits[i])]) w.push_back(m);
  }
  w.insert(w.end(), {1, 1, 1});
  s.kind = Kind::Ean8;
  s.fromLeft = true;
  for (size_t i = 0; i < digits.size(); ++i) {
    const size_t a = at[i];
    const bool firstHalf = i < 4;
    std::array<int32_t, 5> f{};
    if (firstHalf) {
      f = {w[a + 3] + w[a + 2], w[a + 2] + w[a + 1], w[a + 1] + w[a], w[a + 4] + w[a + 3], w[a] + w[a - 1]};
    } else {
      f = {w[a] + w[a + 1], w[a + 1] + w[a + 2], w[a + 2] + w[a + 3], w[a - 1] + w[a], w[a + 3] + w[a + 4]};
    }
    uint32_t signature = 0;
    for (const int32_t x : f) signature = signature << 4 | static_cast<uint32_t>(x);
    const int value = tables::ValueOfDistances({f[0], f[1], f[2]});
    s.digits[i] = {value, signature, 1, {}};
  }
}

TEST(UpcEanReduction, TheChainDecodeTellsSevenFromOneAndEightFromTwo) {
  auto s = std::make_unique<IntgUpcEanState>();
  MeasureEan8(*s, {7, 1, 8, 2, 7, 1, 8, 2});
  EXPECT_EQ(s->digits[0].value, 1);  // the distances alone
  EXPECT_EQ(s->digits[2].value, 2);
  ASSERT_TRUE(IntgUpcChainDecodeBoth(*s));
  const std::array<int, 8> expected = {7, 1, 8, 2, 17, 11, 18, 12};  // the right half reads as set B outwards
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(s->digits[i].value, expected[i]) << i;
}

TEST(UpcEanReduction, TheChainDecodeFailsOnAWidthOutOfRange) {
  auto s = std::make_unique<IntgUpcEanState>();
  MeasureEan8(*s, {0, 1, 2, 3, 4, 5, 6, 7});
  s->digits[3].signature |= 0xF;     // the exit pair of the first half's last character
  s->digits[3].signature &= ~0xF0U;  // and its entry pair: neither reading can start it
  EXPECT_FALSE(IntgUpcChainDecodeBoth(*s));
}

TEST(UpcEanReduction, AColumnIsAmbiguousWhenItsRunnerUpIsTooStrong) {
  struct Case {
    int top, runnerUp;
    bool ambiguous;
  };
  const Case cases[] = {{3, 2, true}, {6, 2, false}, {1, 0, true}, {5, 0, false}, {10, 7, true}, {10, 6, false}};
  for (const Case& c : cases) {
    auto s = std::make_unique<IntgUpcEanState>();
    IntgScanTracker& t = s->Lattice();
    t.lattice.rows = kIntgUpcRows;
    t.lattice.columns = kIntgUpcColumns;
    t.lattice.cells = s->cells;
    for (int k = 0; k < kIntgUpcVotesTable; ++k) {
      s->ambiguity[static_cast<size_t>(k)] = k < 6 ? std::array{-2, -1, 0, 1, 2, 2}[static_cast<size_t>(k)] : k - 4;
    }
    s->kind = Kind::AddOn2;  // two columns, neither may be ambiguous
    IntgUpcClearColumns(*s, 1, 2, 3, 3);
    for (int row = 0; row < c.top + c.runnerUp; ++row) {
      for (const int col : {1, 2}) {
        IntgTrackCell& cell = s->Cell(row, col);
        cell.state = kIntgCellDecoded;
        cell.value = col == 2 || row < c.top ? 4 : 5;
      }
    }
    EXPECT_EQ(IntgUpcLatticeAmbiguity(*s), c.ambiguous ? -1 : 0) << c.top << " against " << c.runnerUp;
  }
}

// The number sets of a half tell the digit that no bars carry, by the standard's parity tables (A: set A, B: set B).
TEST(UpcEanParity, TheSetsOfAHalfGiveTheImpliedDigit) {
  const std::array<const char*, 10> kEan13FirstDigit = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                                        "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};
  const std::array<const char*, 10> kUpcECheckDigit = {"BBBAAA", "BBABAA", "BBAABA", "BBAAAB", "BABBAA",
                                                       "BAABBA", "BAAABB", "BABABA", "BABAAB", "BAABAB"};
  const std::array<const char*, 10> kAddOn5Checksum = {"BBAAA", "BABAA", "BAABA", "BAAAB", "ABBAA",
                                                       "AABBA", "AAABB", "ABABA", "ABAAB", "AABAB"};
  const auto state = std::make_unique<IntgUpcEanState>();
  IntgUpcEanState& s = *state;
  // firstHalf: the digits from the start of the array, in reading order; else from its end, backwards.
  const auto decode = [&](const char* sets, Kind kind, bool firstHalf) {
    s.digits = {};
    s.kind = kind;
    s.firstHalf = firstHalf;
    for (size_t i = 0; sets[i] != 0; ++i) {
      const size_t at = firstHalf ? i : kIntgUpcDigits - 1 - i;
      s.digits[at].value = (sets[i] == 'B' ? kIntgUpcSetB : 0) + static_cast<int>(i % 10);
    }
    s.impliedDigit = -1;
    const Kind got = IntgUpcDecodeParity(s);
    return std::pair{got, got == Kind::None ? -1 : s.impliedDigit};
  };
  EXPECT_EQ(decode(kEan13FirstDigit[0], Kind::None, true).first, Kind::None);  // all set A is a UPC-A
  for (int d = 1; d < 10; ++d) {
    EXPECT_EQ(decode(kEan13FirstDigit[static_cast<size_t>(d)], Kind::None, true), std::pair(Kind::Ean13, d));
    EXPECT_EQ(decode(kEan13FirstDigit[static_cast<size_t>(d)], Kind::FromRightHalf, false), std::pair(Kind::Ean13, d));
  }
  for (int d = 0; d < 10; ++d) {
    EXPECT_EQ(decode(kUpcECheckDigit[static_cast<size_t>(d)], Kind::None, true), std::pair(Kind::UpcE0, d));
    EXPECT_EQ(decode(kAddOn5Checksum[static_cast<size_t>(d)], Kind::AddOn5, true), std::pair(Kind::AddOn5, d));
  }
  EXPECT_EQ(decode("BBBBBB", Kind::None, true).first, Kind::None);
  EXPECT_EQ(decode("ABAAA", Kind::AddOn5, true).first, Kind::None);
}

}  // namespace
}  // namespace kestro
