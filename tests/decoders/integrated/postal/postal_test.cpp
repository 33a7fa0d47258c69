// The postal codes through the engine's instance interface, on frames of the independent encoder's symbols, and the
// pieces of the postal decoders that a frame hides.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/linear/engine_reads.h"
#include "decoders/integrated/postal/postal_decoders.h"
#include "decoders/integrated/postal/trellis.h"
#include "sim/picture.h"

namespace kestro {
namespace {

using testing_linear::EngineReads;

// Selections of the postal property, one bit per symbology.
constexpr int32_t kPostnet = 0x2000;
constexpr int32_t kPlanet = 0x80;
constexpr int32_t kJapanPost = 0x20000;
constexpr int32_t kAustraliaPost = 8;
constexpr int32_t kRm4scc = 0x200000;
constexpr int32_t kKix = 0x200001;
constexpr int32_t kIntelligentMail = static_cast<int32_t>(0x80000000U);
constexpr int32_t kMailmark = 0x80000;

// A four-state symbol as zint draws it: one letter a bar, F full, A ascender, D descender, T tracker.
std::string Bars(int symbology, const std::string& data) {
  const ModuleRows rows = EncodeModules({.symbology = symbology, .data = data});
  const auto& top = rows.front();
  const auto& bottom = rows.back();
  std::string bars;
  for (size_t x = 0; x < top.size(); x += 2) bars += top[x] ? (bottom[x] ? 'F' : 'A') : (bottom[x] ? 'D' : 'T');
  return bars;
}

class Postal : public EngineReads {
 protected:
  std::vector<testing_linear::Read> Read(int32_t selection, const Artwork& artwork, double angle, double pitch = 5) {
    Set(Id::PostalSelection, selection);
    Image frame = Photograph(artwork, {.moduleSize = pitch / 2, .angle = angle});
    return Decode(frame);
  }
  void ExpectRead(int32_t selection, const Artwork& artwork, const std::string& text, int32_t modifier) {
    for (const double angle : {0.0, 30.0, 90.0, 180.0}) {
      const auto got = Read(selection, artwork, angle);
      ASSERT_EQ(got.size(), 1U) << text << " at " << angle << " degrees";
      EXPECT_EQ(got[0].data, text) << angle;
      EXPECT_EQ(got[0].modifier, modifier) << angle;
    }
  }
};

TEST_F(Postal, ReadsEachCodeWithItsCheckAtAnyTurn) {
  struct Case {
    int symbology;
    std::string data;
    int32_t selection;
    std::string text;
    int32_t modifier;
  };
  const std::vector<Case> cases{
      {BARCODE_POSTNET, "12345", kPostnet, "123455", '0'},
      {BARCODE_POSTNET, "123456789", kPostnet, "1234567895", '0'},
      {BARCODE_POSTNET, "12345678901", kPostnet | kPlanet, "123456789014", '0'},
      {BARCODE_PLANET, "40123456789", kPlanet, "401234567891", '3'},
      {BARCODE_RM4SCC, "LU178XE2B", kRm4scc, "LU178XE2B", '4'},
      {BARCODE_JAPANPOST, "15400233-16-4-205", kJapanPost, "15400233-16-4-205", '1'},
      {BARCODE_JAPANPOST, "1540023ABC-7", kJapanPost, "1540023ABC-7", '1'},
      {BARCODE_USPS_IMAIL, "01234567094987654321-01234567891", kIntelligentMail, "0123456709498765432101234567891",
       '8'},
      {BARCODE_USPS_IMAIL, "01234567094987654321", kIntelligentMail, "01234567094987654321", '8'},
      {BARCODE_USPS_IMAIL, "41234567094987654321-01234", kIntelligentMail, "4123456709498765432101234", '8'},
      {BARCODE_USPS_IMAIL, "01234567094987654321-012345678", kIntelligentMail, "01234567094987654321012345678", '8'},
  };
  for (const Case& c : cases) {
    const Artwork artwork = Encode({.symbology = c.symbology, .data = c.data, .outputOptions = COMPLIANT_HEIGHT});
    ExpectRead(c.selection, artwork, c.text, c.modifier);
  }
}

// As a screen or a file shows them: black on white, no blur, whole pixels a module, at the four right angles.
TEST_F(Postal, ReadsSharpCodesAtEveryRightAngle) {
  struct Case {
    int symbology;
    std::string data;
    int32_t selection;
    std::string text;
    std::vector<int> scales;  // frame pixels for each pixel of the encoder's picture, as far as the frame holds it
  };
  const std::vector<Case> cases{
      {BARCODE_USPS_IMAIL,
       "01234567094987654321-01234567891",
       kIntelligentMail,
       "0123456709498765432101234567891",
       {1}},
      {BARCODE_POSTNET, "123456789", kPostnet, "1234567895", {1, 2}},
      {BARCODE_RM4SCC, "LU178XE2B", kRm4scc, "LU178XE2B", {1, 2}},
  };
  for (const Case& c : cases) {
    Set(Id::PostalSelection, c.selection);
    // The encoder's picture, two pixels a module with its bars' heights, each of its pixels a square of the frame.
    const Artwork artwork = Encode({.symbology = c.symbology, .data = c.data, .outputOptions = COMPLIANT_HEIGHT});
    const Image& picture = artwork.image;
    ModuleRows rows(size_t(picture.Height()), std::vector<bool>(size_t(picture.Width())));
    for (int y = 0; y < picture.Height(); ++y)
      for (int x = 0; x < picture.Width(); ++x) rows[size_t(y)][size_t(x)] = picture.At(x, y) < 128;
    for (const int pixelsPerPicturePixel : c.scales) {
      const int moduleSize = 2 * pixelsPerPicturePixel;
      for (int turns = 0; turns < 4; ++turns) {
        Image frame = SharpFrame(rows, {.moduleSize = pixelsPerPicturePixel, .quarterTurns = turns});
        const auto got = Decode(frame);
        const std::string what =
            c.data + ", " + std::to_string(moduleSize) + " px, " + std::to_string(turns) + " turns";
        if (got.size() != 1) {
          ADD_FAILURE() << what << ": " << got.size() << " reads";
          continue;
        }
        EXPECT_EQ(got[0].data, c.text) << what;
      }
    }
  }
}

// Held close, the bars stand two to three times their usual pitch apart: the finder's coarser probe pitches must find
// the code, and the measurement must keep its strip on the frame when the code nearly fills it.
TEST_F(Postal, ReadsCodesHeldClose) {
  struct Case {
    int symbology;
    std::string data;
    int32_t selection;
    std::string text;
    double pitch;  // pixels from bar to bar
  };
  const std::vector<Case> cases{
      {BARCODE_POSTNET, "12345", kPostnet, "123455", 11.5},
      {BARCODE_RM4SCC, "BD02GG5D", kRm4scc, "BD02GG5D", 12},
      {BARCODE_KIX, "1996HD49", kKix, "1996HD49", 12},
      {BARCODE_AUSPOST, "39987520", kAustraliaPost, "11,39987520", 9.5},
  };
  for (const Case& c : cases) {
    const Artwork artwork = Encode({.symbology = c.symbology, .data = c.data, .outputOptions = COMPLIANT_HEIGHT});
    for (const double angle : {0.0, 40.0, 180.0}) {
      const auto got = Read(c.selection, artwork, angle, c.pitch);
      if (got.empty()) {
        ADD_FAILURE() << c.data << " not read at " << angle << " degrees";
        continue;
      }
      EXPECT_TRUE(got[0].data.starts_with(c.text)) << got[0].data << " at " << angle;
    }
  }
}

TEST_F(Postal, ReadsKixAsSampledAndTurnedWhenBothAreValid) {
  const Artwork artwork = Encode({.symbology = BARCODE_KIX, .data = "2500GG30250", .outputOptions = COMPLIANT_HEIGHT});
  const auto got = Read(kKix, artwork, 0);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0].data, "2500GG30250");
  EXPECT_EQ(got[0].modifier, '5');
  const auto turned = Read(kKix, artwork, 180);
  ASSERT_FALSE(turned.empty());
  EXPECT_EQ(turned[0].data, "2500GG30250");
}

