// A serial port: the firmware holds the master of a pseudo-terminal, and the host its slave.
#pragma once

#include <termios.h>

#include <filesystem>
#include <set>
#include <string>

#include "sim/devices/device.h"

namespace kestro::sim {

class SerialPort final : public Device {
 public:
  // Makes `link` point to the host's end, for any serial program to open.
  explicit SerialPort(std::filesystem::path link);
  ~SerialPort() override;

  // The host's end, for a host inside this process. Once some kilobytes lie unread, the firmware's writes stall.
  void HostSend(ByteView bytes);
  std::string HostReceive();
  // The cable is pulled and plugged in again: what the firmware has open is dead, and it must open the port anew.
  void HangUp();
  bool IsOpen() const;
  // Bytes from the host wait on a port that the firmware has open.
  bool HasHostInput() const;

  // Linux forces a pseudo-terminal to 8 bits without parity, so the settings are only recorded.
  termios LineSettings() const;
  void SetLineSettings(const termios& settings);
  void DiscardInput();

  int Open() override;
  void Close(int fd) override;
  ssize_t Read(int fd, std::span<uint8_t> buffer) override;
  ssize_t Write(int fd, ByteView bytes) override;

 private:
  void Connect();

  std::filesystem::path link_;
  Descriptor master_;
  Descriptor slave_;  // always open, or the master would report a hang-up between two host programs
  std::set<int> liveDescriptors_;
  termios settings_{};
};

}  // namespace kestro::sim
