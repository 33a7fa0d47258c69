// Data Matrix from modules and codewords to text.
#include <random>

#include "decoders/corvexa/core/pixels.h"
#include "decoders/corvexa/matrix/datamatrix/legacy_samples.h"
#include "decoders/corvexa/matrix/datamatrix/message.h"
#include "decoders/corvexa/matrix/datamatrix/symbol.h"
#include "decoders/corvexa/support.h"
#include "decoders/symbology/datamatrix/legacy.h"
#include "decoders/symbology/datamatrix/placement.h"

namespace kestro {
namespace {

// Puts modules straight into the engine's grid and decodes them from there, so these tests need no
// image. Load must come before Text, as it sets the size that Text decodes with.
class DataMatrixModules : public testing::Test {
 protected:
  // Takes rows of bools from the encoder as well as the strings of the older samples, where '#' is
  // dark. Only the symbol's own area is written; modules beyond it keep their earlier values.
  template <typename Rows>
  void Load(const Rows& rows) {
    rows_ = static_cast<int>(rows.size());
    columns_ = static_cast<int>(rows[0].size());
    for (int y = 0; y < rows_; ++y) {
      for (int x = 0; x < columns_; ++x) modules.Set(x, y, rows[y][x] == true || static_cast<int>(rows[y][x]) == '#');
    }
  }
  // A second flip of the same module restores it.
  void Flip(Point p) { modules.Set(p.x, p.y, !modules.Get(p.x, p.y)); }
  std::string Text() {
    return std::string(CvxDataMatrixDecode(rig.ctx, columns_, rows_) ? rig.ctx.result.message.Text() : "(no read)");
  }

  CvxRig rig{{{MenuTag::DataMatrixOn, 1}}};
  // A reference into the rig, so it has to be declared after it.
  CvxModuleGrid& modules = rig.ctx.search.modules;

