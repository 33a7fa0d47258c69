/*
 * Checks how buildResultRecord turns engine.result into a record inside a caller's byte block:
 * data with an optional identifier in front, a trailer behind it, and the status and geometry
 * fields. A test sets up the result and the output settings of group 0x60, builds, then reads the
 * block back through its accessors. Building empties the result whether or not the data fit, so it
 * has to be filled again before the next build. The last test covers the engine's text output
 * buffer, whose content is committed to a result.
 */
#include "decoders/qvo/result/record.h"

#include <gtest/gtest.h>

#include <random>

#include "decoders/qvo/result/engine.h"
#include "decoders/qvo/result/reread.h"

namespace kestro::qvo {
namespace {

class QvoRecord : public ::testing::Test {
 protected:
  // The result handed out into a fresh block of `capacity` bytes: build's answer.
  int Build(size_t capacity = 512) {
    // The block is a view of these bytes. Assigning may move them, so the view must be made again
    // each time.
    bytes.assign(capacity, 0);
    block = QvoResultBlock(bytes);
    return buildResultRecord(e.engine, block, uint32_t(capacity));
  }
  QvoSymbolResult& Code128(std::string_view text) {
    QvoSymbolResult& r = e.Decoded(23, text);
    r.codeIdentifier = 'j';
    r.aimCode = 'C';
    r.aimModifier = '0';
    r.identifierExtra.length = 2;
    // The extra identifier is packed two characters to a word, high byte first, and its length
    // counts characters: this word with length 2 reads 1X.
    r.identifierExtra.words[0] = uint16_t('1' << 8 | 'X');
    return r;
  }
  // Settings stay in force from one build to the next, so a test that changes the placement must
  // set it again before it relies on another.
  void Placement(uint8_t mode) { ASSERT_EQ(e.Write({0x60, 0x40, mode}), 0); }

