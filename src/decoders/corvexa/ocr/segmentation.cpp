// Cutting a line of text into characters and ranking the glyphs that each may be.
#include <algorithm>

#include "decoders/corvexa/geometry/bounds.h"
#include "decoders/corvexa/geometry/walkers.h"
#include "decoders/corvexa/ocr/text_line.h"

namespace kestro {
namespace {

// Counted along the outline. Finer steps raise the limit in TraceOutline with them: 2 fraction
// bits allow 1600 steps.
constexpr int kLongestOutline = 400;  // pixels
constexpr int kMostFractionBits = 3;
using Outline = StaticVector<CvxContour, kLongestOutline << kMostFractionBits>;

// False for a hole, a speck, and anything too large for a character or cut by the border.
bool TraceOutline(const CorvexaContext& ctx, CvxPoint ground, CvxPoint ink, Outline& outline) {
  constexpr int kFewestSteps = 64;
  constexpr int kLeadIn = 4;  // steps until the follower is surely on the closed loop
  outline.Clear();
  auto contour = CvxContourStart(ctx, ground, ink);
  if (!contour) return false;
  for (int i = 0; i < kLeadIn; ++i) CvxContourTurn(ctx, *contour);
  do {
    if (outline.Count() >= kLongestOutline << ctx.frame.fractionBits || !outline.Push(*contour)) return false;
    if (!CvxContourTurn(ctx, *contour) || !CvxInImageMargin(ctx, contour->at, 1)) return false;
  } while (!contour->IsBackAt(outline.front()));
  // The direction adds up over the loop instead of wrapping, so its total change tells an outline
  // around ink from one around a hole.
  return outline.Count() >= kFewestSteps && contour->direction - outline.front().direction == CvxContour::kAroundInk;
}

// Keeps the five cheapest, each character once.
void Offer(CvxOcrSlot& slot, CvxOcrAlternative offered) {
  constexpr int kHopeless = 6000;
  auto& list = slot.alternatives;
  auto* const same = std::ranges::find(list, offered.character, &CvxOcrAlternative::character);
  // The entry to displace: the same character from another glyph, or else the dearest of a full
  // list. With neither, the offer only has to beat kHopeless.
  auto* const rival = same == list.end() && list.Full() ? &list.back() : same;
  if (offered.cost >= (rival != list.end() ? rival->cost : kHopeless)) return;
  list.Erase(rival - list.begin());
  // The list stays sorted by cost, on which field matching relies. A new character at 1100 offered
  // to 900, 1000, 1200, 1500, 2000 drops the 2000 and becomes third.
  list.Insert(std::ranges::upper_bound(list, offered.cost, {}, &CvxOcrAlternative::cost) - list.begin(), {&offered, 1});
}

// Walks along the band and reads a character wherever paper turns to ink. Each one accepted adds a
// slot to both readings, so the two lists stay parallel.
class Segmenter {
 public:
  Segmenter(const CorvexaContext& ctx, const CvxOcrFont& font, const CvxOcrBand& band, CvxOcrReadings& readings)
      : ctx_(ctx), font_(font), band_(band), readings_(readings) {}

  // False when the line was given up before its end.
  bool Walk() {
    // The symbols of a cheque's code line have parts above and below the middle.
    const std::array<CvxPoint, 3> tracks = {CvxPoint{}, band_.up / 5, -band_.up / 5};
    const size_t trackCount = font_.typeface == CvxTypeface::Micr ? tracks.size() : 1;
    // Starting as ink means that paper must be seen first; a band that begins inside a character
    // does not open it halfway.
    std::array<int, 3> classes = {1, 1, 1};
    CvxLineWalker walker = CvxWalkInit(band_.start, band_.end);
    for (int step = 0; step < walker.steps; ++step) {
      const CvxPoint previous = walker.at;
      CvxWalkStep(walker);
      for (size_t track = 0; track < trackCount; ++track) {
        // Each track remembers its own last class, so an edge on one does not hide an edge on
        // another.
        const int before = std::exchange(classes[track], CvxPixelClass(ctx_, walker.at + tracks[track]));
        if (before == 0 && classes[track] == 1 && !ReadCharacter(previous + tracks[track], walker.at + tracks[track]))
          return false;
      }
    }
    return true;
  }

