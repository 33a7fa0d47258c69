/*
 * Tests how a linear barcode and the 2D part printed beside it become one message, for GS1
 * composites and for TLC39. The frame tests draw both parts, scan lines through them on a
 * LinearBench and check the joined text and symbology id. A second route skips the image:
 * hand-made results go straight into QvoHeldPartUpdate, which holds the first part in the engine
 * until its partner arrives. That held part is state shared between calls, so the order of feeding
 * matters. Settings are bytes in a group named by a letter, and a test that changes them calls
 * Restart before it feeds anything.
 */
#include "decoders/qvo/linear/symbologies/composite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench.h"
#include "decoders/qvo/linear/symbologies/tlc39.h"
#include "decoders/symbology/galois_field.h"
#include "decoders/symbology/pdf417/micro.h"
#include "support/frames.h"

namespace kestro::qvo {
namespace {

// Letter of the setup group for composites; the flags below are combined into its byte 0.
constexpr uint8_t kComposite = 'V';
constexpr uint8_t kMicroPdfComponents = 1 << 0, kPdf417Components = 1 << 1, kLinearAtOnce = 1 << 3;
// This and kAutomaticUpcEan are two values of one field that starts at bit 4, not independent
// flags. Set one or the other: together they give 3 << 4, a different value.
constexpr uint8_t kUpcEanAlways = 1 << 4;
constexpr uint8_t kAutomaticUpcEan = 2 << 4;
constexpr uint8_t kWithoutAimPrefixes = 1 << 6;
constexpr char kGs = '\x1d';

// Lines through the frame from the middle outward, as the scan lays them, until one decodes.
int ScanFrame(LinearBench& bench, const Image& frame) {
  // The callers read a result above zero as a delivered symbol and zero or less as nothing
  // delivered.
  bench.Show(frame);
  return bench.ScanRows(2);
}

struct ZintComposite {
  int symbology;
  // For GS1-128 this is bracketed element strings. For EAN and UPC it lacks the check digit, which
  // the encoder adds: 590123412345 is read back as 5901234123457.
  std::string primary;
  int mode;  // zint's option 1: 1 CC-A, 2 CC-B, 3 CC-C
  // The text expected in front of the component's text, with the check digit and any separator
  // included.
  std::string linear;
  // The id tells both the linear symbology and the component type: EAN-13 gives 47 with a CC-A and
  // 55 with a CC-B, EAN-8 gives 48 and 56.
  uint8_t expectedId;
};

TEST(QvoComposite, ZintCompositesGiveOneResultOfBothParts) {
  // The 2D message is the same in all rows, so only the linear part, the component type and the id
  // vary. Application identifier 01 has a fixed length, which is why its rows expect no separator
  // before 21.
  const std::vector<ZintComposite> cases = {
      {BARCODE_GS1_128_CC, "[01]09501101530003", 1, "0109501101530003", 46},
      {BARCODE_GS1_128_CC, "[01]09501101530003", 2, "0109501101530003", 54},
      {BARCODE_GS1_128_CC, "[01]09501101530003", 3, "0109501101530003", 59},
      {BARCODE_GS1_128_CC, "[10]LOT42", 1, std::string("10LOT42") + kGs, 46},  // a variable end needs a separator
      {BARCODE_EANX_CC, "590123412345", 1, "5901234123457", 47},
      {BARCODE_EANX_CC, "590123412345", 2, "5901234123457", 55},
      {BARCODE_EANX_CC, "9638507", 1, "96385074", 48},  // three columns: a CC-A without a left row address
      {BARCODE_EANX_CC, "9638507", 2, "96385074", 56},
      {BARCODE_UPCE_CC, "0123456", 1, "01234565", 50},  // two columns
  };
  for (const ZintComposite& c : cases) {
    // A new bench for each case, so that a part still held from one cannot join a part of the
    // next.
    LinearBench bench;
    // Both component bits are needed because the table mixes CC-A and CC-B, which are MicroPDF417,
    // with a CC-C, which is PDF417.
    bench.SetByte(kComposite, 0, kMicroPdfComponents | kPdf417Components | kUpcEanAlways | kWithoutAimPrefixes);
    bench.Restart();
    const ZintSymbol symbol{.symbology = c.symbology,
                            .data = "[21]ABC123456",
                            .option1 = c.mode,
                            .primary = c.primary,
                            .inputMode = GS1_MODE};
    EXPECT_GT(ScanFrame(bench, Photograph(Encode(symbol), {.moduleSize = 3})), 0) << c.primary << " " << c.mode;
    EXPECT_EQ(bench.Text(), c.linear + "21ABC123456") << c.primary << " " << c.mode;
    EXPECT_EQ(bench.engine.result.symbology, c.expectedId) << c.primary << " " << c.mode;
  }
}

TEST(QvoComposite, AimPrefixesMarkBothParts) {
  LinearBench bench;
  // The bit kWithoutAimPrefixes is left clear here, which is what puts the prefixes into the text.
  bench.SetByte(kComposite, 0, kMicroPdfComponents | kUpcEanAlways);
  bench.Restart();
  const ZintSymbol symbol{.symbology = BARCODE_EANX_CC,
                          .data = "[21]ABC123456",
                          .option1 = 1,
                          .primary = "590123412345",
                          .inputMode = GS1_MODE};
  // The frame is turned by half a circle, so lines cross the symbol backwards and the component
  // lies on the other side; the linear part must still come first in the text.
  ASSERT_GT(ScanFrame(bench, Photograph(Encode(symbol), {.moduleSize = 3, .angle = 180})), 0);
  // Each part has its own prefix: ]E0 before the EAN-13 digits, ]e0 before the component's element
  // string.
  EXPECT_EQ(bench.Text(), "]E05901234123457]e021ABC123456");
}

TEST(QvoComposite, AutomaticUpcEanLinkageSeesTheComponentBesideTheSymbol) {
  LinearBench bench;
  bench.SetByte(kComposite, 0, kMicroPdfComponents | kAutomaticUpcEan | kWithoutAimPrefixes);
  bench.Restart();
  const ZintSymbol composite{.symbology = BARCODE_EANX_CC,
                             .data = "[21]ABC123456",
                             .option1 = 1,
                             .primary = "590123412345",
                             .inputMode = GS1_MODE};
  // An EAN-13 has no linkage flag of its own, so in automatic mode the decision has to come from
  // what is printed next to it.
  EXPECT_GT(ScanFrame(bench, Photograph(Encode(composite), {.moduleSize = 3})), 0);
  EXPECT_EQ(bench.Text(), "590123412345721ABC123456");

  // Bare paper beside a plain EAN-13: an ordinary read.
  LinearBench plain;
  plain.SetByte(kComposite, 0, kMicroPdfComponents | kAutomaticUpcEan | kWithoutAimPrefixes);
  plain.Restart();
  const Image frame = Photograph(Encode({.symbology = BARCODE_EANX, .data = "590123412345"}), {.moduleSize = 3});
  EXPECT_GT(ScanFrame(plain, frame), 0);
  // Id 1 is the EAN-13 alone; the joined symbol in the table above has 47. A positive status
  // proves that the part was not kept waiting for a component.
  EXPECT_EQ(plain.engine.result.symbology, 1);
  EXPECT_EQ(plain.Text(), "5901234123457");
}

TEST(QvoComposite, WithoutCompositesOnALinkedLinearPartIsNotDelivered) {
  LinearBench bench;
  // The GS1-128 part carries a flag saying that a component belongs to it. No setting has been
  // changed at this point, so the first scan shows the default behaviour.
  const ZintSymbol symbol{.symbology = BARCODE_GS1_128_CC,
                          .data = "[21]ABC123456",
                          .option1 = 1,
                          .primary = "[01]09501101530003",
                          .inputMode = GS1_MODE};
  EXPECT_LE(ScanFrame(bench, Photograph(Encode(symbol), {.moduleSize = 3})), 0);

  bench.SetByte(kComposite, 0, kMicroPdfComponents | kLinearAtOnce);  // linear parts go out at once
  bench.Restart();
  EXPECT_GT(ScanFrame(bench, Photograph(Encode(symbol), {.moduleSize = 3})), 0);
  // The linear part under its own id, 34, where the joined symbol would have 46.
  EXPECT_EQ(bench.engine.result.symbology, 34);
}

// A decoded part as its module leaves it, for the linkage step.
QvoSymbolResult Part(uint8_t symbology, uint32_t kindCode, std::string& text) {
  // The result borrows the caller's buffer: data points into text, so the string must outlive the
  // result and must not be resized meanwhile. This is why callers pass named strings and not
  // temporaries. For a component (symbology 36) kindCode is the number of columns.
  QvoSymbolResult r;
  r.kind = QvoResultKind::Decoded;
  r.symbology = symbology;
  r.kindCode = kindCode;
  r.data = reinterpret_cast<uint8_t*>(text.data());
  r.dataLength = uint16_t(text.size());
  r.dataForm = QvoDataForm::Text;
  return r;
}

TEST(QvoComposite, APartnerOfTheWrongSizeDropsTheHeldPart) {
  LinearBench bench;
  bench.SetByte(kComposite, 0, kMicroPdfComponents | kUpcEanAlways | kWithoutAimPrefixes);
  bench.Restart();
  std::string ean8 = "96385074", component = "21XYZ";
  QvoSymbolResult linear = Part(2, 0, ean8);
  QvoHeldPartUpdate(bench.engine, linear);
  // The update rewrites the result it is given: a part that has to wait comes back as
  // PartContinues instead of Decoded.
  EXPECT_EQ(linear.kind, QvoResultKind::PartContinues);
  ASSERT_TRUE(QvoHeldPartPresent(bench.engine));

  QvoSymbolResult fourColumns = Part(36, 4, component);  // EAN-8 takes a component of three columns
  // A set bit marks the component as a CC-A, so the column count is what differs from the accepted
  // CC-A in the loop below.
  fourColumns.secondFlags = 1;
  QvoHeldPartUpdate(bench.engine, fourColumns);
  EXPECT_NE(fourColumns.kind, QvoResultKind::Decoded);
  // The mismatch also empties the holder, so the loop below starts with nothing held.
  EXPECT_FALSE(QvoHeldPartPresent(bench.engine));

  // The right one joins, held first or read first; a CC-B has its flag bit clear.
  for (const bool componentFirst : {false, true}) {
    // Both parts are built anew in each round because QvoHeldPartUpdate changes the results passed
    // to it.
    QvoSymbolResult part = Part(2, 0, ean8);
    QvoSymbolResult threeColumns = Part(36, 3, component);
    // The rounds differ in order and in type: linear first with a CC-B gives 56, component first
    // with a CC-A gives 48.
    threeColumns.secondFlags = componentFirst ? 1 : 0;
    QvoHeldPartUpdate(bench.engine, componentFirst ? threeColumns : part);
    QvoSymbolResult& second = componentFirst ? part : threeColumns;
    QvoHeldPartUpdate(bench.engine, second);
    EXPECT_EQ(second.kind, QvoResultKind::Decoded);
    // The linear text leads even if the component was held first. The 8 digits and 5 component
    // characters make the length of 13 checked below.
    EXPECT_EQ(std::string(second.data, second.data + second.dataLength), "9638507421XYZ");
    EXPECT_EQ(second.symbology, componentFirst ? 48 : 56);
    EXPECT_FALSE(QvoHeldPartPresent(bench.engine));
  }
  // Each completed join shifts the reread state's record of the last two joined messages.
  const QvoJoinedReads& joined = bench.engine.reread.live.joined;
  // The loop runs with false first, so the CC-B join (56) is the older record and the CC-A join
  // (48) the newer. Both had the same text, yet SameTwice is false with the two ids different.
  EXPECT_EQ(joined.olderSymbology, 56);
  EXPECT_EQ(joined.newerSymbology, 48);
  EXPECT_EQ(joined.newerLength, 13);
  EXPECT_FALSE(joined.SameTwice());
}

TEST(QvoComposite, Gs1ElementStringsEndInAVariableFieldOrNot) {
  // The string is taken by value, so the bytes that the span views stay alive during the call.
  const auto ends = [](std::string s) { return QvoGs1EndsVariable(std::span(AsBytes(s))); };
  EXPECT_FALSE(ends("0109501101530003"));
  // Two fixed fields in a row: 01 with 14 digits, then 17 with 6 digits. The answer depends on the
  // last field, so the function has to walk through the fields from the start.
  EXPECT_FALSE(ends("010950110153000317251231"));
  EXPECT_TRUE(
      ends("0109501101530003"
           "10AB12"));
  // The separator closes the variable field 10, and the fixed field 17 then ends the string.
  EXPECT_FALSE(ends(std::string("10AB12") + kGs + "17251231"));
  EXPECT_TRUE(ends("2112345"));
  EXPECT_FALSE(ends("2311234"));  // the third character tells the length of 23: 2 x (49 - 46) = 6 with the digits
}

// ---------------------------------------------------------------------------------------------------------------
// TLC39

// No encoder makes the 2D part of TLC39: these codewords, with their check words, go into zint's MicroPDF417 of four
// rows of four columns.
ModuleRows Tlc39Rows(std::vector<int> words) {
  using namespace pdf417;
  // The callers pass 8 data words; with these 8 check words they fill the 16 places of four rows
  // by four columns.
  constexpr int kCheckWords = 8;
  // Coefficients with the highest power first. Each round multiplies the polynomial by (x -
  // a^root), with a the base that Power raises.
  std::vector<int> generator{1};
  for (int root = 1; root <= kCheckWords; ++root) {
    generator.push_back(0);
    // Runs downward because the update is in place: each coefficient needs its left neighbour's
    // value from before this round.
    for (int i = root; i > 0; --i)
      generator[size_t(i)] =
          kGf929.Subtract(generator[size_t(i)], kGf929.Multiply(generator[size_t(i - 1)], kGf929.Power(root)));
  }
  std::vector<int> rest = words;
  // Appending 8 zeros multiplies the message by x^8 and makes room for the remainder.
  rest.resize(words.size() + kCheckWords);
  for (size_t i = 0; i < words.size(); ++i) {
    // Long division, one leading word at a time. The factor is rest[i] itself, and k = 0 clears it
    // since generator[0] is 1; counting upward would zero the factor first and leave the other
    // terms unchanged.
    for (int k = kCheckWords; k >= 0; --k)
      rest[i + size_t(k)] = kGf929.Subtract(rest[i + size_t(k)], kGf929.Multiply(rest[i], generator[size_t(k)]));
  }
  // The negated remainder makes the complete 16 words divisible by the generator. The loop views
  // rest and not words, so growing words does not disturb it.
  for (const int remainder : std::span(rest).last(kCheckWords)) words.push_back(kGf929.Negate(remainder));

  // The message "A" is a placeholder: its codewords are overwritten below, while the row address
  // patterns around them are kept.
  ModuleRows rows = EncodeModules({.symbology = BARCODE_MICROPDF417, .data = "A", .option2 = 4});
  constexpr int kFirstAddress = 46;  // of the size of four rows of four
  for (int i = 0; i < int(words.size()); ++i) {
    // The pattern set changes from row to row. With PDF417's three clusters, 46 % 3 = 1, so the
    // four rows use indices 1, 2, 0 and 1.
    const int cluster = (kFirstAddress + i / 4) % kClusters;
    auto module = rows[size_t(i / 4)].begin() + MicroColumnStart(4, i % 4);
    // Flipped before each fill, so a codeword begins with a bar and then alternates; fill_n
    // returns the place where the next element starts.
    bool bar = false;
    for (const int width : kCodewordPatterns[size_t(cluster * kCodewordValues + words[size_t(i)])])
      module = std::fill_n(module, width, bar = !bar);
  }
  return rows;
}

// Two capital letters packed into one codeword in base 30: "AB" is 0 x 30 + 1 = 1, "CD" is 2 x 30
// + 3 = 63. Other characters are not handled.
int TextPair(const char* two) { return (two[0] - 'A') * 30 + two[1] - 'A'; }

// Code 39 123456 with a lone T behind it (or without it), and the 2D part above.
ModuleRows Tlc39Linear(bool withT) {
  ModuleRows linear = EncodeModules({.symbology = BARCODE_CODE39, .data = "123456"});
  if (!withT) return linear;
  const std::vector<bool> t = EncodeModules({.symbology = BARCODE_CODE39, .data = "T"}).front();
  // Widths in modules. The encoder puts a start character before the T: skipping 13 modules passes
  // its 12 and the narrow gap after it, and the next 12 are the T alone, without start or stop.
  constexpr size_t kGap = 10, kStartCharacter = 13, kCharacter = 12;
  linear.front().insert(linear.front().end(), kGap, false);
  linear.front().insert(linear.front().end(), t.begin() + kStartCharacter, t.begin() + kStartCharacter + kCharacter);
  return linear;
}

Image Tlc39Frame(const std::vector<int>& words, bool withT = true) {
  Image frame = BlankFrame();
  // The linear part is centred at y 265 and the 2D part at y 212, so the two do not share scan
  // rows in the middle of either.
  Paint(frame, DrawModules(Tlc39Linear(withT), 20), {.centre = {320, 265}});
  Paint(frame, DrawModules(Tlc39Rows(words), 3), {.centre = {290, 212}});
  Develop(frame, {});
  return frame;
}

// The same as a screen shows it: both parts in one grid of whole pixels, no blur, no noise.
Image SharpTlc39Frame(const std::vector<int>& words, int quarterTurns) {
  const std::vector<bool> linear = Tlc39Linear(true).front();
  const ModuleRows part = Tlc39Rows(words);
  constexpr int kPartRowHeight = 3, kGapRows = 6, kBarRows = 20;
  // Centres the narrower 2D part over the linear row, then moves it 10 modules to the left. The
  // arithmetic is unsigned, so the linear row must be at least 20 modules wider than the part, or
  // the offset wraps around.
  const size_t offset = (linear.size() - part.front().size()) / 2 - 10;
  ModuleRows rows;
  for (const std::vector<bool>& row : part) {
    // Padded to the length of the linear row, so that all rows of the grid are equally wide.
    std::vector<bool> wide(linear.size(), false);
    std::copy(row.begin(), row.end(), wide.begin() + std::ptrdiff_t(offset));
    for (int k = 0; k < kPartRowHeight; ++k) rows.push_back(wide);
  }
  for (int k = 0; k < kGapRows; ++k) rows.emplace_back(linear.size(), false);
  for (int k = 0; k < kBarRows; ++k) rows.push_back(linear);
  // The four part rows give 4 x 3 + 6 + 20 = 38 grid rows, or 114 pixels at 3 pixels a module.
  return SharpFrame(rows, {.moduleSize = 3, .quarterTurns = quarterTurns});
}

constexpr uint8_t kTlc39 = 'N';

TEST(QvoTlc39, JoinsItsPartsInTheStandardEnvelope) {
  struct Case {
    std::vector<int> words;
    std::string message;
  };
  // In the first case the pairs give the words 1, 63 and 125. In the second, 1, 641, 83, 621 and
  // 112 are the base 900 digits of 1123456789012: a leading 1, then the 12 digits of the message.
  // The Code 39 text 123456 follows 6P in both.
  const std::vector<Case> cases = {
      // Letters first: format 06 and the S field.
      {{918, 900, TextPair("AB"), TextPair("CD"), TextPair("EF"), 900, 900, 900},
       "[)>\036"
       "06\035"
       "6P123456\035"
       "SABCDEF\036\004"},
      // A digit first: format 05, 90 and 8004. Numeric compaction of 12 digits.
      {{918, 902, 1, 641, 83, 621, 112, 900},
       "[)>\036"
       "05\035"
       "90"
       "6P123456\035"
       "8004"
       "123456789012\036\004"},
  };
  for (const Case& c : cases) {
    LinearBench bench;
    bench.SetByte(kTlc39, 0, 1);
    bench.Restart();
    ASSERT_GT(ScanFrame(bench, Tlc39Frame(c.words)), 0);
    EXPECT_EQ(bench.Text(), c.message);
    EXPECT_EQ(bench.engine.result.symbology, 70);
    EXPECT_EQ(bench.Aim(), "]L2");
  }
}

// The lone T beyond the Code 39 part is found on lines beside the scan line, cut at levels about their mean; a
// sharp frame shows it too, from both ends of the symbol. Without it there is no TLC39 symbol.
TEST(QvoTlc39, TheLinkageIsTheLoneTBeyondTheLinearPart) {
  const std::vector<int> words = {918, 900, TextPair("AB"), TextPair("CD"), TextPair("EF"), 900, 900, 900};
  // A half turn swaps the part that the downward scan meets first, so the join is tried with
  // either part held.
  for (const int turns : {0, 2}) {
    LinearBench bench;
    bench.SetByte(kTlc39, 0, 1);
    bench.Restart();
    bench.Show(SharpTlc39Frame(words, turns));
    int status = 0;
    // Stops at the first delivered line, so the checks below see that result and not one from a
    // later line.
    for (int y = 100; y < 380 && status <= 0; y += 3)
      status = QvoScanLineSegment(bench.engine, 0, y, 639, y, 0, nullptr, nullptr, false);
    EXPECT_GT(status, 0) << turns;
    EXPECT_EQ(bench.engine.result.symbology, 70) << turns;
    EXPECT_EQ(bench.Text(),
              "[)>\036"
              "06\035"
              "6P123456\035"
              "SABCDEF\036\004")
        << turns;
  }
  LinearBench bench;
  bench.SetByte(kTlc39, 0, 1);
  bench.Restart();
  // The status is ignored on purpose of the check: whatever else these lines may deliver, the id
  // must not be 70.
  ScanFrame(bench, Tlc39Frame(words, false));
  EXPECT_NE(bench.engine.result.symbology, 70);
}

TEST(QvoTlc39, DeliversTheLinearPartAloneWhenAsked) {
  LinearBench bench;
  bench.SetByte(kTlc39, 0, 1 | 2);                                                // on, linear part alone
  // The bit is added to the stored byte, which leaves the other Code 39 settings in it as they
  // were.
  bench.SetByte('B', 0, uint8_t(SetupStore(bench.engine.protocol, 'B')[0] | 1));  // Code 39 on
  bench.Restart();
  ASSERT_GT(ScanFrame(bench, Tlc39Frame({918, 900, TextPair("AB"), 900, 900, 900, 900, 900})), 0);
  // Id 13 and the bare digits: neither the joined id 70 nor the envelope appears, although the 2D
  // part is in the frame.
  EXPECT_EQ(bench.engine.result.symbology, 13);
  EXPECT_EQ(bench.Text(), "123456");
}

TEST(QvoTlc39, InnerCharactersOfThe2DPartAreMapped) {
  const std::string part = "AB*C;D";
  std::string mapped;
  // Each character is mapped with its two neighbours, taken from the unmapped text. The first and
  // last have only one neighbour and are skipped, so six characters give four.
  for (size_t i = 1; i + 1 < part.size(); ++i)
    mapped += char(QvoTlc39MapChar(uint8_t(part[i - 1]), uint8_t(part[i]), uint8_t(part[i + 1])));
  // Between these neighbours '*' becomes a group separator and ';' becomes '0', while the letters
  // stay.
  EXPECT_EQ(mapped, "B\035C0");
  // The class follows the first character: a digit from 1 up gives 5 and a letter 6, as in the 05
  // and 06 envelopes above, while a leading zero gives 0.
  EXPECT_EQ(QvoTlc39FormatClass(AsBytes(std::string_view("7A"))), 5);
  EXPECT_EQ(QvoTlc39FormatClass(AsBytes(std::string_view("A7"))), 6);
  EXPECT_EQ(QvoTlc39FormatClass(AsBytes(std::string_view("0A"))), 0);
}

}  // namespace
}  // namespace kestro::qvo

