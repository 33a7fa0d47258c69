/*
 * Checks the records of symbols that were located but not decoded, and the results made from them
 * for the host. Records go into a decode context, where overlapping ones are merged, and are
 * reported unless they touch a region that was decoded. Postal symbols take another path: a single
 * best score is kept and turned into a result of its own.
 */
#include "decoders/integrated/core/session/undecodable.h"

#include <gtest/gtest.h>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/session.h"

namespace kestro {
namespace {

// Corners in stored order: top left, top right, bottom left, bottom right.
CandidateQuad Box(int x, int y, int w, int h) {
  return {{Point{x, y}, Point{x + w, y}, Point{x, y + h}, Point{x + w, y + h}}};
}

IntgUndecodable Record(uint32_t letter, const CandidateQuad& corners, uint32_t modifier = 0) {
  return {.letter = letter, .modifier = modifier, .corners = corners};
}

TEST(Undecodables, ARecordInsideAnotherIsDroppedAndOneAroundAnotherReplacesIt) {
  IntgDecodeContext ctx;
  ctx.bandOffsetY = 5;
  IntgAddUndecodable(ctx, Record('C', Box(0, 0, 40, 20)));
  ASSERT_EQ(ctx.undecodables.Count(), 1);
  // The box's centre is (20, 10) in band rows, and the offset of 5 makes it 15.
  EXPECT_EQ(ctx.undecodables[0].centre, (Point{20, 15}));
  EXPECT_EQ(ctx.undecodables[0].corners[0], (Point{0, 5}));  // image rows

  IntgAddUndecodable(ctx, Record('A', Box(10, 5, 30, 10)));  // its centre lies in the first
  EXPECT_EQ(ctx.undecodables.Count(), 1);
  // With the offset it spans rows -5 to 55 and columns -10 to 90, around the centre (20, 15).
  IntgAddUndecodable(ctx, Record('F', Box(-10, -10, 100, 60)));  // holds the first's centre
  ASSERT_EQ(ctx.undecodables.Count(), 1);
  EXPECT_EQ(ctx.undecodables[0].letter, 'F');
  IntgAddUndecodable(ctx, Record('I', Box(200, 0, 40, 20)));
  ASSERT_EQ(ctx.undecodables.Count(), 2);
  EXPECT_EQ(ctx.undecodables[0].letter, 'I');  // newest first
}

TEST(Undecodables, ReportedUnlessOnARegionThatWasDecoded) {
  IntgDecodeContext ctx;
  ctx.quad = Box(0, 0, 40, 20);
  IntgAddFoundRegion(ctx, 0);

  IntgAddUndecodable(ctx, Record('L', Box(300, 0, 40, 20)));
  auto apart = IntgUndecodableSymbolResult(ctx);
  ASSERT_TRUE(apart);
  EXPECT_EQ(apart->length, kIntgNoData);
  EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(apart->data)), "   Undecodable Symbol");
  EXPECT_EQ(apart->details[3], 100);  // the score word of this letter
  EXPECT_EQ(apart->modifier, 0);
  EXPECT_EQ(apart->x, (std::array<int32_t, 4>{300, 300, 340, 340}));

  IntgAddUndecodable(ctx, Record('X', Box(30, 10, 40, 20), '3'));  // crosses the decoded region
  // The older record 'L', reported a moment ago, is not offered in its place.
  EXPECT_FALSE(IntgUndecodableSymbolResult(ctx));
  ctx.undecodables.Clear();
  IntgAddUndecodable(ctx, Record('X', Box(100, 100, 40, 20), '3'));
  auto plain = IntgUndecodableSymbolResult(ctx);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->modifier, '3');
  EXPECT_TRUE(plain->details.Empty());  // this code has no details, and its reader sees zeros
  EXPECT_EQ(plain->details[1], 0);
}

TEST(Undecodables, PostalScoreKeepsTheBestCandidateInTheReference) {
  IntgEngineSettings().SetEngineDefaults();  // a score divisor of 72
  IntgDecodeContext ctx;
  ctx.postal.reference = Box(0, 0, 100, 100);
  EXPECT_FALSE(IntgUndecodablePostalResult(ctx));  // nothing above the floor

  // Within the reference, so it is kept with its score of 40. The 90 that follows is higher but
  // lies outside, and the centre checked below is still that of this box.
  ctx.quad = Box(10, 10, 20, 10);
  IntgKeepBestRegionScore(ctx, false, 40);
  ctx.quad = Box(200, 10, 20, 10);  // outside the reference
  IntgKeepBestRegionScore(ctx, false, 90);
  ctx.quad = Box(50, 50, 20, 10);
  IntgKeepBestRegionScore(ctx, false, 30);  // lower
  auto postal = IntgUndecodablePostalResult(ctx);
  ASSERT_TRUE(postal);
  EXPECT_EQ(postal->LetterByte(), 'p');
  // The kept 40 counts as 30 here, which gives 3000 / 72 = 41 in whole numbers.
  EXPECT_EQ(postal->details[1], 100 * 30 / 72);
  EXPECT_EQ((Point{postal->centreX, postal->centreY}), (Point{20, 15}));
  EXPECT_EQ(postal->x, (std::array<int32_t, 4>{30, 30, 10, 10}));

  ctx.quad = Box(10, 10, 20, 10);
  IntgKeepBestRegionScore(ctx, false, 900);
  // A score of 900 would come out far above 100, so the value is capped at 75.
  EXPECT_EQ(IntgUndecodablePostalResult(ctx)->details[1], 75);  // never as sure as a decode

  // The flag rules out a postal report for the rest of this context: the later 900 does not bring
  // it back.
  IntgKeepBestRegionScore(ctx, true, 0);
  EXPECT_EQ(ctx.postal.bestScore, kIntgPostalNoReport);
  IntgKeepBestRegionScore(ctx, false, 900);
  EXPECT_FALSE(IntgUndecodablePostalResult(ctx));
}

}  // namespace
}  // namespace kestro
