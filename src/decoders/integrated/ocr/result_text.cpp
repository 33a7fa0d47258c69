/*
 * Turns the characters read in the current row or in a block of rows into text, a found region and
 * a reported result, settling doubtful characters on the way. IntgOcrParseUserFormat and
 * IntgOcrParseMicr judge a block by its candidates' distances and hand it to
 * IntgOcrBuildFormatText, which writes the rows, tests masks and check sums, sets the region and
 * reports. Single-row text has its own two steps, IntgOcrBuildLineText and IntgOcrSetResultRegion,
 * both due before IntgOcrReportResult. The steps share ctx: the text in ctx.output, the corners in
 * ctx.decode->quad, and the characters' flags, which one step sets and a later one reads.
 */
#include "decoders/integrated/ocr/result_text.h"

#include <algorithm>
#include <array>
#include <optional>

#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/math/lines.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/quad.h"
#include "decoders/integrated/core/session/report.h"
#include "decoders/integrated/ocr/mrz.h"

namespace kestro {
namespace {

constexpr uint8_t kAimLetter = 'o';
constexpr int32_t kDetailsSize = 8;
constexpr uint8_t kLineFeed = 10;
constexpr uint32_t kRegionKind = 0;

// Index 0 is the first character after the prefix. The prefix bytes stay unset until
// IntgOcrReportResult fills them in.
uint8_t& TextAt(IntgOcrContext& ctx, int i) { return ctx.output.text[static_cast<size_t>(kIntgOcrPrefixLength + i)]; }
// One byte is held back for the closing zero, so at full length EndText still writes to the last
// byte of the buffer.
constexpr int kTextRoom = kIntgOcrTextCapacity - kIntgOcrPrefixLength - 1;

// Appends to the output text, as far as it has room.
void Put(IntgOcrContext& ctx, uint8_t c) {
  // A character beyond the room is dropped silently and the length stays put, so callers get no
  // sign that the text was cut.
  if (ctx.output.length >= kTextRoom) return;
  TextAt(ctx, ctx.output.length++) = c;
}
void EndText(IntgOcrContext& ctx) { TextAt(ctx, ctx.output.length) = 0; }

bool Turned(const IntgOcrContext& ctx) { return ctx.book.orientation == kIntgOcrTurned; }

// Which box corner stands at quad corner k (0..3) for the row's orientation and the image's mirroring.
int BoxCorner(const IntgOcrContext& ctx, int k) {
  static constexpr std::array<std::array<int, 4>, 4> kCorners = {{
      {0, 1, 2, 3},  // upright
      {2, 3, 0, 1},  // upright, mirrored
      {3, 2, 1, 0},  // turned
      {1, 0, 3, 2},  // turned, mirrored
  }};
  const size_t row = (Turned(ctx) ? 2U : 0U) + (ctx.Mirrored() ? 1U : 0U);
  return kCorners[row][static_cast<size_t>(k)];
}

IntgPointF CornerF(const IntgOcrChar& c, int corner) {
  constexpr float kScale = 1.0f / (1 << kIntgOcrSubPixelBits);
  const Point p = c.corners[static_cast<size_t>(corner)];
  return {static_cast<float>(p.x) * kScale, static_cast<float>(p.y) * kScale};
}

// The shift rounds down, for negative coordinates too: with 8 sub-pixel bits, 511 becomes 1 and -1
// becomes -1.
Point WholePixels(Point p) { return {p.x >> kIntgOcrSubPixelBits, p.y >> kIntgOcrSubPixelBits}; }

// The next weight of a check sum after the given one, by the check byte's weight sequence.
int NextWeight(int sequence, int weight) {
  // Starting from weight 1, sequence 1 runs 1, 2, 1, 2, sequence 2 runs 1, 3, 1, 3 and sequence 3
  // runs 1, 3, 7, 1, 3, 7. Other values weigh each character 1.
  switch (sequence) {
    case 1:
      return weight == 1 ? 2 : 1;
    case 2:
      return weight == 1 ? 3 : 1;
    case 3:
      return weight == 1 ? 3 : (weight == 3 ? 7 : 1);
    default:
      return 1;
  }
}

// A format's written rows: where each row's characters begin in the text.
struct WrittenRows {
  // Offsets count from the first character after the prefix. Leading spaces and line feeds lie
  // outside start and length, so they take no part in check sums.
  std::array<int, kIntgOcrMaxRows> start{};
  std::array<int, kIntgOcrMaxRows> length{};
  int count = 0;
};

// The characters written for a position: a blank as a space, a dot as ".", else the best candidate.
uint8_t WrittenChar(const IntgOcrRowView& row, int p) {
  // The flags come before the candidates: a position that IntgOcrResolveSemiMarks flagged as a dot
  // still has "-" as its best candidate.
  if (row.Has(p, kIntgOcrCharBlank)) return ' ';
  if (row.Has(p, kIntgOcrCharDot)) return '.';
  return row.Reads(p);
}

// The check byte packs the modulus (less a base), a whole-format flag and the weight sequence. The
// sum includes the check character itself, so a right text leaves no remainder. With modulus 10,
// sequence 2 and "123" checked at position 2, the sum is 3*1 + 2*3 + 1*1 = 10, which holds. A
// format without checks passes.
bool ChecksHold(IntgOcrContext& ctx, const IntgOcrFormat& format, const WrittenRows& rows) {
  for (const IntgOcrCheckPosition& check : format.checks) {
    const int modulus = (check.checkByte & kIntgOcrCheckModulusBits) + kIntgOcrCheckModulusBase;
    const int sequence = check.checkByte >> kIntgOcrCheckWeightShift;
    const bool wholeFormat = (check.checkByte & kIntgOcrCheckWholeFormat) != 0;
    int sum = 0;
    int weight = 1;
    // Sums are taken from right to left, so weight 1 falls on the check character, or on the last
    // character of the format. The weight is kept across calls, so in a whole-format sum the
    // sequence runs on from one row into the row above.
    const auto add = [&](int row, int position) {
      sum += weight * IntgOcrCheckValue(TextAt(ctx, rows.start[static_cast<size_t>(row)] + position));
      weight = NextWeight(sequence, weight);
    };
    if (wholeFormat) {
      for (int r = rows.count - 1; r >= 0; --r) {
        for (int p = rows.length[static_cast<size_t>(r)] - 1; p >= 0; --p) add(r, p);
      }
    } else {
      for (int p = check.position; p >= 0; --p) add(check.row, p);
    }
    if (sum % modulus != 0) return false;
  }
  return true;
}

// Must follow ChecksHold, since the row offsets no longer fit the text once characters are gone.
void DropCheckCharacters(IntgOcrContext& ctx, const IntgOcrFormat& format, const WrittenRows& rows) {
  std::vector<int> at;
  for (const IntgOcrCheckPosition& check : format.checks) at.push_back(rows.start[check.row] + check.position);
  std::sort(at.begin(), at.end());
  // Removing from the right keeps the remaining offsets valid. With checks at 2 and 5, taking out
  // 2 first would move the other one to 4.
  for (auto i = at.rbegin(); i != at.rend(); ++i) {
    for (int k = *i; k < ctx.output.length - 1; ++k) TextAt(ctx, k) = TextAt(ctx, k + 1);
    --ctx.output.length;
  }
  EndText(ctx);
}

// Gives no point when the lines have no intersection. The casts cut the fraction towards zero.
std::optional<Point> Cross(const IntgLineF& a, const IntgLineF& b) {
  const auto p = IntgIntersectLinesF(a, b);
  if (!p) return std::nullopt;
  return Point{static_cast<int>(p->x), static_cast<int>(p->y)};
}

// The corners of a whole format from its first and last rows and the rows that reach furthest out at either end.
bool SetFormatRegion(IntgOcrContext& ctx) {
  const int count = ctx.book.blockRowCount;
  const auto first = [&](int r) -> IntgOcrChar& { return IntgOcrBlockRow(ctx, r).Char(0); };
  const auto last = [&](int r) -> IntgOcrChar& {
    const IntgOcrRowView row = IntgOcrBlockRow(ctx, r);
    return row.Char(row.Count() - 1);
  };
  const auto corner = [&](const IntgOcrChar& c, int k) { return CornerF(c, BoxCorner(ctx, k)); };
  // The two long sides run through the outer corners of a row's first and last characters, so they
  // follow the slant of the print. In a block of one row both come from that same row.
  const IntgLineF firstRow{corner(first(0), 0), corner(last(0), 2)};
  const IntgLineF lastRow{corner(first(count - 1), 1), corner(last(count - 1), 3)};

  // Rows are compared in character columns, not pixels. A row indented by 2 with 10 characters
  // ends at column 12, level with an unindented row of 12.
  int least = INT32_MAX;
  int most = INT32_MIN;
  for (int r = 0; r < count; ++r) {
    const IntgOcrRowView row = IntgOcrBlockRow(ctx, r);
    least = std::min<int>(least, ctx.Row(row.Slot()).indentation);
    most = std::max<int>(most, ctx.Row(row.Slot()).indentation + row.Count());
  }
  std::vector<int> starting;
  std::vector<int> ending;
  for (int r = 0; r < count; ++r) {
    const IntgOcrRowView row = IntgOcrBlockRow(ctx, r);
    if (ctx.Row(row.Slot()).indentation == least) starting.push_back(r);
    if (ctx.Row(row.Slot()).indentation + row.Count() == most) ending.push_back(r);
  }
  // With several rows starting at the least indentation, the side joins the first and last of
  // them, the longest base available. With indentations 0, 2, 0 it joins rows 0 and 2. A single
  // such row gives just its own box side to go by. The end side is built the same way.
  const IntgLineF start = starting.size() > 1
                              ? IntgLineF{corner(first(starting.front()), 0), corner(first(starting.back()), 0)}
                              : IntgLineF{corner(first(starting[0]), 0), corner(first(starting[0]), 1)};
  const IntgLineF end = ending.size() > 1 ? IntgLineF{corner(last(ending.front()), 2), corner(last(ending.back()), 2)}
                                          : IntgLineF{corner(last(ending[0]), 2), corner(last(ending[0]), 3)};
  const auto q0 = Cross(firstRow, start);
  const auto q1 = Cross(lastRow, start);
  const auto q2 = Cross(firstRow, end);
  const auto q3 = Cross(lastRow, end);
  // The quad and the found region are left untouched unless all four corners exist, so a failed
  // format leaves no region behind.
  if (!q0 || !q1 || !q2 || !q3) return false;
  CandidateQuad& quad = ctx.decode->quad;
  quad[0] = *q0;
  quad[1] = *q1;
  quad[2] = *q2;
  quad[3] = *q3;
  const Point centre = IntgAddFoundRegion(*ctx.decode, kRegionKind);
  ctx.output.result.centreX = centre.x;
  ctx.output.result.centreY = centre.y;
  return true;
}

}  // namespace

// A blank reads as a space at any rank. 0 means there is no candidate at that rank, and
// IntgOcrBuildLineText relies on this to leave it out.
uint8_t IntgOcrRowView::Reads(int position, int rank) const {
  if (Has(position, kIntgOcrCharBlank)) return ' ';
  const uint8_t code = Entry(position).code[static_cast<size_t>(rank)];
  return code == kIntgOcrNoCode ? 0 : IntgOcrClassChar(FontIndex(), IntgOcrCodeClass(code));
}

// Replaces the code of rank 0 and leaves the distances and the other ranks as they were. A
// character the font has no class for changes nothing. The code also records whether the row is
// turned, so it has to be made from the current orientation.
void IntgOcrRowView::SetBest(int position, uint8_t character) const {
  const uint8_t cls = IntgOcrCharClass(FontIndex(), character);
  if (cls == kIntgOcrNoClass) return;
  Entry(position).code[0] = IntgOcrMakeCode(cls, ctx_.book.orientation == kIntgOcrTurned);
}

IntgOcrRowView IntgOcrCurrentRow(IntgOcrContext& ctx) { return {ctx, ctx.book.currentSlot}; }
IntgOcrRowView IntgOcrBlockRow(IntgOcrContext& ctx, int row) {
  // The row number counts within the block and is translated to a slot here. Functions that take a
  // slot need row.Slot() instead.
  return {ctx, ctx.book.blockRows[static_cast<size_t>(row)]};
}

// Digits count 0 to 9 and capitals 10 ("A") to 35 ("Z"). Other characters, such as spaces and
// dots, add 0 to a sum but still use up a weight.
int IntgOcrCheckValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 0;
}

