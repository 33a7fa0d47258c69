/*
 * Runs the characters of a row in order through refitting the box, sampling the cell, measuring it
 * against each font slot's references, pruning the sorted list and judging it. The slots in
 * ctx.templates->fonts are the shared state: a drop or a settled orientation made by one character
 * narrows what later characters are compared with, so the order of the indexes matters. A slot is
 * set to Held while a character waits to learn whether another font accepts it or whether a second
 * level helps. Losing the last requested font ends the row at once.
 */
#include "decoders/integrated/ocr/classifier.h"

#include <algorithm>
#include <array>

#include "decoders/integrated/core/image/image.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/ocr/cells.h"

namespace kestro {
namespace {

constexpr int kPruneWindow = 7;        // later candidates a survivor may remove
constexpr int kPruneLastSurvivor = 6;  // the walk looks at most at the sixth candidate
// Judging needs a fourth rank although three are stored: the "0"/"O" rules move it up when they
// take one out.
constexpr int kSurvivorsWanted = 4;
constexpr int kUncertainAfter = 8;      // characters of a row after which an OCR-B miss is only uncertain
constexpr int kSlotDistanceRatio = 3;   // a further font stays only within this factor of the one before
constexpr int kMaxCandidates = 2 * 64;  // both orientations of every class

// Squared lengths of a box's sides in whole pixels: w along the row (first to third corner), h upright (first to
// second).
struct BoxSides {
  int64_t w2;
  int64_t h2;
};
BoxSides SidesOf(const IntgOcrBox& box) {
  const auto squared = [](Point a, Point b) {
    const int64_t dx = b.x - a.x;
    const int64_t dy = b.y - a.y;
    // Squared lengths carry the sub-pixel scale twice, hence the doubled shift: in 1/256 pixel, 20
    // pixels are 5120, squared 26214400, and shifted down by 16 that is 400.
    return (dx * dx + dy * dy) >> (2 * kIntgOcrSubPixelBits);
  };
  return {squared(box[0], box[2]), squared(box[0], box[1])};
}

uint8_t CharOf(int fontIndex, uint8_t code) {
  // An unfilled rank reads as 0, which equals none of the characters that the rules test for.
  return code == kIntgOcrNoCode ? 0 : IntgOcrClassChar(fontIndex, IntgOcrCodeClass(code));
}

bool IsZeroOrO(uint8_t c) { return c == '0' || c == 'O'; }

bool IsOcrB(int fontIndex) { return fontIndex == static_cast<int>(IntgOcrFontIndex::OcrB); }

// The classifier's test of acceptance: num x d0 <= den x d.
bool Within(const IntgOcrClassifierLimits& limits, uint16_t d0, uint16_t d) {
  // The products are formed in 64 bits. With num 5 and den 4, a best distance of 80 needs a rival
  // at 100 or more (400 <= 400). An unfilled rank has distance UINT16_MAX, so a missing rival
  // hardly ever blocks acceptance.
  return int64_t{limits.acceptNum} * d0 <= int64_t{limits.acceptDen} * d;
}

}  // namespace

// Pruning makes the second rank a real rival. In OCR-B, "1" at 40, "1" at 45 and "7" at 90 leave
// "1" and "7", so the acceptance test compares 40 with 90 and not with 45. Ranks that stay
// unfilled keep the default code and distance. The input must already be sorted, best first.
IntgOcrSurvivors IntgOcrPruneCandidates(int fontIndex, std::span<const IntgOcrCandidate> sorted) {
  IntgOcrSurvivors survivors;
  std::array<bool, kPruneWindow> removed{};
  const int considered = std::min<int>(static_cast<int>(sorted.size()), kPruneLastSurvivor);
  for (int i = 0; i < considered && survivors.count < kSurvivorsWanted; ++i) {
    // A removed candidate takes no place among the survivors and removes nothing itself.
    if (i < kPruneWindow && removed[static_cast<size_t>(i)]) continue;
    const IntgOcrCandidate& survivor = sorted[static_cast<size_t>(i)];
    survivors.kept[static_cast<size_t>(survivors.count++)] = survivor;
    const uint8_t reads = CharOf(fontIndex, survivor.code);
    const uint8_t twin = IntgOcrTwin(fontIndex, reads);
    const int window = std::min<int>(static_cast<int>(sorted.size()), kPruneWindow);
    for (int j = i + 1; j < window; ++j) {
      const uint8_t later = CharOf(fontIndex, sorted[static_cast<size_t>(j)].code);
      if ((twin != 0 && later == twin) || (IsOcrB(fontIndex) && reads == '1' && later == '1'))
        removed[static_cast<size_t>(j)] = true;
    }
  }
  return survivors;
}

// Works on a copy of the four survivors, so the rules can replace codes and close up ranks before
// the first three are stored. The entry is filled for a rejected character too; only the accepted
// flag tells them apart.
IntgOcrVerdict IntgOcrJudge(const IntgOcrJudgement& j, const IntgOcrClassifierLimits& limits) {
  const auto font = static_cast<IntgOcrFontIndex>(j.fontIndex);
  std::array<IntgOcrCandidate, 4> c = j.survivors.kept;
  // Both lambdas look into c at the time of the call, so after a rank is replaced the same number
  // means another candidate.
  const auto reads = [&](int rank) { return CharOf(j.fontIndex, c[static_cast<size_t>(rank)].code); };
  const auto d = [&](int rank) { return c[static_cast<size_t>(rank)].distance; };
  const bool dash = (j.cellFlags & kIntgOcrCharDash) != 0;
  const bool dot = (j.cellFlags & kIntgOcrCharDot) != 0;
  const bool wide = (j.cellFlags & kIntgOcrCharWide) != 0;

  IntgOcrVerdict verdict;
  // Too far from every reference, unless the shape decides.
  const bool tooFar =
      d(0) > limits.maxDistance && !(font == IntgOcrFontIndex::Semi && reads(0) == '-') && !dash && !dot;

  bool accepted = false;
  if (IsOcrB(j.fontIndex) && IsZeroOrO(reads(0)) && IsZeroOrO(reads(1))) {
    // "0" and "O" lie too close to be each other's rival, so the third rank is the measure: with
    // "0" at 50, "O" at 55 and the next at 120, 50 is tested against 120. This and the undecided
    // test must run before the ranks move up.
    accepted = Within(limits, d(0), d(2));
    if (accepted) {
      verdict.zeroOrO = j.mrzMode || int64_t{limits.ambiguityDen} * d(1) < int64_t{limits.ambiguityNum} * d(0);
    }
    // Takes the second of the pair out, so that the stored runner-up is a different reading.
    c[1] = c[2];
    c[2] = c[3];
  } else if (IsOcrB(j.fontIndex) && IsZeroOrO(reads(0))) {
    accepted = Within(limits, d(0), d(1));
  } else {
    // When the pair fills ranks two and three, the worse one gives way to the fourth candidate;
    // the second rank, and with it the test below, is unchanged.
    if (IsOcrB(j.fontIndex) && IsZeroOrO(reads(1)) && IsZeroOrO(reads(2))) c[2] = c[3];
    const uint8_t dashClass = IntgOcrCharClass(j.fontIndex, '-');
    const uint8_t dotClass = IntgOcrCharClass(j.fontIndex, '.');
    // In a MICR pass the shape must agree with the reading: "D" has to be wide and anything else
    // must not be. Other passes always fit.
    const bool micrShapeFits = !j.micrPass || ((reads(0) == 'D') == wide);
    if (dash) {
      // The shape alone decides, without a look at the distances, provided that the font has a
      // dash and the slot allows it. Only the code is replaced; the stored distance remains that
      // of the best match.
      accepted = dashClass != kIntgOcrNoClass && (j.slotMask & IntgOcrClassBit(dashClass)) != 0;
      if (accepted) c[0].code = IntgOcrMakeCode(dashClass, false);
    } else if (!micrShapeFits) {
      accepted = false;
    } else if (dot) {
      accepted = dotClass != kIntgOcrNoClass && (j.slotMask & IntgOcrClassBit(dotClass)) != 0;
      if (accepted) c[0].code = IntgOcrMakeCode(dotClass, false);
    } else if (font == IntgOcrFontIndex::Semi &&
               ((reads(0) == 'B' && reads(1) == '0') || (reads(0) == '0' && reads(1) == 'B'))) {
      // In this font "B" and "0" are not held against each other, so the third rank is the rival.
      // Unlike the OCR-B pair, both stay in the stored entry.
      accepted = Within(limits, d(0), d(2));
    } else {
      accepted = Within(limits, d(0), d(1));
    }
  }
  // The distance limit overrules an acceptance by any branch above; dashes and dots were exempted
  // from it when tooFar was worked out.
  verdict.accepted = accepted && !tooFar;
  for (size_t k = 0; k < verdict.entry.code.size(); ++k) {
    verdict.entry.code[k] = c[k].code;
    verdict.entry.distance[k] = c[k].distance;
  }
  return verdict;
}

namespace {

struct CharContext {
  IntgOcrContext& ctx;
  int charIndex;
  IntgOcrChar& c;
};

// Points outside the image count as light, so callers may probe neighbours at the border. For
// inverse print the value is turned before the comparison, which puts the level on the turned
// scale.
bool Dark(const IntgOcrContext& ctx, Point p, int level) {
  const ImageDescriptor& image = ctx.decode->image;
  if (p.x < image.xMin || p.x > image.xMax || p.y < image.yMin || p.y > image.yMax) return false;
  int v = IntgPixel(image, p.x, p.y);
  if (ctx.templates->inverse) v = 255 - v;
  return v <= level;
}

// The candidates of one character in one slot, sorted by distance.
int Candidates(const IntgOcrContext& ctx, const IntgOcrFontSlot& slot, const IntgOcrFeatureCell& cell,
               std::array<IntgOcrCandidate, kMaxCandidates>& out) {
  const bool mirrored = ctx.Mirrored();
  // The character's cell is turned or mirrored once here, and the references stay as they are.
  const IntgOcrFeatureCell upright =
      IntgOcrCellSeenAs(cell, mirrored ? IntgOcrCellVariant::Mirrored : IntgOcrCellVariant::Upright);
  const IntgOcrFeatureCell turned =
      IntgOcrCellSeenAs(cell, mirrored ? IntgOcrCellVariant::MirroredTurned : IntgOcrCellVariant::Turned);
  const bool noDot = (ctx.options & kIntgOcrNoDot) != 0;
  const int fontIndex = slot.fontIndex;
  int count = 0;
  const IntgOcrFontData& font = *slot.font;
  // Only classes with a reference cell: the masks also hold the space, and OCR-A the second "1" of OCR-B.
  for (int k = 0; k < font.classCount && k < 64; ++k) {
    const auto cls = static_cast<uint8_t>(k);
    if ((slot.classMask & IntgOcrClassBit(cls)) == 0) continue;
    const uint8_t reads = IntgOcrClassChar(fontIndex, cls);
    if (noDot && reads == '.') continue;
    // OCR-B "0" and "O" are measured both ways whatever orientation the slot has settled on.
    const bool both = IsOcrB(fontIndex) && IsZeroOrO(reads);
    const IntgOcrFeatureCell& reference = font.cells[static_cast<size_t>(k)].cell;
    if (both || (slot.orientationMode & kIntgOcrUpright) != 0)
      out[static_cast<size_t>(count++)] = {IntgOcrMakeCode(cls, false), IntgOcrCellDistance(upright, reference)};
    if (both || (slot.orientationMode & kIntgOcrTurned) != 0)
      out[static_cast<size_t>(count++)] = {IntgOcrMakeCode(cls, true), IntgOcrCellDistance(turned, reference)};
  }
  // The array is reused from slot to slot, so only its first count entries belong to this font.
  std::sort(out.begin(), out.begin() + count,
            [](const IntgOcrCandidate& a, const IntgOcrCandidate& b) { return a.distance < b.distance; });
  return count;
}

void SetShapeFlags(const IntgOcrContext& ctx, IntgOcrChar& c) {
  const BoxSides sides = SidesOf(c.corners);
  // Cleared first because a retraced character comes through here again with a new box; its other
  // flags are kept.
  c.flags = static_cast<uint8_t>(c.flags & ~(kIntgOcrCharDash | kIntgOcrCharWide | kIntgOcrCharDot));
  // Squared sides, so the factor 4 means more than twice as wide as high: 20 by 9 pixels gives 400
  // > 324 and is a dash, 18 by 9 gives 324 and is not.
  if (!ctx.templates->micrPass && sides.w2 > 4 * sides.h2) c.flags |= kIntgOcrCharDash;
  // Wider than about 1.32 times the height: 20 by 15 pixels gives 1600 > 1575. A MICR pass sets
  // this flag instead of the dash flag.
  if (ctx.templates->micrPass && 4 * sides.w2 > 7 * sides.h2) c.flags |= kIntgOcrCharWide;
  if (c.dotMark) c.flags |= kIntgOcrCharDot;
}

// Re-traces the character's outline at its second level; true when some boundary point moved.
bool RetraceAtSecondLevel(IntgOcrContext& ctx, IntgOcrChar& c) {
  // The level stays changed even when no point moves. As it now equals secondLevel, the next pass
  // over this character can no longer hold a slot, which ends the recursion.
  c.level = c.secondLevel;
  const std::span<Point> points = ctx.Boundary(c);
  const auto firstDark = std::find_if(points.begin(), points.end(), [&](Point p) { return Dark(ctx, p, c.level); });
  if (firstDark == points.end()) return false;
  const Point fallback = *firstDark;
  constexpr std::array<Point, 4> kNeighbours = {Point{0, -1}, Point{-1, 0}, Point{1, 0}, Point{0, 1}};
  bool moved = false;
  for (Point& p : points) {
    if (Dark(ctx, p, c.level)) continue;
    // A point that is light at the new level moves to its first dark neighbour, tried above, left,
    // right and below, or else jumps to the outline's first dark point.
    Point to = fallback;
    for (const Point step : kNeighbours) {
      if (Dark(ctx, p + step, c.level)) {
        to = p + step;
        break;
      }
    }
    p = to;
    moved = true;
  }
  return moved;
}

enum class CharOutcome { Classified, RowFails };

CharOutcome ClassifyChar(IntgOcrContext& ctx, int charIndex, bool retraced);

// Drops the slot; true when no requested font is left.
bool Drop(IntgOcrContext& ctx, size_t slot) { return IntgOcrDropFont(ctx, static_cast<int>(slot)) != 0; }

// Keeps the possible slots whose best distance for this character stays within a factor of the one before.
CharOutcome KeepCloseSlots(IntgOcrContext& ctx, int charIndex) {
  std::vector<IntgOcrFontSlot>& slots = ctx.templates->fonts;
  std::array<size_t, kIntgOcrFontCount * 2> order{};
  size_t count = 0;
  for (size_t s = 0; s < slots.size() && count < order.size(); ++s) {
    if (slots[s].status == IntgOcrSlotStatus::Possible) order[count++] = s;
  }
  if (count < 2) return CharOutcome::Classified;
  const auto best = [&](size_t s) { return slots[s].recognition[static_cast<size_t>(charIndex)].distance[0]; };
  std::sort(order.begin(), order.begin() + static_cast<long>(count),
            [&](size_t a, size_t b) { return best(a) < best(b); });
  for (size_t i = 1; i < count; ++i) {
    if (int64_t{best(order[i])} <= int64_t{kSlotDistanceRatio} * best(order[i - 1])) continue;
    for (size_t k = i; k < count; ++k) {
      if (Drop(ctx, order[k])) return CharOutcome::RowFails;
    }
    break;
  }
  return CharOutcome::Classified;
}

// Judges one character in the slots still possible, then settles the held ones. It calls itself
// again after a successful retrace, with the box, shape flags and cell worked out anew.
CharOutcome ClassifyChar(IntgOcrContext& ctx, int charIndex, bool retraced) {
  IntgOcrChar& c = ctx.chars[static_cast<size_t>(charIndex)];
  std::vector<IntgOcrFontSlot>& slots = ctx.templates->fonts;
  // Fitted again because a retrace moves the boundary points; if the fit fails, the corners keep
  // their earlier values.
  IntgOcrCharParallelogram(ctx, c);
  SetShapeFlags(ctx, c);

  IntgOcrFeatureCell cell{};
  if (IntgOcrExtractCell(ctx, c, cell) != 0) {
    bool noneLeft = false;
    for (size_t s = 0; s < slots.size(); ++s) {
      // Drop stands first in the condition so that it runs for each remaining slot even after
      // noneLeft has become true.
      if (slots[s].status != IntgOcrSlotStatus::Dropped) noneLeft = Drop(ctx, s) || noneLeft;
    }
    return noneLeft ? CharOutcome::RowFails : CharOutcome::Classified;
  }

  const bool manyRead = ctx.track.count > kUncertainAfter;
  const bool keepUnresolved = (ctx.options & kIntgOcrKeepUnresolved) != 0 || ctx.mrzMode;
  const bool secondLevelAllowed = (ctx.options & kIntgOcrBusyBackground) != 0 && c.level != c.secondLevel;
  bool someAccepted = false;
  bool someHeld = false;
  std::array<IntgOcrCandidate, kMaxCandidates> candidates{};
  for (size_t s = 0; s < slots.size(); ++s) {
    IntgOcrFontSlot& slot = slots[s];
    if (slot.status != IntgOcrSlotStatus::Possible) continue;
    // The index also addresses the slot's recognition list, so a slot without room for it goes
    // before anything is written.
    if (charIndex >= slot.largestPositions || static_cast<size_t>(charIndex) >= slot.recognition.size()) {
      if (Drop(ctx, s)) return CharOutcome::RowFails;
      continue;
    }
    const int count = Candidates(ctx, slot, cell, candidates);
    IntgOcrJudgement judgement;
    judgement.fontIndex = slot.fontIndex;
    judgement.survivors =
        IntgOcrPruneCandidates(slot.fontIndex, std::span(candidates).first(static_cast<size_t>(count)));
    judgement.cellFlags = c.flags;
    judgement.slotMask = slot.classMask;
    judgement.micrPass = ctx.templates->micrPass;
    judgement.mrzMode = ctx.mrzMode;
    const IntgOcrVerdict verdict = IntgOcrJudge(judgement, ctx.limits);
    slot.recognition[static_cast<size_t>(charIndex)] = verdict.entry;
    if (verdict.accepted) {
      someAccepted = true;
      if (verdict.zeroOrO) c.flags |= kIntgOcrCharZeroOrO;
      const uint8_t best = verdict.entry.code[0];
      // The first accepted character without a twin settles the slot's orientation for the
      // characters after it; one that has a twin leaves it open.
      if (slot.orientationMode == kIntgOcrEitherWay && IntgOcrTwin(slot.fontIndex, CharOf(slot.fontIndex, best)) == 0)
        slot.orientationMode = IntgOcrCodeTurned(best) ? kIntgOcrTurned : kIntgOcrUpright;
      continue;
    }
    if (secondLevelAllowed) {
      // Not dropped yet: whether this miss counts depends on the slots still to come in this loop.
      slot.status = IntgOcrSlotStatus::Held;
      someHeld = true;
    } else if (IsOcrB(slot.fontIndex) && keepUnresolved && manyRead) {
      c.flags |= kIntgOcrCharUncertain;
      break;  // the character counts as read; the other fonts are not tried for it
    } else if (Drop(ctx, s)) {
      return CharOutcome::RowFails;
    }
  }

  if (someHeld) {
    // If another font accepted the character at this level, the level was good enough and the held
    // fonts are dropped without a retrace.
    bool dropHeld = someAccepted;
    if (!someAccepted) {
      if (!retraced && RetraceAtSecondLevel(ctx, c)) {
        for (IntgOcrFontSlot& slot : slots) {
          // Held slots must be possible again, or the repeated pass would skip them.
          if (slot.status == IntgOcrSlotStatus::Held) slot.status = IntgOcrSlotStatus::Possible;
        }
        return ClassifyChar(ctx, charIndex, true);
      }
      bool ocrBHeld = false;
      for (const IntgOcrFontSlot& slot : slots)
        ocrBHeld |= slot.status == IntgOcrSlotStatus::Held && IsOcrB(slot.fontIndex);
      if (ocrBHeld && keepUnresolved && manyRead) {
        // One held OCR-B slot is enough to bring all held slots back, and the character is marked
        // uncertain.
        for (IntgOcrFontSlot& slot : slots) {
          if (slot.status == IntgOcrSlotStatus::Held) slot.status = IntgOcrSlotStatus::Possible;
        }
        c.flags |= kIntgOcrCharUncertain;
      } else {
        dropHeld = true;
      }
    }
    if (dropHeld) {
      for (size_t s = 0; s < slots.size(); ++s) {
        if (slots[s].status == IntgOcrSlotStatus::Held && Drop(ctx, s)) return CharOutcome::RowFails;
      }
    }
  }
  return KeepCloseSlots(ctx, charIndex);
}

}  // namespace

int IntgOcrClassifyRow(IntgOcrContext& ctx, std::span<const int16_t> charIndexes) {
  for (const int16_t index : charIndexes) {
    if (index < 0 || index >= kIntgOcrMaxChars) continue;
    if ((ctx.chars[static_cast<size_t>(index)].flags & kIntgOcrCharBlank) != 0) continue;
    // The first failure ends the row, and the characters after it are left unclassified.
    if (ClassifyChar(ctx, index, false) == CharOutcome::RowFails) return -1;
  }
  return 0;
}

}  // namespace kestro
