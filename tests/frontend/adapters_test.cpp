// The two adapters on hand-made engine results, and what they make of properties.
#include "frontend/corvexa/cvx_adapter.h"
#include "frontend/fastlinear/fld_adapter.h"
#include "frontend/scripted_engines.h"
#include "support/frames.h"

namespace kestro {
namespace {

using Id = SdPropertyId;
using testing::ElementsAre;
using testing::IsEmpty;

// Serves as the engine's host as well as the fixture, so what an adapter delivers comes straight
// back into texts and symbol.
template <typename Adapter>
class AdapterTest : public testing::Test, public SdEngineHost {
 protected:
  void SetUp() override { ASSERT_TRUE(adapter.Create(kFrameWidth, kFrameHeight, *this)); }
  void TearDown() override { adapter.Destroy(); }

  // Texts pile up, but symbol holds the latest result alone. After input that delivers nothing,
  // symbol still describes the result before it, so such cases are checked by texts.
  void SD_ResultCallback(const SdResult& result) override {
    texts.emplace_back(result.Text());
    symbol = result;
  }
  // The clock stands still and PollAbort always answers false, so neither a time limit nor an
  // abort can cut a decode short here.
  uint32_t Milliseconds() override { return 0; }
  void KeepAlive() override {}
  void OnEvent(Engine, int) override {}
  bool PollAbort() override { return false; }

