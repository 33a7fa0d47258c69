#include <gtest/gtest.h>

#include "bench.h"
#include "decoders/qvo/linear/symbologies/plessey.h"
#include "decoders/qvo/linear/symbologies/telepen.h"
#include "support/frames.h"

namespace kestro::qvo {
namespace {

struct Frame {
  int symbology;
  std::string data;
  int option2 = 0;
};

// Reads one zint frame with the group's first store byte set; empty when the acceptance check refused it.
std::string ReadFrame(LinearBench& bench, uint8_t group, uint8_t byte0, const Frame& f, double angle) {
  bench.SetByte(group, 0, byte0);
  bench.Restart();
  bench.Show(Photograph(Encode({.symbology = f.symbology, .data = f.data, .option2 = f.option2}),
                        {.moduleSize = 2.5, .angle = angle}));
  bench.ScanRows();
  return bench.engine.result.aimCode == 0 ? "" : bench.Text() + bench.Aim();
}

TEST(QvoSmallCodes, ReadZintFramesInBothDirections) {
  struct Case {
    uint8_t group, byte0;
    Frame frame;
    std::string expected;
  };
  const Case kCases[] = {
      // Code 11: one check character (5), two (5 and K = 9), sent or dropped.
      {'J', 0x0B, {BARCODE_CODE11, "123-45", 1}, "123-455]H0"},
      {'J', 0x0D, {BARCODE_CODE11, "123-45", 0}, "123-4552]H1"},
      {'J', 0x05, {BARCODE_CODE11, "123-45", 0}, "123-45]H3"},
      // MSI: one modulo-10 check digit, or two.
      {'F', 0x8B, {BARCODE_MSI_PLESSEY, "1234567", 1}, "12345674]M0"},
      {'F', 0x83, {BARCODE_MSI_PLESSEY, "1234567", 1}, "1234567]M1"},
      {'F', 0x8D, {BARCODE_MSI_PLESSEY, "1234567", 2}, "123456741]X0"},
      // Its check digit is 0: read from the stop, three zeros come first, whose uniform bars and spaces set no limits.
      {'F', 0x8B, {BARCODE_MSI_PLESSEY, "100900", 1}, "1009000]M0"},
      // Plessey: two hexadecimal check characters, sent or dropped.
      {'G', 0x03, {BARCODE_PLESSEY, "12AB5F"}, "12AB5F51]P0"},
      {'G', 0x01, {BARCODE_PLESSEY, "12AB5F"}, "12AB5F]X0"},
      // Telepen, and its numeric form: 27 is the character 54, 3X the character 20.
      {'I', 0x01, {BARCODE_TELEPEN, "Ab3 z_~"}, "Ab3 z_~]B0"},
      {'I', 0x01, {BARCODE_TELEPEN, "DTN67C"}, "DTN67C]B0"},  // its check character is 'f'
      {'I', 0x03, {BARCODE_TELEPEN_NUM, "12273X"}, "12273X]B1"},
  };
  for (const Case& c : kCases) {
    for (const double angle : {0.0, 180.0}) {
      LinearBench bench;
      EXPECT_EQ(ReadFrame(bench, c.group, c.byte0, c.frame, angle), c.expected) << c.frame.data << " at " << angle;
    }
  }
}

// A symbol whose check character does not hold gives nothing.
TEST(QvoSmallCodes, DamagedCheckCharactersRejectTheRead) {
  struct Case {
    uint8_t group, byte0;
    int symbology;
    std::string good, bad;  // the symbol's text as zint writes it, then with its check character changed
    int option2;
  };
  // zint adds no check character where option 2 asks for none: the test writes it, once right and once wrong.
  const Case kCases[] = {
      {'J', 0x0B, BARCODE_CODE11, "123-455", "123-456", 2},
      {'F', 0x8B, BARCODE_MSI_PLESSEY, "12345674", "12345675", 0},
  };
  for (const Case& c : kCases) {
    LinearBench good, bad;
    EXPECT_NE(ReadFrame(good, c.group, c.byte0, {c.symbology, c.good, c.option2}, 0), "") << c.good;
    EXPECT_EQ(ReadFrame(bad, c.group, c.byte0, {c.symbology, c.bad, c.option2}, 0), "") << c.bad;
  }
  // zint always adds Plessey's check characters: 51 are those of 12AB5F.
  const auto plessey = [](std::string_view text) {
    return QvoPlesseyCheckOk(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  };
  EXPECT_TRUE(plessey("12AB5F51"));
  EXPECT_FALSE(plessey("12AB5F50"));
  EXPECT_FALSE(plessey("12AB5E51"));
}

// Numeric Telepen doubles the text; a text that no longer fits the character buffer is refused, not written past it.
TEST(QvoSmallCodes, NumericTelepenTooLongIsRefused) {
  for (const auto& [characters, accepted] : {std::pair{70, true}, std::pair{71, false}}) {
    LinearBench bench;
    bench.SetByte('I', 0, 0x03);
    bench.Restart();
    QvoLinearContext& linear = QvoLinear(bench.engine);
    std::fill(linear.chars.begin(), linear.chars.end(), 0xEE);
    std::vector<uint8_t> text(size_t(characters + 3), 27 + 42);  // start, "42" ..., check, stop
    std::copy(text.begin(), text.end(), linear.chars.begin());
    QvoSymbolResult& result = bench.engine.result;
    result.data = linear.chars.data();
    result.dataLength = uint16_t(text.size());
    EXPECT_EQ(QvoTelepenAccept(bench.engine, result) != 0, accepted) << characters;
    if (accepted) {
      EXPECT_EQ(result.dataLength, 2 * characters);
    }
    EXPECT_EQ(linear.chars.back(), 0xEE);
  }
}

// Each end of a Telepen symbol read alone, without the line read the other way round: the start as printed, and the
// stop from its last bar, whose final space is lost in the quiet zone. 'f' and NUL differ only in their first element.
TEST(QvoSmallCodes, TelepenFromEitherEndOfItsWidths) {
  for (const std::string& data : {std::string("DTN67C"), std::string("a\0f", 3)}) {
    const ModuleRows rows = EncodeModules({.symbology = BARCODE_TELEPEN, .data = data});
    std::vector<int> runs;
    for (size_t i = 0; i < rows[0].size(); ++i) {
      if (i == 0 || rows[0][i] != rows[0][i - 1])
        runs.push_back(1);
      else
        ++runs.back();
    }
    if (runs.size() % 2 == 0) runs.pop_back();  // a final space belongs to the quiet zone
    for (const bool reversed : {false, true}) {
      std::vector<uint16_t> widths = Scaled(runs, 5, 15);
      if (reversed) std::reverse(widths.begin(), widths.end());
      LinearBench bench;
      bench.SetByte('I', 0, 0x01);
      bench.Restart();
      bench.DecodeWidths(widths, false);
      EXPECT_EQ(bench.engine.result.aimCode == 0 ? "" : bench.Text(), data) << reversed;
    }
  }
}

// Plessey's alternative stop, whose second bar is wide as well, is read from either end only when 'C' allows it;
// the usual stop still reads then. No encoder at hand prints it: zint's symbol with that bar widened.
TEST(QvoSmallCodes, PlesseyAlternativeStopOnRequest) {
  const ModuleRows rows = EncodeModules({.symbology = BARCODE_PLESSEY, .data = "12AB5F"});
  std::vector<int> runs;
  for (size_t i = 0; i < rows[0].size(); ++i) {
    if (i == 0 || rows[0][i] != rows[0][i - 1])
      runs.push_back(1);
    else
      ++runs.back();
  }
  if (runs.size() % 2 == 0) runs.pop_back();  // a final space belongs to the quiet zone
  std::vector<int> alternative = runs;
  const size_t secondStopBar = alternative.size() - 5;  // wide bar, wide space, narrow bar, wide space, this bar
  ASSERT_EQ(alternative[secondStopBar], 1);
  alternative[secondStopBar] = 3;
  constexpr uint8_t kAlternativeStop = 0x10;
  for (const auto& [symbolRuns, byte0, expected] :
       {std::tuple{runs, uint8_t(0x03 | kAlternativeStop), "12AB5F51"}, std::tuple{alternative, uint8_t(0x03), ""},
        std::tuple{alternative, uint8_t(0x03 | kAlternativeStop), "12AB5F51"}}) {
    for (const bool reversed : {false, true}) {
      std::vector<uint16_t> widths = Scaled(symbolRuns, 5, 15);
      if (reversed) std::reverse(widths.begin(), widths.end());
      LinearBench bench;
      bench.SetByte('G', 0, byte0);
      bench.Restart();
      bench.DecodeWidths(widths, false);
      EXPECT_EQ(bench.engine.result.aimCode == 0 ? "" : bench.Text(), expected) << int(byte0) << " " << reversed;
    }
  }
}

// Every module reads from either end of the line by itself: zint's widths, as they are and turned round, each
// through one line only (the engine's reading of the reversed line would hide a dead orientation).
TEST(QvoSmallCodes, EachModuleReadsBothEndsOfItsWidths) {
  struct Case {
    uint8_t group, byte0;
    int symbology;
    std::string data, expected;
    int option2 = 0;
  };
  const Case kCases[] = {
      {'A', 0x11, BARCODE_CODE93, "Ab-1%", "Ab-1%"},
      {'D', 0x01, BARCODE_C25INTER, "12345678", "12345678"},
      {'H', 0x81, BARCODE_C25IND, "1234567", "1234567"},
      {'H', 0x89, BARCODE_C25IATA, "1234567", "1234567"},
      {'E', 0x81, BARCODE_C25STANDARD, "1234567", "1234567"},
      {'E', 0x89, BARCODE_C25LOGIC, "1234567", "1234567"},
      {'J', 0x0B, BARCODE_CODE11, "123-45", "123-455", 1},
      {'F', 0x8B, BARCODE_MSI_PLESSEY, "1234567", "12345674", 1},
      {'G', 0x03, BARCODE_PLESSEY, "12AB5F", "12AB5F51"},
      {'I', 0x01, BARCODE_TELEPEN, "Ab3", "Ab3"},
  };
  for (const Case& c : kCases) {
    const ModuleRows rows = EncodeModules({.symbology = c.symbology, .data = c.data, .option2 = c.option2});
    std::vector<int> runs;
    for (size_t i = 0; i < rows[0].size(); ++i) {
      if (i == 0 || rows[0][i] != rows[0][i - 1])
        runs.push_back(1);
      else
        ++runs.back();
    }
    if (runs.size() % 2 == 0) runs.pop_back();  // a final space belongs to the quiet zone
    for (const bool reversed : {false, true}) {
      std::vector<uint16_t> widths = Scaled(runs, 5, 15);
      if (reversed) std::reverse(widths.begin(), widths.end());
      LinearBench bench;
      bench.SetByte(c.group, 0, c.byte0);
      bench.Restart();
      bench.DecodeWidths(widths, false);
      EXPECT_EQ(bench.engine.result.aimCode == 0 ? "" : bench.Text(), c.expected) << c.data << " " << reversed;
    }
  }
}

}  // namespace
}  // namespace kestro::qvo
