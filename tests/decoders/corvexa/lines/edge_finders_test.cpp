/*
 * Checks the finders that turn a line of grey samples into bar edges, and the helpers around them.
 * Rows come either from a photographed bar pattern, where widths need to match only within a
 * tolerance, or from short hand-made arrays, where exact positions are expected. LineOf wraps a
 * row in a line state, whose buffers the finders fill; the profile finders need values first, then
 * envelopes, then edges. Positions count sixteenths of the sample spacing, so n samples end at 16
 * * (n - 1).
 */
#include <gmock/gmock.h>

#include <cmath>
#include <numbers>
#include <random>

#include "decoders/corvexa/lines/conditioning.h"
#include "decoders/corvexa/lines/envelopes.h"
#include "decoders/corvexa/lines/fft.h"
#include "decoders/corvexa/lines/segment_edges.h"
#include "support/frames.h"

namespace kestro {
namespace {

using testing::ElementsAre;
using Row = std::vector<uint8_t>;

// In modules, starting and ending with a bar, which is why the count is odd.
const std::vector<double> kWidths{2, 1, 1, 2, 1, 4, 1, 1, 3, 2, 1, 1, 1, 3, 4, 1, 2, 2, 1, 1, 2, 3, 3, 1, 1, 1, 2};

Row RowAcrossBars(const Shot& shot) {
  const Image frame = Photograph(DrawBars(kWidths, 4), shot);
  const auto row = frame.View().Row(kFrameHeight / 2);
  return {row.begin(), row.end()};
}

CvxLineState LineOf(const Row& row, bool darkOnLight = true) {
  CvxLineState line(static_cast<int>(row.size()));
  line.samples = CvxLineSamples::Of(row, darkOnLight);
  return line;
}

// Whether the drawn bars appear in the list, as bars. Like the readers it measures from edge to similar edge, since
// the finders may thin or thicken all bars alike.
bool ShowsBars(const EdgeList& edges, double module) {
  const int count = static_cast<int>(kWidths.size());
  // Entry 0 is the start of the line and entry 1 the first change to a bar, so bars begin at odd
  // entries and the search moves by two. The 27 widths need 28 edges, hence the strict limit on
  // first + count.
  for (int first = 1; first + count < edges.Count(); first += 2) {
    double worst = 0;
    for (int at = 0; at + 1 < count; ++at) {
      // Two neighbouring elements are measured together, so whatever a bar gains its space loses.
      // With modules of 2.3 the first pair, 2 + 1, should span 16 * 2.3 * 3 = 110.4.
      worst = std::max(worst, std::abs(edges.Width(first + at, 2) / (16 * module) - kWidths[at] - kWidths[at + 1]));
    }
    if (worst < 0.3) return true;
  }
  return false;
}

TEST(EdgeFinders, TunedFinderMeasuresBarsUnderEitherEnvelope) {
  for (const bool inverted : {false, true}) {
    const Row row = RowAcrossBars({.moduleSize = 2.3, .noise = 3, .inverted = inverted});
    for (const bool hull : {false, true}) {
      CvxLineState line = LineOf(row);
      const CvxProfile profile = line.profile.First(line.samples.count);
      // The envelopes are computed from the values in the profile, and the tuning from both, so
      // these steps cannot be reordered.
      std::ranges::copy(row, profile.values.begin());
      hull ? CvxProfileEnvelopes(profile, line.hullPoints) : CvxRunningEnvelopes(profile);
      CvxProfileToEdges(profile, CvxTuneEdgeParams(profile), !inverted, line.edges);
      EXPECT_TRUE(ShowsBars(line.edges, 2.3))
          << "inverted " << inverted << ", hull " << hull << ": " << testing::PrintToString(line.edges.positions);
      EXPECT_EQ(line.edges.Length(), 16 * (kFrameWidth - 1));
    }
  }
}

TEST(EdgeFinders, EachVariantOfALineOnlyEngineMeasuresBarsAlone) {
  using enum CvxLineVariant;
  for (const bool inverted : {false, true}) {
    const Row row = RowAcrossBars({.moduleSize = 11.5, .blur = 1.5, .noise = 1.5, .inverted = inverted});
    // The pitch is the number of original samples behind each sample of the reduced line. Edges
    // are counted in the reduced samples, so a module of 11.5 measures 5.75 when halved and 2.875
    // when quartered.
    for (const auto& [variant, pitch] : {std::pair{Cautious, 1}, {Keen, 1}, {Halved, 2}, {Quartered, 4}}) {
      for (const int lineMode : {0, CvxModeLineSamples::kFastEnvelopes}) {
        CvxLineState line = LineOf(row, !inverted);
        CvxLineConditioner(line, lineMode).FindEdges(variant);
        EXPECT_TRUE(ShowsBars(line.edges, 11.5 / pitch))
            << "inverted " << inverted << ", variant " << static_cast<int>(variant) << ", mode " << lineMode << ": "
            << testing::PrintToString(line.edges.positions);
      }
    }
  }
}

TEST(EdgeFinders, TableDrivenFinderPlacesEdgesTowardsTheBars) {
  const Row row{50, 50, 200, 200, 50, 50, 200, 200, 50, 50, 50, 200, 200, 200, 50, 50};
  CvxLineState line = LineOf(row);
  CvxSegmentEdges({{2, 3, 1024}, {7, 7}}, CvxLoadFineProfile(line), line.edges);
  // The steps lie midway between samples, at 24, 56, 88, 120, 168 and 216. Each edge is expected
  // two sixteenths inside the dark bar: the first ends at 22 and the second begins at 58. The
  // inverted rule treats the light stretches as bars, so the shifts change sign, to 26 and 54. The
  // row starts dark, which gives the first list an empty first space.
  EXPECT_THAT(line.edges.positions, ElementsAre(0, 0, 22, 58, 86, 122, 166, 218));
  CvxSegmentEdges(CvxFineEdgeRule{{2, 3, 1024}, {8, 10}}.Inverted(), CvxLoadFineProfile(line), line.edges);
  EXPECT_THAT(line.edges.positions, ElementsAre(0, 26, 54, 90, 118, 170, 214));
}

TEST(EdgeFinders, RippleCollapsesToOneEdgeOrNone) {
  EdgeList edges{{0, 100, 168, 184, 200, 300, 488, 504, 600, 900}};
  // The numbers are samples, and consecutive ones form a run. Samples 10 to 13 cover 160 to 208
  // with three edges, which leave one in the middle, 184; samples 30 to 32 cover 480 to 512 with
  // two, which cancel out. Keeping the parity keeps bars and spaces alternating.
  CvxCollapseRuns(edges, std::vector{3, 10, 11, 12, 13, 30, 31, 32, 45});
  EXPECT_THAT(edges.positions, ElementsAre(0, 100, 184, 300, 600, 900));
}

TEST(EdgeFinders, FlatLineIsTunedToTheMiddle) {
  CvxProfileBuffers buffers(40);
  const CvxProfile profile = buffers.First(40);
  CvxRunningEnvelopes(profile);
  EXPECT_EQ(CvxTuneEdgeParams(profile), (CvxEdgeParams{2, 2, 128, 128, 128}));
}

// Shade and position of every record.
std::vector<std::pair<int, int>> RecordsOf(const Row& row) {
  CvxLineState line = LineOf(row);
  const CvxProfile profile = CvxLoadFineProfile(line);
  CvxEnvelopesAndDiffs(profile);
  CvxProfileEdgeRecords(profile, line.elements.records);
  std::vector<std::pair<int, int>> summary;
  for (const CvxElementRecord& record : line.elements.records) {
    summary.emplace_back(record.shade >> CvxElementRecord::kShadeBits, record.position);
  }
  return summary;
}

TEST(ElementRecords, GiveShadeAndClosingEdge) {
  using testing::Pair;
  // A row without contrast is a single light record that ends at the last sample, 16 * 8 = 128.
  EXPECT_THAT(RecordsOf(Row(9, 80)), ElementsAre(Pair(7, 128)));
  // A dark run at the end of the row gets no record of its own: the last light record extends to
  // the final sample, here 16 * 10 = 160. The two rows below end in the same way.
  EXPECT_THAT(RecordsOf({50, 50, 200, 200, 50, 50, 200, 200, 50, 50, 50}),
              ElementsAre(Pair(1, 23), Pair(7, 57), Pair(1, 87), Pair(7, 160)));
  EXPECT_THAT(RecordsOf({10, 10, 10, 10, 200, 200, 200, 200, 10, 10, 10, 10}), ElementsAre(Pair(1, 55), Pair(7, 176)));
  EXPECT_THAT(RecordsOf({0, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0}),
              ElementsAre(Pair(1, 55), Pair(7, 121), Pair(1, 183), Pair(7, 304)));
}

TEST(EdgeFinders, StayInsideRandomRows) {
  // The seed is fixed and the values are reduced with a plain remainder, so a failing round can be
  // repeated. One grey level, which gives a flat row, is among the possible cases.
  std::minstd_rand random(1);
  for (int round = 0; round < 600; ++round) {
    Row row(8 + random() % 300);
    const unsigned levels = 1 + random() % 256;
    for (uint8_t& grey : row) grey = random() % levels;
    CvxLineState line = LineOf(row, round % 2 == 0);
    for (const int variant : {0, 1, 2, 3}) {
      CvxLineConditioner(line, 0).FindEdges(static_cast<CvxLineVariant>(variant));
      // At most one edge per sample, plus the two ends of the line.
      EXPECT_LE(line.edges.Count(), line.samples.count + 2);
    }
    EXPECT_EQ(RecordsOf(row).back().second, 16 * (line.samples.count - 1));

    const CvxProfile profile = line.profile.First(line.samples.count);
    // The raw greys are copied in again because the envelopes must belong to this row and not to
    // what the variants left in the buffers.
    std::ranges::copy(row, profile.values.begin());
    round % 3 == 0 ? CvxProfileEnvelopes(profile, line.hullPoints) : CvxRunningEnvelopes(profile, 200);
    CvxProfileToEdges(profile, CvxTuneEdgeParams(profile), true, line.edges);
    EXPECT_TRUE(std::ranges::is_sorted(line.edges.positions));
  }
}

TEST(Fft, FindsTheFrequencyOfAColumn) {
  constexpr int kCount = 16;
  std::vector<CvxPoint> data(2 * kCount);
  for (int index = 0; index < kCount; ++index) {
    const double angle = 2 * std::numbers::pi * 3 * index / kCount;
    // Only even slots are filled, since the transform is called with a stride of 2; the odd ones
    // must come through as they were. Three turns over 16 points put the whole sum, 16 * 1000,
    // into bin 3, which is slot 6. The tolerance of 80 covers the rounding to integers.
    data[2 * index] = {static_cast<int>(1000 * std::cos(angle)), static_cast<int>(1000 * std::sin(angle))};
  }
  CvxFftInPlace(data, kCount, 2);
  for (int index = 0; index < 2 * kCount; ++index) {
    EXPECT_LT(CvxDistL1(data[index], {index == 2 * 3 ? 1000 * kCount : 0, 0}), 80) << index;
  }
}

}  // namespace
}  // namespace kestro
