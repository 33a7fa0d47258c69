/*
 * Writes what a decode call or a capture saw and produced as files in the dump directory.
 * QvoDebugDump and QvoDumpCapture first get their names from QvoDumpNamesFor, which also makes the
 * directory, and then hand each piece of data to the writer for its kind. A writer opens its file,
 * puts the data with a small header or trailer where the format has one, and answers whether the
 * open worked. The result text and the configuration script are built as strings by functions of
 * their own, so they can be had without a file.
 */
#include "decoders/qvo/capture/dumps.h"

#include <array>
#include <cstdio>
#include <vector>

#include "decoders/qvo/capture/diagnostics.h"
#include "decoders/qvo/capture/pipeline.h"
#include "decoders/qvo/protocol/classes.h"
#include "decoders/qvo/protocol/store_file.h"

namespace kestro::qvo {
namespace {

constexpr size_t kLongestDumpName = 64;
constexpr size_t kConfigLine = 100;   // text is flushed when a line would pass this
constexpr size_t kConfigReply = 500;  // bytes of one group's read
constexpr uint8_t kSetupRead = 64;
constexpr uint8_t kStatusRead = 67;
constexpr int kLastGroup = 255;
constexpr uint8_t kMdsTag = 2;
constexpr size_t kAimLength = 3;
constexpr size_t kOperatorBytes = 16;

File OpenFile(const std::filesystem::path& file, const char* mode) { return File(std::fopen(file.c_str(), mode)); }

// An empty span counts as written and never reaches fwrite, since its pointer may be null.
bool Put(std::FILE* f, std::span<const uint8_t> bytes) {
  return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}
// Numbers go out in the machine's little-endian order, byte by byte.
void PutLe16(std::FILE* f, uint16_t v) {
  const std::array<uint8_t, 2> bytes{uint8_t(v), uint8_t(v >> 8)};
  Put(f, bytes);
}
void PutText(std::FILE* f, std::string_view text) {
  Put(f, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

// The text is cut at 127 characters, so callers append anything of open length as a string
// instead. The values go through C varargs, so each must match its conversion, hence the casts to
// int at the calls.
std::string Format(const char* format, auto... values) {
  std::array<char, 128> text{};
  std::snprintf(text.data(), text.size(), format, values...);
  return text.data();
}

// A line of reply bytes as "%02X" separated by blanks.
std::string HexBytes(std::span<const uint8_t> bytes) {
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) text += Format(i == 0 ? "%02X" : " %02X", bytes[i]);
  return text;
}

}  // namespace

std::optional<QvoDumpNames> QvoDumpNamesFor(const QvoEngine& engine, std::string_view tag, int index) {
  std::string joined(kQvoDumpDirectory);
  if (!QvoPathJoin(joined, tag, kLongestDumpName)) return std::nullopt;
  const std::filesystem::path directory = engine.protocol.store.Host(kQvoDumpDirectory);
  if (QvoMakeDirs(directory) != 0) return std::nullopt;
  return QvoDumpNames{directory, std::string(tag), index >= 0 ? std::to_string(index) : std::string()};
}

int QvoDumpPgm(const std::filesystem::path& file, const QvoLumaView& image) {
  const File f = OpenFile(file, "wb");
  if (!f) return 0;
  PutText(f.get(), Format("P5\n%d %d\n255\n", image.width, image.height));
  std::vector<uint8_t> row(size_t(std::max(image.width, 0)));
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) row[size_t(x)] = image.At(x, y);
    Put(f.get(), row);
  }
  return 1;
}

// The layout is a tag byte, the sample count and the value 1 as 16-bit words, then each sample
// widened to 16 bits. Three samples make 1 + 2 + 2 + 6 = 11 bytes.
int QvoDumpMds(const std::filesystem::path& file, std::span<const uint8_t> samples) {
  const File f = OpenFile(file, "wb");
  if (!f) return 0;
  Put(f.get(), std::array<uint8_t, 1>{kMdsTag});
  PutLe16(f.get(), uint16_t(samples.size()));
  PutLe16(f.get(), 1);
  for (uint8_t s : samples) PutLe16(f.get(), s);
  return 1;
}

// The first line holds the number of widths, firstColour and the sum, and every width follows on
// its own line. Widths 3, 5, 2 with firstColour 1 start with 3,1,10.
int QvoDumpDbp(const std::filesystem::path& file, std::span<const uint16_t> widths, int firstColour) {
  const File f = OpenFile(file, "wb");
  if (!f) return 0;
  uint64_t sum = 0;
  for (uint16_t w : widths) sum += w;
  PutText(f.get(), Format("%d,%d,%llu\r\n", int(widths.size()), firstColour, static_cast<unsigned long long>(sum)));
  for (uint16_t w : widths) PutText(f.get(), Format("%d\r\n", int(w)));
  return 1;
}

