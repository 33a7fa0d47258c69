// A setting means the same to every engine: for a symbology that several engines read, its enable, its lengths, its
// check-character and add-on options give the same answer from each engine alone and from the whole decoder, on
// frames of symbols from the independent encoder.
#include "frontend/frame_plan.h"
#include "frontend/scripted_engines.h"
#include "settings/fields/decoder.h"
#include "settings/fields/linear.h"
#include "settings/fields/postal_ocr.h"
#include "settings/fields/two_dimensional.h"
#include "settings/fields/upc_ean.h"
#include "support/frames.h"

namespace kestro {
namespace {

struct Agreement {
  ZintSymbol symbol;
  Settings settings;      // on the factory profile
  std::string text;       // what every engine that reads the symbology gives; empty for nothing
  Settings reading = {};  // what makes the engines read the symbology at all
  bool inverted = false;  // printed light on dark
  // An engine whose answer differs, for a reason given beside the case; where the others read nothing, the whole
  // decoder gives that engine's answer.
  std::optional<Engine> apart = {};
};

const ZintSymbol kCode128{BARCODE_CODE128, "ABCDEFGHI"};
const ZintSymbol kGs1128{.symbology = BARCODE_GS1_128, .data = "[01]09501101530003", .inputMode = GS1_MODE};
const ZintSymbol kCode39{BARCODE_CODE39, "KESTRO42"};
const ZintSymbol kCode39Checked{.symbology = BARCODE_CODE39, .data = "KESTRO42", .option2 = 1};  // check 'J'
const ZintSymbol kCode39Extended{BARCODE_EXCODE39, "a!"};                                        // +A/A
const ZintSymbol kCode39ExtendedChecked{.symbology = BARCODE_EXCODE39, .data = "a!", .option2 = 1};
const ZintSymbol kCode32{BARCODE_CODE32, "12345678"};  // nine digits with their check, as six characters
const ZintSymbol kCodablockF{.symbology = BARCODE_CODABLOCKF, .data = "KESTRO CODABLOCK 2026", .option2 = 9};
const ZintSymbol kInterleaved{BARCODE_C25INTER, "1234567890"};
const ZintSymbol kInterleavedChecked{.symbology = BARCODE_C25INTER, .data = "123456789", .option2 = 1};  // check 5
const ZintSymbol kInterleavedLongChecked{.symbology = BARCODE_C25INTER, .data = "12345678901", .option2 = 1};
const ZintSymbol kCodabar{BARCODE_CODABAR, "A123456B"};
const ZintSymbol kCodabarChecked{.symbology = BARCODE_CODABAR, .data = "A123456B", .option2 = 1};  // check '-'
const ZintSymbol kCode93{BARCODE_CODE93, "KESTRO93"};
const ZintSymbol kUpcA{BARCODE_UPCA, "01234567890"};
const ZintSymbol kUpcAWithAddOn{BARCODE_UPCA, "01234567890+12"};
const ZintSymbol kEan13{BARCODE_EANX, "590123412345"};
const ZintSymbol kEan13WithAddOn{BARCODE_EANX, "590123412345+12"};
const ZintSymbol kEan8{BARCODE_EANX, "5901234"};
const ZintSymbol kUpcE{BARCODE_UPCE, "0123456"};
const ZintSymbol kUpcEWithAddOn{BARCODE_UPCE, "0123456+12"};
const ZintSymbol kDataBar{BARCODE_DBAR_OMN, "0123456789012"};
const ZintSymbol kCode11{BARCODE_CODE11, "123456"};                                             // two check digits, 11
const ZintSymbol kCode11OneCheck{.symbology = BARCODE_CODE11, .data = "123456", .option2 = 1};  // check 1
const ZintSymbol kQr{BARCODE_QRCODE, "KESTRO QR"};
const ZintSymbol kMicroQr{BARCODE_MICROQR, "KESTRO"};
const ZintSymbol kDataMatrix{BARCODE_DATAMATRIX, "KESTRO DM"};
const ZintSymbol kPdf417{BARCODE_PDF417, "KESTRO PDF"};

const Agreement kAgreements[] = {
    {kCode128, {{kCode128Enabled, 0}}, ""},
    {kCode128, {{kCode128MinLength, 10}}, ""},
    {kCode128, {{kCode128MaxLength, 8}}, ""},
    {kCode128, {{kCode128MinLength, 9}, {kCode128MaxLength, 9}}, "ABCDEFGHI"},
    {kGs1128, {{kGs1128Enabled, 0}}, ""},
    {kGs1128, {{kCode128MaxLength, 10}}, "0109501101530003"},  // Code 128's limits are not GS1-128's
    {kGs1128, {{kCode128MinLength, 20}}, "0109501101530003"},

    {kCode39, {{kCode39Enabled, 0}}, ""},
    {kCode39, {{kCode39MinLength, 9}}, ""},
    {kCode39, {{kCode39MaxLength, 7}}, ""},
    {kCode39, {{kCode39MinLength, 8}, {kCode39MaxLength, 8}}, "KESTRO42"},
    {kCode39, {{kCode39Check, 1}}, ""},
    {kCode39Checked, {{kCode39Check, 1}}, "KESTRO42"},
    {kCode39Checked, {{kCode39Check, 1}, {kCode39SendCheck, 1}}, "KESTRO42J"},
    {kCode39Checked, {{kCode39Check, 1}, {kCode39MaxLength, 8}}, "KESTRO42"},
    {kCode39Checked, {{kCode39Check, 1}, {kCode39MaxLength, 7}}, ""},
    {kCode39Checked, {{kCode39Check, 1}, {kCode39SendCheck, 1}, {kCode39MaxLength, 8}}, ""},
    {kCode39Extended, {{kCode39FullAscii, 1}}, "a!"},
    {kCode39Extended, {{kCode39FullAscii, 0}}, "+A/A"},
    {kCode39ExtendedChecked, {{kCode39FullAscii, 1}, {kCode39Check, 1}}, "a!"},
    {kCode32, {{kCode32Enabled, 1}}, "123456788"},
    {kCode32, {{kCode32Enabled, 0}}, "3PRM8N"},
    {kCodablockF, {}, "KESTRO CODABLOCK 2026", {{kCodablockFEnabled, 1}}},

    {kInterleaved, {{kInterleaved25Enabled, 0}}, ""},
    {kInterleaved, {{kInterleaved25MinLength, 12}}, ""},
    {kInterleaved, {{kInterleaved25MaxLength, 8}}, ""},
    {kInterleaved, {{kInterleaved25Check, 1}}, ""},
    {kInterleavedChecked, {{kInterleaved25Check, 1}, {kInterleaved25SendCheck, 1}}, "1234567895"},
    // The fast engine reads no Interleaved 2 of 5 of fewer than ten digits as sent, lest it take part of a longer one.
    {kInterleavedChecked, {{kInterleaved25Check, 1}}, "123456789", {}, false, Engine::FastLinear},
    {kInterleavedLongChecked, {{kInterleaved25Check, 1}}, "12345678901"},
    {kInterleavedChecked, {{kInterleaved25Check, 1}, {kInterleaved25SendCheck, 1}, {kInterleaved25MaxLength, 9}}, ""},

    {kCodabar, {{kCodabarEnabled, 0}}, ""},
    {kCodabar, {{kCodabarMinLength, 7}}, ""},
    {kCodabar, {{kCodabarMinLength, 6}}, "A123456B"},  // the limits count neither start nor stop
    {kCodabar, {{kCodabarMaxLength, 5}}, ""},
    {kCodabar, {{kCodabarMaxLength, 6}}, "A123456B"},
    {kCodabarChecked, {{kCodabarCheck, 1}}, "A123456B"},
    {kCodabarChecked, {{kCodabarCheck, 1}, {kCodabarStripCheck, 0}}, "A123456-B"},
    {kCodabarChecked, {{kCodabarCheck, 1}, {kCodabarMaxLength, 6}}, ""},  // a stripped check character counts
    {kCodabarChecked, {{kCodabarCheck, 1}, {kCodabarMaxLength, 7}}, "A123456B"},

    {kCode93, {{kCode93Enabled, 0}}, ""},
    {kCode93, {{kCode93MinLength, 9}}, ""},
    {kCode93, {{kCode93MaxLength, 7}}, ""},
    {kCode93, {{kCode93MaxLength, 8}}, "KESTRO93"},

    {kUpcA, {{kUpcAEnabled, 0}}, ""},
    {kUpcA, {{kUpcAAddOnRequired, 1}}, ""},
    {kUpcA, {{kEan13AddOnRequired, 1}}, "012345678905"},
    {kUpcAWithAddOn, {}, "012345678905"},
    {kUpcAWithAddOn, {{kUpcAAddOn2, 1}}, "012345678905|12"},
    {kUpcAWithAddOn, {{kUpcAAddOnRequired, 1}}, ""},
    {kUpcAWithAddOn, {{kUpcAAddOn2, 1}, {kUpcAAddOnRequired, 1}}, "012345678905|12"},
    {kEan13, {{kEan13Enabled, 0}}, ""},
    {kEan13, {{kEan13AddOnRequired, 1}}, ""},
    {kEan13WithAddOn, {{kUpcAAddOn2, 1}}, "5901234123457"},
    {kEan13WithAddOn, {{kEan13AddOn2, 1}}, "5901234123457|12"},
    {kEan8, {{kEan8Enabled, 0}}, ""},
    {kUpcE, {{kUpcEEnabled, 0}}, ""},
    {kUpcE, {{kUpcEAddOnRequired, 1}}, ""},
    {kUpcEWithAddOn, {}, "01234565"},
    {kUpcEWithAddOn, {{kUpcEAddOn2, 1}}, "01234565|12"},
    {kUpcEWithAddOn, {{kUpcEAddOnRequired, 1}}, ""},
    {kUpcEWithAddOn, {{kUpcEAddOn2, 1}, {kUpcEAddOnRequired, 1}}, "01234565|12"},

    {kDataBar, {{kDataBarOmniEnabled, 0}}, ""},
    {kCode11, {{kCode11MaxLength, 6}}, "", {{kCode11Enabled, 1}}},
    {kCode11, {{kCode11MaxLength, 8}}, "12345611", {{kCode11Enabled, 1}}},
    {kCode11, {{kCode11MaxLength, 7}}, "", {{kCode11Enabled, 1}}},  // a check digit that is sent counts
    {kCode11, {{kCode11MinLength, 8}}, "12345611", {{kCode11Enabled, 1}}},
    {kCode11, {{kCode11MinLength, 9}}, "", {{kCode11Enabled, 1}}},
    {kCode11, {{kCode11CheckCount, 2}}, "123456", {{kCode11Enabled, 1}}},
    {kCode11, {{kCode11CheckCount, 2}, {kCode11SendCheck, 1}}, "12345611", {{kCode11Enabled, 1}}},
    {kCode11OneCheck, {{kCode11CheckCount, 1}}, "123456", {{kCode11Enabled, 1}}},
    {kCode11OneCheck, {{kCode11CheckCount, 1}, {kCode11SendCheck, 1}}, "1234561", {{kCode11Enabled, 1}}},
    {kCode11OneCheck, {{kCode11CheckCount, 2}}, "", {{kCode11Enabled, 1}}},
    {kCode11OneCheck, {{kCode11CheckCount, 2}, {kCode11SendCheck, 1}}, "", {{kCode11Enabled, 1}}},
    // Check count 3 leaves each engine with its own choice: engine I asks for two check digits, the others for one.
    {kCode11OneCheck, {{kCode11CheckCount, 3}}, "1234561", {{kCode11Enabled, 1}}, false, Engine::Integrated},

    {kQr, {{kQrMaxLength, 8}}, ""},
    {kQr, {{kQrMinLength, 9}, {kQrMaxLength, 9}}, "KESTRO QR"},
    {kQr, {{kQrEnabled, 0}}, ""},
    {kQr, {{kQrInverse, 0}}, "KESTRO QR"},
    {kQr, {{kMicroQrEnabled, 0}, {kMicroQrInverse, 0}}, "KESTRO QR"},
    // Engine M reads light-on-dark QR Code and Micro QR whatever their own switches say, and only while it reads the
    // same kind dark on light.
    {kQr, {{kQrInverse, 0}}, "", {}, true, Engine::Qvo},
    {kQr, {{kQrEnabled, 0}}, "KESTRO QR", {}, true, Engine::Qvo},
    {kMicroQr, {{kMicroQrEnabled, 0}}, ""},
    {kMicroQr, {{kQrEnabled, 0}, {kQrInverse, 0}}, "KESTRO"},
    {kMicroQr, {{kMicroQrInverse, 0}}, "", {}, true, Engine::Qvo},
    {kMicroQr, {{kMicroQrEnabled, 0}}, "KESTRO", {}, true, Engine::Qvo},
    {kDataMatrix, {{kDataMatrixMaxLength, 8}}, ""},
    {kDataMatrix, {{kDataMatrixEnabled, 0}}, ""},
    {kDataMatrix, {{kDataMatrixInverse, 0}}, "KESTRO DM"},
    {kPdf417, {{kPdf417MaxLength, 9}}, ""},
    {kPdf417, {{kPdf417Enabled, 0}}, ""},
};

struct Bench : DecoderBench {
  explicit Bench(const Settings& settings) : DecoderBench(InstalledEngines()) { Set(settings); }

