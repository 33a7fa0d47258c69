// Every linear symbology of the engine on sharp frames, as a screen or a file shows a symbol: black on white, no
// blur, no noise, whole pixels a module, at each right-angle turn. Edges fall exactly between pixels here, which the
// photographed frames of the other tests never do.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "decoders/integrated/linear/engine_reads.h"

namespace kestro {
namespace {

using testing_linear::EngineReads;

struct SharpCase {
  const char* name;
  ZintSymbol symbol;
  IntgPropertyId enable;
  int32_t enableValue;
  std::string text;  // as the engine reports it
  std::vector<std::pair<IntgPropertyId, int32_t>> settings = {};
  int largestModule = 3;  // pixels; a wider symbol does not fit the frame turned upright
  int rowHeight = 1;      // modules, of each row of a stacked symbol
};

// Lower case, wide characters and check digits kept where the engine keeps them; GS1-128 with its field separator,
// Code 39 through full ASCII and its check character, a Codablock F stack of rows ten modules high.
const SharpCase kCases[] = {
    {"Code 128", {.symbology = BARCODE_CODE128, .data = "Kestro-128"}, IntgPropertyId::Code128Enable, 1, "Kestro-128"},
    {"GS1-128",
     {.symbology = BARCODE_GS1_128, .data = "[10]A1[21]7", .inputMode = GS1_MODE},
     IntgPropertyId::Code128Enable,
     3,
     "10A1\x1D"
     "217",
     {{IntgPropertyId::Misreads, 4}}},
    {"Code 39", {.symbology = BARCODE_CODE39, .data = "KESTRO39"}, IntgPropertyId::Code39Enable, 1, "KESTRO39"},
    {"Code 39 full ASCII",
     {.symbology = BARCODE_EXCODE39, .data = "Kes+"},
     IntgPropertyId::Code39Enable,
     1,
     "Kes+",
     {{IntgPropertyId::Code39FullAscii, 1}}},
    {"Code 39 with its check character",
     {.symbology = BARCODE_CODE39, .data = "KESTRO3", .option2 = 1},
     IntgPropertyId::Code39Enable,
     1,
     "KESTRO3",
     {{IntgPropertyId::Code39Check, 2}}},
    {"Codablock F",
     {.symbology = BARCODE_CODABLOCKF, .data = "Stack: 0123456789 abcdef", .option2 = 9},
     IntgPropertyId::CodablockFEnable,
     1,
     "Stack: 0123456789 abcdef",
     {{IntgPropertyId::Code128Enable, 1}},
     2,
     10},
    {"Code 93", {.symbology = BARCODE_CODE93, .data = "KESTRO93"}, IntgPropertyId::Code93Enable, 1, "KESTRO93"},
    {"Codabar", {.symbology = BARCODE_CODABAR, .data = "A123456B"}, IntgPropertyId::CodabarEnable, 1, "A123456B"},
    {"Code 11", {.symbology = BARCODE_CODE11, .data = "123-45"}, IntgPropertyId::Code11Enable, 1, "123-4552"},
    {"MSI", {.symbology = BARCODE_MSI_PLESSEY, .data = "1234567"}, IntgPropertyId::MsiEnable, 1, "1234567"},
    {"Telepen", {.symbology = BARCODE_TELEPEN, .data = "Kes12"}, IntgPropertyId::TelepenEnable, 1, "Kes12"},
    {"Matrix 2 of 5", {.symbology = BARCODE_C25MATRIX, .data = "123456"}, IntgPropertyId::Matrix25Enable, 1, "123456"},
    {"IATA 2 of 5", {.symbology = BARCODE_C25IATA, .data = "123456"}, IntgPropertyId::Iata25Enable, 1, "123456"},
    {"Industrial 2 of 5",
     {.symbology = BARCODE_C25IND, .data = "123456"},
     IntgPropertyId::Straight25Enable,
     1,
     "123456"},
    {"China Post 2 of 5",
     {.symbology = BARCODE_C25LOGIC, .data = "12345678"},
     IntgPropertyId::ChinaPostEnable,
     1,
     "12345678"},
    {"Interleaved 2 of 5",
     {.symbology = BARCODE_C25INTER, .data = "123456"},
     IntgPropertyId::Interleaved25Enable,
     1,
     "123456"},
    {"EAN-13", {.symbology = BARCODE_EANX, .data = "501234567890"}, IntgPropertyId::UpcEanEnable, 1, "5012345678900"},
    {"UPC-A", {.symbology = BARCODE_UPCA, .data = "01234567890"}, IntgPropertyId::UpcEanEnable, 1, "012345678905"},
    {"UPC-E", {.symbology = BARCODE_UPCE, .data = "0123456"}, IntgPropertyId::UpcEanEnable, 1, "01234565"},
    {"DataBar",
     {.symbology = BARCODE_DBAR_OMN, .data = "1234567890123"},
     IntgPropertyId::DataBarEnable,
     8,
     "0112345678901231"},
    {"DataBar Limited",
     {.symbology = BARCODE_DBAR_LTD, .data = "1234567890123"},
     IntgPropertyId::DataBarEnable,
     4,
     "0112345678901231"},
    {"DataBar Expanded",
     {.symbology = BARCODE_DBAR_EXP, .data = "[01]98898765432106"},
     IntgPropertyId::DataBarEnable,
     1,
     "0198898765432106"},
};

class SharpLinear : public EngineReads {
 protected:
  // One read of the text at 2 and 3 pixels a module, at every quarter turn.
  void ExpectEveryTurn(const SharpCase& c, bool damagedCodes) {
    TearDown();
    SetUp();
    Set(IntgPropertyId::DamagedCodes, damagedCodes ? 1 : 0);
    Set(c.enable, c.enableValue);
    for (const auto& [id, value] : c.settings) Set(id, value);
    const ModuleRows modules = EncodeModules(c.symbol);
    for (int moduleSize = 2; moduleSize <= c.largestModule; ++moduleSize) {
      for (int turns = 0; turns < 4; ++turns) {
        Image frame = SharpFrame(modules, {.moduleSize = moduleSize, .quarterTurns = turns, .rowHeight = c.rowHeight});
        const auto got = Decode(frame);
        ASSERT_EQ(got.size(), 1U) << c.name << ": " << moduleSize << " pixels, " << 90 * turns << " degrees";
        EXPECT_EQ(got[0].data, c.text) << c.name;
      }
    }
  }
};

TEST_F(SharpLinear, ReadsEverySymbologyAtEachRightAngle) {
  for (const SharpCase& c : kCases) ExpectEveryTurn(c, false);
}

// The front end switches the damaged-code sampler on at the factory. Its cubic resampling rings beside a step edge,
// and the light before the first bar lifts: the quiet zone must stay whole all the same.
TEST_F(SharpLinear, ReadsWithTheDamagedCodeSamplerThoughItRingsBesideAStepEdge) {
  for (const SharpCase& c : kCases) ExpectEveryTurn(c, true);
}

// UPC/EAN with and without add-ons, down to one pixel a module, where the guards are judged by the element beside
// the edge where they end rather than by their bars.
TEST_F(SharpLinear, ReadsUpcEanWithAddOnsDownToOnePixelAModule) {
  struct UpcCase {
    ZintSymbol symbol;
    std::string text;
  };
  const UpcCase cases[] = {
      {{.symbology = BARCODE_UPCA, .data = "01234567890"}, "012345678905"},
      {{.symbology = BARCODE_UPCA, .data = "01234567890+12"}, "01234567890512"},
      {{.symbology = BARCODE_UPCE, .data = "0123456"}, "01234565"},
      {{.symbology = BARCODE_UPCE, .data = "0654321+12345"}, "0654321712345"},
      {{.symbology = BARCODE_EANX, .data = "5012345+54"}, "5012345254"},
      {{.symbology = BARCODE_EANX, .data = "501234567890+54321"}, "501234567890054321"},
  };
  Set(Id::UpcEanEnable, 1);
  Set(Id::UpcEanAddOns, 1);
  for (const int damagedCodes : {0, 1}) {
    Set(Id::DamagedCodes, damagedCodes);
    for (const UpcCase& c : cases) {
      const ModuleRows modules = EncodeModules(c.symbol);
      for (const int moduleSize : {1, 2}) {
        for (int turns = 0; turns < 4; ++turns) {
          Image frame = SharpFrame(modules, {.moduleSize = moduleSize, .quarterTurns = turns});
          const auto got = Decode(frame);
          ASSERT_EQ(got.size(), 1U) << c.text << ": " << moduleSize << " pixels, " << 90 * turns << " degrees, damaged "
                                    << damagedCodes;
          EXPECT_EQ(got[0].data, c.text) << moduleSize << " pixels, " << 90 * turns << " degrees";
        }
      }
    }
  }
}

}  // namespace
}  // namespace kestro
