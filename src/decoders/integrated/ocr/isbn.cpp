/*
 * Recognises ISBN and price lines in the current row by their layout, the classifier's distances
 * and, for an ISBN, the checksum. The two check functions each test one span of reading positions
 * and report it through a shared step, so a row that holds both lines gives two results.
 * IntgOcrParseIsbnOrPrice tries the whole row first and then looks for a line inside it.
 * IntgOcrTryFreeIsbnLine serves a row that no format took: it sets up the seed row and its
 * direction in ctx itself before it searches. The checks change characters and flags in that row,
 * and a failed check does not undo this.
 */
#include "decoders/integrated/ocr/isbn.h"

#include <string_view>

#include "decoders/integrated/ocr/result_text.h"

namespace kestro {
namespace {

constexpr std::string_view kIsbn = "ISBN";
constexpr int kIsbnMinRow = 17;           // "ISBN" and ten digits with three hyphens
constexpr int kIsbn10Spans[] = {17, 18};  // without and with a space after "ISBN"
constexpr int kIsbnLongest = 22;          // "ISBN", a space, thirteen digits and four hyphens
constexpr int kIsbn10Read = 13;           // characters read for ten digits
constexpr int kIsbn13Read = 17;           // characters read for thirteen digits
constexpr int kPriceShortest = 11;
constexpr int kPriceLongest = 14;
// The shortest pair is 17 characters of ISBN, a space and 11 of price, 29 in all, so a row must be
// longer than 28.
constexpr int kPriceInLongRow = 28;  // a longer row may hold an ISBN and a price
constexpr int kPriceSearchFrom = 15;
// "C", four digits, a space, a currency sign and three digits; up to three more digits and "E" follow.
constexpr std::string_view kPricePattern = "CNNNN PNNN";
constexpr int kPriceExtraDigits = 3;

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }
// The byte is unsigned: the signs from 0x80 up would not match if it were compared as a signed
// char.
bool IsCurrency(uint8_t c) { return c == 'P' || c == '$' || c == 0x80 || c == 0xA3 || c == 0xA5; }

// The span's characters by their index in it.
struct SpanView {
  IntgOcrRowView row;
  IntgOcrSpan span;
  uint8_t At(int i) const { return row.Reads(span.first + i); }
  bool Blank(int i) const { return row.Has(span.first + i, kIntgOcrCharBlank); }
  bool Plain(int i) const { return row.Plain(span.first + i); }
  IntgOcrChar& Char(int i) const { return row.Char(span.first + i); }
  uint16_t Distance(int i, int rank) const { return row.Distance(span.first + i, rank); }
  // "0"/"O" undecided becomes "0".
  void ZeroForZeroOrO() const {
    for (int i = 0; i < span.length; ++i) {
      if (!row.Has(span.first + i, kIntgOcrCharZeroOrO)) continue;
      row.SetBest(span.first + i, '0');
      Char(i).flags = static_cast<uint8_t>(Char(i).flags & ~kIntgOcrCharZeroOrO);
    }
  }
};

// Everything in ctx.output must be in place before IntgOcrReportResult, so the row's characters
// have to be final when this is called.
void Report(IntgOcrContext& ctx, IntgOcrSpan span, IntgOcrKind kind) {
  IntgOcrBuildLineText(ctx, span.first, span.length);
  IntgOcrSetResultRegion(ctx, span.first, span.length);
  ctx.output.kind = kind;
  IntgOcrReportResult(ctx);
}

// Reads up to `count` characters from `from`, skipping spaces and hyphens; false when another character is no digit
// (an "X" may stand as the last character read when xAllowed). Digits go to out.
bool ReadDigits(const SpanView& v, int from, int count, bool xAllowed, int* out, int& digits) {
  digits = 0;
  // A span that ends early gives fewer digits instead of an error; the callers reject it by
  // comparing the digit count.
  const int to = std::min(from + count, v.span.length);
  for (int i = from; i < to; ++i) {
    const uint8_t c = v.At(i);
    if (c == ' ' || c == '-') continue;
    if (IsDigit(c)) {
      out[digits++] = c - '0';
    } else if (xAllowed && c == 'X' && i == from + count - 1) {
      // "X" stands for ten and fits the check digit's place alone: from 4 with a count of 13, that
      // is index 16.
      out[digits++] = 10;
    } else {
      return false;
    }
    if (digits > kIsbn13Read) return false;
  }
  return true;
}

bool Isbn10Valid(const SpanView& v, int from) {
  int digits[kIsbn13Read + 1]{};
  int count = 0;
  if (!ReadDigits(v, from, kIsbn10Read, true, digits, count) || count != 10) return false;
  int sum = 0;
  // The weights fall from 10 to 1. For 0-306-40615-2 the sum is 27+42+24+24+3+10+2 = 132 = 12 *
  // 11, so it is valid.
  for (int i = 0; i < 10; ++i) sum += (10 - i) * digits[i];
  return sum % 11 == 0;
}

bool Isbn13Valid(const SpanView& v, int from) {
  int digits[kIsbn13Read + 1]{};
  int count = 0;
  if (!ReadDigits(v, from, kIsbn13Read, false, digits, count) || count != 13) return false;
  int sum = 0;
  // The weights alternate 1 and 3. For 978-0-306-40615-7 the sum is 100, a multiple of 10, so it
  // is valid.
  for (int i = 0; i < 13; ++i) sum += (i % 2 == 0 ? 1 : 3) * digits[i];
  return sum % 10 == 0;
}

}  // namespace

