/*
 * Feeds hand-made Code 128 results to QvoAppendResult and checks what is held back and what comes
 * out joined. Two kinds of piece are used: text segments, which wait for an ordinary Code 128
 * symbol and go in front of its text, and command parts, which carry a part number and are put
 * together once the set is complete. A return of true means the result was taken, and its kind
 * then tells what became of it; false lets it go on as an ordinary result. The helpers refill the
 * one engine.result, so a read must be handed over before the next is made.
 */
#include "decoders/qvo/result/append.h"

#include <gtest/gtest.h>

#include "decoders/qvo/linear/symbologies/code128.h"
#include "decoders/qvo/result/engine.h"
#include "decoders/symbology/linear/code128.h"

namespace kestro::qvo {
namespace {

class QvoAppend : public ::testing::Test {
 protected:
  // A Code 128 result of `text` with the module's kind code.
  QvoSymbolResult& Symbol(std::string_view text, uint32_t kindCode, uint8_t slot = 0) {
    // The reference is to engine.result itself and the text sits in a buffer the next call with
    // the same slot overwrites. Joined text that still holds earlier segments therefore proves
    // they were copied into the store.
    QvoSymbolResult& r = e.Decoded(23, text, slot);
    r.kindCode = kindCode;
    return r;
  }
  // A command part: Start B, FNC3, FNC2, the part byte, the values, a check value and Stop.
  QvoSymbolResult& Part(uint8_t partByte, std::vector<uint8_t> values) {
    std::vector<uint8_t> symbol{code128_value::kStartB, code128_value::kFnc3, code128_value::kFnc2, partByte};
    symbol.insert(symbol.end(), values.begin(), values.end());
    // The check value covers the start code, both function codes, the part byte and the values, so
    // it must be computed before it and Stop are appended.
    symbol.push_back(uint8_t(code128::CheckValue(symbol)));
    symbol.push_back(code128_value::kStop);
    return Symbol(AsString(symbol), kind_code::kCode128CommandPart);
  }
  void NewImage() { ++Results(e.engine).image; }
  ResultEngine e;
};

TEST_F(QvoAppend, SegmentsJoinTheClosingSymbol) {
  QvoSymbolResult& first = Symbol("AB", kind_code::kCode128AppendSegment);
  EXPECT_TRUE(QvoAppendResult(e.engine, first));
  EXPECT_EQ(first.kind, QvoResultKind::CaptureRegion);  // held
  NewImage();
  EXPECT_TRUE(QvoAppendResult(e.engine, Symbol("C", kind_code::kCode128AppendSegment)));  // one character counts
  EXPECT_TRUE(QvoAppendHasSegments(e.engine));
  NewImage();
  QvoSymbolResult& last = Symbol("DEF", 0);
  EXPECT_FALSE(QvoAppendResult(e.engine, last));
  EXPECT_EQ(last.kind, QvoResultKind::Decoded);
  EXPECT_EQ(AsString({last.data, last.dataLength}), "ABCDEF");
  EXPECT_FALSE(QvoAppendHasSegments(e.engine));
}

TEST_F(QvoAppend, ManyLinesAcrossOneSegmentStoreItOnce) {
  // No NewImage() between the reads: twelve equal texts in one image count as one segment, giving
  // ABC and not a row of ABs.
  for (int line = 0; line < 12; ++line) QvoAppendResult(e.engine, Symbol("AB", kind_code::kCode128AppendSegment));
  QvoSymbolResult& last = Symbol("C", 0);
  QvoAppendResult(e.engine, last);
  EXPECT_EQ(AsString({last.data, last.dataLength}), "ABC");
}

TEST_F(QvoAppend, OnlyCode128ClosesASequence) {
  QvoAppendResult(e.engine, Symbol("AB", kind_code::kCode128AppendSegment));
  QvoSymbolResult& ean = e.Decoded(1, "4006381333931");
  EXPECT_FALSE(QvoAppendResult(e.engine, ean));
  EXPECT_EQ(AsString({ean.data, ean.dataLength}), "4006381333931");
  EXPECT_TRUE(QvoAppendHasSegments(e.engine));
}

TEST_F(QvoAppend, ALostSegmentDeliversNothingOfItsMessage) {
  // The texts all differ, since the number sets a0 apart from a26 when the letter comes round
  // again. None can be taken for a repeat, so it is their count that overruns the store.
  for (int i = 0; i < 32; ++i) {
    NewImage();
    QvoAppendResult(e.engine,
                    Symbol(std::string(1, char('a' + i % 26)) + std::to_string(i), kind_code::kCode128AppendSegment));
  }
  QvoSymbolResult& last = Symbol("END", 0);
  QvoAppendResult(e.engine, last);
  EXPECT_EQ(last.kind, QvoResultKind::None);
  EXPECT_EQ(last.dataLength, 0);
  // The next message starts clean.
  QvoAppendResult(e.engine, Symbol("X", kind_code::kCode128AppendSegment));
  QvoSymbolResult& next = Symbol("Y", 0);
  QvoAppendResult(e.engine, next);
  EXPECT_EQ(AsString({next.data, next.dataLength}), "XY");

  // Segments beyond the area's room spoil their message too.
  for (int i = 0; i < 14; ++i) {
    NewImage();
    QvoAppendResult(e.engine, Symbol(std::string(250, char('a' + i)), kind_code::kCode128AppendSegment));
  }
  QvoSymbolResult& closing = Symbol("Z", 0);
  QvoAppendResult(e.engine, closing);
  EXPECT_EQ(closing.kind, QvoResultKind::None);
}

TEST_F(QvoAppend, ASplitCommandIsJoinedInPartOrder) {
  // The command values 10, 20, 30, 40 and their check value, split in three parts read as 2, 0, 1.
  std::vector<uint8_t> whole{code128_value::kStartB, code128_value::kFnc3, 10, 20, 30, 40};
  // The check runs over the unsplit command: 104 + 96*1 + 10*2 + 20*3 + 30*4 + 40*5 = 600, and 600
  // mod 103 = 85. It travels as the final value of the highest part, which bit 0x20 marks as the
  // last one.
  const uint8_t check = uint8_t(code128::CheckValue(whole));
  EXPECT_TRUE(QvoAppendResult(e.engine, Part(0x20 | 2, {40, check})));
  EXPECT_TRUE(QvoAppendResult(e.engine, Part(0, {10})));
  EXPECT_EQ(e.engine.result.kind, QvoResultKind::CaptureRegion);
  QvoSymbolResult& last = Part(1, {20, 30});
  EXPECT_TRUE(QvoAppendResult(e.engine, last));
  EXPECT_EQ(last.kind, QvoResultKind::Decoded);
  EXPECT_EQ(last.dataForm, QvoDataForm::Command);
  whole.push_back(check);
  whole.push_back(code128_value::kStop);
  EXPECT_EQ(std::vector<uint8_t>(last.data, last.data + last.dataLength), whole);
  EXPECT_TRUE(QvoAppendUsed(e.engine).empty());
}

TEST_F(QvoAppend, AWrongJoinedCheckIsDropped) {
  EXPECT_TRUE(QvoAppendResult(e.engine, Part(0, {10})));
  // Part() gives this symbol a valid check value of its own, so only the joined one fails: 104 +
  // 96 + 10*2 + 20*3 = 280, and 280 mod 103 = 74, not 99. The collected parts are emptied all the
  // same.
  QvoSymbolResult& last = Part(0x20 | 1, {20, 99});
  EXPECT_TRUE(QvoAppendResult(e.engine, last));
  EXPECT_EQ(last.kind, QvoResultKind::CaptureRegion);
  EXPECT_TRUE(QvoAppendUsed(e.engine).empty());
}

TEST_F(QvoAppend, ShortOrSurplusPartsAreNotStored) {
  // Start B, FNC3, FNC2, check value, Stop: too short to carry a part byte and its ends.
  QvoSymbolResult& shortPart =
      Symbol(AsString(std::vector<uint8_t>{104, 96, 97, 0, 106}), kind_code::kCode128CommandPart);
  EXPECT_TRUE(QvoAppendResult(e.engine, shortPart));
  EXPECT_TRUE(QvoAppendUsed(e.engine).empty());

  // Part numbers 0 to 30 leave bit 0x20 clear, so no set can complete and the parts pile up.
  for (uint8_t n = 0; n < 31; ++n) QvoAppendResult(e.engine, Part(n, {1}));
  EXPECT_EQ(Results(e.engine).append.stored, 31);
  QvoAppendResult(e.engine, Part(0x20 | 31, {1}));  // a 32nd part empties the buffer first
  EXPECT_EQ(Results(e.engine).append.stored, 1);
}

TEST(QvoCode128Check, WeightsCountFromTheFirstDataValue) {
  std::vector<uint8_t> values{104, 40, 41, 0, 106};
  // 104 + 40*1 + 41*2 = 226, and 226 mod 103 = 20. Changing the first data value to 41 makes it
  // 21, so the stored 20 no longer matches.
  values[3] = uint8_t(code128::CheckValue(std::span(values).first(3)));
  EXPECT_TRUE(QvoCode128ChecksumOk(values));
  values[1] = 41;
  EXPECT_FALSE(QvoCode128ChecksumOk(values));
  EXPECT_FALSE(QvoCode128ChecksumOk(std::vector<uint8_t>{104, 0, 106}));
}

}  // namespace
}  // namespace kestro::qvo
