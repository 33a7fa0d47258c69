#include <random>

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/core/requests.h"
#include "decoders/corvexa/linear/records/matching.h"
#include "decoders/corvexa/support.h"
#include "decoders/symbology/linear/code128.h"

namespace kestro {
namespace {

using enum MenuTag;

constexpr int kModule = 24;

// What a line makes of symbols so far away that no edge between two narrow elements is left: symbols side by side,
// `gap` modules apart, between quiet zones.
CvxElementRecords MergedRecords(const std::vector<std::vector<bool>>& symbols, int longestRun, int gap = 9) {
  const auto shade = [](int value) { return value << CvxElementRecord::kShadeBits; };
  const CvxElementRecord quietZone{.width = 12 * kModule, .shade = shade(7), .height = 16, .swing = 100};
  CvxElementRecords line{{quietZone}, kModule};
  for (const std::vector<bool>& modules : symbols) {
    if (&modules != &symbols.front()) line.records.push_back({gap * kModule, shade(7), 16, 100});
    int run = 0;
    for (size_t start = 0, end = 0; start < modules.size(); start = end) {
      while (end < modules.size() && modules[end] == modules[start]) ++end;
      const int width = static_cast<int>(end - start);
      run = width == 1 ? run % longestRun + 1 : 0;
      if (run > 1) {
        line.records.back().width += kModule;
      } else {
        const int depth = width == 1 ? 0 : std::min(width, 3);
        line.records.push_back({width * kModule, shade(modules[start] ? 4 - depth : 4 + depth), 8, 100});
      }
    }
  }
  line.records.push_back(quietZone);
  int position = 0;
  for (CvxElementRecord& record : line.records) record.position = position += record.width;
  return line;
}

CvxElementRecords MergedRecords(const ZintSymbol& symbol, int longestRun) {
  return MergedRecords({EncodeModules(symbol).front()}, longestRun);
}

std::string Decode(CvxRig& rig, const CvxElementRecords& line) {
  CvxDecode(rig.ctx, line);
  return rig.ctx.result.Is(CvxState::Read) ? std::string(rig.ctx.result.message.Text()) : "(no read)";
}

TEST(CvxRecords, ReadCode128WhoseNarrowElementsHaveMergedFromEitherEnd) {
  CvxRig rig;
  // The first character keeps its edges: until it has been read, the module width is too unsure to cut by.
  const CvxElementRecords merged = MergedRecords({BARCODE_CODE128, "$20 far away"}, 2);
  for (const bool reversed : {false, true}) {
    for (const int spoiltEnd : {0, 1}) {
      CvxElementRecords line = merged;
      if (reversed) std::ranges::reverse(line.records);
      (spoiltEnd == 0 ? line.records.front() : line.records.back()).width = kModule;
      EXPECT_EQ(Decode(rig, line), "$20 far away") << reversed << spoiltEnd;
      EXPECT_EQ(rig.ctx.linear.reversed, reversed);
      EXPECT_EQ(rig.ctx.linear.span, (CvxSpan{0, static_cast<int>(line.records.size()) - 2}));
    }
  }
}

// As the edge-list reader does: the symbol after an ISBT 128 one on the line is joined to it, whichever end the line
// is read from.
TEST(CvxRecords, IsbtPairIsOneMessage) {
  const std::vector<bool> donation = EncodeModules({BARCODE_CODE128, "=A99991712345600"}).front();
  const std::vector<bool> group = EncodeModules({BARCODE_CODE128, "=%5100"}).front();
  CvxRig rig({{IsbtOn, 1}, {AimWindow, 0}});
  for (const bool reversed : {false, true}) {
    CvxElementRecords line = MergedRecords({donation, group}, 1, 6);
    if (reversed) std::ranges::reverse(line.records);
    EXPECT_EQ(Decode(rig, line), "=A99991712345600=%5100") << reversed;
    EXPECT_EQ(rig.ctx.result.aim.modifier, '4');
    EXPECT_EQ(rig.ctx.result.minimumAgeMs, 0);
  }
  const CvxElementRecords alone = MergedRecords({group, EncodeModules({BARCODE_CODE128, "other"}).front()}, 1, 6);
  EXPECT_EQ(Decode(rig, alone), "=%5100");
  EXPECT_EQ(rig.ctx.result.aim.modifier, '0');
  EXPECT_GT(rig.ctx.result.minimumAgeMs, 0);  // it waits for another line that meets both
}

// An empty menu symbol gives the edge-list reader's calibration points, with its edges or without them.
TEST(CvxRecords, AnEmptyMenuSymbolGivesCalibrationPoints) {
  constexpr int kFnc3 = 96;
  std::vector<int> values{code128::kStartB, kFnc3};
  values.push_back(code128::CheckValue(values));
  values.push_back(code128::kStop);
  std::vector<bool> modules;
  for (const int value : values) {
    for (int at = 0; at < 6; ++at) modules.insert(modules.end(), code128::kPatterns[value][at], at % 2 == 0);
  }
  modules.insert(modules.end(), 2, true);

  const auto offsets = [](const auto& line) {
    CvxRig rig({{AimWindow, 0}, {Code128SendFunctions, 0}}, kFrameWidth, 1);
    rig.ctx.line.end = {kFrameWidth - 1, 0};
    rig.Request(line);
    return rig.ctx.linear.calibrationOffsets;
  };
  const CvxElementRecords sharp = MergedRecords({modules}, 1);
  EdgeList edges{{0}};
  for (size_t index = 0; index + 1 < sharp.records.size(); ++index) edges.Add(sharp.records[index].position);
  edges.Add(sharp.records.back().position);
  const auto expected = offsets(edges);
  EXPECT_GT(expected[0], 0);
  for (const int longestRun : {1, 2}) {
    for (const bool reversed : {false, true}) {
      CvxElementRecords line = MergedRecords({modules}, longestRun);
      if (reversed) {
        std::ranges::reverse(line.records);
        int position = 0;
        for (CvxElementRecord& record : line.records) record.position = position += record.width;
      }
      auto got = offsets(line);
      if (reversed) std::ranges::transform(got, got.begin(), [](int at) { return kFrameWidth - 1 - at; });
      EXPECT_EQ(got, expected) << longestRun << reversed;
    }
  }
}

TEST(CvxRecords, Ean13NeedsBothQuietZonesAndNoAddOn) {
  CvxRig rig({{UpcFar, 1}, {Ean13On, 1}, {Ean13SendCheck, 1}});
  CvxElementRecords line = MergedRecords({BARCODE_EANX, "400638133393"}, 1);
  EXPECT_EQ(Decode(rig, line), "4006381333931");
  EXPECT_EQ(rig.ctx.result.voteLevel, 3);

  rig.Set({{Ean13AddOnRequired, 1}});
  EXPECT_EQ(Decode(rig, line), "(no read)");
  rig.Set({{Ean13AddOnRequired, 0}});
  line.records.insert(line.records.end() - 1, 4, line.records[1]);
  EXPECT_EQ(Decode(rig, line), "(no read)");
}

// No add-on is looked for by edges, but one that is allowed and not required may lie beyond what the line shows: the
// read waits for another line that finds it, as a read on edges whose add-on was missed does.
TEST(CvxRecords, AnAllowedAddOnIsWaitedFor) {
  constexpr int kDelayMs = 35;
  struct Family {
    ZintSymbol symbol;
    std::string read;
    MenuTag addOn2, addOn5, required;
  };
  const Family families[] = {
      {{BARCODE_EANX, "400638133393"}, "4006381333931", Ean13AddOn2, Ean13AddOn5, Ean13AddOnRequired},
      {{BARCODE_UPCA, "01234567890"}, "012345678905", UpcAAddOn2, UpcAAddOn5, UpcAAddOnRequired},
  };
  for (const Family& family : families) {
    CvxRig rig({{UpcFar, 1},
                {UpcAOn, 1},
                {UpcASendCheck, 1},
                {UpcASendNumberSystem, 1},
                {Ean13On, 1},
                {Ean13SendCheck, 1},
                {AddOnDelayMs, kDelayMs}});
    const CvxElementRecords line = MergedRecords(family.symbol, 1);
    EXPECT_EQ(Decode(rig, line), family.read);
    EXPECT_EQ(rig.ctx.result.minimumAgeMs, 0);  // none is allowed, so none is missing
    for (const MenuTag allowed : {family.addOn2, family.addOn5}) {
      rig.Set({{family.addOn2, 0}, {family.addOn5, 0}, {allowed, 1}});
      EXPECT_EQ(Decode(rig, line), family.read) << family.read;
      EXPECT_EQ(rig.ctx.result.minimumAgeMs, kDelayMs) << family.read;
    }
    rig.Set({{family.required, 1}});
    EXPECT_EQ(Decode(rig, line), "(no read)");
  }
}

// Lines read in vain are remembered; what the settings refused, or a reader that was off, must not be. Each reading
// leaves its verdict, on which a caller may skip the same line: only a line read in vain is fruitless.
TEST(CvxRecords, ReadALineAgainOnceTheSettingsAllowIt) {
  CvxRig rig({{UpcFar, 0}, {Ean13On, 1}, {Ean13SendCheck, 1}, {Ean13AddOnRequired, 1}});
  const records::FruitlessLines& fruitless = rig.ctx.fruitlessLines;
  using Verdict = std::pair<std::string, bool>;  // what was read, and whether the line was fruitless
  const auto verdict = [&](const CvxElementRecords& line) {
    const int before = fruitless.Verdicts();
    const std::string read = Decode(rig, line);
    EXPECT_EQ(fruitless.Verdicts(), before + 1) << read;
    return Verdict(read, fruitless.LastFruitless());
  };
  const CvxElementRecords line = MergedRecords({BARCODE_EANX, "400638133393"}, 1);
  EXPECT_EQ(verdict(line), Verdict("(no read)", true));
  EXPECT_EQ(verdict(line), Verdict("(no read)", true));  // known, and not read again
  rig.Set({{UpcFar, 1}});
  EXPECT_EQ(verdict(line), Verdict("(no read)", false));  // refused
  rig.Set({{Ean13AddOnRequired, 0}});
  EXPECT_EQ(verdict(line), Verdict("4006381333931", false));
}

TEST(CvxRecords, ReadWhatIsTooBlurredForEdges) {
  for (const ZintSymbol& symbol : {ZintSymbol{BARCODE_CODE128, "20 far away"}, {BARCODE_EANX, "4006381333931"}}) {
    for (const double angle : {3, 183}) {
      const Image frame = Photograph(Encode(symbol), {.moduleSize = 1.3, .angle = angle, .blur = 0.9});
      for (const int far : {0, 1}) {
        CvxRig rig({{Security, 3}, {UpcAOn, 1}, {Ean13On, 1}, {Ean13SendCheck, 1}, {UpcFar, far}, {Code128Far, far}});
        EXPECT_EQ(rig.Text(frame), far ? symbol.data : "(no read)") << angle;
      }
    }
  }
}

// The distance as first written: every carry in full, and each element in turn taken to differ by ink spread alone.
int FullEdgeDistance(std::span<const int> differences) {
  const auto carried = [](std::span<const int> rest) {
    int distance = 0;
    int previous = 0;
    for (const int difference : rest) {
      previous = difference + std::clamp(previous, std::min(-difference, 0), std::max(-difference, 0));
      distance += std::abs(previous);
    }
    return distance;
  };
  int best = carried(differences);
  for (size_t exact = 0; exact < differences.size(); ++exact) {
    std::vector<int> rest(differences.begin(), differences.end());
    for (size_t index = 0; index < rest.size(); ++index) {
      rest[index] += index % 2 == exact % 2 ? -differences[exact] : differences[exact];
    }
    best = std::min(best, std::abs(differences[exact]) + carried(rest));
  }
  return best;
}

// The reader stops costing a character once it cannot win: below the limit the distance must still be exact.
TEST(CvxRecords, ADistanceBelowItsLimitIsExact) {
  std::mt19937 random(3);
  const auto between = [&](int low, int high) { return low + static_cast<int>(random() % (high - low + 1)); };
  for (int trial = 0; trial < 20000; ++trial) {
    std::vector<int> differences(between(2, records::kMaxElements));
    // Half the trials in quarter modules, where equal costs are common.
    const int step = trial % 2 == 0 ? 1 : records::kOne / 4;
    for (int& difference : differences)
      difference = step * between(-3 * records::kOne / step, 3 * records::kOne / step);
    const int full = FullEdgeDistance(differences);
    const int limit = between(1, 6 * records::kOne);
    const int bounded = records::CvxEdgeDistance(differences, limit);
    if (full < limit) {
      ASSERT_EQ(bounded, full) << trial;
    } else {
      ASSERT_GE(bounded, limit) << trial;
    }
  }
}

TEST(CvxRecords, StayInsideRandomLists) {
  CvxRig rig({{UpcFar, 1}, {UpcAOn, 1}, {Ean13On, 1}});
  std::mt19937 random(1);
  const auto below = [&](int limit) { return static_cast<int>(random() % limit); };
  for (int count = 0; count < 200; ++count) {
    CvxElementRecords line{{}, 12 + below(18)};
    for (int record = 0; record < count; ++record) {
      const int width = below(10) == 0 ? below(400) : below(80) - 2;
      line.records.push_back({width, (1 + below(7)) << CvxElementRecord::kShadeBits, below(20) - 2, below(100)});
    }
    EXPECT_FALSE(rig.Request(line));
  }
}

}  // namespace
}  // namespace kestro
