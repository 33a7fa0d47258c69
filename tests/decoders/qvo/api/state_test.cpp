/*
 * Checks the engine's basic state types without running a decode. A result block is a view over
 * the caller's bytes, so its tests compare raw offsets and bounds. Text gathers in an output
 * buffer and reaches a symbol result only through Commit.
 */
#include "decoders/qvo/api/state.h"

#include "decoders/qvo/api/services.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestro::qvo {
namespace {

TEST(QvoResultBlock, FieldsLieWhereTheHostReadsThem) {
  std::vector<uint8_t> bytes(64, 0xEE);
  QvoResultBlock block(bytes);
  block.SetPresent(1);
  block.SetStatus(12);
  block.SetSymbology(23);
  // Corners take four bytes each from offset 14, x before y, low byte first: corner 3 starts at 14
  // + 3 * 4 = 26, its y at 28.
  block.SetCorner(3, {0x1234, 0x5678});
  block.SetRecordKind(5);
  block.SetDataLength(3);
  block.SetTrailerLength(4);
  block.SetRecordFlag(2);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[4], 12);
  EXPECT_EQ(bytes[12], 23);
  EXPECT_EQ(bytes[14 + 12], 0x34);
  EXPECT_EQ(bytes[14 + 15], 0x56);
  EXPECT_EQ(bytes[40], 5);
  EXPECT_EQ(bytes[44], 3);
  EXPECT_EQ(bytes[48], 4);
  EXPECT_EQ(bytes[52], 2);
  EXPECT_EQ(block.DataArea().data(), bytes.data() + 53);
  EXPECT_TRUE(block.HasResult());
}

TEST(QvoResultBlock, WritesBeyondASmallBlockAreDropped) {
  std::vector<uint8_t> bytes(10, 0);
  QvoResultBlock block(bytes);
  block.SetStatus(7);
  // The length at offset 44 lies outside the ten bytes, so it reads back as 0, not 99.
  block.SetDataLength(99);
  block.SetRecordFlag(1);
  EXPECT_EQ(block.Status(), 7u);
  EXPECT_EQ(block.DataLength(), 0u);
  EXPECT_TRUE(block.DataArea().empty());
  EXPECT_TRUE(block.Data().empty());
}

TEST(QvoOutputBuffer, KeepsRoomForTheTerminatorAndCommitsText) {
  std::array<uint8_t, 4> area{};
  QvoOutputBuffer out{area.data(), 0, 4};
  out.AppendString("ABCDE");
  EXPECT_EQ(out.length, 3u);
  EXPECT_EQ(area[3], 0);
  QvoSymbolResult result;
  out.Commit(result);
  EXPECT_EQ(result.kind, QvoResultKind::Decoded);
  EXPECT_EQ(result.dataForm, QvoDataForm::Text);
  EXPECT_EQ(result.dataLength, 3);

  std::array<uint8_t, 1> one{};
  QvoOutputBuffer tiny{one.data(), 0, 1};
  // The terminator takes the only byte, and committing an empty buffer leaves the result's kind
  // alone.
  tiny.AppendByte('x');
  EXPECT_EQ(tiny.length, 0u);
  QvoSymbolResult untouched;
  tiny.Commit(untouched);
  EXPECT_EQ(untouched.kind, QvoResultKind::None);
}

TEST(QvoSymbolResult, DirectionIsSignedOnEveryTarget) {
  QvoSymbolResult result;
  // Plain char is unsigned on some targets, where -1 would read back as 255.
  result.direction = -1;
  EXPECT_LT(result.direction, 0);
  result.Clear();
  EXPECT_EQ(result.direction, 1);
}

TEST(QvoEngine, StartsWithEmptyModuleSlots) {
  QvoEngine engine;
  EXPECT_EQ(engine.linear, nullptr);
  EXPECT_EQ(engine.lineMethod.edgeMethodCounter, -1);
  QvoResetScanPass(engine, true);
  EXPECT_EQ(engine.scanPass.flags, 1);
  // A reset replaces the flags, so bit 0 from the first call is gone.
  QvoResetScanPass(engine, false);
  EXPECT_EQ(engine.scanPass.flags, 0x1C);
}

}  // namespace
}  // namespace kestro::qvo
