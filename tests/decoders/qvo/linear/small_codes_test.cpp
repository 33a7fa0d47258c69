#include <gtest/gtest.h>

#include "bench.h"
#include "support/frames.h"

namespace kestro::qvo {
namespace {

struct Frame {
  int symbology;
  std::string data;
  int option2 = 0;
};

// Reads one zint frame with the group's first store byte set; empty when the acceptance check refused it.
std::string ReadFrame(LinearBench& bench, uint8_t group, uint8_t byte0, const Frame& f, double angle) {
  bench.SetByte(group, 0, byte0);
  bench.Restart();
  bench.Show(Photograph(Encode({.symbology = f.symbology, .data = f.data, .option2 = f.option2}),
                        {.moduleSize = 2.5, .angle = angle}));
  bench.ScanRows();
  return bench.engine.result.aimCode == 0 ? "" : bench.Text() + bench.Aim();
}

TEST(QvoSmallCodes, ReadZintFramesInBothDirections) {
  struct Case {
    uint8_t group, byte0;
    Frame frame;
    std::string expected;
  };
  const Case kCases[] = {
      // Code 11: one check character (5), two (5 and K = 9), sent or dropped.
      {'J', 0x0B, {BARCODE_CODE11, "123-45", 1}, "123-455]H0"},
      {'J', 0x0D, {BARCODE_CODE11, "123-45", 0}, "123-4552]H1"},
      {'J', 0x05, {BARCODE_CODE11, "123-45", 0}, "123-45]H3"},
      // MSI: one modulo-10 check digit, or two.
      {'F', 0x8B, {BARCODE_MSI_PLESSEY, "1234567", 1}, "12345674]M0"},
      {'F', 0x83, {BARCODE_MSI_PLESSEY, "1234567", 1}, "1234567]M1"},
      {'F', 0x8D, {BARCODE_MSI_PLESSEY, "1234567", 2}, "123456741]X0"},
  };
  for (const Case& c : kCases) {
    for (const double angle : {0.0, 180.0}) {
      LinearBench bench;
      EXPECT_EQ(ReadFrame(bench, c.group, c.byte0, c.frame, angle), c.expected) << c.frame.data << " at " << angle;
    }
  }
}

}  // namespace
}  // namespace kestro::qvo
