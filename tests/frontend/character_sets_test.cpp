// Every character of each symbology's character set, read through each engine that reads the symbology, from symbols
// of the independent encoder. The engines' pattern and character tables are checked here by what they read: a wrong
// entry gives a wrong character or no read, whatever the table's own tests say.
#include "frontend/frame_plan.h"
#include "frontend/scripted_engines.h"
#include "settings/fields/linear.h"
#include "settings/fields/two_dimensional.h"
#include "support/frames.h"

namespace kestro {
namespace {

struct CharacterSet {
  std::string name;
  std::vector<ZintSymbol> symbols;  // together they hold every character
  Settings reading;                 // on the factory profile
  std::vector<Engine> readers;      // each must read every symbol; any other engine reads it right or not at all
  // What the host gets of each symbol, where it is not the symbol's data.
  std::vector<std::string> texts = {};
  bool sameLetter = true;  // every engine gives the symbology the same letter
};

constexpr Engine F = Engine::FastLinear, A = Engine::Corvexa, M = Engine::Qvo, I = Engine::Integrated;

std::string Bytes(int first, int last) {
  std::string text;
  for (int c = first; c <= last; ++c) text += static_cast<char>(c);
  return text;
}

// The data cut into symbols of at most `size` characters.
std::vector<ZintSymbol> Pieces(int symbology, const std::string& data, size_t size, int option2 = 0) {
  std::vector<ZintSymbol> symbols;
  for (size_t at = 0; at < data.size(); at += size) {
    symbols.push_back({.symbology = symbology, .data = data.substr(at, size), .option2 = option2});
  }
  return symbols;
}

std::string EveryDigitPair() {
  std::string digits;
  for (int pair = 0; pair < 100; ++pair) digits += std::to_string(pair / 10) + std::to_string(pair % 10);
  return digits;
}

const std::string kCode39Set = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
const std::string kAscii = Bytes(1, 127);
const std::string kPrintable = Bytes(32, 126);

std::vector<CharacterSet> Sets() {
  return {
      {"Code 39", Pieces(BARCODE_CODE39, kCode39Set, 11), {{kCode39Enabled, 1}}, {F, A, M}},
      // The check character weighs each character by its place in the set: zint's must hold for all of them.
      {"Code 39 with a check character",
       Pieces(BARCODE_CODE39, kCode39Set, 11, 1),
       {{kCode39Enabled, 1}, {kCode39Check, 1}},
       {F, A, M}},
      {"Code 39 full ASCII", Pieces(BARCODE_EXCODE39, Bytes(1, 126), 8), {}, {F, A, M}},
      {"Code 93", Pieces(BARCODE_CODE93, kAscii, 10), {}, {F, A, M}},
      {"Code 128", Pieces(BARCODE_CODE128, kAscii, 18), {}, {F, A, M}},
      {"Code 128 set C", Pieces(BARCODE_CODE128, EveryDigitPair(), 40), {}, {F, A, M}},
      {"Codabar", {{BARCODE_CODABAR, "A01234567B"}, {BARCODE_CODABAR, "C89-$:/.+D"}}, {}, {F, A, M}},
      {"Codabar with a check character",
       {{BARCODE_CODABAR, "A01234567B", -1, 1}, {BARCODE_CODABAR, "C89-$:/.+D", -1, 1}},
       {{kCodabarCheck, 1}},
       {F, A, M}},
      {"Interleaved 2 of 5", Pieces(BARCODE_C25INTER, EveryDigitPair(), 20), {}, {F, A, M}},
      {"Matrix 2 of 5", {{BARCODE_C25STANDARD, "0123456789"}}, {{kMatrix25Enabled, 1}}, {A, M}},
      {"Industrial 2 of 5", {{BARCODE_C25IND, "0123456789"}}, {{kStraight25Enabled, 1}}, {A, M}},
      // Sent with its check digit.
      {"Code 11", {{BARCODE_CODE11, "0123456789-", -1, 1}}, {{kCode11Enabled, 1}}, {A, M}, {"0123456789-0"}},
      {"MSI", {{BARCODE_MSI_PLESSEY, "0123456789", -1, 1}}, {{kMsiEnabled, 1}}, {A, M}},
      // Engine M's results give Plessey no letter, as its adapter's table has it; no output looks at one for Plessey.
      {"Plessey", {{BARCODE_PLESSEY, "0123456789ABCDEF"}}, {{kMsiEnabled, 1}}, {A, M}, {}, false},
      {"Telepen", Pieces(BARCODE_TELEPEN, kAscii, 10), {{kTelepenEnabled, 1}}, {A, M}},
      {"Telepen numeric",
       {{BARCODE_TELEPEN_NUM, "0123456789"}, {BARCODE_TELEPEN_NUM, "98765X"}},
       {{kTelepenEnabled, 1}, {kTelepenOriginalOutput, 1}},
       {A, M}},
      // Each leading digit chooses the parities of the first six; EAN-13 with a leading 0 is a UPC-A.
      {"EAN-13",
       {{BARCODE_EANX, "012345678901"},
        {BARCODE_EANX, "123456789012"},
        {BARCODE_EANX, "234567890123"},
        {BARCODE_EANX, "345678901234"},
        {BARCODE_EANX, "456789012345"},
        {BARCODE_EANX, "567890123456"},
        {BARCODE_EANX, "678901234567"},
        {BARCODE_EANX, "789012345678"},
        {BARCODE_EANX, "890123456789"},
        {BARCODE_EANX, "901234567890"}},
       {},
       {F, A, M},
       {"123456789012", "1234567890128", "2345678901234", "3456789012340", "4567890123456", "5678901234562",
        "6789012345678", "7890123456784", "8901234567890", "9012345678906"}},
      {"EAN-8", {{BARCODE_EANX, "0123456"}, {BARCODE_EANX, "7890123"}}, {}, {F, A, M}, {"01234565", "78901230"}},
      // The check digit chooses the parities.
      {"UPC-E",
       {{BARCODE_UPCE, "0555555"},
        {BARCODE_UPCE, "0123453"},
        {BARCODE_UPCE, "0999999"},
        {BARCODE_UPCE, "0333333"},
        {BARCODE_UPCE, "0123451"},
        {BARCODE_UPCE, "0123456"},
        {BARCODE_UPCE, "0222222"},
        {BARCODE_UPCE, "0654321"},
        {BARCODE_UPCE, "0111111"},
        {BARCODE_UPCE, "0123458"}},
       {},
       {F, A, M},
       {"05555550", "01234531", "09999992", "03333333", "01234514", "01234565", "02222226", "06543217", "01111118",
        "01234589"}},
      {"QR Code",
       {{BARCODE_QRCODE, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:"},
        {BARCODE_QRCODE, kPrintable},
        {BARCODE_QRCODE, Bytes(1, 31) + Bytes(160, 255)}},
       {},
       {A, M}},
      {"PDF417", {{BARCODE_PDF417, kPrintable}, {BARCODE_PDF417, "abcdefghijklmnopqrstuvwxyz0123 abc"}}, {}, {A, M}},
      {"Data Matrix",
       {{BARCODE_DATAMATRIX, "ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789ABCDEFGH"},       // C40
        {BARCODE_DATAMATRIX, "abcdefghijklmnopqrstuvwxyz abcdefghijklmn"},           // text
        {BARCODE_DATAMATRIX, "ABC*DEF>GHI\rJKL MNO*PQR>STU\rVWX"},                   // X12
        {BARCODE_DATAMATRIX, "@[\\]^_ !\"#$%&'()*+,-./0123456789:;<=>?ABCDEFGHIJ"},  // EDIFACT
        {BARCODE_DATAMATRIX, Bytes(1, 31) + Bytes(160, 200)}},
       {},
       {A, M}},
      {"Aztec",
       {{BARCODE_AZTEC, Bytes(32, 79)},
        {BARCODE_AZTEC, Bytes(80, 126)},
        {BARCODE_AZTEC, Bytes(1, 31) + "@\\^_`|~\x7f"}},
       {{kAztecEnabled, 1}},
       {A}},
      {"MaxiCode",
       {{BARCODE_MAXICODE, "ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789", 4},
        {BARCODE_MAXICODE, "abcdefghijklmnopqrstuvwxyz", 4},
        {BARCODE_MAXICODE, Bytes(1, 31), 4},
        {BARCODE_MAXICODE, Bytes(160, 207), 4},
        {BARCODE_MAXICODE, Bytes(208, 255), 4}},
       {{kMaxiCodeEnabled, 1}},
       {A}},
      {"Grid Matrix",
       {{BARCODE_GRIDMATRIX, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
        {BARCODE_GRIDMATRIX, "abcdefghijklmnopqrstuvwxyz"},
        {BARCODE_GRIDMATRIX, Bytes(32, 79)},
        {BARCODE_GRIDMATRIX, Bytes(1, 31) + "AB"}},
       {{kGridMatrixEnabled, 1}},
       {A}},
  };
}

// What the host is told of the symbology, besides the data.
struct Label {
  SymbologyCode code;
  uint8_t letter;
  std::string name;
  bool operator==(const Label&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Label& label) {
  return out << static_cast<uint32_t>(label.code) << " '" << label.letter << "' " << label.name;
}

struct Bench : DecoderBench {
  explicit Bench(const Settings& settings) : DecoderBench(InstalledEngines()) { Set(settings); }

  std::string Read(const Image& picture, Engine engine) {
    frame = picture;
    const Texts texts = Decode({.engines = EngineSet{engine}});
    return texts.empty() ? "" : texts[0];
  }
  Label LabelOfRead(bool withLetter) const {
    return {results[0].symbologyCode, withLetter ? results[0].symbologyLetter : uint8_t{0},
            std::string(results[0].name)};
  }
};

bool Is2D(int symbology) {
  return symbology == BARCODE_QRCODE || symbology == BARCODE_PDF417 || symbology == BARCODE_DATAMATRIX ||
         symbology == BARCODE_AZTEC || symbology == BARCODE_MAXICODE || symbology == BARCODE_GRIDMATRIX;
}

// As a camera sees a label and as a screen shows it: a reader that misses one may read the other, but a table entry
// that is wrong fails on both. Whole pixels a module, as many as fit up to a few.
std::vector<Image> PicturesOf(const ZintSymbol& symbol) {
  const ModuleRows rows = EncodeModules(symbol);
  constexpr int kQuietModules = 24;  // both sides
  const int widest = (kFrameWidth - 40) / (int(rows[0].size()) + kQuietModules);
  const int tallest = (kFrameHeight - 40) / (int(rows.size()) + kQuietModules);
  const int moduleSize = std::min({Is2D(symbol.symbology) ? 4 : 2, widest, rows.size() > 1 ? tallest : widest});
  return {Photograph(Encode(symbol), {.moduleSize = double(moduleSize)}), SharpFrame(rows, {.moduleSize = moduleSize})};
}

TEST(CharacterSets, EveryEngineReadsEveryCharacterOfTheSymbologiesItReads) {
  for (const CharacterSet& set : Sets()) {
    Bench bench(set.reading);  // the engines exist once: one bench at a time
    for (size_t index = 0; index < set.symbols.size(); ++index) {
      const ZintSymbol& symbol = set.symbols[index];
      const std::string& text = index < set.texts.size() ? set.texts[index] : symbol.data;
      SCOPED_TRACE(set.name + " " + std::to_string(index));
      const std::vector<Image> pictures = PicturesOf(symbol);
      std::optional<Label> label;  // every engine names the symbology alike
      for (const Engine engine : kEngines) {
        bool read = false;
        for (const Image& picture : pictures) {
          const std::string got = bench.Read(picture, engine);
          if (got.empty()) continue;
          read = true;
          EXPECT_EQ(got, text) << set.name << " " << index << ", engine " << static_cast<int>(engine);
          if (!label) label = bench.LabelOfRead(set.sameLetter);
          EXPECT_EQ(bench.LabelOfRead(set.sameLetter), *label)
              << set.name << " " << index << ", engine " << static_cast<int>(engine);
        }
        if (std::ranges::find(set.readers, engine) != set.readers.end()) {
          EXPECT_TRUE(read) << set.name << " " << index << " is not read by engine " << static_cast<int>(engine);
        }
      }
    }
  }
}

}  // namespace
}  // namespace kestro
