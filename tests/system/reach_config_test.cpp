// Settings, menu codes and host steps of the configuration that a user reaches only by asking for them, each through
// the whole firmware: the command is answered, and what it changes shows in the next answer or read.
#include <gmock/gmock.h>

#include "support/scanner_fixture.h"

namespace kestro {
namespace {

const std::string kAck = "\x06";
const std::string kNak = "\x15";

class ReachConfig : public ScannerTest {
 protected:
  std::string Read(const std::string& data) {
    EXPECT_TRUE(Scan({BARCODE_CODE128, data}, {.moduleSize = 2})) << data;
    return Receive();
  }
};

// The sensor has no digital gain: DGAIN is refused by the camera and keeps no value, so the output window that
// shares its byte stays as it was.
TEST_F(ReachConfig, DigitalGainLeavesTheDataWhole) {
  Boot({"IF 1"});
  EXPECT_EQ(Command("DGAIN 2"), "DGAIN 2" + kAck);
  EXPECT_EQ(Read("ABC123"), "ABC123\r");
  EXPECT_EQ(Command("DGAIN ?"), "DGAIN 0" + kAck);
}

}  // namespace
}  // namespace kestro
