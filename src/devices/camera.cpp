/*
 * Runs one V4L2 capture device with memory-mapped buffers, shared by all threads through a single
 * global record. Opening sets the format and maps the buffers before the device is published;
 * streaming then queues every buffer, and each frame is taken, optionally copied, and handed back.
 * Requests run under the camera mutex, but the wait for a frame does not, so other threads can
 * still adjust registers, lighting or power meanwhile. The waiting thread holds a shared
 * reference, which keeps the device alive if another thread closes the camera. A frame has to be
 * returned before the next one is taken, because only one taken buffer is remembered.
 */
#include "devices/camera.h"

#include <fcntl.h>
#include <linux/videodev2.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "base/console.h"
#include "board/board.h"
#include "board/drivers.h"
#include "runtime/task.h"
#include "runtime/watchdog.h"

namespace kestro {
namespace {

namespace driver = camera_driver;

constexpr uint32_t kSensorWidth = 640;
constexpr uint32_t kSensorHeight = 480;
constexpr uint32_t kBufferCount = 2;
constexpr uint32_t kFramesPerSecond = 60;
constexpr uint32_t kVideoCaptureMode = 2;
constexpr uint32_t kSc035hgsSensorId = 5;
constexpr int kFrameWaitMs = 500;
constexpr int kDequeueTries = 31;

v4l2_buffer BufferRecord(uint32_t index = 0) {
  v4l2_buffer record{};
  record.index = index;
  record.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  record.memory = V4L2_MEMORY_MMAP;
  return record;
}

v4l2_format FormatRecord() {
  v4l2_format format{};
  format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  return format;
}

// The open device with its mapped buffers.
class CameraDevice {
 public:
  CameraDevice() : descriptor_(OpenOnBoard(driver::kPath, O_RDWR | O_NONBLOCK | O_CLOEXEC)) {}
  // The destructor's body runs before the members are destroyed, so the buffers are unmapped while
  // the descriptor still exists.
  ~CameraDevice() {
    for (const auto buffer : buffers_) TheBoard().Unmap(buffer);
  }

  int Fd() const { return descriptor_.Get(); }
  bool IsStreaming() const { return streaming_; }

  // Takes temporaries and variables alike. When a variable is passed, the driver's answer is
  // written into it. A call interrupted by a signal is repeated; any other error gives false.
  template <typename Record>
  bool Request(uint32_t request, Record&& record) const {
    int result = 0;
    do {
      result = TheBoard().Control(Fd(), request, &record);
    } while (result < 0 && errno == EINTR);
    return result >= 0;
  }

  // Stops at the first step that fails. The format read back at the end is thrown away; only
  // whether the driver answers counts.
  bool SetUp() { return descriptor_ && SetFormat() && MapBuffers() && Request(VIDIOC_G_FMT, FormatRecord()); }

  bool StreamOn() {
    if (streaming_) return true;
    // The driver can fill only buffers that it has been given, so all of them are queued before
    // the stream starts.
    for (uint32_t index = 0; index < buffers_.size(); ++index) {
      if (!Request(VIDIOC_QBUF, BufferRecord(index))) return false;
    }
    streaming_ = Request(VIDIOC_STREAMON, int{V4L2_BUF_TYPE_VIDEO_CAPTURE});
    return streaming_;
  }

  bool StreamOff() {
    // On failure the state stays as it was, so the device still counts as streaming.
    if (!Request(VIDIOC_STREAMOFF, int{V4L2_BUF_TYPE_VIDEO_CAPTURE})) return false;
    streaming_ = false;
    taken_.reset();  // the driver has taken every buffer back
    return true;
  }

  bool Dequeue() {
    v4l2_buffer record = BufferRecord();
    // The index picks an entry of buffers_ in Requeue, so one outside the mapped range is refused
    // here.
    if (!Request(VIDIOC_DQBUF, record) || record.index >= buffers_.size()) return false;
    taken_ = record;
    return true;
  }