  // One frame; nothing for an engine means the plan of a first frame. An engine asked alone gets a frame late in its
  // cycle, where the engine that read last does not go first whatever the frame's engines are.
  std::string Read(const Image& picture, std::optional<Engine> engine) {
    constexpr int kPastThePreference = 3;
    frame = picture;
    const FramePlan plan = PlanFrame(profile, 0, std::nullopt, ScanMode::Held);
    const Texts texts = Decode(engine ? DecodeRequest{.frameIndex = kPastThePreference, .engines = EngineSet{*engine}}
                                      : DecodeRequest{.engines = plan.engines});
    if (texts.empty()) return "";
    if (engine) {
      EXPECT_EQ(results[0].engine, engine) << "another engine answered";
    }
    return texts[0];
  }
};

Settings Joined(Settings first, const Settings& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

// Both as a camera sees a label and as a screen shows the symbol: the engines follow different paths on the two.
TEST(SettingsAgree, EveryEngineThatReadsASymbologyGivesTheSameAnswer) {
  for (const Agreement& agreement : kAgreements) {
    const int index = static_cast<int>(&agreement - kAgreements);
    size_t mostReaders = 0;
    for (const Image& picture :
         {Photograph(Encode(agreement.symbol), {.inverted = agreement.inverted}),
          SharpFrame(EncodeModules(agreement.symbol), {.moduleSize = 2, .inverted = agreement.inverted})}) {
      std::vector<Engine> readers;
      {
        Bench reading(agreement.reading);  // the engines exist once: one bench at a time
        for (const Engine engine : kEngines) {
          if (!reading.Read(picture, engine).empty()) readers.push_back(engine);
        }
      }
      mostReaders = std::max(mostReaders, readers.size());
      if (readers.empty()) continue;
      Bench set(Joined(agreement.reading, agreement.settings));
      for (const Engine engine : readers) {
        if (engine == agreement.apart) continue;
        EXPECT_EQ(set.Read(picture, engine), agreement.text)
            << agreement.symbol.data << ", engine " << static_cast<int>(engine) << ", case " << index;
      }
      if (agreement.apart && agreement.text.empty()) continue;
      EXPECT_EQ(set.Read(picture, std::nullopt), agreement.text)
          << agreement.symbol.data << ", the whole decoder, case " << index;
    }
    EXPECT_GE(mostReaders, 2U) << agreement.symbol.data << ": fewer than two engines read it";
  }
}

// ISO/IEC 15417 writes a character above 127 with FNC4, and marks a setting code with FNC3: Latin-1 text is data, its
// high bits as C8FNC says.
TEST(SettingsAgree, Code128WithExtendedCharactersIsData) {
  struct Case {
    std::string data;
    Settings settings;
    std::string text;
  };
  const Case cases[] = {
      {"M\xFCller", {}, "M|ller"},  // the factory strips the high bit
      {"M\xFCller", {{kCode128StripHighBit, 0}}, "M\xFCller"},
      {"\xFCller", {{kCode128StripHighBit, 0}}, "\xFCller"},
      {"\xF1"
       "and\xFA",
       {{kCode128StripHighBit, 0}},
       "\xF1"
       "and\xFA"},  // as FNC1 is written by some engines
      {"Stra\xDF"
       "e \xC0\xC9\xCE\xD5\xDC",
       {{kCode128StripHighBit, 0}},
       "Stra\xDF"
       "e \xC0\xC9\xCE\xD5\xDC"},
  };
  for (const Case& c : cases) {
    for (const Engine engine : kEngines) {
      Bench bench(c.settings);
      EXPECT_EQ(bench.Read(Photograph(Encode({BARCODE_CODE128, c.data})), engine), c.text)
          << c.data << ", engine " << static_cast<int>(engine);
      EXPECT_FALSE(bench.results[0].isSettingCode) << c.data << ", engine " << static_cast<int>(engine);
      EXPECT_EQ(bench.results[0].modifiers & modifier::kSettingCode, 0U) << c.data;
    }
  }
}

// A Macro PDF417 file goes to the host whole or not at all while collection is on, from whichever engine reads its
// segments and in whatever order they come; with collection off each segment goes alone, without its control block.
TEST(SettingsAgree, EveryEngineDeliversAMacroPdf417FileAlike) {
  for (const int symbology : {BARCODE_PDF417, BARCODE_MICROPDF417}) {
    const auto segment = [&](int position, std::string data) {
      return Photograph(Encode({.symbology = symbology,
                                .data = std::move(data),
                                .structuredAppend = {.index = position, .count = 3, .id = "123"}}));
    };
    const Image start = segment(1, "Start "), middle = segment(2, "middle "), end = segment(3, "end");
    const struct {
      int collect;
      std::vector<const Image*> frames;
      std::vector<std::string> texts;
    } cases[] = {
        {0, {&start, &end}, {"Start ", "end"}},
        {1, {&start, &middle, &end}, {"", "", "Start middle end"}},
        {1, {&end, &start, &middle}, {"", "", "Start middle end"}},
        {1, {&middle, &end, &middle, &start}, {"", "", "", "Start middle end"}},
    };
    for (const auto& [collect, frames, texts] : cases) {
      for (const std::optional<Engine> engine : {std::optional(Engine::Integrated), std::optional(Engine::Corvexa),
                                                 std::optional(Engine::Qvo), std::optional<Engine>()}) {
        // Engine A misses some of these MicroPDF417 photographs: a matter of reading them, not of collecting.
        if (symbology == BARCODE_MICROPDF417 && engine == Engine::Corvexa) continue;
        Bench bench({{kMacroPdf417Enabled, collect}, {kMicroPdf417Enabled, 1}});
        for (size_t i = 0; i < frames.size(); ++i) {
          EXPECT_EQ(bench.Read(*frames[i], engine), texts[i])
              << "symbology " << symbology << ", collection " << collect << ", frame " << i << ", engine "
              << (engine ? static_cast<int>(*engine) : -1);
        }
      }
    }
  }
}

// The host receives a QR Code message of several symbols joined, or nothing, and never a part as if it were the
// message. Engine A keeps parts over frames; the front end keeps the other engines' parts within a frame.
TEST(SettingsAgree, EveryEngineJoinsQrCodePartsAlike) {
  const std::string message = "Left\\1 right 2";
  // The parity of the whole message, the exclusive or of its bytes, as ISO/IEC 18004 has it.
  const auto part = [](int position, std::string data) {
    return Encode({.symbology = BARCODE_QRCODE,
                   .data = std::move(data),
                   .structuredAppend = {.index = position, .count = 2, .id = "4"}});
  };
  const Artwork first = part(1, "Left\\1 "), second = part(2, "right 2");
  Image both = BlankFrame();
  Paint(both, first, {.centre = {200, 240}});
  Paint(both, second, {.centre = {440, 240}});
  Develop(both, {});

  int joins = 0;
  for (const std::optional<Engine> engine : {std::optional(Engine::Integrated), std::optional(Engine::Corvexa),
                                             std::optional(Engine::Qvo), std::optional<Engine>()}) {
    const int name = engine ? static_cast<int>(*engine) : -1;
    std::string later;
    {
      Bench oneByOne({});  // the engines exist once: one bench at a time
      EXPECT_EQ(oneByOne.Read(Photograph(first, {.moduleSize = 4}), engine), "") << "engine " << name;
      later = oneByOne.Read(Photograph(second, {.moduleSize = 4}), engine);
    }
    const std::string together = Bench({{kDecodeWindowMode, 0}}).Read(both, engine);
    for (const std::string& joined : {later, together}) {
      EXPECT_THAT(joined, testing::AnyOf("", message)) << "engine " << name;
      joins += joined.empty() ? 0 : 1;
    }
  }
  EXPECT_GE(joins, 3);  // engine I in one frame, engine A and the whole decoder over two
}

// After engine I has read, it goes first on the next frames of a cycle whatever engines a frame asks for. What it
// gives there is its read of that frame under its own name, never an earlier read: Korea Post, which no other engine
// reads, shows whose read it is.
TEST(SettingsAgree, TheEngineThatReadLastGivesItsReadOfTheNewFrameUnderItsOwnName) {
  const auto koreaPost = [](const char* data) {
    return Photograph(Encode({.symbology = BARCODE_KOREAPOST, .data = data, .height = 20}),
                      {.moduleSize = 2, .blur = 0.7});
  };
  Bench bench({{kKoreaPostEnabled, 1}});
  const auto read = [&](const Image& picture, int frameIndex, Engine engine) {
    bench.frame = picture;
    const Texts texts = bench.Decode({.frameIndex = frameIndex, .engines = EngineSet{engine}});
    if (texts.empty()) return std::string();
    EXPECT_EQ(bench.results[0].engine, Engine::Integrated) << texts[0];
    return texts[0];
  };
  EXPECT_EQ(read(koreaPost("123456"), 0, Engine::Corvexa), "");
  EXPECT_EQ(read(koreaPost("123456"), 0, Engine::Integrated), "123456");
  for (const Engine engine : {Engine::Corvexa, Engine::Qvo}) {
    EXPECT_EQ(read(koreaPost("123456"), 0, engine), "123456") << static_cast<int>(engine);
    EXPECT_EQ(read(koreaPost("123456"), 3, engine), "") << "past the preference, " << static_cast<int>(engine);
    EXPECT_EQ(read(Image{kFrameWidth, kFrameHeight, 128}, 1, engine), "")
        << "a blank frame, " << static_cast<int>(engine);
    EXPECT_EQ(read(koreaPost("654321"), 2, engine), "654321") << "another symbol, " << static_cast<int>(engine);
  }
}

// The fast and Corvexa engines read EAN-13 only while UPC-A is on; the other two keep the two switches apart, so the
// whole decoder still reads it.
TEST(SettingsAgree, AnEan13WithUpcAOffIsReadByTheEnginesThatKeepTheSwitchesApart) {
  Bench bench({{kUpcAEnabled, 0}});
  for (const Image& picture : {Photograph(Encode(kEan13)), SharpFrame(EncodeModules(kEan13), {.moduleSize = 2})}) {
    for (const Engine engine : kEngines) {
      const bool keepsApart = engine == Engine::Integrated || engine == Engine::Qvo;
      EXPECT_EQ(bench.Read(picture, engine), keepsApart ? "5901234123457" : "") << static_cast<int>(engine);
    }
    EXPECT_EQ(bench.Read(picture, std::nullopt), "5901234123457");
  }
}

// Korea Post is engine I's alone, and reaches it only through its own property ids.
TEST(SettingsAgree, KoreaPostIsReadOnceSwitchedOn) {
  const Image picture = Photograph(Encode({.symbology = BARCODE_KOREAPOST, .data = "123456", .height = 20}),
                                   {.moduleSize = 2, .blur = 0.7});
  EXPECT_EQ(Bench({}).Read(picture, Engine::Integrated), "");
  EXPECT_NE(Bench({{kKoreaPostEnabled, 1}}).Read(picture, Engine::Integrated), "");
}

}  // namespace
}  // namespace kestro
