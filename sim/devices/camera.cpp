/*
 * Answers V4L2 and sensor requests from memory and delivers about 60 frames a second without a
 * thread. Control handles each request under the lock and then rearms the readiness timer, so that
 * select wakes when a dequeue can succeed. A frame is due only while streaming with a buffer
 * queued, and its pixels are made at the moment it is dequeued, from the scene, the light and the
 * exposure and gain registers of that moment.
 */
#include "sim/devices/camera.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <utility>

namespace kestro::sim {

using namespace camera_driver;

namespace {

// Integer division makes this 16,666 microseconds.
constexpr std::chrono::microseconds kFramePeriod{1'000'000 / 60};
constexpr double kNeutralExposureTimesGain = 1000 * 4;

}  // namespace

void Camera::Show(Image scene) {
  // Expose writes one frame byte for each scene pixel without checking, so both must have the same
  // size.
  assert(scene.Width() == kFrameWidth && scene.Height() == kFrameHeight);
  const std::lock_guard lock(mutex_);
  scene_ = std::move(scene);
}

// Takes no lock itself, because Show does and the mutex is not recursive.
void Camera::ShowNothing() { Show(Image(kFrameWidth, kFrameHeight, kEmptySceneGrey)); }

void Camera::SetLight(double factor) {
  const std::lock_guard lock(mutex_);
  light_ = factor;
}

void Camera::Stall() {
  const std::lock_guard lock(mutex_);
  stalled_ = true;
  // Disarms a frame that is already scheduled. Later requests cannot rearm the timer, since
  // NextFrameTime gives nothing while stalled.
  readiness_.Set(false);
}

void Camera::SetSensorId(uint32_t id) {
  const std::lock_guard lock(mutex_);
  sensorId_ = id;
}

Camera::Status Camera::GetStatus() const {
  const std::lock_guard lock(mutex_);
  return status_;
}

uint16_t Camera::SensorRegister(uint16_t address) const {
  const std::lock_guard lock(mutex_);
  return RegisterValue(address);
}

double Camera::Brightness() const {
  const std::lock_guard lock(mutex_);
  return Response();
}

int Camera::Open() {
  const std::lock_guard lock(mutex_);
  ++status_.opens;
  stalled_ = false;
  return Device::Open();
}

void Camera::Close(int /*fd*/) {
  const std::lock_guard lock(mutex_);
  // Ends the stream and empties the queue, but registers, power and lighting survive until the
  // next opening.
  StopStreaming();
  readiness_.Set(false);
}

int Camera::Control(uint32_t request, void* argument) {
  const std::lock_guard lock(mutex_);
  const int result = CaptureRequest(request, argument);
  // Queueing, dequeueing and switching the stream all change when the next frame is due. With none
  // due this disarms the timer.
  readiness_.ReadyAt(NextFrameTime());
  return result;
}

std::span<uint8_t> Camera::Map(size_t length, off_t offset) {
  // Offsets are those that VIDIOC_QUERYBUF hands out: 0 is buffer 0, 307200 is buffer 1, and
  // 614400 gives index 2 and is refused.
  const auto index = static_cast<size_t>(offset / kFrameBytes);
  if (length > kFrameBytes || offset % kFrameBytes != 0 || index >= kBufferCount) return {};
  return buffers_[index].Pixels().first(length);
}

int Camera::CaptureRequest(uint32_t request, void* argument) {
  switch (request) {
    case VIDIOC_S_INPUT:
    case VIDIOC_S_PARM:
      return 0;
    case VIDIOC_S_FMT:
    case VIDIOC_G_FMT:
      static_cast<v4l2_format*>(argument)->fmt.pix = {.width = kFrameWidth,
                                                      .height = kFrameHeight,
                                                      .pixelformat = V4L2_PIX_FMT_GREY,
                                                      .bytesperline = kFrameWidth,
                                                      .sizeimage = kFrameBytes};
      return 0;
    case VIDIOC_REQBUFS:
      // The number asked for is overwritten, as there are always two buffers.
      static_cast<v4l2_requestbuffers*>(argument)->count = kBufferCount;
      return 0;
    case VIDIOC_QUERYBUF: {
      auto& buffer = *static_cast<v4l2_buffer*>(argument);
      if (buffer.index >= kBufferCount) return Fail(EINVAL);
      buffer.length = kFrameBytes;
      buffer.m.offset = buffer.index * kFrameBytes;
      return 0;
    }
    case VIDIOC_QBUF:
      return Queue(*static_cast<const v4l2_buffer*>(argument));
    case VIDIOC_DQBUF:
      return Dequeue(*static_cast<v4l2_buffer*>(argument));
    case VIDIOC_STREAMON:
      // The first frame comes one period after the start. A repeated start must not move that
      // moment.
      if (!std::exchange(status_.streaming, true)) lastFrame_ = Clock::now();
      return 0;
    case VIDIOC_STREAMOFF:
      StopStreaming();
      return 0;
    default:
      return SensorRequest(request, argument);
  }
}

int Camera::SensorRequest(uint32_t request, void* argument) {
  auto* const word = static_cast<uint32_t*>(argument);
  switch (request) {
    case kReadSensorId:
      *word = sensorId_;
      return 0;
    case kSetPower:
      status_.powered = *word != 0;
      return 0;
    case kReadFlags:
      *word = status_.powered ? kFlagPowered : 0;
      return 0;
    case kSetLighting:
      status_.lighting = *word;
      return 0;
    case kReadRegisters:
    case kWriteRegisters: {
      auto& registers = *static_cast<Registers*>(argument);
      // Checked before the loop, because first() requires a count within the array.
      if (registers.count > registers.items.size()) return Fail(EINVAL);
      for (Register& item : std::span(registers.items).first(registers.count)) {
        if (request == kReadRegisters) {
          item.value = RegisterValue(item.address);
        } else {
          registers_[item.address] = item.value;
        }
      }
      return 0;
    }
    default:
      return Fail(ENOTTY);
  }
}

int Camera::Queue(const v4l2_buffer& buffer) {
  // An index may wait only once, so the queue never holds more than kBufferCount entries.
  if (buffer.index >= kBufferCount || std::ranges::count(queued_, buffer.index) > 0) return Fail(EINVAL);
  queued_.push_back(buffer.index);
  return 0;
}

int Camera::Dequeue(v4l2_buffer& buffer) {
  if (!status_.streaming) return Fail(EINVAL);
  const auto now = Clock::now();
  const auto due = NextFrameTime();
  if (!due || *due > now) return Fail(EAGAIN);

  buffer.index = queued_.front();
  queued_.pop_front();
  Expose(buffers_[buffer.index]);
  // The steady clock's time is split for the timeval: 12,345,678 microseconds become 12 s and
  // 345,678 us.
  const auto microseconds = std::chrono::floor<std::chrono::microseconds>(now.time_since_epoch()).count();
  buffer.timestamp = {.tv_sec = microseconds / 1'000'000, .tv_usec = microseconds % 1'000'000};
  buffer.bytesused = kFrameBytes;
  buffer.sequence = status_.frames++;
  // Counting from now rather than from the due time means that a late reader gets no burst of
  // overdue frames.
  lastFrame_ = now;
  return 0;
}

void Camera::StopStreaming() {
  status_.streaming = false;
  // Buffers must be queued again before a restarted stream can deliver.
  queued_.clear();
}

void Camera::Expose(Image& frame) const {
  // The factor is the same for the whole frame, so the 256 possible greys are worked out once and
  // looked up per pixel. At 1.5, grey 100 gives 150.5 and is stored as 150, while grey 200 gives
  // 300.5 and is capped at 255.
  const double response = Response();
  std::array<uint8_t, 256> recorded;
  for (int grey = 0; grey < std::ssize(recorded); ++grey) {
    recorded[grey] = static_cast<uint8_t>(std::min(grey * response + 0.5, 255.0));
  }
  std::ranges::transform(scene_.Pixels(), frame.Pixels().begin(), [&](uint8_t grey) { return recorded[grey]; });
}

uint16_t Camera::RegisterValue(uint16_t address) const {
  const auto found = registers_.find(address);
  // A register that was never written reads 0, so frames stay black until exposure and gain are
  // set.
  return found != registers_.end() ? found->second : 0;
}

double Camera::Response() const {
  constexpr unsigned kCoarseGainBits = 0b11100;
  const int exposure = RegisterValue(kRegisterExposureHigh) << 8 | RegisterValue(kRegisterExposureLow);
  // Each set bit of the three doubles the gain: 0b01100 has two, which gives 4. With an exposure
  // of 1000, a fine gain register of 16 and a light of 1, the result is 1000 * 4 * 1 / 4000 = 1.
  const int coarseGain = 1 << std::popcount(RegisterValue(kRegisterCoarseGain) & kCoarseGainBits);
  const double fineGain = RegisterValue(kRegisterFineGain) / 16.0;
  return light_ * exposure * coarseGain * fineGain / kNeutralExposureTimesGain;
}

std::optional<Clock::time_point> Camera::NextFrameTime() const {
  if (!status_.streaming || stalled_ || queued_.empty()) return std::nullopt;
  // This may lie in the past when a buffer was queued late; the frame is then due at once.
  return lastFrame_ + kFramePeriod;
}

}  // namespace kestro::sim