// An uncertain position is written as mark, best, second, mark, so the text can be longer than
// count. A count that reaches past the row's end is cut there.
void IntgOcrBuildLineText(IntgOcrContext& ctx, int first, int count) {
  const IntgOcrRowView row = IntgOcrCurrentRow(ctx);
  ctx.output.length = 0;
  const auto candidate = [&](int p, int rank) {
    const uint8_t c = row.Reads(p, rank);
    if (c != 0) Put(ctx, c);
  };
  for (int p = first; p < first + count && p < row.Count(); ++p) {
    if (row.Has(p, kIntgOcrCharUncertain)) {
      Put(ctx, kIntgOcrUnresolvedMark);
      candidate(p, 0);
      candidate(p, 1);
      Put(ctx, kIntgOcrUnresolvedMark);
    } else {
      candidate(p, 0);
    }
  }
  EndText(ctx);
}

// Needs a count of at least 1 and a last position inside the row, as the head and tail boxes are
// taken without a test.
void IntgOcrSetResultRegion(IntgOcrContext& ctx, int first, int count) {
  const IntgOcrRowView row = IntgOcrCurrentRow(ctx);
  const IntgOcrChar& head = row.Char(first);
  const IntgOcrChar& tail = row.Char(first + count - 1);
  CandidateQuad& quad = ctx.decode->quad;
  quad[0] = WholePixels(head.corners[static_cast<size_t>(BoxCorner(ctx, 0))]);
  quad[1] = WholePixels(head.corners[static_cast<size_t>(BoxCorner(ctx, 1))]);
  quad[2] = WholePixels(tail.corners[static_cast<size_t>(BoxCorner(ctx, 2))]);
  quad[3] = WholePixels(tail.corners[static_cast<size_t>(BoxCorner(ctx, 3))]);
  const Point centre = IntgAddFoundRegion(*ctx.decode, kRegionKind);
  ctx.output.result.centreX = centre.x;
  ctx.output.result.centreY = centre.y;
}

