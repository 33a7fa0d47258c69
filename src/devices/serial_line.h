// The speed and character format of a serial line, from the settings to the terminal driver.
#pragma once

#include <termios.h>

#include "settings/profile.h"

namespace kestro {

enum class Parity { None, Odd, Even, Mark, Space };

// The defaults are those of the USB serial port.
struct SerialLineSettings {
  int baud = 115200;
  Parity parity = Parity::None;
  int dataBits = 8;
  int stopBits = 1;
  bool flowControl = false;

  friend bool operator==(const SerialLineSettings&, const SerialLineSettings&) = default;
};

SerialLineSettings Rs232SettingsFromProfile(const SettingsProfile& profile);

// A speed that the driver has no code for is served at 9600 baud: no speed at all would hang the line up.
tcflag_t LineControlBits(const SerialLineSettings& settings);

// Makes the line raw with these settings and discards what is on its way.
bool ConfigureLine(int fd, const SerialLineSettings& settings);

}  // namespace kestro