TEST_F(Postal, ReadsAustraliaPostFieldsOrRawBars) {
  const Artwork artwork = Encode({.symbology = BARCODE_AUSPOST, .data = "39987520", .outputOptions = COMPLIANT_HEIGHT});
  auto got = Read(kAustraliaPost, artwork, 0);
  ASSERT_EQ(got.size(), 1U);
  EXPECT_TRUE(got[0].data.starts_with("11,39987520")) << got[0].data;
  EXPECT_EQ(got[0].modifier, '2');

  Set(Id::AustraliaPostEnable, 1);  // every bar as a digit
  std::string raw;
  for (const char bar : Bars(BARCODE_AUSPOST, "39987520")) raw += "0123"[std::string_view("FADT").find(bar)];
  for (const double angle : {0.0, 180.0}) {
    got = Read(kAustraliaPost, artwork, angle);
    ASSERT_EQ(got.size(), 1U) << angle;
    EXPECT_EQ(got[0].data, raw) << angle;
  }
}

// A symbol drawn from its bars, so that a bar can be changed.
Artwork Drawn(const std::string& bars) {
  return Encode({.symbology = BARCODE_DAFT, .data = bars, .outputOptions = COMPLIANT_HEIGHT});
}

TEST_F(Postal, RefusesACheckCharacterThatDoesNotMatch) {
  std::string bars = Bars(BARCODE_RM4SCC, "LU178XE2B");
  ASSERT_EQ(Read(kRm4scc, Drawn(bars), 0).size(), 1U);
  // The check character's four bars, before the stop bar, become those of another character.
  const std::string other = Bars(BARCODE_RM4SCC, "LU178XE2C");
  bars.replace(bars.size() - 5, 4,
               other.substr(other.size() - 5, 4) == bars.substr(bars.size() - 5, 4)
                   ? std::string("FFAA")
                   : other.substr(other.size() - 5, 4));
  EXPECT_TRUE(Read(kRm4scc, Drawn(bars), 0).empty());
}

