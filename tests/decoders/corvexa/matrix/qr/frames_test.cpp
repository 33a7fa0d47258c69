#include <gmock/gmock.h>

#include "decoders/corvexa/matrix/qr/finder.h"
#include "decoders/corvexa/scene.h"
#include "decoders/corvexa/twod/candidate.h"
#include "decoders/corvexa/twod/qr_sweep.h"

namespace kestro {
namespace {

using enum MenuTag;
using testing::HasSubstr;

const std::string kText = "12345";
constexpr CvxPoint kCentre{320, 240};

ZintSymbol Qr(int version) { return {BARCODE_QRCODE, kText, 2, version}; }
ZintSymbol Micro(int version) { return {BARCODE_MICROQR, kText, 1, version}; }

struct QrRig : CvxRig {
  explicit QrRig(Settings settings = {}) : CvxRig({{QrOn, 1}, {MaxRounds, 0}}) { Set(settings); }
};

// An upright symbol with modules of five pixels, for trying one way of reading alone.
struct QrScene : CvxScene {
  explicit QrScene(const ModuleRows& rows)
      : CvxScene(Photograph(DrawModules(rows), {.moduleSize = 5}), {{QrOn, 1}, {AimWindow, 0}}), size(rows.size()) {}

  CvxPoint Module(int x, int y) const { return kCentre + CvxPoint{2 * x + 1 - size, 2 * y + 1 - size} * 5 / 2; }

  // From the finder centred on a module; `a` points into the symbol, and so does the quarter turn anticlockwise of it.
  bool Reads(bool (*route)(CorvexaContext&, const Quad&), int x, int y, CvxPoint a) {
    const CvxPoint b = -CvxPointPerp(a);
    const CvxPoint centre = Module(x, y);
    ctx.probe = {centre * 8, a * 160, b * 160};
    const Quad square{centre - (a + b) * 25, centre + (b - a) * 25, centre + (a + b) * 25, centre + (a - b) * 25};
    return Run([&] { route(ctx, square); }).value_or(CvxRead{}).data == kText;
  }

