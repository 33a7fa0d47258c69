/*
 * Draws retail barcodes with Zint, photographs them into simulated frames and checks which text
 * the decoder delivers under given menu settings. Several tests go through ExpectBothWays, which
 * uses a fresh rig for each of two opposite angles and compares letter, identifier and data as one
 * string; an empty expected string there means that nothing may be read. Tests about waiting for a
 * further part keep one rig over several calls, because the state it carries between frames is
 * what they examine. One test skips pictures and hands edge lists straight to the rig.
 */
#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/core/requests.h"
#include "decoders/corvexa/support.h"

namespace kestro {
namespace {

using enum MenuTag;

class UpcRig : public CvxRig {
 public:
  // The caller's settings go in last so that they override the defaults. In any other order the
  // loop would switch a {UpcASendCheck, 0} back on.
  explicit UpcRig(Settings settings = {})
      : CvxRig({{Security, 3}, {UpcAOn, 1}, {UpcE0On, 1}, {Ean13On, 1}, {Ean8On, 1}, {AddOnDelayMs, 20}}) {
    for (const MenuTag tag :
         {UpcASendCheck, UpcASendNumberSystem, UpcESendCheck, UpcESendNumberSystem, Ean13SendCheck, Ean8SendCheck}) {
      Set({{tag, 1}});
    }
    Set(settings);
  }

