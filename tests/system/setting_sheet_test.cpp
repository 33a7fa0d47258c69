// The printed sheet of setting barcodes: every symbol on it does what its caption says.
#include <gmock/gmock.h>

#include <filesystem>

#include "sim/picture.h"
#include "support/scanner_fixture.h"
#include "tools/setting_sheet/sheet.h"

namespace kestro {
namespace {

// Compares the sheet pages on disk with those ComposeSheet makes now, then scans each symbol cut
// from the disk pages and asks the scanner whether its setting took hold. Entries and placements
// go together by index: entry i gives the command, placement i the page and the rectangle. One
// booted scanner takes all the symbols in turn, so what one command changes stays in force for the
// next.
const std::filesystem::path kSheetFolder = KESTRO_SAMPLES "/settings";

// With white around it, as a user would hold it.
Image Cut(const Image& page, const Rect& symbol) {
  constexpr int kMargin = 40;
  // Right and bottom are exclusive: a symbol from x 100 to 300 gives a piece 280 wide, and its
  // first column lands on x 40.
  Image piece(symbol.right - symbol.left + 2 * kMargin, symbol.bottom - symbol.top + 2 * kMargin, 255);
  for (int y = symbol.top; y < symbol.bottom; ++y) {
    for (int x = symbol.left; x < symbol.right; ++x)
      piece.At(x - symbol.left + kMargin, y - symbol.top + kMargin) = page.At(x, y);
  }
  return piece;
}

// "SFIX1 13;SFIX2 0" is asked as "SFIX1 ?;SFIX2 ?" and must be answered with what was set.
std::pair<std::string, std::string> QueryAndAnswer(std::string_view command) {
  std::string query;
  std::string answer;
  for (size_t start = 0; start <= command.size();) {
    // For the last piece find gives npos, and the count stays large enough for substr to take the
    // rest. In "SFIX1 13;SFIX2 0" the pieces start at 0 and 9; start then becomes 17, past the
    // size of 16, and the loop ends.
    const std::string_view piece = command.substr(start, command.find(';', start) - start);
    start += piece.size() + 1;
    const std::string separator = query.empty() ? "" : ";";
    query += separator + std::string(piece.substr(0, piece.find(' '))) + " ?";
    answer += separator + std::string(piece) + "\x06";
  }
  return {query, answer};
}

class SettingSheet : public ScannerTest {};

TEST_F(SettingSheet, ThePrintedPagesAreThoseOfTheCommandTable) {
  const sheet::Sheet sheet = sheet::ComposeSheet();
  for (size_t page = 0; page < sheet.pages.size(); ++page) {
    const auto path = kSheetFolder / sheet::PageFileName(static_cast<int>(page));
    const Image printed = LoadPicture(path);
    ASSERT_TRUE(std::ranges::equal(printed.Pixels(), sheet.pages[page].Pixels()))
        << path << " is stale: build/kestro-setting-sheet samples/settings";
  }
  // A page left over from a longer sheet would pass the loop above, which looks only at the pages
  // composed now.
  EXPECT_FALSE(std::filesystem::exists(kSheetFolder / sheet::PageFileName(static_cast<int>(sheet.pages.size()))));
}

TEST_F(SettingSheet, EverySymbolChangesItsSetting) {
  Boot({"DI 0"});
  const sheet::Sheet sheet = sheet::ComposeSheet();
  std::vector<Image> pages;
  for (size_t page = 0; page < sheet.pages.size(); ++page) {
    pages.push_back(LoadPicture(kSheetFolder / sheet::PageFileName(static_cast<int>(page))));
  }
  const auto entries = sheet::Entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string_view command = entries[i].command;
    SCOPED_TRACE(std::string(command));
    const bool resets = command == "MM";
    if (resets) {
      // MM has no value to ask back. Two settings are moved away first, or the check below would
      // pass even if the symbol did nothing.
      ASSERT_TRUE(bench.Set("QRON 0;IF 1"));
    }
    const sheet::Placement& placement = sheet.placements[i];
    ASSERT_TRUE(Scan(FitToFrame(Cut(pages[placement.page], placement.symbol))));
    if (resets) {
      EXPECT_EQ(bench.Ask("QRON ?;IF ?").response, "QRON 1\x06;IF 0\x06");
    } else {
      const auto [query, answer] = QueryAndAnswer(command);
      EXPECT_EQ(bench.Ask(query).response, answer);
    }
    // The scanner is shared by the whole loop, so WM goes back to 0 before the next symbol is
    // scanned.
    if (command.starts_with("WM")) {
      ASSERT_TRUE(bench.Set("WM 0"));
    }
  }
}

}  // namespace
}  // namespace kestro
