// IO channels: the descriptors that the IO thread watches and that everything is written to the host through.
// Any thread may call any operation. kNoChannel means the calling task's default channel; an operation on a channel
// that is not open fails. A descriptor stays open until the last read or write on it has returned.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "base/bytes.h"
#include "board/board.h"
#include "runtime/channel_id.h"

namespace kestro {

inline constexpr int kMaxChannels = 16;
inline constexpr size_t kReceiveBufferSize = 2048;

enum class ChannelType { None, Tty, Trigger, HidKeyboard, HidPos, Acm };

// Whether a channel gets what is sent to the host. A held one will, once it is resumed.
enum class HostOutput { None, Held, Flowing };

using SharedDescriptor = std::shared_ptr<const BoardDescriptor>;

struct ChannelHandlers {
  void (*read)(ChannelId) = nullptr;            // called in the IO thread when the descriptor is readable
  int (*write)(ChannelId, ByteView) = nullptr;  // the number of bytes taken, or -1
};

// kNoChannel when no record or timer is free.
ChannelId IoChannelAdd(ChannelType type, BoardDescriptor descriptor, ChannelHandlers handlers);
// Discards what is unread and unsent.
void IoChannelRemove(ChannelId channel);
void IoChannelRemoveAll();

ChannelType IoChannelType(ChannelId channel);
std::vector<ChannelId> IoChannelsOfType(ChannelType type);

// Null for a channel that is not open or has lost its device.
SharedDescriptor IoChannelDescriptor(ChannelId channel);
// For a device that is opened anew under a channel that stays. An empty descriptor only closes the old one.
void IoChannelSetDescriptor(ChannelId channel, BoardDescriptor descriptor);
// A descriptor that would stay readable is taken out of the IO thread's sight for a while.
void IoChannelSetPolled(ChannelId channel, bool polled);

void IoChannelSetState(ChannelId channel, HostOutput state);
HostOutput IoChannelState(ChannelId channel);
void IoChannelResume(ChannelId channel);
bool AnyChannelTakesHostOutput();

// Through the channel's write handler: the number of bytes taken, or -1.
int IoChannelWrite(ChannelId channel, ByteView bytes);
bool IoChannelWriteAll(ChannelId channel, ByteView bytes);
// One write to the descriptor, past the handler. It waits for room, but not for a host that has stopped reading:
// then -1 with errno EAGAIN.
int IoChannelWriteRaw(ChannelId channel, ByteView bytes);

enum class HostTarget { TaskDefault, AllHosts };
// With several hosts, the outcome for the last one; false when there is none.
bool HostChannelWrite(HostTarget target, ByteView bytes);

enum class Reception { Added, Nothing, BufferFull, HungUp };
// For read handlers: moves the descriptor's input into the receive buffer and wakes the channel's reader.
Reception IoChannelReceive(ChannelId channel);

// Makes the caller the channel's one reader; false when another thread is. A task's claims end with it.
bool IoChannelClaim(ChannelId channel);
void IoChannelRelease(ChannelId channel);
bool IoChannelHasReader(ChannelId channel);
void TaskChannelsRelease();

struct ReadOptions {
  size_t atLeast = 1;
  bool echo = false;
  int timeoutMs = 0;  // 0: none
};
// Takes bytes from the receive buffer: their number, 0 after the time-out, nothing on failure. The IO thread never
// waits; it gets what is there.
std::optional<size_t> IoChannelRead(ChannelId channel, std::span<uint8_t> buffer, const ReadOptions& options = {});

void IoChannelFlushInput(ChannelId channel);
void IoChannelFlushOutput(ChannelId channel);
void IoChannelFlush(ChannelId channel);

// For the IO thread.
struct PolledChannel {
  ChannelId channel;
  int fd;
  void (*read)(ChannelId);
};
std::vector<PolledChannel> IoChannelsPolled();

}  // namespace kestro
