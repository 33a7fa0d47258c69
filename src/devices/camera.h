// The camera: a V4L2 capture device that delivers 640 x 480 grey frames. Any thread may call any operation; those
// that return a result fail while the camera is closed. devices/sensor.h sets exposure and gain.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace kestro {

enum class SensorVariant { Sc031gs, Sc035hgs };

inline constexpr std::string_view kFittedSensorName = "SC031GS";

// False for a name that is not known. Opening the camera corrects the choice from the sensor's own id.
bool CameraSelectSensor(std::string_view name);
SensorVariant CameraSensorVariant();

bool CameraOpen();
void CameraClose();
bool CameraIsOpen();

bool CameraStreamOn();
bool CameraStreamOff();
bool CameraIsStreaming();

// Waits up to half a second for a frame, and is a wait at which a killed task unwinds. One thread takes frames.
bool CameraTakeFrame();
// Hands the frame taken back to the driver, after copying as much of it as fits into `copy`.
bool CameraReturnFrame(std::span<uint8_t> copy = {});

bool CameraSetPower(bool on);
bool CameraIsPowered();
// These three ask the driver first and leave a sensor alone that is as wanted.
void CameraPowerOn();
void CameraPowerOffStandby();
// Not while presence detection needs the sensor.
void CameraPowerOffIdle();

bool CameraLightingWrite(uint32_t flags);

struct RegisterValue {
  uint16_t address = 0;
  uint16_t value = 0;
};
// Up to eight registers in one request.
bool CameraRegistersRead(std::span<RegisterValue> registers);
bool CameraRegistersWrite(std::span<const RegisterValue> registers);

std::optional<uint16_t> CameraRegisterRead(uint16_t address);
bool CameraRegisterWrite(uint16_t address, uint16_t value);

}  // namespace kestro
