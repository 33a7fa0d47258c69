#include "decoders/qvo/result/reread.h"

#include <gtest/gtest.h>

#include "decoders/qvo/result/engine.h"

namespace kestro::qvo {
namespace {

class QvoReread : public ::testing::Test {
 protected:
  // One read of `text` at the current time: true when it is delivered.
  bool Read(uint8_t symbology, std::string_view text, bool timingOn = true) {
    QvoSymbolResult& r = e.Decoded(symbology, text);
    QvoRereadCheck(e.engine, timingOn, r);
    return r.kind == QvoResultKind::Decoded;
  }
  // The same through the decode loop's check, for area symbols; the result stays for inspection.
  QvoSymbolResult& Area(std::string_view text, QvoPoint aim = {}, int margin = 0) {
    QvoSymbolResult& r = e.Decoded(41, text);
    r.geometry.corners = {QvoResultPoint{100, 100}, {200, 100}, {100, 200}, {200, 200}};
    QvoRereadAfterDecode(e.engine, 0, e.engine.reread.live, aim, margin);
    return r;
  }
  ResultEngine e;
};

TEST_F(QvoReread, ARepeatIsSuppressedWhileSeenWithinTheTimeout) {
  EXPECT_TRUE(Read(1, "4006381333931"));
  for (int i = 0; i < 8; ++i) {
    e.now += 200;
    EXPECT_FALSE(Read(1, "4006381333931")) << i;  // each repeat keeps the window open
  }
  e.now += 1500;
  EXPECT_TRUE(Read(1, "4006381333931"));
  // Without timing every read is delivered.
  EXPECT_TRUE(Read(1, "4006381333931", false));
}

TEST_F(QvoReread, ContinuousModeStillDeliversARepeatOnce) {
  QvoRereadSetMode(e.engine, 4);
  EXPECT_TRUE(Read(1, "4006381333931"));
  e.now += 200;
  EXPECT_FALSE(Read(1, "4006381333931"));
  e.now += 200;
  EXPECT_FALSE(Read(1, "4006381333931"));
  e.now += 1200;
  EXPECT_TRUE(Read(1, "4006381333931"));
  QvoRereadSetMode(e.engine, 1);
  EXPECT_FALSE(e.engine.reread.live.flags & reread_flag::kContinuous);
}

TEST_F(QvoReread, ConfirmationsDependOnTheSymbology) {
  EXPECT_TRUE(Read(23, "CODE128"));    // Code 128: on its first read
  EXPECT_FALSE(Read(15, "12345670"));  // Interleaved 2 of 5: waits for a second identical read
  EXPECT_TRUE(e.engine.reread.live.counter & reread_counter::kWaiting);
  EXPECT_EQ(e.engine.result.kind, QvoResultKind::None);  // waiting: not even a repeat
  EXPECT_TRUE(Read(15, "12345670"));
  // The setting raises every symbology's minimum; a module's own count too.
  ASSERT_EQ(e.Write({'q', 0x40, 3}), 0);
  EXPECT_FALSE(Read(23, "OTHER"));
  EXPECT_FALSE(Read(23, "OTHER"));
  EXPECT_TRUE(Read(23, "OTHER"));
}

TEST_F(QvoReread, Isbt128NeedsThreeReadsUnlessTheCode128EdgeDecoderIsOn) {
  constexpr uint8_t kIsbt128 = 35;
  EXPECT_TRUE(Read(kIsbt128, "=A9999"));  // the edge decoder is on by default
  ASSERT_EQ(e.Write({'C', 'G', 0}), 0);
  EXPECT_FALSE(Read(kIsbt128, "=A1234"));
  EXPECT_FALSE(Read(kIsbt128, "=A1234"));
  EXPECT_TRUE(Read(kIsbt128, "=A1234"));
  EXPECT_TRUE(Read(23, "CODE128"));  // plain Code 128 keeps its single read
  // A setting above three still counts for ISBT 128.
  ASSERT_EQ(e.Write({'q', 0x40, 4}), 0);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(Read(kIsbt128, "=%5678")) << i;
  EXPECT_TRUE(Read(kIsbt128, "=%5678"));
}

TEST_F(QvoReread, AnAddOnDoesNotMakeANewSymbol) {
  EXPECT_TRUE(Read(1, "4006381333931"));
  e.now += 100;
  EXPECT_FALSE(Read(5, "400638133393112"));  // EAN-13 with two add-on digits: the same symbol
  e.now += 100;
  EXPECT_TRUE(Read(1, "4006381333932"));  // a different EAN-13 is new: T2 is 0
}

TEST_F(QvoReread, ACollectionOfDistinctSymbolsKeepsReading) {
  ASSERT_EQ(e.Write({'q', 0x43, 3}), 0);
  EXPECT_EQ(Area("FIRST").continuation, 1u);
  EXPECT_EQ(Area("SECOND").continuation, 1u);
  QvoSymbolResult& third = Area("THIRD");
  EXPECT_EQ(third.kind, QvoResultKind::Decoded);
  EXPECT_EQ(third.continuation, 0u);
  // The second again: new to the repeat test, but in the collection.
  QvoSymbolResult& again = Area("SECOND");
  EXPECT_EQ(again.kind, QvoResultKind::RepeatSuppressed);
  EXPECT_EQ(again.dataLength, 1);
}

TEST_F(QvoReread, AFamilyIsBlockedForTheTimeoutAfterAStamp) {
  QvoRereadStamp(e.engine, QvoFamilyMask(1));
  e.now += 500;
  EXPECT_FALSE(Read(2, "96385074"));  // EAN-8: same family
  EXPECT_EQ(e.engine.result.kind, QvoResultKind::RepeatSuppressed);
  e.now += 900;  // within T1 of the renewed block
  EXPECT_FALSE(Read(3, "036000291452"));
  EXPECT_TRUE(Read(23, "NOT-EAN"));  // another family passes
  e.now += 1100;
  EXPECT_TRUE(Read(3, "036000291452"));
  EXPECT_EQ(e.engine.reread.live.familyMask, 0u);
}

TEST(QvoRereadFamilies, MasksFollowTheModules) {
  EXPECT_EQ(QvoFamilyMask(1), 0x2u);
  EXPECT_EQ(QvoFamilyMask(12), 0x2u);
  EXPECT_EQ(QvoFamilyMask(23), 0x4u);
  EXPECT_EQ(QvoFamilyMask(43), 0x11000u);
  EXPECT_EQ(QvoFamilyMask(59), 0x8004u);
  EXPECT_EQ(QvoFamilyMask(70), 0x10001u);
  EXPECT_EQ(QvoFamilyMask(41), 0u);
  EXPECT_EQ(QvoFamilyMask(73), 0u);
}

TEST_F(QvoReread, CommandCandidatesFollowTheirMode) {
  const auto command = [this] {
    QvoSymbolResult& r = e.Decoded(23, "cmd");
    r.dataForm = QvoDataForm::Command;
    QvoRereadCheck(e.engine, false, r);
    return r.kind == QvoResultKind::Decoded;
  };
  EXPECT_TRUE(command());
  ASSERT_EQ(e.Write({'t', 0x40, 1}), 0);
  e.now += 50000;
  EXPECT_TRUE(command());
  e.now += 60001;
  EXPECT_FALSE(command());  // a minute without one: they stop passing
  ASSERT_EQ(e.Write({'t', 0x40, 0}), 0);
  EXPECT_TRUE(command());
  ASSERT_EQ(e.Write({'t', 0x40, 2}), 0);
  EXPECT_FALSE(command());
}

TEST_F(QvoReread, StatisticsModeCountsAndSuppresses) {
  QvoSetStatisticsMode(e.engine, 1);
  EXPECT_FALSE(Read(23, "A"));
  EXPECT_FALSE(Read(23, "B"));
  EXPECT_EQ(e.engine.reread.readsSeen, 2);
  EXPECT_EQ(e.engine.reread.resultsCounted, 2);
  e.now += 1000;
  Read(23, "C");
  EXPECT_EQ(e.engine.reread.readsSeen, 1);
}

TEST_F(QvoReread, AimPointSelectionKeepsOnlyTheSymbolUnderTheAimer) {
  ASSERT_EQ(e.Write({'q', 0x41, 1}), 0);
  ASSERT_EQ(e.Write({'{', '@', 1}), 0);  // full search: no aim-line span to test
  const QvoRereadSnapshot before = e.engine.reread.live;
  EXPECT_EQ(Area("MISSED", {300, 300}).kind, QvoResultKind::None);
  EXPECT_EQ(e.engine.reread.live.candidateHash1, before.candidateHash1);  // withdrawn without a trace
  EXPECT_EQ(Area("UNDER", {150, 150}).kind, QvoResultKind::Decoded);
  EXPECT_EQ(Area("NEAR", {205, 150}, 10).kind, QvoResultKind::Decoded);  // the margin grows the corners
}

TEST_F(QvoReread, AResultThatCannotBeHandedOutLeavesNoTrace) {
  const QvoRereadSnapshot before = e.engine.reread.live;
  uint8_t full[2] = {'x', 0};
  e.engine.output = QvoOutputBuffer{full, 1, 2};
  QvoSymbolResult& r = e.Decoded(41, "QR-DATA");
  QvoRereadAfterDecode(e.engine, 0, before, {}, 0);
  EXPECT_EQ(r.kind, QvoResultKind::Dropped);
  EXPECT_EQ(e.engine.reread.live.candidateHash1, before.candidateHash1);
}

TEST_F(QvoReread, CompositesRepeatOnlyAfterTheTimeout) {
  // Each join is recorded as the held-part update completes it.
  const auto joined = [&](uint8_t symbology, std::string_view text, uint32_t passWord = 0) -> QvoSymbolResult& {
    QvoSymbolResult& r = e.Decoded(symbology, text);
    QvoRereadRecordJoin(e.engine, r);
    QvoRereadAfterDecode(e.engine, passWord, e.engine.reread.live, {}, 0);
    return r;
  };
  EXPECT_EQ(joined(47, "0123456789012|CC").kind, QvoResultKind::Decoded);
  // The same message again is a repeat: T1 applies.
  e.now += 300;
  EXPECT_EQ(joined(47, "0123456789012|CC").kind, QvoResultKind::RepeatSuppressed);
  e.now += 1100;
  EXPECT_EQ(joined(47, "0123456789012|CC").kind, QvoResultKind::Decoded);
  // Another composite (another length or another symbology) within T1 is a new symbol: T2 (0 ms) applies.
  e.now += 300;
  EXPECT_EQ(joined(47, "0123456789012|CCD").kind, QvoResultKind::Decoded);
  e.now += 300;
  EXPECT_EQ(joined(55, "0123456789012|CCD").kind, QvoResultKind::Decoded);
  EXPECT_EQ(e.engine.reread.live.joined.olderSymbology, 47);
  EXPECT_EQ(e.engine.reread.live.joined.newerLength, 17);
  // A line the linear front end already handled is not checked again here.
  EXPECT_EQ(joined(55, "0123456789012|CCD", 1).kind, QvoResultKind::Decoded);
}

TEST(QvoGrownQuad, InsideBordersAndCoincidingCorners) {
  const std::array<QvoPoint, 4> square{QvoPoint{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_TRUE(QvoPointInGrownQuad(square, 0, {5, 5}));
  EXPECT_TRUE(QvoPointInGrownQuad(square, 0, {10, 5}));  // borders count
  EXPECT_FALSE(QvoPointInGrownQuad(square, 0, {12, 5}));
  EXPECT_TRUE(QvoPointInGrownQuad(square, 3, {12, 5}));
  EXPECT_TRUE(QvoPointInGrownQuad(square, 3, {-3, -3}));  // a grown corner itself
  // Two corners in one place: that side moves them by nothing, and nothing divides by zero.
  const std::array<QvoPoint, 4> triangle{QvoPoint{0, 0}, {10, 0}, {10, 0}, {0, 10}};
  EXPECT_TRUE(QvoPointInGrownQuad(triangle, 2, {3, 3}));
  EXPECT_FALSE(QvoPointInGrownQuad(triangle, 2, {20, 20}));
}

TEST_F(QvoReread, HashesUseTheCrcForImagers) {
  QvoSymbolResult& r = e.Decoded(23, "123456789");
  EXPECT_EQ(QvoResultHash(e.engine, 9, r).h2, 0xBB3D);  // CRC-16/ARC check value
  EXPECT_NE(QvoResultHash(e.engine, 8, r), QvoResultHash(e.engine, 9, r));
  // Long data from other readers use running sums.
  e.engine.api.readerMode = QvoReaderMode::ElementWidths;
  QvoSymbolResult& longer = e.Decoded(23, "ABCDEFGHIJKLMNOPQRSTUV");
  const QvoResultHashes sums = QvoResultHash(e.engine, longer.dataLength, longer);
  EXPECT_NE(sums.h2, 0);
  EXPECT_EQ(sums, QvoResultHash(e.engine, longer.dataLength, longer));
}

}  // namespace
}  // namespace kestro::qvo
