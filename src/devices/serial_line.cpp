#include "devices/serial_line.h"

#include <algorithm>
#include <array>

#include "board/board.h"
#include "settings/fields/host_port.h"

namespace kestro {
namespace {

struct Speed {
  int baud;
  tcflag_t bits;
};
constexpr std::array<Speed, 13> kSpeeds = {{
    {300, B300},
    {600, B600},
    {1200, B1200},
    {1800, B1800},
    {2400, B2400},
    {4800, B4800},
    {9600, B9600},
    {19200, B19200},
    {38400, B38400},
    {57600, B57600},
    {115200, B115200},
    {230400, B230400},
    {460800, B460800},
}};
constexpr int kFallbackBaud = 9600;

// By the values of "23BD" and "23PT".
constexpr std::array kBaudByCode = {300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600, 115200};
constexpr std::array kParityByCode = {Parity::Odd, Parity::Space, Parity::Even, Parity::Mark};

// In the order of Parity.
constexpr std::array<tcflag_t, 5> kParityBits = {0, PARENB | PARODD, PARENB, PARENB | PARODD | CMSPAR, PARENB | CMSPAR};
// For five to eight data bits.
constexpr std::array<tcflag_t, 4> kSizeBits = {CS5, CS6, CS7, CS8};

}  // namespace

SerialLineSettings Rs232SettingsFromProfile(const SettingsProfile& profile) {
  const size_t baudCode = profile[kBaudCode];
  SerialLineSettings settings{.baud = baudCode < kBaudByCode.size() ? kBaudByCode[baudCode] : kFallbackBaud};
  if (profile[kScanCodeLine]) return settings;
  const size_t parityCode = profile[kParityCode];
  settings.parity = parityCode < kParityByCode.size() ? kParityByCode[parityCode] : Parity::None;
  settings.dataBits = profile[kEightDataBits] ? 8 : 7;
  settings.stopBits = profile[kOneStopBit] ? 1 : 2;
  return settings;
}

tcflag_t LineControlBits(const SerialLineSettings& settings) {
  const auto speed = std::ranges::find(kSpeeds, settings.baud, &Speed::baud);
  return (speed != kSpeeds.end() ? speed->bits : B9600) | kParityBits[static_cast<size_t>(settings.parity)] |
         kSizeBits[std::clamp(settings.dataBits, 5, 8) - 5] | (settings.stopBits == 2 ? CSTOPB : 0) |
         (settings.flowControl ? CRTSCTS : 0);
}

bool ConfigureLine(int fd, const SerialLineSettings& settings) {
  termios line{};
  line.c_cflag = LineControlBits(settings) | CREAD | CLOCAL;
  line.c_cc[VMIN] = 1;
  if (settings.parity != Parity::None) line.c_iflag = INPCK | IGNPAR;

  Board& board = TheBoard();
  board.FlushLine(fd, TCIOFLUSH);
  if (board.SetLineSettings(fd, line) < 0) return false;
  board.SetLineFlow(fd, TCOOFF);
  board.SetLineFlow(fd, TCOON);
  return true;
}

}  // namespace kestro