TEST_F(Postal, ReadsIntelligentMailWithAnExtenderLost) {
  const std::string data = "01234567094987654321-01234567891";
  std::string bars = Bars(BARCODE_USPS_IMAIL, data);
  const size_t full = bars.find('F', 20);
  ASSERT_NE(full, std::string::npos);
  bars[full] = 'D';  // its ascender gone
  for (const double angle : {0.0, 180.0}) {
    const auto got = Read(kIntelligentMail, Drawn(bars), angle);
    ASSERT_EQ(got.size(), 1U) << angle;
    EXPECT_EQ(got[0].data, "0123456709498765432101234567891");
  }
}

TEST_F(Postal, ReadsMailmarkBarcodesCAndL) {
  struct Case {
    std::string data;
    std::string text;
    int32_t modifier;
  };
  for (const Case& c : std::vector<Case>{{"21B2254800659JW5O9QA6Y", "21B2254800659JW5O9QA6Y", 'E'},
                                         {"11210012341234567AB19XY1A", "11210012341234567AB19XY1A ", 'F'},
                                         {"4103842241656XY11", "4103842241656XY11     ", 'E'}}) {
    const Artwork artwork = Encode({.symbology = BARCODE_MAILMARK, .data = c.data, .outputOptions = COMPLIANT_HEIGHT});
    for (const double angle : {0.0, 180.0}) {
      const auto got = Read(kMailmark, artwork, angle, 6);
      ASSERT_EQ(got.size(), 1U) << c.data << " at " << angle;
      EXPECT_EQ(got[0].data, c.text) << angle;
      EXPECT_EQ(got[0].modifier, c.modifier);
    }
  }
}

TEST(PostalTrellis, FindsTheBestStringMeetingTheCheck) {
  IntgCyclicTrellis t;
  t.modulus = 10;
  t.length = 1;
  for (int v = 0; v < 10; ++v) t.score[0][static_cast<size_t>(v)] = v;
  IntgTrellisBestPath(t);
  IntgTrellisReadPath(t);
  EXPECT_EQ(t.values[0], 0);  // a single character must be 0 itself
  EXPECT_EQ(t.BestAny(), 9);
  EXPECT_EQ(t.BestChecked(), 0);

  // Two characters preferring 3 and 5: 3 + 5 is no multiple of 10, so the best checked string gives one up.
  t.length = 2;
  for (int p = 0; p < 2; ++p) {
    for (int v = 0; v < 10; ++v)
      t.score[static_cast<size_t>(p)][static_cast<size_t>(v)] = -10 * std::abs(v - (p == 0 ? 3 : 5));
  }
  IntgTrellisBestPath(t);
  IntgTrellisReadPath(t);
  EXPECT_EQ(t.BestAny(), 0);
  EXPECT_EQ(t.BestChecked(), -20);  // 3 + 7 or 5 + 5: the tie keeps the smaller running sum first
  EXPECT_EQ((t.values[0] + t.values[1]) % 10, 0);
  EXPECT_EQ(t.SecondChecked(), -20);
}

