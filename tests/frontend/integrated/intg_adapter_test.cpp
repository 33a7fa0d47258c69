/*
 * Exercises the adapter of the integrated engine from both of its ends. Settings go in through the
 * adapter and are read back from the engine itself, so a test sees what the engine was really
 * told. Results are built by hand and passed to IntgResultAdapter, which applies the adapter's
 * options and hands what is left to the recording host. That function takes no adapter argument,
 * so Create must have run before it, and each test creates and destroys its own adapter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoders/integrated/core/api/decode_request.h"
#include "decoders/integrated/core/session/result.h"
#include "frontend/integrated/intg_adapter.h"

namespace kestro {
namespace {

using Fe = SdPropertyId;
using Ie = IntgPropertyId;

// Keeps a copy of each result and offers a clock that moves only when a test sets it, so that
// waiting times can be checked to the millisecond.
class RecordingHost final : public SdEngineHost {
 public:
  void SD_ResultCallback(const SdResult& result) override { results.push_back(result); }
  uint32_t Milliseconds() override { return nowMs; }
  void KeepAlive() override {}
  void OnEvent(Engine, int) override {}
  bool PollAbort() override { return false; }

  std::vector<SdResult> results;
  uint32_t nowMs = 0;
};

class IntegratedAdapter : public testing::Test {
 protected:
  // A failed assertion here keeps the test body from running on an adapter that was not created.
  void SetUp() override { ASSERT_TRUE(adapter_.Create(640, 480, host_)); }
  void TearDown() override { adapter_.Destroy(); }

  void Set(Fe id, int32_t value) { adapter_.SetProperty(id, value); }
  // The value -999 stands for a property without a number, and differs from every value the tests
  // expect.
  int32_t Engine(Ie id) { return IntgGetNumber(1, id).value_or(-999); }

  // The result as a decoder of the engine reports it; what reaches the front end, if anything.
  std::optional<SdResult> Report(uint8_t letter, uint8_t modifier, std::string_view data) {
    // Without this, a result left from an earlier call would pass for the answer to a withheld
    // one.
    host_.results.clear();
    IntgResult result;
    result.letter = letter;
    result.modifier = modifier;
    // Points into the caller's characters without a copy. A temporary string passed to Report
    // lives until the end of the full expression, which is long enough.
    result.data = AsBytes(data).data();
    result.length = static_cast<int32_t>(data.size());
    IntgResultAdapter(result);
    if (host_.results.empty()) return std::nullopt;
    return host_.results.back();
  }

  // Declared before the adapter, so it is destroyed after it.
  RecordingHost host_;
  IntgAdapter adapter_;
};

TEST_F(IntegratedAdapter, WritesItsVersionLineAndStartsWithItsOptions) {
  EXPECT_EQ(adapter_.Version(), "Integrated Decoder Version: 2015.3.1306");
  EXPECT_EQ(adapter_.GetProperty(Fe::AztecEnable), 3);
  EXPECT_EQ(adapter_.GetProperty(Fe::Code39MaxLength), 48);
  EXPECT_EQ(Engine(Ie::ImageWidth), 640);
}

// UPC-A and EAN-13 act as a union: the engine's switch stays on while either is wanted. Code 128
// and GS1-128 do not, for there the last setting made decides.
TEST_F(IntegratedAdapter, CombinesTheEnablesThatShareAnEngineProperty) {
  Set(Fe::UpcAEnable, 1);
  Set(Fe::Ean13Enable, 1);
  EXPECT_EQ(Engine(Ie::UpcEanEnable), 1);
  Set(Fe::UpcAEnable, 0);
  EXPECT_EQ(Engine(Ie::UpcEanEnable), 1);
  EXPECT_EQ(adapter_.GetProperty(Fe::UpcAEnable), 0);  // the adapter's word, not the engine's

  Set(Fe::Gs1128Enable, 1);
  Set(Fe::Code128Enable, 0);
  EXPECT_EQ(Engine(Ie::Code128Enable), 0);
  Set(Fe::Gs1128Enable, 1);
  EXPECT_EQ(Engine(Ie::Code128Enable), 1);

  Set(Fe::DataBarOmniEnable, 1);
  // DataBar types add up as bits: omnidirectional gives 24, and expanded adds 3 to make 27.
  EXPECT_EQ(Engine(Ie::DataBarEnable), 24);
  Set(Fe::DataBarExpandedEnable, 1);
  EXPECT_EQ(Engine(Ie::DataBarEnable), 27);
}

TEST_F(IntegratedAdapter, TurnsMinimumLengthsIntoShortLengthMasks) {
  const auto maskAfter = [&](Fe id, int32_t minimum, Ie mask) {
    Set(id, minimum);
    return Engine(mask) & 3;  // the engine reads the two bits back with all others set
  };
  // The numbers fit two bits for the lengths 2 and 4, as Interleaved 2 of 5 has an even number of
  // digits. A minimum of 3 leaves the second bit (2), 5 leaves none, and 0 leaves both (3).
  EXPECT_EQ(maskAfter(Fe::Interleaved25MinLength, 3, Ie::Interleaved25ShortLengths), 2);
  EXPECT_EQ(maskAfter(Fe::Interleaved25MinLength, 5, Ie::Interleaved25ShortLengths), 0);
  EXPECT_EQ(maskAfter(Fe::Interleaved25MinLength, 0, Ie::Interleaved25ShortLengths), 3);
  // Here the bits fit the lengths 1 and 2, so a minimum of 2 already clears the first and 3 clears
  // both.
  EXPECT_EQ(maskAfter(Fe::Straight25MinLength, 2, Ie::Straight25ShortLengths), 2);
  EXPECT_EQ(maskAfter(Fe::Straight25MinLength, 3, Ie::Straight25ShortLengths), 0);
  EXPECT_EQ(maskAfter(Fe::Iata25MinLength, 1, Ie::Iata25ShortLengths), 3);
}

TEST_F(IntegratedAdapter, SelectsPostalSymbologiesByCombination) {
  for (int32_t combination = 0; combination < 31; ++combination) {
    EXPECT_TRUE(adapter_.SetProperty(Fe::PostalCombination, combination)) << combination;
  }
  EXPECT_FALSE(adapter_.SetProperty(Fe::PostalCombination, 31));
  EXPECT_TRUE(adapter_.SetProperty(Fe::PostalSymbologies, static_cast<int32_t>(0x80002000)));
  EXPECT_EQ(Engine(Ie::PostalSelection), static_cast<int32_t>(0x80002000));
  // A refused selection must leave the engine's earlier one in place, which the next line checks.
  EXPECT_FALSE(adapter_.SetProperty(Fe::PostalSymbologies, 5));
  EXPECT_EQ(Engine(Ie::PostalSelection), static_cast<int32_t>(0x80002000));
}

TEST_F(IntegratedAdapter, RemembersEnablesSetWhileSuspended) {
  // The value is a mask: bit 0 holds back Code 39 and bit 1 PDF417. An enable set meanwhile is
  // remembered and reaches the engine once its bit is cleared.
  Set(Fe::SuspendEnables, 1);
  Set(Fe::Code39Enable, 1);
  EXPECT_EQ(Engine(Ie::Code39Enable), 0);
  Set(Fe::SuspendEnables, 0);
  EXPECT_EQ(Engine(Ie::Code39Enable), 1);

  Set(Fe::Pdf417Enable, 1);
  Set(Fe::Code39Enable, 1);
  Set(Fe::SuspendEnables, 3);
  EXPECT_EQ(Engine(Ie::Pdf417Enable), 0);
  EXPECT_EQ(Engine(Ie::Code39Enable), 0);
  // Going from 3 to 1 releases PDF417 alone, while Code 39 stays suspended.
  Set(Fe::SuspendEnables, 1);
  EXPECT_EQ(Engine(Ie::Pdf417Enable), 1);
  EXPECT_EQ(Engine(Ie::Code39Enable), 0);
  EXPECT_EQ(adapter_.GetProperty(Fe::SuspendEnables), 1);
}

TEST_F(IntegratedAdapter, ResolvesTheFunctionCharactersOfCode128) {
  Set(Fe::Code128Enable, 1);
  // The literals are split because a hex escape takes every hex digit that follows: "\xF1C" would
  // be read as one character. FNC1 within the data becomes the separator 0x1D, and FNC2 to FNC4
  // leave the text but may set other fields.
  const auto symbol = Report('C', '0',
                             "]C0AB\xF1"
                             "C\xF2"
                             "D\xF3"
                             "E\xF4");
  ASSERT_TRUE(symbol);
  EXPECT_EQ(symbol->Text(),
            "AB\x1D"
            "CDE");
  EXPECT_EQ(symbol->aimModifier, '4');
  EXPECT_TRUE(symbol->readerProgramming);
  EXPECT_EQ(symbol->variant, kVariantFnc3);
  EXPECT_EQ(symbol->codeLetter, 'j');

  // Kept function characters are moved rather than passed through: 0xF2, 0xF3 and 0xF4 become
  // 0x82, 0x83 and 0x84.
  Set(Fe::Code128KeepFunctionChars, 1);
  EXPECT_EQ(Report('C', '0',
                   "]C0C\xF2"
                   "D\xF3"
                   "E\xF4")
                ->Text(),
            "C\x82"
            "D\x83"
            "E\x84");
  // FNC1 in second place, after a single character, gives modifier '2'.
  EXPECT_EQ(Report('C', '0',
                   "]C0A\xF1"
                   "BC")
                ->aimModifier,
            '2');
}

TEST_F(IntegratedAdapter, TakesALeadingFunctionCharacterForWhatItIs) {
  Set(Fe::Code128Enable, 1);
  // A leading FNC1 marks GS1-128, so the enable of Code 128 alone does not let it through. Once
  // GS1-128 is on, the FNC1 is dropped from the text without leaving a separator.
  EXPECT_FALSE(Report('C', '0',
                      "]C0\xF1"
                      "0112345"));
  Set(Fe::Gs1128Enable, 1);
  const auto gs1 = Report('C', '0',
                          "]C0\xF1"
                          "0112345");
  ASSERT_TRUE(gs1);
  EXPECT_EQ(gs1->Text(), "0112345");
  EXPECT_EQ(gs1->aimModifier, '1');
  EXPECT_FALSE(gs1->readerProgramming);
  const auto setting = Report('C', '0',
                              "]C0\xF3"
                              "ABC");
  ASSERT_TRUE(setting);
  EXPECT_EQ(setting->Text(), "ABC");
  EXPECT_TRUE(setting->readerProgramming);
}

TEST_F(IntegratedAdapter, KeepsResultsToTheirLengthLimits) {
  Set(Fe::CodabarMinLength, 4);
  // The limit counts the data without the "]F0" prefix: "A1B" has 3 characters, fewer than 4.
  EXPECT_FALSE(Report('F', '0', "]F0A1B"));
  Set(Fe::CodabarMinLength, 1);
  EXPECT_TRUE(Report('F', '0', "]F0A1B"));
  Set(Fe::Code39MaxLength, 3);
  EXPECT_FALSE(Report('A', '0', std::string("]A0ABCD")));
  EXPECT_TRUE(Report('A', '0', "]A0+N+S-ABC"));  // a setting code passes any limit
  EXPECT_FALSE(Report('A', '0', "]A0" + std::string(9000, 'x')));
}

TEST_F(IntegratedAdapter, AppliesTheUpcEanOptions) {
  Set(Fe::UpcAEnable, 1);
  Set(Fe::UpcASendCheck, 1);
  Set(Fe::UpcASendNumberSystem, 1);
  // Seventeen digits are a UPC-A of 12 and an add-on of 5. With the add-on off, the last five are
  // cut.
  const auto withoutAddOn = Report('E', '0', "03600029145212345");
  ASSERT_TRUE(withoutAddOn);
  EXPECT_EQ(withoutAddOn->Text(), "036000291452");
  EXPECT_EQ(withoutAddOn->VariantCharacter(), 'A');
  EXPECT_EQ(withoutAddOn->aimModifier, '0');

  Set(Fe::UpcAAddOn5, 1);
  Set(Fe::UpcAAddOnSeparator, 1);
  EXPECT_EQ(Report('E', '0', "03600029145212345")->Text(), "036000291452 12345");
  Set(Fe::UpcAAddOn5, 0);
  Set(Fe::UpcAAddOnSeparator, 0);
  Set(Fe::UpcASendCheck, 0);
  Set(Fe::UpcASendNumberSystem, 0);
  // Number system and check digit are the first and last of the 12, which leaves ten.
  EXPECT_EQ(Report('E', '0', "03600029145212345")->Text(), "3600029145");

  Set(Fe::Ean13Enable, 1);
  Set(Fe::Ean13ToIsbn, 1);
  // ISBN-10 drops 978 and the old check digit, leaving 030640615. The weights 10 down to 2 give
  // 130, or 9 modulo 11, so the new check digit is 11 - 9 = 2. A 977 number is not converted.
  const auto isbn = Report('E', 'E', "9780306406157");
  ASSERT_TRUE(isbn);
  EXPECT_EQ(isbn->Text(), "0306406152");
  EXPECT_EQ(isbn->codeLetter, 'd');
  EXPECT_EQ(Report('E', 'E', "9770306406157")->Text(), "977030640615");
}

TEST_F(IntegratedAdapter, HoldsAUpcBackWhileItsAddOnMayFollow) {
  Set(Fe::UpcAEnable, 1);
  Set(Fe::UpcAAddOn5, 1);
  Set(Fe::AddOnTimeoutMs, 500);
  // The wait starts with the first read at 1000. At 1500 exactly 500 ms have passed and the symbol
  // is still held; 1501 is the first time past the limit. Each read held back also asks the engine
  // to stop.
  for (const uint32_t now : {1000U, 1400U, 1500U}) {
    host_.nowMs = now;
    EXPECT_FALSE(Report('E', 'A', "036000291452")) << now;
    EXPECT_EQ(Engine(Ie::Stop), kIntgStop);
  }
  host_.nowMs = 1501;
  EXPECT_TRUE(Report('E', 'A', "036000291452"));
  host_.nowMs = 1600;
  EXPECT_FALSE(Report('E', 'A', "036000291452"));  // a delivery ends the wait, so the next one starts anew
  EXPECT_TRUE(Report('E', 'A', "536000291452"));   // a coupon number system has no add-on
}

TEST_F(IntegratedAdapter, ConvertsCode32AndSwapsTrioptic) {
  Set(Fe::Code32Enable, 1);
  // Six base-32 characters become nine decimal digits. The letter A is not in the Code 32
  // alphabet, so "00001A" below stays ordinary Code 39.
  const auto code32 = Report('A', '0', "]A0000000");
  ASSERT_TRUE(code32);
  EXPECT_EQ(code32->Text(), "000000000");
  EXPECT_EQ(code32->codeLetter, '<');
  EXPECT_EQ(code32->aimLetter, 'X');
  EXPECT_EQ(Report('A', '0', "]A000001A")->codeLetter, 'b');

  // The two halves of three characters change places.
  const auto trioptic = Report('X', '8', "]X8ABCDEF");
  ASSERT_TRUE(trioptic);
  EXPECT_EQ(trioptic->Text(), "DEFABC");
  EXPECT_EQ(trioptic->codeLetter, '=');
}

TEST_F(IntegratedAdapter, AnswersNothingForADecodeWithoutResults) {
  const Image frame(640, 480, 200);
  Set(Fe::QrEnable, 1);
  // Finding nothing in an even grey frame is a normal outcome: the count is 0 and no error is left
  // behind.
  EXPECT_EQ(adapter_.Decode(frame.View(), DecodeDepth::Full), 0);
  EXPECT_EQ(IntgLastError(), IntgError::None);
}

}  // namespace
}  // namespace kestro
