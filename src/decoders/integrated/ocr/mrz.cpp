/*
 * Reads one recognised row of characters as a line of a travel document's machine-readable zone
 * and publishes it as a typed result. The line is identified first by its length and its clearest
 * characters, because the repairs and checks that follow ask which kinds of character a position
 * may hold. Those later steps work in place on the row's ranked candidates and uncertainty flags,
 * so each sees what the one before has settled. Lookalikes are decided by position, then by
 * sampling the image, then by check-digit arithmetic. Doubts that survive either reject the row
 * or, by option, are trimmed and passed on.
 */
#include "decoders/integrated/ocr/mrz.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/ocr/result_text.h"

namespace kestro {
namespace {

using Type = IntgOcrPositionType;

constexpr uint8_t kFiller = '<';
constexpr int kTd1 = 30;
constexpr int kTd2 = 36;
constexpr int kTd3 = 44;
constexpr int32_t kKeepLimit = 9765;  // the largest distance an unresolved character's candidate may keep
constexpr std::string_view kFrenchCard = "IDFRA";

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }
bool IsLetter(uint8_t c) { return c >= 'A' && c <= 'Z'; }
bool IsLetterOrFiller(uint8_t c) { return IsLetter(c) || c == kFiller; }
// Where only a digit or a filler may stand, a round glyph is a zero.
bool DigitPlace(Type type) { return type == Type::Digit || type == Type::DigitOrFiller; }

bool Fits(Type type, uint8_t c) {
  switch (type) {
    case Type::LetterOrFiller:
      return IsLetterOrFiller(c);
    case Type::Digit:
      return IsDigit(c);
    case Type::Either:
      return IsLetterOrFiller(c) || IsDigit(c);
    case Type::DigitOrFiller:
      return IsDigit(c) || c == kFiller;
  }
  return false;
}

// Both ends are inclusive, so a single position has first equal to last.
struct Span {
  int first;
  int last;
  Type type;
};
// Position types by line, as runs; a position beyond the last run takes the last run's type.
constexpr std::array<Span, 2> kTd1First = {{{0, 4, Type::LetterOrFiller}, {5, 29, Type::Either}}};
constexpr std::array<Span, 6> kTd1Second = {{{0, 6, Type::Digit},
                                             {7, 7, Type::LetterOrFiller},
                                             {8, 14, Type::Digit},
                                             {15, 17, Type::LetterOrFiller},
                                             {18, 28, Type::Either},
                                             {29, 29, Type::Digit}}};
// A 36-character line's optional data runs to its end; a passport's ends in the check digits of the personal number
// (a filler while that number is all fillers) and of the whole line (ICAO Doc 9303).
constexpr std::array<Span, 9> kLongSecond = {{{0, 8, Type::Either},
                                              {9, 9, Type::Digit},
                                              {10, 12, Type::LetterOrFiller},
                                              {13, 19, Type::Digit},
                                              {20, 20, Type::LetterOrFiller},
                                              {21, 27, Type::Digit},
                                              {28, 41, Type::Either},
                                              {42, 42, Type::DigitOrFiller},
                                              {43, 43, Type::Digit}}};
// Positions 30 to 35 go together: FrenchChecks accepts six digits or six fillers there, not a
// mixture.
constexpr std::array<Span, 2> kFrenchFirst = {{{0, 29, Type::LetterOrFiller}, {30, 35, Type::DigitOrFiller}}};
constexpr std::array<Span, 5> kFrenchSecond = {{{0, 12, Type::Digit},
                                                {13, 26, Type::LetterOrFiller},
                                                {27, 33, Type::Digit},
                                                {34, 34, Type::LetterOrFiller},
                                                {35, 35, Type::Digit}}};

// The first matching run wins. A gap between runs would also fall through to the last run's type,
// so the tables must stay contiguous from position 0.
template <size_t N>
Type TypeIn(const std::array<Span, N>& spans, int position) {
  for (const Span& s : spans) {
    if (position >= s.first && position <= s.last) return s.type;
  }
  return spans.back().type;
}

// ---- Probe test -------------------------------------------------------------------------------------------------

struct Window {
  int x;
  int y;
  int width;
  int height;
};
// The windows lie where the first character has ink and the second has none, so a dark result
// picks the first. Windows are given for an upright, unmirrored cell.
struct ProbePair {
  uint8_t first;
  uint8_t second;
  uint8_t types;  // bit t for position type t; 0 for a pair used only outside travel documents
  std::array<Window, 4> windows;
  int windowCount;
};
constexpr uint8_t kTypes123 = 0b1110;
constexpr uint8_t kTypes13 = 0b1010;

// In the order of the confusable-pair string "OU0UITK<RPWVEFZ7B0".
constexpr std::array<ProbePair, 9> kPairs = {{
    {'O', 'U', kTypes123, {{{5, 0, 5, 3}}}, 1},
    {'0', 'U', kTypes123, {{{5, 0, 5, 3}}}, 1},
    {'I', 'T', kTypes13, {{{0, 20, 4, 3}, {12, 20, 4, 3}}}, 2},
    {'K', '<', kTypes13, {{{1, 1, 2, 5}, {1, 18, 2, 5}}}, 2},
    {'R', 'P', kTypes13, {{{9, 16, 3, 3}, {11, 20, 3, 3}}}, 2},
    {'W', 'V', kTypes13, {{{1, 20, 3, 4}, {11, 20, 3, 4}}}, 2},
    {'E', 'F', kTypes13, {{{7, 20, 8, 3}}}, 1},
    {'Z', '7', kTypes123, {{{10, 20, 5, 4}}}, 1},
    {'B', '0', 0, {{{0, 0, 2, 2}, {0, 22, 2, 2}, {4, 10, 2, 2}, {10, 12, 2, 2}}}, 4},
}};
// Splits kPairs in two: the entries before this index are tried for travel document lines, the
// rest when no line is given. A new pair for these lines must go before the split, and this count
// must grow with it.
constexpr size_t kMrzPairs = 8;
constexpr int kDarkRatioNum = 3;  // a window with at most 3/10 of its samples dark is light
constexpr int kDarkRatioDen = 10;

// Counts the dark samples of the pair's windows on the character's cell grid; the fraction decides.
bool WindowsDark(const IntgOcrContext& ctx, const IntgOcrChar& c, const ProbePair& pair) {
  // Three corners span the cell: corner 0 to corner 2 runs along the columns and corner 2 to
  // corner 3 down the rows. A slanted or rotated character is therefore sampled along its own
  // axes.
  const Point first = c.corners[0];
  const Point along = c.corners[2] - c.corners[0];
  const Point down = c.corners[3] - c.corners[2];
  const bool turned = ctx.book.orientation == kIntgOcrTurned;
  const bool mirrored = ctx.Mirrored();
  const int threshold = c.level == c.secondLevel ? c.level + 20 : c.level + 10;
  int dark = 0;
  int total = 0;
  for (int w = 0; w < pair.windowCount; ++w) {
    Window win = pair.windows[static_cast<size_t>(w)];
    // A turned page needs the window rotated by half a turn, so both axes flip. If the image is
    // mirrored too, the second flip of x undoes the first and only y stays flipped.
    if (turned) {
      win.x = kIntgOcrCellColumns - win.x - win.width;
      win.y = kIntgOcrCellRows - win.y - win.height;
    }
    if (mirrored) win.x = kIntgOcrCellColumns - win.x - win.width;
    for (int r = win.y; r < win.y + win.height; ++r) {
      for (int col = win.x; col < win.x + win.width; ++col) {
        // Multiplying before dividing keeps the fraction of a cell step. Dividing by one less than
        // the cell count puts the last column and row exactly on the far corners.
        const int x = first.x + col * along.x / (kIntgOcrCellColumns - 1) + r * down.x / (kIntgOcrCellRows - 1);
        const int y = first.y + col * along.y / (kIntgOcrCellColumns - 1) + r * down.y / (kIntgOcrCellRows - 1);
        constexpr int kToFixed = kIntgFixedBits - kIntgOcrSubPixelBits;
        int v = IntgSampleBilinear(ctx.decode->image, IntgPoint{x << kToFixed, y << kToFixed});
        // Inverse print is flipped so that ink is dark in both cases and one threshold comparison
        // serves.
        if (ctx.templates->inverse) v = 255 - v;
        if (v < threshold) ++dark;
        ++total;
      }
    }
  }
  // Cross-multiplied to stay in integers. A 5 by 3 window has 15 samples: 5 dark ones give 50 > 45
  // and count as dark, 4 give 40 and do not.
  return kDarkRatioDen * dark > kDarkRatioNum * total;
}

// ---- The parser -------------------------------------------------------------------------------------------------

// The line being parsed with its row.
class Parse {
 public:
  explicit Parse(IntgOcrContext& ctx) : ctx_(ctx), row_(IntgOcrCurrentRow(ctx)) { line_.length = row_.Count(); }

