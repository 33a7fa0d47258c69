#include <gmock/gmock.h>

#include <set>
#include <string>

#include "decoders/corvexa/support.h"
#include "decoders/symbology/galois_field.h"
#include "decoders/symbology/pdf417/micro.h"

namespace kestro {
namespace {

using enum MenuTag;
using testing::HasSubstr;

ZintSymbol MicroPdf(std::string data, int columns) {
  return {.symbology = BARCODE_MICROPDF417, .data = std::move(data), .option2 = columns};
}

TEST(MicroPdf417, ReadsEverySizeUprightAndUpsideDown) {
  std::set<std::pair<int, size_t>> sizes;
  for (const auto& [columns, longest] : {std::pair(1, 38), {2, 72}, {3, 162}, {4, 250}}) {
    for (std::string data = "A"; std::ssize(data) <= longest; data += static_cast<char>('A' + data.size() * 7 % 26)) {
      const ModuleRows rows = EncodeModules(MicroPdf(data, columns));
      if (!sizes.emplace(columns, rows.size()).second) continue;
      for (const double angle : {0, 180}) {
        const auto read = CvxRig({{MicroPdfOn, 1}}).Read(Photograph(DrawModules(rows, 3), {.angle = angle}), 5);
        EXPECT_TRUE(read && read->data == data && read->letter == 'R')
            << columns << " x " << rows.size() << " at " << angle;
      }
    }
  }
  EXPECT_EQ(sizes.size(), 34U);
}

// As a screen shows it: whole pixels a module, rows two modules high, no blur, at each right angle.
TEST(MicroPdf417, ReadsASharpSymbolAtEveryRightAngle) {
  const std::string data = "Sharp 0123456789";
  for (const int columns : {1, 2, 4}) {
    ModuleRows modules;
    for (const auto& row : EncodeModules(MicroPdf(data, columns))) modules.insert(modules.end(), 2, row);
    for (const int moduleSize : {3, 4}) {
      for (int turns = 0; turns < 4; ++turns) {
        const SharpShot shot{.moduleSize = moduleSize, .quarterTurns = turns};
        EXPECT_EQ(CvxRig({{MicroPdfOn, 1}, {MaxRounds, 0}}).Text(SharpFrame(modules, shot), 3), data)
            << columns << " columns, " << moduleSize << " pixels a module, " << 90 * turns << " degrees";
      }
    }
  }
}

// Held close, a symbol fills half the frame. Its long straight edges, the first bar of the address column and the stop
// bar, then lie beyond what the first four rounds of the search reach from the aim point, so the factory's limit of
// four rounds leaves about half of these frames unread on the first image; a pass that may go on reads them all at
// once.
TEST(MicroPdf417, ReadsLargeModulesOnTheFirstImage) {
  const std::string data = "Held close 12345";
  const Artwork symbol = DrawModules(EncodeModules(MicroPdf(data, 2)), 2);
  for (const double moduleSize : {3.0, 4.5, 6.0, 7.5}) {
    for (const double angle : {0, 60, 90, 150}) {
      const Image frame = Photograph(symbol, {.moduleSize = moduleSize, .angle = angle});
      EXPECT_EQ(CvxRig({{MicroPdfOn, 1}, {MaxRounds, 0}}).Text(frame), data) << moduleSize << " at " << angle;
    }
  }
}

TEST(MicroPdf417, CorrectsABlotAndReportsItsQuality) {
  const Artwork symbol = DrawModules(EncodeModules(MicroPdf("Still the right data, 1234567890123456", 3)), 3);
  Image frame = BlankFrame();
  Paint(frame, symbol, {.moduleSize = 4, .angle = 15});
  Paint(frame, DrawModules({{true}}), {.moduleSize = 24, .centre = {400, 270}});
  Develop(frame, {});
  const auto read = CvxRig({{MicroPdfOn, 1}, {QualityReport, 1}}).Read(frame, 2);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->data, "Still the right data, 1234567890123456");
  for (const char* line :
       {"MICROPDF: 15 rows x 3 cols", "[A] < Row Height", "[A] < Edge Accuracy", "[A] < Print Growth"}) {
    EXPECT_THAT(read->report, HasSubstr(line));
  }
  EXPECT_FALSE(CvxRig({{MicroPdfOn, 1}, {MicroPdfMax, 20}}).Read(frame, 2));
}

TEST(Composite, DeliversBothPartsTogether) {
  constexpr int kCcA = 1;
  constexpr int kCcB = 2;
  const struct {
    int symbology;
    std::string primary;
    std::string linearData;
  } carriers[] = {
      {BARCODE_GS1_128_CC, "[01]09501101530003", "0109501101530003"},
      {BARCODE_DBAR_OMN_CC, "0950110153000", "0109501101530003"},
      {BARCODE_DBAR_LTD_CC, "0950110153000", "0109501101530003"},
      {BARCODE_DBAR_STK_CC, "0950110153000", "0109501101530003"},
      {BARCODE_EANX_CC, "590123412345", "5901234123457"},
  };
  for (const auto& [symbology, primary, linearData] : carriers) {
    for (const int component : {kCcA, kCcB}) {
      const ZintSymbol symbol{.symbology = symbology,
                              .data = "[17]251210[10]AB12",
                              .option1 = component,
                              .primary = primary,
                              .inputMode = GS1_MODE};
      CvxRig rig({{CompositeOn, 1},
                  {CompositeUpc, 2},
                  {Gs1Code128On, 1},
                  {DataBarOn, 1},
                  {DataBarLimitedOn, 1},
                  {UpcAOn, 1},
                  {Ean13On, 1},
                  {Code128SendFunctions, 0},
                  {AimWindow, 0},
                  {MaxRounds, 0}});
      EXPECT_EQ(rig.Text(Photograph(Encode(symbol), {.angle = 5}), 3), linearData + "1725121010AB12")
          << symbology << ", " << component;
    }
  }
}

// Codewords that no encoder writes (the stacked part of TLC39, text without a leading latch) put into zint's symbol of
// four rows of four: eight data words and eight check words.
ModuleRows FourByFourRows(std::vector<int> words) {
  using namespace pdf417;
  constexpr int kCheckWords = 8;
  std::vector<int> generator{1};
  for (int root = 1; root <= kCheckWords; ++root) {
    generator.push_back(0);
    for (int i = root; i > 0; --i)
      generator[i] = kGf929.Subtract(generator[i], kGf929.Multiply(generator[i - 1], kGf929.Power(root)));
  }
  std::vector<int> rest = words;
  rest.resize(words.size() + kCheckWords);
  for (size_t i = 0; i < words.size(); ++i) {
    for (int k = kCheckWords; k >= 0; --k)
      rest[i + k] = kGf929.Subtract(rest[i + k], kGf929.Multiply(rest[i], generator[k]));
  }
  for (const int remainder : std::span(rest).last(kCheckWords)) words.push_back(kGf929.Negate(remainder));

  ModuleRows rows = EncodeModules(MicroPdf("A", 4));
  for (int i = 0; i < std::ssize(words); ++i) {
    const int cluster = (46 + i / 4) % kClusters;
    auto module = rows[i / 4].begin() + MicroColumnStart(4, i % 4);
    for (bool bar = false; const int width : kCodewordPatterns[cluster * kCodewordValues + words[i]])
      module = std::fill_n(module, width, bar = !bar);
  }
  return rows;
}

// As in PDF417, a symbol begins in text compaction with upper-case letters, so a message that starts with them needs no
// latch (ISO/IEC 24728). zint always writes one, which hides the rule.
TEST(MicroPdf417, BeginsInUpperCaseText) {
  constexpr int kPad = 900;
  const int pairs[] = {0 * 30 + 1, 2 * 30 + 29};  // "AB", "C" and the punctuation shift that pads it
  const ModuleRows rows = FourByFourRows({pairs[0], pairs[1], kPad, kPad, kPad, kPad, kPad, kPad});
  EXPECT_EQ(CvxRig({{MicroPdfOn, 1}, {MaxRounds, 0}}).Text(Photograph(DrawModules(rows, 3))), "ABC");
}

TEST(Tlc39, JoinsItsPartsInTheStandardEnvelope) {
  const auto letters = [](const char* two) { return (two[0] - 'A') * 30 + two[1] - 'A'; };
  const ModuleRows stacked = FourByFourRows({918, 900, letters("AB"), letters("CD"), letters("EF"), 900, 900, 900});
  // A lone T behind the stop character says that a stacked part belongs to the symbol.
  ModuleRows linear = EncodeModules({BARCODE_CODE39, "123456"});
  const std::vector<bool> flagged = EncodeModules({BARCODE_CODE39, "T"}).front();
  linear.front().insert(linear.front().end(), 10, false);
  linear.front().insert(linear.front().end(), flagged.begin() + 13, flagged.begin() + 25);

  Image frame = BlankFrame();
  Paint(frame, DrawModules(linear, 20), {.centre = {320, 265}});
  Paint(frame, DrawModules(stacked, 3), {.centre = {290, 212}});
  Develop(frame, {});
  const auto read = CvxRig({{Tlc39On, 1}, {Code39On, 1}, {MaxRounds, 0}}).Read(frame, 3);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->data,
            "[)>\036"
            "06\035"
            "6P123456\035"
            "SABCDEF\036\004");
  EXPECT_EQ(read->aim, "]L2");
}

}  // namespace
}  // namespace kestro