 private:
  // False when the line is to end here.
  bool ReadCharacter(CvxPoint ground, CvxPoint ink) {
    constexpr int kSamePlace = 10;
    if (ctx_.Stopped()) return false;
    // What is not a character is passed over, and the walk goes on.
    if (!TraceOutline(ctx_, ground, ink, outline_)) return true;
    const auto [left, right] = std::ranges::minmax(outline_, {}, [](const CvxContour& step) { return step.at.x; });
    const auto [top, bottom] = std::ranges::minmax(outline_, {}, [](const CvxContour& step) { return step.at.y; });
    const CvxPoint low{left.at.x, top.at.y};
    const CvxPoint high{right.at.x, bottom.at.y};
    if (previousDoubleCentre_) {
      // Centres are kept doubled to avoid halves, which makes the squared spacing four times the
      // true one.
      const int64_t spacing = CvxDistSq(low + high, *previousDoubleCentre_) / font_.cellDivisor;
      // The walk enters a character again at its next stroke or on another track; the outline then
      // has the same box and is skipped.
      if (spacing <= kSamePlace) return true;
      // This ends the line when the centres are nearer than about 0.35 of the new box's diagonal.
      // For a box of 30 by 40 and a divisor of 6 the limit is 208: a distance of 17 gives 192 and
      // ends it, 18 gives 216 and passes.
      if (spacing <= CvxDistSq(low, high) / font_.cellDivisor / 2) return false;  // they overlap: this is no text
    }
    previousDoubleCentre_ = low + high;
    Recognise((low + high) / 2);
    return !readings_.upright.slots.Full();
  }

  void Recognise(CvxPoint centre) {
    const CvxOcrShape shape = CvxOcrMeasureShape(outline_, band_.end - band_.start, ctx_.frame.fractionBits);
    const auto inkAt = [&](int twelfths) {
      return CvxPixelClass(ctx_, CvxPointLerp(shape.near, shape.far, twelfths, 12)) == 1;
    };
    const CvxOcrInterior ink{inkAt(5) + inkAt(6) + inkAt(7), inkAt(4) + inkAt(8)};
    CvxOcrSlot upright{centre};
    CvxOcrSlot inverted{centre};
    for (const CvxOcrGlyph& glyph : font_.glyphs) {
      // The samples lie symmetrically between near and far, so one weight serves both readings.
      const int weight = CvxOcrShapeWeight(font_.typeface, glyph.character, ink);
      const auto cost = [&](const CvxOcrProfile& far, const CvxOcrProfile& near) {
        return weight * (CvxOcrMatchProfile(far, glyph.fromFar) + CvxOcrMatchProfile(near, glyph.fromNear));
      };
      Offer(upright, {glyph.character, cost(shape.fromFar, shape.fromNear)});
      // Upside down, the far and near profiles change places; the shape need not be measured
      // twice.
      Offer(inverted, {glyph.character, cost(shape.fromNear, shape.fromFar)});
    }
    readings_.upright.slots.Push(upright);
    readings_.inverted.slots.Push(inverted);
  }

  const CorvexaContext& ctx_;
  const CvxOcrFont& font_;
  const CvxOcrBand& band_;
  CvxOcrReadings& readings_;
  Outline outline_;
  std::optional<CvxPoint> previousDoubleCentre_;
};

// A gap is a space when it is a quarter wider than the usual pitch.
void InsertSpaces(CvxOcrLine& line) {
  auto& slots = line.slots;
  if (slots.empty()) return;
  StaticVector<int, 60> pitches;
  for (size_t i = 1; i < slots.size(); ++i) pitches.Push(CvxDistL1(slots[i - 1].centre, slots[i].centre));
  std::ranges::sort(pitches);
  // The lower median keeps a few wide gaps from raising the limit: pitches of 20, 20, 21 and 40
  // give 25, so only the 40 gets a space.
  const int widest = pitches.empty() ? 0 : 5 * pitches[(pitches.size() - 1) / 2] / 4;

  const auto fillGap = [&](size_t at, CvxPoint from, CvxPoint to, int limit) {
    CvxOcrSlot space{CvxPointLerp(from, to, 1, 2)};
    space.alternatives.Push({});
    return CvxDistL1(from, to) > limit && slots.Insert(at, {&space, 1});
  };
  // At the ends the distance runs from the band's end to a centre, hence half the limit. If a
  // space goes in here, the loop starts one slot later, behind the first character.
  const size_t first = fillGap(0, line.band.start, slots.front().centre, widest / 2) ? 1 : 0;
  // An inserted space becomes the left side of the next comparison, so a very wide gap gets
  // several: with a limit of 25, a gap of 60 leaves 30 after the first space and gets a second.
  for (size_t i = first + 1; i < slots.size(); ++i) fillGap(i, slots[i - 1].centre, slots[i].centre, widest);
  fillGap(slots.size(), slots.back().centre, line.band.end, widest / 2);
}

}  // namespace

CvxOcrReadings CvxOcrSegmentLine(const CorvexaContext& ctx, const CvxOcrFont& font, const CvxOcrBand& band) {
  CvxOcrReadings readings{{band}, {band}};
  // A line given up early keeps the characters found so far but gets no spaces, so a row that
  // starts or ends with a class cannot match on it.
  if (Segmenter(ctx, font, band, readings).Walk()) {
    InsertSpaces(readings.upright);
    InsertSpaces(readings.inverted);
  }
  // Only now is the inverted line turned round: InsertSpaces pairs the band's start with the first
  // slot, which holds while both are still in the order of the walk.
  readings.inverted.band = {band.end, band.start, -band.up};
  std::ranges::reverse(readings.inverted.slots);
  return readings;
}

}  // namespace kestro
