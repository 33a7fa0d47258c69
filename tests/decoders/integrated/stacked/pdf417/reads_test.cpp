// PDF417 through the engine's instance interface, on frames of the independent encoder's symbols.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "decoders/integrated/linear/engine_reads.h"
#include "decoders/symbology/pdf417/patterns.h"

namespace kestro {
namespace {

using testing_linear::EngineReads;

constexpr int32_t kPdf417Code = 0x1000;

// The base set-up has to run first, since the PDF417 settings are made on the engine it prepares.
class Pdf417Reads : public EngineReads {
 protected:
  void SetUp() override {
    EngineReads::SetUp();
    Set(Id::Pdf417Enable, 1);
    Set(Id::EdgeDecoding, 2);  // ECI transmission: the basic channel, single backslashes
  }

  void ExpectOne(Image& frame, const std::string& data, const std::string& what) {
    const auto got = Decode(frame);
    // A failed assertion returns from this helper only, before got[0] is touched; a calling loop
    // goes on to its next case, so the label has to identify the frame.
    ASSERT_EQ(got.size(), 1U) << what;
    EXPECT_EQ(got[0].code, kPdf417Code) << what;
    EXPECT_EQ(got[0].modifier, '2') << what;
    EXPECT_EQ(got[0].data, data) << what;
  }
};

TEST_F(Pdf417Reads, ReadsSizesLevelsAndTurns) {
  struct Case {
    int symbology;
    int columns;
    // Level k adds 2^(k+1) correction codewords: 2 at level 0, 512 at level 8.
    int level;
    double moduleSize;
    double angle;
    double tilt;
    std::string data;
  };
  const Case cases[] = {
      {BARCODE_PDF417, 1, 0, 3, 0, 0, "Short"},
      {BARCODE_PDF417, 2, 2, 2.5, 90, 0, "Mixed text 0123456789 and more, lower case too!"},
      {BARCODE_PDF417, 4, 3, 3, 180, 0, "12345678901234567890123456789012345678901234567890"},
      {BARCODE_PDF417, 3, 5, 3, 270, 0, "Bytes \x01\x02\xFE\\ and text"},
      {BARCODE_PDF417, 6, 4, 2, 10, 0, "A longer message that fills several rows of a wider symbol, 2026."},
      {BARCODE_PDF417, 10, 1, 2, 0, 0, "Ten data columns"},
      {BARCODE_PDF417, 3, 2, 3, 25, 30, "Leaning away"},
      {BARCODE_PDF417COMP, 3, 2, 3, 0, 0, "Compact PDF417"},
      {BARCODE_PDF417, 2, 8, 3, 0, 0, "Level 8"},
  };
  for (const Case& c : cases) {
    const Artwork artwork =
        Encode({.symbology = c.symbology, .data = c.data, .option1 = c.level, .option2 = c.columns});
    // Only the frame varies with module size, angle and tilt; the artwork itself is encoded
    // upright from symbology, data, level and columns.
    Image frame = Photograph(artwork, {.moduleSize = c.moduleSize, .angle = c.angle, .tilt = c.tilt});
    ExpectOne(frame, c.data, c.data);
  }
}

// As a screen or a file shows them: whole pixels a module, rows three modules high, no blur, at the four right angles.
TEST_F(Pdf417Reads, SharpSymbolsReadAtEveryModuleSizeAndTurn) {
  const std::string data = "Sharp PDF417";
  ModuleRows modules;
  // The encoder's module rows are repeated three times here, because the frame maker is given one
  // size for both directions.
  for (const auto& row : EncodeModules({.symbology = BARCODE_PDF417, .data = data, .option2 = 1}))
    modules.insert(modules.end(), 3, row);
  for (const int moduleSize : {2, 3, 4, 5}) {
    for (int turns = 0; turns < 4; ++turns) {
      Image frame = SharpFrame(modules, {.moduleSize = moduleSize, .quarterTurns = turns});
      ExpectOne(frame, data, std::to_string(moduleSize) + " px a module, " + std::to_string(turns) + " quarter turns");
    }
  }
}

// The patch must stay within what level 4 can repair, which is 32 correction codewords. Enlarging
// it or lowering the level can turn this into an unreadable symbol.
TEST_F(Pdf417Reads, CorrectsABlotToTheExactData) {
  const std::string data = "Damaged but still read to the very last character, 1234567890.";
  const Artwork artwork = Encode({.symbology = BARCODE_PDF417, .data = data, .option1 = 4, .option2 = 4});
  constexpr double kModule = 3;
  Image frame = BlankFrame({.moduleSize = kModule});
  Paint(frame, artwork, {.moduleSize = kModule});
  // Paper over a patch of the data columns, away from the start and stop patterns.
  const int width = static_cast<int>(artwork.image.Width() / artwork.pixelsPerModule * kModule);
  const int height = static_cast<int>(artwork.image.Height() / artwork.pixelsPerModule * kModule);
  // Artwork pixels over pixels per module, times kModule, gives frame pixels, and the corner
  // assumes a centred symbol. Four data columns make 137 modules, so a patch from a third to a
  // half of the width covers about modules 45 to 68. That is past the 34 modules of start pattern
  // and left row indicator.
  const int left = kFrameWidth / 2 - width / 2 + width / 3, top = kFrameHeight / 2 - height / 2 + height / 3;
  for (int y = top; y < top + height / 4; ++y) {
    for (int x = left; x < left + width / 6; ++x) frame.At(x, y) = 220;
  }
  // Develop comes last so that the blot goes through the same step as the painted symbol.
  Develop(frame, {.moduleSize = kModule});
  ExpectOne(frame, data, "blotted");
}

// Frames that each lose too many codewords to correct, but not the same ones: the votes of the first complete the
// second.
TEST_F(Pdf417Reads, VotesOfAnEarlierFrameCompleteALaterOne) {
  Set(Id::Pdf417VoteFrames, 3);
  Set(Id::Pdf417VoteMargin, 20);
  const std::string data = "Read over two frames, each of them half covered by a blot of paper.";
  constexpr int kDataColumns = 5;
  const Artwork artwork = Encode({.symbology = BARCODE_PDF417, .data = data, .option1 = 2, .option2 = kDataColumns});
  constexpr double kModule = 2.5;
  const double width = artwork.image.Width() / artwork.pixelsPerModule * kModule;
  const double height = artwork.image.Height() / artwork.pixelsPerModule * kModule;
  // Blanks data columns firstColumn to lastColumn, counted from 1 and both included, over the full
  // symbol height.
  const auto covered = [&](int firstColumn, int lastColumn) {
    Image frame = BlankFrame({.moduleSize = kModule});
    Paint(frame, artwork, {.moduleSize = kModule});
    const double left = kFrameWidth / 2 - width / 2, top = kFrameHeight / 2 - height / 2;
    const auto columnStart = [&](int c) {
      // Start pattern and left row indicator take 34 modules, then each column takes 17. Column 1
      // starts at module 34, or 85 pixels at 2.5 a module, and column 4 at module 85.
      return left + (2 * pdf417::kCodewordModules * 1.0 + 17.0 * (c - 1)) * kModule;
    };
    for (int y = static_cast<int>(top); y < static_cast<int>(top + height); ++y) {
      for (int x = static_cast<int>(columnStart(firstColumn)); x < static_cast<int>(columnStart(lastColumn + 1)); ++x) {
        frame.At(x, y) = 220;
      }
    }
    Develop(frame, {.moduleSize = kModule});
    return frame;
  };
  // Counts only reads that carry data, so a read with empty data does not fail the check on the
  // first frame.
  const auto withData = [](const std::vector<testing_linear::Read>& reads) {
    return std::count_if(reads.begin(), reads.end(), [](const auto& r) { return !r.data.empty(); });
  };
  // Each frame hides two of the five columns, far beyond the 8 correction codewords of level 2.
  // The first shows columns 3 to 5 and the second 1 to 3, so together they show every column. Both
  // must go to the same engine, in sequence, for the votes to add up.
  Image first = covered(1, 2);
  EXPECT_EQ(withData(Decode(first)), 0);
  Image second = covered(4, 5);
  const auto got = Decode(second);
  // Stops the test unless a read with data exists, so back() below is never called on an empty
  // list.
  ASSERT_EQ(withData(got), 1);
  EXPECT_EQ(got.back().data, data);
}

// Stricter than the covered frame above: here even a read with empty data would fail.
TEST_F(Pdf417Reads, FindsNothingOnAnEmptyFrame) {
  Image frame = BlankFrame();
  Develop(frame, {});
  EXPECT_TRUE(Decode(frame).empty());
}

}  // namespace
}  // namespace kestro
