// The USB HID gadget, as a keyboard or as a point-of-sale device, together with the host at the other end.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "sim/devices/device.h"
#include "sim/devices/journal.h"
#include "sim/keyboard_host.h"

namespace kestro::sim {

class HidPort final : public Device {
 public:
  enum class Function { Keyboard, PointOfSale };
  static constexpr size_t kPointOfSaleReportSize = 64;

  explicit HidPort(Journal& journal) : journal_(journal) {}

  void Load(Function function);
  // The layout that the host reads keyboard reports with, by its xkb name: "de", "fr(bepo)". Throws for an unknown one.
  void SetHostLayout(const std::string& name);
  bool IsPointOfSale() const;
  // Without a host every write fails.
  void SetHostPresent(bool present);
  // A key on the host's own keyboard, by its usage: a lock key makes the host send its LED report.
  void HostTapsKey(uint8_t usage);
  void HostSend(ByteView report);
  // Output reports wait for the firmware.
  bool HasHostInput() const;

  // Both give what has arrived since the last call: the reports as they are, and what the host made of them.
  // That is the typed text of a keyboard, and the 64-byte reports of a point-of-sale device.
  std::vector<Bytes> TakeReports();
  std::string HostReceive();

  ssize_t Read(int fd, std::span<uint8_t> buffer) override;
  ssize_t Write(int fd, ByteView report) override;

 private:
  void Type(ByteView report);
  void QueueOutputReport(Bytes report);

  Journal& journal_;
  Function function_ = Function::Keyboard;
  bool hostPresent_ = true;
  KeyboardHost keyboard_;
  std::deque<Bytes> outputReports_;  // host to scanner
  std::deque<Bytes> inputReports_;   // scanner to host
  std::string received_;
};

}  // namespace kestro::sim
