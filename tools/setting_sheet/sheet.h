// The printable sheet of setting barcodes: the settings that people change most, each as a Code 128 symbol with FNC3
// and a caption in words, on A4 pages at 300 dpi.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/geometry.h"
#include "imaging/image.h"

namespace kestro::sheet {

inline constexpr int kDotsPerInch = 300;

struct Entry {
  std::string_view command;  // a host text command, as the barcode holds it
  std::string_view caption;
};

std::span<const Entry> Entries();

// Where an entry's symbol lies, quiet zones included.
struct Placement {
  int page = 0;
  Rect symbol;
};

struct Sheet {
  std::vector<Image> pages;
  std::vector<Placement> placements;  // one for each entry, in order
};

// Throws when a command of the sheet is not one that the scanner takes.
Sheet ComposeSheet();

// A PNG file that says its resolution.
std::vector<uint8_t> EncodePng(const Image& page);
std::string PageFileName(int page);

}  // namespace kestro::sheet
