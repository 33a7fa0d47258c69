// A corrected composite component or MicroPDF417 symbol as a result: its data as text (GS1 element strings for a
// component, the interpreted codewords for a MicroPDF417 symbol), its corners from the outermost cells read, and the
// details record.
#include <algorithm>
#include <array>
#include <cstring>

#include "base/text_writer.h"
#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/report.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/linear/gs1/decompress.h"
#include "decoders/integrated/stacked/composite/composite.h"
#include "decoders/integrated/stacked/pdf417/interpret.h"
#include "decoders/symbology/pdf417/compaction.h"

namespace kestro {
namespace {

using pdf417::kCodewordModules;

constexpr uint8_t kLetter = 'L';
constexpr uint8_t kModifier = '0';
// Length of ']', letter and modifier. The reported lengths include these three bytes, and Body
// starts right behind them.
constexpr int kPrefix = 3;
constexpr int kDetailsBytes = 32;

enum class Kind : int32_t { CcA = 0, CcB = 1, CcC = 2, CcBKind10 = 3 };

// A negative count gives an empty span, so the callers need no check of their own.
std::span<const int32_t> Data(const IntgCompositeContext& c) {
  return std::span(c.codewords).first(static_cast<size_t>(std::max(c.dataCount, 0)));
}

std::span<uint8_t> Body(IntgCompositeContext& c) {
  // The last byte stays out of the span, so the zero that DecodeBits puts after a completely
  // filled body still fits.
  return std::span(c.text).subspan(kPrefix, c.text.size() - kPrefix - 1);
}

// The component's GS1 bit field, as the bytes it is packed in, into the text after the prefix.
bool DecodeBits(IntgCompositeContext& c, std::span<const uint8_t> bytes, int32_t bits) {
  std::array<uint16_t, 1200> words{};
  if (bytes.size() > 2 * words.size()) return false;
  // The high byte comes first: 12 34 56 (hex) becomes 1234 5600. The words start at zero, so an
  // odd last byte is padded, and the size is rounded up below to keep its word.
  for (size_t i = 0; i < bytes.size(); ++i) words[i / 2] |= static_cast<uint16_t>(bytes[i] << (i % 2 == 0 ? 8 : 0));
  TextWriter out(Body(c));
  if (!IntgDecodeCompositeBits(std::span(words).first((bytes.size() + 1) / 2), bits, out)) return false;
  // LinkedText measures the text with strlen and depends on this zero; a longer text from an
  // earlier symbol may still lie behind it.
  c.text[static_cast<size_t>(kPrefix) + out.Size()] = 0;
  return true;
}

// The text of a linked component; its length with the prefix, or nothing when the data do not decode.
std::optional<int> LinkedText(IntgCompositeContext& c) {
  if ((c.mode & 1) != 0) {
    const pdf417::CcABits bits(Data(c));
    if (!DecodeBits(c, bits.bytes, bits.count)) return std::nullopt;
  } else if ((c.mode & kIntgCompositeKind10) != 0) {
    // The codewords are text already and go straight into the body. The length comes from the
    // interpreter, not from strlen, so a zero byte in the data would not cut it short.
    const IntgPdfInterpretation got = IntgInterpretPdfCodewordRange(Data(c), Body(c));
    if (got.length < 0) return std::nullopt;
    c.readerInit = got.readerInit;
    c.macro = got.macro;
    return got.length + kPrefix;
  } else {
    // Here the interpreted bytes are the packed bit field and not yet text, so they go through a
    // scratch buffer and then DecodeBits, with eight bits counted for each byte.
    std::array<uint8_t, 2400> bytes{};
    const IntgPdfInterpretation got = IntgPdf417Interpret(Data(c), bytes);
    if (got.length < 0) return std::nullopt;
    c.readerInit = got.readerInit;
    if (!DecodeBits(c, std::span(bytes).first(static_cast<size_t>(got.length)), 8 * got.length)) return std::nullopt;
  }
  return static_cast<int>(std::strlen(reinterpret_cast<const char*>(c.text.data())));
}

Kind KindOf(const IntgCompositeContext& c) {
  // Whole mode values are compared, not single bits. The mode 1 that the search sets for a CC-A
  // size ends in the default.
  switch (c.mode) {
    case 2:
      return Kind::CcB;
    case kIntgCompositePdfLayout:
      return Kind::CcC;
    case kIntgCompositeKind10 + 2:
      return Kind::CcBKind10;
    default:
      return Kind::CcA;
  }
}

// The shift rounds down, also below zero: -0.5 becomes -1. RefineCorners rounds with
// IntgPointRound instead.
Point Pixels(IntgPoint p) { return {p.x >> kIntgFixedBits, p.y >> kIntgFixedBits}; }

// ---- Precise corners ----

constexpr int kEdgeSamples = 11;
constexpr int kMiddleSample = kEdgeSamples / 2;
constexpr int32_t kLeastEdgeContrast = 30;
// In samples from the middle one. The first position is only an estimate and may be further off;
// later ones start from an edge just found, and a bigger jump there means another edge.
constexpr int kMostFirstOffset = 4, kMostLaterOffset = 2;
constexpr int kPreciseCornersBit = 1;  // of IntgSetting::LatticeCorners

bool PreciseCorners() {
  const IntgSettings& settings = IntgEngineSettings();
  return settings.On(IntgSetting::MicroPdfPreciseCorners) ||
         settings.Bit(IntgSetting::LatticeCorners, kPreciseCornersBit);
}

// Follows the symbol's outer edge from p along `along` (one pixel, 20.12), across it by `outward`; the last point on
// it, or nothing when the first position shows no edge.
std::optional<IntgPoint> FollowEdge(const ImageDescriptor& image, IntgPoint p, IntgPoint along, IntgPoint outward) {
  int32_t floor = kLeastEdgeContrast;
  for (int step = 0;; ++step) {
    std::array<int32_t, kEdgeSamples> s{};
    // Sampling starts five outward steps inside p, so sample 5 lies on p itself and a higher index
    // is further out.
    IntgSampleLine(image, IntgPointAxpy(-kMiddleSample, outward, p), outward, s);
    const auto [lo, hi] = std::ranges::minmax_element(s);
    const int32_t contrast = *hi - *lo;
    if (step == 0) {
      if (contrast < kLeastEdgeContrast) return std::nullopt;
      // Later positions need half the first contrast, but at least 30: a first contrast of 100
      // asks for 50, one of 40 for 30.
      floor = std::max(contrast / 2, kLeastEdgeContrast);
    } else if (contrast < floor) {
      return p;
    }
    const int32_t middle = (*hi + *lo) / 2;
    int nearest = -1;
    for (int i = 1; i < kEdgeSamples; ++i) {
      if ((s[i] > middle) == (s[i - 1] > middle)) continue;
      if (nearest < 0 || std::abs(i - kMiddleSample) < std::abs(nearest - kMiddleSample)) nearest = i;
    }
    if (nearest < 0 || std::abs(nearest - kMiddleSample) > (step == 0 ? kMostFirstOffset : kMostLaterOffset)) return p;
    // Recentres on the crossing before moving on, so a slightly wrong direction does not add up: a
    // crossing at sample 7 shifts p two steps outward. The p returned later is this advanced
    // position.
    p = IntgPointAdd(IntgPointAxpy(nearest - kMiddleSample, outward, p), along);
  }
}

// The corners of each side from the outer edge of its outermost column, followed past the first and last rows read.
void RefineCorners(IntgCompositeContext& c) {
  const int width = c.columns;
  // In this layout the outermost cells on the left are those of column 1.
  const bool noLeftColumn = width == 6 && c.size != nullptr && c.size->IsCcA();
  for (const bool left : {true, false}) {
    const int column = left ? (noLeftColumn ? 1 : 0) : width - 1;
    int top = -1, bottom = -1;
    for (int r = 0; r < c.gridRows; ++r) {
      if (!c.Inside(column, r) || c.At(column, r).codeword < 0) continue;
      if (top < 0) top = r;
      bottom = r;
    }
    // The direction of the edge needs two different rows. Otherwise the side keeps the corners
    // that IntgCompositeCorners has set.
    if (top < 0 || top == bottom) continue;
    const auto edgePoint = [&](int r) {
      const IntgCompositeCell& cell = c.At(column, r);
      const int modules =
          left ? 0 : IntgMicroColumnPosition(width, column + 1) - IntgMicroColumnPosition(width, column) + 1;
      return IntgPointAxpy(modules, cell.step, cell.start);
    };
    const IntgPoint a = edgePoint(top), b = edgePoint(bottom);
    const IntgPoint d = IntgPointNormalise(IntgPointSub(b, a));
    IntgPoint n{d.y, -d.x};
    const IntgPoint& step = c.At(column, top).step;
    const int64_t facing = static_cast<int64_t>(n.x) * step.x + static_cast<int64_t>(n.y) * step.y;
    // Makes n point out of the symbol: against the reading step on the left, along it on the
    // right. The products are 64-bit because two fixed-point factors can exceed 32 bits.
    if ((facing > 0) == left) n = {-n.x, -n.y};
    const IntgPoint along{d.x, d.y};
    const IntgPoint quarter3{(3 * step.x) / 4, (3 * step.y) / 4};
    for (const bool upper : {true, false}) {
      const auto followed = FollowEdge(c.ctx->image, upper ? a : b, upper ? IntgPoint{-along.x, -along.y} : along, n);
      if (!followed) continue;
      const IntgPoint corner = left ? IntgPointSub(*followed, quarter3) : IntgPointAdd(*followed, quarter3);
      const IntgPoint rounded = IntgPointRound(corner);
      c.ctx->quad[(left ? 0 : 2) + (upper ? 0 : 1)] = {rounded.x, rounded.y};
    }
  }
}

}  // namespace

void IntgCompositeCorners(IntgCompositeContext& c) {
  const bool micro = c.layout == IntgCompositeLayout::Micro;
  const int first = micro ? c.firstRow : 0;
  const int rows = c.rows, width = c.columns;
  std::array<int, 4> best{};
  // INT32_MAX stays where no cell was read, and that corner of the quad is then left alone.
  best.fill(INT32_MAX);
  std::array<std::array<int, 2>, 4> at{};
  for (int r = 0; r < rows; ++r) {
    for (int col = 0; col < width; ++col) {
      if (!c.Inside(col, first + r) || c.At(col, first + r).codeword < 0) continue;
      // Distances to the upper left, lower left, upper right and lower right corner, the order of
      // the quad. With 4 columns and 10 rows, column 3 of row 9 scores 12, 4, 10 and 2, so it
      // suits the lower right best. A tie keeps the cell met first.
      const std::array<int, 4> score{col + r, col + (rows - r), (r + width) - col, (rows + width - r) - col};
      for (size_t k = 0; k < 4; ++k) {
        if (score[k] < best[k]) {
          best[k] = score[k];
          at[k] = {col, r};
        }
      }
    }
  }
  const bool noLeftColumn = micro && width == 6 && c.size != nullptr && c.size->IsCcA();
  for (size_t k = 0; k < 4; ++k) {
    if (best[k] == INT32_MAX) continue;
    const auto [col, r] = at[k];
    const IntgCompositeCell& cell = c.At(col, first + r);
    const bool leftSide = k < 2;
    int modules;
    if (micro) {
      const int position = IntgMicroColumnPosition(width, col);
      // The target lies one module outside the edge that RefineCorners starts from: module -1 on
      // the left, or 9 without a left column.
      modules = leftSide ? (noLeftColumn ? 9 - position : -(position + 1))
                         : IntgMicroColumnPosition(width, width) + 2 - position;
    } else {
      modules = leftSide ? -kCodewordModules * col - 19 : (width - col) * kCodewordModules + 19;
    }
    const int32_t h = c.ctx->params->Mirrored() ? -cell.rowHeight : cell.rowHeight;
    const int shift = micro ? 5 : 4;
    // The step turned by a right angle and scaled by the row height. FindRows stores a height of 3
    // steps at shift 0 as 48: 48 >> 4 gives 3 steps, while the Micro shift of 5 gives half of
    // that.
    const IntgPoint up{WrapMul(cell.step.y, h) >> shift, WrapMul(-cell.step.x, h) >> shift};
    // Upper corners go up past the cell's own row, lower ones down by a negative count: of 10
    // rows, row 9 gives 10 and -1.
    const int times = k % 2 == 0 ? r + 1 : r - rows;
    const IntgPoint p = IntgPointAxpy(times, up, IntgPointAxpy(modules, cell.step, cell.start));
    c.ctx->quad[static_cast<int>(k)] = Pixels(p);
  }
  // Must come last, as it overwrites only the corners whose edge it could follow.
  if (micro && PreciseCorners()) RefineCorners(c);
}

void IntgCompositeReport(IntgCompositeContext& c) {
  IntgDecodeContext& ctx = *c.ctx;
  const bool linked = ctx.composite.flags != kIntgStandAloneMicroPdf;
  // The search reuses one context for all symbols, and the CC-A path sets neither flag, so old
  // values would leak into this result.
  c.readerInit = c.macro = false;
  c.text[0] = ']';
  c.text[1] = kLetter;
  c.text[2] = kModifier;
  std::optional<int> length;
  if (linked) {
    length = LinkedText(c);
  } else {
    const auto data = Data(c);
    // A component found alone gets no text, because its data belong to a linear symbol. The length
    // stays empty and no result is reported.
    const bool component = (!data.empty() && (data[0] == pdf417::kLinkTlc39 || data[0] == pdf417::kLinkComposite)) ||
                           (c.size != nullptr && c.size->IsCcA());
    if (!component) {
      const IntgPdfInterpretation got = IntgInterpretPdfCodewordRange(data, Body(c));
      c.readerInit = got.readerInit;
      c.macro = got.macro;
      if (got.length >= 0) length = got.length + kPrefix;
    }
  }
  // Done even without a length, so that the region is registered and DecodeSegment can skip scan
  // lines that hit it.
  IntgCompositeCorners(c);
  const Point centre = IntgAddFoundRegion(ctx, 0);
  if (!length) return;  // a component without its linear symbol, or data that do not decode: only the region stays
  // A CC-B component with reader initialisation and no macro gives 1 | 2 = 3; a plain linked CC-C
  // gives 0.
  const int flags = (KindOf(c) == Kind::CcC && linked ? 0 : 1) | (c.readerInit ? 2 : 0) | (c.macro ? 4 : 0);
  c.result = IntgResult{};
  c.result.letter = kLetter;
  c.result.modifier = kModifier;
  // Points into the reused context, so the text holds only until the next symbol is decoded.
  c.result.data = c.text.data();
  c.result.length = *length;
  c.result.centreX = centre.x;
  c.result.centreY = centre.y + ctx.bandOffsetY;
  // The kind is 0 both for CC-A and for a stand-alone symbol; the linked field before it tells
  // them apart.
  c.result.details = IntgResultDetails{
      kDetailsBytes, linked ? 1 : 0, linked ? static_cast<int32_t>(KindOf(c)) : 0, c.quality, flags, 0, 0, 0};
  IntgSymbolCornersToResult(ctx, c.result, 0);
  IntgReportResult(ctx, c.result);
}

}  // namespace kestro