// The pixels come first and the five descriptive bytes last, so a reader finds them from the end
// of the file. A 640 x 480 image takes 614400 + 5 bytes.
int QvoDumpYuv(const std::filesystem::path& file, std::span<const uint8_t> pixels, uint16_t width, uint16_t height,
               bool yvyu) {
  const File f = OpenFile(file, "wb");
  if (!f) return 0;
  Put(f.get(), pixels.first(std::min(pixels.size(), size_t(width) * height * 2)));
  PutLe16(f.get(), width);
  PutLe16(f.get(), height);
  Put(f.get(), std::array<uint8_t, 1>{uint8_t(yvyu ? 1 : 0)});
  return 1;
}

int QvoDumpRaw(const std::filesystem::path& file, std::span<const uint8_t> bytes) {
  const File f = OpenFile(file, "wb");
  if (!f) return 0;
  Put(f.get(), bytes);
  return 1;
}

int QvoDumpActivityTags(const std::filesystem::path& file, std::span<const uint16_t, 4> header,
                        std::span<const uint16_t> first, std::span<const uint16_t> second) {
  const File f = OpenFile(file, "wb");
  if (!f) return 0;
  for (uint16_t word : header) PutLe16(f.get(), word);
  const size_t values = size_t(header[0]) * header[1];
  // The header decides how many values are wanted, but an array that holds fewer is written only
  // to its own end. A header starting 4, 3 asks for 12 values of each.
  for (auto array : {first, second})
    for (size_t i = 0; i < std::min(values, array.size()); ++i) PutLe16(f.get(), array[i]);
  return 1;
}

int QvoDumpFocusTag(const std::filesystem::path& file, std::span<const uint8_t, 2> focus) {
  const File f = OpenFile(file, "wb");
  if (!f) return 0;
  Put(f.get(), focus);
  return 1;
}

// A status line is written in every case, the label's lines only when one is present, and the
// event bytes only when there are some. Label and trailer bytes are appended by length, so zero
// bytes stay in the text.
std::string QvoOutputText(const QvoResultBlock& block, std::span<const uint8_t> events) {
  std::string text = Format("Output: %d label(s), DecodingProgress: %d\r\n", int(block.Present()), int(block.Status()));
  if (block.Present() != 0) {
    const auto trailer = block.Trailer();
    const auto data = block.Data();
    text += Format("id:%2d, format:%d", int(block.Symbology()), int(block.RecordKind()));
    text += Format(", nBytesInId:%d, AIM:", int(trailer.size()));
    // The trailer holds the three AIM characters first and the UDSI bytes behind them. Five bytes
    // split into three and two; with fewer than three both stay empty and only the count tells of
    // them.
    if (trailer.size() > 2) text.append(reinterpret_cast<const char*>(trailer.data()), kAimLength);
    text += ", UDSI:";
    if (trailer.size() > kAimLength)
      text.append(reinterpret_cast<const char*>(trailer.data()) + kAimLength, trailer.size() - kAimLength);
    text += Format(", nBytesInLabel:%d\r\n", int(data.size()));
    text += "hexa:  ";
    for (uint8_t b : data) text += Format("%02X ", b);
    text += "\r\nAscii: \"";
    const bool plain = block.RecordKind() == 1;
    for (uint8_t b : data) {
      if (plain) {
        text += char(b);
      } else {
        text += Format("%02X ", b);
      }
    }
    text += "\"\r\n\n\r\n";
  }
  if (!events.empty()) {
    text += Format("EventData (%d): ", int(events.size()));
    for (uint8_t b : events) text += Format("%02X ", b);
    text += "\n\r\n";
  }
  return text;
}

int QvoDumpOutput(const std::filesystem::path& file, const QvoResultBlock& block, std::span<const uint8_t> events) {
  const File f = OpenFile(file, "wb");
  if (!f) return 0;
  PutText(f.get(), QvoOutputText(block, events));
  return 1;
}

// All setup groups come before the status groups. A group that cannot be read leaves an error line
// and the loop goes on; an empty reply leaves nothing.
std::string QvoConfigScript(QvoEngine& engine) {
  std::string script = "\n// " + engine.protocol.identity + "\n\r\n";
  std::vector<uint8_t> reply(kConfigReply);
  for (uint8_t commandClass : {kSetupRead, kStatusRead}) {
    // The counter is an int because a uint8_t could never pass 255 and the loop would not end.
    for (int id = 1; id <= kLastGroup; ++id) {
      const std::array<uint8_t, 2> request{uint8_t(id), 0};
      Reply answer{reply};
      const uint16_t status = QvoSettingsCommand(engine.protocol, commandClass, request, answer);
      const bool setup = commandClass == kSetupRead;
      if (status != 0) {
        script += setup ? Format("QVOError %d with SetupRead('%02X 00')\r\n", int(status), id)
                        : Format("QVOError %d with StatusRead(%02X 00')\r\n", int(status), id);
        continue;
      }
      if (answer.length == 0) continue;
      // A reply of 500 bytes makes 1499 characters, far beyond what Format can hold, so the bytes
      // are joined on as a string.
      const std::string bytes = HexBytes(answer.Written());
      script += setup ? "SetupWrite('" + bytes + "', '00', 0);\r\n"
                      : Format("StatusRead('%02X 00', '", id) + bytes + "', 0);\r\n";
    }
  }
  return script;
}

