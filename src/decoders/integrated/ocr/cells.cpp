/*
 * Turns the quadrilateral around one character into a small grey cell of fixed size and measures
 * how far two such cells differ. Sampling runs in a fixed order: read the box from the image,
 * invert if asked, stretch the contrast, then smooth. A box with too little contrast yields no
 * cell unless its source allows faint marks. The distance functions take finished cells, so both
 * sides need the same normalisation for the number to mean anything. Nothing is kept between
 * calls.
 */
#include "decoders/integrated/ocr/cells.h"

#include <algorithm>
#include <span>

#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/ocr/grey_ranks.h"

namespace kestro {
namespace {

constexpr size_t kOutlierRank = 10;  // the contrast ignores the ten darkest and the ten lightest samples
constexpr int kLightMargin = 15;
constexpr uint8_t kClampedLight = 240;
constexpr int32_t kNormaliseScale = 1 << 20;  // 1048576 / contrast, applied in 1/4096
constexpr int kNormaliseShift = 12;
// From this sum on, the shift by 8 would give 65536 or more, which no longer fits the 16-bit
// result.
constexpr int32_t kDistanceOverflow = 1 << 24;
constexpr int kDistanceShift = 8;
constexpr uint16_t kDistanceMax = 65535;

// Box corners are in 1/256 pixel, the sampler's points in 1/4096.
constexpr int kBoxToFixed = kIntgFixedBits - kIntgOcrSubPixelBits;

// Spans the box from corner 0 to corner 2 along a row and from corner 2 to corner 3 down the rows;
// corner 1 is not read, so the box is taken as a parallelogram. Dividing by one less than the
// count puts the first and last samples on the edges, not half a step inside.
std::array<int32_t, kIntgOcrCellSize> SampleBox(const ImageDescriptor& image, const IntgOcrBox& box) {
  const Point first = box[0];
  const Point along = box[2] - box[0];
  const Point down = box[3] - box[2];
  const IntgPoint columnStep{along.x / (kIntgOcrCellColumns - 1), along.y / (kIntgOcrCellColumns - 1)};
  std::array<int32_t, kIntgOcrCellSize> values{};
  for (int r = 0; r < kIntgOcrCellRows; ++r) {
    // Multiplying by r before dividing keeps the truncation error of a row start below one unit,
    // however far down the row lies.
    const Point rowStart{first.x + r * down.x / (kIntgOcrCellRows - 1), first.y + r * down.y / (kIntgOcrCellRows - 1)};
    const IntgPoint start{rowStart.x << kBoxToFixed, rowStart.y << kBoxToFixed};
    const IntgPoint step{columnStep.x << kBoxToFixed, columnStep.y << kBoxToFixed};
    IntgSampleLine(
        image, start, step,
        std::span<int32_t>(values).subspan(static_cast<size_t>(r * kIntgOcrCellColumns), kIntgOcrCellColumns));
  }
  return values;
}

// Each output is the mean of its 3 x 3 neighbourhood, rounded, with paper all around the cell.
IntgOcrFeatureCell BoxFilter(const std::array<uint8_t, kIntgOcrCellSize>& in) {
  // The paper border lightens ink at the rim: in an all-black cell a corner has five paper
  // neighbours and comes out as 5 x 255 / 9, rounded to 142.
  constexpr int kPaper = 255;
  constexpr int kColumns = kIntgOcrCellColumns;
  // Sums of three neighbours along each row, with a row of paper above and below the cell.
  std::array<int, (kIntgOcrCellRows + 2) * kColumns> across{};
  std::fill_n(across.begin(), kColumns, 3 * kPaper);
  std::fill_n(across.end() - kColumns, kColumns, 3 * kPaper);
  for (int r = 0; r < kIntgOcrCellRows; ++r) {
    const uint8_t* row = &in[static_cast<size_t>(r * kColumns)];
    int* sums = &across[static_cast<size_t>((r + 1) * kColumns)];
    for (int c = 0; c < kColumns; ++c) {
      const int left = c > 0 ? row[c - 1] : kPaper;
      const int right = c + 1 < kColumns ? row[c + 1] : kPaper;
      sums[c] = left + row[c] + right;
    }
  }
  IntgOcrFeatureCell out{};
  for (size_t i = 0; i < out.size(); ++i) {
    // The extra row on top shifts the sums by one row, so these three terms are the rows above, at
    // and below output i.
    const int sum = across[i] + across[i + kColumns] + across[i + 2 * kColumns];
    // Rounds sum / 9 to nearest in integers: 13 gives 35 / 18 = 1, 14 gives 37 / 18 = 2.
    out[i] = static_cast<uint8_t>((sum * 2 + 9) / 18);
  }
  return out;
}

}  // namespace

std::optional<IntgOcrFeatureCell> IntgOcrSampleCell(const ImageDescriptor& image, const IntgOcrCellSource& source) {
  std::array<int32_t, kIntgOcrCellSize> values = SampleBox(image, source.box);
  if (source.inverse) {
    for (int32_t& v : values) v = 255 - v;
  }
  // Ranked after the inversion, so low is the ink end for light-on-dark text too.
  const auto [low, high] = IntgOcrGreyRanks<2>(values, {kOutlierRank, kIntgOcrCellSize - 1 - kOutlierRank});
  int32_t contrast = high - low;
  if (contrast < kIntgOcrMinCellContrast) {
    if (!source.faintAllowed) return std::nullopt;
    // The floor limits how far noise in a faint mark is amplified; a flat cell would otherwise
    // divide by zero below.
    contrast = std::max(contrast, kIntgOcrMinMarkContrast);
  }
  const int32_t gain = kNormaliseScale / contrast;
  std::array<uint8_t, kIntgOcrCellSize> normalised{};
  for (size_t i = 0; i < values.size(); ++i) {
    const int32_t v = values[i];
    int32_t out = 0;
    if (v <= low) {
      out = 0;
    } else if (v >= high) {
      out = 255;
    } else {
      // With low 50 and contrast 100 the gain is 10485, so a sample of 100 becomes 524250 >> 12 =
      // 127.
      out = std::min<int32_t>((gain * (v - low)) >> kNormaliseShift, 255);
    }
    // Overrides the stretched value, even 255, so everything clearly lighter than the ink becomes
    // one flat grey and background texture drops out. The test uses the sample after inversion, so
    // inkLevel must be on that same scale.
    if (source.clampLight && v > source.inkLevel + kLightMargin) out = kClampedLight;
    normalised[i] = static_cast<uint8_t>(out);
  }
  return BoxFilter(normalised);
}

IntgOcrCellSource IntgOcrCellSourceOf(const IntgOcrContext& ctx, const IntgOcrChar& c) {
  IntgOcrCellSource source;
  source.box = c.corners;
  source.inverse = ctx.templates != nullptr && ctx.templates->inverse;
  source.clampLight = (ctx.options & kIntgOcrBusyBackground) != 0;
  source.faintAllowed = (c.flags & (kIntgOcrCharDash | kIntgOcrCharDot)) != 0;
  source.inkLevel = c.level;
  return source;
}

// Returns 0 on success and 1 when the contrast is too low; in that case out keeps its former
// contents.
int IntgOcrExtractCell(IntgOcrContext& ctx, const IntgOcrChar& c, IntgOcrFeatureCell& out) {
  const auto cell = IntgOcrSampleCell(ctx.decode->image, IntgOcrCellSourceOf(ctx, c));
  if (!cell) return 1;
  out = *cell;
  return 0;
}

// Turning a cell by 180 degrees reverses both its rows and its columns; a mirror reverses its columns.
IntgOcrFeatureCell IntgOcrCellSeenAs(const IntgOcrFeatureCell& feature, IntgOcrCellVariant variant) {
  // MirroredTurned flips rows only, because the column reversals of the mirror and of the turn
  // cancel out.
  const bool flipRows = variant == IntgOcrCellVariant::Turned || variant == IntgOcrCellVariant::MirroredTurned;
  const bool flipColumns = variant == IntgOcrCellVariant::Turned || variant == IntgOcrCellVariant::Mirrored;
  if (!flipRows && !flipColumns) return feature;
  IntgOcrFeatureCell out{};
  for (int r = 0; r < kIntgOcrCellRows; ++r) {
    const int rr = flipRows ? kIntgOcrCellRows - 1 - r : r;
    for (int c = 0; c < kIntgOcrCellColumns; ++c) {
      const int cc = flipColumns ? kIntgOcrCellColumns - 1 - c : c;
      out[static_cast<size_t>(rr * kIntgOcrCellColumns + cc)] =
          feature[static_cast<size_t>(r * kIntgOcrCellColumns + c)];
    }
  }
  return out;
}

// The sum of squared differences, at most 384 x 255^2, fits 32 bits.
uint16_t IntgOcrCellDistance(const IntgOcrFeatureCell& feature, const IntgOcrFeatureCell& reference) {
  int32_t sum = 0;
  for (size_t i = 0; i < feature.size(); ++i) {
    const int d = int{feature[i]} - int{reference[i]};
    sum += d * d;
  }
  if (sum >= kDistanceOverflow) return kDistanceMax;
  // The result is never 0: identical cells, and any sum below 512, give 1.
  return static_cast<uint16_t>(std::max(sum >> kDistanceShift, 1));
}

// Only the feature is rearranged. Each variant is its own inverse, so rearranging the reference
// instead would give the same distance.
uint16_t IntgOcrCellDistance(const IntgOcrFeatureCell& feature, const IntgOcrFeatureCell& reference,
                             IntgOcrCellVariant variant) {
  return IntgOcrCellDistance(IntgOcrCellSeenAs(feature, variant), reference);
}

}  // namespace kestro
