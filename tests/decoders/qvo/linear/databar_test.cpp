#include "decoders/qvo/linear/symbologies/databar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench.h"
#include "decoders/symbology/gs1/databar_characters.h"
#include "support/frames.h"

namespace kestro::qvo {
namespace {

constexpr uint8_t kGroup = 'O';
constexpr uint8_t kOmniOn = 1, kLimitedOn = 2, kExpandedOn = 4;
constexpr char kGs = 29;

void Enable(LinearBench& bench, uint8_t variants) {
  uint8_t& first = SetupStore(bench.engine.protocol, kGroup)[0];
  first = uint8_t((first & ~7) | variants);
  bench.Restart();
}

// The element widths in modules of one row, from its first bar to its last.
std::vector<int> Runs(const std::vector<bool>& row, bool reversed) {
  std::vector<int> runs;
  std::vector<bool> modules = row;
  if (reversed) std::reverse(modules.begin(), modules.end());
  const auto first = std::find(modules.begin(), modules.end(), true);
  const auto last = std::find(modules.rbegin(), modules.rend(), true).base();
  for (auto it = first; it != last; ++it) {
    if (it == first || *it != *(it - 1))
      runs.push_back(1);
    else
      ++runs.back();
  }
  return runs;
}

// The same in line units, the spaces at the row's ends merged into the quiet zones.
std::vector<uint16_t> RowWidths(const std::vector<bool>& row, bool reversed, int unit = 3) {
  return Scaled(Runs(row, reversed), unit);
}

// The rows that hold characters: separator rows have far more elements than their modules allow.
std::vector<std::vector<bool>> DataRows(const ZintSymbol& symbol) {
  std::vector<std::vector<bool>> rows;
  for (const auto& row : EncodeModules(symbol)) {
    if (rows.empty() || row != rows.back()) rows.push_back(row);
  }
  return rows;
}

struct Read {
  QvoResultKind kind = QvoResultKind::None;
  std::string text;
  QvoLineStatus status = QvoLineStatus::TooFew;
};

Read Feed(LinearBench& bench, const std::vector<std::vector<bool>>& rows, bool reversed) {
  Read read;
  for (const auto& row : rows) {
    bench.DecodeWidths(RowWidths(row, reversed), false);
    read.kind = bench.engine.result.kind;
    read.status = QvoLinear(bench.engine).lineStatus;
    if (read.kind == QvoResultKind::Decoded) {
      read.text = bench.Text();
      break;
    }
  }
  return read;
}

struct Symbol {
  int symbology;
  std::string data;
  std::string text;  // as delivered
  int columns = 0;
};

TEST(QvoDataBar, ReadsZintSymbolsOfEveryKindInBothDirections) {
  const std::string gtin = "0109501101530003";
  const Symbol symbols[] = {
      {BARCODE_DBAR_OMN, "0950110153000", gtin},
      {BARCODE_DBAR_STK, "0950110153000", gtin},
      {BARCODE_DBAR_OMNSTK, "0950110153000", gtin},
      {BARCODE_DBAR_LTD, "0950110153000", gtin},
      {BARCODE_DBAR_LTD, "1234567890128", "0112345678901286"},
      {BARCODE_DBAR_EXP, "[01]09501101530003[10]AB12", gtin + "10AB12"},
      {BARCODE_DBAR_EXPSTK, "[01]09501101530003[10]AB12[21]xyz-9", gtin + "10AB12" + kGs + "21xyz-9", 2},
      {BARCODE_DBAR_EXPSTK, "[255]0950110153000012345[90]k.eu/Q",
       "2550950110153000012345" + std::string(1, kGs) + "90k.eu/Q", 1},
  };
  for (const Symbol& s : symbols) {
    const auto rows = DataRows({.symbology = s.symbology, .data = s.data, .option2 = s.columns});
    for (const bool reversed : {false, true}) {
      LinearBench bench;
      Enable(bench, kOmniOn | kLimitedOn | kExpandedOn);
      const Read read = Feed(bench, rows, reversed);
      EXPECT_EQ(read.kind, QvoResultKind::Decoded) << s.symbology << " " << s.data << " " << reversed;
      EXPECT_EQ(read.text, s.text) << s.symbology << " " << reversed;
      EXPECT_EQ(bench.Aim(), "]e0");
      EXPECT_EQ(bench.engine.result.codeIdentifier, '*');
      // The symbology code strings by variant: C3, C4, C5.
      const auto code = bench.engine.result.identifierExtra;
      const char variant = char('3' + bench.engine.result.symbology - 37);
      EXPECT_EQ(std::string({char(code.At(0)), char(code.At(1))}), std::string({'C', variant}));
    }
  }
}

TEST(QvoDataBar, ExpandedElementStringsOfEveryMethod) {
  const std::string gtin9 = "0195011015300038";
  const std::pair<std::string, std::string> cases[] = {
      {"[01]00012345678905[10]ABC",
       "0100012345678905"
       "10ABC"},                                                   // 1
      {"[10]a-12", "10a-12"},                                      // 00
      {"[90]AB[91]c!d", "90AB" + std::string(1, kGs) + "91c!d"},   // 00
      {"[01]95011015300038[3103]001234", gtin9 + "3103001234"},    // 0100
      {"[01]95011015300038[3202]009999", gtin9 + "3202009999"},    // 0101
      {"[01]95011015300038[3203]022767", gtin9 + "3203022767"},    // 0101
      {"[01]95011015300038[3922]1234", gtin9 + "39221234"},        // 01100
      {"[01]95011015300038[3932]9781234", gtin9 + "39329781234"},  // 01101
      {"[01]95011015300038[3103]001234[15]261224", gtin9 + "3103001234"
                                                           "15261224"},  // 0111xxx
      {"[01]95011015300038[3202]001234[17]991231", gtin9 + "3202001234"
                                                           "17991231"},  // 0111xxx
  };
  for (const auto& [data, text] : cases) {
    const auto rows = DataRows({.symbology = BARCODE_DBAR_EXP, .data = data});
    for (const bool reversed : {false, true}) {
      LinearBench bench;
      Enable(bench, kExpandedOn);
      const Read read = Feed(bench, rows, reversed);
      EXPECT_EQ(read.text, text) << data << " " << reversed;
      EXPECT_EQ(bench.engine.result.symbology, 39);
    }
  }
}

TEST(QvoDataBar, HalvesOnTwoLinesMakeOneOmnidirectionalRead) {
  const auto rows = DataRows({.symbology = BARCODE_DBAR_STK, .data = "0950110153000"});
  ASSERT_EQ(rows.size(), 3u);  // top half, separator, bottom half
  LinearBench bench;
  Enable(bench, kOmniOn);
  bench.DecodeWidths(RowWidths(rows[0], false), false);
  EXPECT_EQ(QvoLinear(bench.engine).lineStatus, QvoLineStatus::PartialHeld);
  EXPECT_EQ(bench.engine.result.kind, QvoResultKind::StackedRows);
  EXPECT_EQ(bench.engine.result.symbology, 37);
  EXPECT_TRUE(bench.engine.result.leftPartFlag);
  bench.DecodeWidths(RowWidths(rows[2], true), false);  // the other half, seen from behind
  EXPECT_EQ(bench.engine.result.kind, QvoResultKind::Decoded);
  EXPECT_EQ(bench.Text(), "0109501101530003");
}

// Another inside character that adds the same to the checksum at this place: a line that reads it in place of the
// printed one still passes the check.
std::vector<int> InsideTwin(const std::vector<int>& printed, int place) {
  const int share = databar::ChecksumShare(printed, place, databar::kOmniModulus);
  std::vector<int> widths(databar::kCharacterElements, 1);
  const auto next = [&widths] {
    for (size_t i = widths.size(); i-- > 0;) {
      if (++widths[i] <= 9) return true;
      widths[i] = 1;
    }
    return false;
  };
  do {
    int sum = 0;
    for (const int w : widths) sum += w;
    const int value = sum == databar::kInsideModules ? databar::InsideValue(widths) : kNoValue;
    if (value != kNoValue && value != databar::InsideValue(printed) &&
        databar::ChecksumShare(widths, place, databar::kOmniModulus) == share)
      return widths;
  } while (next());
  return {};
}

TEST(QvoDataBar, AWholeLineIsNotCompletedByACharacterOfAnotherLine) {
  const auto rows = DataRows({.symbology = BARCODE_DBAR_OMN, .data = "0950110153000"});
  const std::vector<int> runs = Runs(rows[0], false);
  ASSERT_EQ(runs.size(), 45u);
  // Guard bar, outer left, finder, inner left, then the right half from its inner character on.
  constexpr int kInnerRight = 22, kRightHalf = 16;
  const std::vector<int> printed(runs.begin() + kInnerRight, runs.begin() + kInnerRight + 8);
  const std::vector<int> twin = InsideTwin(printed, 3);
  ASSERT_EQ(twin.size(), 8u);
  // A line across the right part only, misreading the inner character: held, the twin in its slot.
  std::vector<int> misread(runs.begin() + kRightHalf, runs.end());
  std::copy(twin.begin(), twin.end(), misread.begin() + (kInnerRight - kRightHalf));
  LinearBench bench;
  Enable(bench, kOmniOn);
  bench.DecodeWidths(Scaled(misread, 3), false);
  ASSERT_EQ(QvoLinear(bench.engine).lineStatus, QvoLineStatus::PartialHeld);
  // Lines across the whole symbol: the first only outvotes the twin, the second is read.
  std::vector<std::string> texts;
  for (int line = 0; line < 2; ++line) {
    bench.DecodeWidths(RowWidths(rows[0], false), false);
    if (bench.engine.result.kind == QvoResultKind::Decoded) texts.push_back(bench.Text());
  }
  EXPECT_EQ(texts, std::vector<std::string>{"0109501101530003"});
}

TEST(QvoDataBar, EnabledOnlyForCompositesNeedsTheLinkageFlag) {
  const auto rows = DataRows({.symbology = BARCODE_DBAR_OMN, .data = "0950110153000"});
  LinearBench bench;
  SetupStore(bench.engine.protocol, 'V')[0] |= 1;  // composite reading on
  Enable(bench, 0);
  const Read read = Feed(bench, rows, false);
  EXPECT_EQ(read.status, QvoLineStatus::NotReportedAlone);
  EXPECT_EQ(read.kind, QvoResultKind::None);
}

// The widths of an Expanded character of the given value, found by trying every arrangement of its 17 modules.
std::vector<int> ExpandedCharacter(int value) {
  std::vector<int> widths(databar::kCharacterElements, 1);
  const auto next = [&widths] {
    for (size_t i = widths.size(); i-- > 0;) {
      if (++widths[i] <= 8) return true;
      widths[i] = 1;
    }
    return false;
  };
  do {
    int sum = 0;
    for (const int w : widths) sum += w;
    if (sum == databar::kExpandedModules && databar::ExpandedValue(widths) == value) return widths;
  } while (next());
  return {};
}

TEST(QvoDataBar, ExpandedCheckCharacterBeyondTheLongestSymbolFailsTheCheck) {
  const auto rows = DataRows({.symbology = BARCODE_DBAR_EXP, .data = "[01]09501101530003[10]AB12"});
  std::vector<int> runs = Runs(rows[0], false);
  const std::vector<int> check = ExpandedCharacter(4009);  // 23 symbol characters: more than any symbol has
  ASSERT_EQ(check.size(), 8u);
  std::copy(check.begin(), check.end(), runs.begin() + 1);  // behind the guard bar, in front of the first finder
  LinearBench bench;
  Enable(bench, kExpandedOn);
  bench.DecodeWidths(Scaled(runs, 3), false);
  EXPECT_EQ(QvoLinear(bench.engine).lineStatus, QvoLineStatus::CheckFailed);
  EXPECT_EQ(bench.engine.result.kind, QvoResultKind::None);
  EXPECT_EQ(QvoLinear(bench.engine).dataBar.expanded.slots[0].count, 0);  // emptied
}

TEST(QvoDataBar, LinkedSymbolsCarryTheLinkageKind) {
  const Symbol symbols[] = {
      {BARCODE_DBAR_OMN_CC, "0950110153000", "0109501101530003"},
      {BARCODE_DBAR_LTD_CC, "0950110153000", "0109501101530003"},
      {BARCODE_DBAR_LTD_CC, "0000000000000", "0100000000000000"},  // exactly the linkage offset
      {BARCODE_DBAR_EXP_CC, "[01]09501101530003[10]AB12", "010950110153000310AB12"},
  };
  for (const Symbol& s : symbols) {
    const auto rows = EncodeModules({.symbology = s.symbology, .data = "[21]A12", .primary = s.data});
    LinearBench bench;
    SetupStore(bench.engine.protocol, 'V')[0] |= 1;  // composite reading on, the variants off
    Enable(bench, 0);
    bench.DecodeWidths(RowWidths(rows.back(), false), false);
    EXPECT_EQ(bench.engine.result.kind, QvoResultKind::PartContinues) << s.symbology;  // held for its component
    EXPECT_EQ(bench.Text(), s.text) << s.symbology;
    EXPECT_EQ(bench.engine.result.kindCode, 1u) << s.symbology;
  }
}

TEST(QvoDataBar, SlotsKeepTheValueReadMostOften) {
  QvoDataBarSlot slot;
  QvoDataBarMerge(slot, 100, 1, 5, QvoSlotRule::Omni);
  EXPECT_EQ(slot.count, 1);
  QvoDataBarMerge(slot, 200, 1, 6, QvoSlotRule::Omni);  // B against A: no confirmation left, B the alternative
  EXPECT_EQ(slot.count, 0);
  EXPECT_EQ(slot.alternative, 200);
  QvoDataBarSlot again = slot;
  QvoDataBarMerge(slot, 200, 1, 6, QvoSlotRule::Omni);  // a second B takes over
  EXPECT_EQ(slot.value, 200);
  EXPECT_EQ(slot.checksum, 6);
  EXPECT_EQ(slot.count, 1);
  EXPECT_EQ(slot.alternative, 100);
  QvoDataBarMerge(again, 100, 1, 5, QvoSlotRule::Omni);  // A again instead
  EXPECT_EQ(again.value, 100);
  EXPECT_EQ(again.count, 1);
  // A third value: Omnidirectional loses a confirmation, Expanded keeps it.
  for (const auto& [rule, count] : {std::pair{QvoSlotRule::Omni, 1}, std::pair{QvoSlotRule::Expanded, 2}}) {
    QvoDataBarSlot s;
    for (int i = 0; i < 2; ++i) QvoDataBarMerge(s, 100, 1, 5, rule);
    QvoDataBarMerge(s, 200, 1, 6, rule);  // first dissent: always one less
    QvoDataBarMerge(s, 100, 1, 5, rule);
    QvoDataBarMerge(s, 300, 1, 7, rule);
    EXPECT_EQ(s.count, count);
    EXPECT_EQ(s.alternative, 300);
  }
}

// A Limited check character closes with two single modules behind a pair of at least two and a half: widths of
// 18 modules that end otherwise are no check character.
TEST(QvoDataBar, ALimitedCheckCharacterClosesWithTwoSingleModulesBehindAWiderPair) {
  constexpr uint32_t kCheckModules = 18, kUnit = 5;
  const auto normalised = [](std::vector<int> modules) {
    std::vector<uint16_t> widths;
    for (const int m : modules) widths.push_back(uint16_t(m * kUnit));
    std::vector<int> out(widths.size());
    return QvoNormaliseWidths(widths, 0, kCheckModules, 1, QvoNormalise::ClosingPair, out);
  };
  EXPECT_TRUE(normalised({3, 1, 2, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1}));   // the pair before the close: 2 + 1
  EXPECT_FALSE(normalised({3, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));  // 1 + 1
  EXPECT_FALSE(normalised({3, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2}));  // a closing pair of three
}

TEST(QvoDataBar, ReadsFramesOfTheIndependentEncoder) {
  const Symbol symbols[] = {
      {BARCODE_DBAR_OMN, "0950110153000", "0109501101530003"},
      {BARCODE_DBAR_LTD, "0950110153000", "0109501101530003"},
      {BARCODE_DBAR_EXPSTK, "[01]09501101530003[10]AB12[21]xyz-9",
       "010950110153000310AB12\x1D"
       "21xyz-9",
       2},
  };
  for (const Symbol& s : symbols) {
    for (const double angle : {0.0, 180.0}) {
      LinearBench bench;
      Enable(bench, kOmniOn | kLimitedOn | kExpandedOn);
      bench.Show(Photograph(Encode({.symbology = s.symbology, .data = s.data, .option2 = s.columns}),
                            {.moduleSize = 3, .angle = angle}));
      int status = 0;
      for (int y = 2; y < bench.frame.Height() && status <= 0; y += 4)
        status = QvoScanLineSegment(bench.engine, 0, y, bench.frame.Width() - 1, y, 0, nullptr, nullptr, false);
      EXPECT_GT(status, 0) << s.symbology << " " << angle;
      EXPECT_EQ(bench.Text(), s.text) << s.symbology << " " << angle;
    }
  }
}

}  // namespace
}  // namespace kestro::qvo