  bool Requeue(std::span<uint8_t> copy) {
    // Clearing taken_ first means that a buffer is handed back at most once; a second call without
    // a new frame returns false.
    auto record = std::exchange(taken_, std::nullopt);
    if (!record) return false;
    const auto frame = buffers_[record->index];
    // The copy comes before the buffer is queued, since the driver may overwrite it from then on.
    // An empty span copies nothing, and a span longer than the frame keeps its tail unchanged.
    std::copy_n(frame.begin(), std::min(frame.size(), copy.size()), copy.begin());
    return Request(VIDIOC_QBUF, *record);
  }

 private:
  bool SetFormat() const {
    v4l2_streamparm timing{};
    timing.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    timing.parm.capture.capturemode = kVideoCaptureMode;
    timing.parm.capture.timeperframe = {.numerator = 1, .denominator = kFramesPerSecond};
    v4l2_format format = FormatRecord();
    format.fmt.pix.width = kSensorWidth;
    format.fmt.pix.height = kSensorHeight;
    format.fmt.pix.pixelformat = V4L2_PIX_FMT_GREY;
    return Request(VIDIOC_S_INPUT, 0) && Request(VIDIOC_S_PARM, timing) && Request(VIDIOC_S_FMT, format);
  }

  bool MapBuffers() {
    // The driver may grant another number of buffers than was asked for and writes it into count,
    // so the loop follows the granted number.
    v4l2_requestbuffers granted{.count = kBufferCount, .type = V4L2_BUF_TYPE_VIDEO_CAPTURE, .memory = V4L2_MEMORY_MMAP};
    if (!Request(VIDIOC_REQBUFS, granted)) return false;
    for (uint32_t index = 0; index < granted.count; ++index) {
      v4l2_buffer record = BufferRecord(index);
      if (!Request(VIDIOC_QUERYBUF, record)) return false;
      const auto mapping = TheBoard().Map(Fd(), record.length, record.m.offset);
      if (mapping.empty()) return false;
      // Each mapping is recorded at once, so if a later buffer fails, the destructor still unmaps
      // the earlier ones.
      buffers_.push_back(mapping);
    }
    return !buffers_.empty();
  }

