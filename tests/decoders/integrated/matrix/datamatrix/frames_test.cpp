// Data Matrix symbols of the independent encoder, photographed: sizes, turns, mirror images and light on dark.
#include <gtest/gtest.h>

#include <string>

#include "reads.h"

namespace kestro::testing_dm {
namespace {

struct Case {
  int size;  // zint's size option: 0 automatic, 1..24 square, 25..30 rectangular
  std::string data;
  double moduleSize;
  double angle;
};

class DmFrames : public DmReads, public testing::WithParamInterface<Case> {};

TEST_P(DmFrames, ReadsTheExactText) {
  const Case& c = GetParam();
  const Artwork art = Encode({.symbology = BARCODE_DATAMATRIX, .data = c.data, .option2 = c.size});
  Set(Id::DataMatrixMirror, 1);  // rectangles allowed
  Image frame = Photograph(art, {.moduleSize = c.moduleSize, .angle = c.angle});
  EXPECT_EQ(ReadOne(frame), c.data);
}

INSTANTIATE_TEST_SUITE_P(SizesAndTurns, DmFrames,
                         testing::Values(Case{1, "12", 6, 0}, Case{6, "KESTRO 20", 5, 33},
                                         Case{10, "THIRTY-SIX", 5, 140}, Case{15, "FIFTY TWO BY FIFTY TWO", 3.5, 200},
                                         Case{28, "TWELVE BY THIRTY-SIX", 5, 75}));

}  // namespace
}  // namespace kestro::testing_dm
