#include <gtest/gtest.h>

#include <string>

#include "decoders/symbology/linear/check_digit.h"
#include "decoders/symbology/linear/code128.h"
#include "decoders/symbology/linear/upc_ean.h"
#include "decoders/symbology/ocr/machine_readable_zone.h"

namespace kestro {
namespace {

TEST(CheckDigit, Mod11BothWeightings) {
  struct Case {
    std::string_view digits;
    uint8_t rising;
    uint8_t alternating;
  };
  const Case cases[] = {
      {"030640615", '2', '2'},  // ISBN 0-306-40615-2, whose weights rise in the same way
      {"080442957", '0', '3'},  // ISBN 0-8044-2957-X
      {"1235", '1', '4'},      {"1234", '3', '3'},
      {"6", '0', '6'},      // the rising sum leaves 1, so the check would be 10
      {"12345", '5', '0'},  // the alternating sum leaves 10
      {"", '0', '0'},
  };
  for (const auto& [digits, rising, alternating] : cases) {
    SCOPED_TRACE(digits);
    EXPECT_EQ(Mod11CheckDigit(AsBytes(digits)), rising);
    EXPECT_EQ(Mod11AlternatingCheckDigit(AsBytes(digits)), alternating);
  }
  EXPECT_EQ(upc::IsbnCheckCharacter(AsBytes("030640615").first<9>()), '2');
  EXPECT_EQ(upc::IsbnCheckCharacter(AsBytes("080442957").first<9>()), 'X');
}

TEST(CheckDigit, Mod97PassesOverWhatGroupsTheDigits) {
  const std::pair<std::string_view, int> cases[] = {
      {"090/9337/554", 93},  // a Belgian structured communication, 090/9337/55493
      {"1234", 70},         {"12 34", 70}, {"194", 0}, {"", 0},
  };
  for (const auto& [text, remainder] : cases) EXPECT_EQ(Mod97Remainder(AsBytes(text)), remainder) << text;
}

TEST(CodablockF, CheckValuesWeighEachCharacterByItsPlace) {
  const std::pair<std::string_view, code128::CodablockChecks> cases[] = {
      {"", {0, 0}},
      {"A", {65, 0}},
      {"AB", {25, 66}},  // 65 + 2 x 66 = 197, less twice 86; 66
      {"1234", {80, 50}},
  };
  for (const auto& [data, checks] : cases) {
    const auto [first, second] = code128::CodablockCheckValues(AsBytes(data));
    EXPECT_EQ(first, checks.first) << data;
    EXPECT_EQ(second, checks.second) << data;
  }
}

// The second line of the specimen passport of ICAO Doc 9303.
constexpr std::string_view kSpecimen = "L898902C36UTO7408122F1204159ZE184226B<<<<<10";

TEST(MachineReadableZone, SpecimenHoldsAtEveryCheckDigit) {
  for (const size_t at : {9, 19, 27, 42, 43}) EXPECT_TRUE(mrz::SecondLineCheckHolds(AsBytes(kSpecimen), at)) << at;
  EXPECT_EQ(mrz::CheckDigit({AsBytes("L898902C3")}), 6);  // L counts 21, C 12
  EXPECT_EQ(mrz::CheckDigit({AsBytes("L898902C<")}), 3);  // a filler counts 0
  EXPECT_EQ(mrz::CheckDigit({AsBytes("L89"), AsBytes("8902C3")}), 6);
}

TEST(MachineReadableZone, FaultsAreFoundWhereTheyAreChecked) {
  struct Case {
    size_t changed;  // the character that is made a '2'
    size_t at;
    bool holds;
  };
  const Case cases[] = {
      {0, 9, false},   {0, 43, false},  {0, 19, true},   // the document number
      {14, 19, false}, {14, 43, false}, {14, 27, true},  // the date of birth
      {31, 42, false}, {31, 43, false}, {31, 9, true},   // the personal number
      {10, 43, true},                                    // the nationality is no part of the composite
      {5, 5, true},                                      // no check digit stands there
  };
  for (const auto& [changed, at, holds] : cases) {
    std::string line(kSpecimen);
    line[changed] = '2';
    EXPECT_EQ(mrz::SecondLineCheckHolds(AsBytes(line), at), holds) << changed << " " << at;
  }
}

TEST(MachineReadableZone, UnusedPersonalNumberAndOtherLengths) {
  std::string line(kSpecimen);
  line.replace(mrz::kPersonalNumber.first, 15, 15, '<');
  EXPECT_TRUE(mrz::SecondLineCheckHolds(AsBytes(line), mrz::kPersonalNumber.check));
  line[mrz::kPersonalNumber.first] = '1';
  EXPECT_FALSE(mrz::SecondLineCheckHolds(AsBytes(line), mrz::kPersonalNumber.check));

  EXPECT_FALSE(mrz::SecondLineCheckHolds(AsBytes(kSpecimen.substr(0, 43)), 9));
  EXPECT_FALSE(mrz::SecondLineCheckHolds(AsBytes(std::string(kSpecimen) + "<"), 9));
}

}  // namespace
}  // namespace kestro
