// More output settings that a user reaches only by asking for them, each through the whole firmware: what the
// setting changes shows in the text, or the keys, that the host receives for a read.
#include <gmock/gmock.h>

#include "support/scanner_fixture.h"

namespace kestro {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class ReachOutputMore : public ScannerTest {
 protected:
  std::string Read(const ZintSymbol& symbol) {
    EXPECT_TRUE(Scan(symbol, {.moduleSize = 2.5})) << symbol.data;
    return Receive();
  }
};

// Control bytes in the data reach a keyboard host as keys: Ctrl with a letter when asked for, and the GS of GS1 data
// as the special key that its setting names.
TEST_F(ReachOutputMore, ControlBytesArriveAsTheKeysTheirSettingNames) {
  const ZintSymbol controls{BARCODE_CODE128,
                            "A\x01"
                            "B\tC\x1A"
                            "D\x1B"};
  Boot({"KBDCSN 1"});
  EXPECT_EQ(Read(controls),  // Ctrl+A, Tab, Ctrl+Z, and ESC, which has no letter, as Alt+0027
            "A\x01"
            "B\tC\x1A"
            "D\x1B\n");

  const ZintSymbol gs1{.symbology = BARCODE_DATAMATRIX, .data = "[10]AB1[21]7", .inputMode = GS1_MODE};
  // Profile byte 477: bit 4 types GS as F8, bit 5 as Ctrl+].
  ASSERT_TRUE(bench.Set("KBDCSN 0;RAWCMD 147714"));
  ForgetHistory();
  EXPECT_EQ(Read(gs1), "10AB1217\n");
  EXPECT_THAT(Journal(), HasSubstr("key F8"));
  ASSERT_TRUE(bench.Set("RAWCMD 147704;RAWCMD 147715"));
  ForgetHistory();
  EXPECT_EQ(Read(gs1),
            "10AB1\x1D"
            "217\n");
  EXPECT_THAT(Journal(), Not(HasSubstr("key F8")));
}

// Key names: a label that names a key arrives as that key alone, and an item label as its item number.
TEST_F(ReachOutputMore, KeyNamesArriveAsTheirKeys) {
  Boot({"IF 1", "RAWCMD 124715"});  // profile byte 247 bit 5
  EXPECT_EQ(Read({BARCODE_CODE128, "ENTER"}), "\r");
  EXPECT_EQ(Read({BARCODE_CODE128, "12345-678-90"}), "1234567890\r");
}

}  // namespace
}  // namespace kestro