TEST(PostalKix, TellsPostcodesAndFixedTextsFromOtherText) {
  struct Case {
    const char* text;
    int form;
  };
  for (const Case& c : std::vector<Case>{{"2500GG30250", 1},
                                         {"1234AB", 1},
                                         {"XB1234AB", 1},
                                         {"1234AB12X3", 1},
                                         {"1234AB123456", 1},
                                         {"1234AB12345X1234567", 0},
                                         {"RETOURSTICKER", 2},
                                         {"XAAAAI", 2},
                                         {"12A4AB", 0},
                                         {"1234A", 0}}) {
    EXPECT_EQ(IntgValidateKix(c.text), c.form) << c.text;
  }
}

// A four-state code on a measured bar list, with this many blank bars before and after it; "w" in the bars is a
// tracker bar too faint to count. The first and last bar of a list are the measurement's own, never read. The margins
// are those of clear bars: an extender well beyond its threshold, a faint bar a little short of both.
std::vector<std::string> ReadBars(void (*decoder)(IntgPostalContext&), const std::string& letters, int blankBefore,
                                  int blankAfter) {
  constexpr int32_t kClear = 100, kFaint = 10;
  static std::vector<std::string> texts;
  texts.clear();
  IntgEngineSettings().SetEngineDefaults();
  IntgDecodeParams& host = IntgGlobal().currentRequest;
  host.onResult = [](const IntgResult& r) { texts.emplace_back(reinterpret_cast<const char*>(r.data), r.length); };
  host.mayContinue = [] { return 1; };
  IntgDecodeContext decode;
  auto ctx = std::make_unique<IntgPostalContext>();
  ctx->owner = &decode;
  IntgPostalBars& bars = ctx->bars;
  const auto add = [&](char letter) {
    const bool weak = letter == 'w';
    const auto i = static_cast<size_t>(bars.count++);
    bars.state[i] = weak ? kIntgBarTracker : static_cast<int32_t>(std::string_view("FADT").find(letter));
    bars.weakClass[i] = weak ? 1 : 0;
    bars.topMargin[i] = weak ? kFaint : letter == 'F' || letter == 'A' ? -kClear : kClear;
    bars.bottomMargin[i] = weak ? kFaint : letter == 'F' || letter == 'D' ? -kClear : kClear;
  };
  for (const char c : std::string(static_cast<size_t>(blankBefore), 'w') + letters +
                          std::string(static_cast<size_t>(blankAfter), 'w')) {
    add(c);
  }
  decoder(*ctx);
  return texts;
}

std::vector<std::string> ReadKixBars(const std::string& letters, int blankBefore, int blankAfter) {
  return ReadBars(IntgDecodeKix, letters, blankBefore, blankAfter);
}

// Without a check character, a KIX code read short is a wrong read: the blank beside it must have been seen.
TEST(PostalKix, ReadsOnlyBetweenBlanksItSaw) {
  const std::string bars = Bars(BARCODE_KIX, "1923AD71");
  EXPECT_EQ(ReadKixBars(bars, 2, 2), std::vector<std::string>{"1923AD71"});
  // "1923AD712" cut off by the end of the strip after its eighth character.
  EXPECT_TRUE(ReadKixBars(bars, 1, 3).empty());
  EXPECT_TRUE(ReadKixBars(bars, 3, 1).empty());

  // Its ninth character opens with a tracker bar, measured too faint to count.
  std::string longer = Bars(BARCODE_KIX, "1923AD712");
  ASSERT_EQ(longer[bars.size()], 'T');
  longer[bars.size()] = 'w';
  EXPECT_EQ(ReadKixBars(longer, 2, 2), std::vector<std::string>{"1923AD712"});
}

