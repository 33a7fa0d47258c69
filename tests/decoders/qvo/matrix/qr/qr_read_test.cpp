#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace kestro::qvo
