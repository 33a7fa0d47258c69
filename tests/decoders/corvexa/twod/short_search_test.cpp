#include "decoders/corvexa/support.h"

namespace kestro {
namespace {

// Four rounds reach none of the finders of so large a symbol. Sixty frames are one second.
TEST(ShortSearch, GoesOnInTheNextImagesUntilItHasReachedEveryCorner) {
  const Artwork symbol = Encode({BARCODE_QRCODE, "A scanner at rest sees the same frame again and again."});
  for (const double angle : {0, 90, 180, 270}) {
    CvxRig rig({{MenuTag::QrOn, 1}, {MenuTag::MaxRounds, 4}});
    EXPECT_TRUE(rig.Read(Photograph(symbol, {.moduleSize = 7, .angle = angle}), 60)) << angle;
  }
}

}  // namespace
}  // namespace kestro