// A POSTNET symbol on a measured bar list, read as sampled: tall bars reach the ascender zone. Each data bar has its
// state (tall or short), the margin by which it clears the ascender threshold (negative: it reaches it), whether it
// was too faint to class, and whether its tracker level was lighter than the ascender zone's gaps.
struct PostnetBar {
  bool tall;
  int32_t margin;
  bool weak = false;
  bool light = false;
};

// closingFrameSeen false: the closing frame bar is as faint and light as the quiet zone beyond it.
std::vector<std::string> ReadPostnetBars(const std::vector<PostnetBar>& data, bool closingFrameSeen = true) {
  constexpr int32_t kClear = 100;
  constexpr int kQuiet = 4;
  static std::vector<std::string> texts;
  texts.clear();
  IntgEngineSettings().SetEngineDefaults();
  IntgDecodeParams& host = IntgGlobal().currentRequest;
  host.onResult = [](const IntgResult& r) { texts.emplace_back(reinterpret_cast<const char*>(r.data), r.length); };
  host.mayContinue = [] { return 1; };
  IntgDecodeContext decode;
  auto ctx = std::make_unique<IntgPostalContext>();
  ctx->owner = &decode;
  ctx->type = static_cast<uint32_t>(IntgPostalType::Postnet);
  IntgPostalBars& bars = ctx->bars;
  const auto add = [&](bool present, const PostnetBar& b) {
    const auto i = static_cast<size_t>(bars.count++);
    bars.position[i] = 10 * static_cast<int32_t>(i);
    bars.state[i] = present && b.tall ? kIntgBarAscender : kIntgBarTracker;
    bars.topMargin[i] = b.margin;
    bars.bottomMargin[i] = kClear;
    bars.weakClass[i] = present ? (b.weak ? 1 : 0) : 3;      // the quiet zone is faint in both zones
    bars.postnetClass[i] = present ? (b.light ? 1 : 0) : 3;  // no bar: light in both zones
  };
  const PostnetBar frame{true, -kClear};
  for (int i = 0; i < kQuiet; ++i) add(false, {false, kClear});
  add(true, frame);
  for (const PostnetBar& b : data) add(true, b);
  add(closingFrameSeen, frame);
  for (int i = 0; i < kQuiet; ++i) add(false, {false, kClear});
  IntgDecodePostnet(*ctx);
  return texts;
}

// The digit patterns of a string, each bar clearing its threshold by 100.
std::vector<PostnetBar> PostnetDigitBars(const std::string& digits) {
  constexpr std::array<std::string_view, 10> kDigits{"TTSSS", "SSSTT", "SSTST", "SSTTS", "STSST",
                                                     "STSTS", "STTSS", "TSSST", "TSSTS", "TSTSS"};
  std::vector<PostnetBar> out;
  for (const char d : digits) {
    for (const char b : kDigits[static_cast<size_t>(d - '0')]) out.push_back({b == 'T', b == 'T' ? -100 : 100});
  }
  return out;
}

// A symbol whose closing frame bar is lost reads only when every data bar agrees with its digit: the lost bar, faint,
// counts as a disagreeing one, and a disagreeing data bar beside it is what a symbol shifted by one bar shows.
TEST(PostalPostnet, ReadsASymbolWhoseFrameBarIsLostOnlyWhenItsDataBarsAgree) {
  std::vector<PostnetBar> printed = PostnetDigitBars("725906008247");
  EXPECT_EQ(ReadPostnetBars(printed, false), std::vector<std::string>{"725906008247"});
  printed[5] = {true, 40};  // a short bar seen reaching the ascender zone, its digit still the likelier
  EXPECT_EQ(ReadPostnetBars(printed), std::vector<std::string>{"725906008247"});
  EXPECT_TRUE(ReadPostnetBars(printed, false).empty());
}

