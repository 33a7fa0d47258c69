// What the data codewords of PDF417 (ISO/IEC 15438) and MicroPDF417 (ISO/IEC 24728) stand for.
#pragma once

#include <string_view>

namespace kestro::pdf417 {

// Codewords below this are data in the running mode; the others are functions.
inline constexpr int kDataValues = 900;

enum Function {
  kLatchText = 900,
  kLatchBytes = 901,
  kLatchNumeric = 902,
  kGs1Alpha = 903,  // Code 128 emulation with FNC1 in first position, and the mode that follows
  kGs1Mixed = 904,
  kGs1Gtin = 905,
  kIndustryAlpha = 908,  // with FNC1 in second position
  kIndustryNumeric = 909,
  kCode128Alpha = 910,  // without FNC1
  kCode128Numeric = 911,
  kShiftByte = 913,
  kFormat05 = 916,  // the envelopes of ISO/IEC 15434
  kFormat06 = 917,
  kLinkTlc39 = 918,
  kLinkComposite = 920,
  kReaderProgramming = 921,
  kLatchSixBytes = 924,  // a multiple of six bytes follows
  kEciUser = 925,
  kEciGeneral = 926,
  kEciCharacterSet = 927,
  kMacroBlock = 928,
};

inline constexpr int kFirstGeneralEci = 900;
inline constexpr int kFirstUserEci = 810900;

inline constexpr int kByteGroupCodewords = 5;
inline constexpr int kByteGroupBytes = 6;
inline constexpr int kNumericGroupCodewords = 15;

// A text codeword holds two values. Those that have no character here latch or shift.
inline constexpr int kTextValues = 30;
inline constexpr std::string_view kAlphaCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ ";
inline constexpr std::string_view kLowerCharacters = "abcdefghijklmnopqrstuvwxyz ";
inline constexpr std::string_view kMixedCharacters = "0123456789&\r\t,:#-.$/+%*=^? ";  // '?' stands for a latch
inline constexpr std::string_view kPunctuationCharacters = ";<>@[\\]_`~!\r\t,:\n-.$/\"|*()?{}'";
static_assert(kMixedCharacters.size() == 27 && kPunctuationCharacters.size() == 29);

}  // namespace kestro::pdf417
