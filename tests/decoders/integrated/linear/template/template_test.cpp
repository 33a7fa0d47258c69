// The start-stop symbologies of the tracked pass, Interleaved 2 of 5, Industrial and IATA 2 of 5 and Code 93, through
// the engine's instance interface on camera frames of the independent encoder's symbols; and the rules they share.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "decoders/integrated/core/api/property_id.h"
#include "decoders/integrated/integrated.h"
#include "decoders/integrated/linear/code93/code93.h"
#include "decoders/integrated/linear/code93/gf53.h"
#include "decoders/integrated/linear/code93/text.h"
#include "decoders/integrated/linear/itf/itf.h"
#include "decoders/integrated/linear/template/pass.h"
#include "decoders/symbology/linear/code93.h"
#include "support/frames.h"

namespace kestro {
namespace {

using Id = IntgPropertyId;

constexpr int32_t kItfCode = 0x200;
constexpr int32_t kCode93Code = 0x40000;
constexpr int32_t kIataCode = 0x400000;
constexpr int32_t kIndustrialCode = 0x400001;

struct Read {
  int32_t code = 0;
  int32_t modifier = 0;
  int32_t quality = 0;
  int32_t flags = 0;
  std::string data;
};

std::vector<Read> reads;

class TrackedLinear : public testing::Test {
 protected:
  void SetUp() override {
    handle_ = IntgCreate();
    Set(Id::ImageWidth, kFrameWidth);
    Set(Id::ImageHeight, kFrameHeight);
    Set(Id::ImageStride, kFrameWidth);
    Set(Id::RunExtraction, 1);
    const PropertyValue::Callback read = [](int32_t handle, int32_t) {
      Read r;
      r.code = IntgGetNumber(handle, Id::ResultSymbology).value_or(-1);
      r.modifier = IntgGetNumber(handle, Id::ResultModifier).value_or(-1);
      r.quality = IntgGetNumber(handle, Id::ResultQuality).value_or(-1);
      r.flags = IntgGetNumber(handle, Id::ResultFlags).value_or(-1);
      std::array<uint8_t, 256> data{};
      PropertyValue out{std::span<uint8_t>(data)};
      if (IntgGetProperty(handle, Id::ResultData, out)) r.data = std::string(AsText(out.Bytes()));
      reads.push_back(r);
      return 1;
    };
    Set(Id::ResultCallback, PropertyValue(read));
  }
  void TearDown() override { IntgDestroy(handle_); }

  void Set(Id id, const PropertyValue& value) { ASSERT_TRUE(IntgSetProperty(handle_, id, value)); }

  std::vector<Read> Decode(Image& frame) {
    reads.clear();
    Set(Id::ImagePixels, PropertyValue(frame.Pixels()));
    EXPECT_EQ(IntgDecode(handle_), IntgDecodeStatus::Finished);
    return reads;
  }

