/*
 * Lays out captioned Code 128 symbols on A4 pages and turns a page into PNG bytes. ComposeSheet
 * walks the entry table in order, tries each command on the scanner's own settings code, encodes
 * it as bar modules, and draws caption, bars and command text into a cell of a two-column grid. It
 * also records where each symbol lies, so that a caller can find it again. The trials change the
 * active profile, which is put back to its defaults before each trial and once more at the end. A
 * refused command, a symbol too wide for its column or an unreadable font stops the whole sheet
 * with an exception.
 */
#include "tools/setting_sheet/sheet.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "config/commands/table.h"
#include "config/execute.h"
#include "decoders/symbology/linear/code128.h"
#include "settings/defaults.h"

namespace kestro::sheet {
namespace {

// The order here is the order on paper, left to right and then down, so an insertion moves what
// follows it. A semicolon joins several commands into one symbol. A command can have at most 17
// characters, the length of "SFIX1 13;SFIX2 10", before its symbol outgrows the column.
constexpr Entry kEntries[] = {
    {"IF 0", "Interface: USB keyboard"},
    {"IF 1", "Interface: RS-232"},
    {"IF 2", "Interface: USB serial port"},
    {"IF 3", "Interface: USB point of sale (HID)"},
    {"WM 0", "Scan while the trigger is held"},
    {"WM 1", "Scan all the time"},
    {"WM 2", "Scan when something comes into view"},
    {"AIM 1", "Send AIM symbology identifiers"},
    {"AIM 0", "Send no symbology identifiers"},
    {"KBCT 0", "Keyboard host: English (US)"},
    {"KBCT 7", "Keyboard host: English (UK)"},
    {"KBCT 3", "Keyboard host: German, also Austrian"},
    {"KBCT 1", "Keyboard host: French"},
    {"KBCT 2", "Keyboard host: Belgian"},
    {"KBCT 23", "Keyboard host: Swiss"},
    {"KBCT 4", "Keyboard host: Italian"},
    {"KBCT 20", "Keyboard host: Spanish"},
    {"KBCT 19", "Keyboard host: Portuguese"},
    {"KBCT 6", "Keyboard host: Dutch"},
    {"KBCT 5", "Keyboard host: Swedish, also Finnish"},
    {"KBCT 58", "Keyboard host: Polish"},
    {"SFIX1 13;SFIX2 0", "End each read with Enter (CR)"},
    {"SFIX1 13;SFIX2 10", "End each read with CR and LF"},
    {"SFIX1 9;SFIX2 0", "End each read with Tab"},
    {"SFIX1 0;SFIX2 0", "End each read with nothing"},
    {"MM", "Factory defaults, the interface too"},
};

// A4 at 300 dpi.
constexpr int kPageWidth = 2480;
constexpr int kPageHeight = 3508;
constexpr int kMargin = 160;
constexpr int kColumns = 2;
constexpr int kColumnGap = 80;
constexpr int kColumnWidth = (kPageWidth - 2 * kMargin - (kColumns - 1) * kColumnGap) / kColumns;
constexpr int kFirstRowTop = 380;
constexpr int kRowHeight = 400;
// Comes to 7 rows, so a page holds 14 symbols. The parts of a cell must fit into kRowHeight: the
// command text ends at 72 + 180 + 12 + 32 = 296 of its 400 pixels.
constexpr int kRowsPerPage = (kPageHeight - kMargin - kFirstRowTop) / kRowHeight;

// Within a cell, in pixels.
constexpr int kCaptionHeight = 44;
constexpr int kSymbolTop = 72;
constexpr int kModuleWidth = 4;  // 0.34 mm, which any scanner resolves
constexpr int kBarHeight = 180;
constexpr int kQuietModules = 10;
constexpr int kCommandHeight = 32;

constexpr int kTitleHeight = 60;
constexpr int kNoteHeight = 36;

constexpr uint8_t kWhite = 255;

const char* const kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const char* const kMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// Code 128 in code set B, with FNC3 first: the form of a setting barcode. Dark modules are true.
std::vector<bool> SettingSymbolModules(std::string_view text) {
  std::vector<int> values = {code128::kStartB, code128::kFnc3};
  for (const char character : text) {
    if (character < ' ' || character > '~')
      throw std::runtime_error("code set B has no byte of \"" + std::string(text));
    // Code set B numbers the printable characters from the space on, so 'I' (73) becomes 41.
    values.push_back(character - ' ');
  }
  // The check value covers the start code and FNC3 as well, so it can be computed only when the
  // text is complete.
  values.push_back(code128::CheckValue(values));

  std::vector<bool> modules(kQuietModules, false);
  // Patterns start with a bar and alternate. The six widths of a character end on a space, so
  // starting the next one dark keeps the bars apart; the stop pattern has a seventh width and ends
  // on a bar.
  const auto draw = [&modules](std::span<const uint8_t> elements) {
    bool dark = true;
    for (const uint8_t width : elements) {
      modules.insert(modules.end(), width, dark);
      dark = !dark;
    }
  };
  for (const int value : values) draw(code128::kPatterns[value]);
  draw(code128::kStopPattern);
  modules.insert(modules.end(), kQuietModules, false);
  return modules;
}

void DrawSymbol(Image& page, Point topLeft, const std::vector<bool>& modules) {
  for (size_t module = 0; module < modules.size(); ++module) {
    if (!modules[module]) continue;
    for (int y = 0; y < kBarHeight; ++y) {
      for (int x = 0; x < kModuleWidth; ++x)
        page.At(topLeft.x + static_cast<int>(module) * kModuleWidth + x, topLeft.y + y) = 0;
    }
  }
}

class Typeface {
 public:
  explicit Typeface(const char* path) {
    std::ifstream file(path, std::ios::binary);
    data_.assign(std::istreambuf_iterator<char>(file), {});
    if (data_.empty() || stbtt_InitFont(&font_, data_.data(), 0) == 0)
      throw std::runtime_error(std::string("cannot read ") + path);
  }