  BoardDescriptor descriptor_;
  std::vector<std::span<uint8_t>> buffers_;
  std::optional<v4l2_buffer> taken_;
  bool streaming_ = false;
};

struct Camera {
  std::mutex mutex;
  std::shared_ptr<CameraDevice> device;  // shared with the frame wait, which runs without the mutex
  std::atomic<SensorVariant> variant = SensorVariant::Sc031gs;
};
Camera camera;

// Runs the operation with the mutex held, and gives false without running it when the camera is
// closed. The mutex is not recursive, so an operation must not call back into the Camera functions
// that lock it.
template <typename Operation>
bool WithDevice(Operation operation) {
  const std::lock_guard lock(camera.mutex);
  return camera.device && operation(*camera.device);
}

template <typename Record>
bool Request(uint32_t request, Record&& record) {
  return WithDevice([&](CameraDevice& device) { return device.Request(request, record); });
}

// Null when the camera is closed or not streaming, so that nobody waits for a frame that cannot
// come.
std::shared_ptr<CameraDevice> StreamingDevice() {
  const std::lock_guard lock(camera.mutex);
  return camera.device && camera.device->IsStreaming() ? camera.device : nullptr;
}

// Gives no record when there are more registers than it has room for, rather than sending a part
// of them.
std::optional<driver::Registers> RegisterRecord(std::span<const RegisterValue> registers) {
  driver::Registers record{};
  if (registers.size() > record.items.size()) return std::nullopt;
  for (const auto [address, value] : registers) record.items[record.count++] = {address, value};
  return record;
}

}  // namespace

bool CameraSelectSensor(std::string_view name) {
  if (name != "SC031GS" && name != "SC035HGS") {
    ConsolePrint("CRITICAL ERROR, doesn't find camera!\r");
    return false;
  }
  camera.variant = name == "SC031GS" ? SensorVariant::Sc031gs : SensorVariant::Sc035hgs;
  return true;
}

SensorVariant CameraSensorVariant() { return camera.variant; }

bool CameraOpen() {
  const std::lock_guard lock(camera.mutex);
  // The old device is let go before the new one is opened. If setup then fails, the camera stays
  // closed.
  camera.device.reset();
  auto device = std::make_shared<CameraDevice>();
  if (!device->SetUp()) return false;
  // Stays 0 if the request fails, and any id but 5 selects Sc031gs, so that variant is also the
  // fallback.
  uint32_t sensorId = 0;
  device->Request(driver::kReadSensorId, sensorId);
  ConsolePrint("****sid=%d\r\n******", static_cast<int>(sensorId));
  camera.variant = sensorId == kSc035hgsSensorId ? SensorVariant::Sc035hgs : SensorVariant::Sc031gs;
  camera.device = std::move(device);
  return true;
}

void CameraClose() {
  const std::lock_guard lock(camera.mutex);
  camera.device.reset();
}

bool CameraIsOpen() {
  return WithDevice([](CameraDevice&) { return true; });
}

bool CameraStreamOn() {
  return WithDevice([](CameraDevice& device) { return device.StreamOn(); });
}

bool CameraStreamOff() {
  return WithDevice([](CameraDevice& device) { return device.StreamOff(); });
}

bool CameraIsStreaming() {
  return WithDevice([](CameraDevice& device) { return device.IsStreaming(); });
}

// A further try is made only when the descriptor was ready but no buffer could be taken. A
// timeout, a closed camera or a stopped stream ends the loop at once.
bool CameraTakeFrame() {
  for (int i = 0; i < kDequeueTries; ++i) {
    WatchdogKeepAlive();
    // Fetched anew for each try, so a camera closed or reopened in the meantime is noticed. The
    // reference lasts through the wait and keeps the descriptor from being closed under it.
    const auto waitingOn = StreamingDevice();
    if (!waitingOn || TaskAwaitDescriptor(waitingOn->Fd(), Readiness::Readable, kFrameWaitMs) != WaitResult::Ready)
      break;
    if (WithDevice([](CameraDevice& device) { return device.Dequeue(); })) return true;
  }
  return false;
}

bool CameraReturnFrame(std::span<uint8_t> copy) {
  return WithDevice([&](CameraDevice& device) { return device.Requeue(copy); });
}

bool CameraSetPower(bool on) { return Request(driver::kSetPower, uint32_t{on}); }

// Also false when the camera is closed or the driver does not answer, so false does not prove that
// the sensor is off.
bool CameraIsPowered() {
  uint32_t flags = 0;
  return Request(driver::kReadFlags, flags) && (flags & driver::kFlagPowered) != 0;
}

// TaskMutex is held over both the question and the change, so that no other caller of these power
// functions comes between them. It is taken before the camera mutex; code holding the camera mutex
// must not ask for TaskMutex.
void CameraPowerOn() {
  const std::lock_guard lock(TaskMutex());
  if (!CameraIsPowered()) CameraSetPower(true);
}

void CameraPowerOffStandby() {
  const std::lock_guard lock(TaskMutex());
  if (CameraIsPowered()) CameraSetPower(false);
}

void CameraPowerOffIdle() {
  const std::lock_guard lock(TaskMutex());
  // This call locks TaskMutex a second time on the same thread, which relies on that mutex being
  // recursive.
  if (!TaskExists(TaskKind::Presence)) CameraPowerOffStandby();
}

bool CameraLightingWrite(uint32_t flags) { return Request(driver::kSetLighting, flags); }

// The request carries the addresses out and the values back in the same record. The caller's
// values change only if it succeeds.
bool CameraRegistersRead(std::span<RegisterValue> registers) {
  auto record = RegisterRecord(registers);
  if (!record || !Request(driver::kReadRegisters, *record)) return false;
  for (size_t i = 0; i < registers.size(); ++i) registers[i].value = record->items[i].value;
  return true;
}

bool CameraRegistersWrite(std::span<const RegisterValue> registers) {
  auto record = RegisterRecord(registers);
  return record && Request(driver::kWriteRegisters, *record);
}

std::optional<uint16_t> CameraRegisterRead(uint16_t address) {
  RegisterValue wanted{.address = address};
  if (!CameraRegistersRead({&wanted, 1})) return std::nullopt;
  return wanted.value;
}

bool CameraRegisterWrite(uint16_t address, uint16_t value) {
  const RegisterValue written{address, value};
  return CameraRegistersWrite({&written, 1});
}

}  // namespace kestro
