#include "devices/led.h"

#include "board/drivers.h"
#include "devices/driver_handle.h"
#include "devices/scan_mode.h"

namespace kestro {
namespace {

constexpr uint32_t kBlinkPeriodMs = 250;

DriverHandle led;

}  // namespace

void LedOpen() { led.Open(led_driver::kPath); }

void LedClose() { led.Close(); }

void LedFlash(int milliseconds) { led.SendValue(led_driver::kFlash, milliseconds); }

void LedOff() { led.SendValue(led_driver::kSetState, 0); }

void LedOffInMode16() {
  if (CurrentScanMode() == ScanMode::Continuous) LedOff();
}

void LedBlink() { led.SendValue(led_driver::kBlink, kBlinkPeriodMs); }

int LedReadBaseInput() { return led.SendValue(led_driver::kReadBaseInput, 0); }

void LedSwitchRadioOff() { led.SendValue(led_driver::kSetBaseOutput, 0); }

}  // namespace kestro
