/*
 * Reads text along the line through the newest candidate and an earlier one of similar size. The
 * band is found at pixel resolution, then scaled up and cut into characters, and the rows of the
 * template are matched to it both upright and inverted. From the row that fits, the reader works
 * outwards to the rows joined above and below, building message and outline in the context as it
 * goes. Only a complete set is finished and committed, which also ends further attempts.
 */
#include "decoders/corvexa/ocr/ocr.h"

#include <algorithm>

#include "decoders/corvexa/core/commit.h"
#include "decoders/corvexa/geometry/bounds.h"
#include "decoders/corvexa/ocr/field.h"
#include "decoders/corvexa/shapes/corner_fit.h"

namespace kestro {
namespace {

// Within an eighth of their mean.
bool SimilarSize(int a, int b) { return a + b > 16 * CvxAbs(a - b); }

// A field as found on its line.
struct FoundRow {
  int index;
  CvxOcrField field;
  CvxOcrBand band;

  CvxPoint Pitch() const {
    // A joined row may be a single character, whose first and last centres coincide; half the
    // band's height then stands in for the pitch.
    return field.characters > 1 ? (field.last - field.first) / field.characters : CvxPointPerp(band.up) / 2;
  }
};

// Matches one line of text against the template, and collects the rows that belong above and below it.
class LineReader {
 public:
  explicit LineReader(CorvexaContext& ctx)
      : ctx_(ctx),
        font_(CvxOcrFontOf(ctx.menu[MenuTag::OcrFont])),
        rows_(CvxOcrParseTemplate(ctx.menu.Text(MenuTag::OcrTemplate), font_.typeface)) {}

  // Leaves the message and its outline.
  bool Read(const CvxOcrBand& band) {
    constexpr int kUprightBonus = 300;
    const CvxOcrReadings readings = CvxOcrSegmentLine(ctx_, font_, band);
    if (readings.upright.slots.size() < 2 || ctx_.Stopped()) return false;
    for (int index = 0; index < rows_.Count(); ++index) {
      // A row this short is too weak to start from, but it can still be read as the neighbour of
      // another.
      if (rows_[index].classes.size() < 2) continue;
      auto first = Match(readings.upright, index);
      auto second = Match(readings.inverted, index);
      // The inverted reading goes first only if it is better by 300: against an upright 1500 it
      // needs 1200 or less.
      if (first && second && second->field.score + kUprightBonus <= first->field.score) std::swap(first, second);
      // TakeField resets the result, so the second reading starts afresh after the first has
      // failed halfway.
      if ((first && TakeField(*first)) || (second && TakeField(*second))) return Finish();
    }
    return false;
  }

 private:
  // The values serve both as the step to the neighbouring row's index and as the sign of the shift
  // across the text.
  enum Side { kAbove = -1, kBelow = 1 };

  std::optional<FoundRow> Match(const CvxOcrLine& line, int index) const {
    const auto field = CvxOcrMatchField(ctx_.menu, font_, line, rows_[index].classes);
    if (!field || field->score >= font_.scoreLimit) return std::nullopt;
    // The line's own band is kept, not the one passed to Read: for an inverted line its ends are
    // swapped and its up is negated, so all later geometry follows the reading direction.
    return FoundRow{index, *field, line.band};
  }

  // Writes the field, then the rows joined to it above and below; false when one of those is not found.
  bool TakeField(const FoundRow& row) {
    constexpr int kModulesPerCharacter = 8;
    ctx_.result.Reset();
    ctx_.result.message.Put(row.field.text);
    ctx_.outline.scale = ctx_.frame.fractionBits;
    ctx_.outline.modules = kModulesPerCharacter * row.field.characters;
    return Complete(row, kAbove) && Complete(row, kBelow);
  }

  // Reads on to the outermost row on that side, which gives two corners of the outline.
  bool Complete(const FoundRow& row, Side side) {
    const bool joins = side == kAbove ? rows_[row.index].joinsAbove : rows_[row.index].joinsBelow;
    if (joins && !rows_[row.index + side].classes.empty()) {
      const auto next = ReadRow(row, side);
      if (!next) return false;
      TextWriter& message = ctx_.result.message;
      // Rows are put in reading order whichever was found first: "A1" above "B2" gives "A1,B2".
      message.Insert(side == kAbove ? 0 : message.Size(),
                     side == kAbove ? next->field.text + "," : "," + next->field.text);
      return Complete(*next, side);
    }
    // Half a height outwards: along `up` for the upper side and against it for the lower. The two
    // calls from TakeField together fill the four corners.
    const CvxPoint edge = row.band.up * -side / 2;
    ctx_.outline.corners[side == kAbove ? 0 : 3] = row.field.first - row.Pitch() + edge;
    ctx_.outline.corners[side == kAbove ? 1 : 2] = row.field.last + row.Pitch() + edge;
    return true;
  }