  ResultEngine e;
  std::vector<uint8_t> bytes;
  QvoResultBlock block;
};

TEST_F(QvoRecord, ADecodedSymbolGivesItsDataAndTrailer) {
  QvoSymbolResult& r = Code128("Hello-123");
  r.geometry.corners[2] = {40, 50};
  r.geometry.lead = 7;
  r.recordFlag = 5;
  ASSERT_EQ(Build(), 0);
  EXPECT_EQ(block.Present(), 1u);
  EXPECT_EQ(block.Status(), 1u);
  EXPECT_EQ(block.Symbology(), 23);
  EXPECT_EQ(block.Corner(2).x, 40);
  EXPECT_EQ(block.Lead(), 7);
  EXPECT_EQ(block.RecordKind(), 1u);
  EXPECT_EQ(block.RecordFlag(), 5);
  EXPECT_EQ(AsString(block.Data()), "Hello-123");
  // The six bytes are ], the AIM code and modifier, the code identifier j, then the extra
  // identifier 1X.
  EXPECT_EQ(AsString(block.Trailer()), "]C0j1X");
  EXPECT_EQ(block.PrefixLength(), 0);
  EXPECT_EQ(e.engine.result.kind, QvoResultKind::None);  // emptied for the next symbol
}

TEST_F(QvoRecord, IdentifierPlacementModes) {
  struct Case {
    uint8_t mode;
    uint8_t aimCode;
    bool aimPrefixed;
    std::string_view data;
    std::string_view expected;
    uint16_t prefix;
  };
  // Mode 1 puts the code identifier in front, mode 2 the AIM identifier and mode 3 the extra one.
  // The prefix length tells the reader how many leading bytes are not symbol data.
  const Case cases[] = {
      {1, 'C', false, "AB", "jAB", 1},     {2, 'C', false, "AB", "]C0AB", 3},
      {2, '0', false, "AB", "AB", 0},       // no AIM identifier: nothing
      {2, 'C', true, "]C0AB", "]C0AB", 3},  // already prefixed: nothing inserted, the prefix counted
      {3, 'C', false, "AB", "1XAB", 2},
  };
  for (const Case& c : cases) {
    Placement(c.mode);
    QvoSymbolResult& r = Code128(c.data);
    r.aimCode = c.aimCode;
    if (c.aimPrefixed) r.flags |= result_flag::kAimPrefixed;
    ASSERT_EQ(Build(), 0);
    EXPECT_EQ(AsString(block.Data()), c.expected) << int(c.mode);
    EXPECT_EQ(block.PrefixLength(), c.prefix) << int(c.mode);
  }
}

TEST_F(QvoRecord, DataInTheBlockItselfAreMovedSafely) {
  // The output buffer is the record's own data area: the identifier goes in front without smearing the data.
  Placement(2);
  bytes.assign(512, 0);
  block = QvoResultBlock(bytes);
  // Source and destination are the same memory here. Making room for the three bytes of ]C0 by
  // copying front to back would write 0 over the 3 before the 3 was read.
  uint8_t* area = block.DataArea().data();
  const std::string_view text = "0123456789";
  std::copy(text.begin(), text.end(), area);
  QvoSymbolResult& r = Code128("");
  r.data = area;
  r.dataLength = uint16_t(text.size());
  ASSERT_EQ(buildResultRecord(e.engine, block, 512), 0);
  EXPECT_EQ(AsString(block.Data()), "]C00123456789");

  // Backward data, widened in place.
  bytes.assign(512, 0);
  block = QvoResultBlock(bytes);
  area = block.DataArea().data();
  std::copy(text.begin(), text.end(), area);
  Placement(0);
  QvoSymbolResult& w = Code128("");
  w.dataForm = QvoDataForm::WidenBytes;
  // With direction -1 the pointer is at the last byte and reading runs down, so 9 comes out first.
  // Each byte becomes a zero and itself, 10 growing to 20; writing the first pair straight to
  // bytes 0 and 1 would destroy the digits that are read last.
  w.data = area + 9;
  w.dataLength = 10;
  w.direction = -1;
  ASSERT_EQ(buildResultRecord(e.engine, block, 512), 0);
  ASSERT_EQ(block.DataLength(), 20u);
  EXPECT_EQ(block.Data()[0], 0);
  EXPECT_EQ(block.Data()[1], '9');
  EXPECT_EQ(block.Data()[19], '0');
  EXPECT_EQ(block.RecordKind(), 4u);
}

TEST_F(QvoRecord, SixteenBitWordsComeHighByteFirstWithADoubledPrefix) {
  Placement(1);
  QvoSymbolResult& r = Code128("");
  const uint16_t words[] = {0x1234, 0xABCD};
  r.data = reinterpret_cast<uint8_t*>(const_cast<uint16_t*>(words));
  // The length counts words here, not bytes. Two words give four bytes, and the identifier j is
  // widened to two more, hence six.
  r.dataLength = 2;
  r.dataForm = QvoDataForm::Words;
  ASSERT_EQ(Build(), 0);
  ASSERT_EQ(block.DataLength(), 6u);
  const uint8_t expected[] = {0x00, 'j', 0x12, 0x34, 0xAB, 0xCD};
  EXPECT_TRUE(std::equal(block.Data().begin(), block.Data().end(), expected));
  EXPECT_EQ(block.PrefixLength(), 2);
}

TEST_F(QvoRecord, DataThatDoNotFitAnswerTwoAndLeaveNoStaleResult) {
  Code128(std::string(100, 'x'));
  EXPECT_EQ(Build(100 + 56 + 5), 2);  // 100 bytes, the trailer's six and no room to spare
  EXPECT_EQ(e.engine.result.kind, QvoResultKind::None);
  EXPECT_EQ(block.Present(), 0u);

  Code128(std::string(100, 'x'));
  // 100 data bytes, 56 of fixed overhead and 6 of trailer make 162, the smallest capacity that
  // works; one byte less is refused above.
  EXPECT_EQ(Build(100 + 56 + 6), 0);
  EXPECT_EQ(block.DataLength(), 100u);

  Code128("AB");
  // Subtracting 56 from 40 in uint32_t would give a huge room instead of a negative one, so the
  // capacity has to be compared first.
  EXPECT_EQ(Build(40), 2);  // below the fixed overhead: refused, never wrapped

  // The identifier counts against the room before anything is inserted.
  Placement(2);
  Code128(std::string(100, 'x'));
  // The same 162 bytes were enough without a prefix; the three bytes of ]C0 no longer fit.
  EXPECT_EQ(Build(100 + 56 + 6), 2);
}

TEST_F(QvoRecord, StatusFollowsTheResultKind) {
  struct Case {
    QvoResultKind kind;
    uint32_t continuation;
    uint8_t flags;
    uint32_t status;
    uint32_t present;
  };
  const Case cases[] = {
      {QvoResultKind::Decoded, 1, 0, 12, 1},
      {QvoResultKind::CaptureRegion, 0, 0, 2, 0},
      {QvoResultKind::CaptureRegion, 0, result_flag::kSecondCaptureVariant, 3, 0},
      {QvoResultKind::PartialHeld, 0, 0, 11, 0},
      {QvoResultKind::CaptureWithheld, 0, 0, 11, 0},
      {QvoResultKind::MultiCollected, 0, 0, 10, 0},
      {QvoResultKind::AppendCollected, 0, 0, 10, 0},
      {QvoResultKind::Dropped, 0, 0, 7, 0},
      {QvoResultKind::ScriptHeld, 0, 0, 13, 0},
      {QvoResultKind::RepeatSuppressed, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    QvoSymbolResult& r = Code128("AB");
    r.kind = c.kind;
    r.continuation = c.continuation;
    r.flags = c.flags;
    // The region word is set for all the kinds, to show that the record passes it on for
    // CaptureRegion alone.
    r.regionWord = 9;
    ASSERT_EQ(Build(), 0);
    EXPECT_EQ(block.Status(), c.status) << int(c.kind);
    EXPECT_EQ(block.Present(), c.present) << int(c.kind);
    EXPECT_EQ(block.Region(), c.kind == QvoResultKind::CaptureRegion ? 9 : 0) << int(c.kind);
  }
  // Nothing to hand out, but a symbol was seen and suppressed in this image.
  e.engine.reread.live.counter |= reread_counter::kSeen;
  e.engine.result.Clear();
  ASSERT_EQ(Build(), 0);
  EXPECT_EQ(block.Status(), 11u);
}

TEST_F(QvoRecord, AFailedWidthConversionDropsTheData) {
  ASSERT_EQ(e.Write({0x60, 0x42, 1}), 0);
  // A Code 128 character has six bars and spaces, so 150 of them already need 900 widths.
  const std::string tooLong(150, 'A');  // more elements than the 512-byte width buffer holds
  Code128(tooLong);
  ASSERT_EQ(Build(), 0);
  EXPECT_EQ(block.Status(), 7u);
  EXPECT_EQ(block.DataLength(), 0u);
  EXPECT_EQ(block.RecordKind(), 5u);

  // The override alone turns it on too; values above 1 are refused.
  ASSERT_EQ(e.Write({0x60, 0x42, 0}), 0);
  // A return of 1 means refused and 0 accepted. The setting was switched off just before, so the
  // conversion that fails below comes from the override.
  EXPECT_EQ(QvoSetWidthOverride(e.engine, 2), 1);
  EXPECT_EQ(QvoSetWidthOverride(e.engine, 1), 0);
  Code128(tooLong);
  ASSERT_EQ(Build(), 0);
  EXPECT_EQ(block.Status(), 7u);
  // Other data forms never qualify.
  Code128("AB").dataForm = QvoDataForm::Special;
  ASSERT_EQ(Build(), 0);
  EXPECT_EQ(block.Status(), 1u);
}

// A re-encoder that gives the same five widths for any symbol. It does not look at the buffer's
// capacity, so whoever calls it must provide at least five bytes.
bool TestWidths(QvoEngine&, const QvoSymbolResult&, QvoWidthBuffer& widths, uint32_t) {
  for (const uint8_t w : {2, 1, 3, 1, 0}) widths.data[widths.count++] = w;
  return true;
}

TEST_F(QvoRecord, ConvertedWidthsAreTenthsClosedByTheFirstWidth) {
  // A trial run on a result of its own, leaving engine.result alone, finds out whether this build
  // can re-encode at all; if not, the test ends here as skipped.
  QvoSymbolResult probe;
  probe.reencoder = TestWidths;
  std::array<uint8_t, 16> scratch{};
  QvoWidthBuffer buffer{scratch.data(), uint16_t(scratch.size()), 0};
  if (!QvoReencodeResult(e.engine, buffer, 0, probe)) GTEST_SKIP() << "no re-encoder in this build";
  ASSERT_EQ(QvoSetWidthOverride(e.engine, 1), 0);
  QvoSymbolResult& r = Code128("AB");
  r.symbology = 41;
  r.reencoder = TestWidths;
  ASSERT_EQ(Build(), 0);
  EXPECT_EQ(block.Status(), 1u);
  EXPECT_EQ(block.RecordKind(), 5u);
  const std::vector<uint8_t> tenths(block.Data().begin(), block.Data().end());
  ASSERT_GE(tenths.size(), 5u);
  // The widths 2, 1, 3, 1 appear multiplied by ten, and the last byte repeats the first width as
  // 20.
  EXPECT_EQ(std::vector<uint8_t>(tenths.begin(), tenths.begin() + 4), (std::vector<uint8_t>{20, 10, 30, 10}));
  EXPECT_EQ(tenths.back(), 20);
}

TEST_F(QvoRecord, OutputControlCodesAndRanges) {
  EXPECT_EQ(e.Write({0x60, 0x40, 4}), 0x83);
  EXPECT_EQ(e.Write({0x60, 0x43, 3}), 0x83);
  EXPECT_EQ(e.Write({0x60, 0x41, 0}), 0x82);
  ASSERT_EQ(e.Write({0x60, 0x43, 2}), 0);
  ASSERT_EQ(e.Write({0x60, 0x40, 3}), 0);
  // Both settings share one byte: the placement sits in the low bits and the value of 0x43 starts
  // at bit 3, so 3 | 2 << 3 = 19.
  EXPECT_EQ(SetupStore(e.engine.protocol, 0x60)[0], 3 | 2 << 3);
}

TEST_F(QvoRecord, RandomResultsNeverWriteBeyondTheBlock) {
  // The fixed seed makes a failing trial number repeatable.
  std::mt19937 random(11);
  std::vector<uint8_t> source(1200);
  for (int trial = 0; trial < 3000; ++trial) {
    Placement(uint8_t(random() % 4));
    for (uint8_t& b : source) b = uint8_t(random());
    QvoSymbolResult& r = Code128("");
    const QvoDataForm forms[] = {QvoDataForm::Text, QvoDataForm::Special, QvoDataForm::Command, QvoDataForm::WidenBytes,
                                 QvoDataForm::Words};
    r.dataForm = forms[random() % 5];
    r.dataLength = uint16_t(random() % 300);
    r.direction = random() % 2 ? 1 : -1;
    // The longest input is 299 words, or 598 bytes. Forward reading stays below 600, and backward
    // reading from 600 ends at offset 2, so the source is never overrun in either direction.
    r.data = source.data() + (r.direction == 1 ? 0 : 2 * 300);
    r.flags = random() % 2 ? result_flag::kAimPrefixed : 0;
    r.aimExtra.length = uint16_t(random() % 9);  // beyond its capacity too
    r.identifierExtra.length = uint16_t(random() % 9);
    const size_t capacity = random() % 700;
    std::vector<uint8_t> exact(capacity);  // no slack: the sanitizers see any write past it
    QvoResultBlock small(exact);
    const int answer = buildResultRecord(e.engine, small, uint32_t(capacity));
    ASSERT_TRUE(answer == 0 || answer == 2) << trial;
    // Too small a block has no data area, so its lengths are not compared.
    if (answer == 0 && capacity >= QvoResultBlock::kDataAt) {
      EXPECT_LE(QvoResultBlock::kDataAt + small.DataLength() + small.TrailerLength(), capacity) << trial;
    }
    EXPECT_EQ(e.engine.result.kind, QvoResultKind::None);
  }
}

TEST(QvoOutputBufferUse, HoldsCapacityLessOneAndCommitsOnlyText) {
  ResultEngine e;
  uint8_t one[1] = {0xEE};
  e.engine.output = QvoOutputBuffer{one, 0, 1};
  QvoOutputAppendByte(e.engine, 'A');
  // One byte of the capacity is kept back, so a buffer of one byte holds no text and is full from
  // the start.
  EXPECT_EQ(QvoOutputLength(e.engine), 0u);
  EXPECT_TRUE(QvoOutputFull(e.engine));

  uint8_t four[4] = {};
  e.engine.output = QvoOutputBuffer{four, 0, 4};
  QvoOutputAppendString(e.engine, "ABCDE");
  // Four bytes take ABC and drop the rest; the fourth byte stays zero.
  EXPECT_EQ(QvoOutputLength(e.engine), 3u);
  EXPECT_EQ(four[3], 0);
  QvoSymbolResult r;
  QvoOutputCommit(e.engine, r);
  EXPECT_EQ(r.kind, QvoResultKind::Decoded);
  EXPECT_EQ(r.dataLength, 3);
  QvoOutputReset(e.engine);
  QvoSymbolResult untouched;
  // An empty buffer commits nothing, so the result keeps its kind and does not become a decoded
  // symbol of length 0.
  QvoOutputCommit(e.engine, untouched);
  EXPECT_EQ(untouched.kind, QvoResultKind::None);
}

}  // namespace
}  // namespace kestro::qvo