  int size;
};

TEST(QrFrames, ReadsTurnedMirroredAndInverted) {
  for (const ZintSymbol& symbol : {Qr(1), Qr(2), Qr(7), Qr(20), Micro(1), Micro(2), Micro(3), Micro(4)}) {
    const Artwork artwork = Encode(symbol);
    const double size = symbol.option2 == 20 ? 3.2 : 5;
    for (const Shot& shot : {Shot{size}, Shot{size, 115}, Shot{.moduleSize = size, .angle = 200, .mirrored = true},
                             Shot{.moduleSize = size, .angle = 310, .inverted = true}}) {
      const auto read = QrRig().Read(Photograph(artwork, shot)).value_or(CvxRead{});
      EXPECT_EQ(read.letter + read.aim + read.data, "s]Q1" + kText)
          << symbol.symbology << " version " << symbol.option2 << " at " << shot.angle;
    }
  }
}

// As a screen shows it, up to so close that the finder's middle covers whole blocks of the image.
TEST(QrFrames, ReadsASharpSymbolAtEveryRightAngle) {
  for (const ZintSymbol& symbol : {Qr(1), Micro(1), Micro(4)}) {
    const ModuleRows modules = EncodeModules(symbol);
    for (const int moduleSize : {3, 8, 20}) {
      for (int turns = 0; turns < 4; ++turns) {
        EXPECT_EQ(QrRig().Text(SharpFrame(modules, {.moduleSize = moduleSize, .quarterTurns = turns})), kText)
            << symbol.symbology << " version " << symbol.option2 << ", " << moduleSize << " pixels a module, "
            << 90 * turns << " degrees";
      }
    }
  }
}

TEST(QrFrames, TheAlignmentPatternsCarryALargeSymbolThroughPerspective) {
  EXPECT_EQ(QrRig().Text(Photograph(Encode(Qr(14)), {.moduleSize = 4.5, .angle = 10, .tilt = 20})), kText);
}

// Upright, blurred and on grey, at every size from four to thirteen pixels a module.
TEST(QrFrames, ReadsAnUprightSymbolAtAnyModuleSize) {
  const std::pair<const char*, std::array<double, 2>> symbols[] = {
      {"Hi", {4, 13}}, {"https://example.org/a/longer/text/for/version3", {4, 9}}};
  for (const auto& [text, sizes] : symbols) {
    const Artwork artwork = Encode({BARCODE_QRCODE, text});
    for (double moduleSize = sizes[0]; moduleSize <= sizes[1]; ++moduleSize) {
      const Shot shot{.moduleSize = moduleSize, .blur = 0.8, .ink = 0, .paper = 200};
      EXPECT_EQ(QrRig().Text(Photograph(artwork, shot)), text) << moduleSize;
    }
  }
}

TEST(QrFrames, DeliversTheCornerModulesInTheSymbolsOwnOrder) {
  for (const auto& [symbol, modules] : {std::pair{Qr(2), 24}, {Micro(4), 16}}) {
    for (const bool mirrored : {false, true}) {
      const auto read = QrRig().Read(Photograph(Encode(symbol), {.moduleSize = 6, .mirrored = mirrored})).value();
      const int y = modules * 3;
      const int x = mirrored ? -y : y;
      const Quad corners{{{-x, -y}, {x, -y}, {x, y}, {-x, y}}};
      for (int k = 0; k < 4; ++k) EXPECT_TRUE(Near(read.corners[k], kCentre + corners[k], 3));
      EXPECT_EQ(read.size[0], modules);
    }
  }
}

TEST(QrFrames, EachRouteReadsAloneFromEachFinder) {
  for (const int version : {1, 3}) {
    for (const auto route : {qr::CvxQrFromFinder, qr::CvxMicroQrDecode}) {
      QrScene scene(EncodeModules(Qr(version)));
      SCOPED_TRACE(testing::Message() << version << (route == qr::CvxQrFromFinder ? " by timing" : " by outline"));
      const int far = scene.size - 4;
      EXPECT_TRUE(scene.Reads(route, 3, 3, {0, 1}));
      EXPECT_TRUE(scene.Reads(route, far, 3, {-1, 0}));
      EXPECT_TRUE(scene.Reads(route, 3, far, {1, 0}));
    }
  }
}

TEST(QrFrames, TheOutlineTakesOverWhenTimingPatternsOrFindersAreDamaged) {
  ModuleRows rows = EncodeModules(Qr(3));
  rows[6][10] = false;
  EXPECT_TRUE(QrScene(rows).Reads(qr::CvxQrFromFinder, 3, 3, {0, 1}));
  rows[6][14] = false;
  EXPECT_FALSE(QrScene(rows).Reads(qr::CvxQrFromFinder, 3, 3, {0, 1}));
  for (int i = 0; i < 25; ++i) rows[23 + i / 5][1 + i % 5] = true;
  EXPECT_TRUE(QrScene(rows).Reads(qr::CvxMicroQrDecode, 3, 3, {0, 1}));
}

TEST(QrFrames, AnAlignmentPatternLeadsToTheFinders) {
  QrScene scene(EncodeModules(Qr(4)));
  const CvxCrossing ring = scene.Seed(scene.Module(27, 26), {1, 0});
  EXPECT_TRUE(scene.Run([&] { CvxTraceCandidate(scene.ctx, ring, CvxSeedKind::Any); }));
}

TEST(QrFrames, TheSweepFindsAFinderOnceAQrCodeHasBeenRead) {
  QrScene scene(EncodeModules(Qr(6)));
  EXPECT_FALSE(CvxQrSweep(scene.ctx).Active());
  scene.ctx.qrSweepAllowance = 1;
  CvxQrSweep sweep(scene.ctx);
  EXPECT_TRUE(scene.Run([&] {
    while (sweep.StepsMade() < 60 && !scene.ctx.Stopped()) sweep.Step(scene.ctx);
  }));
}

TEST(QrFrames, JoinsAStructuredSetOnlyWhenAskedTo) {
  const auto part = [](int index, const char* text) {
    ZintSymbol symbol{.symbology = BARCODE_QRCODE, .data = text, .structuredAppend = {index, 2, "4"}};  // a ^ b ^ c ^ d
    return Photograph(Encode(symbol), {.moduleSize = 5});
  };
  EXPECT_EQ(QrRig({{QrAppend, 0}}).Text(part(2, "cd")), "cd");
  QrRig rig({{QrAppend, 1}});
  EXPECT_FALSE(rig.Read(part(2, "cd")));
  EXPECT_EQ(rig.Text(part(1, "ab")), "abcd");
}

TEST(QrFrames, ReportsThePrintQuality) {
  const auto report = [](const ZintSymbol& symbol, int level) {
    return QrRig({{QualityReport, level}}).Read(Photograph(Encode(symbol), {.moduleSize = 6})).value().report;
  };
  const std::string full = report(Qr(2), 1);
  EXPECT_THAT(full, HasSubstr("QR CODE: MODEL 2 VERSION 2 (25 x 25 modules)\r\n"));
  EXPECT_THAT(full, HasSubstr("Level \"M\"\r\n  Data Field: 28 data & 16 checks in 1 block(s) of GF(256)\r\n"));
  EXPECT_THAT(full, HasSubstr("[A] < Data Safety Margin = 100%\r\n[A] < Horizontal Print Growth"));
  const std::string micro = report(Micro(3), 1);
  EXPECT_THAT(micro, HasSubstr("MICRO QR CODE: VERSION M3 (15 x 15 modules)\r\n"));
  EXPECT_THAT(micro, HasSubstr("11 data & 6 checks in GF(256), 0 Erasures & 0 Errors\r\n"));
  EXPECT_THAT(micro, HasSubstr("[A] < Vertical Print Growth"));
  EXPECT_EQ(report(Qr(2), 4), "");
}

}  // namespace
}  // namespace kestro

