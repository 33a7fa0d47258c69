// Royal Mail Mailmark and the 11/17-character four-state code. Both build a character of three bars as a 6-bit
// extender pattern, which a translation row of its position turns into a symbol of GF(32); Reed-Solomon protects the
// symbols, and the data symbols form one mixed-radix number whose parts are the fields of the code.
#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "decoders/integrated/core/math/reed_solomon.h"
#include "decoders/integrated/postal/postal_decoders.h"
#include "decoders/integrated/postal/report.h"
#include "decoders/integrated/postal/state_list.h"
#include "decoders/integrated/postal/wide_number.h"

namespace kestro {
namespace {

constexpr int kFillers = 5;
constexpr int kPatterns = 64;
constexpr int kMostCharacters = 26;

// --- Characters and translation rows --------------------------------------------------------------------------------

// A bar state's weight in a character's pattern: the first weights put the ascenders in bits 5..3 and the
// descenders in bits 2..0, the second the other way round.
constexpr std::array<std::array<int32_t, 4>, 2> kWeights{{{9, 8, 1, 0}, {9, 1, 8, 0}}};

constexpr int kRows = 4;
using RowTable = std::array<std::array<int8_t, kPatterns>, kRows>;  // pattern to symbol, -1 when invalid

constexpr bool InRow(int row, int p) {
  const bool odd = std::popcount(static_cast<unsigned>(p)) % 2 == 1;
  switch (row) {
    case 0:
      return odd;
    case 1:
      return !odd && p != 0 && p != 63;
    case 2:
      return odd && p != 21 && p != 35;
    default:
      return odd && p != 42 && p != 49;
  }
}

constexpr RowTable MakeRows() {
  RowTable t{};
  for (int row = 0; row < kRows; ++row) {
    int symbol = 0;
    for (int p = 0; p < kPatterns; ++p) {
      t[static_cast<size_t>(row)][static_cast<size_t>(p)] = InRow(row, p) ? static_cast<int8_t>(symbol++) : -1;
    }
  }
  return t;
}
constexpr RowTable kSymbolOf = MakeRows();

// The pattern of a row's symbol, for writing a symbol back into bars.
int PatternOf(int row, int symbol) {
  for (int p = 0; p < kPatterns; ++p) {
    if (kSymbolOf[static_cast<size_t>(row)][static_cast<size_t>(p)] == symbol) return p;
  }
  return -1;
}

// --- Layouts --------------------------------------------------------------------------------------------------------

enum class Variant { FourState = 0, Mailmark = 1 };

struct Layout {
  int characters;
  int checks;
  std::string_view rows;                         // a digit per codeword
  std::array<int8_t, kMostCharacters> position;  // the character that feeds each codeword
  std::string_view maxima;                       // per data codeword: '0' for 30 symbols, '2' for 32
  uint8_t modifier;
};

constexpr Layout kFourState11{11, 5, "01101000000", {0, 1, 2, 3, 4, 10, 5, 6, 7, 8, 9}, "200202", 'A'};
constexpr Layout kFourState17{
    17, 5, "30101001002200000", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 14, 16, 10, 11, 12, 13, 15}, "020202202200", '9'};
constexpr Layout kMailmark17{
    17, 5, "11111111100000000", {1, 2, 5, 6, 8, 10, 11, 12, 16, 0, 3, 4, 7, 9, 13, 14, 15}, "000000000222", 'D'};
constexpr Layout kMailmark22{22,
                             6,
                             "1111111110000000000000",
                             {3, 5, 7, 11, 13, 14, 16, 17, 19, 0, 1, 2, 4, 6, 8, 9, 10, 12, 15, 18, 20, 21},
                             "0000000002222222",
                             'E'};
constexpr Layout kMailmark26{
    26,
    7,
    "11111111111000000000000000",
    {2, 5, 7, 8, 13, 14, 15, 16, 21, 22, 23, 0, 1, 3, 4, 6, 9, 10, 11, 12, 17, 18, 19, 20, 24, 25},
    "0000000000022222222",
    'F'};

int Row(const Layout& l, int k) { return l.rows[static_cast<size_t>(k)] - '0'; }
uint32_t Maximum(const Layout& l, int k) { return l.maxima[static_cast<size_t>(k)] == '2' ? 32 : 30; }
int DataWords(const Layout& l) { return l.characters - l.checks; }

// --- Fields ---------------------------------------------------------------------------------------------------------

void Digits(std::string& text, uint64_t value, int width) {
  std::string d(static_cast<size_t>(width), '0');
  for (int i = width - 1; i >= 0; --i, value /= 10) d[static_cast<size_t>(i)] = static_cast<char>('0' + value % 10);
  text += d;
}

// The day of the year as its day and month, d x 100 + m.
int DayAndMonth(int dayOfYear) {
  constexpr std::array<int, 12> kMonthDays{31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int d = dayOfYear + 1;
  int m = 0;
  while (m < 11 && d > kMonthDays[static_cast<size_t>(m)]) d -= kMonthDays[static_cast<size_t>(m++)];
  return m + 1 + 100 * d;
}

// The fields of the four-state code, split off the number least significant first; the quotient left is the last.
constexpr std::array<uint32_t, 6> kFourStateRadices{2, 213868, 100, 4, 366, 50};
constexpr int kShortFormDivisions = 4;
constexpr int kLongFormDivisions = 6;
constexpr uint64_t kShortFormMostLast = 3;
constexpr uint64_t kLongFormMostLast = 249999;
constexpr std::array<int, kShortFormDivisions + 1> kShortFormWidths{1, 6, 2, 1, 1};
constexpr std::array<int, kLongFormDivisions + 1> kLongFormWidths{1, 6, 2, 1, 4, 2, 6};
constexpr int kCountedFromOneField = 1;  // printed plus one
constexpr int kDayOfYearField = 4;       // of the long form, printed as day and month

std::optional<std::string> FourStateText(IntgWideNumber n, const Layout& l) {
  const bool longForm = l.characters == 17;
  const int divisions = longForm ? kLongFormDivisions : kShortFormDivisions;
  const std::span<const int> widths = longForm ? std::span<const int>(kLongFormWidths) : kShortFormWidths;
  std::array<uint64_t, kLongFormDivisions + 1> field{};
  for (int i = 0; i < divisions; ++i)
    field[static_cast<size_t>(i)] = n.DivMod(kFourStateRadices[static_cast<size_t>(i)]);
  if (!n.AtMost(longForm ? kLongFormMostLast : kShortFormMostLast)) return std::nullopt;
  field[static_cast<size_t>(divisions)] = n.Low();
  std::string text;
  for (int i = 0; i <= divisions; ++i) {
    if (i > 0) text += ',';
    uint64_t v = field[static_cast<size_t>(i)];
    if (i == kCountedFromOneField) ++v;
    if (i == kDayOfYearField && longForm) v = static_cast<uint64_t>(DayAndMonth(static_cast<int>(v)));
    Digits(text, v, widths[static_cast<size_t>(i)]);
  }
  return text;
}

// The destination post code and delivery point suffix of a Mailmark barcode C or L.
std::string Destination(uint64_t value) {
  if (value == 0) return "XY11     ";
  struct Format {
    std::string_view shape;  // F a letter, L a letter of the restricted set, N a digit, S a blank
    uint64_t size;
  };
  constexpr std::array<Format, 6> kFormats{{{"SLNLLNFNF", 5408000000},
                                            {"SLNLLNNFF", 5408000000},
                                            {"LNLLNNNFF", 54080000000},
                                            {"LNLLNFNFF", 140608000000},
                                            {"SSLNLLNNF", 208000000},
                                            {"SLNLLNNNF", 0}}};
  constexpr std::string_view kRestricted = "ABDEFGHJLNPQRSTUWXYZ";
  uint64_t v = value - 1;
  size_t f = 0;
  while (f + 1 < kFormats.size() && v >= kFormats[f].size) v -= kFormats[f++].size;
  // The shape is written last character first, and its least significant digit is that character's.
  const std::string_view shape = kFormats[f].shape;
  std::string text(shape.size(), ' ');
  for (size_t i = 0; i < shape.size(); ++i) {
    char& out = text[shape.size() - 1 - i];
    switch (shape[i]) {
      case 'F':
        out = static_cast<char>('A' + v % 26), v /= 26;
        break;
      case 'L':
        out = kRestricted[v % 20], v /= 20;
        break;
      case 'N':
        out = static_cast<char>('0' + v % 10), v /= 10;
        break;
      default:
        break;
    }
  }
  return text;
}

// The Mailmark fields, split off the number least significant first.
constexpr uint32_t kVersions = 4;  // values of the version ID less one, which must be 0
constexpr uint32_t kFormatCount = 5;
constexpr uint32_t kClasses = 15;
constexpr uint32_t kShortSupplyChains = 100;  // barcode C
constexpr uint32_t kSupplyChains = 1000000;
constexpr int kShortSupplyChainDigits = 2;
constexpr int kSupplyChainDigits = 6;
constexpr uint32_t kItems = 100000000;
constexpr int kItemDigits = 8;
constexpr uint64_t kMostItem = kItems - 1;
constexpr uint64_t kMostDestination = 207792000000;
constexpr char kVersionCharacter = '1';

std::optional<std::string> MailmarkText(IntgWideNumber n, const Layout& l) {
  if (n.DivMod(kVersions) != 0) return std::nullopt;
  const uint32_t format = n.DivMod(kFormatCount);
  const uint32_t mailClass = n.DivMod(kClasses);
  const bool barcodeC = l.characters == 22;
  const uint64_t supplyChain = n.DivMod(barcodeC ? kShortSupplyChains : kSupplyChains);
  uint64_t item = 0;
  std::optional<uint64_t> destination;
  if (l.characters == 17) {
    if (!n.AtMost(kMostItem)) return std::nullopt;
    item = n.Low();
  } else {
    item = n.DivMod(kItems);
    if (!n.AtMost(kMostDestination)) return std::nullopt;
    destination = n.Low();
  }
  std::string text;
  Digits(text, format, 1);
  text += kVersionCharacter;
  text += static_cast<char>(mailClass < 10 ? '0' + mailClass : 'A' + mailClass - 10);
  Digits(text, supplyChain, barcodeC ? kShortSupplyChainDigits : kSupplyChainDigits);
  Digits(text, item, kItemDigits);
  if (destination) text += Destination(*destination);
  return text;
}

// --- Re-encoding, for the short four-state form ---------------------------------------------------------------------

struct Extenders {
  bool ascender = false;
  bool descender = false;

  bool Full() const { return ascender && descender; }
  bool AscenderOnly() const { return ascender && !descender; }
  bool DescenderOnly() const { return descender && !ascender; }
};

constexpr int kGroupBars = 4;

// The bars of the symbol that carries the number: codewords, their check words, characters by the translation rows
// used backwards, three bars a character with the extenders exchanged at odd positions.
int EncodeBars(IntgWideNumber n, const Layout& l, std::span<Extenders> bars) {
  const int data = DataWords(l);
  std::array<int32_t, kMostCharacters + 1> words{};
  for (int k = data - 1; k >= 0; --k) words[static_cast<size_t>(k)] = static_cast<int32_t>(n.DivMod(Maximum(l, k)));
  IntgRsEncode(IntgGetGaloisField(IntgFieldId::Gf32), words, data);
  std::array<int, kMostCharacters> pattern{};
  for (int k = 0; k < l.characters; ++k) {
    pattern[static_cast<size_t>(l.position[static_cast<size_t>(k)])] =
        PatternOf(Row(l, k), words[static_cast<size_t>(k)]);
  }
  for (int i = 0; i < l.characters; ++i) {
    const int p = pattern[static_cast<size_t>(i)];
    for (int j = 0; j < 3; ++j) {
      Extenders bar{.ascender = ((p >> (5 - j)) & 1) != 0, .descender = ((p >> (2 - j)) & 1) != 0};
      if (i % 2 == 1) std::swap(bar.ascender, bar.descender);
      bars[static_cast<size_t>(3 * i + j)] = bar;
    }
  }
  return 3 * l.characters;
}

// A group of four bars counts once for two ascenders and once for two descenders.
int PairedExtenders(std::span<const Extenders> group) {
  const auto count = [&](bool Extenders::* extender) {
    return std::count_if(group.begin(), group.end(), [&](const Extenders& bar) { return bar.*extender; });
  };
  return (count(&Extenders::ascender) == 2 ? 1 : 0) + (count(&Extenders::descender) == 2 ? 1 : 0);
}

// The measure that tells the short form's last field apart: how much its bars look like a code of four-bar
// characters when framed either way.
int LookAlike(IntgWideNumber n, const Layout& l) {
  std::array<Extenders, 3 * kMostCharacters> barArray{};
  const int barCount = EncodeBars(n, l, barArray);
  const std::span<const Extenders> bars(barArray.data(), static_cast<size_t>(barCount));
  const auto groups = [&](int first, int end) {
    int sum = 0;
    for (int b = first; b + kGroupBars <= end; b += kGroupBars) {
      sum += PairedExtenders(bars.subspan(static_cast<size_t>(b), kGroupBars));
    }
    return sum;
  };
  const int fromFirst = groups(0, barCount - 1);  // framed without the last bar
  const int fromSecond = groups(1, barCount);     // framed without the first bar
  const Extenders first = bars.front(), last = bars.back();
  return std::max({fromFirst + (last.DescenderOnly() ? 1 : 0), fromFirst + (last.Full() ? 1 : 0),
                   fromSecond + (first.AscenderOnly() ? 1 : 0), fromSecond + (first.Full() ? 1 : 0)});
}

// The short form's last field must be the one whose symbol least resembles a four-bar code.
bool LastFieldConfirmed(const IntgWideNumber& number, const Layout& l) {
  IntgWideNumber rest = number;
  std::array<uint32_t, kShortFormDivisions> fields{};
  for (size_t i = 0; i < fields.size(); ++i) fields[i] = rest.DivMod(kFourStateRadices[i]);
  const uint64_t decoded = rest.Low();
  uint32_t bestValue = 0;
  int bestMeasure = 0;
  for (uint32_t v = 0; v <= kShortFormMostLast; ++v) {
    IntgWideNumber n;
    n.MulAdd(0, v);
    for (size_t i = fields.size(); i-- > 0;) n.MulAdd(kFourStateRadices[i], fields[i]);
    const int measure = LookAlike(n, l);
    if (v == 0 || measure < bestMeasure) bestMeasure = measure, bestValue = v;
  }
  return bestValue == decoded;
}

// --- The search -----------------------------------------------------------------------------------------------------

constexpr int kFourStateDamageLimit = 5;
constexpr int kCharacterBars = 3;
constexpr int32_t kNoSymbol = -1;

// A candidate's score starts from full marks.
constexpr int32_t kFullScore = 100;
constexpr int32_t kFourStateErrorCost = 40;
constexpr int32_t kFourStateErasureCost = 20;

struct Decoded {
  std::string text;
  int32_t score = 0;
};

// The characters of one framing: a pattern each, or why it has none.
struct Characters {
  std::array<int, kMostCharacters> pattern{};
  std::array<bool, kMostCharacters> erased{};  // a bar beyond the list
  std::array<bool, kMostCharacters> weak{};    // a bar too faint to class
};

// The codewords in the order the correction takes them, last first.
struct Codewords {
  std::array<int32_t, kMostCharacters> words{};
  int characters = 0;
  int erasures = 0;
  int weak = 0;  // weak characters and patterns that no row holds

  int32_t& At(int k) { return words[static_cast<size_t>(characters - 1 - k)]; }
};

// parity chooses which characters take the first weights: those whose position parity equals it.
Characters ReadCharacters(const IntgPostalStateList& list, int start, const Layout& l, int parity) {
  Characters read;
  for (int i = 0; i < l.characters; ++i) {
    const int first = start + kCharacterBars * i;
    const auto& weights = kWeights[static_cast<size_t>(i % 2 == parity ? 0 : 1)];
    bool& erased = read.erased[static_cast<size_t>(i)];
    for (int j = 0; j < kCharacterBars; ++j) {
      if (list.State(first + j) == kIntgFillerState) erased = true;
      if (list.Weak(first + j) == 1) read.weak[static_cast<size_t>(i)] = true;
    }
    int p = 0;
    if (!erased) {
      for (int j = 0; j < kCharacterBars; ++j) p += (4 >> j) * weights[static_cast<size_t>(list.State(first + j))];
    }
    read.pattern[static_cast<size_t>(i)] = p;
  }
  return read;
}

Codewords Translate(const Characters& read, const Layout& l) {
  Codewords out;
  out.characters = l.characters;
  for (int k = 0; k < l.characters; ++k) {
    const auto c = static_cast<size_t>(l.position[static_cast<size_t>(k)]);
    int32_t symbol = kNoSymbol;
    if (read.erased[c]) {
      ++out.erasures;
    } else if (read.weak[c]) {
      ++out.weak;
    } else {
      symbol = kSymbolOf[static_cast<size_t>(Row(l, k))][static_cast<size_t>(read.pattern[c])];
      if (symbol < 0) ++out.weak;
    }
    out.At(k) = symbol;
  }
  return out;
}

struct Correction {
  int erasures = 0;  // as the correction saw them, weak characters included
  int errors = 0;
};

// Corrects the codewords in place; nothing when the damage reaches the limit, before or after.
std::optional<Correction> Correct(Codewords& words, const Layout& l, int limit) {
  if (words.erasures + 2 * words.weak >= limit) return std::nullopt;
  const IntgRsOutcome outcome = IntgRsDecode(IntgGetGaloisField(IntgFieldId::Gf32),
                                             std::span(words.words).first(static_cast<size_t>(l.characters)), l.checks);
  if (outcome.status < 0) return std::nullopt;
  const int unknown = outcome.erasures - words.weak;
  const int corrected = outcome.status;
  if (unknown + 2 * (corrected - unknown) >= limit) return std::nullopt;
  return Correction{.erasures = outcome.erasures, .errors = corrected - outcome.erasures};
}

// The data codewords as one mixed-radix number, first most significant; nothing when one exceeds its maximum.
std::optional<IntgWideNumber> DataNumber(Codewords& words, const Layout& l) {
  IntgWideNumber number;
  for (int k = 0; k < DataWords(l); ++k) {
    const int32_t w = words.At(k);
    if (w < 0 || static_cast<uint32_t>(w) >= Maximum(l, k)) return std::nullopt;
    number.MulAdd(Maximum(l, k), static_cast<uint32_t>(w));
  }
  return number;
}

std::optional<Decoded> Interpret(const IntgWideNumber& number, const Layout& l, Variant variant, Correction fix) {
  Decoded d;
  if (variant == Variant::FourState) {
    auto text = FourStateText(number, l);
    if (!text) return std::nullopt;
    if (l.characters == 11 && !LastFieldConfirmed(number, l)) return std::nullopt;
    d.text = *text;
    d.score = kFullScore - kFourStateErrorCost * fix.errors - kFourStateErasureCost * fix.erasures;
  } else {
    auto text = MailmarkText(number, l);
    if (!text) return std::nullopt;
    d.text = *text;
    d.score = kFullScore - kFullScore * (fix.erasures + 2 * fix.errors) / l.checks;
  }
  return d;
}

std::optional<Decoded> TryAt(const IntgPostalStateList& list, int start, const Layout& l, Variant variant, int parity) {
  const int limit = variant == Variant::FourState ? kFourStateDamageLimit : l.checks;
  Codewords words = Translate(ReadCharacters(list, start, l, parity), l);
  const auto fix = Correct(words, l, limit);
  if (!fix) return std::nullopt;
  const auto number = DataNumber(words, l);
  if (!number) return std::nullopt;
  return Interpret(*number, l, variant, *fix);
}

std::optional<Decoded> TryList(const IntgPostalStateList& list, const Layout& l, Variant variant) {
  for (int start = 0; start < list.length - kCharacterBars * l.characters; ++start) {
    for (const int parity : {0, 1}) {
      if (auto d = TryAt(list, start, l, variant, parity)) return d;
    }
  }
  return std::nullopt;
}

void Decode(IntgPostalContext& ctx, Variant variant) {
  const IntgPostalStateList list = IntgTrimmedStates(ctx.bars, kFillers);
  if (list.length == 0) return;
  const IntgPostalStateList turned = list.Turned();
  constexpr std::array<const Layout*, 2> kFourState{&kFourState17, &kFourState11};
  constexpr std::array<const Layout*, 3> kMailmark{&kMailmark26, &kMailmark22, &kMailmark17};
  const std::span<const Layout* const> layouts = variant == Variant::FourState
                                                     ? std::span<const Layout* const>(kFourState)
                                                     : std::span<const Layout* const>(kMailmark);
  for (const Layout* l : layouts) {
    for (const bool isTurned : {false, true}) {
      if (auto d = TryList(isTurned ? turned : list, *l, variant)) {
        IntgPostalReport(ctx, {.modifier = l->modifier,
                               .text = d->text,
                               .orientation = isTurned ? 1U : 0U,
                               .details = IntgResultDetails::Sized({d->score})});
        return;
      }
    }
  }
}

}  // namespace

void IntgDecodeFourState11Or17(IntgPostalContext& ctx) { Decode(ctx, Variant::FourState); }
void IntgDecodeMailmark(IntgPostalContext& ctx) { Decode(ctx, Variant::Mailmark); }

}  // namespace kestro
