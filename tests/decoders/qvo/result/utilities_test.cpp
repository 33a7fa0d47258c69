/*
 * Pins down the small helpers around a decoded result: length rules, check digits, edits of the
 * text, lookups in a scan line and the set of area symbologies. Text may be stored forwards or
 * backwards, so the check digit and edit tests run in both directions and compare what is read in
 * reading order, not the raw bytes. The edits change the buffer in place and update the result
 * that points into it, so each expectation builds on the edits before it.
 */
#include "decoders/qvo/result/utilities.h"

#include <gtest/gtest.h>

#include <string>

#include "decoders/qvo/api/state.h"

namespace kestro::qvo {
namespace {

TEST(QvoLengthRules, MinimumAndAllowedLengthsFollowTheMode) {
  EXPECT_EQ(QvoMinLength(0, 4, 1, 1), 4);
  // The zero length is passed over here: the answer is 2, not 0.
  EXPECT_EQ(QvoMinLength(1, 4, 0, 2), 2);
  EXPECT_EQ(QvoMinLength(2, 4, 6, 2), 4);  // a range ignores L2
  EXPECT_EQ(QvoMinLength(2, 4, 3, 1), 3);

  // Mode 1 is a list, so 11 fails although it lies between 10 and 12. Mode 0 only compares with
  // the third argument, and modes 2 and 3 are tried with the range 8 to 10.
  EXPECT_TRUE(QvoLengthAllowed(10, 1, 8, 10, 12));
  EXPECT_FALSE(QvoLengthAllowed(11, 1, 8, 10, 12));
  EXPECT_TRUE(QvoLengthAllowed(12, 1, 8, 10, 12));
  EXPECT_TRUE(QvoLengthAllowed(3, 0, 0, 0, 0));
  EXPECT_FALSE(QvoLengthAllowed(3, 0, 4, 0, 0));
  EXPECT_TRUE(QvoLengthAllowed(9, 2, 8, 10, 0));
  EXPECT_FALSE(QvoLengthAllowed(11, 3, 8, 10, 0));
}

TEST(QvoCheckDigits, PharmaceuticalAndModTenChecks) {
  const std::string code = "1234562";
  const QvoTextView forwards{reinterpret_cast<const uint8_t*>(code.data()), uint16_t(code.size()), 1};
  // Weights 2 to 7 on 123456 give 2 + 6 + 12 + 20 + 30 + 42 = 112, which leaves 2 modulo 11, the
  // seventh digit.
  EXPECT_TRUE(QvoChecksumMod11W72(forwards, 7));
  const std::string wrong = "1234563";
  EXPECT_FALSE(QvoChecksumMod11W72({reinterpret_cast<const uint8_t*>(wrong.data()), 7, 1}, 7));
  EXPECT_FALSE(QvoChecksumMod11W72(forwards, 6));  // six digits before the check are needed
  EXPECT_FALSE(QvoChecksumMod11W72(forwards, 8));  // beyond the text
  // The same code stored backwards, read in its direction.
  const std::string reversed(code.rbegin(), code.rend());
  // The view starts at the last byte, where the first digit is stored, and steps down.
  EXPECT_TRUE(QvoChecksumMod11W72({reinterpret_cast<const uint8_t*>(reversed.data()) + 6, 7, -1}, 7));

  const uint8_t passes[] = {'1', '7'};
  const uint8_t fails[] = {'1', '8'};
  // 3 x 1 + 7 = 10 passes, while 3 x 1 + 8 = 11 does not; a single digit has nothing to check.
  EXPECT_TRUE(QvoChecksumMod10W3(passes, 2, 1));
  EXPECT_FALSE(QvoChecksumMod10W3(fails, 2, 1));
  EXPECT_FALSE(QvoChecksumMod10W3(passes, 1, 1));
  const uint8_t ean13[] = "4006381333931";
  EXPECT_TRUE(QvoChecksumMod10W3(ean13, 13, 1));
  const uint8_t everySecond[] = {'1', 'x', '7'};
  EXPECT_TRUE(QvoChecksumMod10W3(everySecond, 2, 2));
  EXPECT_FALSE(QvoChecksumMod10W3(everySecond, 3, 2));  // the third digit would lie beyond the bytes
}

// The result borrows the buffer, which must outlive it. The index at names the first character in
// reading order, so it is the highest one used when direction is -1.
QvoSymbolResult ResultOver(std::string& buffer, size_t at, size_t length, int8_t direction) {
  QvoSymbolResult r;
  r.data = reinterpret_cast<uint8_t*>(buffer.data()) + at;
  r.dataLength = uint16_t(length);
  r.direction = direction;
  return r;
}

std::string ReadOut(const QvoSymbolResult& r) {
  std::string text;
  const QvoTextView view = QvoTextView::Of(r);
  for (uint16_t i = 0; i < view.size(); ++i) text += char(view[i]);
  return text;
}

TEST(QvoResultEdits, InsertAndRemoveInReadingOrderBothWays) {
  std::string forwards = "ABCD....";
  QvoSymbolResult r = ResultOver(forwards, 0, 4, 1);
  // Bits 0 and 2 of the mask insert before characters 0 and 2, growing four characters to six; the
  // dots are the spare room for that.
  QvoResultInsertAtMask('-', 0x5, r);
  EXPECT_EQ(ReadOut(r), "-AB-CD");
  EXPECT_EQ(QvoResultShiftData(1, 2, true, r), 5);  // removing character k passes position k + 1
  EXPECT_EQ(ReadOut(r), "AB-CD");
  // Two characters end just before position 4, so B and the dash, characters 2 and 3, go and three
  // remain.
  EXPECT_EQ(QvoResultShiftData(2, 4, true, r), 3);
  EXPECT_EQ(ReadOut(r), "ACD");

  // Backward data keep their tail in place and move the pointer.
  std::string backwards = "....DCBA";
  QvoSymbolResult b = ResultOver(backwards, 7, 4, -1);
  QvoResultInsertAtMask('-', 0x5, b);
  EXPECT_EQ(ReadOut(b), "-AB-CD");
  EXPECT_EQ(QvoResultShiftData(1, 2, true, b), 5);
  EXPECT_EQ(ReadOut(b), "AB-CD");

  // Counts and positions are cut to the data.
  EXPECT_EQ(QvoResultShiftData(9, 1, true, r), 3);
  // Only one character lies before position 2, so the count of 9 is cut to 1; at position 1 there
  // was none to remove.
  EXPECT_EQ(QvoResultShiftData(9, 2, true, r), 2);
  EXPECT_EQ(ReadOut(r), "CD");
}

TEST(QvoScanElements, PositionAndColourOfAnElement) {
  const uint16_t widths[] = {3, 1, 2, 4};
  QvoScanLine line;
  line.widths = widths;
  line.count = 4;
  line.firstColour = 1;
  // The position is where the element ends, its own width included: 3 for the first, 3 + 1 + 2 = 6
  // for the third.
  EXPECT_EQ(QvoElementPosition(line, &widths[0]), 3);
  EXPECT_EQ(QvoElementPosition(line, &widths[2]), 6);
  EXPECT_EQ(QvoElementColour(line, &widths[2]), 1);
  EXPECT_EQ(QvoElementColour(line, &widths[3]), 0);
  // An element is found by its address, so one outside the line yields 0.
  const uint16_t elsewhere = 0;
  EXPECT_EQ(QvoElementPosition(line, &elsewhere), 0);
}

TEST(QvoAreaSymbologies, MatrixAndFourStateCodes) {
  for (const uint32_t id : {40u, 41u, 42u, 61u, 67u, 69u, 74u, 75u, 76u, 79u, 80u}) EXPECT_TRUE(QvoIsAreaSymbology(id));
  // Neighbours such as 60, 68, 70 and 77 are refused, so a plain range from 40 to 80 would not do.
  for (const uint32_t id : {0u, 1u, 23u, 33u, 36u, 60u, 68u, 70u, 77u, 81u}) EXPECT_FALSE(QvoIsAreaSymbology(id));
}

}  // namespace
}  // namespace kestro::qvo
