// Prints the sheet of setting barcodes as PNG pages at 300 dpi into a folder.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string_view>

#include "base/console.h"
#include "tools/setting_sheet/sheet.h"

constexpr const char* kUsage =
    "Usage: kestro-setting-sheet FOLDER\n"
    "Writes the pages of setting barcodes, sheet-1.png and on, as A4 at 300 dpi into FOLDER, which must exist.\n";

int main(int argc, char** argv) try {
  using namespace kestro;
  const std::string_view first = argc > 1 ? argv[1] : "";
  // The comparison turns the result of fputs into the exit status: 0 when the text was written, 1
  // when it failed.
  if (argc == 2 && (first == "--help" || first == "-h")) return std::fputs(kUsage, stdout) < 0;
  // Tested before the argument count, so that an unknown option is named even when other arguments
  // follow it.
  if (first.starts_with('-')) throw std::runtime_error("there is no option " + std::string(first) + "; see --help");
  if (argc != 2) throw std::runtime_error("name one FOLDER; see --help");
  // Discards console text; set before ComposeSheet, which applies scanner commands.
  SetConsoleSink([](std::string_view) {});
  const sheet::Sheet pages = sheet::ComposeSheet();
  for (size_t page = 0; page < pages.pages.size(); ++page) {
    const std::vector<uint8_t> png = sheet::EncodePng(pages.pages[page]);
    const std::filesystem::path path = std::filesystem::path(argv[1]) / sheet::PageFileName(static_cast<int>(page));
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // This also catches a file that did not open, as when FOLDER does not exist: the stream is
    // then already in a failed state and write leaves it so.
    if (!file) throw std::runtime_error("cannot write " + path.string());
  }
  return 0;
} catch (const std::exception& error) {
  std::fprintf(stderr, "kestro-setting-sheet: %s\n", error.what());
  return 2;
}
