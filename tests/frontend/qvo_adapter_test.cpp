/*
 * Checks the QVO adapter in three layers: settings turned into engine requests, engine records
 * turned into symbols, and the whole adapter running its engine. QvoTranslation links the first
 * two, because it both emits requests and remembers the values set, which ConvertQvoRecord
 * consults for enables, length limits and add-ons. The first two layers need no running engine: a
 * callback catches the requests, and records are written by hand into a result block. The last
 * layer needs a directory for the engine's store, which must exist before Create and is removed
 * after Destroy.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "decoders/qvo/protocol/classes.h"
#include "frontend/qvo/qvo_adapter.h"
#include "frontend/qvo/qvo_result.h"
#include "frontend/qvo/qvo_translation.h"

namespace kestro {
namespace {

using Request = std::vector<uint8_t>;
using Requests = std::vector<Request>;
using enum SdPropertyId;

// ---------------------------------------------------------------------------------------------------------------
// Settings

class QvoSettings : public testing::Test {
 protected:
  // Returns the requests in the order of sending. Each one is copied, so it no longer depends on
  // the memory that the callback was shown.
  Requests Set(SdPropertyId id, int32_t value) {
    Requests sent;
    translation.Set(id, value, [&](std::span<const uint8_t> r) { sent.emplace_back(r.begin(), r.end()); });
    return sent;
  }
  // One translation serves a whole test, so each setting leaves its value behind for later ones.
  QvoTranslation translation;
};

// A request is a group byte, a code byte and the value. One property may need several requests, as
// with the MSI maximum length, which goes to the groups 'F' and 'G' alike.
TEST_F(QvoSettings, PropertiesBecomeTheirSettingRequests) {
  struct Case {
    // The order of the rows matters, since they share one translation. The add-on rows run while
    // UPC-A is not enabled, so setting its five-digit add-on still sends 0 for that parameter.
    SdPropertyId id;
    // Values out of range are treated by property: 9 for the Code 11 check sends nothing, while 7
    // for the Codabar check sends 0.
    int32_t value;
    // Compared as a whole, so a missing, extra or misplaced request fails the case. A postal
    // selection names all ten groups with 0 or 1, and thereby turns off whatever was chosen
    // earlier.
    Requests sent;
  };
  const Case cases[] = {
      {Code128Enable, 5, {{'C', 0x40, 1}, {'C', 0x61, 0}, {'C', 0x42, 0}}},
      {Interleaved25MinLength, 4, {{'D', 0x53, 2}, {'D', 0x50, 4}}},
      {MsiMaxLength, 20, {{'F', 0x53, 2}, {'F', 0x51, 20}, {'G', 0x53, 2}, {'G', 0x51, 20}}},
      {CentreY, 0, {{'q', 0x41, 1}, {'q', 0x42, 5}}},
      {CentreY, 7, {{'q', 0x41, 0}, {'q', 0x42, 0xD0}}},
      {MultiReadCount, 3, {{'Y', 0x41, 3}, {'Y', 0xD2, 0x00, 0x02, 0x0D, 0x0A}}},
      {QrEnable, 0b1010, {{'U', 0x40, 0}, {'U', 0x44, 0}, {'U', 0x42, 2}}},
      {QrEnable, 0b0101, {{'U', 0x40, 1}, {'U', 0x44, 1}, {'U', 0x42, 0}}},
      {DataMatrixEnable, 1, {{'T', 0x40, 1}, {'T', 0x42, 0}}},
      {DataMatrixEnable, 3, {{'T', 0x40, 1}, {'T', 0x42, 2}}},  // both polarities: measured per candidate
      {DataMatrixEnable, 0x12, {{'T', 0x40, 0}, {'T', 0x42, 2}}},
      {HanXinEnable, -1, {{'Z', 0x40, 0}, {'Z', 0x42, 1}}},
      {Code11Check, 4, {{'J', 0x4C, 2}, {'J', 0x54, 1}}},
      {Code11Check, 9, {}},
      {MsiCheck, 3, {{'F', 0x4C, 2}, {'F', 0x54, 1}, {'G', 0x54, 1}}},
      {CodabarCheck, 7, {{'@', 0x4C, 0}}},
      // The add-on parameters follow the enabled types alone.
      {Ean8Enable, 1, {{'K', 0x42, 1}, {'K', 0x5C, 0}, {'K', 0x45, 0}, {'K', 0x46, 0}, {'K', 0x5D, 0}}},
      {UpcAAddOn5, 9, {{'K', 0x45, 0}, {'K', 0x46, 0}, {'K', 0x5D, 0}}},
      {PostalSymbologies,
       1,
       {{'0', 0x40, 0},
        {'1', 0x40, 0},
        {'2', 0x40, 0},
        {'3', 0x40, 0},
        {'4', 0x40, 0},
        {'5', 0x40, 0},
        {'9', 0x40, 0},
        {'6', 0x40, 1},
        {'7', 0x40, 0},
        {':', 0x40, 0}}},
      {PostalSymbologies,
       0x200001,
       {{'0', 0x40, 0},
        {'1', 0x40, 0},
        {'2', 0x40, 1},
        {'3', 0x40, 0},
        {'4', 0x40, 0},
        {'5', 0x40, 0},
        {'9', 0x40, 0},
        {'6', 0x40, 1},
        {'7', 0x40, 0},
        {':', 0x40, 0}}},
      {DataMatrixMinLength, 3, {}},  // kept by the adapter
      {Vigour, 3, {}},               // no engine setting
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Set(c.id, c.value), c.sent) << std::hex << static_cast<uint32_t>(c.id) << " := " << c.value;
  }
}

TEST_F(QvoSettings, SomeRequestsDependOnWhatWasSetBefore) {
  Set(Code32Enable, 1);
  // While Code 32 is on, the Code 39 check setting sends nothing. Once it is off, the same value
  // sends both of its requests.
  EXPECT_EQ(Set(Code39Check, 2), Requests{});
  Set(Code32Enable, 0);
  EXPECT_EQ(Set(Code39Check, 2), (Requests{{'B', 0x4C, 1}, {'B', 0x54, 0}}));

  Set(Matrix25Enable, 7);
  // The Matrix 2 of 5 check has no request of its own here: it sends the enable again, either with
  // the remembered 7 or with 0. The remembered enable stays 7 even after 0 was sent, so a later
  // check setting can bring it back.
  EXPECT_EQ(Set(Matrix25Check, 1), (Requests{{'E', 0x40, 7}}));
  EXPECT_EQ(Set(Matrix25Check, 2), (Requests{{'E', 0x40, 0}}));
  EXPECT_EQ(translation.Option(Matrix25Enable), 7);
  // A property that was not set reads as 0.
  EXPECT_EQ(translation.Option(QrMaxLength), 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Results

struct Record {
  // The engine's own number for the symbology. It does not settle the type by itself: 16 becomes
  // IATA with "]R0" but Straight 2 of 5 with "]X0".
  uint16_t symbology;
  std::string data;  // from the data start on
  // Written directly behind the data as the record's trailer.
  std::string aim = "]X0";
  // How many filler characters stand in front of the data.
  uint16_t dataStart = 0;
  // The tests use 3 for a command record and 1 for plain text.
  uint32_t kind = 1;
};

class QvoResults : public testing::Test {
 protected:
  // With GS1-128 off, records of symbology 34 would be dropped.
  QvoResults() { Enable({Gs1128Enable}); }  // as the factory has it
  QvoDelivery Convert(const Record& r) {
    // Zeroing the whole block first keeps fields and text of an earlier record out of this one.
    bytes.assign(4056, 0);
    qvo::QvoResultBlock block(bytes);
    block.SetPresent(1);
    block.SetStatus(1);
    block.SetSymbology(r.symbology);
    block.SetRecordKind(r.kind);
    // The '#' filler would show up in the text if the conversion ignored the prefix length.
    const std::string area = std::string(r.dataStart, '#') + r.data + r.aim;
    std::copy(area.begin(), area.end(), block.DataArea().begin());
    // The length counts from the start of the area, filler included but trailer excluded: "ABCDEF"
    // behind two fillers gives 8.
    block.SetDataLength(static_cast<uint32_t>(r.dataStart + r.data.size()));
    block.SetPrefixLength(r.dataStart);
    block.SetTrailerLength(static_cast<uint16_t>(r.aim.size()));
    return ConvertQvoRecord(block, options, symbol);
  }
  void Enable(std::initializer_list<SdPropertyId> ids) {
    // The requests are thrown away, as the conversion needs just the remembered values.
    for (const SdPropertyId id : ids) options.Set(id, 1, [](std::span<const uint8_t>) {});
  }

  std::vector<uint8_t> bytes;
  QvoTranslation options;
  SdResult symbol;
};

// Also covers repairs to the text: zero bytes in GS1-128 data become the separator 0x1D, and the
// commas in Intelligent Mail vanish. The explicit length 8 in that GS1-128 row is needed because a
// plain literal would end at its first zero byte.
TEST_F(QvoResults, RecordsBecomeTheFrontEndsSymbols) {
  struct Case {
    Record record;
    // A number without a counterpart, such as 14, becomes Unknown and is still delivered with its
    // text.
    SdSymbology symbology;
    uint32_t variant;
    uint8_t codeLetter;
    std::string aim;
    std::string text;
    int subKind = 0;
  };
  const Case cases[] = {
      {{41, "HELLO", "]Q1"}, SdSymbology::QrCode, 0x51, 's', "Q1", "HELLO"},
      {{35, "=<<ABCDEF", "]C0"}, SdSymbology::Code128, '0', 'j', "C0", "=<<ABCDEF"},
      {{34,
        std::string("01\0"
                    "12\0"
                    "34",
                    8),
        "]C1"},
       SdSymbology::Code128,
       '1',
       'j',
       "C1",
       "01\x1D"
       "12\x1D"
       "34"},
      {{79, "0123,,4567,89", "]X0"}, SdSymbology::IntelligentMail, 0, 'M', "X0", "0123456789"},
      {{37, "0100012345678905", "]e0"}, SdSymbology::DataBarOmni, 0, 'y', "e0", "0100012345678905", 1},
      {{44, "0100012345678905", "]e0"}, SdSymbology::DataBarLimited, 0, '{', "e0", "0100012345678905", 1},
      {{53, "0100012345678905", "]e0"}, SdSymbology::DataBarExpanded, 0, '}', "e0", "0100012345678905", 1},
      {{16, "1234", "]R0"}, SdSymbology::Iata25, '0', 'f', "R0", "1234"},
      {{16, "1234", "]X0"}, SdSymbology::Straight25, '0', 'f', "S0", "1234"},
      {{13, "ABC", "]X0"}, SdSymbology::Code39, '0' | kVariantCode32, 'b', "X0", "ABC"},
      {{40, "ABCDEF", "]d1", 2}, SdSymbology::DataMatrix, 0, 'w', "d1", "ABCDEF"},
      {{14, "ABC", "]Z9"}, SdSymbology::Unknown, 0, 0, "Z9", "ABC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record.symbology);
    EXPECT_EQ(Convert(c.record), QvoDelivery::Deliver);
    EXPECT_EQ(symbol.engine, Engine::Qvo);
    EXPECT_EQ(symbol.symbology, c.symbology);
    EXPECT_EQ(symbol.variant, c.variant);
    EXPECT_EQ(symbol.codeLetter, c.codeLetter);
    // Joins letter and modifier for comparison. They mostly repeat the record's trailer, but
    // Straight 2 of 5 turns "]X0" into "S0".
    EXPECT_EQ(std::string({static_cast<char>(symbol.aimLetter), static_cast<char>(symbol.aimModifier)}), c.aim);
    EXPECT_EQ(symbol.Text(), c.text);
    EXPECT_EQ(symbol.subKind, c.subKind);
  }
}

TEST_F(QvoResults, Code128CommandSymbolsAreWithheldButItsTextIsNot) {
  // Split so that the escape \x60 does not swallow the A, B and C behind it. As text these bytes
  // are "h`ABCj", the string used below, so what tells a command from data is the record kind and
  // not the bytes alone.
  const std::string command =
      "\x68\x60"
      "ABC\x6A";
  EXPECT_EQ(Convert({23, command, "]C0", 0, 3}), QvoDelivery::Withhold);
  EXPECT_EQ(Convert({23, command, "]C0", 0, 1}), QvoDelivery::Deliver);  // the same bytes as plain text
  EXPECT_EQ(Convert({23, "h`ABCj", "]C0"}), QvoDelivery::Deliver);
  // The engine gives extended characters as they are: one at the start marks no setting code.
  EXPECT_EQ(Convert({23,
                     "\xC1"
                     "BC",
                     "]C0"}),
            QvoDelivery::Deliver);
  EXPECT_FALSE(symbol.readerProgramming);
  EXPECT_EQ(symbol.Text(),
            "\xC1"
            "BC");
  EXPECT_EQ(Convert({23, "SET", "]C0", 0, 3}), QvoDelivery::Deliver);  // a command record read as text
  // The record kind sets this flag, since "SET" itself holds nothing special.
  EXPECT_TRUE(symbol.readerProgramming);
}

// The engine puts its own structured-append header in front of each part; the front end reads the control block of
// a Macro PDF417 segment behind the data, and a QR Code part's place from its fields, from every engine alike.
TEST_F(QvoResults, StructuredAppendHeadersBecomeTheFrontEndsForm) {
  // PDF417 headers are rewritten as codewords behind the data: index 001 becomes \111\101, because
  // 111 * 900 + 101 = 100001 is the index with a leading 1. The file id 017053 splits into
  // \017\053, and \MZ, the mark of the last part, becomes \922.
  const struct {
    Record record;
    std::string text;
    // QR Code parts fill these fields instead of the text. The engine counts from 0 and the front
    // end from 1, so \MI1 with \MO12 is part 2 of 2. The parity is hexadecimal with 256 added, and
    // three zeros mean no part. An index of 3 in a group of 3 is out of range, so that header
    // stays in the text.
    int sequence = 0, groupSize = 0, appendInfo = 0;
  } cases[] = {
      {{33, R"(\MI001\MO1003\MF017053\MYdata)", "]L1"}, R"(data\928\111\101\017\053)"},
      {{33, R"(\MI012\MO1255\MF017053\MO0name\MZ\MYend)", "]L1"}, R"(end\928\111\112\017\053\922)"},
      {{33, R"(\MI900\MF9\MYx)", "]L1"}, R"(\MI900\MF9\MYx)"},  // a file id that is no codewords: as it stands
      {{33, R"(C:\MIx)", "]L0"}, R"(C:\MIx)"},
      // MicroPDF417 keeps its control block behind the data, in the engine's own words
      {{36, R"(MSEG2\92800001\123\923\00100002\922)", "]L1"}, R"(MSEG2\928\111\101\123\922)"},
      {{36, R"(MSEG2\92800001\123\923\00100002\922)", "]L0"}, R"(MSEG2\92800001\123\923\00100002\922)"},
      {{36, R"(C:\\92800001\123)", "]L1"}, R"(C:\\92800001\123)"},  // a backslash of the data, doubled
      {{41, R"(\MI1\MO12\MF4D\MZ\MYA\\B)", "]Q2"}, R"(A\B)", 2, 2, 256 + 0x4D},
      {{41, R"(\MI0\MO13\MF5A\MY\000026A\B)", "]Q2"}, R"(\000026A\B)", 1, 3, 256 + 0x5A},  // with ECI
      {{41, R"(\MI3\MO13\MF5A\MYx)", "]Q2"}, R"(\MI3\MO13\MF5A\MYx)"},                     // a part beyond the count
      {{41, R"(\MYplain)", "]Q1"}, R"(\MYplain)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Convert(c.record), QvoDelivery::Deliver);
    EXPECT_EQ(symbol.Text(), c.text) << c.record.data;
    EXPECT_EQ(symbol.sequence, c.sequence) << c.record.data;
    EXPECT_EQ(symbol.groupSize, c.groupSize) << c.record.data;
    EXPECT_EQ(symbol.appendInfo, c.appendInfo) << c.record.data;
  }
}

TEST_F(QvoResults, LengthLimitsApplyOnlyWhenPositive) {
  const Record matrix{40, std::string(40, 'x'), "]d1"};
  options.Set(DataMatrixMaxLength, 5, [](auto) {});
  EXPECT_EQ(Convert(matrix), QvoDelivery::Withhold);
  // Zero and negative values switch a limit off, so the same 40 characters now pass.
  options.Set(DataMatrixMaxLength, 0, [](auto) {});
  options.Set(DataMatrixMinLength, -3, [](auto) {});
  EXPECT_EQ(Convert(matrix), QvoDelivery::Deliver);
  options.Set(MicroPdf417MinLength, 50, [](auto) {});
  // A minimum of 50 for MicroPDF417 must not touch a PDF417 record of the same 40 characters.
  EXPECT_EQ(Convert({33, std::string(40, 'x'), "]L2"}), QvoDelivery::Deliver);  // PDF417 has its own pair
  EXPECT_EQ(Convert({36, std::string(40, 'x'), "]L2"}), QvoDelivery::Withhold);
}

TEST_F(QvoResults, Code128AndGs1128KeepTheirOwnLengths) {
  // The factory's pairs: Code 128 10 to 80, GS1-128 0 to 500. The engine, told 0 to 255, reads either.
  for (const auto& [id, value] :
       {std::pair{Code128MinLength, 10}, {Code128MaxLength, 80}, {Gs1128MinLength, 0}, {Gs1128MaxLength, 500}}) {
    options.Set(id, value, [](auto) {});
  }
  // Nine characters miss the minimum of 10, and ten meet it exactly. The seven of the GS1-128
  // record pass because its own minimum is 0.
  EXPECT_EQ(Convert({23, "ABCDEFGHI", "]C0"}), QvoDelivery::Withhold);
  EXPECT_EQ(Convert({23, "ABCDEFGHIJ", "]C0"}), QvoDelivery::Deliver);
  EXPECT_EQ(Convert({34, "0112345", "]C1"}), QvoDelivery::Deliver);
  EXPECT_EQ(Convert({34, std::string(90, '1'), "]C1"}), QvoDelivery::Deliver);
  EXPECT_EQ(Convert({23, std::string(90, '1'), "]C0"}), QvoDelivery::Withhold);
  options.Set(Gs1128Enable, 0, [](auto) {});
  EXPECT_EQ(Convert({34, "0112345", "]C1"}), QvoDelivery::Drop);  // the engine reads GS1-128 as Code 128
}

// The first digit of a UPC-E decides its variant and which enable applies: 0 gives 'B' and 1 gives
// 'C'.
TEST_F(QvoResults, UpcEanFollowsItsTypesOptions) {
  EXPECT_EQ(Convert({4, "01234565", "]E0"}), QvoDelivery::Drop);  // UPC-E is off
  Enable({UpcEEnable, UpcE1Enable, Ean13Enable});
  EXPECT_EQ(Convert({4, "01234565", "]E0"}), QvoDelivery::Deliver);
  EXPECT_EQ(symbol.variant, 'B');
  EXPECT_EQ(Convert({4, "11234562", "]E0"}), QvoDelivery::Deliver);
  EXPECT_EQ(symbol.variant, 'C');

  // An add-on that is off is cut away.
  EXPECT_EQ(Convert({9, "590123412345712345", "]E3"}), QvoDelivery::Deliver);
  EXPECT_EQ(symbol.Text(), "5901234123457");
  EXPECT_EQ(symbol.variant, 'E');
  EXPECT_EQ(symbol.aimModifier, '0');
  // With the add-on on, all 18 digits stay, 13 and 5, and the variant changes from 'E' to '4'.
  Enable({Ean13AddOn5});
  EXPECT_EQ(Convert({9, "590123412345712345", "]E3"}), QvoDelivery::Deliver);
  EXPECT_EQ(symbol.Text(), "590123412345712345");
  EXPECT_EQ(symbol.variant, '4');

  // Once an add-on is required, a bare EAN-13 is dropped, although its type is enabled.
  Enable({Ean13AddOnRequired});
  EXPECT_EQ(Convert({1, "5901234123457", "]E0"}), QvoDelivery::Drop);
}

// ---------------------------------------------------------------------------------------------------------------
// The adapter with its engine

class QvoAdapterTest : public testing::Test, public SdEngineHost {
 protected:
  // The fixture is its own host and passes itself to the adapter, so the callbacks below arrive in
  // the running test.
  QvoAdapterTest() {
    std::filesystem::create_directories(root);
    EXPECT_TRUE(adapter.Create(640, 480, *this));
  }
  ~QvoAdapterTest() override {
    // The engine must be shut down before its store is deleted.
    adapter.Destroy();
    std::filesystem::remove_all(root);
  }

  void SD_ResultCallback(const SdResult& result) override { texts.emplace_back(result.Text()); }
  uint32_t Milliseconds() override { return 0; }
  void KeepAlive() override {}
  void OnEvent(Engine, int) override {}
  bool PollAbort() override {
    ++polls;
    // Stops the adapter from inside a poll. The answer stays false, so it is Stop and not the
    // abort answer that ends the decode.
    if (polls == stopAt) adapter.Stop();
    return false;
  }

  // Asks the engine's settings command directly, past the adapter. A full reply has three bytes
  // with the value last; any other length gives -1.
  int ReadSetting(uint8_t group, uint8_t code) {
    std::array<uint8_t, 16> reply{};
    qvo::Reply answer{reply};
    const std::array<uint8_t, 2> request{group, code};
    qvo::QvoSettingsCommand(adapter.Context().protocol, 64, request, answer);
    return answer.length == 3 ? reply[2] : -1;
  }

  // The process id keeps test processes running at the same time out of each other's store.
  // Declared before the adapter, which is built from it.
  std::filesystem::path root = std::filesystem::temp_directory_path() / ("qvo-adapter-" + std::to_string(getpid()));
  QvoAdapter adapter{root};
  std::vector<std::string> texts;
  int polls = 0;
  // The count of polls starts at 0 and only grows, so -1 means no stop.
  int stopAt = -1;
};

TEST_F(QvoAdapterTest, SettingsReachTheEngine) {
  adapter.SetProperty(QrEnable, 1);
  EXPECT_EQ(ReadSetting('U', 0x40), 1);
  // An even value clears the low bit, which is what request 0x40 carries.
  adapter.SetProperty(QrEnable, 2);
  EXPECT_EQ(ReadSetting('U', 0x40), 0);
  EXPECT_TRUE(std::filesystem::exists(root / "tmp/config"));  // the store lies under the adapter's root
}

TEST_F(QvoAdapterTest, AnEmptyFrameReadsNothingAndAStopEndsTheDecode) {
  std::vector<uint8_t> frame(640 * 480, 0x80);
  EXPECT_EQ(adapter.Decode(ImageView{frame.data(), 640, 480, 640}, DecodeDepth::Full), 0);
  EXPECT_TRUE(texts.empty());
  stopAt = 1;
  // Polls of the first decode must not count, or the stop would not fall on the first poll of the
  // second.
  polls = 0;
  EXPECT_EQ(adapter.Decode(ImageView{frame.data(), 640, 480, 640}, DecodeDepth::Full), 0);
  EXPECT_EQ(polls, 1);  // the engine asked no more after the stop
  // A view into a wider frame is decoded as its own rows.
  std::vector<uint8_t> wide(700 * 480, 0x80);
  // Rows are 640 wide but 700 bytes apart, so 60 bytes are skipped after each. The stop does not
  // fire again, because the poll count has already passed 1.
  EXPECT_EQ(adapter.Decode(ImageView{wide.data(), 640, 480, 700}, DecodeDepth::Full), 0);
}

}  // namespace
}  // namespace kestro
