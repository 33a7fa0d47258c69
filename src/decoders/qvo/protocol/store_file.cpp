#include "decoders/qvo/protocol/store_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <set>
#include <system_error>
#include <vector>

#include "decoders/qvo/capture/diagnostics.h"

namespace kestro::qvo {

namespace {

constexpr std::string_view kHexDigits = "0123456789ABCDEF";
constexpr std::string_view kSeparator = " = ";
constexpr std::string_view kCommentMark = " ;";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr size_t kFirstLineBuffer = 512;

bool IsSpace(int c) { return c == ' ' || (c >= 9 && c <= 13); }
bool IsPrintable(int c) { return c >= 0x20 && c <= 0x7E; }

std::string_view TrimTrailing(std::string_view text) {
  while (!text.empty() && IsSpace(uint8_t(text.back()))) text.remove_suffix(1);
  return text;
}

// Where a comment starts: a ';' that directly follows white space.
size_t CommentStart(std::string_view text) {
  for (size_t i = 1; i < text.size(); ++i)
    if (text[i] == ';' && IsSpace(uint8_t(text[i - 1]))) return i;
  return std::string_view::npos;
}

std::optional<std::string> Decode(std::string_view value, uint32_t capacity) {
  if (value.size() % 2 != 0 || value.size() > 2 * uint64_t(capacity)) return std::nullopt;
  std::string bytes;
  for (size_t i = 0; i < value.size(); i += 2) {
    const int high = QvoHexDigitValue(uint8_t(value[i]));
    const int low = QvoHexDigitValue(uint8_t(value[i + 1]));
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(char(high << 4 | low));
  }
  return bytes;
}

bool WriteAll(std::FILE* file, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

}  // namespace

int QvoHexDigitValue(int character) {
  const int upper = character >= 'a' && character <= 'f' ? character - 'a' + 'A' : character;
  const size_t at = kHexDigits.find(char(upper));
  return at == std::string_view::npos ? -1 : int(at);
}

bool QvoPathJoin(std::string& path, std::string_view name, size_t capacity) {
  const bool slash = path.empty() || path.back() != '/';
  if (path.size() + (slash ? 1 : 0) + name.size() >= capacity) return false;
  if (slash) path += '/';
  path += name;
  return true;
}

bool QvoIsDirectory(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

int QvoMakeDirs(const std::filesystem::path& directory) {
  constexpr mode_t kDirectoryMode = 0755;
  const std::string path = directory.string();
  if (mkdir(path.c_str(), kDirectoryMode) == 0) return 0;
  const int error = errno;
  if (error == EEXIST && QvoIsDirectory(directory)) return 0;
  if (error != ENOENT) {
    LogPrintf(log_level::kError, "Error4 when making dir %s (errno: %d)", path.c_str(), error);
    return 1;
  }
  // A missing parent is made first, and so on up.
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0) {
    LogPrintf(log_level::kError, "Error3 when making dir %s (errno: %d)", path.c_str(), error);
    return 1;
  }
  if (QvoMakeDirs(path.substr(0, slash)) != 0) {
    LogPrintf(log_level::kError, "Error2 when making dir %s (errno: %d)", path.c_str(), errno);
    return 1;
  }
  if (mkdir(path.c_str(), kDirectoryMode) == 0) return 0;
  const int retry = errno;
  if (retry == EEXIST && QvoIsDirectory(directory)) return 0;
  LogPrintf(log_level::kError, "Error1 when making dir %s (errno: %d)", path.c_str(), retry);
  return 1;
}

std::optional<std::string> QvoReadLine(std::FILE* stream) {
  std::string line;
  std::vector<char> buffer(kFirstLineBuffer);
  while (std::fgets(buffer.data(), int(buffer.size()), stream)) {
    line += buffer.data();
    if (!line.empty() && line.back() == '\n') return line;
    buffer.resize(buffer.size() * 2);
  }
  return std::nullopt;  // a last line without its line feed carries nothing
}

std::optional<StoreEntry> QvoParseLine(std::string_view line) {
  while (!line.empty() && IsSpace(uint8_t(line.front()))) line.remove_prefix(1);
  if (line.empty() || !IsPrintable(uint8_t(line.front()))) return std::nullopt;
  if (line.front() == '#' || line.front() == ';' || line.front() == '[') return std::nullopt;
  if (const size_t end = line.find('\n'); end != std::string_view::npos) line = line.substr(0, end);
  // Neither key nor value runs past a comment.
  if (const size_t comment = CommentStart(line); comment != std::string_view::npos) {
    const size_t equals = line.find('=');
    const size_t colon = line.find(':');
    const size_t separatorAt = equals != std::string_view::npos ? equals : colon;
    if (separatorAt == std::string_view::npos || separatorAt > comment) return std::nullopt;
  }
  size_t separator = line.find('=');
  if (separator == std::string_view::npos) separator = line.find(':');
  if (separator == std::string_view::npos) return std::nullopt;
  std::string_view value = line.substr(separator + 1);
  while (!value.empty() && IsSpace(uint8_t(value.front()))) value.remove_prefix(1);
  if (const size_t comment = CommentStart(value); comment != std::string_view::npos) value = value.substr(0, comment);
  return StoreEntry{std::string(TrimTrailing(line.substr(0, separator))), std::string(TrimTrailing(value))};
}

QvoStore::QvoStore(std::filesystem::path root, std::string workingDirectory)
    : root_(std::move(root)), workingDirectory_(std::move(workingDirectory)) {}

std::filesystem::path QvoStore::Host(std::string_view firmwarePath) const {
  if (root_.empty()) return std::filesystem::path(firmwarePath);
  std::filesystem::path relative = std::filesystem::path(firmwarePath).relative_path().lexically_normal();
  // ".." never climbs out of the root.
  std::filesystem::path kept;
  for (const auto& part : relative) {
    if (part == "..") {
      if (!kept.empty()) kept = kept.parent_path();
    } else if (part != ".") {
      kept /= part;
    }
  }
  return root_ / kept;
}

int QvoStore::Enable(std::string_view path, bool enabled) {
  enabled_ = false;
  if (!enabled) return store_status::kDisabled;
  return Open(path);
}

int QvoStore::Open(std::string_view path) {
  enabled_ = false;
  if (path.empty()) return store_status::kDisabled;
  std::string full;
  const bool drive = path.size() >= 2 && path[1] == ':';
  if (path.front() != '/' && !drive) {
    full = workingDirectory_;
    if (!QvoPathJoin(full, path, kStorePathCapacity)) return store_status::kDisabled;
  } else {
    if (path.size() >= kStorePathCapacity) return store_status::kDisabled;
    full = path;
  }
  if (QvoMakeDirs(Host(full)) != 0) return store_status::kDisabled;
  if (!QvoPathJoin(full, kStoreFileName, kStorePathCapacity)) return store_status::kDisabled;
  const auto host = Host(full);
  File file(std::fopen(host.c_str(), "rb+"));
  if (!file) file.reset(std::fopen(host.c_str(), "wb"));
  if (!file) return store_status::kCannotCreate;
  path_ = full;
  enabled_ = true;
  return store_status::kOk;
}

std::optional<QvoStoreTransaction> QvoStore::Begin(StoreMode mode) const {
  if (!enabled_) return std::nullopt;
  QvoStoreTransaction transaction;
  transaction.mode = mode;
  const auto opened = [](const std::filesystem::path& file, const char* how) {
    File stream(std::fopen(file.c_str(), how));
    if (!stream) LogPrintf(log_level::kError, "file %s open error (error: %d)", file.c_str(), errno);
    return stream;
  };
  transaction.main = opened(HostPath(), mode == StoreMode::Read ? "r" : "r+");
  if (!transaction.main) return std::nullopt;
  if (mode == StoreMode::Update) {
    const auto temporary = Host(path_ + std::string(kTemporarySuffix));
    if (!opened(temporary, "w")) return std::nullopt;
    transaction.temporary = opened(temporary, "r+");
    if (!transaction.temporary) return std::nullopt;
  }
  return transaction;
}

std::optional<std::string> QvoStore::Read(QvoStoreTransaction& transaction, std::string_view key,
                                          uint32_t capacity) const {
  if (!transaction.main) return std::nullopt;
  std::rewind(transaction.main.get());
  while (auto line = QvoReadLine(transaction.main.get())) {
    auto entry = QvoParseLine(*line);
    if (entry && entry->key == key) return Decode(entry->value, capacity);
  }
  return std::nullopt;
}

int QvoStore::WriteComment(QvoStoreTransaction& transaction, std::string_view key, std::span<const uint8_t> data,
                           std::string_view comment) const {
  if (!transaction.temporary || key.empty() || data.empty()) return 1;
  std::string line(key);
  line += kSeparator;
  for (const uint8_t byte : data) {
    line += kHexDigits[byte >> 4];
    line += kHexDigits[byte & 0xF];
  }
  if (!comment.empty()) {
    line += kCommentMark;
    line += comment;
  }
  line += '\n';
  return WriteAll(transaction.temporary.get(), line) ? 0 : 1;
}

int QvoStore::End(QvoStoreTransaction& transaction) const {
  if (transaction.mode != StoreMode::Update || !transaction.temporary || !transaction.main) {
    transaction = {};
    return 0;
  }
  const bool merged = MergeOlderEntries(transaction);
  transaction = {};
  // The merged file takes the store's name in one step, so the store is always either the old one or the new one,
  // whenever the writing stops.
  const auto temporary = Host(path_ + std::string(kTemporarySuffix));
  std::error_code error;
  if (merged) std::filesystem::rename(temporary, HostPath(), error);
  if (!merged || error) std::filesystem::remove(temporary, error);
  return merged && !error ? 0 : 1;
}

bool QvoStore::MergeOlderEntries(QvoStoreTransaction& transaction) const {
  std::FILE* temporary = transaction.temporary.get();
  bool good = std::fflush(temporary) == 0;
  std::set<std::string> rewritten;
  std::rewind(temporary);
  while (auto line = QvoReadLine(temporary))
    if (auto entry = QvoParseLine(*line)) rewritten.insert(entry->key);
  // The older entries that the transaction left alone follow its own, in their old order.
  std::fseek(temporary, 0, SEEK_END);
  std::rewind(transaction.main.get());
  while (auto line = QvoReadLine(transaction.main.get())) {
    auto entry = QvoParseLine(*line);
    if (entry && !rewritten.contains(entry->key)) good = WriteAll(temporary, *line) && good;
  }
  good = std::fflush(temporary) == 0 && good;
  good = fsync(fileno(temporary)) == 0 && good;  // on the medium before it replaces the store
  return std::fclose(transaction.temporary.release()) == 0 && good;
}

}  // namespace kestro::qvo