void IntgOcrReportResult(IntgOcrContext& ctx) {
  const int font = ctx.ChosenFont().fontIndex;
  // The font index becomes a single digit in the prefix and the modifier, so an index out of range
  // ends the call without a report.
  if (font < 0 || font >= kIntgOcrFontCount) return;
  IntgOcrOutput& out = ctx.output;
  out.text[0] = ']';
  out.text[1] = kAimLetter;
  out.text[2] = static_cast<uint8_t>('0' + font);
  IntgResult& result = out.result;
  result.letter = kAimLetter;
  result.modifier = '0' + font;
  // The result points into ctx.output rather than holding its own text, so the buffer must stay
  // unchanged while the result is in use. Its length counts the prefix, while the length in the
  // details does not. The centre must already have been set by one of the region functions.
  result.data = out.text.data();
  result.length = out.length + kIntgOcrPrefixLength;
  result.details = IntgResultDetails({kDetailsSize, static_cast<int32_t>(out.kind), out.length});
  IntgSymbolCornersToResult(*ctx.decode, result, 0);
  IntgReportResult(*ctx.decode, result);
}

// Returns 1 once a result is reported and 0 when indentation, masks, check sums or region rule the
// format out. The text in ctx.output is overwritten either way.
int IntgOcrBuildFormatText(IntgOcrContext& ctx) {
  const IntgOcrFormat& format = ctx.ChosenFormat();
  const int fontIndex = ctx.ChosenFont().fontIndex;
  WrittenRows rows;
  rows.count = std::min<int>(ctx.book.blockRowCount, kIntgOcrMaxRows);
  ctx.output.length = 0;
  for (int r = 0; r < rows.count; ++r) {
    const IntgOcrRowView row = IntgOcrBlockRow(ctx, r);
    const int spaces = format.leadingSpaces[static_cast<size_t>(r)];
    if (ctx.Row(row.Slot()).indentation != spaces) return 0;
    for (int s = 0; s < spaces; ++s) Put(ctx, ' ');
    // Taken after the leading spaces, so a check position counts from the row's first read
    // character.
    rows.start[static_cast<size_t>(r)] = ctx.output.length;
    rows.length[static_cast<size_t>(r)] = row.Count();
    for (int p = 0; p < row.Count(); ++p) {
      const uint8_t c = WrittenChar(row, p);
      const uint8_t cls = IntgOcrCharClass(fontIndex, c);
      // A character without a class in this font is exempt from the mask, because no mask bit
      // could stand for it.
      if (cls != kIntgOcrNoClass && (format.Mask(r, p) & IntgOcrClassBit(cls)) == 0) return 0;
      Put(ctx, c);
    }
    if (r + 1 < rows.count) Put(ctx, kLineFeed);
  }
  EndText(ctx);
  if (!ChecksHold(ctx, format, rows)) return 0;
  // The region is computed from the boxes and not from the text, so dropped check characters still
  // lie inside it.
  if ((ctx.options & kIntgOcrDropChecks) != 0) DropCheckCharacters(ctx, format, rows);
  if (!SetFormatRegion(ctx)) return 0;
  IntgOcrReportResult(ctx);
  return 1;
}

