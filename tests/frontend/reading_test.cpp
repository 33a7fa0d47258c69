// The real engines behind the front end, on frames of symbols from the independent encoder.
#include <algorithm>
#include <functional>

#include "frontend/scripted_engines.h"
#include "settings/fields/decoder.h"
#include "settings/fields/linear.h"
#include "settings/fields/two_dimensional.h"
#include "settings/fields/upc_ean.h"
#include "sim/picture.h"
#include "support/frames.h"

namespace kestro {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

const ZintSymbol kCode128{BARCODE_CODE128, "Test-123"};

struct RealDecoder : DecoderBench {
  explicit RealDecoder(const Settings& settings = {}) : DecoderBench(InstalledEngines()) { Set(settings); }

  Texts Read(Engine engine, const ZintSymbol& symbol, const Shot& shot = {}) {
    frame = Photograph(Encode(symbol), shot);
    return Decode({.engines = {engine}});
  }
};

TEST(FastLinearReads, GiveTheDataAndTheName) {
  const struct {
    Settings settings;
    ZintSymbol symbol;
    Texts texts;
    std::string_view name;
  } cases[] = {
      {{}, kCode128, {"Test-123"}, "C128"},
      {{}, {.symbology = BARCODE_GS1_128, .data = "[10]AB[21]7", .inputMode = GS1_MODE}, {"10AB\035217"}, "C128"},
      {{{kGs1128Enabled, 0}}, {.symbology = BARCODE_GS1_128, .data = "[10]AB", .inputMode = GS1_MODE}, {}},
      {{}, {BARCODE_CODE39, "ABC12"}, {"ABC12"}, "C39"},
      {{{kCode39Enabled, 0}}, {BARCODE_CODE39, "ABC12"}, {}},
      {{{kCode32Enabled, 1}}, {BARCODE_CODE32, "01234567"}, {"012345676"}, "C39"},
      {{}, {BARCODE_CODABAR, "A12345B"}, {"A12345B"}, "CBR"},
      {{}, {BARCODE_C25INTER, "1234567890"}, {"1234567890"}, "I2O5"},
      {{}, {BARCODE_DBAR_OMN, "0123456789012"}, {"0101234567890128"}, "RSS14"},
      {{}, {BARCODE_EANX, "590123412345+12"}, {"5901234123457"}, "UPC"},
      {{{kEan13AddOn2, 1}}, {BARCODE_EANX, "590123412345+12"}, {"5901234123457|12"}, "UPC"},
      {{{kEan13AddOn5, 1}}, {BARCODE_EANX, "590123412345+54321"}, {"5901234123457|54321"}, "UPC"},
      {{{kUpcAAddOn2, 1}}, {BARCODE_UPCA, "01234567890+12"}, {"012345678905|12"}, "UPC"},
      {{{kIsbnEnabled, 1}, {kEan13AddOn5, 1}, {kEan13AddOnRequired, 1}},
       {BARCODE_EANX, "978123456789+51234"},
       {"123456789X|01234"},
       "UPC"},
      {{{kUpcEAddOn5, 1}}, {BARCODE_UPCE, "0123456+54321"}, {"01234565|54321"}, "UPC"},
      {{{kUpcEAddOn2, 1}, {kUpcEExpand, 1}}, {BARCODE_UPCE, "0123456+12"}, {"012345000065|12"}, "UPC"},
      {{{kSymbolsPerFrame, 2}}, kCode128, {}},
  };
  for (const auto& [settings, symbol, texts, name] : cases) {
    RealDecoder bench(settings);
    EXPECT_EQ(bench.Read(Engine::FastLinear, symbol), texts) << symbol.data;
    EXPECT_EQ(bench.results[0].name, name) << symbol.data;
  }
}

TEST(FastLinearReads, ASettingCodeAlwaysGetsThrough) {
  RealDecoder bench({{kCode128Enabled, 0}, {kSymbolsPerFrame, 2}});
  EXPECT_THAT(bench.Read(Engine::FastLinear, {.data = "DF", .outputOptions = READER_INIT}), ElementsAre("DF"));
  EXPECT_EQ(bench.results[0].modifiers, modifier::kSettingCode);
}

TEST(FastLinearReads, PolarityFollowsTheInverseSetting) {
  for (const int mode : {0, 1, 2}) {
    RealDecoder bench({{kInverseMode, mode}});
    EXPECT_EQ(bench.Read(Engine::FastLinear, kCode128).size(), mode != 1) << mode;
    EXPECT_EQ(bench.Read(Engine::FastLinear, kCode128, {.inverted = true}).size(), mode != 0) << mode;
  }
}

// The inverse setting adds light-on-dark symbols to the ordinary ones.
TEST(QvoReads, DataMatrixPolarityFollowsTheInverseSetting) {
  const ZintSymbol symbol{BARCODE_DATAMATRIX, "Kestro 2D"};
  for (const int inverse : {0, 1}) {
    for (const bool inverted : {false, true}) {
      RealDecoder bench({{kDataMatrixEnabled, 1}, {kDataMatrixInverse, inverse}});
      const Texts expected = !inverted || inverse ? Texts{"Kestro 2D"} : Texts{};
      EXPECT_EQ(bench.Read(Engine::Qvo, symbol, {.moduleSize = 5, .inverted = inverted}), expected)
          << inverse << inverted;
    }
  }
}

TEST(FastLinearReads, StayInTheWindow) {
  const ZintSymbol low{.data = "Test-123", .height = 16};
  const Shot above{.centre = {320, 48}};
  EXPECT_THAT(RealDecoder().Read(Engine::FastLinear, low, above), IsEmpty());
  EXPECT_THAT(RealDecoder({{kDecodeWindowMode, 0}}).Read(Engine::FastLinear, low, above), ElementsAre("Test-123"));

  const Settings corner{{kDecodeWindowMode, 3},
                        {kDecodeWindowLeft, 30},
                        {kDecodeWindowRight, 100},
                        {kDecodeWindowTop, 70},
                        {kDecodeWindowBottom, 100}};
  EXPECT_THAT(RealDecoder(corner).Read(Engine::FastLinear, low, {.moduleSize = 2.5, .centre = {416, 408}}),
              ElementsAre("Test-123"));
}

// Engine M reads a linear or stacked symbol along one line, but the window is met by the symbol, not by the line.
// Each case has data of its own: the engine does not repeat a symbol that it has just read.
TEST(QvoReads, StayInTheWindowByTheSymbolsOutline) {
  const Settings narrowWindow{{kDecodeWindowMode, 2}, {kDecodeWindowTop, 40}, {kDecodeWindowBottom, 45}};
  Settings narrowMicroPdf = narrowWindow;
  narrowMicroPdf.emplace_back(kMicroPdf417Enabled, 1);
  const struct {
    Settings settings;
    ZintSymbol symbol;
    Shot shot;
    bool read;
  } cases[] = {
      // read across the frame's middle row, below the window's rows, while its bars cross them
      {narrowWindow, {.data = "Tall-1", .height = 60}, {.moduleSize = 2}, true},
      {{}, {.data = "Low-2", .height = 16}, {.moduleSize = 2, .centre = {320, 400}}, false},
      // completed by a line whose far end lies at the frame's edge
      {{{kMicroPdf417Enabled, 1}}, {BARCODE_MICROPDF417, "Micro-3"}, {}, true},
      {narrowMicroPdf, {BARCODE_MICROPDF417, "Micro-4"}, {.centre = {320, 300}}, false},
  };
  for (const auto& [settings, symbol, shot, read] : cases) {
    EXPECT_EQ(RealDecoder(settings).Read(Engine::Qvo, symbol, shot).size(), read) << symbol.data;
  }
}

// Dark grey on a dim label: the lines' lightest blocks stay below 100 grey levels, and engine M's line binariser
// works on doubled samples.
TEST(RealDecoders, EngineMReadsAFaintMicroPdf417) {
  const ZintSymbol symbol{.symbology = BARCODE_MICROPDF417, .data = "Faint rows 0123456789 read", .option2 = 3};
  for (const auto& [ink, paper] : {std::pair{50, 90}, std::pair{40, 85}, std::pair{70, 110}}) {
    const Shot shot{.moduleSize = 3, .angle = 0.5, .noise = 3, .ink = ink, .paper = paper};
    EXPECT_THAT(RealDecoder({{kMicroPdf417Enabled, 1}}).Read(Engine::Qvo, symbol, shot), ElementsAre(symbol.data))
        << ink << " on " << paper;
  }
}

// As a screen shows it: whole pixels a module, black on white, no blur, at each right angle.
ZintSymbol UpcEanComposite(int symbology, std::string primary) {
  return {.symbology = symbology, .data = "[21]ABC123456", .option1 = 1, .primary = primary, .inputMode = GS1_MODE};
}

// Engine M joins a UPC/EAN composite itself, so the front end has no stacked part to wait for; the linear part alone
// still waits for one. A UPC-A goes as the 13 digits of its EAN-13 form, as AIM's ]E0 has it.
TEST(QvoReads, UpcEanCompositesComeWhole) {
  const struct {
    int symbology;
    std::string primary;
    std::string linear;
  } cases[] = {
      {BARCODE_EANX_CC, "590123412345", "5901234123457"},
      {BARCODE_EANX_CC, "1234567", "12345670"},
      {BARCODE_UPCA_CC, "01234567890", "0012345678905"},
      {BARCODE_UPCE_CC, "0123456", "01234565"},
  };
  for (const auto& [symbology, primary, linear] : cases) {
    EXPECT_THAT(RealDecoder({{kCompositeUpcEan, 1}}).Read(Engine::Qvo, UpcEanComposite(symbology, primary)),
                ElementsAre(linear + "21ABC123456"))
        << primary;
  }
  EXPECT_THAT(RealDecoder({{kCompositeUpcEan, 1}}).Read(Engine::Qvo, {BARCODE_EANX, "590123412345"}), IsEmpty());
}

// Straight from the encoder, the stacked part above the frame's middle is read first and the linear part then near its
// top edge, so that neither line crosses the middle: the symbol's bars stand over the aimer all the same.
TEST(QvoReads, ACompositeReadAboveTheMiddleStaysInTheWindow) {
  const struct {
    std::string picture;
    std::string text;
  } cases[] = {
      {"/upce-composite-read-above-the-middle.png", "0123456521ABC123456"},
      {"/ean8-composite-read-above-the-middle.png", "1234567021ABC123456"},
  };
  for (const auto& [picture, text] : cases) {
    RealDecoder bench({{kCompositeUpcEan, 1}});
    bench.frame = LoadScene(KESTRO_PICTURES + picture);
    EXPECT_THAT(bench.Decode({.engines = {Engine::Qvo}}), ElementsAre(text)) << picture;
  }
}

// A patch of random squares on a page of text holds a finder's look-alike, and a grid placed beside it passes M1's
// two check words, which only detect errors, about once in 65536: each frame tries such grids again.
TEST(QvoReads, NoMicroQrM1FromSquaresOnAPage) {
  for (const std::string picture : {"/text-and-squares-no-symbol-1.png", "/text-and-squares-no-symbol-2.png"}) {
    RealDecoder bench;
    bench.frame = LoadScene(KESTRO_PICTURES + picture);
    for (int frameIndex = 0; frameIndex < 4; ++frameIndex) {
      EXPECT_THAT(bench.Decode({.frameIndex = frameIndex, .engines = {Engine::Qvo}}), IsEmpty())
          << picture << ", frame " << frameIndex;
    }
  }
}

TEST(RealDecoders, EveryEngineReadsASharpCode128AtEveryRightAngle) {
  const ModuleRows modules = EncodeModules(kCode128);
  for (const Engine engine : {Engine::FastLinear, Engine::Corvexa, Engine::Integrated, Engine::Qvo}) {
    for (int turns = 0; turns < 4; ++turns) {
      RealDecoder bench;
      bench.frame = SharpFrame(modules, {.moduleSize = 3, .quarterTurns = turns});
      EXPECT_THAT(bench.Decode({.engines = {engine}}), ElementsAre(kCode128.data))
          << "engine " << static_cast<int>(engine) << ", " << 90 * turns << " degrees";
    }
  }
}

// ISBT 128 is on at the factory. The fast engine holds back Code 128 data that look like it, and the engines that
// read ISBT 128 deliver them; a whole decode still gives the message.
TEST(RealDecoders, IsbtDataPassTheFastEngineToTheOthers) {
  const ZintSymbol isbt{BARCODE_CODE128, "=ABCDEF"};
  RealDecoder bench;
  EXPECT_THAT(bench.Read(Engine::FastLinear, isbt), IsEmpty());
  for (const Engine engine : {Engine::Corvexa, Engine::Integrated, Engine::Qvo}) {
    EXPECT_THAT(bench.Read(engine, isbt), ElementsAre(isbt.data)) << "engine " << static_cast<int>(engine);
  }
  EXPECT_THAT(bench.Decode(), ElementsAre(isbt.data));
}

// Held close, the finder's middle covers whole blocks of the image, which have no contrast of their own. Both
// polarities, as a screen shows the symbol in either of its modes.
TEST(RealDecoders, CorvexaReadsAMicroQrHeldClose) {
  const ZintSymbol symbol{BARCODE_MICROQR, "12345"};
  const ModuleRows modules = EncodeModules(symbol);
  for (const bool inverted : {false, true}) {
    for (const int moduleSize : {6, 12, 18, 20}) {
      for (int turns = 0; turns < 4; ++turns) {
        RealDecoder bench({{kInverseMode, 2}});
        bench.frame = SharpFrame(modules, {.moduleSize = moduleSize, .quarterTurns = turns});
        if (inverted)
          std::ranges::transform(bench.frame.Pixels(), bench.frame.Pixels().begin(), std::bit_not<uint8_t>());
        EXPECT_THAT(bench.Decode({.engines = {Engine::Corvexa}}), ElementsAre(symbol.data))
            << moduleSize << " pixels a module, " << 90 * turns << " degrees" << (inverted ? ", inverted" : "");
      }
    }
  }
}

// Far away, engine A reads the symbol from its shades, where no add-on is looked for, and the add-on on another of its
// lines. A read that may lack an allowed add-on waits for it: it goes out alone only once the wait is over.
TEST(RealDecoders, CorvexaWaitsForAnAllowedAddOnOfASymbolFarAway) {
  constexpr uint32_t kAddOnWaitMs = 20;
  RealDecoder ean13({{kEan13AddOn2, 1}});
  ean13.frame = LoadScene(KESTRO_PICTURES "/ean13-addon-far-400638133393-12.png");
  EXPECT_THAT(ean13.Decode({.engines = {Engine::Corvexa}}), ElementsAre("4006381333931|12"));

  RealDecoder upcA({{kUpcAAddOn2, 1}});  // whose add-on no line of engine A reads
  upcA.frame = LoadScene(KESTRO_PICTURES "/upca-addon-far-01234567890-12.png");
  EXPECT_THAT(upcA.Decode({.engines = {Engine::Corvexa}}), IsEmpty());
  upcA.nowMs += kAddOnWaitMs + 1;
  EXPECT_THAT(upcA.Decode({.engines = {Engine::Corvexa}}), ElementsAre("012345678905"));
}

// Engine M reads the same far UPC-A by the edges of its blurred lines, some of which miss the add-on. Such a read
// waits for as many equal reads as the add-on hold asks, so the line that reads the add-on gives the whole symbol;
// with the add-on painted over, the symbol goes out alone once it has been read that often, in the same frame.
TEST(RealDecoders, QvoWaitsForAnAllowedAddOnOfASymbolFarAway) {
  RealDecoder upcA({{kUpcAAddOn2, 1}});
  upcA.frame = LoadScene(KESTRO_PICTURES "/upca-addon-far-01234567890-12.png");
  EXPECT_THAT(upcA.Decode({.engines = {Engine::Qvo}}), ElementsAre("012345678905|12"));

  constexpr int kAddOnFirstColumn = 367, kAddOnEndColumn = 420, kPaperColumn = 425;
  RealDecoder alone({{kUpcAAddOn2, 1}});
  alone.frame = upcA.frame;
  for (int y = 0; y < kFrameHeight; ++y) {
    for (int x = kAddOnFirstColumn; x < kAddOnEndColumn; ++x) alone.frame.At(x, y) = upcA.frame.At(kPaperColumn, y);
  }
  EXPECT_THAT(alone.Decode({.engines = {Engine::Qvo}}), ElementsAre("012345678905"));
}

// Engine A keeps a file's Macro PDF417 segments itself while collection is on, and gives the whole file once every
// segment has been read; with collection off each segment goes out at once, without its control block.
TEST(RealDecoders, CorvexaJoinsMacroPdf417SegmentsWhenCollecting) {
  const auto segment = [](int position, const char* data) {
    return ZintSymbol{.symbology = BARCODE_PDF417, .data = data, .structuredAppend = {position, 3, "4711"}};
  };
  const ZintSymbol segments[] = {segment(2, "middle "), segment(3, "end"), segment(1, "Start ")};

  RealDecoder alone;
  for (const ZintSymbol& symbol : segments) {
    EXPECT_THAT(alone.Read(Engine::Corvexa, symbol), ElementsAre(symbol.data)) << symbol.data;
  }
  RealDecoder collecting({{kMacroPdf417Enabled, 1}});
  EXPECT_THAT(collecting.Read(Engine::Corvexa, segments[0]), IsEmpty());
  EXPECT_THAT(collecting.Read(Engine::Corvexa, segments[1]), IsEmpty());
  EXPECT_THAT(collecting.Read(Engine::Corvexa, segments[2]), ElementsAre("Start middle end"));
}

// The inverse setting has the engines look again at a negative of the frame, engine I alone at the negative when
// it is set to inverse only; what the polarity settings refuse is judged by how the symbol stands in the frame as
// captured, not in the negative.
TEST(RealDecoders, MatrixPolaritySwitchesJudgeASymbolInTheCapturedFrame) {
  const std::vector<Engine> both{Engine::Corvexa, Engine::Integrated};
  const std::vector<Engine> integrated{Engine::Integrated};  // engine A takes no polarity switch of these
  const struct {
    ZintSymbol symbol;
    Settings enabled;
    Field inverse;
    std::vector<Engine> engines;
  } cases[] = {
      {{BARCODE_QRCODE, "Polarity"}, {}, kQrInverse, both},
      {{BARCODE_MICROQR, "12345"}, {{kMicroQrEnabled, 1}}, kMicroQrInverse, both},
      {{BARCODE_DATAMATRIX, "Polarity"}, {{kDataMatrixEnabled, 1}}, kDataMatrixInverse, both},
      {{BARCODE_AZTEC, "Polarity"}, {{kAztecEnabled, 1}}, kAztecInverse, integrated},
      {{BARCODE_HANXIN, "Polarity"}, {{kHanXinEnabled, 1}}, kHanXinInverse, integrated},
  };
  for (const auto& [symbol, enabled, inverse, engines] : cases) {
    const ModuleRows modules = EncodeModules(symbol);
    for (const Engine engine : engines) {
      for (const int inverseMode : {0, 1, 2}) {
        for (const int reversedEnabled : {0, 1}) {
          for (const bool inverted : {false, true}) {
            RealDecoder bench(enabled);
            bench.Set({{kInverseMode, inverseMode}, {inverse, reversedEnabled}});
            bench.frame = SharpFrame(modules, {.moduleSize = 3});
            if (inverted)
              std::ranges::transform(bench.frame.Pixels(), bench.frame.Pixels().begin(), std::bit_not<uint8_t>());
            const Texts expected = !inverted || reversedEnabled != 0 ? Texts{symbol.data} : Texts{};
            EXPECT_EQ(bench.Decode({.engines = {engine}}), expected)
                << symbol.data << ", engine " << static_cast<int>(engine) << ", inverse mode " << inverseMode
                << ", reversed enabled " << reversedEnabled << (inverted ? ", light on dark" : "");
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace kestro
