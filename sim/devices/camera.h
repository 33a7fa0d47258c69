// The camera: a V4L2 capture device with its sensor's registers, looking at a scene.
#pragma once

#include <linux/videodev2.h>

#include <array>
#include <deque>
#include <map>

#include "board/drivers.h"
#include "imaging/image.h"
#include "sim/devices/device.h"

namespace kestro::sim {

class Camera final : public Device {
 public:
  struct Status {
    bool powered = false;
    bool streaming = false;
    uint32_t lighting = 0;
    int opens = 0;
    int frames = 0;
  };

  // The scene is 640 x 480. At the start-up exposure and gain, and a light of 1, a frame is the scene itself.
  void Show(Image scene);
  void ShowNothing();
  void SetLight(double factor);
  // No more frames until the device is opened again.
  void Stall();
  void SetSensorId(uint32_t id);

  Status GetStatus() const;
  uint16_t SensorRegister(uint16_t address) const;
  // The factor between the scene's greys and a frame's.
  double Brightness() const;

  int Open() override;
  void Close(int fd) override;
  int Control(uint32_t request, void* argument) override;
  std::span<uint8_t> Map(size_t length, off_t offset) override;

 private:
  static constexpr uint32_t kBufferCount = 2;
  static constexpr uint32_t kFrameBytes = kFrameWidth * kFrameHeight;
  static constexpr uint8_t kEmptySceneGrey = 200;

  int CaptureRequest(uint32_t request, void* argument);
  int SensorRequest(uint32_t request, void* argument);
  int Queue(const v4l2_buffer& buffer);
  int Dequeue(v4l2_buffer& buffer);
  void StopStreaming();
  void Expose(Image& frame) const;
  uint16_t RegisterValue(uint16_t address) const;
  double Response() const;
  std::optional<Clock::time_point> NextFrameTime() const;

  Image scene_{kFrameWidth, kFrameHeight, kEmptySceneGrey};
  double light_ = 1;
  bool stalled_ = false;
  uint32_t sensorId_ = 0;
  Status status_;
  std::map<uint16_t, uint16_t> registers_;
  std::array<Image, kBufferCount> buffers_{scene_, scene_};
  std::deque<uint32_t> queued_;
  Clock::time_point lastFrame_;
};

}  // namespace kestro::sim
