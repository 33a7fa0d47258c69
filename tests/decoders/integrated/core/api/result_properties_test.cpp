/*
 * Checks what a host can read about a result from inside its result callback. Report passes a
 * hand-made result to IntgResultAdapter, which runs the callback registered in SetUp before it
 * returns; the callback copies the properties into reading_, and Report hands that copy to the
 * test. No image is decoded.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "decoders/integrated/core/api/decode_request.h"
#include "decoders/integrated/core/session/result.h"
#include "decoders/integrated/integrated.h"

namespace kestro {
namespace {

using Id = IntgPropertyId;

// What a host's result callback read.
struct Reading {
  // An empty optional means the read was refused, which keeps it apart from a reported 0.
  std::optional<int32_t> code, subCode, length, modifier, sequence, linkKind;
  std::string data;
  std::array<uint8_t, 32> corners{};
  IntgError modifierError = IntgError::None;
};

class ResultProperties : public testing::Test {
 protected:
  void SetUp() override {
    handle_ = IntgCreate();
    const PropertyValue::Callback read = [this](int32_t handle, int32_t) {
      reading_.code = IntgGetNumber(handle, Id::ResultSymbology);
      reading_.subCode = IntgGetNumber(handle, Id::ResultSubCode);
      reading_.length = IntgGetNumber(handle, Id::ResultLength);
      reading_.modifier = IntgGetNumber(handle, Id::ResultModifier);
      // Kept at once, before the reads that follow can change the last error.
      reading_.modifierError = IntgLastError();
      reading_.sequence = IntgGetNumber(handle, Id::ResultSequence);
      reading_.linkKind = IntgGetNumber(handle, Id::ResultLinkKind);
      std::array<uint8_t, 16> data{};
      PropertyValue out{std::span<uint8_t>(data)};
      if (IntgGetProperty(handle, Id::ResultData, out)) reading_.data = std::string(AsText(out.Bytes()));
      PropertyValue corners{std::span<uint8_t>(reading_.corners)};
      IntgGetProperty(handle, Id::ResultCorners, corners);
      return 0;
    };
    IntgSetProperty(handle_, Id::ResultCallback, PropertyValue(read));
  }
  void TearDown() override { IntgDestroy(handle_); }

  Reading Report(uint8_t letter, uint8_t modifier, std::string_view text, IntgResultDetails details = {}) {
    // Clears what an earlier Report left, so a refused read cannot show an old value.
    reading_ = {};
    IntgResult result;
    result.letter = letter;
    result.modifier = modifier;
    result.data = AsBytes(text).data();
    result.length = text.empty() ? kIntgNoData : static_cast<int32_t>(text.size());
    result.x = {10, 20, 20, 10};
    result.y = {5, 5, 15, 15};
    result.details = details;
    IntgResultAdapter(result);
    return reading_;
  }

  IntgHandle handle_ = 0;
  Reading reading_;
};

TEST_F(ResultProperties, AreReadInsideTheCallbackWithoutTheIdentifierPrefix) {
  const Reading code128 = Report('C', '0', "]C0ABC");
  EXPECT_EQ(code128.code, 0x10);
  EXPECT_EQ(code128.length, 3);
  EXPECT_EQ(code128.data, "ABC");
  // Each corner takes 8 bytes: byte 0 starts the first corner's x, 10, and byte 8 the second
  // corner's x, 20.
  EXPECT_EQ(code128.corners[0], 10);
  EXPECT_EQ(code128.corners[8], 20);
  EXPECT_EQ(code128.linkKind, 0);
  EXPECT_FALSE(code128.sequence);  // only a QR Code has one
  EXPECT_FALSE(IntgGetNumber(handle_, Id::ResultSymbology));
  EXPECT_EQ(IntgLastError(), IntgError::NotNow);
}

TEST_F(ResultProperties, OfAResultWithoutDataAreFew) {
  const Reading located = Report('d', '1', "");
  EXPECT_EQ(located.code, 0x100);
  EXPECT_EQ(located.length, -1);
  EXPECT_FALSE(located.modifier);
  EXPECT_EQ(located.modifierError, IntgError::NotNow);
}

TEST_F(ResultProperties, NameEachSymbologyByItsCode) {
  struct Case {
    uint8_t letter, modifier;
    IntgResultDetails details;
    int32_t code, subCode;
  };
  // A result may carry its number in the code or in the sub-code, with the other 0. Letter and
  // modifier are not always enough: the first two rows differ only in their details, yet give
  // 0x8001 and 0x8008.
  const Case cases[] = {
      {'e', '0', IntgResultDetails{0, 0, 3}, 0x8001, 0},
      {'e', '0', IntgResultDetails{0, 1, 0}, 0x8008, 0},
      {'X', '9', {}, 0, 0x40},
      {'O', '6', {}, 0x21, 0},
      {'p', '9', {}, 0, 0x1000},
      {'p', '5', {}, 0x200001, 0},
      {'B', '0', {}, 0, 2},
      {'W', '0', {}, 0, 0},  // no decoder of this engine reports it
  };
  for (const Case& c : cases) {
    // The same prefix goes with every row, so the expected codes must come from the letter,
    // modifier and details, not the text.
    const Reading reading = Report(c.letter, c.modifier, "]X0123", c.details);
    EXPECT_EQ(reading.code, c.code) << c.letter << c.modifier;
    EXPECT_EQ(reading.subCode, c.subCode) << c.letter << c.modifier;
  }
  EXPECT_EQ(Report('e', '0', "]e0123", IntgResultDetails{0, 1, 3}).linkKind, 12);
}

TEST_F(ResultProperties, RefuseDataLongerThanTheBuffer) {
  // Without the prefix 20 bytes remain for the 16-byte buffer, and nothing is copied, not even a
  // cut-off part. Exactly 16 still fit.
  EXPECT_EQ(Report('C', '0', "]C0" + std::string(20, 'x')).data, "");
  EXPECT_EQ(Report('C', '0', "]C0" + std::string(16, 'x')).data, std::string(16, 'x'));
}

}  // namespace
}  // namespace kestro
