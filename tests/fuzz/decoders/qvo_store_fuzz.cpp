// What engine M may find in its store file at start-up: mostly a file it wrote itself, spoiled a little.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "decoders/qvo/protocol/classes.h"
#include "decoders/qvo/protocol/command_list.h"
#include "decoders/qvo/protocol/persistence.h"
#include "fuzz/decoders/choices.h"

namespace kestro::qvo {
namespace {

const std::filesystem::path& Root() {
  static const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("qvo-store-fuzz-" + std::to_string(getpid()));
  return root;
}

// The directory must match the one given to QvoProtocolInit. It has no leading slash here, because
// joining an absolute path would discard Root().
std::filesystem::path StoreFile() { return Root() / "tmp/config/Kestro_IN.dat"; }

// A store as the library writes it, with a profile item in it.
const std::string& SavedStore() {
  // Built once per process, on first use, and kept in memory, so later inputs start from the same
  // bytes.
  static const std::string saved = [] {
    std::filesystem::remove_all(Root());
    QvoProtocol protocol(Root());
    bool restored = false;
    QvoProtocolInit(protocol, "/tmp/config", true, restored);
    // Two setting writes: group q, code 0x43, value 5; and group U, code 0xC0, whose text has a
    // two-byte length, 0x0002, before QR.
    const uint8_t profile[] = {0x00, 'q', 0x43, 5, 0x00, 'U', 0xC0, 0x00, 0x02, 'Q', 'R'};
    QvoPdWrite(protocol, "OEM.DEFAULT", profile);
    std::ifstream in(StoreFile(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  return saved;
}

std::string ForgeStore(Choices& choices) {
  std::string file = choices.OneIn(8) ? std::string(AsText(choices.Take(4096))) : SavedStore();
  // Up to three edits, each made on the result of the one before. An emptied file ends them, as it
  // has no position left to choose; erase stops at the end by itself.
  for (int spoil = choices.Below(4); spoil > 0 && !file.empty(); --spoil) {
    const size_t at = size_t(choices.Below(int(file.size())));
    switch (choices.Below(3)) {
      case 0:
        file[at] = char(choices.Below(256));
        break;
      case 1:
        file.erase(at, size_t(choices.Below(16)));
        break;
      default:
        file.insert(at, std::string(AsText(choices.Take(size_t(choices.Below(24))))));
    }
  }
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Choices choices({data, size});
  // This comes before the file is written, since the first call of SavedStore clears the
  // directory.
  const std::string forged = ForgeStore(choices);
  std::filesystem::create_directories(StoreFile().parent_path());
  // The temporary stream closes at the end of the statement, so the whole file is on disk before
  // the protocol starts.
  std::ofstream(StoreFile(), std::ios::binary | std::ios::trunc) << forged;
  QvoProtocol protocol(Root());
  bool restored = false;
  QvoProtocolInit(protocol, "/tmp/config", true, restored);
  Bytes reply(512);
  Reply answer{reply};
  // A spoiled value may load quietly and do harm only when used, so what was loaded is now read,
  // executed and saved again.
  const Bytes readAll = {0, 0};
  QvoSettingsCommand(protocol, 64, readAll, answer);
  const Bytes execute = {0x40, 0x02};
  QvoSettingsCommand(protocol, 66, execute, answer);
  uint8_t item[64];
  QvoPdRead(protocol, "OEM.DEFAULT", item);
  SaveConfigToNvm(protocol);
  return 0;
}

}  // namespace kestro::qvo
