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

struct Reading {
  int erasures = 0;  // as the correction saw them
  int corrections = 0;
};

// The day of the year as its day and month, d x 100 + m.
int DayAndMonth(int dayOfYear) {
  constexpr std::array<int, 12> kMonthDays{31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int d = dayOfYear + 1;
  int m = 0;
  while (m < 11 && d > kMonthDays[static_cast<size_t>(m)]) d -= kMonthDays[static_cast<size_t>(m++)];
  return m + 1 + 100 * d;
}

std::optional<std::string> FourStateText(IntgWideNumber n, const Layout& l) {
  const bool longForm = l.characters == 17;
  constexpr std::array<uint32_t, 6> kRadices{2, 213868, 100, 4, 366, 50};
  const int divisions = longForm ? 6 : 4;
  std::array<uint64_t, 7> field{};
  for (int i = 0; i < divisions; ++i) field[static_cast<size_t>(i)] = n.DivMod(kRadices[static_cast<size_t>(i)]);
  if (!n.AtMost(longForm ? 249999 : 3)) return std::nullopt;
  field[static_cast<size_t>(divisions)] = n.Low();
  constexpr std::array<int, 7> kWidths{1, 6, 2, 1, 4, 2, 6};
  std::string text;
  for (int i = 0; i <= divisions; ++i) {
    if (i > 0) text += ',';
    uint64_t v = field[static_cast<size_t>(i)];
    if (i == 1) ++v;
    if (i == 4 && longForm) v = static_cast<uint64_t>(DayAndMonth(static_cast<int>(v)));
    Digits(text, v, longForm ? kWidths[static_cast<size_t>(i)] : (i == 1 ? 6 : i == 2 ? 2 : 1));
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

std::optional<std::string> MailmarkText(IntgWideNumber n, const Layout& l) {
  if (n.DivMod(4) != 0) return std::nullopt;  // version ID minus 1
  const uint32_t format = n.DivMod(5);
  const uint32_t mailClass = n.DivMod(15);
  const bool barcodeC = l.characters == 22;
  const uint64_t supplyChain = n.DivMod(barcodeC ? 100 : 1000000);
  uint64_t item = 0;
  std::optional<uint64_t> destination;
  if (l.characters == 17) {
    if (!n.AtMost(99999999)) return std::nullopt;
    item = n.Low();
  } else {
    item = n.DivMod(100000000);
    if (!n.AtMost(207792000000)) return std::nullopt;
    destination = n.Low();
  }
  std::string text;
  Digits(text, format, 1);
  text += '1';
  text += static_cast<char>(mailClass < 10 ? '0' + mailClass : 'A' + mailClass - 10);
  Digits(text, supplyChain, barcodeC ? 2 : 6);
  Digits(text, item, 8);
  if (destination) text += Destination(*destination);
  return text;
}

// --- Re-encoding, for the short four-state form ---------------------------------------------------------------------

// The measure that tells the short form's last field apart: how much its bars look like a code of four-bar
// characters when framed either way.
int LookAlike(IntgWideNumber n, const Layout& l) {
  const IntgGaloisField& gf = IntgGetGaloisField(IntgFieldId::Gf32);
  const int data = DataWords(l);
  std::array<int32_t, kMostCharacters + 1> words{};
  for (int k = data - 1; k >= 0; --k) words[static_cast<size_t>(k)] = static_cast<int32_t>(n.DivMod(Maximum(l, k)));
  IntgRsEncode(gf, words, data);
  std::array<int, kMostCharacters> pattern{};
  for (int k = 0; k < l.characters; ++k) {
    pattern[static_cast<size_t>(l.position[static_cast<size_t>(k)])] =
        PatternOf(Row(l, k), words[static_cast<size_t>(k)]);
  }
  std::array<char, 3 * kMostCharacters> bars{};
  const int nBars = 3 * l.characters;
  for (int i = 0; i < l.characters; ++i) {
    const int p = pattern[static_cast<size_t>(i)];
    for (int j = 0; j < 3; ++j) {
      bool up = ((p >> (5 - j)) & 1) != 0, down = ((p >> (2 - j)) & 1) != 0;
      if (i % 2 == 1) std::swap(up, down);
      bars[static_cast<size_t>(3 * i + j)] = up ? (down ? 'F' : 'A') : (down ? 'D' : 'T');
    }
  }
  const auto group = [&](int first) {
    int up = 0, down = 0;
    for (int b = first; b < first + 4; ++b) {
      const char c = bars[static_cast<size_t>(b)];
      up += c == 'A' || c == 'F' ? 1 : 0;
      down += c == 'D' || c == 'F' ? 1 : 0;
    }
    return (up == 2 ? 1 : 0) + (down == 2 ? 1 : 0);
  };
  int g0 = 0, g1 = 0;
  for (int b = 0; b + 4 <= nBars - 1; b += 4) g0 += group(b);
  for (int b = 1; b + 4 <= nBars; b += 4) g1 += group(b);
  const char last = bars[static_cast<size_t>(nBars - 1)], first = bars[0];
  return std::max({g0 + (last == 'D' ? 1 : 0), g0 + (last == 'F' ? 1 : 0), g1 + (first == 'A' ? 1 : 0),
                   g1 + (first == 'F' ? 1 : 0)});
}

// The short form's last field must be the one whose symbol least resembles a four-bar code.
bool LastFieldConfirmed(const IntgWideNumber& number, const Layout& l) {
  IntgWideNumber rest = number;
  constexpr std::array<uint32_t, 4> kRadices{2, 213868, 100, 4};
  std::array<uint32_t, 4> fields{};
  for (size_t i = 0; i < kRadices.size(); ++i) fields[i] = rest.DivMod(kRadices[i]);
  const uint64_t decoded = rest.Low();
  int bestValue = 0, bestMeasure = 0;
  for (uint32_t v = 0; v < 4; ++v) {
    IntgWideNumber n;
    n.MulAdd(0, v);
    for (size_t i = kRadices.size(); i-- > 0;) n.MulAdd(kRadices[i], fields[i]);
    const int measure = LookAlike(n, l);
    if (v == 0 || measure < bestMeasure) bestMeasure = measure, bestValue = static_cast<int>(v);
  }
  return static_cast<uint64_t>(bestValue) == decoded;
}

// --- The search -----------------------------------------------------------------------------------------------------

struct Decoded {
  std::string text;
  int32_t score = 0;
};

std::optional<Decoded> TryAt(const IntgPostalStateList& list, int s, const Layout& l, Variant variant, int flag) {
  const int limit = variant == Variant::FourState ? 5 : l.checks;
  std::array<int, kMostCharacters> pattern{};
  int erasures = 0, weak = 0;
  std::array<bool, kMostCharacters> erased{}, weakCharacter{};
  for (int i = 0; i < l.characters; ++i) {
    const int first = s + 3 * i;
    const auto& weights = kWeights[static_cast<size_t>(i % 2 == flag ? 0 : 1)];
    for (int j = 0; j < 3; ++j) {
      const int32_t state = list.State(first + j);
      if (state == kIntgFillerState) erased[static_cast<size_t>(i)] = true;
      if (list.Weak(first + j) == 1) weakCharacter[static_cast<size_t>(i)] = true;
    }
    int p = 0;
    if (!erased[static_cast<size_t>(i)]) {
      for (int j = 0; j < 3; ++j) p += (4 >> j) * weights[static_cast<size_t>(list.State(first + j))];
    }
    pattern[static_cast<size_t>(i)] = p;
  }
  std::array<int32_t, kMostCharacters> words{};
  for (int k = 0; k < l.characters; ++k) {
    const int c = l.position[static_cast<size_t>(k)];
    int32_t symbol = -1;
    if (erased[static_cast<size_t>(c)]) {
      ++erasures;
    } else if (weakCharacter[static_cast<size_t>(c)]) {
      ++weak;
    } else {
      symbol = kSymbolOf[static_cast<size_t>(Row(l, k))][static_cast<size_t>(pattern[static_cast<size_t>(c)])];
      if (symbol < 0) ++weak;
    }
    words[static_cast<size_t>(l.characters - 1 - k)] = symbol;
  }
  if (erasures + 2 * weak >= limit) return std::nullopt;
  const IntgRsOutcome outcome = IntgRsDecode(IntgGetGaloisField(IntgFieldId::Gf32),
                                             std::span(words).first(static_cast<size_t>(l.characters)), l.checks);
  if (outcome.status < 0) return std::nullopt;
  const int e = outcome.erasures - weak;
  const int c = outcome.status;
  if (e + 2 * (c - e) >= limit) return std::nullopt;

  IntgWideNumber number;
  for (int k = 0; k < DataWords(l); ++k) {
    const int32_t w = words[static_cast<size_t>(l.characters - 1 - k)];
    if (w < 0 || static_cast<uint32_t>(w) >= Maximum(l, k)) return std::nullopt;
    number.MulAdd(Maximum(l, k), static_cast<uint32_t>(w));
  }
  const int errors = c - outcome.erasures;
  Decoded d;
  if (variant == Variant::FourState) {
    auto text = FourStateText(number, l);
    if (!text) return std::nullopt;
    if (l.characters == 11 && !LastFieldConfirmed(number, l)) return std::nullopt;
    d.text = *text;
    d.score = 100 - 40 * errors - 20 * outcome.erasures;
  } else {
    auto text = MailmarkText(number, l);
    if (!text) return std::nullopt;
    d.text = *text;
    d.score = 100 - 100 * (outcome.erasures + 2 * errors) / l.checks;
  }
  return d;
}

std::optional<Decoded> TryList(const IntgPostalStateList& list, const Layout& l, Variant variant) {
  for (int s = 0; s < list.length - 3 * l.characters; ++s) {
    for (const int flag : {0, 1}) {
      if (auto d = TryAt(list, s, l, variant, flag)) return d;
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