  // `height` is the size of the type in pixels; `top` the top of its line.
  void Draw(Image& page, Point top, int height, std::string_view text) const {
    // This scale fits ascent plus descent into `height`, so capitals come out smaller than
    // `height`.
    const float scale = stbtt_ScaleForPixelHeight(&font_, static_cast<float>(height));
    int ascent = 0;
    stbtt_GetFontVMetrics(&font_, &ascent, nullptr, nullptr);
    const int baseline = top.y + static_cast<int>(static_cast<float>(ascent) * scale);
    // The pen position stays fractional and is cut to whole pixels only for drawing. With an
    // advance of 9.6 pixels the eleventh glyph starts 96 pixels on; adding up whole pixels would
    // put it at 90.
    float x = static_cast<float>(top.x);
    int previous = 0;
    for (const int codePoint : CodePoints(text)) {
      if (previous != 0) x += scale * static_cast<float>(stbtt_GetCodepointKernAdvance(&font_, previous, codePoint));
      DrawGlyph(page, {static_cast<int>(x), baseline}, scale, codePoint);
      int advance = 0;
      stbtt_GetCodepointHMetrics(&font_, codePoint, &advance, nullptr);
      x += scale * static_cast<float>(advance);
      previous = codePoint;
    }
  }

 private:
  // Decodes UTF-8. The lead byte tells how many bytes follow and the shifted mask strips its
  // length bits: C3 A9 gives 3 << 6 | 0x29 = 0xE9. A sequence cut off by the end of the text
  // yields what has been gathered so far.
  static std::vector<int> CodePoints(std::string_view text) {
    std::vector<int> codePoints;
    for (size_t at = 0; at < text.size(); ++at) {
      const auto lead = static_cast<uint8_t>(text[at]);
      const int trailing = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
      int codePoint = trailing == 0 ? lead : lead & (0x3F >> trailing);
      for (int i = 0; i < trailing && at + 1 < text.size(); ++i) codePoint = codePoint << 6 | (text[++at] & 0x3F);
      codePoints.push_back(codePoint);
    }
    return codePoints;
  }

