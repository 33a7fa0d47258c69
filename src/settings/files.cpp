#include "settings/files.h"

#include <fcntl.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <numeric>

#include "board/board.h"
#include "settings/custom_data.h"
#include "settings/fields/system.h"
#include "settings/identity.h"
#include "settings/overrides.h"

namespace kestro {
namespace {

constexpr std::string_view kSettingsPath = "/data/nvram";
constexpr std::string_view kCustomDefaultsPath = "/data/customnvram";
constexpr std::string_view kTemporaryPath = "/data/novram.tmp";
constexpr std::string_view kVersionPath = "/data/sys";
constexpr std::string_view kGarbageCollectorPath = "/sys/jffs2/gc";

// A settings file is the magic and the profile. Custom defaults may go on with a length and the custom data block.
constexpr std::string_view kMagic = "KESTRO_CONFIG_XX";
constexpr size_t kSettingsFileSize = kMagic.size() + kProfileSize;
constexpr size_t kLengthSize = 4;
constexpr size_t kCustomFileSize = kSettingsFileSize + kLengthSize + kCustomDataCapacity;
constexpr uint8_t kEndMarkValue = 0xFF;

std::atomic<bool> customDefaultsActive = false;

void FlushFlash() { TheBoard().RunShell("sync && blockdev --flushbufs /dev/mtdblock4"); }

// Empty when the file cannot be read.
Bytes ReadFile(std::string_view path, size_t limit) { return ReadFileOnBoard(path, limit).value_or(Bytes()); }

bool WriteFile(std::string_view path, ByteView bytes) {
  const BoardDescriptor file = OpenOnBoard(path, O_RDWR | O_CREAT | O_TRUNC);
  if (!file) return false;
  using std::filesystem::perms;
  std::error_code ignored;
  std::filesystem::permissions(TheBoard().Resolve(path), perms::owner_read | perms::owner_write, ignored);
  return TheBoard().Write(file.Get(), bytes) == std::ssize(bytes) && TheBoard().Sync(file.Get()) == 0;
}

void RemoveFile(std::string_view path) {
  std::error_code ignored;
  std::filesystem::remove(TheBoard().Resolve(path), ignored);
  TriggerJffs2Gc();
}

uint8_t CheckByteOf(const ProfileImage& image) {
  return std::accumulate(image.begin(), image.begin() + kCheckByte.byte, uint8_t{0}, std::bit_xor<uint8_t>());
}

ProfileImage Sealed(ProfileImage image) {
  image[kCheckByte.byte] = CheckByteOf(image);
  image[kEndMark.byte] = kEndMarkValue;
  return image;
}

std::optional<ProfileImage> ImageIn(ByteView file) {
  if (file.size() < kSettingsFileSize || !AsText(file).starts_with(kMagic)) return std::nullopt;
  ProfileImage image;
  std::ranges::copy(file.subspan(kMagic.size(), kProfileSize), image.begin());
  if (image[kCheckByte.byte] != CheckByteOf(image)) return std::nullopt;
  return image;
}

bool ReplaceFile(std::string_view path, const ProfileImage& image) {
  Bytes contents = ToBytes(kMagic);
  for (const uint8_t byte : Sealed(image)) contents.push_back(byte);
  if (!WriteFile(kTemporaryPath, contents)) {
    RemoveFile(kTemporaryPath);
    return false;
  }
  TriggerJffs2Gc();
  std::error_code error;
  std::filesystem::rename(TheBoard().Resolve(kTemporaryPath), TheBoard().Resolve(path), error);
  TriggerJffs2Gc();
  return !error;
}

void LoadCustomData(ByteView lengthAndBlock) {
  uint32_t length = 0;
  for (size_t i = 0; i < kLengthSize; ++i) length |= uint32_t{lengthAndBlock[i]} << (8 * i);
  WriteCustomData(0, lengthAndBlock.subspan(kLengthSize), length <= kCustomDataCapacity ? length : 0);
}

std::string VersionText() { return std::string(kModelText).append(kMinorVersion).append(kSettingsVersion); }

}  // namespace

std::optional<ProfileImage> SettingsLoad() { return ImageIn(ReadFile(kSettingsPath, kSettingsFileSize)); }

bool CustomSettingsLoad(SettingsProfile& profile) {
  Bytes file = ReadFile(kCustomDefaultsPath, kCustomFileSize);
  const auto image = ImageIn(file);
  if (!image || (*image)[kEndMark.byte] != kEndMarkValue) return false;

  SettingsProfile custom(*image);
  if (custom[kCustomDefaultsMark]) {
    custom.CopyIn(kIdentityGuard.first, profile.CopyOut(kIdentityGuard));
    profile = custom;
    customDefaultsActive = true;
  }
  file.resize(kCustomFileSize);
  LoadCustomData(ByteView(file).subspan(kSettingsFileSize));
  return true;
}

void DeleteCustomDefaults() { RemoveFile(kCustomDefaultsPath); }

bool CustomDefaultsActive() { return customDefaultsActive; }
void ClearCustomDefaultsActive() { customDefaultsActive = false; }

ProfileImage BuildSavedImage(SettingsProfile& profile) {
  ApplyForcedSettings(profile);
  return Sealed(profile.Image());
}

bool SettingsWriteFile(const ProfileImage& image) {
  ProfileImage unmarked = image;
  unmarked[kCustomDefaultsMark.byte] &= ~kCustomDefaultsMark.Mask();
  if (!ReplaceFile(kSettingsPath, unmarked)) return false;
  const bool written = unmarked == image || ReplaceFile(kCustomDefaultsPath, image);
  FlushFlash();
  return written;
}

bool FirmwareVersionMatches() {
  const std::string version = VersionText();
  return AsText(ReadFile(kVersionPath, version.size())) == version;
}

void RecordFirmwareVersion() {
  TheBoard().RunShell(std::string("rm -rf ").append(kVersionPath));
  WriteFile(kVersionPath, AsBytes(VersionText()));
  FlushFlash();
}

bool TriggerJffs2Gc() {
  const BoardDescriptor control = OpenOnBoard(kGarbageCollectorPath, O_WRONLY);
  if (control) TheBoard().Write(control.Get(), AsBytes("0"));
  return static_cast<bool>(control);
}

}  // namespace kestro
