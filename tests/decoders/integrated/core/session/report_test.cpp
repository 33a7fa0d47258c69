/*
 * Hands made-up results straight to the reporting functions, with no decode running, and checks
 * what the host receives. The fixture installs host callbacks in the global current request; they
 * copy each result into a file-level list, count the polls and give a prepared answer. On top of
 * that the tests check which repeats are dropped, when the host is asked to go on, how a stop
 * leaves the decode and in which order a symbol's corners are handed over.
 */
#include "decoders/integrated/core/session/report.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/session.h"

namespace kestro {
namespace {

// A copy of one result as the host saw it. It owns its text, because the result holds just a
// pointer into a buffer that Decoded reuses.
struct Seen {
  uint32_t letter;
  std::string text;
  int32_t length;
  std::array<int32_t, 4> x;
  std::array<int32_t, 4> y;
  Point centre;
  IntgResultDetails details;
};

std::vector<Seen> seen;
int polls = 0;
int answer = 1;

class Reporting : public testing::Test {
 protected:
  // Tests also call this between cases, to empty the list, restart the poll count and put the
  // repeat settings back to their defaults.
  void SetUp() override {
    seen.clear();
    polls = 0;
    answer = 1;
    IntgEngineSettings().SetEngineDefaults();
    IntgDecodeParams& host = IntgGlobal().currentRequest;
    host.onResult = [](const IntgResult& r) {
      // Without data the length is the kIntgNoData marker and not a count, so the text is measured
      // up to its terminator.
      const std::string text(reinterpret_cast<const char*>(r.data),
                             r.HasData() ? r.length : std::strlen(reinterpret_cast<const char*>(r.data)));
      seen.push_back({r.letter, text, r.length, r.x, r.y, {r.centreX, r.centreY}, r.details});
    };
    host.mayContinue = [] {
      ++polls;
      return answer;
    };
  }

  static IntgResult Decoded(uint32_t letter, const std::string& text, Point centre) {
    // Static, so that the pointer in the returned result outlives the call. The next call
    // overwrites the text, so a result has to be reported before another is made.
    static std::string keep;
    keep = text;
    IntgResult r;
    r.letter = letter;
    r.data = reinterpret_cast<const uint8_t*>(keep.data());
    r.length = static_cast<int32_t>(keep.size());
    r.centreX = centre.x;
    r.centreY = centre.y;
    return r;
  }

  // Reports "]C0ABC" at (0, 0), then again at (0, distance), and answers how many reached the host.
  int ReportTwice(int32_t byDistance, int32_t repeatDistance, uint32_t secondLetter = 'C') {
    IntgEngineSettings()[IntgSetting::RepeatsByDistance] = byDistance;
    IntgEngineSettings()[IntgSetting::RepeatDistance] = repeatDistance;
    // A fresh context has no earlier result to compare with, so each call starts from nothing.
    IntgDecodeContext ctx;
    IntgResult first = Decoded('C', "]C0ABC", {0, 0});
    IntgReportResult(ctx, first);
    IntgResult second = Decoded(secondLetter, "]C0ABC", {6, 8});  // 10 pixels away
    second.modifier = '1';                                        // not compared
    IntgReportResult(ctx, second);
    return static_cast<int>(seen.size());
  }

