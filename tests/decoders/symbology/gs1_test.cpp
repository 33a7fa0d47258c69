#include <gtest/gtest.h>

#include <random>

#include "decoders/symbology/gs1/predefined_length.h"
#include "support/databar_votes.h"

namespace kestro {
namespace {

using databar::LineSearch;

TEST(DataBar, ItemNumbersOfEveryCharacterGroupComeBack) {
  std::mt19937_64 random(1);
  for (int i = 0; i < 2000; ++i) {
    const uint64_t number = random() % 10'000'000'000'000;
    const auto omni = ScanDataBar<databar::OmniVotes>({BARCODE_DBAR_OMN, std::to_string(number)}, &LineSearch::OmniAt);
    ASSERT_EQ(omni.Assemble().value_or(databar::Item{}).number, number);
    const auto limited =
        ScanDataBar<databar::LimitedVotes>({BARCODE_DBAR_LTD, std::to_string(number / 5)}, &LineSearch::LimitedAt);
    ASSERT_EQ(limited.Assemble().value_or(databar::Item{}).number, number / 5);
  }
}

// The text of a DataBar Expanded symbol whose bits are words of the given width.
std::string DecodeExpanded(std::span<const int> words, int width) {
  std::array<uint8_t, 100> packed, buffer;
  BitReader bits = PackWords(words, width, packed);
  TextWriter text(buffer);
  const auto header = databar::DecodeExpandedHeader(bits, text);
  if (!header) return "no header";
  gs1::FieldState state;
  if (header->generalPurpose) gs1::DecodeField(bits, state, text);
  gs1::DropPaddingSeparator(text);
  return std::string(text.Text());
}

std::string ReadExpanded(const std::string& data) {
  const auto characters =
      ScanDataBar<databar::ExpandedVotes>({BARCODE_DBAR_EXP, data}, &LineSearch::ExpandedAt).Assemble();
  return characters ? DecodeExpanded(*characters, databar::kExpandedCharacterBits) : "no symbol";
}

TEST(DataBar, ExpandedDecodesEveryMethodAtEveryLength) {
  std::vector<std::string> cases = {"[91]aZ!\"%&'*+,-./:;<=>?_9", "[91]AB*,-./12345678CDE"};
  for (const char* rest : {"", "[3103]001234", "[3202]009999", "[3203]022767", "[3922]795", "[3932]9781234",
                           "[3102]099999", "[3205]012345[17]291231", "[3100]000001[11]000101", "[10]A1"}) {
    cases.push_back(std::string("[01]99501101530006") + rest);
  }
  for (std::string digits = "7"; digits.size() <= 68; digits += '0' + digits.size() * 7 % 10) {
    cases.push_back("[91]" + digits);
  }
  for (const std::string& data : cases) {
    std::string expected = data;
    std::erase_if(expected, [](char c) { return c == '[' || c == ']'; });
    EXPECT_EQ(ReadExpanded(data), expected);
  }
}

// The bits of a data string written out by hand; spaces are for the eye.
std::vector<int> BitsOf(std::string_view written) {
  std::vector<int> bits;
  for (const char bit : written) {
    if (bit != ' ') bits.push_back(bit - '0');
  }
  return bits;
}

// The data characters of a symbol whose bits end in numeric mode: a latch to alphanumeric, then the pad pattern. The
// length field, LL, follows from the number of characters.
std::string DecodeExpandedBits(std::string written) {
  const size_t lengthField = written.find("LL");
  std::vector<int> bits = BitsOf(written.replace(lengthField, 2, ""));
  bits.insert(bits.end(), {0, 0, 0, 0});
  for (int at = 0; bits.size() % databar::kExpandedCharacterBits != 0; ++at) bits.push_back(at % 5 == 2);
  const size_t symbolCharacters = bits.size() / databar::kExpandedCharacterBits + 1;
  const int lengthBits[] = {symbolCharacters % 2 == 1, symbolCharacters > 14};
  bits.insert(bits.begin() + static_cast<int>(BitsOf(written.substr(0, lengthField)).size()), lengthBits,
              lengthBits + 2);
  return DecodeExpanded(bits, 1);
}

TEST(DataBar, ExpandedIgnoresANeedlessNumericLatchAfterLetters) {
  // Some label printers latch to numeric after an FNC1 that has already done so; the standard's form has no "000".
  struct Case {
    std::string_view before, after, text;
  };
  const Case cases[] = {
      // Linkage, the general-purpose method, the length; 10123456, a latch, A1234A and FNC1.
      {"0 00 LL 0010011 0010101 0101101 1000101 0000 100000 00110 00111 01000 01001 100000 01111",
       // 15991231.
       "0011000 1110100 0010101 0101010", "10123456A1234A\03515991231"},
      // Any item, the length, 9 and 889 876 543 210; 15991231 3103001750 1012, a latch, A and FNC1.
      {"0 1 LL 1001 1101111001 1101101100 1000011111 0011010010 "
       "0011000 1110100 0010101 0101010 0101010 0001011 0001000 0011010 0111111 0010011 0010101 0000 100000 01111",
       // 422123, FNC1 2, 1123456 and the FNC1 that fills the last pair.
       "0110110 0011111 0100001 1111000 0010100 0100001 0111001 1010100",
       "0198898765432106159912313103001750"
       "1012A\035"
       "422123\035"
       "21123456"},
      // 10, a latch, A and FNC1; 9012, whose identifier reads as the pair 05 after the stray latch.
      {"0 00 LL 0010011 0000 100000 01111", "1101011 0010101", "10A\0359012"},
      // The same with 8004 and a pair 04.
      {"0 00 LL 0010011 0000 100000 01111", "1100000 0001100 0010101", "10A\035800412"},
  };
  for (const auto& [before, after, text] : cases) {
    for (const std::string_view stray : {" ", " 000 "}) {
      EXPECT_EQ(DecodeExpandedBits(std::string(before) + std::string(stray) + std::string(after)), text) << stray;
    }
  }
}

TEST(DataBar, ExpandedKeepsAnIdentifierThatBeginsWithZeroAfterLetters) {
  // 10, a latch, A and FNC1; 02 and 99 50 11 01 53 00 06.
  EXPECT_EQ(DecodeExpandedBits("0 00 LL 0010011 0000 100000 01111 0001010 "
                               "1110100 0111111 0010100 0001001 1000010 0001000 0001110"),
            "10A\0350299501101530006");
}

TEST(DataBar, AMisreadCostsOnlyOneVote) {
  databar::VoteSlot slot;
  for (const int value : {7, 7, 7, 9}) slot.Vote(value, 0, 12);
  EXPECT_EQ(slot.value, 7);
  EXPECT_EQ(slot.votes, 2);
}

// Item numbers end at 1999999999999; linked ones start at 2015133531096. Character pairs between the two are no symbol.
TEST(DataBar, LimitedRefusesNumbersBetweenItemsAndLinkedItems) {
  const std::tuple<int, int, std::optional<uint64_t>, bool> cases[] = {{993260, 0, 1999999531460, false},
                                                                       {1000000, 0, std::nullopt, false},
                                                                       {1000775, 2013570, std::nullopt, false},
                                                                       {1000776, 0, 0, true},
                                                                       {1000776, 12, 12, true}};
  for (const auto& [left, right, number, linked] : cases) {
    databar::LimitedVotes votes;
    for (int read = 0; read < 4; ++read) {
      votes.Add({.place = 0, .value = left, .checksumShare = 0, .marker = 0});
      votes.Add({.place = 1, .value = right, .checksumShare = 0, .marker = 0});
    }
    const auto item = votes.Assemble();
    ASSERT_EQ(item.has_value(), number.has_value()) << left << " " << right;
    if (!item) continue;
    EXPECT_EQ(item->number, *number);
    EXPECT_EQ(item->linked, linked);
  }
}

TEST(Gs1Field, CompositesLeaveOutAnIdentifierAndSeparateSymbols) {
  // C, 3 and FNC1 as letters and digits; the pair 1 FNC1; a latch, the symbol separator; a final digit.
  std::vector<int> written;
  for (const char bit : std::string_view("00010"
                                         "110111"
                                         "11111"
                                         "0011101"
                                         "0000"
                                         "111111"
                                         "0110")) {
    written.push_back(bit - '0');
  }
  std::array<uint8_t, 20> packed, buffer;
  BitReader bits = PackWords(written, 1, packed);
  TextWriter text(buffer);
  gs1::FieldState state{gs1::FieldMode::LettersAndDigits, "21"};
  EXPECT_EQ(gs1::DecodeField(bits, state, text), gs1::FieldEnd::SymbolSeparator);
  EXPECT_EQ(gs1::DecodeField(bits, state, text), gs1::FieldEnd::EndOfData);
  EXPECT_EQ(text.Text(), "C3\035211\0355");
}

TEST(Gs1Field, LengthsThatTheIdentifierFixes) {
  const std::pair<std::string_view, std::optional<int>> cases[] = {{"0112345678901231", 16},
                                                                   {"17261231", 8},
                                                                   {"4101234567890128", 16},
                                                                   {"2351234", 14},
                                                                   {"23", 0},
                                                                   {"23X", 0},
                                                                   {"10ABC", std::nullopt},
                                                                   {"21", std::nullopt},
                                                                   {"9", std::nullopt},
                                                                   {"A1", std::nullopt}};
  for (const auto& [text, length] : cases) EXPECT_EQ(gs1::PredefinedLength(AsBytes(text)), length) << text;
}

}  // namespace
}  // namespace kestro
