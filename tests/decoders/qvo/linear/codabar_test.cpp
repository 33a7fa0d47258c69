/*
 * Reads drawn Codabar symbols through the whole line decoder and checks how the settings shape the
 * text. Settings are written as raw bytes and take effect at Restart, so each test sets them,
 * restarts and only then shows its frame. Frames turned by 180 degrees must give the same text as
 * upright ones.
 */
#include "decoders/qvo/linear/symbologies/codabar.h"

#include <gtest/gtest.h>

#include "bench.h"
#include "support/frames.h"

namespace kestro::qvo {
namespace {

TEST(QvoCodabar, ReadsZintFramesInBothDirections) {
  for (const double angle : {0.0, 180.0}) {
    LinearBench bench;
    bench.SetByte(0x40, 0, 0x01 | 2 << 1);  // on, start and stop in upper case
    bench.Restart();
    bench.Show(
        Photograph(Encode({.symbology = BARCODE_CODABAR, .data = "A123456B"}), {.moduleSize = 2.5, .angle = angle}));
    EXPECT_GT(bench.ScanRows(), 0) << angle;
    EXPECT_EQ(bench.Text(), "A123456B") << angle;
    EXPECT_EQ(bench.Aim(), "]F0") << angle;
  }
}

TEST(QvoCodabar, StartAndStopOutputForms) {
  struct Case {
    uint8_t output;
    const char* text;
  };
  for (const Case c : {Case{0, "40156"}, Case{1, "a40156d"}, Case{3, "a40156e"}}) {
    LinearBench bench;
    // Bit 0 switches the symbology on and the output form sits above it: form 3 gives 0x01 | 6 =
    // 7. Forms 0, 1 and 3 drop the start and stop, write them in lower case, or write the stop D
    // as e.
    bench.SetByte(0x40, 0, uint8_t(0x01 | c.output << 1));
    bench.Restart();
    bench.Show(Photograph(Encode({.symbology = BARCODE_CODABAR, .data = "A40156D"}), {.moduleSize = 2.5}));
    EXPECT_GT(bench.ScanRows(), 0) << int(c.output);
    EXPECT_EQ(bench.Text(), c.text) << int(c.output);
  }
}

TEST(QvoCodabar, DisabledByDefault) {
  LinearBench bench;
  bench.Show(Photograph(Encode({.symbology = BARCODE_CODABAR, .data = "A123456B"}), {.moduleSize = 2.5}));
  EXPECT_EQ(bench.ScanRows(), 0);
}

}  // namespace
}  // namespace kestro::qvo

namespace kestro::qvo {
namespace {

TEST(QvoCodabar, JoinsTwoSymbolsSideBySide) {
  for (const double angle : {0.0, 180.0}) {
    LinearBench bench;
    bench.SetByte(0x40, 0, 0x01 | 2 << 1);
    bench.SetByte(0x40, 1, 2 << 1);  // join when a second symbol follows
    bench.Restart();
    // Twelve modules apart: a gap the line's binarisation does not take for the end of the symbol.
    const bool turned = angle != 0;
    // The centres lie one symbol of 66 modules and the gap apart: 156 pixels at 2 per module, so b
    // is 396.
    const int a = 240, b = 240 + 66 * 2 + 12 * 2;
    // A half turn also reverses the reading direction. Swapping the centres keeps A1234D ahead of
    // D5678B, and the two D characters where they meet are dropped from the text.
    Shot left{.moduleSize = 2, .angle = angle, .centre = {turned ? b : a, 240}};
    Shot right{.moduleSize = 2, .angle = angle, .centre = {turned ? a : b, 240}};
    Image frame = BlankFrame(left);
    Paint(frame, Encode({.symbology = BARCODE_CODABAR, .data = "A1234D"}), left);
    Paint(frame, Encode({.symbology = BARCODE_CODABAR, .data = "D5678B"}), right);
    Develop(frame, left);
    bench.Show(frame);
    EXPECT_GT(bench.ScanRows(), 0) << angle;
    EXPECT_EQ(bench.Text(), "A12345678B") << angle;
  }
}

}  // namespace
}  // namespace kestro::qvo