  Adapter adapter;
  Texts texts;
  SdSymbolInfo symbol;
};

class CorvexaAdapter : public AdapterTest<CvxAdapter> {
 protected:
  // Plays the engine's part by handing over one segment of a symbol. With last false the symbol
  // stays open and the next call continues it.
  void Segment(char letter, std::string_view data, uint8_t aimModifier = '0', bool last = true) {
    adapter.SD_CvxProcessResult(
        {.message = AsBytes(data), .last = last, .letter = static_cast<CvxLetter>(letter), .aim = {'X', aimModifier}});
  }
  // Asks the engine's own context, so a test sees what a property turned into and not merely what
  // was stored.
  int Menu(MenuTag tag) { return CvxGetMenu(adapter.Context(), tag).value(); }
};

// The length under a given letter decides. Under 'd', 15 digits are 13 + 2 and 18 are 13 + 5; a
// space before the add-on changes nothing. Under 'D', 13 digits are 8 + 5. 'E' comes with 8 digits
// or with 12, so 10 and 14 both mean an add-on of two, 13 and 17 one of five. The 16 digits under
// 'c' are 11 + 5.
TEST_F(CorvexaAdapter, TellsAddOnsApartByTheDigitsPresent) {
  const struct {
    char letter;
    std::string_view digits;
    char variant;
  } cases[] = {
      {'d', "590123412345712", 'e'}, {'d', "590123412345754321", '4'}, {'d', "5901234123457 12", 'e'},
      {'c', "01234567890512", 'a'},  {'c', "1234567890554321", '0'},   {'D', "9638507412", 'd'},
      {'D', "9638507454321", '3'},   {'E', "0123456512", 'b'},         {'E', "1123456254321", '2'},
      {'E', "01234500006512", 'b'},  {'E', "01234500006554321", '1'},
  };
  for (const auto& [letter, digits, variant] : cases) {
    // The aim modifier is '3' in every case, so it cannot be what tells the variants apart.
    Segment(letter, digits, '3');
    EXPECT_EQ(symbol.VariantCharacter(), variant) << digits;
  }
}

TEST_F(CorvexaAdapter, ResolvesFunctionCharacters) {
  Segment('j', "\x81GS1");
  EXPECT_THAT(texts, IsEmpty()) << "GS1-128 is off";

  adapter.SetProperty(Id::Gs1128Enable, 1);
  // The leading \xF1 marks the symbol and is dropped, while the \x81 inside the data becomes the
  // separator \035.
  Segment('j', "\xF1X\x81Y");
  EXPECT_EQ(symbol.codeLetter, 'I');
  EXPECT_EQ(symbol.aimModifier, '1');
  Segment('j', "W\xF2X\xF3Y\xF4Z");
  EXPECT_EQ(symbol.aimModifier, '4');
  EXPECT_EQ(symbol.variant, kVariantFnc3);
  EXPECT_TRUE(symbol.readerProgramming);
  // FNC4 is no mark of a setting code but the shift of ISO/IEC 15417: once for one character, twice for a run.
  Segment('j', "M\xF4|ller");
  EXPECT_FALSE(symbol.readerProgramming);
  // The double \xF4 shifts a run: A (0x41) becomes 0xC1 and B 0xC2. A single one inside the run
  // exempts one character, so C stays plain, and the next double ends the run before D. The
  // literal is split because a hex escape swallows every hex digit after it: "\xF4AB" would be one
  // escape.
  Segment('j',
          "\xF4\xF4"
          "AB\xF4"
          "C\xF4\xF4"
          "D");
  // With this on, \xF3 is no longer dropped but reaches the host as \x83.
  adapter.SetProperty(Id::Code128KeepFunctionChars, 1);
  Segment('j', "\xF3X");
  EXPECT_THAT(texts, ElementsAre("X\035Y", "WXY\xDA", "M\xFCller",
                                 "\xC1\xC2"
                                 "CD",
                                 "\x83X"));
}

TEST_F(CorvexaAdapter, JoinsSegmentsAndCarriesNothingOverToTheNextSymbol) {
  Segment('w', "data", '1', false);
  Segment('>', " report");
  EXPECT_EQ(symbol.symbology, SdSymbology::DataMatrix);
  Segment('!', "target");
  EXPECT_EQ(symbol.symbology, SdSymbology::Unknown);

  // 8193 characters are too many for one symbol. The tail must vanish with them and not come out
  // as a symbol of its own; the empty segment after it gives no text either.
  Segment('s', std::string(8193, 'x'), '1', false);
  Segment('>', "its tail");
  Segment('r', "");
  Segment('T', "tlc");
  EXPECT_EQ(symbol.symbology, SdSymbology::Code39);
  EXPECT_THAT(texts, ElementsAre("data report", "target", "tlc"));
}

TEST_F(CorvexaAdapter, TelepenKeepsTheSubKindOfTheSegmentBefore) {
  Segment('R', "stacked", '0', false);
  Segment('t', " telepen");
  EXPECT_EQ(symbol.symbology, SdSymbology::Telepen);
  EXPECT_EQ(symbol.subKind, kMicroPdf417Kind);
  // The same first segment again, so the 0 below is the work of the closing 'r', where 't' left
  // the sub-kind alone.
  Segment('R', "stacked", '0', false);
  Segment('r', " pdf");
  EXPECT_EQ(symbol.subKind, 0);
}

TEST_F(CorvexaAdapter, LetsOnlySettingCodesThroughWhileSeveralSymbolsAreWanted) {
  adapter.SetProperty(Id::MultiReadEnable, 1);
  adapter.SetProperty(Id::MultiReadCount, 2);
  Segment('b', "+N+S-1");
  // A setting code needs something after its prefix: "+N+S-" is held back, "+N+S-1" passes. A
  // leading \x83 also lets a symbol through and is itself removed.
  for (const char* data : {"data", "+N+S-", "+N+S-1", "\x83menu"}) Segment('j', data);
  EXPECT_THAT(texts, ElementsAre("+N+S-1", "menu"));
}

TEST_F(CorvexaAdapter, TranslatesProperties) {
  const struct {
    Id id;
    int value;
    // May belong to another symbology than id: switching UPC-A off is judged by Ean13On, which
    // falls to 0 with it.
    MenuTag tag;
    int setting;
  } inOrder[] = {
      {Id::Code128Enable, 0, MenuTag::Code128On, 1},
      {Id::Ean13Enable, 1, MenuTag::Ean13On, 0},
      {Id::UpcAEnable, 1, MenuTag::UpcAOn, 1},
      {Id::Ean13Enable, 1, MenuTag::Ean13On, 1},
      {Id::UpcAEnable, 0, MenuTag::Ean13On, 0},
      {Id::Code39Check, 1, MenuTag::Code39Check, 2},
      {Id::Code39Check, 7, MenuTag::Code39Check, 2},
      {Id::MsiEnable, 1, MenuTag::PlesseyOn, 1},
      {Id::MsiCheck, 7, MenuTag::MsiOn, 0},
      {Id::DataMatrixEnable, 0x10, MenuTag::DataMatrixOn, 0},
      {Id::DataMatrixEnable, 0x12, MenuTag::DataMatrixOn, 1},
      {Id::QrEnable, 1, MenuTag::QrOn, 0},
      {Id::CorvexaQrEnable, 15, MenuTag::QrOn, 1},
      {Id::RetryMode, 2, MenuTag::BothPolarities, 1},
      {Id::RetryMode, 3, MenuTag::BothPolarities, 1},
  };
  // One adapter takes all rows, so each starts from the state the rows before it left, and their
  // order matters. Ean13Enable, for one, gives 0 in its first row and 1 in its second, after UPC-A
  // has been switched on.
  for (const auto& [id, value, tag, setting] : inOrder) {
    adapter.SetProperty(id, value);
    EXPECT_EQ(Menu(tag), setting) << std::hex << static_cast<uint32_t>(id) << " := " << value;
  }
}

using FastLinearAdapter = AdapterTest<FldAdapter>;

TEST_F(FastLinearAdapter, LabelsEveryResultAnewAndChecksTheLengthOfDataBar) {
  const FldResult dataBar{
      .data = AsBytes("0101234567890128"), .codeLetter = FldCodeLetter::DataBarOmni, .aimModifier = 8};
  adapter.ProcessResult(dataBar);
  EXPECT_THAT(texts, IsEmpty());
  // The data is 16 characters long, so a maximum of 16 just admits the result that was dropped
  // before.
  adapter.SetProperty(Id::DataBarMaxLength, 16);
  adapter.ProcessResult(dataBar);
  EXPECT_EQ(symbol.symbology, SdSymbology::DataBarOmni);
  // The engine's own modifier, 8, is replaced.
  EXPECT_EQ(symbol.aimModifier, '0');

  adapter.ProcessResult({.data = AsBytes("0123456789ABCD"), .codeLetter = FldCodeLetter::HexCode});
  EXPECT_EQ(symbol.symbology, SdSymbology::HexCode);
  EXPECT_EQ(symbol.subKind, 0);
}

// While suspended, both enables read 0, including Code 39, which was on before. The 1 given to
// Code 128 in the meantime is remembered and shows once the suspend ends.
TEST_F(FastLinearAdapter, AnEnableThatIsSetWhileSuspendedWaitsForTheEnd) {
  adapter.SetProperty(Id::Code39Enable, 1);
  adapter.SetProperty(Id::Code128Enable, 0);
  adapter.SetProperty(Id::SuspendEnables, 1);
  adapter.SetProperty(Id::Code128Enable, 1);
  EXPECT_EQ(adapter.GetProperty(Id::Code39Enable), 0);
  EXPECT_EQ(adapter.GetProperty(Id::Code128Enable), 0);
  adapter.SetProperty(Id::SuspendEnables, 0);
  EXPECT_EQ(adapter.GetProperty(Id::Code39Enable), 1);
  EXPECT_EQ(adapter.GetProperty(Id::Code128Enable), 1);
}

// The suspend puts Code 93 to sleep with the other symbologies, though the engine goes on searching lines for its
// hexadecimal code.
TEST_F(FastLinearAdapter, SuspendsCode93WithTheOtherSymbologies) {
  const Image frame = Photograph(Encode({BARCODE_CODE93, "KESTRO93"}));
  adapter.SetProperty(Id::Code93Enable, 1);
  // The first pass proves the frame readable, so the empty second one is due to the suspend; the
  // third shows that Code 93 wakes again.
  for (const int suspend : {0, 1, 0}) {
    adapter.SetProperty(Id::SuspendEnables, suspend);
    texts.clear();
    adapter.Decode(frame.View(), DecodeDepth::Full);
    EXPECT_EQ(texts, suspend ? Texts{} : Texts{"KESTRO93"}) << "suspend " << suspend;
  }
}

}  // namespace
}  // namespace kestro