  IntgDecodeContext ctx_;
};

// Distances are compared squared: the two centres are 6 * 6 + 8 * 8 = 100 apart, which a distance
// of 11 (121) still covers. With RepeatsByDistance at 0 the position plays no part.
TEST_F(Reporting, RepeatsAreDroppedAnywhereOrWithinTheDistance) {
  EXPECT_EQ(ReportTwice(0, 0), 1);
  SetUp();
  EXPECT_EQ(ReportTwice(1, 10), 2);  // 100 is not below 100
  SetUp();
  EXPECT_EQ(ReportTwice(1, 11), 1);
  SetUp();
  EXPECT_EQ(ReportTwice(1, 0), 2);  // nothing recorded
  SetUp();
  EXPECT_EQ(ReportTwice(0, 0, 'C' | kIntgLetterFlagB), 2);  // the flags are part of the letter
  EXPECT_EQ(polls, 2);                                      // the host is asked after each result with data
}

TEST_F(Reporting, ResultsWithoutDataAreNeitherRecordedNorFollowedByAQuestion) {
  IntgResult none = Decoded('C', "   x", {0, 0});
  none.length = kIntgNoData;
  IntgReportResult(ctx_, none);
  IntgReportResult(ctx_, none);
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(polls, 0);
  EXPECT_EQ(seen[0].length, kIntgNoData);
}

TEST_F(Reporting, AStopAfterAResultLeavesTheDecode) {
  answer = kIntgHostStop;
  IntgResult r = Decoded('E', "]E0123", {0, 0});
  // The host gets the result before it is asked, so the stop does not lose it. The exception then
  // unwinds whatever decoder made the report.
  EXPECT_THROW(IntgReportResult(ctx_, r), IntgDecodeStopped);
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(IntgGlobal().runStatus, IntgSessionStatus::Stopped);
}

TEST_F(Reporting, CornersFollowTheSymbologyAndOrientation) {
  // Stored corner i has x = i and y = 10 * i, so the x in a result corner names the stored corner
  // it came from. For the first case result corner 1 is (2, 120): stored corner 2 plus the band
  // offset of 100.
  ctx_.quad = CandidateQuad{{Point{0, 0}, Point{1, 10}, Point{2, 20}, Point{3, 30}}};
  ctx_.bandOffsetY = 100;
  struct Case {
    uint32_t letter;
    int32_t modifier;
    uint32_t orientation;
    std::array<int32_t, 4> order;  // which stored corner lands in result corners 0..3
  };
  const Case cases[] = {
      {'C', '0', 0, {0, 2, 3, 1}}, {'C', '0', 1, {2, 0, 1, 3}}, {'d', '1', 5, {1, 3, 2, 0}},
      {'e', 0, 1, {1, 3, 2, 0}},   {'p', '0', 0, {1, 3, 2, 0}}, {'p', '0', 2, {2, 0, 1, 3}},
      {'Q', '1', 0, {0, 1, 3, 2}}, {'Q', '1', 1, {2, 0, 1, 3}}, {'Q', '1', 3, {1, 3, 2, 0}},
      {1, 0, 4, {3, 1, 0, 2}},     {'X', '1', 2, {3, 1, 0, 2}}, {'X', 'B', 0, {1, 3, 2, 0}},
      {'X', 'D', 5, {3, 1, 0, 2}}, {'X', 'D', 9, {1, 0, 2, 3}}, {13, 0, 6, {2, 3, 1, 0}},
      {'Z', 0, 3, {0, 2, 3, 1}},  // no decoder reports it: any order will do
  };
  for (const Case& c : cases) {
    IntgResult r;
    r.letter = c.letter;
    r.modifier = c.modifier;
    IntgSymbolCornersToResult(ctx_, r, c.orientation);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(r.x[i], c.order[i]) << c.letter << " " << c.orientation << " corner " << i;
      EXPECT_EQ(r.y[i], c.order[i] * 10 + 100);
    }
    // The centre was 0 and is moved by the band offset too, so a caller passes it in band rows.
    EXPECT_EQ(r.centreY, 100);
  }
  IntgResult untouched;
  untouched.letter = 'Q';
  untouched.x = {7, 7, 7, 7};
  // Orientation 2 has no corner order for this letter, and the corners keep what the caller put
  // there.
  IntgSymbolCornersToResult(ctx_, untouched, 2);
  EXPECT_EQ(untouched.x, (std::array<int32_t, 4>{7, 7, 7, 7}));
}

TEST(IntgResultDetails, MissingWordsReadZero) {
  // Sized puts the record's size in bytes in front: three words of 4 bytes make 12, followed by
  // the 0 and the 100.
  const IntgResultDetails sized = IntgResultDetails::Sized({0, 100});
  EXPECT_EQ(sized[0], 12);
  EXPECT_EQ(sized[2], 100);
  EXPECT_EQ(sized[7], 0);
  const IntgResultDetails flag{1};  // a record whose only word is a flag
  EXPECT_EQ(flag[0], 1);
  EXPECT_EQ(IntgResultDetails{}[1], 0);
  EXPECT_EQ(IntgResultDetails{}[-1], 0);
}

}  // namespace
}  // namespace kestro
