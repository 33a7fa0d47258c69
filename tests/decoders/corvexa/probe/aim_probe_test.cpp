/*
 * Sends frames to the rig as probe requests, which either try a fast read or just measure the
 * picture. Measurements stay in the context until CvxGetProbeMeasures fetches them, and the change
 * is taken against the frame probed before, so the order of the probes matters.
 */
#include "decoders/corvexa/support.h"

namespace kestro {
namespace {

using enum CvxProbeRequest::Kind;

std::optional<CvxRead> Probe(CvxRig& rig, const Image& frame, CvxProbeRequest::Kind kind = Read) {
  return rig.Request(CvxProbeRequest{kind, {.view = frame.View()}});
}

TEST(CvxAimProbe, ReadsAtAnyAngleAsAFastRead) {
  CvxRig rig({{MenuTag::UpcAOn, 1}, {MenuTag::Ean13On, 1}, {MenuTag::Ean13SendCheck, 1}});
  for (const ZintSymbol& symbol : {ZintSymbol{.data = "Probe 14", .height = 25},
                                   {.symbology = BARCODE_EANX, .data = "4006381333931", .height = 25}}) {
    for (int angle = 0; angle < 360; angle += 45) {
      const auto read = Probe(rig, Photograph(Encode(symbol), {.angle = angle + 10.0}));
      ASSERT_TRUE(read) << symbol.data << " at " << angle;
      EXPECT_EQ(read->data, symbol.data);
      EXPECT_FALSE(read->fullRead);
    }
  }
}

TEST(CvxAimProbe, MeasuresTextureAndChangeWithoutReading) {
  CvxRig rig;
  Probe(rig, BlankFrame(), Measure);
  EXPECT_EQ(CvxGetProbeMeasures(rig.ctx).texture, 0);
  // No earlier frame exists to compare with, and the change is then reported as 4096.
  EXPECT_EQ(CvxGetProbeMeasures(rig.ctx).change, 4096);

  const Image frame = Photograph(Encode({BARCODE_CODE128, "Probe 15"}));
  EXPECT_FALSE(Probe(rig, frame, Measure));
  EXPECT_GT(CvxGetProbeMeasures(rig.ctx).texture, 8000);
  EXPECT_GT(CvxGetProbeMeasures(rig.ctx).change, 0);
  Probe(rig, frame, Measure);
  EXPECT_EQ(CvxGetProbeMeasures(rig.ctx).change, 0);
}

TEST(CvxAimProbe, StaysInsideASmallStripedImage) {
  CvxRig rig;
  for (int slant = 0; slant < 4; ++slant) {
    Bytes pixels(162 * 162);
    // The buffer holds exactly the image. Stripes four pixels wide fill the first 40 columns, and
    // each row shifts them by slant pixels: at slant 1, column 3 is dark in row 0 and light in row
    // 1.
    for (int at = 0; at < 162 * 162; ++at)
      pixels[at] = (at % 162 + slant * (at / 162)) % 8 < 4 && at % 162 < 40 ? 0 : 255;
    const ImageView view{.pixels = pixels.data(), .width = 162, .height = 162, .stride = 162};
    EXPECT_FALSE(rig.Request(CvxProbeRequest{Read, {.view = view}}));
  }
}

}  // namespace
}  // namespace kestro
