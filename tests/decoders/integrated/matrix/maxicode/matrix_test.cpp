// From module matrices of the independent encoder to the message, without a camera: every mode that an encoder
// makes, the structured carrier message, structured append, ECI, and a destroyed secondary message.
#include <gtest/gtest.h>

#include <string>

#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/matrix/maxicode/context.h"
#include "decoders/integrated/matrix/maxicode/maxicode.h"
#include "support/frames.h"

namespace kestro {
namespace {

constexpr int kConfidence = 100 << 1;  // above the dark bit of a binary sample

IntgMaxiCodeWork& Work() {
  static IntgMaxiCodeWork work;
  return work;
}

// The text reported, or "nothing" when the samples give no report.
std::string Read(const ModuleRows& rows) {
  IntgMaxiCodeWork& work = Work();
  work = {};
  work.binarySamples = true;
  for (int r = 0; r < kMcRows; ++r) {
    for (int c = 0; c < kMcColumns; ++c) {
      work.samples[static_cast<size_t>(r)][static_cast<size_t>(c)] = (rows[r][c] ? 1 : 0) | kConfidence;
    }
  }
  if (IntgMaxiCodeDecodeSamples(work) != IntgMcOutcome::Reported) return "nothing";
  return std::string(reinterpret_cast<const char*>(work.text.data()), static_cast<size_t>(work.length));
}

ModuleRows MaxiCode(int mode, const std::string& data, const std::string& primary = "", int eci = 0) {
  return EncodeModules({.symbology = BARCODE_MAXICODE, .data = data, .option1 = mode, .primary = primary, .eci = eci});
}

class MaxiCodeMatrix : public testing::Test {
 protected:
  void SetUp() override {
    IntgEngineSettings()[IntgSetting::MaxiCodeSecondaryMessage] = 1;
    IntgEngineSettings()[IntgSetting::EciTransmission] = 0;
  }
};

TEST_F(MaxiCodeMatrix, EveryModeGivesItsMessage) {
  struct Case {
    int mode;
    std::string primary;
    std::string data;
    std::string expected;
  };
  const Case cases[] = {
      {2, "152382802840001", "TEST",
       "]U1152382802\x1d"
       "840\x1d"
       "001\x1dTEST"},
      {2, "12345840001", "Short code",
       "]U112345\x1d"
       "840\x1d"
       "001\x1dShort code"},
      {3, "B1050056999", "Alpha postal code",
       "]U1B1050\x1d"
       "056\x1d"
       "999\x1d"
       "Alpha postal code"},
      {4, "", "Mode 4: lower, UPPER, 0123456789 and punctuation!",
       "]U0Mode 4: lower, UPPER, 0123456789 and punctuation!"},
      {5, "", "Enhanced error correction", "]U0Enhanced error correction"},
      {6, "", "Reader programming", "]U6Reader programming"},
      {4, "", "\xe0\xe9\xf1 set D and \x01\x02 set E", "]U0\xe0\xe9\xf1 set D and \x01\x02 set E"},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(MaxiCode(c.mode, c.data, c.primary)), c.expected) << c.data;
}

TEST_F(MaxiCodeMatrix, AMessageHeaderKeepsItsPlaceBeforeTheCarrierMessage) {
  const std::string header =
      "[)>\x1e"
      "01\x1d"
      "96";
  EXPECT_EQ(Read(MaxiCode(2, header + "1Z12345", "152382802840001")), "]U1" + header +
                                                                          "152382802\x1d"
                                                                          "840\x1d"
                                                                          "001\x1d"
                                                                          "1Z12345");
}

TEST_F(MaxiCodeMatrix, StructuredAppendAndEciAreNotData) {
  ZintSymbol appended{.symbology = BARCODE_MAXICODE, .data = "Part two", .option1 = 4};
  appended.structuredAppend = {2, 3, ""};
  EXPECT_EQ(Read(EncodeModules(appended)), "]U0Part two");
  EXPECT_EQ(Read(MaxiCode(4, "ECI", "", 7)), "]U0\\000007ECI");
  IntgEngineSettings()[IntgSetting::EciTransmission] = 2;
  EXPECT_EQ(Read(MaxiCode(4, "ECI", "", 7)), "]U0ECI");
  IntgEngineSettings()[IntgSetting::EciTransmission] = 1;
  EXPECT_EQ(Read(MaxiCode(4, "ECI", "", 7)), "]U2\\000007ECI");
  // With a carrier message the modifier tells of the ECI only when its escape is written.
  IntgEngineSettings()[IntgSetting::EciTransmission] = 0;
  EXPECT_EQ(Read(MaxiCode(2, "ECI", "152382802840001", 7)),
            "]U3152382802\x1d"
            "840\x1d"
            "001\x1d"
            "\\000007ECI");
  IntgEngineSettings()[IntgSetting::EciTransmission] = 2;
  EXPECT_EQ(Read(MaxiCode(2, "ECI", "152382802840001", 7)),
            "]U1152382802\x1d"
            "840\x1d"
            "001\x1d"
            "ECI");
}

TEST_F(MaxiCodeMatrix, ADestroyedSecondaryMessageGivesNothing) {
  ModuleRows rows = MaxiCode(4, "A message whose secondary part is painted over");
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < kMcColumns; ++c) rows[r][c] = (r + c) % 3 == 0;
  }
  EXPECT_EQ(Read(rows), "nothing");
  // The primary message alone is kept for the modes that have a carrier message, under the setting that asks for it.
  IntgEngineSettings()[IntgSetting::MaxiCodeSecondaryMessage] = 0;
  EXPECT_EQ(Read(MaxiCode(2, "TEST", "152382802840001")),
            "]U1152382802\x1d"
            "840\x1d"
            "001\x1d");
  EXPECT_EQ(Read(MaxiCode(4, "TEST")), "nothing");
}

// No encoder makes the obsolete mode 0: its primary message is packed by hand. A United States postal code is always
// nine digits, whatever the bits where the later modes keep a length.
TEST_F(MaxiCodeMatrix, ModeZeroGivesANineDigitPostalCodeForTheUnitedStates) {
  const uint64_t primary = 0 | uint64_t{12345} << 4 | uint64_t{5} << 34 | uint64_t{840} << 40 | uint64_t{1} << 50;
  IntgMaxiCodeWork& work = Work();
  work = {};
  for (int k = 0; k < 10; ++k) work.codewords[static_cast<size_t>(k)] = static_cast<int32_t>(primary >> (6 * k) & 63);
  ASSERT_TRUE(IntgMaxiCodeMessage(work, false));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(work.text.data()), static_cast<size_t>(work.length)),
            "]UZ000012345\x1d"
            "840\x1d"
            "001\x1d");
}

}  // namespace
}  // namespace kestro
