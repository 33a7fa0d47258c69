// From the modules of a QR Code or Micro QR Code symbol to its corrected data bits. Nothing here knows the image.
#pragma once

#include <functional>
#include <optional>

#include "base/bytes.h"
#include "decoders/symbology/qr/format.h"

namespace kestro {
struct CorvexaContext;
}

namespace kestro::qr {

// The class of the module in column x of row y: 1 dark, 0 light, anything else unreadable.
using ModuleSource = std::function<int(int x, int y)>;

struct Format {
  Model model = Model::Two;
  Level level = Level::M;
  int mask = 0;
};

// Each takes the nearest code word over the bits on which the copies agree, if that is near enough.
std::optional<Format> ReadFormat(const ModuleSource& modules, int size);
std::optional<int> ReadVersion(const ModuleSource& modules, int size);
std::optional<int> ReadMicroFormat(const ModuleSource& modules);  // the five-bit value

// The data codewords in order, corrected. A codeword with an unreadable module is an erasure.
std::optional<Bytes> ReadData(CorvexaContext& ctx, const ModuleSource& modules, int version, const Format& format);
std::optional<Bytes> ReadMicroData(CorvexaContext& ctx, const ModuleSource& modules, int microFormat);

}  // namespace kestro::qr
