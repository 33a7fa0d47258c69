// The four-state code of 52, 56 or 82 bars whose first data bars name its format. Its codewords are found, corrected
// and scored as Australia Post's are; the format identifier then selects the layout of the fields that the text is
// written from, under an issuer letter.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/core/session/settings.h"
#include "decoders/integrated/postal/four_state_search.h"
#include "decoders/integrated/postal/postal_decoders.h"
#include "decoders/integrated/postal/report.h"
#include "decoders/integrated/postal/wide_number.h"

namespace kestro {
namespace {

constexpr int kFillers = 3;
constexpr std::array<IntgFourStateLayout, 3> kLayouts{{{16, 4, 0}, {16, 10, 4}, {26, 4, 0}}};  // 52, 56 and 82 bars

struct FormatRow {
  int identifier;
  int bars;
};
constexpr std::array<FormatRow, 13> kFormats{{{1, 52},
                                              {11, 52},
                                              {2, 82},
                                              {12, 82},
                                              {39, 82},
                                              {40, 52},
                                              {43, 82},
                                              {53, 82},
                                              {54, 52},
                                              {41, 56},
                                              {42, 56},
                                              {46, 56},
                                              {47, 56}}};

constexpr std::string_view kBase11 = "0123456789 ";
constexpr std::string_view kBase38 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 #";
constexpr std::string_view kCharacters = "ABC DEF#GHIabcdeJKLfMNOgPQRhijklSTUmVWXnYZ0opqrs123t456u789vwxyz";
constexpr std::string_view kLetters = "ABCDEFGHJKLMNOPQRSTUVWXYZ";
constexpr std::array<int8_t, 16> kPairDigit{0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, -1, -1, -1};

// A candidate's bars must be corrected with room to spare.
bool Acceptable(const IntgFourStateCandidate& c) {
  return c.erasures + 2 * (c.corrections - c.erasures) < c.layout->checks;
}

// Reads fields from the corrected data bars and writes the text.
class FieldReader {
 public:
  explicit FieldReader(const IntgFourStateCandidate& c) : c_(c) {}

  uint32_t Number(int bars) {
    uint32_t v = 0;
    for (int i = 0; i < bars; ++i) v = 4 * v + static_cast<uint32_t>(Bar());
    return v;
  }
  uint32_t Codeword() { return Number(3); }
  void Skip(int bars) { cursor_ += bars; }
  bool Ok() const { return ok_; }

  void Comma() { text_ += ','; }
  void Text(std::string_view s) { text_ += s; }
  void Decimal(uint64_t v) { text_ += std::to_string(v); }
  void Decimal3(uint64_t v) {
    const std::string d = std::to_string(v % 1000);
    text_ += std::string(3 - d.size(), '0') + d;
  }

  // Three four-bar numbers, each a letter and a digit.
  void Sender() {
    Comma();
    for (int i = 0; i < 3; ++i) {
      const uint32_t v = Number(4);
      if (v / 10 >= kLetters.size()) {
        ok_ = false;
        return;
      }
      text_ += kLetters[v / 10];
      text_ += static_cast<char>('0' + v % 10);
    }
  }
  // Seven codewords as nine characters, least significant first.
  void Item() {
    Comma();
    IntgWideNumber n;
    for (int i = 0; i < 7; ++i) n.MulAdd(64, Codeword());
    for (int d = 0; d < 9; ++d) {
      if (d < 3) {
        text_ += kBase11[n.DivMod(11)];
      } else {
        text_ += kBase38[n.DivMod(38)];
      }
      if (d == 3) Comma();
    }
  }
  void BarNumber(int bars) {
    Comma();
    Decimal(Number(bars));
  }
  // One bar and eight codewords, as five groups of three digits, least significant first.
  void Serial() {
    Comma();
    IntgWideNumber n;
    n.MulAdd(0, static_cast<uint32_t>(Bar()));
    for (int i = 0; i < 8; ++i) n.MulAdd(64, Codeword());
    for (int g = 0; g < 5; ++g) Decimal3(n.DivMod(1000));
  }
  void Characters(int count) {
    for (int i = 0; i < count; ++i) text_ += kCharacters[Codeword()];
  }
  // Twenty codewords in pairs, as ten groups of three base-11 characters, least significant group first.
  void Long() {
    Comma();
    std::array<uint32_t, 10> pairs{};
    for (uint32_t& p : pairs) {
      const uint32_t first = Codeword();
      p = 38 * first + Codeword();
    }
    IntgWideNumber n;
    for (size_t i = pairs.size(); i-- > 0;) n.MulAdd(1444, pairs[i]);
    for (int g = 0; g < 10; ++g) {
      const uint32_t v = n.DivMod(1331);
      for (const uint32_t div : {121U, 11U, 1U}) text_ += kBase11[v / div % 11];
    }
  }
  // Two-bar digits; pairs that are no digit are skipped.
  void PairDigits(int count) {
    Comma();
    for (int i = 0; i < count; ++i) {
      const int v = kPairDigit[static_cast<size_t>(Number(2))];
      if (v >= 0) text_ += static_cast<char>('0' + v);
    }
  }
  const std::string& Result() const { return text_; }