  IntgHandle handle_ = 0;
};

struct Case {
  int symbology;
  const char* data;
  Id enable;
  int32_t code;
  const char* expected;
};

// Upright, upside down, vertical and tilted, at 2 and 3 pixels a module with slight blur.
TEST_F(TrackedLinear, ReadsTheEncoderSymbolsAtAnyTurnAndSize) {
  const Case cases[] = {
      {BARCODE_C25INTER, "123456", Id::Interleaved25Enable, kItfCode, "123456"},
      {BARCODE_C25IND, "1234567890", Id::Straight25Enable, kIndustrialCode, "1234567890"},
      {BARCODE_C25IATA, "1234567890", Id::Iata25Enable, kIataCode, "1234567890"},
      {BARCODE_CODE93, "CODE 93", Id::Code93Enable, kCode93Code, "CODE 93"},
      {BARCODE_CODE93, "Code93!", Id::Code93Enable, kCode93Code, "Code93!"},
  };
  const std::pair<double, double> shots[] = {{2, 0}, {2, 180}, {2, 90}, {2, 15}, {3, 0}, {3, 195}};
  for (const Case& c : cases) {
    Set(c.enable, 1);
    const Artwork artwork = Encode({.symbology = c.symbology, .data = c.data, .height = 30});
    for (const auto& [moduleSize, angle] : shots) {
      Image frame = Photograph(artwork, {.moduleSize = moduleSize, .angle = angle, .blur = 0.7});
      const auto got = Decode(frame);
      ASSERT_EQ(got.size(), 1U) << c.data << ": " << moduleSize << " pixels, " << angle << " degrees";
      EXPECT_EQ(got[0].code, c.code) << c.data;
      EXPECT_EQ(got[0].modifier, '0') << c.data;
      EXPECT_EQ(got[0].data, c.expected) << c.data;
    }
    Set(c.enable, 0);
  }
}

TEST_F(TrackedLinear, NothingReadsWhileItsSymbologyIsOffOrOnAnEmptyFrame) {
  Set(Id::Iata25Enable, 1);
  Image industrial = Photograph(Encode({.symbology = BARCODE_C25IND, .data = "1234567890", .height = 30}));
  EXPECT_TRUE(Decode(industrial).empty()) << "Industrial 2 of 5 read as IATA";
  Set(Id::Iata25Enable, 0);
  Set(Id::Straight25Enable, 1);
  Image iata = Photograph(Encode({.symbology = BARCODE_C25IATA, .data = "1234567890", .height = 30}));
  EXPECT_TRUE(Decode(iata).empty()) << "IATA 2 of 5 read as Industrial";
  Set(Id::Straight25Enable, 0);
  Image code93 = Photograph(Encode({.symbology = BARCODE_CODE93, .data = "OFF", .height = 30}));
  EXPECT_TRUE(Decode(code93).empty());
  Set(Id::Code93Enable, 1);
  Set(Id::Interleaved25Enable, 1);
  Image blank = BlankFrame();
  EXPECT_TRUE(Decode(blank).empty());
}

TEST_F(TrackedLinear, InterleavedCheckDigitIsKeptOrStripped) {
  Set(Id::Interleaved25Enable, 1);
  Image good = Photograph(Encode({.symbology = BARCODE_C25INTER, .data = "12345670", .height = 30}), {.angle = 5});
  Image wrong = Photograph(Encode({.symbology = BARCODE_C25INTER, .data = "12345671", .height = 30}), {.angle = 5});
  struct CheckCase {
    int32_t check;
    int32_t modifier;
    const char* text;
  };
  for (const CheckCase c : {CheckCase{0, '0', "12345670"}, {1, '1', "12345670"}, {2, '3', "1234567"}}) {
    Set(Id::Interleaved25Check, c.check);
    const auto got = Decode(good);
    ASSERT_EQ(got.size(), 1U) << c.check;
    EXPECT_EQ(got[0].modifier, c.modifier);
    EXPECT_EQ(got[0].data, c.text);
    EXPECT_EQ(Decode(wrong).empty(), c.check != 0) << c.check;
  }
}

TEST_F(TrackedLinear, ShortSymbolsNeedTheirLengthAllowed) {
  struct ShortCase {
    int symbology;
    const char* data;
    Id enable;
    Id lengths;
    int32_t mask;  // bit 0 the shortest length, bit 1 the next
  };
  const ShortCase cases[] = {
      {BARCODE_C25INTER, "1234", Id::Interleaved25Enable, Id::Interleaved25ShortLengths, 2},
      {BARCODE_C25INTER, "12", Id::Interleaved25Enable, Id::Interleaved25ShortLengths, 1},
      {BARCODE_C25IND, "12", Id::Straight25Enable, Id::Straight25ShortLengths, 2},
      {BARCODE_C25IATA, "7", Id::Iata25Enable, Id::Iata25ShortLengths, 1},
  };
  for (const ShortCase& c : cases) {
    Set(c.enable, 1);
    Set(c.lengths, 0);
    Image frame = Photograph(Encode({.symbology = c.symbology, .data = c.data, .height = 30}));
    EXPECT_TRUE(Decode(frame).empty()) << c.data;
    Set(c.lengths, c.mask);
    const auto got = Decode(frame);
    ASSERT_EQ(got.size(), 1U) << c.data;
    EXPECT_EQ(got[0].data, c.data);
    Set(c.enable, 0);
  }
}

TEST_F(TrackedLinear, ASymbolCutByTheFrameEdgeGivesNoShortenedText) {
  Set(Id::Interleaved25Enable, 1);
  Set(Id::Code93Enable, 1);
  Set(Id::Straight25Enable, 1);
  const Artwork artworks[] = {
      Encode({.symbology = BARCODE_C25INTER, .data = "12345678901234567890", .height = 30}),
      Encode({.symbology = BARCODE_CODE93, .data = "CUT BY THE EDGE", .height = 30}),
      Encode({.symbology = BARCODE_C25IND, .data = "123456789012", .height = 30}),
  };
  for (const Artwork& artwork : artworks) {
    // The symbol's middle at the centre row, its far end well beyond the right edge.
    for (const int x : {560, 80}) {
      Image frame = Photograph(artwork, {.moduleSize = 3, .centre = {x, kFrameHeight / 2}});
      EXPECT_TRUE(Decode(frame).empty()) << x;
    }
  }
}

// With partial reads allowed, the pairs read beside the start of a cut symbol are reported, flagged as read from the
// start and with no agreement to vouch for them.
TEST_F(TrackedLinear, ACutInterleavedSymbolGivesThePairsBesideItsStartWhenPartialReadsAreAllowed) {
  const std::string digits = "12345678901234567890";
  Set(Id::Interleaved25Enable, 1);
  Set(Id::Interleaved25MinLength, 8);
  Image frame = Photograph(Encode({.symbology = BARCODE_C25INTER, .data = digits, .height = 30}),
                           {.moduleSize = 3, .centre = {560, kFrameHeight / 2}});
  const auto got = Decode(frame);
  ASSERT_EQ(got.size(), 1U);
  EXPECT_EQ(got[0].code, kItfCode);
  EXPECT_GE(got[0].data.size(), 8U);
  EXPECT_EQ(got[0].data.size() % 2, 0U);
  EXPECT_EQ(got[0].data, digits.substr(0, got[0].data.size()));
  EXPECT_EQ(got[0].flags, 1);
  EXPECT_EQ(got[0].quality, 0);
}

// ---- Code 93's extended forms, from an encoder of our own ----

std::vector<int32_t> Gf53Codeword(const std::vector<int32_t>& message);

// C and K after the data, as the reader checks them.
void AppendChecks(std::vector<int32_t>& values, int modulus, int extra) {
  int64_t c = 0, k = 0;
  const size_t n = values.size();
  for (size_t i = 0; i < n; ++i) {
    c += values[n - 1 - i] * static_cast<int64_t>(i % 20 + 1);
    k += values[n - 1 - i] * static_cast<int64_t>((i + 1) % 15 + 1);
  }
  const auto cv = static_cast<int32_t>(c % modulus);
  values.push_back(cv);
  values.push_back(static_cast<int32_t>((k + cv + extra) % modulus));
}

// The element widths of a symbol: quiet zone, the low end, the values, the high end, its termination bar.
std::vector<double> Code93Bars(int low, const std::vector<int32_t>& values, int high) {
  std::vector<double> widths{12};  // light before the first bar
  const auto put = [&](int v) {
    for (const uint8_t w : code93::kPatterns[static_cast<size_t>(v)]) widths.push_back(w);
  };
  put(low);
  for (const int32_t v : values) put(v);
  put(high);
  widths.push_back(high == code93::kSecondStart ? 2 : 1);
  widths.push_back(12);
  // DrawBars starts with a bar: the leading light is the first element of a bar of width 0.
  widths.insert(widths.begin(), 0);
  return widths;
}

TEST_F(TrackedLinear, ReadsTheExtendedCode93FormsOfAnEncoderOfOurOwn) {
  Set(Id::Code93Enable, 1);
  const std::vector<int32_t> data{10, 11, 12, 3, 4};  // "ABC34"
  struct FormCase {
    int low, high;
    int modulus, extra;
    int32_t modifier;
  };
  for (const FormCase f : {FormCase{53, 54, 53, 0, '0'}, FormCase{54, 54, 53, 1, 'P'}}) {
    std::vector<int32_t> values = data;
    AppendChecks(values, f.modulus, f.extra);
    Image frame = Photograph(DrawBars(Code93Bars(f.low, values, f.high), 60), {.moduleSize = 3, .angle = 4});
    const auto got = Decode(frame);
    ASSERT_EQ(got.size(), 1U) << f.low << " " << f.high;
    EXPECT_EQ(got[0].code, kCode93Code);
    EXPECT_EQ(got[0].modifier, f.modifier);
    EXPECT_EQ(got[0].data, "ABC34");
  }
  // The error-correcting form, with two characters printed wrong: n + 1 = 14 values, h = 3 data values before the
  // marker and the length 6, then 3 more.
  const int n = 13, h = (n - 6) / 2;
  std::vector<int32_t> body(data.begin(), data.begin() + h);
  body.push_back(52);
  body.push_back(n - 7);
  const std::vector<int32_t> rest{data[3], data[4], 5};
  body.insert(body.end(), rest.begin(), rest.end());
  // Systematic: the body at positions 6.., the six check symbols below it.
  std::vector<int32_t> shifted(6, 0);
  shifted.insert(shifted.end(), body.begin(), body.end());
  const std::vector<int32_t> generator = Gf53Codeword({1});
  std::vector<int32_t> remainder = shifted;
  for (size_t i = remainder.size(); i-- > 6;) {
    const int32_t q = remainder[i];
    for (size_t j = 0; j < generator.size(); ++j) {
      remainder[i - 6 + j] = ((remainder[i - 6 + j] - q * generator[j]) % 53 + 53) % 53;
    }
  }
  std::vector<int32_t> word = shifted;
  for (size_t j = 0; j < 6; ++j) word[j] = (53 - remainder[j]) % 53;
  for (int k = 1; k <= 6; ++k) ASSERT_EQ(IntgGf53Eval(word, k, n), 0) << k;
  // Back to printing order: the first three, the body, the last three.
  std::vector<int32_t> printed{word[0], word[1], word[2]};
  printed.insert(printed.end(), word.begin() + 6, word.end());
  printed.insert(printed.end(), {word[3], word[4], word[5]});
  printed[4] = (printed[4] + 1) % 47;
  printed[9] = (printed[9] + 3) % 47;
  Image frame = Photograph(DrawBars(Code93Bars(54, printed, 53), 60), {.moduleSize = 3, .angle = 4});
  const auto got = Decode(frame);
  ASSERT_EQ(got.size(), 1U);
  EXPECT_EQ(got[0].modifier, '0');
  EXPECT_EQ(got[0].data, "ABC345");
}

// ---- Rules ----

TEST(TemplateVotes, AValueIsClearOfItsRunnerUpByTheMarginTable) {
  constexpr std::array<int, 21> kMargins{-3, -2, -1, 0, 1, 2, 2, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  for (int c = 0; c <= 20; ++c) EXPECT_EQ(IntgVoteMargin(c), kMargins[static_cast<size_t>(c)]) << c;
  EXPECT_LT(IntgVoteMargin(2), 0);  // a lone value of 2 votes is not enough
  EXPECT_LT(IntgVoteMargin(6), 3);  // 6 against 3 is not clear
  EXPECT_GE(IntgVoteMargin(8), 3);  // 8 against 3 is
}

// Three rows read from the start letter 10 through 5 to the stop letter 20 in a lattice of five columns. Row 2 reads
// 6 in the middle column, reached from row 1's cell above it, and goes on to the stop letter: its chain joins row 1's
// chain in the middle of the symbol and so leads back to the start too. It is marked, and the middle column, holding
// two values on marked chains, decides nothing.
TEST(TemplateVotes, AChainThatJoinsAnotherOneMidwayStillVotesAndCanRefuseTheColumn) {
  IntgDecodeContext ctx;
  const IntgTemplateMember member{.columns = 5, .stepFraction = 1.0f / 50};
  for (const bool conflict : {false, true}) {
    IntgTemplateState& s = IntgTemplateWork();
    IntgTemplatePrepare(s, ctx, member, true, 0);
    IntgTrackLattice& lattice = s.Lattice();
    const auto put = [&](int row, int col, int value, int fromRow, int fromCol) {
      IntgTrackCell& cell = lattice.At(row, col);
      cell = {.value = value, .state = kIntgCellDecoded};
      cell.fromRow = fromRow;
      cell.fromCol = fromCol;
    };
    for (int row = 0; row < kIntgTemplateRows; ++row) {
      for (int col = 0; col < member.columns; ++col) lattice.At(row, col).state = kIntgCellUnvisited;
    }
    put(0, 1, 10, -1, -1), put(0, 2, 5, 0, 1), put(0, 3, 20, 0, 2);
    put(1, 1, 10, 0, 1), put(1, 2, 5, 1, 1), put(1, 3, 20, 1, 2);
    if (conflict) put(2, 2, 6, 1, 2), put(2, 3, 20, 2, 2);
    for (int col = 1; col <= 3; ++col) s.columnCounts[static_cast<size_t>(col - 1)] = 3;
    s.startColumn = 1, s.startValue = 10;
    s.stopColumn = 3, s.stopValue = 20;
    EXPECT_EQ(IntgTemplateVoteColumns(s), !conflict) << conflict;
  }
}

TEST(ItfPair, WideThresholdsFollowTheInkSpread) {
  // Edges in 1/64 sample at 5 samples a module: pattern 1 in the bars (w n n n w), 0 in the spaces (n n w w n).
  const int32_t m = 320;
  const std::array<int, 10> widths{3, 1, 1, 1, 1, 3, 1, 3, 3, 1};
  std::array<int32_t, 11> edges{};
  for (size_t i = 0; i < widths.size(); ++i) edges[i + 1] = edges[i] + widths[i] * m;
  const auto th = IntgItfPairThresholds(edges);
  ASSERT_TRUE(th.has_value());
  EXPECT_EQ(th->bar, th->space);  // bars and spaces sum alike
  EXPECT_GT(640 * 3 * m, th->bar);
  EXPECT_LT(640 * m, th->bar);
  // Bars nine modules wider in all than the spaces: beyond any ink spread.
  std::array<int32_t, 11> smeared = edges;
  for (size_t i = 1; i < smeared.size(); ++i) smeared[i] += static_cast<int32_t>((i + 1) / 2) * 9 * m / 5;
  EXPECT_FALSE(IntgItfPairThresholds(smeared).has_value());
}

TEST(Code93Values, PairWidthsNameEveryValueAndTheChecksAreThoseOfTheStandard) {
  // 'A' is 211113: pairs 3, 2, 2, 2, 4.
  const std::array<int32_t, 5> a{3, 2, 2, 2, 4};
  EXPECT_EQ(IntgCode93ValueOfPairs(a), 10);
  const std::array<int32_t, 5> start{2, 2, 2, 5, 5};
  EXPECT_EQ(IntgCode93ValueOfPairs(start), 53);
  const std::array<int32_t, 5> tooWide{6, 2, 2, 2, 4};
  EXPECT_EQ(IntgCode93ValueOfPairs(tooWide), -1);
  // "TEST93" with its check characters C = '+' (41) and K = '6' (6).
  const std::vector<int32_t> test93{53, 29, 14, 28, 29, 9, 3, 41, 6};
  EXPECT_TRUE(IntgCode93CheckChars(test93, 47, 0));
  std::vector<int32_t> wrong = test93;
  wrong[2] = 15;
  EXPECT_FALSE(IntgCode93CheckChars(wrong, 47, 0));
}

TEST(Code93Text, ShiftPairsGiveFullAsciiAndAnUnpairedShiftFails) {
  struct TextCase {
    std::vector<int32_t> data;  // between the start and the two check characters
    bool ok;
    std::string text;
  };
  const TextCase cases[] = {
      {{10, 44, 21, 38}, true, "A\\ "},  // (%) L is a backslash
      {{46, 10, 43, 26}, true, "a\x11"},
      {{45, 10}, true, "!"},
      {{10, 44}, false, ""},  // a shift left at the end
      {{44, 3}, false, ""},   // a shift before a digit
  };
  for (const TextCase& c : cases) {
    IntgTemplateState& s = IntgTemplateWork();
    std::vector<int32_t> symbol{53};
    symbol.insert(symbol.end(), c.data.begin(), c.data.end());
    symbol.insert(symbol.end(), {0, 0, 53});
    IntgCode93Output out{s};
    ASSERT_EQ(IntgCode93TextStandard(symbol, out), c.ok) << c.text;
    if (!c.ok) continue;
    ASSERT_TRUE(out.Finish(false));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.Data()), static_cast<size_t>(s.textLength)), c.text);
  }
}