// ---- Density test -----------------------------------------------------------------------------------------------

namespace {

constexpr int kEdgeLines = 10;
constexpr int kEdgeSamples = 16;
constexpr float kUprightDivisions = 46;
constexpr float kAlongDivisions = 15;
constexpr int kGrid = 8;
constexpr int kEqualLevelsMargin = 20;
constexpr int kSplitLevelsMargin = 10;
// Ink samples of the grid at a "0"'s top: an "O" or "B" leaves at most this many, a "0" or "8" at least the next.
constexpr int kFirstAtMost = 13;
// The grid has 64 samples. Counts from 14 to 18 fall between the two limits and leave the
// character undecided.
constexpr int kSecondFrom = 19;

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }
bool IsLetterOrDigit(uint8_t c) { return IsDigit(c) || (c >= 'A' && c <= 'Z'); }

// How much taller a "0" stands than the reference, by OCR-B's outlines (foot to top in 1/400 of the em): "0", "8" 314,
// the other digits down to 307 ("3", "5" and "7" stand lower), the capitals 287 on the mean of A to Z, their "O" 293.
// So the capital "O" stands with the capitals and the "0" with the digits.
float ZeroOverReference(uint8_t reference) {
  constexpr float kZero = 314;
  constexpr std::array<float, 10> kDigits{314, 312, 309, 308, 312, 308, 313, 307, 314, 313};
  constexpr float kCapitals = 287;
  return kZero / (IsDigit(reference) ? kDigits[static_cast<size_t>(reference - '0')] : kCapitals);
}