  int Run();

 private:
  // A character read without doubt.
  bool Confident(int p) const {
    // The best distance may be at most two thirds of the runner-up's: 200 against 300 passes, 201
    // against 300 does not.
    return !row_.Has(p, kIntgOcrCharUncertain) && 3 * row_.Distance(p, 0) <= 2 * row_.Distance(p, 1);
  }
  uint8_t At(int p) const { return row_.Reads(p); }
  Type TypeAt(int p) const { return IntgOcrMrzPositionType(line_, p); }
  // Const although it changes a flag, because the write goes through the row view and not to a
  // member of Parse. Checks that look like plain queries can therefore alter the row.
  void MakeUncertain(int p) const { row_.Char(p).flags |= kIntgOcrCharUncertain; }
  void Settle(int p) const { row_.Char(p).flags = static_cast<uint8_t>(row_.Char(p).flags & ~kIntgOcrCharUncertain); }
  bool Uncertain(int p) const { return row_.Has(p, kIntgOcrCharUncertain); }
  int UncertainCount() const {
    int n = 0;
    for (int p = 0; p < row_.Count(); ++p) n += Uncertain(p) ? 1 : 0;
    return n;
  }
  // Switches off the arithmetic in Verify and LongDocumentNumber, along with the flagging Verify
  // does. The character tests in FrenchChecks and SecondLineChecks still apply.
  bool SkipChecks() const { return (ctx_.options & kIntgOcrSkipMrzChecks) != 0; }

