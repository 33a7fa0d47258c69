#include "sim/picture.h"

#include <fcntl.h>
#include <stb/stb_image.h>
#include <stb/stb_image_resize.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "base/descriptor.h"

namespace kestro {
namespace {

constexpr uint8_t kWhite = 255;
constexpr int kOpaque = 255;
constexpr int64_t kMaxPixels = 128'000'000;
constexpr const char* kCutShort = "the file is cut short";
constexpr const char* kTooLarge = "the picture is too large";

[[noreturn]] void Refuse(const std::filesystem::path& path, const std::string& reason) {
  throw PictureError(path.string() + ": " + reason);
}

// The next number of a PGM file's text, or -1.
int ReadPgmNumber(std::istream& file) {
  while ((file >> std::ws).peek() == '#') file.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  int number = 0;
  return file >> number ? number : -1;
}

// stb takes a PGM file that is cut short for a whole one, and knows no plain-text PGM.
Image ReadPgm(const std::filesystem::path& path, std::istream& file, bool plainText) {
  const int width = ReadPgmNumber(file);
  const int height = ReadPgmNumber(file);
  const int white = ReadPgmNumber(file);
  if (width < 1 || height < 1 || white < 1 || white > 0xFFFF) Refuse(path, "not a valid PGM header");
  if (int64_t{width} * height > kMaxPixels) Refuse(path, kTooLarge);
  file.ignore();

  const auto readSample = [&] {
    if (plainText) return ReadPgmNumber(file);
    const int first = file.get();
    return white <= kWhite ? first : first << 8 | file.get();  // two bytes, the high one first
  };
  Image picture(width, height);
  const std::span pixels = picture.Pixels();
  if (!plainText && white == kWhite) {
    file.read(reinterpret_cast<char*>(pixels.data()), std::ssize(pixels));
  } else {
    for (uint8_t& pixel : pixels) pixel = std::clamp(readSample(), 0, white) * kWhite / white;
  }
  if (!file) Refuse(path, kCutShort);
  return picture;
}

// Feeds stb, and notices when it asks for more than the file holds: it would make up the missing rows.
struct StbSource {
  std::istream& file;
  bool starved = false;

