// A started library on a file root of its own, and the requests the tests send it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "decoders/qvo/protocol/classes.h"
#include "decoders/qvo/protocol/command_list.h"

namespace kestro::qvo {

inline constexpr std::string_view kConfigPath = "/tmp/config";

class FileRoot {
 public:
  FileRoot() {
    static int made = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("qvo-protocol-" + std::to_string(getpid()) + "-" + std::to_string(made++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~FileRoot() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path StoreFile() const { return path_ / "tmp/config/Kestro_IN.dat"; }

 private:
  std::filesystem::path path_;
};

struct Answer {
  uint16_t status;
  Bytes reply;
  bool operator==(const Answer&) const = default;
};

inline Answer Send(QvoProtocol& protocol, uint8_t commandClass, Bytes request, size_t capacity = 4096) {
  Bytes reply(capacity);
  Reply answer{reply};
  const uint16_t status = QvoSettingsCommand(protocol, commandClass, request, answer);
  reply.resize(answer.length);
  return {status, reply};
}

// A library started on `root`, as the decoder starts it.
inline std::unique_ptr<QvoProtocol> Started(const FileRoot& root, bool* restored = nullptr) {
  auto protocol = std::make_unique<QvoProtocol>(root.Path());
  bool loaded = false;
  EXPECT_EQ(QvoProtocolInit(*protocol, kConfigPath, true, loaded), 0);
  if (restored) *restored = loaded;
  return protocol;
}

inline int ReadByte(QvoProtocol& protocol, uint8_t group, uint8_t code) {
  const Answer answer = Send(protocol, 64, {group, code});
  return answer.reply.size() == 3 ? answer.reply[2] : -1;
}

}  // namespace kestro::qvo