 private:
  int32_t Bar() {
    const int i = 2 + cursor_++;
    if (i >= c_.bars - 2) {
      ok_ = false;
      return 0;
    }
    return c_.corrected[static_cast<size_t>(i)] & 3;
  }

  const IntgFourStateCandidate& c_;
  int cursor_ = 0;
  bool ok_ = true;
  std::string text_;
};

std::optional<std::string> Text(const IntgFourStateCandidate& c) {
  FieldReader r(c);
  const uint32_t fi = r.Number(3);
  const auto* row = std::ranges::find(kFormats, static_cast<int>(fi), &FormatRow::identifier);
  if (row == kFormats.end() || row->bars != c.bars) return std::nullopt;

  if (IntgEngineSettings().On(IntgSetting::AusPostRawFormatCode)) {
    std::string raw;
    for (int i = 2; i < c.bars - 2; ++i) raw += static_cast<char>('0' + c.corrected[static_cast<size_t>(i)]);
    return raw + "," + std::to_string(c.differences) + "," + std::to_string(c.fillersInData);
  }
  const auto issuer = [&](std::string_view letter) {
    if (!letter.empty()) {
      r.Text(letter);
      r.Comma();
    }
    r.Decimal(fi);
  };
  r.Text("0100,");
  switch (fi) {
    case 1:
    case 2:
    case 11:
    case 12:
      issuer("D");
      r.Sender();
      r.Item();
      if (fi == 2 || fi == 12) {
        r.BarNumber(5);
        r.Serial();
      }
      break;
    case 43:
      issuer("C");
      r.Sender();
      r.Item();
      r.Skip(2);
      r.BarNumber(3);
      r.Serial();
      break;
    case 41:
    case 42:
    case 46:
    case 47:
      issuer(fi <= 42 ? "C" : "");
      r.Sender();
      r.Comma();
      r.Characters(1);
      r.Skip(30);
      r.BarNumber(4);
      break;
    case 39: {
      issuer("S");
      r.Comma();
      const uint32_t first = r.Codeword();
      const char c0 = kCharacters[first];
      r.Text(std::string_view(&c0, 1));
      if (c0 >= 'A' && c0 <= 'Z') {
        r.Long();
      } else {
        r.Characters(20);
      }
      break;
    }
    case 40:
      issuer("S");
      r.Comma();
      r.Characters(11);
      break;
    default: {  // 53, 54
      issuer("G");
      r.Comma();
      const char a = kCharacters[r.Codeword()], b = kCharacters[r.Codeword()];
      const char two[] = {a, b};
      r.Text(std::string_view(two, 2));
      if (a == 'U' && b == 'S') {
        r.PairDigits(11);
        r.Skip(5);
      } else {
        r.Characters(9);
      }
      if (fi == 53) {
        r.BarNumber(5);
        r.Serial();
      }
      break;
    }
  }
  if (!r.Ok()) return std::nullopt;
  return r.Result();
}

}  // namespace

void IntgDecodeFormatIdCode(IntgPostalContext& ctx) {
  const IntgPostalStateList states = IntgTrimmedStates(ctx.bars, kFillers);
  if (states.length == 0) return;
  IntgFourStateSearch search(kLayouts, Acceptable);
  search.Run(states, false);
  search.Run(states.Turned(), true);
  const IntgFourStateCandidate* best = search.Winner();
  if (best == nullptr) return;
  const auto text = Text(*best);
  if (!text) return;
  IntgPostalReport(ctx, {.modifier = 'B', .text = *text, .orientation = best->turned ? 1U : 0U});
}

}  // namespace kestro