namespace kestro {
namespace {

// A small upright symbol, softened as a camera shows it. The reader reads every size on the first image once the pass
// may go on; under the factory's four rounds the seeds reach a finder only where a corner cell of the busy region lies
// within ten pixels of the symbol, which leaves some sizes to the next images of a scanner at rest.
TEST(QrFirstImage, ReadsAVersionOneSymbolAtEverySize) {
  const Artwork symbol = Encode({BARCODE_QRCODE, "Hi"});
  for (const double moduleSize : {4, 5, 6, 7, 8, 9, 10, 11, 12, 13}) {
    const Image frame = Photograph(symbol, {.moduleSize = moduleSize, .blur = 0.8, .paper = 200});
    EXPECT_EQ(QrRig().Text(frame), "Hi") << moduleSize;
    EXPECT_EQ(CvxRig({{QrOn, 1}, {MaxRounds, 4}}).Text(frame, 5), "Hi") << moduleSize;
  }
}

// A symbol straight from the encoder, enlarged by whole pixels to eight a module and shown sharp on white. The pass
// that may go on reads it on the first image; under the factory's four rounds each image seeds only one corner of the
// busy region, whose cells lie just outside the symbol, so the turns of the search reach a finder only in a later
// image.
TEST(QrFirstImage, ReadsASharpSymbolAsTheEncoderGivesIt) {
  const std::string text = "https://example.org/kestro";
  const Image frame =
      Photograph(Encode({BARCODE_QRCODE, text}), {.moduleSize = 8, .blur = 0, .noise = 0, .ink = 0, .paper = 255});
  EXPECT_EQ(QrRig().Text(frame), text);
  EXPECT_EQ(CvxRig({{QrOn, 1}, {MaxRounds, 4}}).Text(frame, 8), text);
}

}  // namespace
}  // namespace kestro
