#include "runtime/io_channel.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <mutex>
#include <thread>
#include <utility>

#include "runtime/io_thread.h"
#include "runtime/task.h"
#include "runtime/timer.h"
#include "runtime/watchdog.h"

namespace kestro {
namespace {

// A host that takes nothing for this long has stopped reading.
constexpr int kWriteStallMs = 1500;

struct IoChannel {
  ChannelType type = ChannelType::None;
  ChannelHandlers handlers;
  SharedDescriptor descriptor;
  TimerId timer = kNoTimer;  // the reader's time-out
  HostOutput state = HostOutput::None;
  bool polled = true;
  bool stalled = false;  // the last write found no room in time, so the next ones do not wait for it
  std::thread::id reader;
  Bytes received;
};

// The mutex is never held across a handler or a wait.
struct ChannelTable {
  std::mutex mutex;
  std::condition_variable_any readerWoken;
  std::array<IoChannel, kMaxChannels> channels;
};
ChannelTable table;

// The table's mutex must be held.
IoChannel* Find(ChannelId channel) {
  const auto index = static_cast<size_t>(channel == kNoChannel ? TaskDefaultChannel() : channel);
  if (index >= table.channels.size() || table.channels[index].type == ChannelType::None) return nullptr;
  return &table.channels[index];
}

// The value that a free record has, when the channel is not open.
template <typename T>
T Get(ChannelId channel, T IoChannel::* member) {
  const std::lock_guard lock(table.mutex);
  const IoChannel* record = Find(channel);
  return record != nullptr ? record->*member : IoChannel{}.*member;
}

template <typename T>
void Set(ChannelId channel, T IoChannel::* member, T value) {
  const std::lock_guard lock(table.mutex);
  if (IoChannel* record = Find(channel)) std::swap(record->*member, value);
}

template <typename Predicate>
std::vector<ChannelId> OpenChannelsWhere(Predicate holds) {
  const std::lock_guard lock(table.mutex);
  std::vector<ChannelId> found;
  for (int index = 0; index < kMaxChannels; ++index) {
    const IoChannel& record = table.channels[index];
    if (record.type != ChannelType::None && holds(record)) found.push_back(ChannelId{index});
  }
  return found;
}

std::vector<ChannelId> HostChannels() {
  return OpenChannelsWhere([](const IoChannel& record) { return record.state == HostOutput::Flowing; });
}

void WakeReaders() {
  const std::lock_guard lock(table.mutex);
  table.readerWoken.notify_all();
}

// Keeps a channel claimed and its timer running for the length of one read.
class Reading {
 public:
  Reading(ChannelId channel, int timeoutMs)
      : channel_(channel),
        timer_(timeoutMs > 0 ? Get(channel, &IoChannel::timer) : kNoTimer),
        claimedBefore_(IoChannelHasReader(channel)),
        claimed_(IoChannelClaim(channel)) {
    if (claimed_) TimerStart(timer_, timeoutMs);
  }
  ~Reading() {
    if (!claimed_) return;
    TimerStop(timer_);
    if (!claimedBefore_) IoChannelRelease(channel_);
  }
  Reading(const Reading&) = delete;
  Reading& operator=(const Reading&) = delete;

  bool Claimed() const { return claimed_; }
  bool TimedOut() const { return TimerExpired(timer_); }

  // Nothing when the channel is gone.
  std::optional<size_t> Take(std::span<uint8_t> buffer) const {
    std::unique_lock lock(table.mutex);
    IoChannel* record = nullptr;
    TaskWait(table.readerWoken, lock, [&] {
      record = Find(channel_);
      return record == nullptr || !record->received.empty() || CallerIsIoThread() || TimedOut();
    });
    if (record == nullptr) return std::nullopt;
    const size_t count = std::min(buffer.size(), record->received.size());
    std::copy_n(record->received.begin(), count, buffer.begin());
    record->received.erase(record->received.begin(), record->received.begin() + count);
    return count;
  }