// A letter or digit read without doubt.
bool Confident(const IntgOcrRowView& row, int p) {
  return row.Plain(p) && !row.Has(p, kIntgOcrCharUncertain | kIntgOcrCharZeroOrO) && IsLetterOrDigit(row.Reads(p));
}

// The zero-or-O flag makes a target by itself. An 8/B pair must be uncertain and not yet tried, in
// either order of its two candidates.
bool DensityTarget(const IntgOcrRowView& row, int p) {
  if (row.Has(p, kIntgOcrCharZeroOrO)) return true;
  if (!row.Has(p, kIntgOcrCharUncertain) || row.Has(p, kIntgOcrCharDensitySettled)) return false;
  const uint8_t a = row.Reads(p, 0);
  const uint8_t b = row.Reads(p, 1);
  return (a == '8' && b == 'B') || (a == 'B' && b == '8');
}

IntgPointF Add(IntgPointF a, IntgPointF b) { return {a.x + b.x, a.y + b.y}; }
IntgPointF Sub(IntgPointF a, IntgPointF b) { return {a.x - b.x, a.y - b.y}; }
IntgPointF Times(float k, IntgPointF a) { return {k * a.x, k * a.y}; }

struct DensityFrame {
  IntgPointF u;  // 1/46 of the upright side, from the near edge towards the far one
  IntgPointF w;  // 1/15 of the side along the row
};

// Steps scale with the character's own box, so the test works at any print size or slant. For an
// upright side from y 100 to y 146, u is one pixel down. In a turned row the sign flips and u
// still leads from the near edge to the far one.
DensityFrame FrameOf(const IntgOcrChar& c, bool turned) {
  const IntgPointF upright = Sub(CornerF(c, 1), CornerF(c, 0));
  const IntgPointF along = Sub(CornerF(c, 2), CornerF(c, 0));
  const float sign = turned ? -1.0f : 1.0f;
  return {Times(sign / kUprightDivisions, upright), Times(1.0f / kAlongDivisions, along)};
}

int Sample(const IntgOcrContext& ctx, IntgPointF p) {
  const int v = IntgSampleBilinear(ctx.decode->image, IntgPointFromFloat(p));
  // Inverse images are flipped, so ink is dark on both kinds and a sample at or below the level
  // means ink.
  return ctx.templates->inverse ? 255 - v : v;
}

// The first line beyond an edge that holds no ink, walking outward one u at a time.
std::optional<IntgPointF> InkExtent(const IntgOcrContext& ctx, const IntgOcrChar& c, bool turned, bool farEdge) {
  const DensityFrame frame = FrameOf(c, turned);
  // The near edge runs from the first corner (upright) or the second (turned); the far edge from the other.
  const bool fromSecond = farEdge != turned;
  // Upright rows start from corner 0 for the near edge and 1 for the far edge, turned rows the
  // other way round.
  IntgPointF start = CornerF(c, fromSecond ? 1 : 0);
  const IntgPointF outward = farEdge ? frame.u : Times(-1, frame.u);
  for (int line = 0; line < kEdgeLines; ++line, start = Add(start, outward)) {
    bool ink = false;
    for (int s = 0; s < kEdgeSamples && !ink; ++s)
      ink = Sample(ctx, Add(start, Times(static_cast<float>(s), frame.w))) <= c.level;
    if (!ink) return start;
  }
  return std::nullopt;
}