  bool Identify();
  void ApplyPositionTypes();
  void RepairConfusions();
  void ResolveDoubts();
  bool Checks();
  bool FrenchChecks();
  bool SecondLineChecks();
  void SettleNames();
  bool KeepUnresolved();
  IntgOcrKind Kind() const;
  // The character test of a check-digit field.
  enum class Test { Digit, NoHyphen };
  // Sums the positions from start up to but not including check, which holds the check digit. With
  // repair set, a single doubtful character may be confirmed or replaced; without it, characters
  // stay as read, but failing ones are still flagged as uncertain.
  bool Verify(int start, int check, Test test, bool repair);
  bool LongDocumentNumber();

  IntgOcrContext& ctx_;
  IntgOcrRowView row_;
  IntgOcrMrzLine line_;
  // Set by SecondLineChecks and used by Kind to choose between the A and B second-line kinds.
  bool formA_ = false;
};

bool Parse::Identify() {
  const int n = line_.length;
  if (n != kTd1 && n != kTd2 && n != kTd3) return false;
  int d = 0;
  // Zeros are left out of the count because a round glyph may just as well be the letter O.
  for (int p = 0; p < n; ++p) d += Confident(p) && At(p) >= '1' && At(p) <= '9' ? 1 : 0;
  const auto confidentIs = [&](int p, auto test) { return Confident(p) && test(At(p)); };
  bool french = n == kTd2;
  for (size_t i = 0; french && i < kFrenchCard.size(); ++i)
    french = confidentIs(static_cast<int>(i), [&](uint8_t c) { return c == kFrenchCard[i]; });
  if (french) {
    line_.french = true;
    line_.number = 0;
    return true;
  }
  // The French second line has digits at 10 to 12, where the ordinary layout has letters, and
  // letters at 13 to 19, where it has digits. Position 20 is a letter place in both layouts, so it
  // tells nothing and may be unclear.
  if (n == kTd2) {
    bool second = true;
    for (int p = 10; p <= 12; ++p) second = second && confidentIs(p, IsDigit);
    for (int p = 13; p <= 26; ++p) second = second && (p == 20 || confidentIs(p, IsLetterOrFiller));
    if (second) {
      line_.french = true;
      line_.number = 1;
      return true;
    }
  }
  if (n == kTd2 || n == kTd3) {
    // A names line should show almost no digits, so up to three confident ones are put down to
    // misreading; four make it the second line.
    line_.number = d > 3 ? 1 : 0;
    line_.names = line_.number == 0;
    return true;
  }
  const auto documentLetter = [](uint8_t c) { return c == 'A' || c == 'C' || c == 'I'; };
  if (d < 4) {
    // A 30-character line with few digits is the names line if it clearly starts with something
    // other than A, C or I, or has no digit at all. One starting with "C" and showing two digits
    // is taken as the first line.
    const bool third = (Confident(0) && !documentLetter(At(0))) || d == 0;
    line_.number = third ? 2 : 0;
    line_.names = third;
    return true;
  }
  // With four or more digits only the first and second lines remain. The tests run from strongest
  // to weakest: the opening character, then the last one, which is a digit on the second line, and
  // finally a count over positions 0 to 4, where the first line has no digits.
  if (confidentIs(0, documentLetter)) {
    line_.number = 0;
  } else if (confidentIs(0, [](uint8_t c) { return IsDigit(c) || c == 'O'; })) {
    line_.number = 1;
  } else if (confidentIs(n - 1, [](uint8_t c) { return c == kFiller || (IsLetter(c) && c != 'O'); })) {
    line_.number = 0;
  } else {
    int digits = 0;
    for (int p = 0; p <= 4; ++p) digits += confidentIs(p, [](uint8_t c) { return c >= '1' && c <= '9'; }) ? 1 : 0;
    line_.number = digits >= 2 ? 1 : 0;
  }
  return true;
}

// Settles zero against O where the position allows just one of them. Places that take either are
// left for the later steps.
void Parse::ApplyPositionTypes() {
  for (int p = 0; p < row_.Count(); ++p) {
    if (At(p) != '0' && At(p) != 'O') continue;
    if (DigitPlace(TypeAt(p))) row_.SetBest(p, '0');
    if (TypeAt(p) == Type::LetterOrFiller) row_.SetBest(p, 'O');
  }
}

void Parse::RepairConfusions() {
  const auto pairIs = [&](int p, uint8_t a, uint8_t b) {
    const uint8_t x = row_.Reads(p, 0);
    const uint8_t y = row_.Reads(p, 1);
    return (x == a && y == b) || (x == b && y == a);
  };
  constexpr std::array<std::array<uint8_t, 2>, 3> kDigitLetter = {{{'0', 'U'}, {'8', 'B'}, {'7', 'Z'}}};
  for (int p = 0; p < row_.Count(); ++p) {
    if (Uncertain(p)) continue;
    IntgOcrChar& c = row_.Char(p);
    // Taken before any SetBest, so the comparisons below use the ranking as it was recognised.
    const int64_t d0 = row_.Distance(p, 0);
    const int64_t d1 = row_.Distance(p, 1);
    const int64_t d2 = row_.Distance(p, 2);
    const Type type = TypeAt(p);
    if (row_.Has(p, kIntgOcrCharDash)) {
      row_.SetBest(p, '-');
      MakeUncertain(p);
      continue;
    }
    if (row_.Has(p, kIntgOcrCharZeroOrO)) {
      if (DigitPlace(type) || type == Type::LetterOrFiller) {
        c.flags = static_cast<uint8_t>(c.flags & ~kIntgOcrCharZeroOrO);
        row_.SetBest(p, DigitPlace(type) ? '0' : 'O');
      } else {
        // Where either may stand, the flag stays for the density test to weigh the glyph's ink.
        row_.SetBest(p, 'O');
        MakeUncertain(p);
      }
      continue;
    }
    if (pairIs(p, 'K', kFiller)) {
      // Names lines carry no check digit, so a name's "K" at this position must stay a "K".
      constexpr int kFillerBeforeCheck = 42;
      if (p == kFillerBeforeCheck && !line_.names) {
        row_.SetBest(p, kFiller);
        if (3 * d0 > 2 * d2) continue;
      }
      // This pair needs a wider margin than the general rule below: distances of 100 and 180 are
      // doubtful here, though 1.5 times would suffice there.
      if (d1 < 2 * d0) {
        MakeUncertain(p);
        continue;
      }
    }
    if (2 * d1 <= 3 * d0) {
      bool fixed = false;
      for (const auto& pair : kDigitLetter) {
        // The position may decide only if the third candidate is clearly out of the running. With
        // "8" at 200, "B" at 250 and a third at 400, 600 < 800 holds, so a digit place takes "8"
        // and a letter place "B". A place open to both stays uncertain.
        if (!pairIs(p, pair[0], pair[1]) || 3 * d0 >= 2 * d2) continue;
        if (DigitPlace(type)) {
          row_.SetBest(p, pair[0]);
          fixed = true;
        } else if (type == Type::LetterOrFiller) {
          row_.SetBest(p, pair[1]);
          fixed = true;
        }
      }
      if (!fixed) MakeUncertain(p);
    }
  }
}

// Image probes come first, since they compare two named shapes; what they leave flagged goes to
// the density test. Names lines skip the latter and rely on SettleNames.
void Parse::ResolveDoubts() {
  if (UncertainCount() == 0) return;
  for (int p = 0; p < row_.Count(); ++p) {
    if (Uncertain(p) && row_.Plain(p)) IntgOcrResolvePair(ctx_, &line_, p);
  }
  if (!line_.names) IntgOcrResolveByDensity(ctx_, row_.Slot());
}

// Weights 7, 3, 1 repeat over the characters counted, and the sum modulo 10 must equal the check
// digit. For 850101 the sum is 56 + 15 + 0 + 7 + 0 + 1 = 79, so the digit is 9.
bool Parse::Verify(int start, int check, Test test, bool repair) {
  if (SkipChecks()) return true;
  const int n = line_.length;
  const bool composite = start == 0 && check == n - 1;
  const bool longNumber = n == kTd2 && start == 0 && check != 9 && check != 35;
  const bool td1LongNumber = n == kTd1 && start == 5 && check != 14;
  const auto skipped = [&](int p) {
    // Must come first: the French check at position 12 also meets the longNumber condition and
    // would otherwise lose positions 9 to 11.
    if (line_.french) return false;
    if (composite) return p == 10 || p == 11 || p == 12 || p == 20;
    if (longNumber) return p >= 9 && p <= 27;
    if (td1LongNumber) return p == 14;
    return false;
  };
  constexpr std::array<int, 3> kWeights = {7, 3, 1};
  int sum = 0;
  int weightIndex = 0;
  int doubtful = -1;
  int doubtfulWeight = 0;
  int doubts = 0;
  for (int p = start; p < check; ++p) {
    if (skipped(p)) continue;
    const uint8_t c = At(p);
    // The weight advances only for counted characters, so the sequence closes up over skipped
    // ones. In a whole-line check position 9 gets 7 and position 13, next in turn, gets 3.
    const int weight = kWeights[static_cast<size_t>(weightIndex++ % 3)];
    const bool passes = test == Test::Digit ? IsDigit(c) : c != '-';
    if (!passes) MakeUncertain(p);
    if (Uncertain(p)) {
      ++doubts;
      doubtful = p;
      doubtfulWeight = weight;
    }
    sum += weight * IntgOcrCheckValue(c);
  }
  if (!IsDigit(At(check))) MakeUncertain(check);
  if (Uncertain(check)) {
    ++doubts;
    doubtful = check;
  }
  // One check digit can pin down one unknown character at most; with two, a matching sum would
  // prove little.
  if (doubts >= 2) return false;
  const auto expected = static_cast<uint8_t>('0' + sum % 10);
  if (At(check) == expected) {
    if (repair && doubts == 1) Settle(doubtful);
    return true;
  }
  if (!repair || doubts != 1) return false;
  if (doubtful == check) {
    uint8_t replacement = 0;
    if (At(check) == 'O') {
      replacement = '0';
    } else if (IsDigit(row_.Reads(check, 1))) {
      replacement = row_.Reads(check, 1);
    } else if (IsDigit(row_.Reads(check, 2))) {
      replacement = row_.Reads(check, 2);
    }
    // Expected is a digit character, so a replacement still at 0, meaning no digit was found among
    // the candidates, fails here as well.
    if (replacement != expected) return false;
    row_.SetBest(check, replacement);
    Settle(check);
    return true;
  }
  const uint8_t old = At(doubtful);
  const uint8_t replacement = old == '0' ? 'O' : (old == 'O' ? '0' : row_.Reads(doubtful, 1));
  // Swaps one character's share of the sum instead of adding up again. If an "8" of weight 7
  // becomes "3", 79 turns into 79 - 56 + 21 = 44, and the check digit must be 4.
  const int changed = sum - doubtfulWeight * IntgOcrCheckValue(old) + doubtfulWeight * IntgOcrCheckValue(replacement);
  if (replacement == 0 || At(check) != '0' + changed % 10) return false;
  row_.SetBest(doubtful, replacement);
  Settle(doubtful);
  return true;
}

// A document number too long for its field goes on in the optional data, with its check digit just
// before the first filler there. On a 30-character line with that filler at 18, the check digit is
// at 17 and the sum covers 5 to 13, 15 and 16. Without a filler the end is unknown and the check
// fails.
bool Parse::LongDocumentNumber() {
  if (SkipChecks()) return true;
  const int n = line_.length;
  const int from = n == kTd1 ? 15 : 28;
  const int to = n == kTd1 ? 29 : 34;
  for (int p = from; p <= to; ++p) {
    if (At(p) == kFiller) return p > 0 && Verify(n == kTd1 ? 5 : 0, p - 1, Test::NoHyphen, true);
  }
  return false;
}

bool Parse::FrenchChecks() {
  for (int p = 0; p < line_.length; ++p) {
    if (!Fits(TypeAt(p), At(p))) return false;
  }
  if (line_.number == 0) {
    int fillers = 0;
    for (int p = line_.length - 6; p < line_.length; ++p) fillers += At(p) == kFiller ? 1 : 0;
    return fillers == 0 || fillers == 6;
  }
  if (At(34) != 'F' && At(34) != 'M') return false;
  return Verify(0, 12, Test::Digit, false) && Verify(27, 33, Test::Digit, false);
}

// Serves both 36- and 44-character lines, whose layouts agree up to position 27. Later checks rely
// on earlier ones having settled or flagged characters, since Verify counts the remaining doubts.
bool Parse::SecondLineChecks() {
  const int n = line_.length;
  const bool longNumber = n == kTd2 && At(9) == kFiller;
  if (longNumber ? !LongDocumentNumber() : !Verify(0, 9, Test::NoHyphen, false)) return false;
  // No check digit covers these three positions, so a doubtful one must be decided from its
  // candidates: exactly one of the top two may fit a letter place, and it must be well ahead of
  // the third.
  for (int p = 10; p <= 12; ++p) {
    if (!Uncertain(p)) {
      if (!IsLetterOrFiller(At(p))) return false;
      continue;
    }
    const bool bestFits = IsLetterOrFiller(row_.Reads(p, 0));
    const bool secondFits = IsLetterOrFiller(row_.Reads(p, 1));
    const int64_t d0 = row_.Distance(p, 0);
    const int64_t d1 = row_.Distance(p, 1);
    const int64_t d2 = row_.Distance(p, 2);
    if (!bestFits && secondFits && 3 * d1 < 2 * d2) {
      row_.SetBest(p, row_.Reads(p, 1));
      Settle(p);
    } else if (bestFits && !secondFits && 3 * d0 < 2 * d2) {
      Settle(p);
    } else {
      return false;
    }
  }
  if (!Verify(13, 19, Test::Digit, false)) return false;
  const auto sex = [](uint8_t c) { return c == kFiller || c == 'M' || c == 'F'; };
  if (!sex(At(20))) {
    // The runner-up is accepted on its character alone, and an existing uncertainty flag stays
    // set.
    if (!sex(row_.Reads(20, 1))) return false;
    row_.SetBest(20, row_.Reads(20, 1));
  }
  if (!Verify(21, 27, Test::Digit, false)) return false;

  if (n == kTd3) {
    const uint8_t last = At(43);
    // A filler or a letter cannot be a whole-line check digit, so the line is taken as form B. O
    // is excluded because it may be a zero.
    if (last == kFiller || (IsLetter(last) && last != 'O' && At(41) != kFiller && At(42) != kFiller)) {
      formA_ = false;
      return true;
    }
    if (At(41) == kFiller || At(42) == kFiller) {
      formA_ = true;
      if (At(42) == kFiller) {
        // With a filler for a check digit there is nothing to test this field against. Its flags
        // must go before the whole-line check, which gives up at two doubts.
        for (int p = 28; p <= 42; ++p) Settle(p);
      } else if (!Verify(28, 42, Test::NoHyphen, true)) {
        return false;
      }
      return Verify(0, 43, Test::NoHyphen, true);
    }
    formA_ = false;
    Verify(28, 42, Test::NoHyphen, false);  // computed for its flags; the outcome does not decide
    Verify(0, 43, Test::NoHyphen, false);
    return true;
  }
  if (longNumber) {
    formA_ = true;
    return Verify(0, 35, Test::NoHyphen, false);
  }
  const uint8_t last = At(35);
  if (last == kFiller || (IsLetter(last) && last != 'O')) {
    formA_ = false;
    return true;
  }
  // The outcome selects only the form and does not reject the line. Characters flagged on the way
  // still count in KeepUnresolved.
  formA_ = Verify(0, 35, Test::NoHyphen, false);
  return true;
}

bool Parse::Checks() {
  if (line_.french) return FrenchChecks();
  if (line_.names) return true;
  if (line_.length == kTd1) {
    if (line_.number == 0) return At(14) == kFiller ? LongDocumentNumber() : Verify(5, 14, Test::NoHyphen, false);
    // The last digit at position 29 is not verified, because in this format it also covers the
    // line above, which a single row does not hold.
    return Verify(0, 6, Test::Digit, false) && Verify(8, 14, Test::Digit, false);
  }
  return SecondLineChecks();
}

// Digits cannot occur in names, so they are dropped from a doubtful character's candidates and the
// letters move up. With "0" at 100, "O" at 120 and "Q" at 300, "O" leads and 360 <= 600 settles
// it. A lone surviving letter has no rival to be measured against and stays uncertain.
void Parse::SettleNames() {
  if (!line_.names) return;
  for (int p = 0; p < row_.Count(); ++p) {
    if (!Uncertain(p)) continue;
    IntgOcrRecognition& entry = row_.Entry(p);
    IntgOcrRecognition kept;
    size_t k = 0;
    for (size_t i = 0; i < entry.code.size() && k < 2; ++i) {
      if (entry.code[i] == kIntgOcrNoCode || IsDigit(row_.Reads(p, static_cast<int>(i)))) continue;
      kept.code[k] = entry.code[i];
      kept.distance[k] = entry.distance[i];
      ++k;
    }
    kept.code[2] = kIntgOcrNoCode;
    kept.distance[2] = UINT16_MAX;
    for (size_t i = k; i < 2; ++i) kept.distance[i] = UINT16_MAX;
    entry = kept;
    if (k == 2 && entry.distance[0] <= ctx_.limits.maxDistance && 3 * entry.distance[0] <= 2 * entry.distance[1])
      Settle(p);
  }
}

// Without the option a single doubt rejects the line. With it, candidates too weak to offer are
// blanked and the line passes.
bool Parse::KeepUnresolved() {
  if (UncertainCount() == 0) return true;
  if ((ctx_.options & kIntgOcrKeepUnresolved) == 0) return false;
  for (int p = 0; p < row_.Count(); ++p) {
    if (!Uncertain(p)) continue;
    IntgOcrRecognition& entry = row_.Entry(p);
    const bool letterPlace = TypeAt(p) == Type::LetterOrFiller;
    const auto unusable = [&](int rank) {
      const uint8_t c = row_.Reads(p, rank);
      return row_.Distance(p, rank) > kKeepLimit || c == '-' || (letterPlace && IsDigit(c));
    };
    const int64_t d0 = entry.distance[0];
    const int64_t d1 = entry.distance[1];
    const int64_t d2 = entry.distance[2];
    // The best is kept if it leads by a quarter, as 800 does against 1000; the second needs the
    // same lead over the third, so 1000 needs 1250. If the best fails, both are blanked, since the
    // order of the two means little.
    if (!unusable(0) && 5 * d0 <= 4 * d1) {
      if (unusable(1) || 4 * d2 < 5 * d1) entry.code[1] = kIntgOcrNoCode;
    } else {
      entry.code[0] = kIntgOcrNoCode;
      entry.code[1] = kIntgOcrNoCode;
    }
  }
  return true;
}

IntgOcrKind Parse::Kind() const {
  const bool startsP = row_.Reads(0) == 'P';
  const bool startsV = row_.Reads(0) == 'V';
  if (line_.french) return line_.number == 0 ? IntgOcrKind::FrenchIdFirst : IntgOcrKind::FrenchIdSecond;
  switch (line_.length) {
    case kTd1:
      // Relies on the three Td1 kinds being consecutive and in line order.
      return static_cast<IntgOcrKind>(static_cast<int>(IntgOcrKind::Td1First) + line_.number);
    case kTd2:
      if (line_.number == 0) return startsV ? IntgOcrKind::Td2FirstVisa : IntgOcrKind::Td2FirstOther;
      return formA_ ? IntgOcrKind::Td2SecondA : IntgOcrKind::Td2SecondB;
    default:
      if (line_.number == 0) return startsP ? IntgOcrKind::Td3FirstPassport : IntgOcrKind::Td3FirstOther;
      return formA_ ? IntgOcrKind::Td3SecondA : IntgOcrKind::Td3SecondB;
  }
}

int Parse::Run() {
  if (!Identify()) return 1;
  ApplyPositionTypes();
  RepairConfusions();
  ResolveDoubts();
  if (!Checks()) {
    // A failed check is excused only while some character is uncertain, as that character may be
    // the cause. A line read without doubt whose checks fail is rejected whatever the options.
    if ((ctx_.options & kIntgOcrKeepUnresolved) == 0 || UncertainCount() == 0) return 1;
  }
  SettleNames();
  // Comes after SettleNames, so that names resolved there no longer count as doubts, and before
  // the output calls, so that a refused line sets no result.
  if (!KeepUnresolved()) return 1;
  IntgOcrBuildLineText(ctx_, 0, line_.length);
  IntgOcrSetResultRegion(ctx_, 0, line_.length);
  ctx_.output.kind = Kind();
  IntgOcrReportResult(ctx_);
  return 0;
}

}  // namespace