 private:
  ChannelId channel_;
  TimerId timer_;
  bool claimedBefore_;
  bool claimed_;
};

}  // namespace

ChannelId IoChannelAdd(ChannelType type, BoardDescriptor descriptor, ChannelHandlers handlers) {
  const std::lock_guard lock(table.mutex);
  const auto record = std::ranges::find(table.channels, ChannelType::None, &IoChannel::type);
  if (type == ChannelType::None || record == table.channels.end()) return kNoChannel;
  const TimerId timer = TimerCreate(TimerKind::OneShot, WakeReaders);
  if (timer == kNoTimer) return kNoChannel;
  *record = {.type = type,
             .handlers = handlers,
             .descriptor = std::make_shared<BoardDescriptor>(std::move(descriptor)),
             .timer = timer};
  IoThreadWake();
  return static_cast<ChannelId>(record - table.channels.begin());
}

void IoChannelRemove(ChannelId channel) {
  IoChannelFlush(channel);
  IoChannel removed;  // closes the descriptor after the lock is gone
  const std::lock_guard lock(table.mutex);
  if (IoChannel* record = Find(channel)) std::swap(removed, *record);
  TimerDelete(removed.timer);
  table.readerWoken.notify_all();
  IoThreadWake();
}

void IoChannelRemoveAll() {
  for (int index = 0; index < kMaxChannels; ++index) IoChannelRemove(ChannelId{index});
}

ChannelType IoChannelType(ChannelId channel) { return Get(channel, &IoChannel::type); }

std::vector<ChannelId> IoChannelsOfType(ChannelType type) {
  return OpenChannelsWhere([&](const IoChannel& record) { return record.type == type; });
}

SharedDescriptor IoChannelDescriptor(ChannelId channel) { return Get(channel, &IoChannel::descriptor); }

void IoChannelSetDescriptor(ChannelId channel, BoardDescriptor descriptor) {
  SharedDescriptor shared;
  if (descriptor) shared = std::make_shared<BoardDescriptor>(std::move(descriptor));
  Set(channel, &IoChannel::descriptor, std::move(shared));
  Set(channel, &IoChannel::stalled, false);
  IoChannelSetPolled(channel, true);
}

void IoChannelSetPolled(ChannelId channel, bool polled) {
  Set(channel, &IoChannel::polled, polled);
  IoThreadWake();
}

std::vector<PolledChannel> IoChannelsPolled() {
  const std::lock_guard lock(table.mutex);
  std::vector<PolledChannel> polled;
  for (int index = 0; index < kMaxChannels; ++index) {
    const IoChannel& record = table.channels[index];
    if (record.polled && record.descriptor && record.handlers.read != nullptr) {
      polled.push_back({ChannelId{index}, record.descriptor->Get(), record.handlers.read});
    }
  }
  return polled;
}

void IoChannelSetState(ChannelId channel, HostOutput state) { Set(channel, &IoChannel::state, state); }

HostOutput IoChannelState(ChannelId channel) { return Get(channel, &IoChannel::state); }

void IoChannelResume(ChannelId channel) {
  const std::lock_guard lock(table.mutex);
  IoChannel* record = Find(channel);
  if (record != nullptr && record->state == HostOutput::Held) record->state = HostOutput::Flowing;
}

bool AnyChannelTakesHostOutput() { return !HostChannels().empty(); }

int IoChannelWrite(ChannelId channel, ByteView bytes) {
  const auto write = Get(channel, &IoChannel::handlers).write;
  return write != nullptr ? write(channel == kNoChannel ? TaskDefaultChannel() : channel, bytes) : -1;
}

bool IoChannelWriteAll(ChannelId channel, ByteView bytes) {
  while (!bytes.empty()) {
    const int taken = IoChannelWrite(channel, bytes);
    if (taken <= 0) return false;
    bytes = bytes.subspan(std::min<size_t>(taken, bytes.size()));
  }
  return true;
}

int IoChannelWriteRaw(ChannelId channel, ByteView bytes) {
  const SharedDescriptor descriptor = IoChannelDescriptor(channel);
  if (!descriptor) {
    errno = ENODEV;
    return -1;
  }
  ssize_t written = TheBoard().Write(descriptor->Get(), bytes);
  if (written < 0 && errno == EAGAIN && !Get(channel, &IoChannel::stalled)) {
    TaskAwaitDescriptor(descriptor->Get(), Readiness::Writable, kWriteStallMs);
    if (CallerIsIoThread()) WatchdogKeepAlive();
    written = TheBoard().Write(descriptor->Get(), bytes);  // a slow line has room long before it says so
  }
  const int error = errno;
  Set(channel, &IoChannel::stalled, written < 0 && error == EAGAIN);
  errno = error;
  return static_cast<int>(written);
}

bool HostChannelWrite(HostTarget target, ByteView bytes) {
  if (target == HostTarget::TaskDefault) {
    return TaskDefaultChannel() != kNoChannel && IoChannelWriteAll(TaskDefaultChannel(), bytes);
  }
  bool written = false;
  for (const ChannelId channel : HostChannels()) written = IoChannelWriteAll(channel, bytes);
  return written;
}

Reception IoChannelReceive(ChannelId channel) {
  const std::lock_guard lock(table.mutex);
  IoChannel* record = Find(channel);
  if (record == nullptr || !record->descriptor) return Reception::Nothing;
  const size_t room = kReceiveBufferSize - record->received.size();
  if (room == 0) return Reception::BufferFull;

  std::array<uint8_t, kReceiveBufferSize> input;
  const ssize_t count = TheBoard().Read(record->descriptor->Get(), std::span(input).first(room));
  if (count < 0 && (errno == EAGAIN || errno == EINTR)) return Reception::Nothing;
  if (count <= 0) return Reception::HungUp;
  record->received.insert(record->received.end(), input.begin(), input.begin() + count);
  table.readerWoken.notify_all();
  return Reception::Added;
}

bool IoChannelClaim(ChannelId channel) {
  const std::lock_guard lock(table.mutex);
  IoChannel* record = Find(channel);
  if (record == nullptr) return false;
  if (record->reader == std::thread::id()) record->reader = std::this_thread::get_id();
  return record->reader == std::this_thread::get_id();
}

void IoChannelRelease(ChannelId channel) {
  const std::lock_guard lock(table.mutex);
  IoChannel* record = Find(channel);
  if (record != nullptr && record->reader == std::this_thread::get_id()) record->reader = {};
}

bool IoChannelHasReader(ChannelId channel) { return Get(channel, &IoChannel::reader) != std::thread::id(); }

void TaskChannelsRelease() {
  const auto claimedByCaller = [](const IoChannel& record) { return record.reader == std::this_thread::get_id(); };
  for (const ChannelId channel : OpenChannelsWhere(claimedByCaller)) {
    IoChannelFlushInput(channel);
    IoChannelRelease(channel);
  }
}

std::optional<size_t> IoChannelRead(ChannelId channel, std::span<uint8_t> buffer, const ReadOptions& options) {
  const Reading reading(channel, options.timeoutMs);
  if (!reading.Claimed()) return std::nullopt;
  size_t total = 0;
  while (total < std::min(options.atLeast, buffer.size())) {
    const auto count = reading.Take(buffer.subspan(total));
    if (!count) return std::nullopt;
    if (*count == 0) return reading.TimedOut() ? 0 : total;
    if (!CallerIsIoThread()) IoChannelSetPolled(channel, true);  // a full buffer has room again
    if (options.echo) IoChannelWriteAll(channel, buffer.subspan(total, *count));
    total += *count;
  }
  return total;
}

void IoChannelFlushInput(ChannelId channel) {
  Set(channel, &IoChannel::received, {});
  if (const auto descriptor = IoChannelDescriptor(channel)) TheBoard().FlushLine(descriptor->Get(), TCIFLUSH);
}

void IoChannelFlushOutput(ChannelId channel) {
  if (const auto descriptor = IoChannelDescriptor(channel)) TheBoard().FlushLine(descriptor->Get(), TCOFLUSH);
}

void IoChannelFlush(ChannelId channel) {
  IoChannelFlushInput(channel);
  IoChannelFlushOutput(channel);
}

}  // namespace kestro