  static int Read(void* self, char* data, int size) {
    auto& source = *static_cast<StbSource*>(self);
    const auto count = static_cast<int>(source.file.read(data, size).gcount());
    source.starved |= count == 0 && size > 0;
    return count;
  }
  static void Skip(void* self, int count) { static_cast<StbSource*>(self)->file.seekg(count, std::ios::cur); }
  static int AtEnd(void* self) { return static_cast<StbSource*>(self)->file.peek() == EOF; }
};

// A picture in another format is named as such, and not taken for a broken one.
void RefuseUnreadFormat(const std::filesystem::path& path, std::istream& file) {
  using namespace std::string_view_literals;
  struct Format {
    std::string_view name;
    std::string_view magic;
    size_t offset = 0;  // of the magic
  };
  constexpr Format kRead[] = {{"PNG", "\x89PNG"sv}, {"JPEG", "\xFF\xD8"sv}, {"BMP", "BM"sv}};
  constexpr Format kNotRead[] = {{"GIF", "GIF8"sv},
                                 {"TIFF", "II*\0"sv},
                                 {"TIFF", "MM\0*"sv},
                                 {"WebP", "WEBP"sv, 8},
                                 {"JPEG 2000", "\0\0\0\x0CjP"sv}};
  std::string start(16, '\0');
  start.resize(file.read(start.data(), std::ssize(start)).gcount());
  file.clear();
  file.seekg(0);
  const auto startsWith = [&](const Format& format) {
    return start.size() >= format.offset && std::string_view(start).substr(format.offset).starts_with(format.magic);
  };
  if (std::ranges::any_of(kRead, startsWith)) return;
  const auto other = std::ranges::find_if(kNotRead, startsWith);
  if (other == std::end(kNotRead)) Refuse(path, "not a PNG, JPEG, BMP or PGM picture, the formats read here");
  Refuse(path, "a " + std::string(other->name) + " picture; the formats read here are PNG, JPEG, BMP and PGM");
}

Image ReadWithStb(const std::filesystem::path& path, std::istream& file) {
  constexpr stbi_io_callbacks kCallbacks{StbSource::Read, StbSource::Skip, StbSource::AtEnd};
  StbSource source{file};
  int width = 0;
  int height = 0;
  // stb would take several bytes for each pixel of a header's claim before it finds the data missing.
  if (stbi_info_from_callbacks(&kCallbacks, &source, &width, &height, nullptr) != 0 &&
      int64_t{width} * height > kMaxPixels) {
    Refuse(path, kTooLarge);
  }
  file.clear();
  file.seekg(0);
  source.starved = false;
  const std::unique_ptr<uint8_t, void (*)(void*)> samples(
      stbi_load_from_callbacks(&kCallbacks, &source, &width, &height, nullptr, STBI_grey_alpha), stbi_image_free);
  if (!samples) {
    const bool tooLarge = std::string_view(stbi_failure_reason()) == "outofmem";
    Refuse(path, tooLarge ? kTooLarge : "not a whole PNG, JPEG, BMP or PGM picture");
  }
  if (source.starved) Refuse(path, kCutShort);
  if (width < 1 || height < 1) Refuse(path, "the picture is empty");

  Image picture(width, height);
  const uint8_t* sample = samples.get();
  for (uint8_t& pixel : picture.Pixels()) {
    const int grey = *sample++;
    const int opacity = *sample++;
    pixel = kWhite - (kWhite - grey) * opacity / kOpaque;
  }
  return picture;
}

[[noreturn]] void RefuseFailure(const std::filesystem::path& path) { Refuse(path, std::strerror(errno)); }

// The whole file at once: the decoders seek in it, and a pipe or a fifo, as of "<(...)", can be read only once.
// A device or a folder is refused by its name, since reading one would never end or never begin.
std::string ReadWhole(const std::filesystem::path& path) {
  constexpr int64_t kMaxFileBytes = int64_t{1} << 30;  // room for the largest picture even as plain-text PGM
  const Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat status{};
  if (!file || fstat(file.Get(), &status) != 0) RefuseFailure(path);
  if (S_ISDIR(status.st_mode)) Refuse(path, "a folder, not a picture");
  if (!S_ISREG(status.st_mode) && !S_ISFIFO(status.st_mode)) Refuse(path, "a device, not a picture file");
  if (status.st_size > kMaxFileBytes) Refuse(path, kTooLarge);

  std::string contents;
  std::array<char, 1 << 16> buffer;
  for (;;) {
    const ssize_t count = read(file.Get(), buffer.data(), buffer.size());
    if (count == 0) return contents;
    if (count < 0 && errno != EINTR) RefuseFailure(path);
    if (count > 0) contents.append(buffer.data(), count);
    if (std::ssize(contents) > kMaxFileBytes) Refuse(path, kTooLarge);
  }
}

Image Shrunk(const Image& picture) {
  const double scale = std::min(1.0 * kFrameWidth / picture.Width(), 1.0 * kFrameHeight / picture.Height());
  const auto scaled = [&](int length) { return std::max(static_cast<int>(std::lround(length * scale)), 1); };
  Image shrunk(scaled(picture.Width()), scaled(picture.Height()));
  stbir_resize_uint8(picture.Pixels().data(), picture.Width(), picture.Height(), 0, shrunk.Pixels().data(),
                     shrunk.Width(), shrunk.Height(), 0, 1);
  return shrunk;
}

// By a whole factor, which keeps every module the same width.
Image Enlarged(const Image& picture) {
  constexpr int kRoomPercent = 80;  // the rest of the frame is quiet zone
  constexpr int kMaxFactor = 4;
  const int fit =
      std::min(kFrameWidth * kRoomPercent / picture.Width(), kFrameHeight * kRoomPercent / picture.Height());
  const int factor = std::clamp(fit / 100, 1, kMaxFactor);
  Image enlarged(picture.Width() * factor, picture.Height() * factor);
  for (int y = 0; y < enlarged.Height(); ++y) {
    for (int x = 0; x < enlarged.Width(); ++x) enlarged.At(x, y) = picture.At(x / factor, y / factor);
  }
  return enlarged;
}

Image CentredOnWhite(const Image& picture) {
  Image scene(kFrameWidth, kFrameHeight, kWhite);
  const Point origin{(kFrameWidth - picture.Width()) / 2, (kFrameHeight - picture.Height()) / 2};
  for (int y = 0; y < picture.Height(); ++y)
    std::ranges::copy(picture.View().Row(y), &scene.At(origin.x, origin.y + y));
  return scene;
}

}  // namespace

Image LoadPicture(const std::filesystem::path& path) {
  std::istringstream file(ReadWhole(path));
  std::string magic(2, '\0');
  if (!file.read(magic.data(), std::ssize(magic))) Refuse(path, kCutShort);
  if (magic == "P5" || magic == "P2") return ReadPgm(path, file, magic == "P2");
  file.seekg(0);
  RefuseUnreadFormat(path, file);
  return ReadWithStb(path, file);
}

Image FitToFrame(Image picture) {
  if (picture.Width() == kFrameWidth && picture.Height() == kFrameHeight) return picture;
  const bool fits = picture.Width() <= kFrameWidth && picture.Height() <= kFrameHeight;
  return CentredOnWhite(fits ? Enlarged(picture) : Shrunk(picture));
}

}  // namespace kestro