int IntgOcrCheckIsbn(IntgOcrContext& ctx, IntgOcrSpan span) {
  SpanView v{IntgOcrCurrentRow(ctx), span};
  if (span.length < static_cast<int>(kIsbn.size())) return 0;
  for (size_t i = 0; i < kIsbn.size(); ++i) {
    if (v.At(static_cast<int>(i)) != kIsbn[i]) return 0;
  }
  if (span.length > kIsbnLongest) {
    // Text follows the number, so the span is cut before the space that precedes the first "C".
    // With "C" at 19 and the space at 18, the length becomes 18: an ISBN-10 with a space after
    // "ISBN".
    int end = -1;
    for (int i = kIsbnMinRow; i < span.length; ++i) {
      if (v.At(i) == 'C' && !v.Blank(i)) {
        end = i;
        break;
      }
    }
    if (end < 0 || v.At(end - 1) != ' ') return 0;
    span.length = end - 1;
    // The view holds its own copy of the span, so it has to follow the cut.
    v.span = span;
  }
  v.ZeroForZeroOrO();
  int uncertain = 0;
  int last = -1;
  for (int i = 0; i < span.length; ++i) {
    // A reading is firm when the second-best distance is at least one and a half times the best:
    // with a best of 100, 150 is firm and 149 is uncertain.
    if (!v.Plain(i) || 2 * v.Distance(i, 1) >= 3 * v.Distance(i, 0)) continue;
    v.Char(i).flags |= kIntgOcrCharUncertain;
    if (i < static_cast<int>(kIsbn.size())) {
      // The letters of "ISBN" were already compared with the expected text, so a close second
      // reading there does not count.
      v.Char(i).flags = static_cast<uint8_t>(v.Char(i).flags & ~kIntgOcrCharUncertain);
      continue;
    }
    ++uncertain;
    last = i;
  }
  if (uncertain >= 2) return 0;
  // One doubtful character is let through because the checksum settles it: either checksum changes
  // with any single wrong digit. Two errors could cancel out, so two doubts reject the line above.
  if (uncertain == 1) v.Char(last).flags = static_cast<uint8_t>(v.Char(last).flags & ~kIntgOcrCharUncertain);

  const bool isbn10 = span.length == kIsbn10Spans[0] || span.length == kIsbn10Spans[1];
  bool valid = false;
  if (isbn10) {
    valid = Isbn10Valid(v, span.length == kIsbn10Spans[0] ? 4 : 5);
  } else {
    valid = Isbn13Valid(v, span.length == kIsbnLongest ? 5 : 4);
  }
  if (!valid) return 0;
  Report(ctx, span, IntgOcrKind::Isbn);
  return 1;
}

