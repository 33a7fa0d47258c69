// Every symbology from a centred frame to the host, as docs/symbologies.md promises.
#include <string>

#include "support/scanner_fixture.h"

namespace kestro {
namespace {

// Encodes symbols with zint, photographs them, scans the frames and compares what the host
// receives with the text promised. Each row gives the symbol, the expected text without its
// closing carriage return, a setting to send first and the module size. Expect boots the scanner
// once for its whole list, so settings add up from row to row and the order of the rows matters.
struct Promise {
  ZintSymbol symbol;
  std::string data;
  std::string setting = "";
  double moduleSize = 3;
};

// GS1_MODE makes zint take the bracketed numbers as application identifiers. The primary text is
// the linear part of a composite symbol, with data as its 2D part; other symbols leave it empty.
ZintSymbol Gs1(int symbology, std::string data, std::string primary = "") {
  return {.symbology = symbology, .data = std::move(data), .primary = std::move(primary), .inputMode = GS1_MODE};
}

class Symbologies : public ScannerTest {
 protected:
  void Expect(std::initializer_list<Promise> promises) {
    Boot({"IF 1"});
    for (const auto& [symbol, data, setting, moduleSize] : promises) {
      SCOPED_TRACE("zint's symbology " + std::to_string(symbol.symbology));
      const Image frame = Photograph(Encode(symbol), {.moduleSize = moduleSize, .angle = 8});
      // The setting has to be in force before the scan. A row without one runs under whatever the
      // rows before it have set.
      if (!setting.empty()) {
        ASSERT_TRUE(bench.Set(setting));
      }
      // A failed assertion leaves Expect at once, so the rows after it are not tried.
      ASSERT_TRUE(Scan(frame));
      EXPECT_EQ(Receive(), data + "\r");
    }
  }
};

// Several rows expect more than was encoded: UPC-A 03600029145 arrives with its check digit 2, and
// DataBar 0950110153000 with 01 in front and the check digit 3 behind. In the GS1-128 row \035 is
// the group separator, which ends field 10 before field 21 begins.
TEST_F(Symbologies, AreReadWithFactorySettings) {
  Expect({
      {{BARCODE_UPCA, "03600029145"}, "036000291452"},
      {{BARCODE_UPCE, "0123456"}, "01234565"},
      {{BARCODE_EANX, "590123412345"}, "5901234123457"},
      {{BARCODE_EANX, "9638507"}, "96385074"},
      {{BARCODE_CODE128, "Test-123"}, "Test-123"},
      {Gs1(BARCODE_GS1_128, "[10]AB1[21]7"),
       "10AB1\035"
       "217"},
      {{BARCODE_EXCODE39, "Abc"}, "Abc"},
      {{BARCODE_CODE93, "Code 93"}, "Code 93"},
      {{BARCODE_C25INTER, "123456"}, "123456"},
      {{BARCODE_CODABAR, "A12345B"}, "A12345B"},
      {{BARCODE_DBAR_OMN, "0950110153000"}, "0109501101530003"},
      {{BARCODE_DBAR_OMNSTK, "0950110153001"}, "0109501101530010"},
      {{BARCODE_PDF417, "PDF417 by default"}, "PDF417 by default"},
      {{BARCODE_QRCODE, "QR Code"}, "QR Code", "", 6},
      {{BARCODE_MICROQR, "12345"}, "12345", "", 6},
      {{BARCODE_DATAMATRIX, "Data Matrix"}, "Data Matrix", "", 6},
  });
}

// The add-on +12 follows the EAN-13 check digit: 5901234123457, then 12. Code 11 sends its check
// digit 5, while MSI is encoded with one that the host does not get. The Plessey row has no
// setting of its own and relies on MPON 1 from the row before.
TEST_F(Symbologies, LinearOnesAreReadOnceSwitchedOn) {
  Expect({
      {{BARCODE_UPCE, "1123456"}, "11234562", "U1ON 1"},
      {{BARCODE_EANX, "590123412345+12"}, "590123412345712", "E3C2 1"},
      {{BARCODE_CODE32, "01234567"}, "012345676", "32ON 1"},
      {{BARCODE_DBAR_LTD, "0950110153000"}, "0109501101530003", "RSSLON 1"},
      {Gs1(BARCODE_DBAR_EXP, "[10]AB1[21]7"),
       "10AB1\035"
       "217",
       "RSSEON 1"},
      {{BARCODE_C25IND, "123456"}, "123456", "D25ON 1"},
      {{BARCODE_C25IATA, "234567"}, "234567", "A5ON 1"},
      {{BARCODE_C25STANDARD, "345678"}, "345678", "M5ON 1"},
      {{.symbology = BARCODE_CODE11, .data = "123-45", .option2 = 1}, "123-455", "11ON 1"},
      {{.symbology = BARCODE_MSI_PLESSEY, .data = "1234567", .option2 = 1}, "1234567", "MPON 1"},
      {{BARCODE_PLESSEY, "12345"}, "12345", "", 2.5},
      {{BARCODE_TELEPEN, "Tele"}, "Tele", "TPON 1"},
  });
}

TEST_F(Symbologies, StackedAndMatrixOnesAreReadOnceSwitchedOn) {
  // The linear part comes first, 01 with 09501101530003, then the 2D part: 17 with 251210 and 10
  // with AB12.
  const std::string both = "01095011015300031725121010AB12";
  Expect({
      {{BARCODE_CODABLOCKF, "Codablock F rows"}, "Codablock F rows", "CFON 1"},
      {{.symbology = BARCODE_MICROPDF417, .data = "MicroPDF417", .option2 = 2}, "MicroPDF417", "MIPFON 1", 4},
      {{BARCODE_AZTEC, "Aztec Code"}, "Aztec Code", "AZON 1", 6},
      {{BARCODE_MAXICODE, "MaxiCode"}, "MaxiCode", "MXON 1", 7},
      {{BARCODE_GRIDMATRIX, "GRID MATRIX"}, "GRID MATRIX", "GMON 1", 6},
      {Gs1(BARCODE_DBAR_OMN_CC, "[17]251210[10]AB12", "0950110153000"), both, "CCRSS 1"},
      {Gs1(BARCODE_GS1_128_CC, "[17]251210[10]AB12", "[01]09501101530003"), both, "CC128 1"},
  });
}

TEST_F(Symbologies, ASymbolInACornerIsReadOnlyWithoutTheAimWindow) {
  Boot({"IF 1"});
  const Image frame = Photograph(Encode({BARCODE_CODE128, "Corner"}), {.moduleSize = 2, .centre = {140, 80}});
  // The same frame is used before and after DECWIN 0, so only that setting can account for the
  // read.
  EXPECT_TRUE(StaysUnread(frame, 60));
  ASSERT_TRUE(bench.Set("DECWIN 0"));
  ASSERT_TRUE(Scan(frame));
  EXPECT_EQ(Receive(), "Corner\r");
}

}  // namespace
}  // namespace kestro