 private:
  int columns_ = 0;
  int rows_ = 0;
};

TEST_F(DataMatrixModules, EverySizeIsCorrectedToItsExactData) {
  std::mt19937 random(1);
  for (const datamatrix::Size& size : datamatrix::kSizes) {
    // Two digits share one codeword, so this many fill the data words exactly and leave no room
    // for padding.
    std::string digits(2 * size.dataWords, '0');
    for (char& digit : digits) digit += random() % 10;
    // zint numbers the sizes from 1 in the order of the table, so the entry's index plus one is
    // its option.
    const int option = static_cast<int>(&size - datamatrix::kSizes.data()) + 1;
    Load(EncodeModules({.symbology = BARCODE_DATAMATRIX, .data = digits, .option2 = option}));
    // One codeword fewer per block than the check words can correct: 18 of them in a single block
    // give 18 / 2 - 1 = 8 errors. Codewords are dealt to the blocks in turn, so spoiling the first
    // ones spreads the errors evenly.
    int errors = size.blocks * (size.CheckWordsPerBlock() / 2 - 1);
    datamatrix::ForEachCodeword(size, [&](const auto& places) {
      // One wrong module is enough to make its whole codeword wrong.
      if (errors-- > 0) Flip(places[random() % 8]);
    });
    EXPECT_EQ(Text(), digits) << size.columns << " x " << size.rows;
  }
}

TEST_F(DataMatrixModules, TheLargestSizeReadsInBothInterleavings) {
  const datamatrix::Size& size = *datamatrix::FindSize(144, 144);
  const ModuleRows rows = EncodeModules({.symbology = BARCODE_DATAMATRIX, .data = "Largest", .option2 = 24});
  std::vector<datamatrix::CodewordModules> places;
  datamatrix::ForEachCodeword(size, [&](const auto& codeword) { places.push_back(codeword); });
  int reads = 0;
  // Turns the check words within each group of one per block. With 10 blocks and a skew of 3,
  // check word 12 moves to 10 + (12 + 3) % 10 = 15. Skew 0 leaves the symbol as zint drew it.
  for (int skew = 0; skew < size.blocks; ++skew) {
    Load(rows);
    for (int check = 0; check < size.checkWords; ++check) {
      const auto& from = places[size.dataWords + check];
      const auto& to = places[size.dataWords + check / size.blocks * size.blocks + (check + skew) % size.blocks];
      // The source is the untouched rows and not the grid, where an earlier move may already have
      // overwritten it.
      for (int bit = 0; bit < 8; ++bit) modules.Set(to[bit].x, to[bit].y, rows[from[bit].y][from[bit].x]);
    }
    reads += Text() == "Largest";
  }
  // Exactly two skews may read: the other eight give the blocks check words that belong to their
  // neighbours.
  EXPECT_EQ(reads, 2);
}

TEST_F(DataMatrixModules, UnknownModulesAreErasures) {
  Load(EncodeModules({.symbology = BARCODE_DATAMATRIX, .data = "Erasures", .option2 = 6}));
  int erasures = 13;  // of 18 check words: too many for errors
  datamatrix::ForEachCodeword(datamatrix::kSizes[5], [&](const auto& places) {
    if (erasures-- <= 0) return;
    // The flip makes the codeword really wrong, and the unknown module beside it is the only hint
    // of where. 18 check words correct 9 errors at unknown places but up to 18 at known ones, so
    // 13 succeed only as erasures.
    Flip(places[0]);
    modules.Set(places[1].x, places[1].y, kCvxOutside);
  });
  EXPECT_EQ(Text(), "Erasures");
}

TEST_F(DataMatrixModules, AllEncodationsAndTheirEndings) {
  std::string binary;
  // Bytes from 128 up favour Base 256, and 300 of them pass the 249 beyond which its length takes
  // two codewords.
  for (int i = 0; i < 300; ++i) binary += static_cast<char>(128 + i * 7 % 128);
  const std::vector<std::string> texts = {"CAPITALS 4 C40, WITH a SHIFT\x01\xC9 OR TWO MORE OF THEM",
                                          "small letters for Text {and} some more of them",
                                          "X12*SEGMENT>ONE\rX12*SEGMENT>TWO\r*>*>",
                                          "E.D-I/F:A;C<T=?@[\\]^!\"#$%&'()+,lower",
                                          "[)>\03605\035macro\036\004",
                                          "[)>\03606\035macro\036\004",
                                          binary};
  for (const std::string& whole : texts) {
    // Cutting the text at each length makes the encoder end, and leave its current encodation, at
    // each possible point.
    for (size_t length = 1; length <= whole.size(); ++length) {
      const std::string text = whole.substr(0, length);
      Load(EncodeModules({BARCODE_DATAMATRIX, text}));
      ASSERT_EQ(Text(), text);
    }
  }
}

TEST(DataMatrixCodewords, SpecialCodewords) {
  struct Case {
    std::vector<int> words;
    std::string expected;  // the modifier, then the message
  };
  // A plain codeword is the character's code plus one, so 66 is A, and 142 is the digit pair 12.
  // With 129, 21, 70 the tail is padding and the message empty; with 71 in the last place both
  // values come out as data. A structured append (233) or reader programming (234) after other
  // data is an error, as is a sequence cut short.
  const std::vector<Case> cases = {
      {{232, 66, 232, 67}, "2A\035B"},
      {{66, 232, 67}, "3AB"},
      {{142, 232, 67}, "312B"},  // FNC1 after two digits is in the second position too
      {{50, 51, 232, 67}, "112\035B"},
      {{93, 241, 4, 93}, "4\\\\\\000003\\\\"},
      {{232, 241, 128, 1, 66}, "5\\000127A"},
      {{241, 193, 3, 4, 236, 66}, "4\\081410[)>\03605\035A\036\004"},
      {{234, 93}, "9\\"},
      {{233, 15, 1, 2, 232, 66}, "2\017\001\002A"},
      {{129, 21, 70}, "1"},
      {{129, 21, 71}, "1\024F"},
      {{66, 233, 1, 1, 1}, "error"},
      {{66, 234}, "error"},
      {{233, 1}, "error"},
      {{241, 200}, "error"},
      {{66, 242}, "error"},
      {{230, 255, 255}, "error"},
      {{238, 0, 0}, "error"},
  };
  for (const auto& [words, expected] : cases) {
    MxResult result;
    const bool read = CvxDmDecodeData(words, result);
    EXPECT_EQ(read ? static_cast<char>(result.aim.modifier) + std::string(result.message.Text()) : "error", expected);
  }
}

TEST_F(DataMatrixModules, TheOlderLevelsCorrectAnErrorAnywhereAndNeverMisread) {
  for (const LegacySample& sample : kLegacySamples) {
    // The border of one module on each side is left alone. In a 13 x 13 symbol the side is 11, and
    // place 12 is module (2, 2).
    const int side = static_cast<int>(sample.rows.size()) - 2;
    Load(sample.rows);
    int reads = 0;
    for (int place = 0; place < side * side; ++place) {
      const Point module{1 + place % side, 1 + place / side};
      Flip(module);
      const std::string text = Text();
      // Undone before the checks, so each round has a single error.
      Flip(module);
      reads += text == sample.text;
      ASSERT_TRUE(text == sample.text || text == "(no read)") << text;
    }
    // Level 0 has no error correction: there a flip may prevent the read but must not change the
    // text.
    if (sample.level > 0) {
      EXPECT_EQ(reads, side * side) << sample.text;
    }
  }
}

TEST_F(DataMatrixModules, ARuinedOlderSymbolIsGivenUp) {
  Load(kLegacySamples.back().rows);
  std::mt19937 random(1);
  constexpr int kSide = 35;
  constexpr int kHeaderBits = 19;
  // Each entry names the stream bit that a module holds. The header bits stay whole and about half
  // of the rest are flipped, so the decoder gets past the header and must then give up on the data
  // without inventing a text.
  for (int place = 0; const int bit : datamatrix::LegacyPlacement(kSide)) {
    if (bit >= kHeaderBits && random() % 2 == 0) Flip({1 + place % kSide, 1 + place / kSide});
    ++place;
  }
  EXPECT_EQ(Text(), "(no read)");
}

}  // namespace
}  // namespace kestro