// The product of (x - 2^k) for k = 1..roots, lowest coefficient first.
std::vector<int32_t> Gf53Generator(int roots) {
  std::vector<int32_t> g{1};
  int32_t root = 1;
  for (int k = 1; k <= roots; ++k) {
    root = root * 2 % 53;
    std::vector<int32_t> next(g.size() + 1, 0);
    for (size_t i = 0; i < g.size(); ++i) {
      next[i + 1] = (next[i + 1] + g[i]) % 53;
      next[i] = ((next[i] - root * g[i]) % 53 + 53) % 53;
    }
    g = next;
  }
  return g;
}

// A word with roots 2^1 .. 2^6: the message times the generator.
std::vector<int32_t> Gf53Codeword(const std::vector<int32_t>& message) {
  const std::vector<int32_t> g = Gf53Generator(6);
  std::vector<int32_t> word(message.size() + g.size() - 1, 0);
  for (size_t i = 0; i < message.size(); ++i) {
    for (size_t j = 0; j < g.size(); ++j) word[i + j] = (word[i + j] + message[i] * g[j]) % 53;
  }
  return word;
}

TEST(Gf53, TwoErrorsOrFourErasuresAreRestoredAndThreeErrorsRefused) {
  const std::vector<int32_t> word = Gf53Codeword({5, 17, 0, 52, 33, 8, 1, 40, 22, 9, 14, 3, 27, 30});
  for (int k = 1; k <= 6; ++k) ASSERT_EQ(IntgGf53Eval(word, k, static_cast<int>(word.size()) - 1), 0);
  std::vector<int32_t> clean = word;
  EXPECT_EQ(IntgGf53RsDecode(clean), 0);

  std::vector<int32_t> twoErrors = word;
  twoErrors[3] = (twoErrors[3] + 7) % 53;
  twoErrors[15] = (twoErrors[15] + 40) % 53;
  EXPECT_EQ(IntgGf53RsDecode(twoErrors), 2);
  EXPECT_EQ(twoErrors, word);

  std::vector<int32_t> erased = word;
  for (const size_t j : {0U, 4U, 11U, 19U}) erased[j] = -1;
  int erasures = 0;
  EXPECT_EQ(IntgGf53RsDecode(erased, &erasures), 4);
  EXPECT_EQ(erasures, 4);
  EXPECT_EQ(erased, word);

  std::vector<int32_t> fiveErased = word;
  for (const size_t j : {0U, 1U, 2U, 3U, 4U}) fiveErased[j] = -1;
  EXPECT_EQ(IntgGf53RsDecode(fiveErased), -4);

  std::vector<int32_t> threeErrors = word;
  for (const size_t j : {1U, 8U, 16U}) threeErrors[j] = (threeErrors[j] + 11) % 53;
  EXPECT_LT(IntgGf53RsDecode(threeErrors), 0);
}

