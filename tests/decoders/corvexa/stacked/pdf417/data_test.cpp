// From codewords to text, and the votes of the matrix.
#include <gtest/gtest.h>

#include <random>

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/stacked/pdf417/compaction.h"
#include "decoders/corvexa/stacked/pdf417/composite_data.h"
#include "decoders/corvexa/stacked/pdf417/row.h"
#include "decoders/corvexa/support.h"

namespace kestro::cvx_pdf417 {
namespace {

using enum MenuTag;

// The result is flattened to one string, the aim identifier followed by the text, so that one
// comparison covers both; anything but a read becomes "refused".
std::string Interpret(CvxRig& rig, const std::vector<int>& codewords) {
  CvxPdf417DecodeData(rig.ctx, codewords);
  const MxResult& result = rig.ctx.result;
  if (!result.Is(CvxState::Read)) return "refused";
  return std::string{']', static_cast<char>(result.aim.code), static_cast<char>(result.aim.modifier)} +
         std::string(result.message.Text());
}

TEST(Pdf417Codeword, KnowsEveryPatternAndNothingElse) {
  for (int number = 0; number < std::ssize(kCodewordPatterns); ++number) {
    ASSERT_EQ(CvxPdf417LookupPattern(PairWidthsOf(kCodewordPatterns[number])), (Codeword{number % 929, number / 929}));
  }
  EXPECT_EQ(CvxPdf417LookupPattern(kStartPairs), kStart);
  EXPECT_EQ(CvxPdf417LookupPattern(kStopPairs), kStop);

  int known = 0;
  // Six groups of three bits run through every combination of the pair widths 2 to 9.
  for (int digits = 0; digits < 1 << 18; ++digits) {
    PairWidths pairs;
    for (int i = 0; i < 6; ++i) pairs[i] = 2 + (digits >> 3 * i & 7);
    // Pairs 0, 2, 4 and 6 share no element and together span the 17 modules of a codeword, so the
    // last follows from the others. It can fall as low as -10, which the lookup must refuse too.
    pairs[6] = 17 - pairs[0] - pairs[2] - pairs[4];
    known += CvxPdf417LookupPattern(pairs).Readable();
  }
  EXPECT_EQ(known, 3 * 929);
}

TEST(Pdf417Data, InterpretsFunctionCodewords) {
  struct Case {
    std::vector<int> codewords;
    std::string plain;
    std::string escaped = {};  // with Pdf417SendEci, where it is of interest
  };
  // In text, a codeword is two values in base 30, so 1 is "AB" and 27 * 30 + 1 is the latch to
  // lower case and b. In numeric mode, 1 and 624 make 1 * 900 + 624 = 1524, and dropping the
  // leading 1 leaves "524". In byte mode, five codewords give six bytes, as in "alcool", and the
  // 33 left over is the single byte "!".
  const Case cases[] = {
      {{27 * 30 + 1, 2 * 30 + 29}, "]L2bc"},
      {{29, 902, 1, 624, 900, 29, 913, 200, 31},
       "]L2A524A\xC8"
       "BB"},
      {{901, 65, 66, 67, 68, 92}, "]L2ABCD\\", "]L1ABCD\\\\"},
      {{924, 163, 238, 432, 766, 244}, "]L2alcool"},
      {{901, 163, 238, 432, 766, 244, 33}, "]L2alcool!"},
      {{927, 3, 1, 926, 1, 2, 925, 5}, "]L2AB", "]L1\\000003AB\\001802\\810905"},
      {{1, 928, 111, 104, 17, 922}, "]L2AB\\C928C00004\\C017C\\C922C"},
      {{905, 17, 110, 836, 811, 223}, "]C10112345678901231"},
      {{904, 32, 903, 1},
       "]C112\x1D"
       "AB"},
      {{908, 1}, "]C2AB"},
      {{911, 1, 624}, "]C0524"},
      {{916, 1, 624},
       "]L2[)>\x1E"
       "05\x1D"
       "524\x1E\x04"},
      {{1, 917, 1}, "]L2ABAB"},
      {{1, 906, 7}, "refused", "]L1AB\\C906C\\C007C"},
      {{905, 1, 624}, "refused"},
      {{913, 256}, "refused"},
      {{1, 921}, "refused"},
      {{1, 927}, "refused"},
      {{918, 1}, "refused"},
      {{920, 901, 1}, "refused"},
  };
  CvxRig plain;
  CvxRig escaping({{Pdf417SendEci, 1}});
  for (const Case& c : cases) {
    EXPECT_EQ(Interpret(plain, c.codewords), c.plain) << testing::PrintToString(c.codewords);
    if (c.escaped.empty()) continue;
    EXPECT_EQ(Interpret(escaping, c.codewords), c.escaped);
  }
}

TEST(Pdf417Data, SurvivesAnyCodewords) {
  CvxRig rig({{CompositeOn, 1}, {Tlc39On, 1}, {Pdf417SendEci, 1}});
  std::mt19937 random(1);
  for (int run = 0; run < 5000; ++run) {
    std::vector<int> codewords(random() % 40);
    // One codeword in eight is drawn from the function codewords 900 to 928, which would be rare
    // in an even draw. The fixed seed makes each run repeatable.
    for (int& codeword : codewords) codeword = random() % 8 == 0 ? 900 + random() % 29 : random() % 900;
    // Half of the runs open with 920 and 901, the start that the rig without composites refuses
    // above, so that the composite path gets random input too.
    if (run % 2 == 0) codewords.insert(codewords.begin(), {920, 901});
    Interpret(rig, codewords);
    ASSERT_FALSE(rig.ctx.result.message.Overflowed());
  }
}

// The bit string of a composite component written out by hand, padded to whole bytes; spaces are for the eye.
std::string InterpretComposite(CvxRig& rig, std::string_view written) {
  std::vector<uint8_t> bytes;
  int count = 0;
  const auto put = [&](bool bit) {
    if (count % 8 == 0) bytes.push_back(0);
    // Bits fill each byte from the top, so the third bit of a byte is shifted by 5.
    bytes.back() |= bit << (7 - count++ % 8);
  };
  for (const char bit : written) {
    if (bit != ' ') put(bit == '1');
  }
  for (int at = 0; count % 8 != 0; ++at) put(at % 5 == 2);  // the pad pattern 00100
  CvxPdf417DecodeCompositeData(rig.ctx, BitReader(bytes));
  return std::string(rig.ctx.result.message.Text());
}

TEST(Pdf417Data, CompositeDataIgnoresANeedlessNumericLatchAfterLetters) {
  // The general-purpose method; 1012, a latch, A and FNC1; then what some label printers add, and more data.
  constexpr std::string_view kBefore = "0 0010011 0010101 0000 100000 01111";
  // A pair of digits is written as 11 * first + second + 8 in seven bits: 0110110 is 54, less 8 is
  // 46 = 4 * 11 + 2, which gives "42".
  const std::pair<std::string_view, std::string_view> cases[] = {
      // 422123 and a latch: the stray latch would read as a latch to letters.
      {" 0110110 0011111 0100001 0000", "1012A\035422123"},
      // 8004 and 12: the stray latch would read as the pair 04.
      {" 1100000 0001100 0010101 0000", "1012A\035800412"},
  };
  CvxRig rig;
  for (const auto& [after, text] : cases) {
    for (const std::string_view stray : {"", " 000"}) {
      EXPECT_EQ(InterpretComposite(rig, std::string(kBefore) + std::string(stray) + std::string(after)), text)
          << after << stray;
    }
  }
  // The latch to letters that opens the padding after an FNC1 is no stray latch, nor is an identifier 00 to 02.
  EXPECT_EQ(InterpretComposite(rig, "0 0010011 0000 100000 01111 0000"), "10A");
  // 0001001 is 9, less 8 is 1, the pair "01". It begins with the same three zeros as a stray
  // latch, and dropping them would lose the identifier.
  EXPECT_EQ(InterpretComposite(rig, "0 0010011 0000 100000 01111 0001001 0000"), "10A\03501");
}

// Four columns, nine rows, level 1.
struct MatrixRig : CvxRig {
  // Row groups are (rows - 1) / 3 = 2, the level field is 3 * level + (rows - 1) % 3 = 5, and the
  // columns field is columns - 1 = 3. All three are needed before the matrix has a size.
  MatrixRig() {
    matrix.VoteField(IndicatorField::RowGroups, 2);
    matrix.VoteField(IndicatorField::Level, 5);
    matrix.VoteField(IndicatorField::Columns, 3);
  }

