// What a host may send: any bytes, text commands, frames whose check byte is right, and point-of-sale reports.
#include <numeric>

#include "config/host_input.h"
#include "devices/hid_port.h"
#include "fuzz/app/forgeries.h"
#include "fuzz/app/idle_scanner.h"

namespace kestro {
namespace {

Bytes AnyBytes(Choices& choices) {
  const ByteView bytes = choices.Take(choices.Below(256));
  return {bytes.begin(), bytes.end()};
}

Bytes Text(Choices& choices) {
  std::string text = "\2" + ForgeCommand(choices);
  while (choices.OneIn(4)) text += ";" + ForgeCommand(choices);
  return ToBytes(text + "\3");
}

// Puts the length in front and the inverted sum of everything so far behind: 01 02 becomes 02 01
// 02 FA, and no bytes at all become 00 FF. AnyBytes gives at most 255 bytes, so the length fits
// its byte.
Bytes Frame(Choices& choices) {
  Bytes frame = AnyBytes(choices);
  frame.insert(frame.begin(), static_cast<uint8_t>(frame.size()));
  frame.push_back(~std::accumulate(frame.begin(), frame.end(), 0));
  return frame;
}

Bytes PointOfSaleCommand(Choices& choices) {
  const Bytes report = AnyBytes(choices);
  const ByteView command = CommandOfPosReport(report);
  // Copied, since the command is a view and the report it came from ends with this function.
  return {command.begin(), command.end()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr std::array kForms = {Text, Frame, AnyBytes, PointOfSaleCommand};
  const IdleScanner scanner;
  for (Choices choices({data, size}); choices.Any();) {
    const Bytes input = choices.Among(kForms)(choices);
    // Raw bytes may be none, and so may the command found in a report; such an input is passed
    // over.
    if (!input.empty()) HostInputProcess(kNoChannel, input);
  }
  return 0;
}

}  // namespace kestro
