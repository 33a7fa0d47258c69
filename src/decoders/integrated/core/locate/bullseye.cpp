#include "decoders/integrated/core/locate/bullseye.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "decoders/integrated/core/image/image.h"
#include "decoders/integrated/core/locate/row_scan.h"
#include "decoders/integrated/core/math/arrays.h"
#include "decoders/integrated/core/math/profiles.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/entries.h"
#include "decoders/integrated/core/session/session.h"

namespace kestro {
namespace {

constexpr int kRowWindow = 8;      // edges of the rings crossed along a row
constexpr int kColumnWindow = 10;  // and down the column
constexpr int kLeastTolerance = 2;
constexpr int32_t kSmallColumn = 39;  // column profiles up to this long are sharpened first
constexpr int32_t kShortestColumn = 14;
constexpr int kSharpenGain = 6;
constexpr int kSharpenStep = 2;
constexpr int kEnvelopeShiftUpper = 8;
constexpr int kEnvelopeShiftLower = 10;

// A little more than the longest column: the small path reads four values beyond it.
using ColumnBuffer = std::array<int32_t, kIntgBullseyeLongestColumn + 8>;

// The sum of a pair of edges placed symmetrically in the window is twice its centre; all four pairs must agree.
bool RowWindowIsSymmetric(std::span<const int32_t, kRowWindow> e) {
  const int tolerance =
      std::max((std::abs(e[7] - e[5]) + std::abs(e[6] - e[4]) + std::abs(e[3] - e[1]) + std::abs(e[2] - e[0])) >> 5,
               kLeastTolerance);
  const std::array<int32_t, 4> q{e[3] - e[4], e[1] - e[6], e[5] - e[2], e[7] - e[0]};
  for (size_t a = 0; a < q.size(); ++a) {
    for (size_t b = a + 1; b < q.size(); ++b) {
      if (std::abs(q[a] - q[b]) > tolerance) return false;
    }
  }
  return true;
}

int32_t RowWindowCentre(std::span<const int32_t, kRowWindow> e) {
  const int32_t sum = (e[3] - e[4]) + (e[1] - e[6]) + (e[5] - e[2]) + (e[7] - e[0]);
  return (std::abs(sum) >> 3) + 2;  // from the gradient convention back to a column
}

// Five symmetric pairs round one centre, and the two innermost rings as wide as the first.
bool ColumnWindowIsBullseye(std::span<const int32_t, kColumnWindow> e) {
  const int32_t d = e[0] - e[9];
  if (d < 0) return false;
  int spread = 0;
  for (int k = 0; k + 2 < kColumnWindow; ++k) spread += std::abs(e[k + 2] - e[k]);
  const int tolerance = std::max(spread >> 6, kLeastTolerance);
  const auto near = [tolerance](int32_t a, int32_t b) { return std::abs(a - b) <= tolerance; };
  const int32_t ring = e[1] - e[3];
  return near(e[8] - e[1], d) && near(e[2] - e[7], d) && near(e[6] - e[3], d) && near(e[4] - e[5], d) &&
         near(e[2] - e[0], ring) && near(e[4] - e[2], ring);
}

struct ColumnEdges {
  int count = 0;
  int32_t span = 0;    // what the decoder is told of the profile's length
  int32_t origin = 0;  // the row of edge position 0
};

// Short columns are sharpened and differenced, longer ones cut between their grey envelopes.
ColumnEdges ColumnEdgeList(ColumnBuffer& profile, ColumnBuffer& edges, int32_t start, int32_t length, bool small) {
  int32_t* p = profile.data();
  if (small) {
    IntgSecondDifference(p, p, kSharpenGain, kSharpenStep, length - 4);
    IntgArraySub(p, p + 1, p, length - 6);
    const int count = IntgFindProfileEdges(p, edges.data(), 0, length - 6, IntgEdgeMode::Normal);
    return {count, length - 4, start + 3};
  }
  ColumnBuffer lower;
  ColumnBuffer upper;
  IntgProfileEnvelopes(p + 2, length - 2, lower.data(), upper.data(), kEnvelopeShiftUpper, kEnvelopeShiftLower);
  const int count = IntgProfileToEdges(edges.data(), p + 2, length - 2, lower.data(), upper.data(), 1, 0);
  return {count, length, start + 2};
}

}  // namespace

void IntgFindMaxiBullseyeRow(int32_t row, std::span<const int32_t> edges, IntgDecodeContext& ctx) {
  for (size_t i = 0; i + kRowWindow <= edges.size(); ++i) {
    const auto e = edges.subspan(i).first<kRowWindow>();
    if (!RowWindowIsSymmetric(e)) continue;
    ctx.segment = {{std::abs(e[0]), row}, {std::abs(e[7]), row}};
    if (IntgLineHitsFoundRegion(ctx, false)) continue;
    IntgCheckMaxiBullseyeColumn(RowWindowCentre(e), row, std::abs(e[7]) - std::abs(e[0]), ctx);
    if (IntgHostMayContinue() == kIntgHostStop) IntgAbandonDecode();
  }
}

void IntgCheckMaxiBullseyeColumn(int32_t c, int32_t y, int32_t w, IntgDecodeContext& ctx) {
  const ImageDescriptor& image = ctx.image;
  if (c < image.xMin || c > image.xMax) return;
  int32_t start = y - w - 4;
  int32_t length = 2 * (w + 2);
  const bool small = length <= kSmallColumn;
  if (small) length += 4;
  // The rows are kept inside the image whether or not the descriptor asks for row tests.
  start = std::max(start, image.yMin);
  if (start + length > image.yMax) length = image.yMax - start;
  if (length <= kShortestColumn) return;
  length = std::min(length, kIntgBullseyeLongestColumn);

  ColumnBuffer profile;  // only what is read is used
  ColumnBuffer edges;
  IntgReadColumn(image, c, start, std::span(profile).first(length));
  const ColumnEdges found = ColumnEdgeList(profile, edges, start, length, small);
  const auto decode = IntgEntries().decodeMaxiCode;
  if (IntgEngineSettings().On(IntgSetting::RegisterOnly) || decode == nullptr) return;
  for (int i = 0; i + kColumnWindow <= found.count; ++i) {
    const auto e = std::span(edges).subspan(i).first<kColumnWindow>();
    if (!ColumnWindowIsBullseye(e)) continue;
    decode(ctx, c, found.origin + ((e[0] - e[9]) >> 1), found.span);
  }
}

}  // namespace kestro