namespace kestro::qvo {
namespace {

// A joined GS1 DataBar composite is stamped with the families of its two parts, whichever was held: the reread
// stage blocks those families after it, and no other.
TEST(QvoComposite, AJoinedDataBarCompositeIsStampedWithTheFamiliesOfItsParts) {
  using namespace linear_bit;
  struct Pairing {
    uint8_t linear;
    uint32_t kindCode;
    uint32_t columns;
    uint32_t linearHeld, componentHeld;  // the stamps
  };
  const std::vector<Pairing> pairings = {
      {37, 2, 2, kMicroPdfRows | kDataBarOmni, kMicroPdfRows | kDataBarOmni | kEanUpc},
      {38, 1, 3, kMicroPdfRows | kDataBarLimited, kMicroPdfRows | kDataBarLimited | kEanUpc},
      {39, 1, 4, kMicroPdfRows | kDataBarExpanded,
       kMicroPdfRows | kDataBarExpanded | kDataBarOmni | kCode128 | kEanUpc},
  };
  for (const Pairing& p : pairings) {
    for (const bool componentFirst : {false, true}) {
      LinearBench bench;
      bench.SetByte(kComposite, 0, kMicroPdfComponents | kWithoutAimPrefixes);
      bench.Restart();
      std::string linearText = "0109501101530003", componentText = "21XYZ";
      QvoSymbolResult linear = Part(p.linear, p.kindCode, linearText);
      QvoSymbolResult component = Part(36, p.columns, componentText);
      component.secondFlags = 1;  // a CC-A
      QvoHeldPartUpdate(bench.engine, componentFirst ? component : linear);
      QvoSymbolResult& second = componentFirst ? linear : component;
      QvoHeldPartUpdate(bench.engine, second);
      ASSERT_EQ(second.kind, QvoResultKind::Decoded) << int(p.linear) << " " << componentFirst;
      EXPECT_EQ(second.symbology, p.linear + 6) << int(p.linear) << " " << componentFirst;
      EXPECT_EQ(second.familyMask, componentFirst ? p.componentHeld : p.linearHeld)
          << int(p.linear) << " " << componentFirst;
    }
  }
}

}  // namespace
}  // namespace kestro::qvo
