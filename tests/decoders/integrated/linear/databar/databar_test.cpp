// The GS1 DataBar family through the engine's instance interface, on frames of the independent encoder's symbols.
#include <gtest/gtest.h>

#include <string>

#include "decoders/integrated/linear/engine_reads.h"

namespace kestro {
namespace {

using testing_linear::EngineReads;
using testing_linear::kEveryTurn;

constexpr int32_t kOmniCode = 0x8008;
constexpr int32_t kStackedCode = 0x8010;
constexpr int32_t kLimitedCode = 0x8004;
constexpr int32_t kExpandedCode = 0x8001;
constexpr int32_t kExpandedStackedCode = 0x8002;

// Enable bits of the DataBar property: each turns one variant on.
constexpr int32_t kExpandedOn = 1;
constexpr int32_t kExpandedStackedOn = 2;
constexpr int32_t kLimitedOn = 4;
constexpr int32_t kOmniOn = 8;
constexpr int32_t kOmniStackedOn = 16;

class DataBar : public EngineReads {
 protected:
  void Enable(int32_t variants) { Set(Id::DataBarEnable, variants); }
};

TEST_F(DataBar, ReadsOmnidirectionalAtAnyTurn) {
  Enable(kOmniOn);
  const Artwork artwork = Encode({.symbology = BARCODE_DBAR_OMN, .data = "0950110153000", .height = 33});
  ExpectEverywhere(artwork, kEveryTurn, kOmniCode, '0', "0109501101530003");
}

TEST_F(DataBar, ReadsExpandedAtAnyTurn) {
  Enable(kExpandedOn);
  const Artwork artwork = Encode({.symbology = BARCODE_DBAR_EXP,
                                  .data = "[01]98898765432106[3202]012345[15]991231",
                                  .inputMode = GS1_MODE,
                                  .height = 34});
  ExpectEverywhere(artwork, kEveryTurn, kExpandedCode, '0', "0198898765432106320201234515991231");
}

TEST_F(DataBar, ReadsExpandedStackedOfOneToThreePairsARow) {
  Enable(kExpandedOn | kExpandedStackedOn);
  for (const int columns : {1, 2, 3}) {
    const Artwork artwork = Encode({.symbology = BARCODE_DBAR_EXPSTK,
                                    .data = "[01]98898765432106[3202]012345[15]991231",
                                    .option2 = columns,
                                    .inputMode = GS1_MODE});
    ExpectEverywhere(artwork, {{2, 0}, {2, 180}, {3, 0}}, kExpandedStackedCode, '0',
                     "0198898765432106320201234515991231");
  }
}

}  // namespace
}  // namespace kestro
