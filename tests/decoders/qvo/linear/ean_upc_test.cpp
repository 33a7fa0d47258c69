#include "decoders/qvo/linear/symbologies/ean_upc.h"

#include <gtest/gtest.h>

#include "bench.h"
#include "support/frames.h"

namespace kestro::qvo {
namespace {

struct FrameCase {
  int symbology;
  const char* data;
  const char* text;
  const char* aim;
};

TEST(QvoEanUpc, ReadsZintFramesInBothDirections) {
  const std::vector<FrameCase> cases = {
      {BARCODE_EANX, "590123412345", "5901234123457", "]E0"},
      {BARCODE_UPCA, "01234567890", "0012345678905", "]E0"},
      {BARCODE_EANX, "9638507", "96385074", "]E4"},
      {BARCODE_UPCE, "0123456", "01234565", "]X0"},  // the 8-digit form is not the 13-digit one of ]E0
  };
  for (const FrameCase& c : cases) {
    for (const double angle : {0.0, 180.0}) {
      LinearBench bench;
      bench.Show(Photograph(Encode({.symbology = c.symbology, .data = c.data}), {.moduleSize = 2.5, .angle = angle}));
      EXPECT_GT(bench.ScanRows(), 0) << c.data << " " << angle;
      EXPECT_EQ(bench.Text(), c.text) << c.data << " " << angle;
      EXPECT_EQ(bench.Aim(), c.aim) << c.data << " " << angle;
    }
  }
}

TEST(QvoEanUpc, UpcEExpansion) {
  std::array<uint8_t, 13> out{};
  const std::array<uint8_t, 8> upcE = {'0', '1', '2', '3', '4', '5', '6', '5'};
  EXPECT_TRUE(QvoUpcEExpand(out, upcE));
  EXPECT_EQ(std::string(out.begin(), out.end()), "0012345000065");
}

}  // namespace
}  // namespace kestro::qvo

namespace kestro::qvo {
namespace {

TEST(QvoEanUpc, ReadsAddOnsInBothDirections) {
  const std::vector<FrameCase> cases = {
      {BARCODE_EANX, "978020137962+51995", "978020137962451995", "]E3"},
      {BARCODE_EANX, "590123412345+12", "590123412345712", "]E3"},
  };
  for (const FrameCase& c : cases) {
    for (const double angle : {0.0, 180.0}) {
      LinearBench bench;
      bench.SetByte('K', 0, 0x8F | 0x30);  // both add-ons on
      bench.Restart();
      bench.Show(Photograph(Encode({.symbology = c.symbology, .data = c.data}), {.moduleSize = 2.2, .angle = angle}));
      EXPECT_GT(bench.ScanRows(), 0) << c.data << " " << angle;
      EXPECT_EQ(bench.Text(), c.text) << c.data << " " << angle;
      EXPECT_EQ(bench.Aim(), c.aim) << c.data << " " << angle;
    }
  }
}

TEST(QvoEanUpc, A378NumberNeedsItsFiveDigitAddOn) {
  LinearBench bench;
  bench.SetByte('K', 0, 0x8F | 0x20);
  bench.Restart();
  bench.Show(Photograph(Encode({.symbology = BARCODE_EANX, .data = "378012345678"}), {.moduleSize = 2.5}));
  EXPECT_EQ(bench.ScanRows(), 0);
}

}  // namespace
}  // namespace kestro::qvo