int IntgOcrCheckPriceLine(IntgOcrContext& ctx, IntgOcrSpan span) {
  SpanView v{IntgOcrCurrentRow(ctx), span};
  if (span.length >= kPriceSearchFrom) {
    int k = -1;
    // The search runs from the end because the price is the last part of a long row; index 0 is
    // left out, as a "C" there would make the rest too long anyway.
    for (int i = span.length - 1; i >= 1; --i) {
      if (v.At(i) == 'C' && !v.Blank(i)) {
        k = i;
        break;
      }
    }
    if (k < 0) return 0;
    const int rest = span.length - k;
    if (rest < kPriceShortest || rest > kPriceLongest) return 0;
    span = {span.first + k, rest};
    v.span = span;
  }
  if (span.length < static_cast<int>(kPricePattern.size()) + 1) return 0;
  v.ZeroForZeroOrO();
  for (int i = 0; i < span.length; ++i) {
    if (!v.Plain(i)) continue;
    const int64_t d0 = v.Distance(i, 0);
    const int64_t d1 = v.Distance(i, 1);
    // No checksum backs a price, so one weak character rejects it. The "C", the space and the
    // final "E" need a ratio of 1.5, the others 1.25: with a best distance of 80, that is 120 and
    // 100.
    const bool keyPlace = i == 0 || i == 5 || i == span.length - 1;
    const bool weak = keyPlace ? 2 * d1 < 3 * d0 : 4 * d1 < 5 * d0;
    if (!weak) continue;
    if (keyPlace) v.Char(i).flags |= kIntgOcrCharUncertain;
    return 0;
  }
  for (size_t i = 0; i < kPricePattern.size(); ++i) {
    const uint8_t c = v.At(static_cast<int>(i));
    const char want = kPricePattern[i];
    const bool fits = want == 'N' ? IsDigit(c) : (want == 'P' ? IsCurrency(c) : c == static_cast<uint8_t>(want));
    if (!fits) return 0;
  }
  int i = static_cast<int>(kPricePattern.size());
  // Takes the fourth to sixth digit but stops before the last place, which must be "E". At length
  // 14 the digits are at 10 to 12 and "E" at 13; at length 11 "E" is at 10.
  for (int extra = 0; extra < kPriceExtraDigits && i < span.length - 1 && IsDigit(v.At(i)); ++extra) ++i;
  if (i != span.length - 1 || v.At(i) != 'E') return 0;
  Report(ctx, span, IntgOcrKind::Price);
  return 1;
}

int IntgOcrFindIsbnInLine(IntgOcrContext& ctx) {
  const IntgOcrRowView row = IntgOcrCurrentRow(ctx);
  const int n = row.Count();
  const uint8_t enable = ctx.templates->enableBits;
  const auto firstAt = [&](uint8_t c, int from, int below) {
    for (int i = from; i < below && i < n; ++i) {
      if (row.Reads(i) == c && !row.Has(i, kIntgOcrCharBlank)) return i;
    }
    return -1;
  };
  int reported = 0;
  if ((enable & kIntgOcrEnableIsbn) != 0 && n > kIsbnMinRow - 1) {
    const int i = firstAt('I', 0, n - kIsbnMinRow);
    const int c = i >= 0 ? firstAt('C', i + 5, n) : -1;
    if (c >= 0) {
      const bool spaced = i + 4 < n && row.Has(i + 4, kIntgOcrCharBlank);
      const int gap = c - i;
      // The gap from "I" to "C" is the ISBN's length plus one space: 17 or 21 characters without a
      // space after "ISBN", 18 or 22 with one. The span passed on drops that last space.
      const bool fits = spaced ? (gap == 19 || gap == 23) : (gap == 18 || gap == 22);
      if (fits) reported |= IntgOcrCheckIsbn(ctx, {i, gap - 1});
    }
  }
  if ((enable & kIntgOcrEnablePrice) != 0 && n > 12) {
    const int c = firstAt('C', 0, n - 10);
    const int e = firstAt('E', 0, n);
    if (c >= 0 && e >= 0 && e - c >= 10 && e - c <= 13) reported |= IntgOcrCheckPriceLine(ctx, {c, e - c + 1});
  }
  return reported;
}

