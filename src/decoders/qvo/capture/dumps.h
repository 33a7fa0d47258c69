// Debug dumps for field diagnosis: what a decode call saw and produced, written as files into the dump directory
// under the board's file root. The good-read ("GR") and no-read ("NR") dumps are switched on by settings; numbered
// dumps keep the last twenty.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "decoders/qvo/api/services.h"

namespace kestro::qvo {

inline constexpr std::string_view kQvoDumpDirectory = "/tmp";

// The file names of one dump: the directory joined with the tag, and the number (empty when unnumbered).
struct QvoDumpNames {
  std::filesystem::path directory;  // on the host
  std::string tag;
  std::string suffix;
  std::filesystem::path File(std::string_view name, std::string_view extension) const {
    return directory / (tag + std::string(name) + suffix + std::string(extension));
  }
};
// None when the directory cannot be made or the joined name would pass 64 characters.
std::optional<QvoDumpNames> QvoDumpNamesFor(const QvoEngine& engine, std::string_view tag, int index);

// Each writes one file and answers 1, or 0 when it could not be opened.
int QvoDumpPgm(const std::filesystem::path& file, const QvoLumaView& image);
int QvoDumpMds(const std::filesystem::path& file, std::span<const uint8_t> samples);
int QvoDumpDbp(const std::filesystem::path& file, std::span<const uint16_t> widths, int firstColour);
// A two-byte-per-pixel image, then its width, height and byte order (0 YUYV, 1 YVYU).
int QvoDumpYuv(const std::filesystem::path& file, std::span<const uint8_t> pixels, uint16_t width, uint16_t height,
               bool yvyu);
int QvoDumpRaw(const std::filesystem::path& file, std::span<const uint8_t> bytes);
// Rows x columns values of each of two arrays, behind the four header words.
int QvoDumpActivityTags(const std::filesystem::path& file, std::span<const uint16_t, 4> header,
                        std::span<const uint16_t> first, std::span<const uint16_t> second);
int QvoDumpFocusTag(const std::filesystem::path& file, std::span<const uint8_t, 2> focus);
int QvoDumpOutput(const std::filesystem::path& file, const QvoResultBlock& block, std::span<const uint8_t> events);
int QvoDumpConfig(QvoEngine& engine, const std::filesystem::path& file);

// The result text and the configuration script as the dumps write them.
std::string QvoOutputText(const QvoResultBlock& block, std::span<const uint8_t> events);
std::string QvoConfigScript(QvoEngine& engine);

// A capture image with its header: "Sc" for a signature capture, "Dc" for an image capture. The format picks the
// extension: grey as PGM, JPEG, TIFF, YUV, else raw bytes.
int QvoDumpCapture(QvoEngine& engine, std::string_view tag, QvoCaptureKind kind, std::span<const uint8_t> header,
                   const QvoCaptureInfo& info, std::span<const uint8_t> image, int index);

// The parameter block of an image conditioning call, as hex text in the dump directory.
int QvoWriteOperatorsFile(const QvoEngine& engine, std::span<const uint8_t> block);

}  // namespace kestro::qvo
