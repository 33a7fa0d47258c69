// The fourteen-character three-bar code: 42 bars, each character three bars whose weights give a symbol of GF(32)
// under a parity rule of its position; five Reed-Solomon check symbols. The nine data symbols form a number whose
// lowest three bits choose the layout of its decimal fields.
#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <span>
#include <string>

#include "decoders/integrated/core/math/reed_solomon.h"
#include "decoders/integrated/postal/postal_decoders.h"
#include "decoders/integrated/postal/report.h"
#include "decoders/integrated/postal/state_list.h"
#include "decoders/integrated/postal/wide_number.h"

namespace kestro {
namespace {

constexpr int kFillers = 3;
constexpr int kCharacters = 14;
constexpr int kBars = 3 * kCharacters;
constexpr int kChecks = 5;
constexpr int kDataSymbols = kCharacters - kChecks;
constexpr int kMostErasures = 3;
constexpr int kInvalid = 4;  // a bar value: a filler, or a weak tracker bar

constexpr std::array<int, 4> kWeight{9, 8, 1, 0};
constexpr std::array<int, 4> kExtenders{2, 1, 1, 0};
constexpr std::array<int, kCharacters> kParity{0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 1, 0};
// The transmitted order of the symbols 4..13.
constexpr std::array<int, 10> kPermuted{5, 6, 7, 9, 13, 4, 8, 10, 11, 12};

// A bar's value: its state, raised by its weakness; 4 is invalid.
int32_t BarValue(const IntgPostalStateList& list, int i) {
  const int32_t state = list.State(i);
  if (state == kIntgFillerState) return kInvalid;
  return std::min(state + (list.Weak(i) == 1 ? 1 : 0), kInvalid);
}

constexpr int kCharacterBars = 3;
constexpr int kPatterns = 32;  // a character's weighted sum, halved
constexpr int32_t kNoSymbol = -1;

// A character at a position of even parity skips the patterns 0, 16, 25 and 31; the others number on in order.
constexpr std::array<int32_t, kPatterns> kEvenSymbols = [] {
  std::array<int32_t, kPatterns> symbols{};
  int32_t next = 0;
  for (int p = 0; p < kPatterns; ++p)
    symbols[static_cast<size_t>(p)] = p == 0 || p == 16 || p == 25 || p == 31 ? kNoSymbol : next++;
  return symbols;
}();
static_assert(kEvenSymbols[1] == 0 && kEvenSymbols[17] == 15 && kEvenSymbols[26] == 23 && kEvenSymbols[30] == 27);

// The symbol of the character at bars first..first + 2, or kNoSymbol.
int32_t Symbol(const IntgPostalStateList& list, int first, int position) {
  int v = 0, extenders = 0;
  for (int j = 0; j < kCharacterBars; ++j) {
    const int32_t bar = BarValue(list, first + j);
    if (bar >= kInvalid) return kNoSymbol;
    v += (4 >> j) * kWeight[static_cast<size_t>(bar)];
    extenders += kExtenders[static_cast<size_t>(bar)];
  }
  const int expectation = kParity[static_cast<size_t>(position)];
  if ((extenders + expectation) % 2 != 0) return kNoSymbol;
  v /= 2;
  if (expectation == 1) return v;
  return kEvenSymbols[static_cast<size_t>(v)];
}

void Append(std::string& text, uint32_t value) {
  text += ',';
  text += std::to_string(value);
}

std::optional<std::string> Fields(IntgWideNumber n) {
  const uint32_t layout = n.DivMod(8);
  std::string text = std::to_string(layout);
  switch (layout) {
    case 0:
      for (const uint32_t r : {100000U, 10000U, 1000U}) Append(text, n.DivMod(r));
      break;
    case 1:
      for (const uint32_t r : {256U, 366U, 10U, 1048576U}) Append(text, n.DivMod(r));
      break;
    case 2: {
      const uint32_t b = n.DivMod(2);
      Append(text, b);
      Append(text, n.DivMod(512) + 1);
      if (b == 1) {
        Append(text, n.DivMod(1000000000));
      } else {
        Append(text, n.DivMod(90000000) + 10000000);
        Append(text, n.DivMod(11));
      }
      break;
    }
    default:
      return std::nullopt;
  }
  if (!n.IsZero()) return std::nullopt;
  return text;
}

// The symbol read from bar first of the list; nothing when any stage fails.
std::optional<std::string> ReadFrom(const IntgPostalStateList& list, int first) {
  std::array<int32_t, kCharacters> symbol{};
  int erasures = 0;
  for (int k = 0; k < kCharacters; ++k) {
    symbol[static_cast<size_t>(k)] = Symbol(list, first + kCharacterBars * k, k);
    if (symbol[static_cast<size_t>(k)] < 0 && ++erasures > kMostErasures) return std::nullopt;
  }
  std::array<int32_t, kCharacters> ordered = symbol;
  for (size_t i = 0; i < kPermuted.size(); ++i) ordered[4 + i] = symbol[static_cast<size_t>(kPermuted[i])];
  std::array<int32_t, kCharacters> words{};
  for (int i = 0; i < kCharacters; ++i)
    words[static_cast<size_t>(i)] = ordered[static_cast<size_t>(kCharacters - 1 - i)];
  if (IntgRsDecode(IntgGetGaloisField(IntgFieldId::Gf32), words, kChecks).status < 0) return std::nullopt;
  const auto data = [&](int i) { return static_cast<uint32_t>(words[static_cast<size_t>(kCharacters - 1 - i)]); };
  if (data(0) >= 24) return std::nullopt;
  IntgWideNumber n;
  n.MulAdd(0, data(0));
  for (int i = 1; i < kDataSymbols; ++i) {
    if (data(i) >= 28) return std::nullopt;
    n.MulAdd(28, data(i));
  }
  return Fields(n);
}

std::optional<std::string> Pass(const IntgPostalStateList& list, bool relaxed) {
  const auto invalid = [&](int i) { return BarValue(list, i) == kInvalid; };
  for (int s = 0; s < list.length - kBars; ++s) {
    if (!relaxed) {
      if (!invalid(s) || !invalid(s + kBars + 1) || invalid(s + 1) || invalid(s + kBars)) continue;
      if (auto text = ReadFrom(list, s + 1)) return text;
      continue;
    }
    if (!invalid(s)) continue;
    const bool shortSymbol = invalid(s + 1) && !invalid(s + 2) && !invalid(s + kBars) && invalid(s + kBars + 1);
    const bool longSymbol = !invalid(s + 1) && !invalid(s + kBars + 1) && invalid(s + kBars + 2);
    if (!shortSymbol && !longSymbol) continue;
    if (auto text = ReadFrom(list, s + 1)) return text;
    if (auto text = ReadFrom(list, s + 2)) return text;
  }
  return std::nullopt;
}

}  // namespace

void IntgDecodeThreeBarCode(IntgPostalContext& ctx) {
  const IntgPostalStateList list = IntgTrimmedStates(ctx.bars, kFillers);
  if (list.length == 0) return;
  const IntgPostalStateList turned = list.Turned();
  for (const bool relaxed : {false, true}) {
    for (const bool isTurned : {false, true}) {
      if (const auto text = Pass(isTurned ? turned : list, relaxed)) {
        IntgPostalReport(ctx, {.modifier = 'C', .text = *text, .orientation = isTurned ? 1U : 0U});
        return;
      }
    }
  }
}

}  // namespace kestro