IntgOcrPositionType IntgOcrMrzPositionType(const IntgOcrMrzLine& line, int position) {
  // The French test must come first, because these lines share the length of 36 with the ordinary
  // layout and would otherwise take its table.
  if (line.french) return line.number == 0 ? TypeIn(kFrenchFirst, position) : TypeIn(kFrenchSecond, position);
  if (line.names) return Type::LetterOrFiller;
  if (line.length == kTd1) return line.number == 0 ? TypeIn(kTd1First, position) : TypeIn(kTd1Second, position);
  return TypeIn(kLongSecond, position);
}

// Returns 1 once the image has decided the character and its uncertain flag is cleared, and 0 if
// it is still open. A null line means text outside travel documents: any character may stand at
// the position and only the pairs after kMrzPairs are tried.
int IntgOcrResolvePair(IntgOcrContext& ctx, const IntgOcrMrzLine* line, int position) {
  const IntgOcrRowView row = IntgOcrCurrentRow(ctx);
  const uint8_t best = row.Reads(position, 0);
  const uint8_t second = row.Reads(position, 1);
  const int64_t d0 = row.Distance(position, 0);
  const int64_t d2 = row.Distance(position, 2);
  const Type type = line != nullptr ? IntgOcrMrzPositionType(*line, position) : Type::Either;
  const size_t from = line != nullptr ? 0 : kMrzPairs;
  const size_t to = line != nullptr ? kMrzPairs : kPairs.size();
  for (size_t i = from; i < to; ++i) {
    const ProbePair& pair = kPairs[i];
    const bool matches = (best == pair.first && second == pair.second) || (best == pair.second && second == pair.first);
    if (!matches) continue;
    if (line != nullptr && ((pair.types >> static_cast<int>(type)) & 1) == 0) continue;
    // A third candidate within 1.5 times the best means the glyph may be neither of the pair: with
    // the best at 200, a third at 299 skips the probe and one at 300 allows it.
    if (2 * d2 < 3 * d0) continue;
    IntgOcrChar& c = row.Char(position);
    const bool dark = WindowsDark(ctx, c, pair);
    uint8_t decided = dark ? pair.first : pair.second;
    const bool roundPair = line != nullptr && pair.second == 'U';
    // A closed top rules out "U" but cannot tell "0" from "O", so the position decides. An open
    // top is a "U" whichever round character was paired with it.
    if (roundPair && dark) {
      if (type == Type::LetterOrFiller) {
        decided = 'O';
      } else if (DigitPlace(type)) {
        decided = '0';
      } else {
        row.SetBest(position, '0');  // a digit or a letter: the best guess, still unresolved
        return 0;
      }
    }
    row.SetBest(position, decided);
    c.flags = static_cast<uint8_t>(c.flags & ~kIntgOcrCharUncertain);
    return 1;
  }
  return 0;
}

// Returns 0 when a result was reported and 1 when the row is not accepted. The row may have been
// changed even then, as repairs are not undone.
int IntgOcrParseMrz(IntgOcrContext& ctx) {
  Parse parse(ctx);
  return parse.Run();
}

}  // namespace kestro
