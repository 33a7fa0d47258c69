#include <gtest/gtest.h>

#include <string>

#include "qr_fixture.h"

namespace kestro::qvo {
namespace {

TEST(QvoMicroQr, ReadsEveryVersionAndLevelInFourTurns) {
  struct Case {
    int version;
    int level;  // zint: 1 L, 2 M, 3 Q
    std::string data;
  };
  const Case cases[] = {
      {1, 1, "12345"},  {2, 1, "AB12"},          {2, 2, "4711"},       {3, 1, "MICRO QR 3"},
      {3, 2, "m3byte"}, {4, 1, "Micro QR four"}, {4, 2, "M4 level M"}, {4, 3, "M4Q 123"},
  };
  for (const Case& c : cases) {
    for (const double angle : {0.0, 90.0, 180.0, 270.0}) {
      SCOPED_TRACE(c.data + " at " + std::to_string(angle));
      QrReader reader;
      reader.Store()[qr_setting::kOptionByte] = 0;
      reader.Store()[qr_setting::kMicroQr] = 1;
      reader.Show(QrFrame({BARCODE_MICROQR, c.data, c.level, c.version}, {.moduleSize = 6, .angle = angle}));
      EXPECT_EQ(reader.Read(), c.data) << reader.Describe();
      EXPECT_EQ(reader.engine.result.symbology, 41);
    }
  }
}

// The timing patterns run up to ten modules beyond the finder: under a turn, a tilt or small modules the finder's own
// axes miss them, and the data can imitate a second finder. Blurred and tilted, the far corner, which no pattern
// marks, is found by the block that corrects.
TEST(QvoMicroQr, ReadsTurnedTiltedAndSmallSymbols) {
  struct Case {
    std::string data;
    int version;
    double moduleSize, angle, tilt;
    double blur = 0.6;
  };
  const Case cases[] = {
      {"L5GPZOHXI", 4, 5, 0, 0},   {"MICRO QR 3", 3, 4.5, 17, 0},      {"M4 level M", 4, 4.5, 33, 0},
      {"AB12", 2, 4.5, 52, 30},    {"Micro QR four", 4, 5, 71, 35},    {"m3byte", 3, 3, 24, 0},
      {"12345", 2, 3, 200, 25},    {"M4Q 123", 4, 3, 305, 20},         {"M4 level M", 4, 3.5, 0, 35, 1.2},
      {"AB12", 2, 6, 77, 40, 1.2}, {"M4 level M", 4, 6, 150, 35, 1.2}, {"M4 level M", 4, 4.5, 33, 35, 1.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data + " at " + std::to_string(c.angle) + ", tilt " + std::to_string(c.tilt));
    QrReader reader;
    reader.Store()[qr_setting::kOptionByte] = 0;
    reader.Store()[qr_setting::kMicroQr] = 1;
    reader.Show(QrFrame({BARCODE_MICROQR, c.data, 2, c.version},
                        {.moduleSize = c.moduleSize, .angle = c.angle, .tilt = c.tilt, .blur = c.blur, .paper = 200}));
    EXPECT_EQ(reader.Read(), c.data) << reader.Describe();
  }
}

TEST(QvoMicroQr, IsNotReadWhileOff) {
  QrReader reader;
  reader.Show(QrFrame({BARCODE_MICROQR, "12345"}, {.moduleSize = 6}));
  EXPECT_FALSE(reader.Read());
}

}  // namespace
}  // namespace kestro::qvo
