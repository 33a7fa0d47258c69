// The four-state code of 52, 56 or 82 bars whose first data bars name its format. Its codewords are found, corrected
// and scored as Australia Post's are; the format identifier then selects the layout of the fields that the text is
// written from, under an issuer letter.
#include <algorithm>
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

// What follows a format's identifier and issuer letter.
enum class Fields {
  SenderAndItem,         // with the serial field after a five-bar number when the row says so
  SenderItemShortCount,  // then two bars unused, a three-bar number and the serial field
  SenderAndCharacter,    // one character, thirty bars unused, a four-bar number
  Message,               // a character, then the long field when it is a letter, else twenty characters
  ShortMessage,          // eleven characters
  CountryAndRegional,    // two characters; digits when they are "US", else nine characters
};

struct FormatRow {
  int identifier;
  int bars;
  std::string_view issuer;  // empty for none
  Fields fields;
  bool serial = false;
};
constexpr std::array<FormatRow, 13> kFormats{{{1, 52, "D", Fields::SenderAndItem},
                                              {11, 52, "D", Fields::SenderAndItem},
                                              {2, 82, "D", Fields::SenderAndItem, true},
                                              {12, 82, "D", Fields::SenderAndItem, true},
                                              {39, 82, "S", Fields::Message},
                                              {40, 52, "S", Fields::ShortMessage},
                                              {43, 82, "C", Fields::SenderItemShortCount, true},
                                              {53, 82, "G", Fields::CountryAndRegional, true},
                                              {54, 52, "G", Fields::CountryAndRegional},
                                              {41, 56, "C", Fields::SenderAndCharacter},
                                              {42, 56, "C", Fields::SenderAndCharacter},
                                              {46, 56, "", Fields::SenderAndCharacter},
                                              {47, 56, "", Fields::SenderAndCharacter}}};

constexpr int kIdentifierBars = 3;
constexpr int kCountBars = 5;  // the number before a serial field
constexpr int kShortCountBars = 3;
constexpr int kShortCountSkippedBars = 2;
constexpr int kSenderCharacterSkippedBars = 30;
constexpr int kSenderCharacterCountBars = 4;
constexpr int kMessageCharacters = 20;
constexpr int kShortMessageCharacters = 11;
constexpr int kRegionalCharacters = 9;
constexpr int kUsDigits = 11;
constexpr int kUsSkippedBars = 5;
constexpr std::string_view kTextStart = "0100,";

constexpr std::string_view kBase11 = "0123456789 ";
constexpr std::string_view kBase38 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 #";
constexpr std::string_view kCharacters = kIntgFourStateCharacters;
constexpr std::string_view kLetters = "ABCDEFGHJKLMNOPQRSTUVWXYZ";
constexpr std::array<int8_t, 16> kPairDigit{0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, -1, -1, -1};

// A candidate's bars must be corrected with room to spare.
bool Acceptable(const IntgFourStateCandidate& c) {
  return c.erasures + 2 * (c.corrections - c.erasures) < c.layout->checks;
}

// Reads fields from the corrected data bars and writes the text.
class FieldReader {
 public:
  explicit FieldReader(const IntgFourStateCandidate& candidate) : candidate_(candidate) {}

  uint32_t Number(int bars) {
    uint32_t v = 0;
    for (int i = 0; i < bars; ++i) v = 4 * v + static_cast<uint32_t>(Bar());
    return v;
  }
  uint32_t Codeword() { return Number(kIntgFourStateCodewordBars); }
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
  void CountAndSerial(int countBars) {
    BarNumber(countBars);
    Serial();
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
    const int i = kIntgFourStateFrameBars + cursor_++;
    if (i >= candidate_.bars - kIntgFourStateFrameBars) {
      ok_ = false;
      return 0;
    }
    return candidate_.corrected[static_cast<size_t>(i)] & 3;
  }

  const IntgFourStateCandidate& candidate_;
  int cursor_ = 0;
  bool ok_ = true;
  std::string text_;
};

void WriteMessage(FieldReader& r) {
  r.Comma();
  const char first = kCharacters[r.Codeword()];
  r.Text(std::string_view(&first, 1));
  if (first >= 'A' && first <= 'Z') {
    r.Long();
  } else {
    r.Characters(kMessageCharacters);
  }
}

void WriteCountryAndRegional(FieldReader& r, bool serial) {
  r.Comma();
  const std::array<char, 2> country{kCharacters[r.Codeword()], kCharacters[r.Codeword()]};
  const std::string_view countryText(country.data(), country.size());
  r.Text(countryText);
  if (countryText == "US") {
    r.PairDigits(kUsDigits);
    r.Skip(kUsSkippedBars);
  } else {
    r.Characters(kRegionalCharacters);
  }
  if (serial) r.CountAndSerial(kCountBars);
}

void WriteFields(FieldReader& r, const FormatRow& format) {
  switch (format.fields) {
    case Fields::SenderAndItem:
      r.Sender();
      r.Item();
      if (format.serial) r.CountAndSerial(kCountBars);
      break;
    case Fields::SenderItemShortCount:
      r.Sender();
      r.Item();
      r.Skip(kShortCountSkippedBars);
      r.CountAndSerial(kShortCountBars);
      break;
    case Fields::SenderAndCharacter:
      r.Sender();
      r.Comma();
      r.Characters(1);
      r.Skip(kSenderCharacterSkippedBars);
      r.BarNumber(kSenderCharacterCountBars);
      break;
    case Fields::Message:
      WriteMessage(r);
      break;
    case Fields::ShortMessage:
      r.Comma();
      r.Characters(kShortMessageCharacters);
      break;
    case Fields::CountryAndRegional:
      WriteCountryAndRegional(r, format.serial);
      break;
  }
}

// Every corrected data bar as a digit, then how far the bars had to be corrected.
std::string RawText(const IntgFourStateCandidate& c) {
  std::string raw;
  for (int i = kIntgFourStateFrameBars; i < c.bars - kIntgFourStateFrameBars; ++i) {
    raw += static_cast<char>('0' + c.corrected[static_cast<size_t>(i)]);
  }
  return raw + "," + std::to_string(c.differences) + "," + std::to_string(c.fillersInData);
}

std::optional<std::string> Text(const IntgFourStateCandidate& c) {
  FieldReader r(c);
  const uint32_t identifier = r.Number(kIdentifierBars);
  const auto* format = std::ranges::find(kFormats, static_cast<int>(identifier), &FormatRow::identifier);
  if (format == kFormats.end() || format->bars != c.bars) return std::nullopt;
  if (IntgEngineSettings().On(IntgSetting::AusPostRawFormatCode)) return RawText(c);

  r.Text(kTextStart);
  if (!format->issuer.empty()) {
    r.Text(format->issuer);
    r.Comma();
  }
  r.Decimal(identifier);
  WriteFields(r, *format);
  if (!r.Ok()) return std::nullopt;
  return r.Result();
}

}  // namespace

void IntgDecodeFormatIdCode(IntgPostalContext& ctx) {
  const IntgPostalStateList states = IntgTrimmedStates(ctx.bars, kFillers);
  if (states.length == 0) return;
  IntgFourStateSearch search(kLayouts, Acceptable);
  const IntgFourStateCandidate* best = search.FindBest(states);
  if (best == nullptr) return;
  const auto text = Text(*best);
  if (!text) return;
  IntgPostalReport(ctx, {.modifier = 'B', .text = *text, .orientation = best->turned ? 1U : 0U});
}

}  // namespace kestro
