#include "devices/serial_port.h"

#include <fcntl.h>

#include <array>
#include <cerrno>
#include <mutex>

#include "board/drivers.h"
#include "devices/host_port.h"
#include "devices/usb_port.h"
#include "runtime/app_timers.h"
#include "runtime/io_channel.h"
#include "runtime/task.h"

namespace kestro {
namespace {

constexpr int kFrameGapMs = 50;
constexpr size_t kMaxFrameSize = 1023;
constexpr int kRetryAfterReopenMs = 500;

// The channel whose input the frame-gap timer is closing. The IO thread's own.
ChannelId frameChannel = kNoChannel;

// Keeps an answer from landing between the bytes of a packet.
std::mutex acmWriteMutex;

BoardDescriptor OpenLine(std::string_view path, const SerialLineSettings& settings) {
  BoardDescriptor line = OpenOnBoard(path, O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (line && !ConfigureLine(line.Get(), settings)) line.Reset();
  return line;
}

void SerialChannelRead(ChannelId channel) {
  const Reception reception = IoChannelReceive(channel);
  if (reception == Reception::Nothing) return;
  // In both other cases the descriptor stays readable.
  if (reception != Reception::Added) IoChannelSetPolled(channel, false);
  if (IoChannelHasReader(channel)) return;
  frameChannel = channel;
  if (reception == Reception::Added || TimerIsIdle(AppTimer::FrameGap)) TimerStart(AppTimer::FrameGap, kFrameGapMs);
}

int AcmChannelWrite(ChannelId channel, ByteView bytes) {
  const std::lock_guard lock(acmWriteMutex);
  for (const uint8_t& byte : bytes) {
    if (IoChannelWriteRaw(channel, {&byte, 1}) == 1) continue;
    if (errno == EAGAIN) return -1;  // the port is there, but its host does not read
    AcmReopen(channel);
    if (!IoChannelDescriptor(channel)) return -1;
    TaskSleep(kRetryAfterReopenMs);
    if (IoChannelWriteRaw(channel, {&byte, 1}) != 1) return -1;
  }
  return static_cast<int>(bytes.size());
}

ChannelId AddChannel(ChannelType type, BoardDescriptor line, int (*write)(ChannelId, ByteView)) {
  return line ? IoChannelAdd(type, std::move(line), {.read = SerialChannelRead, .write = write}) : kNoChannel;
}

BoardDescriptor OpenAcmDevice() { return OpenLine(port_driver::kUsbSerialPath, SerialLineSettings{}); }

}  // namespace

ChannelId TtyOpen(const SerialLineSettings& settings) {
  return AddChannel(ChannelType::Tty, OpenLine(port_driver::kRs232Path, settings), IoChannelWriteRaw);
}

ChannelId AcmChannelOpen() { return AddChannel(ChannelType::Acm, OpenAcmDevice(), AcmChannelWrite); }

void TtyDrain(ChannelId channel) {
  if (const auto line = IoChannelDescriptor(channel)) TheBoard().DrainLine(line->Get());
}

bool TtyReconfigure(ChannelId channel, const SerialLineSettings& settings) {
  const auto line = IoChannelDescriptor(channel);
  if (!line || IoChannelType(channel) != ChannelType::Tty) return false;
  TtyDrain(channel);
  return ConfigureLine(line->Get(), settings);
}

void AcmReopen(ChannelId channel) { UsbPortReopen(channel, ChannelType::Acm, OpenAcmDevice); }

void FrameGapExpired() {
  std::array<uint8_t, kMaxFrameSize> frame;
  const auto size = IoChannelRead(frameChannel, frame);
  if (!size) return;
  const FrameEnd end = *size == frame.size() ? FrameEnd::Discard : FrameEnd::Pause;
  if (end == FrameEnd::Discard) IoChannelFlushInput(frameChannel);
  IoChannelSetPolled(frameChannel, true);
  if (*size > 0) {
    TheHostPortHooks().hostInput(frameChannel, std::span(frame).first(*size), end);
  } else {
    AcmReopen(frameChannel);  // readable with nothing to read: that is how a USB host's hang-up shows
  }
}

}  // namespace kestro