// Decides the pair's character for the target from the reference's outline: 0 nothing, 1 the first, 2 the second.
int DensityVerdict(IntgOcrContext& ctx, const IntgOcrRowView& row, int target, int reference) {
  const bool turned = Turned(ctx);
  const IntgOcrChar& ref = row.Char(reference);
  const IntgOcrChar& tgt = row.Char(target);
  // The near edge is the character's top and the far edge its foot. The target's own top is not
  // measured, as its height is the very thing in question.
  const auto p1 = InkExtent(ctx, ref, turned, false);
  const auto p2 = InkExtent(ctx, ref, turned, true);
  const auto p3 = InkExtent(ctx, tgt, turned, true);
  if (!p1 || !p2 || !p3) return 0;
  const DensityFrame frame = FrameOf(tgt, turned);
  // Where a "0"'s top would stand on the target's foot, from the reference's height.
  const IntgPointF q = Add(*p3, Times(ZeroOverReference(row.Reads(reference)), Sub(*p1, *p2)));
  // The grid runs from 3 steps above the expected top to 4 below it, and from 4 to 11 of the 15
  // steps along the row, the middle of the character. A "0" puts its top arc there, while a lower
  // "O" leaves much of it empty.
  const IntgPointF origin = Add(Sub(q, Times(3, frame.u)), Times(4, frame.w));
  // The margin above the ink level lets greyer samples count as ink too. It is wider when the
  // character's two levels are equal.
  const int inkAt = tgt.level == tgt.secondLevel ? tgt.level + kEqualLevelsMargin : tgt.level + kSplitLevelsMargin;
  int count = 0;
  for (int r = 0; r < kGrid; ++r) {
    for (int s = 0; s < kGrid; ++s) {
      const IntgPointF p =
          Add(origin, Add(Times(static_cast<float>(r), frame.u), Times(static_cast<float>(s), frame.w)));
      if (Sample(ctx, p) <= inkAt) ++count;
    }
  }
  if (count <= kFirstAtMost) return 1;
  if (count >= kSecondFrom) return 2;
  return 0;
}

// The nearest confident letter or digit that passes the test, looking -1, +1, -2, +2, ... (or +1, -1, ... with
// plusFirst); -1 for none.
int NearestConfident(const IntgOcrRowView& row, int p, bool plusFirst, int reach,
                     bool (*test)(uint8_t) = IsLetterOrDigit) {
  // Starts at distance 1, so a position cannot be its own reference. Passing the row's length as
  // reach covers the whole row.
  for (int d = 1; d <= reach; ++d) {
    for (const int sign : plusFirst ? std::array{1, -1} : std::array{-1, 1}) {
      const int q = p + sign * d;
      if (q >= 0 && q < row.Count() && Confident(row, q) && test(row.Reads(q))) return q;
    }
  }
  return -1;
}

// A digit's outline shows where a "0"'s top must be; a capital's only through the typeface's proportion, and the
// capitals' tops vary more (points, overshoots). The point of a "4" and the flag of a "1" are too thin to show their
// digit's top.
bool FlatTopDigit(uint8_t c) { return IsDigit(c) && c != '1' && c != '4'; }

int DensityReference(const IntgOcrRowView& row, int target) {
  constexpr int kReferenceReach = 4;
  // A suitable digit is preferred even when a capital stands closer: with a "K" next to the target
  // and a "7" three places away, the "7" is used.
  const int digit = NearestConfident(row, target, true, kReferenceReach, FlatTopDigit);
  return digit >= 0 ? digit : NearestConfident(row, target, true, kReferenceReach);
}

}  // namespace

// Returns the number of characters decided, not the number tried. Targets are taken in order of
// their distance to a confident character, because a decided one loses its doubt flags and can
// then serve as reference for its neighbours.
int IntgOcrResolveByDensity(IntgOcrContext& ctx, int rowSlot) {
  const IntgOcrRowView row(ctx, rowSlot);
  int settled = 0;
  for (;;) {
    int target = -1;
    int targetReach = INT32_MAX;
    for (int p = 0; p < row.Count(); ++p) {
      if (!DensityTarget(row, p)) continue;
      const int q = NearestConfident(row, p, false, row.Count());
      // A target with no confident character in its row ranks last but still below the starting
      // value, so it is picked and marked too. Otherwise it would stay a target without being
      // handled.
      const int reach = q < 0 ? INT32_MAX - 1 : std::abs(q - p);
      if (reach < targetReach) {
        target = p;
        targetReach = reach;
      }
    }
    if (target < 0) return settled;

    IntgOcrChar& c = row.Char(target);
    const uint8_t best = row.Reads(target, 0);
    const uint8_t second = row.Reads(target, 1);
    const uint16_t d0 = row.Distance(target, 0);
    std::array<uint8_t, 2> pair{};
    // The best candidate's distance may be at most two thirds of the next rival's: 200 against 300
    // passes, 201 does not. For 8 and B the rival is rank 2, since rank 1 is the other half of the
    // pair. Each pair lists the lower character first, to match verdict 1.
    if ((best == '0' || best == 'O') && 3 * d0 <= 2 * row.Distance(target, 1)) {
      pair = {'O', '0'};
    } else if (((best == 'B' && second == '8') || (best == '8' && second == 'B')) &&
               3 * d0 <= 2 * row.Distance(target, 2)) {
      pair = {'B', '8'};
    }
    const int reference = pair[0] != 0 ? DensityReference(row, target) : -1;
    const int verdict = reference >= 0 ? DensityVerdict(ctx, row, target, reference) : 0;
    if (verdict != 0) {
      row.SetBest(target, pair[static_cast<size_t>(verdict - 1)]);
      if (verdict == 2) row.Entry(target).distance[0] = 1;
      c.flags = static_cast<uint8_t>(c.flags & ~kIntgOcrCharUncertain);
      ++settled;
    }
    // Done even without a verdict. It stops DensityTarget from choosing this position again, so
    // the loop ends after at most one round per character.
    c.flags = static_cast<uint8_t>((c.flags | kIntgOcrCharDensitySettled) & ~kIntgOcrCharZeroOrO);
  }
}

