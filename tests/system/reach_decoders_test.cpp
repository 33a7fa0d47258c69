// Data modes of the matrix symbologies that a user meets only with symbols that use them, each read through the whole
// firmware: the host receives the message as it was encoded.
#include <gmock/gmock.h>

#include "support/scanner_fixture.h"

namespace kestro {
namespace {

struct Case {
  const char* name;
  std::string setting;  // that switches the symbology on
  ZintSymbol symbol;
  double moduleSize;
  std::string received;  // all that the host gets
};

class ReachDecoders : public ScannerTest, public testing::WithParamInterface<Case> {};

TEST_P(ReachDecoders, TheHostReceivesTheMessageAsEncoded) {
  const Case& c = GetParam();
  Boot({"IF 1", c.setting});
  ASSERT_TRUE(Scan(c.symbol, {.moduleSize = c.moduleSize, .angle = 6}));
  EXPECT_EQ(Receive(), c.received);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ReachDecoders,
    testing::Values(
        // Region 1, a double-byte and a four-byte character of GB 18030, sent as the symbol holds them.
        Case{"HanXinCharacterSets",
             "HXON 1",
             {.symbology = BARCODE_HANXIN,
              .data = "\xe6\xb1\x89\xe5\xad\x97\xe4\xb8\x82\xe3\x90\x80",
              .inputMode = UNICODE_MODE},
             4,
             "\xba\xba\xd7\xd6\x81\x40\x81\x39\xee\x39\r"},
        Case{"MaxiCodeStandardMode",
             "MXON 1",
             {.symbology = BARCODE_MAXICODE, .data = "Mode 4 data 123", .option1 = 4},
             7,
             "Mode 4 data 123\r"},
        Case{"MaxiCodeFullMode",
             "MXON 1",
             {.symbology = BARCODE_MAXICODE, .data = "Mode 5 data 123", .option1 = 5},
             7,
             "Mode 5 data 123\r"},
        Case{"MaxiCodeNumericShift",
             "MXON 1",
             {.symbology = BARCODE_MAXICODE, .data = "Numbers 1234567890123 end", .option1 = 4},
             7,
             "Numbers 1234567890123 end\r"},
        Case{"AztecShiftsAndLatches",
             "AZON 1",
             {BARCODE_AZTEC, "Aztec lower, MIXED @^ 12.34; p"},
             5,
             "Aztec lower, MIXED @^ 12.34; p\r"},
        Case{"DataMatrixText",
             "DMON 1",
             {BARCODE_DATAMATRIX, "lowercase text mode abcdefgh"},
             5,
             "lowercase text mode abcdefgh\r"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

ZintSymbol Part(int symbology, std::string data, int index, int count) {
  ZintSymbol symbol{symbology, std::move(data)};
  symbol.structuredAppend = {.index = index, .count = count, .id = ""};
  return symbol;
}

class ReachAppend : public ScannerTest {};

// The first part of a message is held, not sent; the host receives the whole message once the last part is read.
TEST_F(ReachAppend, PartsScannedInTurnReachTheHostAsOneMessage) {
  Boot({"IF 1", "MAPFON 1", "AZON 1", "AZAP 1"});
  for (const auto& [symbology, moduleSize] : {std::pair{BARCODE_PDF417, 2.0}, {BARCODE_AZTEC, 5.0}}) {
    const Shot shot{.moduleSize = moduleSize, .angle = 6};
    EXPECT_TRUE(StaysUnread(Photograph(Encode(Part(symbology, "Part one", 1, 2)), shot), 4)) << symbology;
    ASSERT_TRUE(Scan(Part(symbology, " and two", 2, 2), shot)) << symbology;
    EXPECT_EQ(Receive(), "Part one and two\r") << symbology;
  }
}

}  // namespace
}  // namespace kestro