int IntgOcrParseIsbnOrPrice(IntgOcrContext& ctx) {
  const int n = IntgOcrCurrentRow(ctx).Count();
  const uint8_t enable = ctx.templates->enableBits;
  int reported = 0;
  if ((enable & kIntgOcrEnableIsbn) != 0 && n >= kIsbnMinRow) reported |= IntgOcrCheckIsbn(ctx, {0, n});
  if ((enable & kIntgOcrEnablePrice) != 0 && ((n >= kPriceShortest && n <= kPriceLongest) || n > kPriceInLongRow))
    reported |= IntgOcrCheckPriceLine(ctx, {0, n});
  // Stops here so that a line already reported from the whole row is not found and reported again.
  if (reported != 0) return reported;
  return IntgOcrFindIsbnInLine(ctx);
}

bool IntgOcrTryFreeIsbnLine(IntgOcrContext& ctx) {
  // The longest ISBN, a space and the longest price make 22 + 1 + 14 = 37. An ISBN alone needs 17
  // characters, a space and the "C" after it, which makes 19.
  constexpr int kLongestFreeLine = 37;
  constexpr int kShortestWithPrice = 13;
  constexpr int kShortestIsbnOnly = 19;
  const IntgOcrTemplateSet& templates = *ctx.templates;
  const int n = ctx.track.count;
  const int shortest = (templates.enableBits & kIntgOcrEnablePrice) != 0 ? kShortestWithPrice : kShortestIsbnOnly;
  if (n < shortest || n > kLongestFreeLine) return false;
  // A row longer than every format never reached the formats, so its fonts are still the active ones.
  const uint8_t fonts = n > ctx.book.longestRow ? ctx.book.activeFonts : ctx.book.rowFonts;
  // The row must be settled on exactly one font, a single set bit that was also requested, because
  // the slot looked up below serves the whole row.
  if (fonts == 0 || (fonts & (fonts - 1)) != 0 || (fonts & templates.requestedFonts) == 0) return false;
  int slot = -1;
  for (size_t s = 0; s < templates.fonts.size(); ++s) {
    if (templates.fonts[s].fontBit == fonts) slot = static_cast<int>(s);
  }
  if (slot < 0) return false;
  ctx.book.chosenFont = slot;

  // The seed row is filled from the track here, as a block of one row, because the steps below and
  // the search read it through ctx.book and the row slot.
  IntgOcrRow& row = ctx.Row(kIntgOcrSeedRowSlot);
  row.count = static_cast<int16_t>(n);
  row.firstChar = static_cast<int16_t>(ctx.track.firstChar);
  row.forwardCount = static_cast<int16_t>(ctx.track.forwardCount);
  row.indentation = 0;
  ctx.book.currentSlot = kIntgOcrSeedRowSlot;
  ctx.book.blockRows[0] = kIntgOcrSeedRowSlot;
  ctx.book.blockRowCount = 1;

  IntgOcrFontSlot& font = ctx.ChosenFont();
  // The direction must be known before the row is put in reading order; a row that can't be
  // resolved is given up.
  if (font.orientationMode == kIntgOcrEitherWay && IntgOcrResolveDirection(ctx) != 0) return false;
  ctx.book.orientation = font.orientationMode;
  if (IntgOcrApplyOrientation(ctx) != 0) return false;
  IntgOcrOrderRow(ctx, kIntgOcrSeedRowSlot);
  return IntgOcrFindIsbnInLine(ctx) != 0;
}

}  // namespace kestro