int IntgOcrResolveSemiMarks(IntgOcrContext& ctx) {
  int settled = 0;
  for (int r = 0; r < ctx.book.blockRowCount; ++r) {
    const IntgOcrRowView row = IntgOcrBlockRow(ctx, r);
    for (int p = 0; p < row.Count(); ++p) {
      if (row.Has(p, kIntgOcrCharBlank)) continue;
      IntgOcrChar& c = row.Char(p);
      const bool uncertain = row.Has(p, kIntgOcrCharUncertain);
      if (row.Reads(p) == '-' && !row.Has(p, kIntgOcrCharDash)) {
        // A "-" without the dash flag is taken as a dot, which WrittenChar then writes as ".". The
        // doubt is lifted just when the best distance is at most four fifths of the second, such
        // as 400 against 500.
        c.flags |= kIntgOcrCharDot;
        if (uncertain && 5 * row.Distance(p, 0) <= 4 * row.Distance(p, 1)) {
          c.flags = static_cast<uint8_t>(c.flags & ~kIntgOcrCharUncertain);
          ++settled;
        }
      } else if (uncertain) {
        // IntgOcrResolvePair gets a position but no row, so the current slot is pointed at this
        // row for the call and put back afterwards.
        const int saved = ctx.book.currentSlot;
        ctx.book.currentSlot = row.Slot();
        if (IntgOcrResolvePair(ctx, nullptr, p) != 0) ++settled;
        ctx.book.currentSlot = saved;
      }
    }
  }
  return settled;
}

// ---- User formats and MICR lines --------------------------------------------------------------------------------

namespace {

constexpr int kMicrShortRow = 8;
constexpr int kMicrMeanFloor = 500;
constexpr int kMicrMeanCeiling = 3000;
constexpr int kMicrLimitBase = 4000;
constexpr int kMicrLimitCap = 8000;

enum class MicrVerdict { Go, Abandon };

MicrVerdict MicrRules(IntgOcrContext& ctx) {
  for (int r = 0; r < ctx.book.blockRowCount; ++r) {
    const IntgOcrRowView row = IntgOcrBlockRow(ctx, r);
    if (ctx.track.micrStops == 2 && row.Count() < kMicrShortRow) return MicrVerdict::Abandon;
    bool weak = false;
    int64_t sum = 0;
    for (int p = 0; p < row.Count(); ++p) {
      if (row.Has(p, kIntgOcrCharBlank)) continue;
      const int64_t d0 = row.Distance(p, 0);
      // When both leading candidates read "C", they agree on the character, so the third is the
      // real rival. Such a position is not weak, and its distance stays out of the sum.
      const bool spared = row.Reads(p, 0) == 'C' && row.Reads(p, 1) == 'C' && 5 * d0 <= 4 * row.Distance(p, 2);
      // Weak means a best distance above four fifths of the second: 900 against 1000 is weak, 800
      // is not. The row is scanned to its end before giving up, so each weak position in it gets
      // its flag.
      if (!spared && 5 * d0 > 4 * row.Distance(p, 1)) {
        row.Char(p).flags |= kIntgOcrCharUncertain;
        weak = true;
      }
      if (!spared) sum += d0;
    }
    if (weak) return MicrVerdict::Abandon;
    // The divisor is the full row length. Blanks and spared positions add nothing to the sum and
    // so pull the mean down.
    const int64_t mean = row.Count() > 0 ? sum / row.Count() : 0;
    int64_t limit = kMicrLimitBase;
    if (mean >= kMicrMeanFloor) {
      if (mean > kMicrMeanCeiling) return MicrVerdict::Abandon;
      // The limit grows by about 2.15 for each unit of mean above 500. A mean of 1500 gives 2150 +
      // 4000 = 6150, and from 2360 on the cap of 8000 holds.
      limit = std::min<int64_t>(((2202 * (mean - kMicrMeanFloor) + 512) >> 10) + kMicrLimitBase, kMicrLimitCap);
    }
    const int64_t limit2 = std::min<int64_t>(13 * limit / 10, kMicrLimitCap);
    for (int p = 0; p < row.Count(); ++p) {
      if (row.Has(p, kIntgOcrCharBlank)) continue;
      const int64_t d0 = row.Distance(p, 0);
      if (d0 <= limit) continue;
      const uint8_t c = row.Reads(p);
      // Two ways past the limit: "0", "1" and "7" get 30 percent more, such as 5200 for a limit of
      // 4000, and other characters need a second candidate at least 1.7 times as far away. At a
      // distance of 7000 that means 11900 or more.
      const bool lenientDigit = (c == '0' || c == '1' || c == '7') && d0 <= limit2;
      const bool clearRunnerUp = d0 < kMicrLimitCap && 17 * d0 <= 10 * row.Distance(p, 1);
      if (!lenientDigit && !clearRunnerUp) return MicrVerdict::Abandon;
    }
  }
  return MicrVerdict::Go;
}

int ReportFormat(IntgOcrContext& ctx, IntgOcrKind kind) {
  ctx.output.kind = kind;
  return IntgOcrBuildFormatText(ctx);
}

}  // namespace

