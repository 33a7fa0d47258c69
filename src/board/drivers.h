// What the board's kernel drivers understand: device paths, private requests and their records.
// Request numbers repeat between devices. "value" arguments go to Board::ControlValue, all others by pointer.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kestro {

// Readable while expiries wait. A read stores 32-bit timer ids and returns the number of ids, not of bytes.
namespace timer_driver {
inline constexpr std::string_view kPath = "/dev/tmr";
inline constexpr int kTimerCount = 256;

inline constexpr uint32_t kCreate = 0x6B01;       // Creation
inline constexpr uint32_t kDelete = 0x6B02;       // value: id
inline constexpr uint32_t kStart = 0x6B03;        // Start
inline constexpr uint32_t kStop = 0x6B04;         // value: id
inline constexpr uint32_t kHasExpired = 0x6B05;   // value: id; answers non-zero for yes
inline constexpr uint32_t kRemainingMs = 0x6B06;  // value: id; answers -1 when it cannot tell now
inline constexpr uint32_t kElapsedMs = 0x6B07;    // value: id; answers the time since the last start
inline constexpr uint32_t kIsStopped = 0x6B08;    // value: id; answers non-zero for yes

struct Creation {
  uint32_t id;
  uint32_t periodic;
};
struct Start {
  uint32_t id;
  uint32_t ms;
};
}  // namespace timer_driver

// Readable from a change of the key until its level is read. Every argument is a uint32_t.
namespace trigger_driver {
inline constexpr std::string_view kPath = "/dev/trig";

inline constexpr uint32_t kReadLevel = 0x6B01;
inline constexpr uint32_t kSetActiveLevel = 0x6B05;
inline constexpr uint32_t kSetFilter = 0x6B07;
inline constexpr uint32_t kSetEdges = 0x6B09;
inline constexpr uint32_t kSetWakeMode = 0x6B0C;

inline constexpr uint32_t kLevelDown = 0;
inline constexpr uint32_t kLevelUp = 1;
}  // namespace trigger_driver

// Requests return at once; the driver plays on its own.
namespace beeper_driver {
inline constexpr std::string_view kPath = "/dev/beeper";

inline constexpr uint32_t kSetVolume = 0x6B04;     // uint32_t, 0..3
inline constexpr uint32_t kPlayTone = 0x6B07;      // Tone
inline constexpr uint32_t kPlaySequence = 0x6B09;  // Sequence

struct Tone {
  uint32_t hz;  // 0 is a pause
  uint32_t ms;
  friend constexpr bool operator==(const Tone&, const Tone&) = default;
};
struct Sequence {
  uint32_t count;
  uint32_t reserved;
  const Tone* tones;
};
}  // namespace beeper_driver

// Every argument is a value. A board may lack this device.
namespace led_driver {
inline constexpr std::string_view kPath = "/dev/led0";

inline constexpr uint32_t kFlash = 0x6B01;  // ms
inline constexpr uint32_t kSetState = 0x6B02;
inline constexpr uint32_t kBlink = 0x6B03;
inline constexpr uint32_t kReadBaseInput = 0x6C04;  // answers a number
inline constexpr uint32_t kSetBaseOutput = 0x6C0B;
}  // namespace led_driver

// The standard Linux watchdog.
namespace watchdog_driver {
inline constexpr std::string_view kPath = "/dev/watchdog";
inline constexpr std::array<uint8_t, 2> kMagicClose = {'V', 0};
}  // namespace watchdog_driver

// A V4L2 capture device with these private requests besides.
namespace camera_driver {
inline constexpr std::string_view kPath = "/dev/video0";

inline constexpr uint32_t kReadSensorId = 0x80047640;    // uint32_t
inline constexpr uint32_t kSetPower = 0x4004763C;        // uint32_t, 1 or 0
inline constexpr uint32_t kReadFlags = 0x8004763D;       // uint32_t
inline constexpr uint32_t kSetLighting = 0x4004763E;     // uint32_t
inline constexpr uint32_t kReadRegisters = 0xC02256C2;   // Registers
inline constexpr uint32_t kWriteRegisters = 0xC02256C1;  // Registers

inline constexpr uint32_t kFlagPowered = 0x01;
inline constexpr uint32_t kLightingIllumination = 0x10;
inline constexpr uint32_t kLightingAimer = 0x20;

struct Register {
  uint16_t address;
  uint16_t value;
};
struct Registers {
  std::array<Register, 8> items;
  uint16_t count;
};
static_assert(sizeof(Registers) == 34);

inline constexpr uint16_t kRegisterStreaming = 0x0100;
inline constexpr uint16_t kRegisterExposureHigh = 0x3E01;
inline constexpr uint16_t kRegisterExposureLow = 0x3E02;
inline constexpr uint16_t kRegisterCoarseGain = 0x3E08;  // bits 2..4: each set bit doubles
inline constexpr uint16_t kRegisterFineGain = 0x3E09;    // in sixteenths
}  // namespace camera_driver

// The host ports. The USB device files exist only while a script has loaded their gadget function.
namespace port_driver {
inline constexpr std::string_view kRs232Path = "/dev/ttyS1";
inline constexpr std::string_view kUsbSerialPath = "/dev/ttyGS0";
inline constexpr std::string_view kHidPath = "/dev/hidg0";

inline constexpr const char* kLoadKeyboard = "/app/hidkbd_v133.sh";
inline constexpr const char* kLoadPointOfSale = "/app/hidpos_v133.sh";
inline constexpr const char* kCreateUsbSerial = "/root/acm.sh";
inline constexpr const char* kLoadUsbSerial = "/app/acm_v133.sh";
inline constexpr const char* kUnloadGadget = "/app/uninstall.sh";
inline constexpr const char* kDisconnectUsb = "echo 0 > /sys/class/android_usb/android0/enable";
inline constexpr const char* kConnectUsb = "echo 1 > /sys/class/android_usb/android0/enable";
}  // namespace port_driver

// Writing "standby\n" returns when the board has woken up again.
namespace power_driver {
inline constexpr std::string_view kStatePath = "/sys/power/state";
}  // namespace power_driver

}  // namespace kestro
