// The GS1 DataBar family through the engine's instance interface, on frames of the independent encoder's symbols.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "decoders/integrated/linear/engine_reads.h"
#include "decoders/integrated/linear/gs1/gtin.h"

namespace kestro {
namespace {

using testing_linear::EngineReads;
using testing_linear::kEveryTurn;

// Values that the tests expect in ResultSymbology. Both two-row omnidirectional forms, the plain
// stacked and the stacked omnidirectional one, come back under kStackedCode.
constexpr int32_t kOmniCode = 0x8008;
constexpr int32_t kStackedCode = 0x8010;
constexpr int32_t kLimitedCode = 0x8004;
constexpr int32_t kExpandedCode = 0x8001;
constexpr int32_t kExpandedStackedCode = 0x8002;

// Enable bits of the DataBar property: each turns one variant on.
constexpr int32_t kExpandedOn = 1;
// Set together with kExpandedOn in these tests; with kExpandedOn alone a stacked symbol of two
// pairs a row gives no read.
constexpr int32_t kExpandedStackedOn = 2;
constexpr int32_t kLimitedOn = 4;
constexpr int32_t kOmniOn = 8;
constexpr int32_t kOmniStackedOn = 16;

// Filled by the result callback, which captures nothing and so needs state outside the fixture.
// One entry is added per read and the fixture does not empty it, so a test that looks at it clears
// it before decoding.
std::vector<int32_t> linkKinds;

class DataBar : public EngineReads {
 protected:
  void SetUp() override {
    // The base set-up goes first, so that the callback set below is the later one and stays in
    // force.
    EngineReads::SetUp();
    // The reads, and beside them whether each says that a 2D component is linked.
    const PropertyValue::Callback read = [](int32_t handle, int32_t) {
      testing_linear::Read r;
      // A property that cannot be fetched becomes -1, which matches no expected code or modifier,
      // so the test fails instead of passing on a default.
      r.code = IntgGetNumber(handle, Id::ResultSymbology).value_or(-1);
      r.modifier = IntgGetNumber(handle, Id::ResultModifier).value_or(-1);
      std::array<uint8_t, 256> data{};
      PropertyValue out{std::span<uint8_t>(data)};
      if (IntgGetProperty(handle, Id::ResultData, out)) r.data = std::string(AsText(out.Bytes()));
      testing_linear::Reads().push_back(r);
      // A link kind that cannot be fetched counts as 0, the same as no link, so the check for a
      // linked component fails on it too.
      linkKinds.push_back(IntgGetNumber(handle, Id::ResultLinkKind).value_or(0));
      return 1;
    };
    Set(Id::ResultCallback, PropertyValue(read));
  }
  // The value replaces the whole mask: variants left out are turned off, not kept from an earlier
  // call.
  void Enable(int32_t variants) { Set(Id::DataBarEnable, variants); }
};

TEST_F(DataBar, ReadsOmnidirectionalAtAnyTurn) {
  Enable(kOmniOn);
  const Artwork artwork = Encode({.symbology = BARCODE_DBAR_OMN, .data = "0950110153000", .height = 33});
  // The encoder gets 13 digits; the read adds the identifier 01 in front and the check digit
  // behind. For 0950110153000 the digits weighted 3, 1, 3, ... sum to 47, and 3 more makes 50,
  // hence the closing 3.
  ExpectEverywhere(artwork, kEveryTurn, kOmniCode, '0', "0109501101530003");
}

TEST_F(DataBar, ReadsNothingOfASymbolThatTheFrameCuts) {
  Enable(kOmniOn | kLimitedOn | kExpandedOn);
  for (const int symbology : {BARCODE_DBAR_OMN, BARCODE_DBAR_LTD}) {
    const Artwork artwork = Encode({.symbology = symbology, .data = "0950110153000", .height = 30});
    // Omnidirectional is 96 modules wide, 288 pixels at this size, so a centre 30 pixels from a
    // side puts about 114 pixels outside the frame.
    for (const int x : {30, kFrameWidth - 30}) {
      Image frame = Photograph(artwork, {.moduleSize = 3, .centre = {x, kFrameHeight / 2}});
      EXPECT_TRUE(Decode(frame).empty()) << symbology << " at " << x;
    }
  }
}

TEST_F(DataBar, ReadsBothStackedOmnidirectionalForms) {
  Enable(kOmniOn | kOmniStackedOn);
  for (const int symbology : {BARCODE_DBAR_STK, BARCODE_DBAR_OMNSTK}) {
    const Artwork artwork = Encode({.symbology = symbology, .data = "0950110153000"});
    ExpectEverywhere(artwork, {{2, 0}, {2, 180}, {3, 0}}, kStackedCode, '0', "0109501101530003");
  }
}

TEST_F(DataBar, ReadsLimitedWithEitherFirstCheckElement) {
  Enable(kLimitedOn);
  ExpectEverywhere(Encode({.symbology = BARCODE_DBAR_LTD, .data = "0950110153000", .height = 20}),
                   {{2, 0}, {2, 180}, {2, 90}, {3, 0}}, kLimitedCode, '0', "0109501101530003");
  // A check value of 80 or more opens the check character with two modules: the left part is a module wider.
  for (int n = 1; n < 200; ++n) {
    // Stepping n changes the check value while the number keeps its 13 digits: n = 1 gives
    // 1000000007919.
    const std::string data = std::to_string(1000000000000LL + 7919LL * n).substr(0, 13);
    const ModuleRows rows = EncodeModules({.symbology = BARCODE_DBAR_LTD, .data = data});
    constexpr size_t kCheckStart = 2 + 26;  // the guard and the left character; the check opens with a space
    // True is a dark module. The number is of use only if modules 28 and 29 are both light, which
    // makes the opening space two modules wide.
    if (rows.front()[kCheckStart] || rows.front()[kCheckStart + 1]) continue;
    const std::string item = data + static_cast<char>(IntgGtinCheckDigit(AsBytes(std::string_view(data))));
    ExpectEverywhere(Encode({.symbology = BARCODE_DBAR_LTD, .data = data, .height = 20}), {{2, 0}, {3, 180}},
                     kLimitedCode, '0', "01" + item);
    // One such number is enough. Running out of numbers reaches the failure below, so the test
    // cannot pass with this case untried.
    return;
  }
  FAIL() << "no number with a wide check element";
}

TEST_F(DataBar, SayWhenAComponentIsLinked) {
  Enable(kOmniOn | kLimitedOn | kExpandedOn);
  struct Case {
    int symbology;
    // The linear part's data, which is all that the read is expected to hold; the [21]A1 of the 2D
    // component is not in it.
    const char* primary;
    int32_t code;
    const char* text;
  };
  const Case cases[] = {
      {BARCODE_DBAR_OMN_CC, "0950110153000", kOmniCode, "0109501101530003"},
      {BARCODE_DBAR_LTD_CC, "0950110153000", kLimitedCode, "0109501101530003"},
      {BARCODE_DBAR_EXP_CC, "[01]09501101530003", kExpandedCode, "0109501101530003"},
  };
  for (const Case& c : cases) {
    const Artwork artwork =
        Encode({.symbology = c.symbology, .data = "[21]A1", .option1 = 1, .primary = c.primary, .inputMode = GS1_MODE});
    Image frame = Photograph(artwork, {.moduleSize = 2, .blur = 0.7});
    // Entry 0 must belong to this decode and not to the case before.
    linkKinds.clear();
    const auto got = Decode(frame);
    ASSERT_EQ(got.size(), 1U) << c.text;
    EXPECT_EQ(got[0].code, c.code);
    EXPECT_EQ(got[0].data, c.text);
    EXPECT_NE(linkKinds.at(0), 0) << c.text;
  }
}

TEST_F(DataBar, ReadsExpandedAtAnyTurn) {
  Enable(kExpandedOn);
  const Artwork artwork = Encode({.symbology = BARCODE_DBAR_EXP,
                                  .data = "[01]98898765432106[3202]012345[15]991231",
                                  .inputMode = GS1_MODE,
                                  .height = 34});
  // The three elements follow each other without a separator because 01, 3202 and 15 have fixed
  // lengths: 2 + 14, 4 + 6 and 2 + 6 make 34 characters.
  ExpectEverywhere(artwork, kEveryTurn, kExpandedCode, '0', "0198898765432106320201234515991231");
}

TEST_F(DataBar, ReadsExpandedStackedOfOneToThreePairsARow) {
  Enable(kExpandedOn | kExpandedStackedOn);
  // This data takes eight symbol characters, check character included, so four pairs: four rows at
  // one pair a row, two rows at two, and a row of three above a row of one at three.
  for (const int columns : {1, 2, 3}) {
    const Artwork artwork = Encode({.symbology = BARCODE_DBAR_EXPSTK,
                                    .data = "[01]98898765432106[3202]012345[15]991231",
                                    .option2 = columns,
                                    .inputMode = GS1_MODE});
    ExpectEverywhere(artwork, {{2, 0}, {2, 180}, {3, 0}}, kExpandedStackedCode, '0',
                     "0198898765432106320201234515991231");
  }
  // Without Expanded Stacked no second row is searched.
  Enable(kExpandedOn);
  Image frame = Photograph(Encode({.symbology = BARCODE_DBAR_EXPSTK,
                                   .data = "[01]98898765432106[3202]012345[15]991231",
                                   .option2 = 2,
                                   .inputMode = GS1_MODE}),
                           {.moduleSize = 2});
  EXPECT_TRUE(Decode(frame).empty());
}

// As a screen or a file shows them: whole pixels a module, no blur, at the four right angles. Both stacked forms
// hold their rows apart by three separator rows of one module.
TEST_F(DataBar, SharpStackedSymbolsReadAtEveryModuleSizeAndTurn) {
  // All four variants are on, so each symbol must come back under its own code while the others
  // are enabled too.
  Enable(kOmniOn | kOmniStackedOn | kExpandedOn | kExpandedStackedOn);
  struct Case {
    ZintSymbol symbol;
    int32_t code;
    std::string text;
  };
  const Case cases[] = {
      {{.symbology = BARCODE_DBAR_OMNSTK, .data = "0950110153000"}, kStackedCode, "0109501101530003"},
      {{.symbology = BARCODE_DBAR_EXPSTK,
        .data = "[01]98898765432106[3202]012345[15]991231",
        .option2 = 2,
        .inputMode = GS1_MODE},
       kExpandedStackedCode,
       "0198898765432106320201234515991231"},
  };
  constexpr int kRowModules = 34, kRowEvery = 4;
  for (const Case& c : cases) {
    const ModuleRows encoded = EncodeModules(c.symbol);
    // Data rows stand at every fourth index with three separators between them, so two data rows
    // make 5 encoded rows and 5 % 4 is 1. Another layout would have the wrong rows stretched
    // below.
    ASSERT_EQ(encoded.size() % kRowEvery, 1U) << c.text;
    ModuleRows modules;
    // Each data row is repeated 34 times and each separator kept at one module; two data rows thus
    // give 34 + 3 + 34 = 71 modules of height.
    for (size_t r = 0; r < encoded.size(); ++r)
      modules.insert(modules.end(), r % kRowEvery == 0 ? kRowModules : 1, encoded[r]);
    for (const int moduleSize : {2, 3, 4}) {
      for (int turns = 0; turns < 4; ++turns) {
        Image frame = SharpFrame(modules, {.moduleSize = moduleSize, .quarterTurns = turns});
        const auto got = Decode(frame);
        // The size is tested first, so got[0] is not touched when nothing was read. A failure does
        // not end the loops, and one run names each failing size and turn.
        EXPECT_TRUE(got.size() == 1 && got[0].code == c.code && got[0].data == c.text)
            << c.text << ", " << moduleSize << " px a module, " << turns << " quarter turns: " << got.size()
            << " reads";
      }
    }
  }
}

}  // namespace
}  // namespace kestro
