// The data codewords as text, for hand-written codeword lists and each ECI transmission setting.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/stacked/pdf417/interpret.h"

namespace kestro {
namespace {

struct Case {
  std::vector<int32_t> codewords;
  int32_t eci;  // the ECI transmission setting
  std::string text;
  int status = 0;  // a negative result expected instead
};

// The engine settings are shared and the ECI value is not put back, so it lasts until something
// writes it again. The output is sized from the codeword count before either entry point runs.
std::string Interpret(const Case& c, bool range, IntgPdfInterpretation& got) {
  IntgEngineSettings()[IntgSetting::EciTransmission] = c.eci;
  std::vector<uint8_t> out(static_cast<size_t>(IntgPdfTextRoom(static_cast<int>(c.codewords.size()))));
  if (range) {
    got = IntgInterpretPdfCodewordRange(c.codewords, out);
  } else {
    // A block opens with a length codeword that counts itself: {1, 30} goes in as {3, 1, 30}. The
    // range entry takes the bare list instead.
    std::vector<int32_t> block{static_cast<int32_t>(c.codewords.size()) + 1};
    block.insert(block.end(), c.codewords.begin(), c.codewords.end());
    got = IntgInterpretPdfDataBlock(block, out);
  }
  // A negative length is a status and must not be used as an offset into the output. The text then
  // stays empty and the caller finds the status in got.
  return got.length < 0 ? std::string() : std::string(out.begin(), out.begin() + got.length);
}

// Text codewords hold two values as 30 * high + low, so 1 is A, B and 30 is B, A. In the
// lower-case ECI row 810 = 27 * 30 + 0 latches and gives a, 32 gives bc and 94 gives de. The 924
// row turns five base-900 codewords into six bytes; two codewords after 924 are too few and fail.
TEST(Interpreter, SpellsTheCompactionsAsTheStandardSays) {
  const Case cases[] = {
      {{1, 30}, 0, "ABBA"},
      {{27 * 30 + 0}, 0, "a"},
      {{29 * 30 + 10, 1}, 0, "!AB"},                // a shift to punctuation, then alpha again
      {{902, 1, 624}, 0, "524"},                    // 900 + 624 = 1524, the leading 1 dropped
      {{901, 72, 101, 108, 108, 111}, 0, "Hello"},  // five left over: a byte each
      {{924, 0, 0, 0, 0, 65}, 0, std::string("\0\0\0\0\0A", 6)},
      {{901, 92}, 0, "\\\\"},
      {{901, 92}, 1, "\\\\"},
      {{901, 92}, 2, "\\"},
      {{927, 3, 1}, 1, "\\000003AB"},
      {{927, 3, 1}, 0, "AB"},
      {{810, 32, 927, 3, 94}, 0, "abcde"},  // an ECI does not end the lower-case latch
      {{913, 200, 1}, 0, std::string("\xC8") + "AB"},
      {{928, 111, 100}, 0, "\\928\\111\\100"},
      {{924, 1, 2}, 0, "", kIntgPdfByteFailed},
      {{901, 300}, 0, "", kIntgPdfByteFailed},
      {{901, 913, 65}, 0, "", kIntgPdfShiftInBytes},
      {{925}, 1, "", kIntgPdfBadEciUser},
  };
  for (const Case& c : cases) {
    IntgPdfInterpretation got;
    const std::string text = Interpret(c, false, got);
    if (c.status != 0) {
      EXPECT_EQ(got.length, c.status) << c.codewords.size() << " codewords, first " << c.codewords[0];
    } else {
      EXPECT_EQ(text, c.text) << "first codeword " << c.codewords[0] << ", ECI setting " << c.eci;
    }
  }
}

TEST(Interpreter, WrapsEnvelopesAndFlagsReaderInitialisationAndMacroBlocks) {
  IntgPdfInterpretation got;
  EXPECT_EQ(Interpret({{916, 1, 624}, 0, ""}, true, got), std::string("[)>\x1E"
                                                                      "05\x1D"
                                                                      "524\x1E\x04"));
  EXPECT_EQ(Interpret({{917, 0}, 0, ""}, true, got), std::string("[)>\x1E"
                                                                 "06\x1D"
                                                                 "00\x1E\x04"));
  EXPECT_EQ(Interpret({{921, 1}, 0, ""}, false, got), "AB");
  EXPECT_TRUE(got.readerInit);
  // The macro codeword need not come first: 928 is noticed here after a text codeword has already
  // been read.
  Interpret({{1, 928, 111, 100}, 0, ""}, false, got);
  EXPECT_TRUE(got.macro);
  // In a range, a function that the ECI escapes carry is written as one and ends nothing.
  EXPECT_EQ(Interpret({{903, 1}, 1, ""}, true, got), "\\C903C\\C001C");
}

TEST(Interpreter, PlainBytesOfACompositeSkipTheFirstCodewordAndPassFunctionsOver) {
  // Set explicitly because the helper above leaves its last ECI value in the shared settings. At 0
  // the helper's path doubles a backslash, whereas this entry point writes a single one.
  IntgEngineSettings()[IntgSetting::EciTransmission] = 0;
  std::array<uint8_t, 64> out{};
  const std::vector<int32_t> skipped924{920, 924, 1, 2, 3, 901, 92};
  auto got = IntgPdf417Interpret(skipped924, out);
  EXPECT_EQ(std::string(out.begin(), out.begin() + got.length), "\\");
  // The leading 920 is skipped. A lone 1 before 927 adds no digits, and 1, 624 then gives 1524
  // without its leading 1.
  const std::vector<int32_t> numeric{920, 902, 1, 927, 902, 1, 624};
  got = IntgPdf417Interpret(numeric, out);
  EXPECT_EQ(std::string(out.begin(), out.begin() + got.length), "524");
}

}  // namespace
}  // namespace kestro
