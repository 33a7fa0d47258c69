/*
 * Carries reports between the firmware and a simulated host. What the firmware writes is kept as
 * raw reports and also gathered in received_, as typed text or as point-of-sale data. What the
 * host sends waits in outputReports_, and the descriptor is readable while that queue holds
 * something.
 */
#include "sim/devices/hid_port.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kestro::sim {

void HidPort::Load(Function function) {
  const std::lock_guard lock(mutex_);
  function_ = function;
  outputReports_.clear();
  readiness_.Set(false);
  // A newly loaded keyboard is told of lock LEDs that are already on; with none lit nothing is
  // sent.
  if (function == Function::Keyboard && keyboard_.Leds() != 0) QueueOutputReport({keyboard_.Leds()});
}

void HidPort::SetHostLayout(const std::string& name) {
  // For "fr(bepo)" the bracket is at 2, so the layout is "fr" and the variant "bepo)" loses its
  // last character. "de" has no bracket and is taken whole, with an empty variant.
  const size_t open = name.find('(');
  const std::string variant = open == std::string::npos || !name.ends_with(')') ? "" : name.substr(open + 1);
  // Built before the lock and the assignment, so an unknown name throws and leaves the present
  // layout in place.
  KeyboardHost host(name.substr(0, open), variant.substr(0, variant.size() - (variant.empty() ? 0 : 1)));
  const std::lock_guard lock(mutex_);
  keyboard_ = std::move(host);
}

bool HidPort::IsPointOfSale() const {
  const std::lock_guard lock(mutex_);
  return function_ == Function::PointOfSale;
}

void HidPort::SetHostPresent(bool present) {
  const std::lock_guard lock(mutex_);
  hostPresent_ = present;
}

void HidPort::HostTapsKey(uint8_t usage) {
  const std::lock_guard lock(mutex_);
  // A press and then an all-zero report that releases the key. A printing key's text joins
  // received_ like the scanner's own.
  Type(std::array<uint8_t, KeyboardHost::kReportSize>{0, 0, usage});
  Type(std::array<uint8_t, KeyboardHost::kReportSize>{});
}

void HidPort::HostSend(ByteView report) {
  const std::lock_guard lock(mutex_);
  QueueOutputReport(ToBytes(report));
}

bool HidPort::HasHostInput() const {
  const std::lock_guard lock(mutex_);
  return !outputReports_.empty();
}

std::vector<Bytes> HidPort::TakeReports() {
  const std::lock_guard lock(mutex_);
  const auto reports = std::exchange(inputReports_, {});
  return {reports.begin(), reports.end()};
}

std::string HidPort::HostReceive() {
  const std::lock_guard lock(mutex_);
  return std::exchange(received_, {});
}

ssize_t HidPort::Read(int /*fd*/, std::span<uint8_t> buffer) {
  const std::lock_guard lock(mutex_);
  if (outputReports_.empty()) return Fail(EAGAIN);
  // Each read takes one whole report; what does not fit the buffer is dropped.
  const size_t count = std::min(buffer.size(), outputReports_.front().size());
  std::copy_n(outputReports_.front().begin(), count, buffer.begin());
  outputReports_.pop_front();
  readiness_.Set(!outputReports_.empty());
  return static_cast<ssize_t>(count);
}

ssize_t HidPort::Write(int /*fd*/, ByteView report) {
  constexpr size_t kReportsRemembered = 4096;
  const std::lock_guard lock(mutex_);
  if (!hostPresent_) return Fail(ESHUTDOWN);
  // The oldest report gives way, so memory stays bounded if nobody calls TakeReports.
  if (inputReports_.size() == kReportsRemembered) inputReports_.pop_front();
  inputReports_.push_back(ToBytes(report));

  if (function_ == Function::Keyboard) {
    Type(report);
  } else if (report.size() == kPointOfSaleReportSize) {
    received_ += AsText(report);
  }
  return std::ssize(report);
}

void HidPort::Type(ByteView report) {
  const uint8_t ledsBefore = keyboard_.Leds();
  for (const KeyboardHost::Keystroke& stroke : keyboard_.Receive(report)) {
    received_ += stroke.text;
    if (stroke.text.empty()) journal_.Note("key " + stroke.name);
  }
  // Only a change is reported back, as after a lock key.
  if (keyboard_.Leds() != ledsBefore) QueueOutputReport({keyboard_.Leds()});
}

void HidPort::QueueOutputReport(Bytes report) {
  outputReports_.push_back(std::move(report));
  readiness_.Set(true);
}

}  // namespace kestro::sim