// The file is opened before the script is built, so when that fails none of the settings commands
// are run.
int QvoDumpConfig(QvoEngine& engine, const std::filesystem::path& file) {
  const File f = OpenFile(file, "wb");
  if (!f) return 0;
  // Written in pieces of at most a line, as a small buffer would flush them.
  const std::string script = QvoConfigScript(engine);
  for (size_t at = 0; at < script.size(); at += kConfigLine)
    PutText(f.get(), std::string_view(script).substr(at, kConfigLine));
  return 1;
}

void QvoDebugDump(QvoEngine& engine, std::string_view prefix, const QvoDumpedInput& input, const QvoResultBlock& block,
                  std::span<const uint8_t> events, int index) {
  const auto names = QvoDumpNamesFor(engine, prefix, index);
  if (!names) return;
  const QvoLumaView& image = input.grey;
  // The height tells an image from a scan line: more than one row becomes a PGM, a single row an
  // MDS file.
  if (image.pixels != nullptr && image.width > 0 && image.height > 1) QvoDumpPgm(names->File("Img", ".pgm"), image);
  if (image.pixels != nullptr && image.width > 0 && image.height == 1)
    QvoDumpMds(names->File("MDS", ".dat"), {image.pixels, size_t(image.width)});
  if (!input.yuv.empty())
    QvoDumpYuv(names->File("Img", ".uvy"), input.yuv, input.yuvWidth, input.yuvHeight, input.yvyu);
  if (!input.widths.empty()) QvoDumpDbp(names->File("DBP", ".dat"), input.widths, input.firstColour);
  // A decode call's dump holds its block; the dump of a capture image has none.
  const bool decode = block.Capacity() != 0;
  if (decode) QvoDumpConfig(engine, names->File("Config", ".dat"));
  if (decode || !events.empty()) QvoDumpOutput(names->File("Output", ".dat"), block, events);
}

// The answer is 1 only when both files could be opened, but the image is still tried when the
// header failed. Missing header bytes count as done and write no header file.
int QvoDumpCapture(QvoEngine& engine, std::string_view tag, QvoCaptureKind kind, std::span<const uint8_t> headerBytes,
                   const QvoCaptureInfo& info, std::span<const uint8_t> image, int index) {
  const auto names = QvoDumpNamesFor(engine, tag, index);
  if (!names) return 0;
  const std::string kindName = kind == QvoCaptureKind::Signature ? "Sc" : kind == QvoCaptureKind::Image ? "Dc" : "Xx";
  const int header = headerBytes.empty() ? 1 : QvoDumpRaw(names->File(kindName + "Header", ".bin"), headerBytes);
  const auto bytes = image.first(std::min<size_t>(image.size(), info.size));
  const std::string name = kindName + "Image";
  // QvoDumpPgm reads width x height pixels without knowing the length, so a shorter grey image
  // must go out raw. For 100 x 80 that means fewer than 8000 bytes.
  const bool wholeGrey = bytes.size() >= size_t(info.width) * info.height;
  int written = 0;
  switch (QvoImageFormat(info.format)) {
    case QvoImageFormat::Grey:
      written = wholeGrey ? QvoDumpPgm(names->File(name, ".pgm"), {bytes.data(), info.width, info.height})
                          : QvoDumpRaw(names->File(name, ".raw"), bytes);
      break;
    case QvoImageFormat::Jpeg:
      written = QvoDumpRaw(names->File(name, ".jpg"), bytes);
      break;
    case QvoImageFormat::Tiff:
      written = QvoDumpRaw(names->File(name, ".tif"), bytes);
      break;
    case QvoImageFormat::Yuyv:
    case QvoImageFormat::Yvyu:
      written = QvoDumpYuv(names->File(name, ".uvy"), bytes, info.width, info.height,
                           QvoImageFormat(info.format) == QvoImageFormat::Yvyu);
      break;
    default:
      written = QvoDumpRaw(names->File(name, ".raw"), bytes);
      break;
  }
  return header != 0 && written != 0 ? 1 : 0;
}

int QvoWriteOperatorsFile(const QvoEngine& engine, std::span<const uint8_t> block) {
  const auto names = QvoDumpNamesFor(engine, "", -1);
  if (!names) return 0;
  const File f = OpenFile(names->directory / "ExOperators.txt", "w");
  if (!f) return 0;
  // Sixteen bytes need 48 characters, and QvoHexText gives an empty text unless the capacity is
  // larger than that, hence 49.
  PutText(f.get(), QvoHexText(block.first(std::min(block.size(), kOperatorBytes)), 3 * kOperatorBytes + 1));
  return 1;
}

}  // namespace kestro::qvo