  void DrawGlyph(Image& page, Point origin, float scale, int codePoint) const {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    stbtt_GetCodepointBitmapBox(&font_, codePoint, scale, scale, &left, &top, &right, &bottom);
    const int width = right - left;
    const int height = bottom - top;
    // A space has no pixels; Draw still advances past it.
    if (width <= 0 || height <= 0) return;
    std::vector<uint8_t> coverage(static_cast<size_t>(width) * height);
    stbtt_MakeCodepointBitmap(&font_, coverage.data(), width, height, width, scale, scale, codePoint);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        uint8_t& pixel = page.At(origin.x + left + x, origin.y + top + y);
        // Keeping the darker value stops the white part of one glyph's box from erasing a
        // neighbour that reaches into it.
        pixel = std::min<uint8_t>(pixel, kWhite - coverage[static_cast<size_t>(y) * width + x]);
      }
    }
  }

  // The library does not copy the file: font_ points into this buffer, which must outlive it and
  // must not be resized.
  std::vector<unsigned char> data_;
  stbtt_fontinfo font_{};
};

// Each command of the text must be in the table; a setting must take its value. An action runs only on a board.
bool TakesCommands(std::string_view text) {
  // Without a further semicolon, find returns npos and substr cuts the piece at the end of the
  // text. "SFIX1 13;SFIX2 10" gives pieces at 0 and 9, then start is 18, past the length of 17,
  // and the loop ends.
  for (size_t start = 0; start <= text.size();) {
    const std::string_view piece = text.substr(start, text.find(';', start) - start);
    start += piece.size() + 1;
    const std::string_view tag = piece.substr(0, piece.find(' '));
    const auto rows = CommandTable();
    const auto row = std::ranges::find(rows, tag, &ConfigCommand::tag);
    if (row == rows.end()) return false;
    // A bare action is accepted on its name alone and is not run. With an argument it goes through
    // the trial below like a setting.
    if ((*row).kind == CommandKind::Action && tag == piece) continue;
    // Each trial starts from the defaults, so neither earlier entries nor an earlier piece of the
    // same text can decide whether this one is accepted.
    SettingsDefaults(ActiveProfile());
    if (!CommandApplyDetached(piece)) return false;
  }
  return true;
}

void CheckCommand(const Entry& entry) {
  if (!TakesCommands(entry.command)) {
    throw std::runtime_error("the scanner refuses \"" + std::string(entry.command) + "\", on the sheet as \"" +
                             std::string(entry.caption) + "\"");
  }
}

struct Fonts {
  Typeface sans{kSans};
  Typeface bold{kSansBold};
  Typeface mono{kMono};
};

Image BlankPage(const Fonts& fonts, int page, int pageCount) {
  Image image(kPageWidth, kPageHeight, kWhite);
  const std::string title =
      "Kestro setting barcodes, page " + std::to_string(page + 1) + " of " + std::to_string(pageCount);
  // The title takes rows 160 to 220 and the note 244 to 280, which leaves them clear of the first
  // cell at kFirstRowTop.
  fonts.bold.Draw(image, {kMargin, kMargin}, kTitleHeight, title);
  fonts.sans.Draw(image, {kMargin, kMargin + kTitleHeight + 24}, kNoteHeight,
                  "Scan one to change that setting; two rising tones say that it is saved. Print at 100 %.");
  return image;
}

// The CRC of PNG chunks (ISO 3309, as the PNG standard gives it).
uint32_t Crc32(std::span<const uint8_t> bytes) {
  // The polynomial is in its bit-reversed form, which is why the register shifts right and takes
  // the low bit first. The nine ASCII digits "123456789" give 0xCBF43926, a handy check after a
  // change.
  constexpr uint32_t kPolynomial = 0xEDB88320;
  uint32_t crc = 0xFFFFFFFF;
  for (const uint8_t byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1) != 0 ? kPolynomial : 0);
  }
  return ~crc;
}

void AppendBigEndian(std::vector<uint8_t>& bytes, uint32_t word) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(word >> shift));
}