  std::optional<FoundRow> ReadRow(const FoundRow& row, Side side) const {
    const auto shift = FindNextText(row, side);
    if (!shift) return std::nullopt;
    const int index = row.index + side;
    // The neighbour may be longer than this row: 12 characters beside 8 widen the search by 6
    // pitches at each end.
    const int more = std::max(static_cast<int>(rows_[index].classes.size()) - row.field.characters, 0) + 2;
    const CvxPoint start = row.field.first - row.Pitch() * more + *shift;
    const CvxPoint end = row.field.last + row.Pitch() * more + *shift;
    const CvxOcrBand band{CvxClipLineToImage(ctx_, start, end), CvxClipLineToImage(ctx_, end, start), row.band.up};
    // The band already runs in reading direction, so only the upright reading counts.
    return Match(CvxOcrSegmentLine(ctx_, font_, band).upright, index);
  }

  // From the middle of this row to the middle of the next stretch of parallels that carry ink.
  std::optional<CvxPoint> FindNextText(const FoundRow& row, Side side) const {
    constexpr int kStepsPerHeight = 8;
    constexpr int kMostSteps = 20;
    constexpr int kInkPercent = 10;
    const auto shiftAt = [&](int halfSteps) {
      // In sixteenths of the height. Step 1 lies 5/8 of a height from this row's middle, just
      // clear of its edge, and step 20 three heights away.
      return CvxPointScale(row.band.up, -side * (kStepsPerHeight + halfSteps), 2 * kStepsPerHeight);
    };
    std::optional<int> firstInk;
    for (int step = 1; step <= kMostSteps; ++step) {
      const CvxPoint shift = shiftAt(2 * step);
      if (CvxRunDominates(ctx_, kInkPercent, row.field.first - row.Pitch() + shift,
                          row.field.last + row.Pitch() + shift)) {
        firstInk = firstInk.value_or(step);
      } else if (firstInk) {
        // First and last inked step add up to twice their middle, which is why shiftAt takes half
        // steps. Ink from step 4 to 10 gives 14, a shift of 22/16 of the height. Ink that has not
        // ended by the last step is not accepted.
        return shiftAt(*firstInk + step - 1);
      }
    }
    return std::nullopt;
  }

  bool Finish() {
    // Folding waits until all joined rows are in the message, since the routing number is judged
    // on the whole of it.
    if (font_.typeface == CvxTypeface::Micr && !CvxOcrFoldMicr(ctx_.result.message)) return false;
    ctx_.result.MarkRead(CvxLetter::Ocr, {'o', font_.aimModifier});
    ctx_.result.menuFlag = false;
    return true;
  }

  CorvexaContext& ctx_;
  // Must stay declared before rows_, whose initialiser uses its typeface.
  const CvxOcrFont& font_;
  const CvxOcrRows rows_;
};

bool ReadLineThrough(CorvexaContext& ctx, const CvxOcrCandidate& earlier, const CvxOcrCandidate& newest) {
  const CvxFrameGuard frame(ctx.frame);
  CvxSetClasses(ctx);
  ctx.frame.thresholds = CvxThresholds::Matrix;
  // The band is sought in whole pixels; its points are shifted below by the same bits that the
  // frame then gets.
  ctx.frame.fractionBits = 0;
  const auto band = CvxOcrFindBand(ctx, earlier, newest);
  if (!band) return false;
  const int bits = ctx.frame.fractionBits =
      std::min(ctx.menu[MenuTag::Vigour], kCvxFullVigour) + 1;  // finer with vigour
  return LineReader(ctx).Read({band->start << bits, band->end << bits, band->up << bits});
}

}  // namespace

void CvxReadOcr(CorvexaContext& ctx) {
  CvxSearchState& search = ctx.search;
  if (search.ocrCandidates.empty() || search.ocrAllowance == 0) return;
  // An attempt is spent even if no earlier candidate is similar enough.
  --search.ocrAllowance;
  const CvxOcrCandidate& newest = search.ocrCandidates.back();
  for (const CvxOcrCandidate& earlier : std::span(search.ocrCandidates).first(search.ocrCandidates.size() - 1)) {
    if (ctx.Stopped()) return;
    if (!SimilarSize(earlier.size, newest.size) || !ReadLineThrough(ctx, earlier, newest)) continue;
    search.ocrAllowance = 0;
    return CvxCommitResult(ctx);
  }
}

}  // namespace kestro
