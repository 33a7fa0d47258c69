// The RS-232 line as a host may drive it: bytes in any pieces, pauses that end a frame, a text that never ends, and
// answers that the host leaves unread. Afterwards the scanner must answer a command.
#include <cstdio>
#include <cstdlib>

#include "config/host_input.h"

#include "devices/serial_line.h"
#include "devices/serial_port.h"
#include "fuzz/app/forgeries.h"
#include "fuzz/app/idle_scanner.h"
#include "runtime/io_channel.h"
#include "runtime/task.h"
#include "sim/simulated_board.h"

namespace kestro {
namespace {

// What the IO thread does when the line is readable. False when it no longer watches the line: its buffer is full.
bool LineReadable(ChannelId channel) {
  for (const PolledChannel& polled : IoChannelsPolled()) {
    if (polled.channel != channel) continue;
    polled.read(channel);
    return true;
  }
  return false;
}

struct Line {
  sim::SerialPort& host;
  ChannelId channel;
  std::string answers;

  // A full buffer is emptied 50 ms later, well before the host's next piece could fill the line behind it.
  void Send(ByteView bytes) {
    if (!LineReadable(channel)) FrameGapExpired();
    host.HostSend(bytes);
    LineReadable(channel);
  }
};

void AnyBytes(Choices& choices, Line& line) { line.Send(choices.Take(choices.Below(256))); }

void Text(Choices& choices, Line& line) {
  std::string text = (choices.OneIn(4) ? "" : "\2") + ForgeCommand(choices);
  if (!choices.OneIn(4)) text += "\3";
  line.Send(AsBytes(text));
}

// A flood that fills the 2048-byte receive buffer.
void Flood(Choices& choices, Line& line) {
  const Bytes flood(kReceiveBufferSize + choices.Below(600), static_cast<uint8_t>(choices.Below(256)));
  line.Send(flood);
  LineReadable(line.channel);
}

void Pause(Choices&, Line&) { FrameGapExpired(); }  // 50 ms without a byte
void StxTimeOut(Choices&, Line&) { StxTimeoutExpired(); }
void HostReads(Choices&, Line& line) { line.answers += line.host.HostReceive(); }

void Probe(Line& line) {
  for (int frame = 0; frame < 4; ++frame) FrameGapExpired();
  StxTimeoutExpired();
  IoChannelFlushInput(line.channel);
  line.host.HostReceive();
  line.Send(AsBytes("\2WM ?\3"));
  FrameGapExpired();
  while (TaskCount() > 0) TaskSleep(1);
  const std::string answer = line.host.HostReceive();
  if (answer.find("WM ") == std::string::npos) {
    std::fprintf(stderr, "no answer to WM ?, but %zu bytes: %s\n", answer.size(), answer.c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr std::array kActions = {AnyBytes, Text, Text, Flood, Pause, Pause, StxTimeOut, HostReads};
  const IdleScanner scanner;
  static const bool served = (ServeHostInputHere(), true);
  (void)served;
  Line line{.host = scanner.TheSimulatedBoard().rs232, .channel = TtyOpen(SerialLineSettings{})};
  if (line.channel == kNoChannel) std::abort();
  for (Choices choices({data, size}); choices.Any();) choices.Among(kActions)(choices, line);
  Probe(line);
  IoChannelRemove(line.channel);
  return 0;
}

}  // namespace kestro