// The digit sum's check lets two digits change together: "725906008247" read as "725906008157". The bars of the
// tenth digit (2, "SSTST") are faint where they would make it a 1 ("SSSTT"), and the eleventh digit's bars are a 5
// where the 4 was printed. Two bars then disagree with the string read, and three are faint: a symbol of any length
// whose bars disagree twice or more with the string it reads must have no faint bar.
TEST(PostalPostnet, ReadsNoTwelveDigitsWhoseDisagreeingBarsAreFaint) {
  std::vector<PostnetBar> printed = PostnetDigitBars("725906008247");
  EXPECT_EQ(ReadPostnetBars(printed), std::vector<std::string>{"725906008247"});

  std::vector<PostnetBar> misleading = printed;
  const size_t tenth = 9 * 5, eleventh = 10 * 5;
  misleading[tenth + 2] = {true, 40, true};    // printed tall, faint: a 1 would have it short
  misleading[tenth + 3] = {false, -40, true};  // printed short, faint: a 1 would have it tall
  const std::vector<PostnetBar> five = PostnetDigitBars("5");
  std::copy(five.begin(), five.end(), misleading.begin() + static_cast<std::ptrdiff_t>(eleventh));
  misleading[eleventh].weak = true;
  misleading[eleventh].margin = 40;
  EXPECT_TRUE(ReadPostnetBars(misleading).empty());
}

// With the first bar of its second digit lost, "824541348326" ends in the ten digits "4541348326", whose sum checks
// since 8 + 2 is ten; their frame would be the second digit's closing tall bar. The short bar before it, faint, is
// lighter than the ascender zone's gaps, as the quiet zone is, but not than the descender zone's.
TEST(PostalPostnet, ReadsNoTailFramedByADataBarAfterAFaintBar) {
  std::vector<PostnetBar> printed = PostnetDigitBars("824541348326");
  EXPECT_EQ(ReadPostnetBars(printed), std::vector<std::string>{"824541348326"});
  constexpr size_t kSecondDigit = 5;
  printed.erase(printed.begin() + kSecondDigit);
  ASSERT_FALSE(printed[kSecondDigit + 2].tall);
  printed[kSecondDigit + 2] = {false, 100, true, true};
  EXPECT_TRUE(ReadPostnetBars(printed).empty());
}

// Photographed tilted, the symbol's far end loses a bar to the measurement: the digits after it shift by a bar, and
// the tenth and eleventh digits change together so that the sum still checks. One bar disagrees with the string, and
// three bars are faint.
TEST_F(Postal, ReadsNoPostnetWhoseDigitsShiftedOnATiltedPhotograph) {
  Set(Id::PostalSelection, kPostnet);
  Image frame = LoadPicture(KESTRO_PICTURES "/postnet-tilted-54038817687.png");
  for (const auto& read : Decode(frame)) EXPECT_EQ(read.data, "540388176873");
}

// Photographed tilted, the symbol loses its seventh bar, and the faint short bars around there pass beside the ascender
// zone's gaps for a quiet zone: the last ten digits, framed by the second digit's closing tall bar, check on their own
// since the two digits before them sum to ten. The tracker zone at those bars is darker than the descender zone's gaps;
// a quiet zone is lighter than both.
TEST_F(Postal, ReadsNoPostnetTailFramedByADataBar) {
  Set(Id::PostalSelection, kPostnet);
  Image frame = LoadPicture(KESTRO_PICTURES "/postnet-tilted-82454134832.png");
  for (const auto& read : Decode(frame)) EXPECT_EQ(read.data, "824541348326");
}

// The check character of RM4SCC fills in one character that the bars do not show: a code whose start bar and first
// character were lost in the quiet zone (too faint to count) would read short, with a made-up character.
TEST(PostalRm4scc, ReadsNoCodeWhoseStartWasLost) {
  const std::string bars = Bars(BARCODE_RM4SCC, "DL76BG5F");
  EXPECT_EQ(ReadBars(IntgDecodeRm4scc, bars, 8, 1), std::vector<std::string>{"DL76BG5F"});
  for (const int lost : {1, 5, 8}) {
    const std::string faint = std::string(static_cast<size_t>(lost), 'w') + bars.substr(static_cast<size_t>(lost));
    EXPECT_TRUE(ReadBars(IntgDecodeRm4scc, faint, 8, 1).empty()) << lost << " bars lost";
  }
}

}  // namespace
}  // namespace kestro
