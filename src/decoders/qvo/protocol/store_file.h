// The persistent store: one text file of named values, one "key = HEXDIGITS" line each, read in transactions and
// updated through a temporary file that is merged with the store's other entries and then renamed over it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kestro::qvo {

inline constexpr std::string_view kStoreFileName = "Kestro_IN.dat";
inline constexpr size_t kStorePathCapacity = 4096;

namespace store_status {
inline constexpr int kOk = 0;
inline constexpr int kCannotCreate = 1;
inline constexpr int kDisabled = 3;  // also a bad path or directory
}  // namespace store_status

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

enum class StoreMode : uint8_t { Read = 0, Update = 1 };

struct QvoStoreTransaction {
  File main;
  File temporary;  // update transactions only: every write goes here
  StoreMode mode = StoreMode::Read;
};

// One parsed entry line.
struct StoreEntry {
  std::string key;
  std::string value;
};

class QvoStore {
 public:
  // Every path the store is given, absolute or relative, lies under `root`: the board's file root, never the
  // process's own /tmp. `workingDirectory` stands for the current directory of relative paths.
  explicit QvoStore(std::filesystem::path root = {}, std::string workingDirectory = "/");

  int Enable(std::string_view path, bool enabled);
  int Open(std::string_view path);
  bool Enabled() const { return enabled_; }
  // The store file as the firmware names it, and where it lies here.
  const std::string& Path() const { return path_; }
  std::filesystem::path HostPath() const { return Host(path_); }
  std::filesystem::path Host(std::string_view firmwarePath) const;

  std::optional<QvoStoreTransaction> Begin(StoreMode mode) const;
  // Ends a transaction; for an update, merges it into the store. 0 on success, 1 when the merge could not be written,
  // which leaves the store as it was.
  int End(QvoStoreTransaction& transaction) const;

  // The bytes of the first valid entry named `key`, at most `capacity` of them; nullopt when absent or invalid.
  std::optional<std::string> Read(QvoStoreTransaction& transaction, std::string_view key, uint32_t capacity) const;
  int Write(QvoStoreTransaction& transaction, std::string_view key, std::span<const uint8_t> data) const {
    return WriteComment(transaction, key, data, {});
  }
  int WriteComment(QvoStoreTransaction& transaction, std::string_view key, std::span<const uint8_t> data,
                   std::string_view comment) const;

 private:
  // Appends the store's entries that the update did not rewrite to its temporary file, and closes that file.
  bool MergeOlderEntries(QvoStoreTransaction& transaction) const;

  std::filesystem::path root_;
  std::string workingDirectory_;
  std::string path_;
  bool enabled_ = false;
};

// Helpers of the file format, also for tests.
bool QvoPathJoin(std::string& path, std::string_view name, size_t capacity);
// Makes the directory and every missing parent, each with mode 0755; 0 when it is a directory afterwards.
int QvoMakeDirs(const std::filesystem::path& directory);
bool QvoIsDirectory(const std::filesystem::path& path);
std::optional<std::string> QvoReadLine(std::FILE* stream);
std::optional<StoreEntry> QvoParseLine(std::string_view line);
int QvoHexDigitValue(int character);

}  // namespace kestro::qvo