// Returns 1 both when the line is given up and when it is reported, so the value alone does not
// tell whether there is a result. 0 means IntgOcrBuildFormatText turned the format down.
int IntgOcrParseMicr(IntgOcrContext& ctx) {
  if (MicrRules(ctx) == MicrVerdict::Abandon) return 1;
  return ReportFormat(ctx, IntgOcrKind::Micr);
}

int IntgOcrParseUserFormat(IntgOcrContext& ctx) {
  // With this option the format is reported without any test of doubt, and it takes precedence
  // over the MICR pass.
  if ((ctx.templates->optionWord & kIntgOcrOptionNoSecondOne) != 0) return ReportFormat(ctx, IntgOcrKind::UserFormat);
  if (ctx.templates->micrPass) return IntgOcrParseMicr(ctx);

  const int fontIndex = ctx.ChosenFont().fontIndex;
  const IntgOcrFormat& format = ctx.ChosenFormat();
  int weak = 0;
  for (int r = 0; r < ctx.book.blockRowCount; ++r) {
    const IntgOcrRowView row = IntgOcrBlockRow(ctx, r);
    for (int p = 0; p < row.Count(); ++p) {
      if (!row.Plain(p)) continue;
      // Doubt starts above two thirds of the second distance: 201 against 300 is doubtful, 200 is
      // not. Outside OCR-A a zero-or-O flag is enough by itself. weak counts the doubts still
      // open, and the steps below subtract what they settle.
      const bool doubtful = 3 * row.Distance(p, 0) > 2 * row.Distance(p, 1) ||
                            (row.Has(p, kIntgOcrCharZeroOrO) && fontIndex != static_cast<int>(IntgOcrFontIndex::OcrA));
      if (!doubtful) continue;
      row.Char(p).flags |= kIntgOcrCharUncertain;
      ++weak;
    }
  }
  if (fontIndex == static_cast<int>(IntgOcrFontIndex::OcrB)) {
    const IntgOcrClassMask zero = IntgOcrClassBit(IntgOcrCharClass(fontIndex, '0'));
    const IntgOcrClassMask letterO = IntgOcrClassBit(IntgOcrCharClass(fontIndex, 'O'));
    for (int r = 0; r < ctx.book.blockRowCount; ++r) {
      const IntgOcrRowView row = IntgOcrBlockRow(ctx, r);
      for (int p = 0; p < row.Count(); ++p) {
        if (!row.Has(p, kIntgOcrCharZeroOrO)) continue;
        IntgOcrChar& c = row.Char(p);
        const IntgOcrClassMask mask = format.Mask(r, p);
        const bool zeroAllowed = (mask & zero) != 0;
        const bool oAllowed = (mask & letterO) != 0;
        // If the format allows just one of "0" and "O" here, the mask decides and the image is not
        // needed. If it allows both, the flag stays for the density test. If it allows neither,
        // the flag is cleared so that test skips the position, and any doubt remains.
        if (zeroAllowed != oAllowed) {
          row.SetBest(p, zeroAllowed ? '0' : 'O');
          if ((c.flags & kIntgOcrCharUncertain) != 0) --weak;
          c.flags = static_cast<uint8_t>(c.flags & ~(kIntgOcrCharUncertain | kIntgOcrCharZeroOrO));
        } else if (!zeroAllowed) {
          c.flags = static_cast<uint8_t>(c.flags & ~kIntgOcrCharZeroOrO);
        }
      }
      // Runs after the masks have settled what they can, so those positions can already serve as
      // references in this row.
      weak -= IntgOcrResolveByDensity(ctx, row.Slot());
    }
  }
  if (fontIndex == static_cast<int>(IntgOcrFontIndex::Semi)) weak -= IntgOcrResolveSemiMarks(ctx);
  // A single open doubt withholds the whole block. The return value is 1, as for a reported
  // format.
  if (weak > 0) return 1;
  return ReportFormat(ctx, IntgOcrKind::UserFormat);
}

}  // namespace kestro