  std::vector<int> Slots(int row) {
    std::vector<int> slots(36);
    matrix.CopySlots(slots, 1);
    return {slots.begin() + 4 * row, slots.begin() + 4 * (row + 1)};
  }

  void PlaceLine(std::initializer_list<Codeword> codewords) {
    Pdf417Row row{.complete = true};
    for (const Codeword codeword : codewords) row.words.Push({codeword});
    CvxPdf417PlaceRow(ctx, row);
  }

  cvx_pdf417::Matrix& matrix = ctx.pdf417.matrix;
};

TEST(Pdf417Matrix, FollowsALineAcrossRowsOfOneGroupOnly) {
  MatrixRig rig;
  // An indicator's value divided by 30 is its row group, and its cluster is the row within that
  // group. 32 in cluster 0 is thus row 3, and 32 in cluster 1 is row 4, so the line slips down by
  // one row after two codewords.
  rig.PlaceLine({{32, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {32, 1}});
  EXPECT_EQ(rig.Slots(3), (std::vector{1, 2, kErased, kErased}));
  EXPECT_EQ(rig.Slots(4), (std::vector{kErased, kErased, 3, 4}));

  // Here the left indicator says row 5 and the right one, 63 in cluster 0, says row 6. The line
  // leaves its group, so none of its codewords may count for row 5.
  rig.PlaceLine({{33, 2}, {1, 2}, {2, 2}, {3, 0}, {4, 0}, {63, 0}});
  EXPECT_EQ(rig.Slots(5), std::vector(4, kErased));

  rig.PlaceLine({{2, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 2}, {5, 2}});
  EXPECT_EQ(rig.Slots(1), std::vector(4, kErased)) << "a lone codeword between two other rows has no weight";
  EXPECT_EQ(rig.Slots(2), (std::vector{kErased, kErased, 3, 4}));
}

TEST(Pdf417Matrix, ChangesItsMindOnlyWhenOutvoted) {
  MatrixRig rig;
  rig.matrix.VoteWeighed({0, 0}, 7, 2);
  rig.matrix.VoteWeighed({0, 0}, 7, 1);
  // The 7 has three votes by now, so two for 8 do not displace it, while the four after the next
  // call do.
  rig.matrix.VoteWeighed({0, 0}, 8, 2);
  EXPECT_EQ(rig.Slots(0)[0], 7);
  rig.matrix.VoteWeighed({0, 0}, 8, 2);
  EXPECT_EQ(rig.Slots(0)[0], 8);

  // The constructor gave one vote for 5 and this is the second. The first vote for 8 changes
  // nothing; the second draws level, which withdraws the size and erases the slots collected under
  // it.
  rig.matrix.VoteField(IndicatorField::Level, 5);
  EXPECT_FALSE(rig.matrix.VoteField(IndicatorField::Level, 8));
  EXPECT_EQ(rig.matrix.Size(), (SymbolSize{9, 4, 1}));
  EXPECT_TRUE(rig.matrix.VoteField(IndicatorField::Level, 8));
  EXPECT_FALSE(rig.matrix.Size());
  EXPECT_EQ(rig.Slots(0)[0], kErased);
}

}  // namespace
}  // namespace kestro::cvx_pdf417