// A pHYs chunk right behind the header chunk, so that a printer knows the size.
std::vector<uint8_t> WithResolution(std::vector<uint8_t> png) {
  constexpr size_t kEndOfHeaderChunk = 8 + 4 + 4 + 13 + 4;  // signature, then length, type, data and CRC of IHDR
  constexpr double kMetresPerInch = 0.0254;
  constexpr uint8_t kUnitIsMetre = 1;
  // PNG counts pixels per metre: 300 / 0.0254 + 0.5 is cut to 11811, written as the bytes 00 00 2E
  // 23.
  const auto dotsPerMetre = static_cast<uint32_t>(kDotsPerInch / kMetresPerInch + 0.5);
  std::vector<uint8_t> body = {'p', 'H', 'Y', 's'};
  AppendBigEndian(body, dotsPerMetre);
  AppendBigEndian(body, dotsPerMetre);
  body.push_back(kUnitIsMetre);
  std::vector<uint8_t> chunk;
  // The length counts the 9 bytes of data without the type, whereas the CRC covers both, so the
  // type sits in `body` and is subtracted here.
  AppendBigEndian(chunk, static_cast<uint32_t>(body.size() - 4));
  chunk.insert(chunk.end(), body.begin(), body.end());
  AppendBigEndian(chunk, Crc32(body));
  png.insert(png.begin() + kEndOfHeaderChunk, chunk.begin(), chunk.end());
  return png;
}

}  // namespace

std::span<const Entry> Entries() { return kEntries; }

Sheet ComposeSheet() {
  const Fonts fonts;
  constexpr int kPerPage = kRowsPerPage * kColumns;
  const int pageCount = (std::ssize(kEntries) + kPerPage - 1) / kPerPage;
  Sheet sheet;
  // All pages exist before the first symbol is drawn, so the reference taken into sheet.pages
  // below stays valid.
  for (int page = 0; page < pageCount; ++page) sheet.pages.push_back(BlankPage(fonts, page, pageCount));

  for (int index = 0; index < std::ssize(kEntries); ++index) {
    const Entry& entry = kEntries[index];
    CheckCommand(entry);
    const int page = index / kPerPage;
    const int row = index % kPerPage / kColumns;
    // Entry 17, for example, is on page 1, counted from 0, as its fourth symbol: row 1, column 1,
    // with its corner at x = 160 + 1120 = 1280 and y = 380 + 400 = 780.
    const Point cell{kMargin + index % kColumns * (kColumnWidth + kColumnGap), kFirstRowTop + row * kRowHeight};
    const std::vector<bool> modules = SettingSymbolModules(entry.command);
    const int symbolWidth = static_cast<int>(modules.size()) * kModuleWidth;
    // A symbol of n characters has 11 * (n + 3) + 13 + 20 modules, quiet zones included. For 17
    // characters that is 253 modules or 1012 pixels, within the 1040 of a column; 18 would need
    // 1056.
    if (symbolWidth > kColumnWidth) throw std::runtime_error("\"" + std::string(entry.command) + "\" is too long");

    Image& image = sheet.pages[page];
    fonts.sans.Draw(image, cell, kCaptionHeight, entry.caption);
    const Point symbolTop = cell + Point{0, kSymbolTop};
    DrawSymbol(image, symbolTop, modules);
    // Moved right by the quiet zone, so that the text starts under the first bar.
    fonts.mono.Draw(image, symbolTop + Point{kQuietModules * kModuleWidth, kBarHeight + 12}, kCommandHeight,
                    entry.command);
    // The rectangle takes in the quiet zones but neither caption nor command text.
    sheet.placements.push_back({page, {symbolTop.x, symbolTop.y, symbolTop.x + symbolWidth, symbolTop.y + kBarHeight}});
  }
  // Clears what the last trial left in the active profile.
  SettingsDefaults(ActiveProfile());
  return sheet;
}

std::vector<uint8_t> EncodePng(const Image& page) {
  std::vector<uint8_t> png;
  // The library hands over the file through a C callback, so the lambda captures nothing and gets
  // the vector through `context`. Appending keeps the result right however many pieces arrive.
  const auto append = [](void* context, void* data, int size) {
    auto* bytes = static_cast<uint8_t*>(data);
    static_cast<std::vector<uint8_t>*>(context)->insert(static_cast<std::vector<uint8_t>*>(context)->end(), bytes,
                                                        bytes + size);
  };
  if (stbi_write_png_to_func(append, &png, page.Width(), page.Height(), 1, page.Pixels().data(), page.Width()) == 0) {
    throw std::runtime_error("the page could not be encoded");
  }
  return WithResolution(png);
}

std::string PageFileName(int page) { return "sheet-" + std::to_string(page + 1) + ".png"; }

}  // namespace kestro::sheet