TEST(Gf53, AWordWhoseFirstFourSyndromesVanishStillMeetsTheLastTwo) {
  // c(2^1..2^4) = 0 but c(2^5) != 0: the generator of the first four roots alone.
  std::vector<int32_t> g = Gf53Generator(4);
  ASSERT_NE(IntgGf53Eval(g, 5, static_cast<int>(g.size()) - 1), 0);
  EXPECT_EQ(IntgGf53RsDecode(g), -3);
}

struct ExtendedCase {
  std::vector<int32_t> data;
  bool ok;
  std::string text;
  int flags;
};

std::string ExtendedText(const std::vector<int32_t>& data, bool& ok, int& flagValue) {
  IntgTemplateState& s = IntgTemplateWork();
  std::vector<int32_t> symbol{53};
  symbol.insert(symbol.end(), data.begin(), data.end());
  symbol.insert(symbol.end(), {0, 0, 54});
  IntgCode93Output out{s};
  IntgCode93Flags flags;
  ok = IntgCode93TextExtended(symbol, flags, out) && out.Finish(flags.wide);
  flagValue = flags.Value();
  return std::string(reinterpret_cast<const char*>(s.Data()), static_cast<size_t>(s.textLength));
}

TEST(Code93Text, ExtendedFormsLatchCompactAndEscape) {
  const ExtendedCase cases[] = {
      {{10, 11}, true, "AB", 0},
      {{44, 21}, true, "\\\\", 0},    // (%) L: the backslash is written twice
      {{51, 10}, true, "A", 16},      // FNC1 first
      {{10, 51, 11}, true, "AB", 8},  // FNC1 second
      {{10, 11, 12, 51, 13},
       true,
       "ABC\x1D"
       "D",
       0},                                                  // elsewhere a group separator
      {{47, 5, 10}, true, "A", 0},                          // a one-value escape leaves no trace
      {{47, 44, 2, 10}, true, "\\000046A", 2},              // a longer one is written out
      {{48, 0, 0, 7, 1, 2, 48, 10}, true, "00007050A", 0},  // numeric: three values are five digits, two are three
      {{48, 1, 48}, false, "", 0},                          // a numeric stretch needs three values
      {{44}, false, "", 0},                                 // a shift held at the end
  };
  for (const ExtendedCase& c : cases) {
    bool ok = false;
    int flags = 0;
    const std::string text = ExtendedText(c.data, ok, flags);
    ASSERT_EQ(ok, c.ok) << c.text;
    if (!ok) continue;
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(flags, c.flags) << c.text;
  }
}

}  // namespace
}  // namespace kestro