  // Letter, identifier and data.
  std::string Labelled(const Image& frame, int frames = 1) {
    const auto read = Read(frame, frames);
    return read ? read->letter + read->aim + read->data : "";
  }
};

void ExpectBothWays(ZintSymbol symbol, CvxRig::Settings settings, std::string_view expected) {
  // The second angle is the first plus half a turn, so the symbol is also met from its far end. A
  // new rig for each keeps one read from helping the other.
  for (const double angle : {8, 188}) {
    const Image frame = Photograph(Encode(symbol), {.moduleSize = 2.5, .angle = angle});
    EXPECT_EQ(UpcRig(settings).Labelled(frame), expected) << symbol.data << " at " << angle;
  }
}

void ExpectEan(std::string data, CvxRig::Settings settings, std::string_view expected) {
  ExpectBothWays({BARCODE_EANX, std::move(data)}, settings, expected);
}

TEST(CvxUpc, ReadsEan13WithEveryLeadingDigit) {
  // The first digit of an EAN-13 has no bars of its own; the parity pattern of the left half
  // carries it. These numbers start with 1 to 9, one for each such pattern, and a leading 0 is the
  // UPC-A case of the next test.
  for (const std::string number : {"1234567890128", "2781728172818", "3987654321095", "4006381333931", "5901234123457",
                                   "6291041500213", "7622210449283", "8711253001202", "9310779300005"}) {
    ExpectEan(number, {}, "d]E0" + number);
  }
}

TEST(CvxUpc, SendsWhatTheSettingsAskFor) {
  const ZintSymbol upcA{BARCODE_UPCA, "036000291452"};
  ExpectBothWays(upcA, {}, "c]E0036000291452");
  ExpectBothWays(upcA, {{UpcASendCheck, 0}, {UpcASendNumberSystem, 0}}, "c]E03600029145");
  // The number is padded to 14 digits behind the identifier 01: 036000291452 becomes
  // 00036000291452.
  ExpectBothWays(upcA, {{Gs1Emulation, 1}}, "c]C10100036000291452");
  // With UPC-A off and Coupon on, the same bars come out as 13 digits with a leading 0 and the
  // letter of EAN-13.
  ExpectBothWays(upcA, {{UpcAOn, 0}, {Coupon, 1}}, "d]E00036000291452");
  ExpectEan("400638133393", {{UpcAOn, 0}}, "");
  ExpectEan("400638133393", {{Ean13On, 0}}, "");
  // The closing check digit 1 is expected although Ean13SendCheck is 0.
  ExpectEan("400638133393", {{Gs1Emulation, 3}, {Ean13SendCheck, 0}}, "d]C14006381333931");
  ExpectEan("9638507", {}, "D]E496385074");
  ExpectEan("9638507", {{Gs1Emulation, 2}}, "D]e00100000096385074");

  ExpectBothWays({BARCODE_UPCE, "0425261"}, {}, "E]E004252614");
  // The last of the six digits selects the expansion: 425261 ends in 1, which gives 42 1 0000 526.
  // The check digit 4 is the same in both forms.
  ExpectBothWays({BARCODE_UPCE, "0425261"}, {{UpcEExpand, 1}}, "E]E0042100005264");
  ExpectBothWays({BARCODE_UPCE, "1425261"}, {}, "");
  // Number system 1 goes out as its eight printed digits even with UpcEExpand on.
  ExpectBothWays({BARCODE_UPCE, "1425261"}, {{UpcE1On, 1}, {UpcEExpand, 1}}, "E]X014252611");
}

TEST(CvxUpc, AppendsAddOnsThatAreAllowed) {
  ExpectEan("400638133393+12", {{Ean13AddOn2, 1}, {Ean13AddOnSeparator, 1}}, "d]E34006381333931 12");
  ExpectEan("400638133393+52495", {{Ean13AddOn5, 1}, {Ean13AddOnSeparator, 0}}, "d]E3400638133393152495");
  // An add-on of a length that is not enabled does not spoil the main number, which then keeps ]E0
  // instead of ]E3. Once an add-on is required, a wrong length or a missing one suppresses the
  // whole read.
  ExpectEan("400638133393+52495", {{Ean13AddOn2, 1}}, "d]E04006381333931");
  ExpectEan("400638133393+52495", {{Ean13AddOn2, 1}, {Ean13AddOnRequired, 1}}, "");
  ExpectEan("400638133393", {{Ean13AddOn5, 1}, {Ean13AddOnRequired, 1}}, "");
  ExpectEan("9638507+07", {{Ean8AddOn2, 1}, {Ean8AddOnSeparator, 0}}, "D]E39638507407");
  ExpectBothWays({BARCODE_UPCE, "0425261+90000"}, {{UpcEAddOn5, 1}, {UpcEAddOnSeparator, 0}}, "E]E30425261490000");
}

TEST(CvxUpc, WaitsForAnAddOnThatMayBeThere) {
  UpcRig rig({{Ean13AddOn5, 1}});
  const Image alone = Photograph(Encode({BARCODE_EANX, "400638133393"}));
  // Two frames without an add-on are not enough, as one might still turn up. The next call
  // continues on the same rig, and its single frame releases the number.
  EXPECT_EQ(rig.Labelled(alone, 2), "");
  EXPECT_EQ(rig.Labelled(alone), "d]E04006381333931");

  // The symbol sits far to the right, so its add-on is not readable in full. The number is held
  // back for as long as a five-digit add-on is enabled, and the same picture reads at once when it
  // is not.
  const Image cutOff = Photograph(Encode({BARCODE_EANX, "400638133393+52495"}), {.centre = {534, 240}});
  rig.Set({{AimWindow, 0}, {MaxRounds, 0}});
  EXPECT_EQ(rig.Labelled(cutOff, 4), "");
  rig.Set({{Ean13AddOn5, 0}});
  EXPECT_EQ(rig.Labelled(cutOff), "d]E04006381333931");
}

TEST(CvxUpc, TurnsBooklandIntoIsbn) {
  const CvxRig::Settings isbn{{Isbn, 1}, {Ean13AddOn2, 1}, {Ean13AddOn5, 1}, {Ean13AddOnSeparator, 0}};
  // The 978 and the EAN check digit are dropped and a modulo 11 digit is computed: 080442957
  // weighted 10 down to 2 sums to 199, and 10 more reaches 209 = 19 * 11, written X.
  ExpectEan("978080442957", {{Isbn, 1}}, "d]X0080442957X");
  ExpectEan("978030640615", {{Isbn, 1}, {Ean13SendCheck, 0}}, "d]X00306406152");
  // The leading 5 of the add-on is replaced by 0, so 52495 is appended as 02495. The add-ons 90000
  // and 59999 and the two-digit one below are left out altogether.
  ExpectEan("978030640615+52495", isbn, "d]X0030640615202495");
  ExpectEan("978030640615+90000", isbn, "d]X00306406152");
  ExpectEan("978030640615+59999", isbn, "d]X00306406152");
  ExpectEan("978030640615+12", isbn, "d]X00306406152");
}

TEST(CvxUpc, AllowsForInkSpread) {
  const std::vector<bool> modules = EncodeModules({BARCODE_EANX, "278172817281"}).front();
  for (const double growth : {-0.4, 0.5}) {
    std::vector<double> widths;
    for (size_t at = 0; at < modules.size(); ++at) {
      // A run starts at plus or minus the growth and gains one for each module. At 0.5 a single
      // bar is 1.5 wide and a single space 0.5, so a bar and its neighbouring space still add up
      // to the same width.
      if (at == 0 || modules[at] != modules[at - 1]) widths.push_back(modules[at] ? growth : -growth);
      ++widths.back();
    }
    EXPECT_EQ(UpcRig().Text(Photograph(DrawBars(widths), {.moduleSize = 4})), "2781728172818") << growth;
  }
}

// Stripes whose widths happen to read as digits with a valid check digit are no symbol unless the guards are there.
TEST(CvxUpc, ReadsEan8OnlyBetweenItsGuards) {
  const std::vector<bool> modules = EncodeModules({BARCODE_EANX, "9638507"}).front();
  std::vector<double> widths;
  for (size_t at = 0; at < modules.size(); ++at) {
    if (at == 0 || modules[at] != modules[at - 1]) widths.push_back(0);
    ++widths.back();
  }
  ASSERT_EQ(widths.size(), 43U);
  // Three guard elements and four digits of four elements come before it, 3 + 16 = 19; the total
  // is 19 + 5 + 19 = 43. Widening its two spaces makes the guard 5 + 4 = 9 modules wide, against 7
  // for a digit.
  constexpr size_t kCentreGuard = 19;  // its first space
  const struct {
    const char* name;
    std::vector<size_t> widened;  // by two modules each
    const char* expected;
  } cases[] = {
      {"as printed", {}, "96385074"},
      {"a start guard bar three modules wide", {0}, "(no read)"},
      {"an end guard bar three modules wide", {42}, "(no read)"},
      {"a centre guard wider than a digit", {kCentreGuard, kCentreGuard + 2}, "(no read)"},
  };
  for (const auto& c : cases) {
    std::vector<double> changed = widths;
    for (const size_t element : c.widened) changed[element] += 2;
    EXPECT_EQ(UpcRig().Text(Photograph(DrawBars(changed), {.moduleSize = 3})), c.expected) << c.name;
  }
}

TEST(CvxUpc, JoinsHalvesFromDifferentLines) {
  const std::vector<bool> modules = EncodeModules({BARCODE_UPCA, "03600029145"}).front();
  const auto lineSpoiltAt = [&](int entry) {
    EdgeList line{{0, 400}};
    for (size_t at = 1; at <= modules.size(); ++at) {
      if (at == modules.size() || modules[at] != modules[at - 1]) line.Add(400 + 32 * static_cast<int>(at));
    }
    line.Add(line.Length() + 400);
    // Moving an edge to just before its successor ruins one digit but keeps the list in rising
    // order. Entry 6 lies inside the first left digit, entry 43 inside the third right one.
    line.positions[entry] = line[entry + 1] - 1;
    return line;
  };
  CvxRig rig({{Security, 3}, {UpcAOn, 1}, {UpcASendCheck, 1}, {UpcASendNumberSystem, 1}}, kFrameWidth, 1);
  const EdgeList leftSpoilt = lineSpoiltAt(6);
  const EdgeList rightSpoilt = lineSpoiltAt(43);
  // Repeating a line with the same ruined half must not produce a read, however well the other
  // half agrees. Only after that do lines with the opposite half intact alternate with it.
  for (int line = 0; line < 4; ++line) EXPECT_FALSE(rig.Request(leftSpoilt));
  std::optional<CvxRead> read;
  for (int line = 0; line < 8 && !read; ++line) read = rig.Request(line % 2 == 0 ? rightSpoilt : leftSpoilt);
  EXPECT_EQ(read.value_or(CvxRead{}).data, "036000291452");
}

class CvxCoupon : public testing::Test {
 protected:
  Image Label(bool withExtension, double angle = 0) const {
    Image frame = BlankFrame();
    // Turning the label by 180 degrees also swaps the places of its symbols: the UPC moves from x
    // = 250 to 390 and the extension from 470 to 170. The extension thus stays behind the UPC in
    // reading direction.
    const int side = angle == 0 ? 1 : -1;
    Paint(frame, upc, {.moduleSize = 2, .angle = angle, .centre = {320 - 70 * side, 240}});
    if (withExtension) Paint(frame, extension, {.moduleSize = 2, .angle = angle, .centre = {320 + 150 * side, 240}});
    Develop(frame, {});
    return frame;
  }

  const Artwork upc = Encode({BARCODE_UPCA, "51234567890"});
  const Artwork extension =
      Encode({.symbology = BARCODE_GS1_128, .data = "[8100]712345", .inputMode = GS1_MODE | GS1NOCHECK_MODE});
  UpcRig rig{{{Coupon, 1}, {Gs1Code128On, 1}, {Code128SendFunctions, 0}, {AimWindow, 0}, {ConcatenationMs, 100}}};
};

TEST_F(CvxCoupon, DeliversBothSymbolsTogether) {
  for (const double angle : {0, 180}) EXPECT_EQ(rig.Text(Label(true, angle), 3), "5123456789008100712345") << angle;
}

TEST_F(CvxCoupon, DeliversALoneUpcLateOrNotAtAll) {
  // The calls share one rig. Four frames are too few for the UPC to be given up as lone, and a
  // further twelve are enough; with Coupon at 2 even sixteen bring nothing.
  EXPECT_EQ(rig.Text(Label(false), 4), "(no read)");
  EXPECT_EQ(rig.Text(Label(false), 12), "512345678900");
  rig.Set({{Coupon, 2}});
  EXPECT_EQ(rig.Text(Label(false), 16), "(no read)");
}

}  // namespace
}  // namespace kestro
