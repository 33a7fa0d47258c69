// Requests of every command class, command lists, command symbols and debug commands through engine M's library,
// each into a reply buffer that ends where its capacity ends.
#include <unistd.h>
#include <filesystem>
#include <memory>

#include "decoders/qvo/protocol/command_list.h"
#include "decoders/qvo/protocol/control.h"
#include "decoders/qvo/protocol/symbol_command.h"
#include "fuzz/decoders/choices.h"

namespace kestro::qvo {
namespace {

const std::filesystem::path& Root() {
  static const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("qvo-requests-fuzz-" + std::to_string(getpid()));
  return root;
}

// An allocation of exactly the capacity lets the sanitizer catch a write even one byte beyond it.
// The buffer must be declared before the reply, since members are initialised in that order and
// the reply takes its pointer.
struct ExactReply {
  explicit ExactReply(size_t capacity)
      : buffer(std::make_unique<uint8_t[]>(capacity)), reply{{buffer.get(), capacity}} {}
  std::unique_ptr<uint8_t[]> buffer;
  Reply reply;
};

// A reply may fill its buffer but never claim more than that, even when the capacity is 0.
void Check(const Reply& reply) {
  if (reply.length > reply.bytes.size()) __builtin_trap();
}

}  // namespace

// All requests of one input go to the same protocol object, so a setting written by one is seen by
// the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::filesystem::remove_all(Root());
  QvoProtocol protocol(Root());
  bool restored = false;
  QvoProtocolInit(protocol, "/tmp/config", true, restored);
  Bytes events(64);
  QvoEventOpen(protocol.events, events.data(), uint32_t(events.size()));
  Choices choices({data, size});
  while (choices.Any()) {
    const int kind = choices.Below(5);
    ExactReply out(size_t(choices.Below(24)));
    const ByteView request = choices.Take(size_t(choices.Below(40)));
    switch (kind) {
      case 0:
        // Command classes 62 to 77.
        QvoSettingsCommand(protocol, uint8_t(62 + choices.Below(16)), request, out.reply);
        break;
      case 1:
        QvoFramedCommand(protocol, request, out.reply);
        break;
      case 2:
        // The last argument is either 0 or the letter q.
        QvoRunCommandList(protocol, request, &out.reply, ListMode(choices.Below(3)), uint8_t(choices.Below(2) * 'q'));
        break;
      case 3: {
        // Laid out as a Code 128 symbol: start, FNC3, data, a zero in the check character's place,
        // stop. The remainder keeps data within 0 to 99, clear of the start and stop values from
        // 103 up: 205 becomes 5.
        Bytes values = {kCode128StartB, kCode128Fnc3};
        for (const uint8_t byte : request) values.push_back(byte % 100);
        values.push_back(0);
        values.push_back(kCode128Stop);
        QvoHandleCommandSymbol(protocol, choices.OneIn(2) ? qvo_id::kCode128 : qvo_id::kPdf417,
                               choices.OneIn(2) ? ByteView(values) : request, [](ByteView) { return true; });
        break;
      }
      default:
        QvoDebugMemoryCommand(protocol, request, out.reply);
        break;
    }
    Check(out.reply);
  }
  return 0;
}

}  // namespace kestro::qvo
