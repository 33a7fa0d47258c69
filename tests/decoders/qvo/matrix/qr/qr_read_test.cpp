#include <gtest/gtest.h>

#include <string>

#include "decoders/qvo/protocol/groups.h"
#include "qr_fixture.h"

namespace kestro::qvo {
namespace {

std::string Message(int length) {
  std::string text;
  for (int i = 0; text.size() < size_t(length); ++i) text += "Kestro reads QR " + std::to_string(i) + "; ";
  return text.substr(0, size_t(length));
}

struct Case {
  int version;
  int level;  // zint: 1 L .. 4 H
  double module;
  double angle;
};

TEST(QvoQrRead, ReadsVersionsLevelsAndTurns) {
  const Case cases[] = {
      {1, 1, 5, 0},    {1, 4, 4.5, 0},  {2, 2, 4, 0},   {2, 3, 4, 90},  {7, 1, 4, 0},   {7, 4, 4, 180},
      {14, 2, 4, 0},   {14, 3, 4, 20},  {21, 1, 4, 0},  {1, 2, 10, 0},  {3, 4, 6, 270}, {5, 3, 4, 10},
      {25, 2, 3.6, 0}, {40, 1, 2.6, 0}, {10, 4, 5, 15}, {10, 2, 5, 65},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("version " + std::to_string(c.version) + " level " + std::to_string(c.level) + " angle " +
                 std::to_string(c.angle));
    const std::string data = Message(c.version * 6);
    QrReader reader;
    reader.Show(QrFrame({BARCODE_QRCODE, data, c.level, c.version}, {.moduleSize = c.module, .angle = c.angle}));
    EXPECT_EQ(reader.Read(), data) << reader.Describe();
  }
}

// Turned by about half a right angle, a finder is higher down the columns than it is wide in steps of the axes: the
// grid is fitted with the module size counted in those steps.
TEST(QvoQrRead, ReadsSymbolsTurnedByHalfARightAngle) {
  const Case cases[] = {{8, 2, 4.5, 45}, {5, 2, 5, 135}, {3, 2, 6, 315}, {4, 3, 5, 50}, {2, 1, 7, 225}};
  for (const Case& c : cases) {
    SCOPED_TRACE("version " + std::to_string(c.version) + " angle " + std::to_string(c.angle));
    const std::string data = Message(c.version * 6);
    QrReader reader;
    reader.Show(QrFrame({BARCODE_QRCODE, data, c.level, c.version}, {.moduleSize = c.module, .angle = c.angle}));
    EXPECT_EQ(reader.Read(), data) << reader.Describe();
  }
}

// A capture rule beside a QR Code symbol fits the frame by the edge scans, which leave the traced edges unset; any
// other rule leaves the traces to it.
TEST(QvoQrRead, ACaptureRuleBesideQrCodeFitsTheFrameByScans) {
  namespace store = capture_rule_store;
  struct Rule {
    uint32_t index;
    uint8_t mode, symbology;
    bool scans;
  };
  const Rule rules[] = {{0, 0, 0, false}, {2, 1, 41, true}, {0, 2, 41, false}, {3, 1, 23, false}};
  const std::string data = Message(30);
  for (const Rule& rule : rules) {
    SCOPED_TRACE("rule " + std::to_string(rule.index) + " mode " + std::to_string(rule.mode) + " symbology " +
                 std::to_string(rule.symbology));
    QrReader reader;
    const auto record = SetupStore(reader.engine.protocol, store::kGroup).subspan(rule.index * store::kRuleBytes);
    record[store::kMode] = rule.mode;
    record[store::kSymbology] = rule.symbology;
    EXPECT_EQ(QvoQrRegionModeSet(reader.engine), rule.scans);
    reader.Show(QrFrame({BARCODE_QRCODE, data, 2, 3}, {.moduleSize = 5}));
    EXPECT_EQ(reader.Read(), data) << reader.Describe();
    const auto& traced = reader.Context().frame.left;
    EXPECT_EQ(traced[0].x == 0 && traced[0].y == 0 && traced[1].x == 0 && traced[1].y == 0, rule.scans);
  }
}

}  // namespace
}  // namespace kestro::qvo

namespace kestro::qvo {
namespace {

// As a screen shows them: whole pixels a module, no blur, at every right angle. The frame traced from the finders
// ends on the symbol's outer corners; the corner sampler moves them onto the centres of the four corner modules.
TEST(QvoQrRead, SharpSymbolsAndTheirCornerModuleCentres) {
  for (const int module : {3, 6, 9}) {
    for (int turns = 0; turns < 4; ++turns) {
      SCOPED_TRACE("module " + std::to_string(module) + " turns " + std::to_string(turns));
      const std::string data = "SHARP 21 X 21";
      QrReader reader;
      reader.Show(SharpFrame(EncodeModules({.symbology = BARCODE_QRCODE, .data = data, .option1 = 2, .option2 = 1}),
                             {.moduleSize = module, .quarterTurns = turns}));
      ASSERT_EQ(reader.Read(), data) << reader.Describe();
      const QvoQrContext& qr = reader.Context();
      const auto& outer = qr.frame.outer;  // TL, TR, BR, BL
      const auto centres = QvoQrCornersToModuleCentres(qr, reader.engine.image, outer);
      ASSERT_TRUE(centres.has_value());
      const int n = qr.size;
      for (size_t i = 0; i < 4; ++i) {
        const QvoPoint corner = outer[i], next = outer[(i + 1) % 4], previous = outer[(i + 3) % 4];
        const QvoPoint expected = corner + (next - corner) / (2 * n) + (previous - corner) / (2 * n);
        EXPECT_NEAR((*centres)[i].x, expected.x, 2) << i;
        EXPECT_NEAR((*centres)[i].y, expected.y, 2) << i;
      }
    }
  }
}

}  // namespace
}  // namespace kestro::qvo
