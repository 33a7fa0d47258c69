#include <gtest/gtest.h>

#include <map>
#include <random>

#include "base/console.h"
#include "config/commands/table.h"
#include "config/execute.h"
#include "config/frame.h"
#include "config/programming.h"
#include "config/symbology_batches.h"
#include "runtime/task.h"
#include "settings/custom_data.h"
#include "settings/defaults.h"
#include "settings/fields/decoder.h"
#include "settings/fields/host_port.h"
#include "settings/fields/keyboard.h"
#include "settings/fields/linear.h"
#include "settings/fields/output_format.h"
#include "settings/fields/packet.h"
#include "settings/fields/postal_ocr.h"
#include "settings/fields/scan.h"
#include "settings/fields/signals.h"
#include "settings/fields/system.h"
#include "settings/fields/two_dimensional.h"
#include "settings/files.h"
#include "settings/identity.h"
#include "sim/simulated_board.h"
#include "sim/temporary_folder.h"

namespace kestro {
namespace {

using namespace std::string_literals;
using enum CommandStatus;

const std::string kAck = "\x06";
const std::string kNak = "\x15";

class CommandTest : public ::testing::Test {
 protected:
  CommandTest() {
    InstallBoard(board);
    SetConsoleSink([](std::string_view) {});
    SettingsDefaults(live);
    SettingsWriteFile(live.Image());
  }
  ~CommandTest() override {
    AwaitSaves();
    ProgModeTimeout();
  }

  static void AwaitSaves() {
    while (TaskCount() > 0) TaskSleep(1);
    TaskJoinEnded();
  }
  static SettingsProfile Saved() {
    AwaitSaves();
    return SettingsProfile(SettingsLoad().value());
  }
  static std::string Text(const std::string& text) { return CommandExecute(text, CommandOrigin::Host).response; }
  static CommandStatus Binary(const Bytes& command) {
    return CommandExecute({.commands = {command}, .save = false}).status;
  }
  static CommandStatus Block(const std::string& records) {
    return ExecuteSettingCode(AsBytes("KESTRO" + records), SettingSource::Block);
  }

  sim::TemporaryFolder folder;
  sim::SimulatedBoard board{folder.Path()};
  SettingsProfile& live = ActiveProfile();
};

TEST_F(CommandTest, EveryFieldCanBeSetAndAskedFor) {
  EXPECT_EQ(std::ranges::distance(CommandTable()), 463);
  for (const ConfigCommand& command : CommandTable()) {
    if (command.field.width == 0 || command.binaryOnly) continue;
    const int widest = (1 << command.field.width) - 1;
    const std::vector<ValuePair> extremes = {{widest, widest}, {0, 0}};
    for (const auto [given, stored] : command.textMap.empty() ? ValueMap(extremes) : command.textMap) {
      const std::string set = std::string(command.tag) + " " + std::to_string(given);
      SettingsProfile expected = live;
      expected.Set(command.field, stored);
      ASSERT_TRUE(CommandApplyDetached(set)) << set;
      if (!command.execute) {
        EXPECT_EQ(live.Image(), expected.Image()) << set;
      }
      EXPECT_EQ(Text(std::string(command.tag) + " ?"), set + kAck);
    }
  }
}

TEST_F(CommandTest, BadTextChangesNothing) {
  const ProfileImage before = live.Image();
  const std::pair<std::string, std::string> cases[] = {
      {"XYZ", ""},
      {"WM?", ""},
      {"VN_RE23", ""},
      {"CMDDdAI 1", ""},
      {"IF 7", "IF"},
      {"WM", "WM"},
      {"SFIX1 09", "SFIX1"},
      {"SFIX1 -1", "SFIX1"},
      {"SFIX1 1x", "SFIX1"},
      {"DI 99", "DI"},
      {"RI 300", "RI"},
      {"KBCT 300", "KBCT"},
      {"QRON 2", "QRON"},
      {"UDI 2", "UDI"},
      {"UPTIME 65536", "UPTIME"},
      {"T_AI 4", "T_AI"},
      {"SYB3 2", "SYB3"},
      {"NV 768", "NV"},
      {"NV -1", "NV"},
      {"SFIX1 99999999999", "SFIX1"},
      {"SN 1234567890123", "SN"},
      {"5", "5"},
      {"ICDY_", "ICDY_"},
      {"RAWCMD 876810", "RAWCMD"},
      {"RAWCMD 999993", "RAWCMD"},
      {"RAWCMD", "RAWCMD"},
      {"RAWCMD 83863000", "RAWCMD"},  // a code's value is not cut to its field either
      {"RAWCMD 1001052", "RAWCMD"},
      {"RAWCMD 8386297", "RAWCMD"},
      {"RAWCMD 100x14", "RAWCMD"},
      {"VN_WPN " + std::string(4000, 'x'), ""},
      {"VN_WPN " + std::string(16, 'x'), "VN_WPN"},
      {"NV", "NV"},
      {"NV 1x", "NV"},
      {"DUMP -5", "DUMP"},
      {"CUT 1", "CUT"},  // the characters of a text are no value bytes
      {"PH 3", "PH"},
      {"POGR 1", "POGR"},
      {"PFSFCK 1", "PFSFCK"},
      {"CAM_W 9999900100", "CAM_W"},  // no register has that number
      {"CAM_W 1234501000", "CAM_W"},
      {"CAM_R 70000", "CAM_R"},
      {std::string(4096, 'A'), ""},
  };
  for (const auto& [text, tag] : cases) EXPECT_EQ(Text(text), tag + kNak) << text;
  EXPECT_EQ(live.Image(), before);
}

TEST_F(CommandTest, AChangeAnywhereInATextIsSaved) {
  EXPECT_EQ(Text("qron 0;XYZ;NV 155;DUMP -3;WM ?"),
            "QRON 0" + kAck + ";" + kNak + ";NV176" + kAck + ";DUMP -3" + kAck + ";WM 0" + kAck);
  EXPECT_EQ(Saved()[kQrEnabled], 0);
  EXPECT_EQ(Text("QRON 1;"), "QRON 1" + kAck + ";");
  EXPECT_EQ(Saved()[kQrEnabled], 1);
}

TEST_F(CommandTest, BinaryCommandsReachTheirFields) {
  const struct {
    Bytes command;
    std::vector<Setting> expected;
  } cases[] = {
      {{0x41, 4}, {{kHostInterface, 5}}},
      {{0x40, 40, ' '}, {{kQrEnabled, 0}}},
      {{0x50, 0, 24, 7}, {{kCodabarMinLength, 7}}},
      {{0x50, ' ', 25, 72, 1}, {{kCodabarMaxLength, 200}}},
      {{0x54, 59}, {{kKeyboardLayout, 58}, {kKeyboardInputEncoding, 3}}},
      {{0x54, 92}, {{kKeyboardLayout, 58}, {kKeyboardInputEncoding, 2}, {kKeyboardCodePage, 7}}},
      {{0x4F, 16}, {{kSameCodeRule, 32}}},
      {{0x4F, ' '}, {{kSameCodeRule, 0}}},
      {{0x58, 2}, {{kCollapseSpaces, 1}}},
      {{0x4D, 2}, {{kPowerUpBeep, 0}, {kGoodReadBeep, 1}}},
      {{0x52, '<', '['}, {{kPrefix1, '<'}, {kPrefix2, '['}}},
      {{0x45, '\n'}, {{kSuffix1, '\n'}, {kSuffix2, '\r'}}},
      {{0x75, 3, 9}, {{kOutputWindowStart, 3}, {kOutputWindowEnd, 9}}},
      {{0x5C, 0x41, 3, 7}, {{kInsertionRules[0], 0x41}, {kInsertionRules[2], 7}}},
      {{0x5C, 0x41, 3, 8}, {{kInsertionRules[2], 8}, {kInsertionRules[3], 0}}},
      {{0x5C, ' ', 1}, {{kInsertionRules[0], 0}}},
      {{0x74, 2, 3, 2, 1, 5, 3}, {{kSuffixKeyModifiers, 3}, {kSuffixKeyUsage, 133}}},
      {{0x74, 1, 1}, {{kPrefixKeyModifiers, 1}, {kPrefixKeyUsage, 0}}},
      {{0xEA, 3, 2, 1}, {{kGoodReadExtraBeeps, 2}, {kLongBeeps, 0}, {kGoodReadPitch, 6}}},
      {{0x6F, 1}, {{kGs1Parenthesised, 1}}},
      {{0x2F, 2, ' ', 1}, {{kGs1Parenthesised, 0}, {kGs1GtinOnly, 1}}},
      {{0x2F, 9, ' ', 2}, {{kGs1GtinOnly, 0}, {kKeyboardGsAsF8, 0}, {kKeyboardGsAsCtrlBracket, 1}}},
      {{0x2F, 5, ' ', 4}, {{kSuffix2, '\r'}, {kExtraCrBits, 3}, {kTerminatorCr, 1}}},
      {{0x2F, 5, ' ', ' '}, {{kSuffix2, 0}, {kExtraCrBits, 0}, {kTerminatorCr, 0}}},
      {{0x50, 0x05, 0x20, ' '}, {{kAimIdentifier, 0}}},
      {{0x50, 0x05, 0x20, 1}, {{kAimIdentifier, 1}}},
      {{0x50, 0x04, 0x4C, 1}, {{kDataMatrixInverse, 1}, {kDataMatrixOrientation, 1}, {kDataMatrixDeformed, 1}}},
      {{0x50, 0x04, 0x4C, ' '}, {{kDataMatrixInverse, 0}, {kDataMatrixOrientation, 0}, {kDataMatrixDeformed, 0}}},
  };
  for (const auto& [command, expected] : cases) {
    SCOPED_TRACE(testing::PrintToString(command));
    EXPECT_NE(Binary(command), Refused);
    for (const auto& [field, value] : expected) EXPECT_EQ(live[field], static_cast<int>(value)) << field.byte;
  }
  EXPECT_EQ(Binary({0x01, 1}), Refused);
  const int interval = live[kFrameInterval];
  EXPECT_EQ(Binary({0x44, 300 % 128, 300 / 128}), Refused);
  EXPECT_EQ(live[kFrameInterval], interval);
}

// A value that a binary map names is taken as it stands, whatever the width of the field it lands in.
TEST_F(CommandTest, EveryValueOfEveryBinaryMapIsTaken) {
  int walked = 0;
  for (const ConfigCommand& command : CommandTable()) {
    for (const auto [given, stored] : command.binaryMap) {
      Bytes binary(command.code.begin(), command.code.end());
      binary.push_back(given % 128);
      if (given >= 128) binary.push_back(given / 128);
      SCOPED_TRACE(std::string(command.tag) + " " + std::to_string(given));
      SettingsDefaults(live);  // one postal code switched on refuses the next
      EXPECT_NE(Binary(binary), Refused);
      const bool shared = std::ranges::count(CommandTable(), command.code, &ConfigCommand::code) > 1;
      const bool plain =
          command.binaryValue == BinaryValue::Plain && !command.execute && !shared && command.field.width > 0;
      if (plain) {
        EXPECT_EQ(live[command.field], stored & (command.field.Mask() >> command.field.firstBit));
      }
      ++walked;
    }
  }
  EXPECT_GT(walked, 300);
}

TEST_F(CommandTest, ProgrammingModeCommitsOnlyAtItsEnd) {
  for (const char* text : {"PM", "QRON 0", "ICDY_", "0", "5", "0", "RAWCMD 999988", "RAWCMD 050"}) Text(text);
  EXPECT_EQ(live[kQrEnabled], 1);
  Text("PM");
  EXPECT_EQ(Saved()[kQrEnabled], 0);
  EXPECT_EQ(live[kInterCharacterDelay], 50);
  EXPECT_EQ(live[kOptionBits[6]], 0x02);

  Text("PM;QRON 1");
  ProgModeTimeout();
  EXPECT_EQ(live[kQrEnabled], 0);

  EXPECT_EQ(Text("PM;RT_;2"), "PM" + kAck + ";RT_" + kAck + ";2" + kNak);  // a percentage
  Text("0;9;9;RAWCMD 998999");
  EXPECT_EQ(live[kDecodeWindowRight], 99);
  EXPECT_EQ(Saved()[kDecodeWindowRight], 60);
}

TEST_F(CommandTest, TheIdentityIsSavedAndOutlivesAReset) {
  EXPECT_EQ(Text("SN 12345678901234"), "SN" + kAck);
  EXPECT_FALSE(ProgrammingMode());
  EXPECT_EQ(AsText(Saved().CopyOut(kIdentityTail)), "34");
  Text("MM;RAWCMD 823810");
  EXPECT_EQ(DeviceIdentityText(), "12345678901234");
  EXPECT_EQ(Text("RAWCMD 823000"), "RAWCMD" + kNak);
}

TEST_F(CommandTest, ALockedOutputRouteStays) {
  Text("RAWCMD 316450;RAWCMD 147212;RAWCMD 81642480");
  EXPECT_EQ(live[ByteOf(kOutputRoute)], 248 + 5);
}

TEST_F(CommandTest, ASettingsBlockStaysInsideItsBounds) {
  EXPECT_EQ(Block("\1\0\2\1\xEC\\\\\t"s +
                  "\2\6"
                  "100602" +
                  "\3\0\3abc"s + "\4\0\1\0\4\0\3d"s),
            Applied);
  EXPECT_EQ(Saved().CopyOut({kSuffix1.byte, 2}), ToBytes("\\\t"));
  EXPECT_EQ(live[kQrEnabled], 0);
  EXPECT_EQ(AsText(CustomData()), "abcd");

  EXPECT_EQ(Block("\2\6"
                  "999999\2\6"
                  "100612\2\6"
                  "999999"),
            Applied);
  EXPECT_EQ(Saved()[kQrEnabled], 1);

  const ProfileImage before = live.Image();
  EXPECT_EQ(Block("\1\0\1\0\xE1X"s), Applied);  // the identity is left out
  for (const std::string& bad :
       {"\1\0\2\2\xFFxy"s, "\1\0\3\0\0xy"s, "\1\0"s, "\5"s, "\2\7abc"s, "\4\0\2\0\4\x0F\xFFxy"s}) {
    EXPECT_EQ(Block(bad), Refused) << testing::PrintToString(bad);
  }
  EXPECT_EQ(live.Image(), before);
}

using Masks = std::map<int, uint8_t>;

// The bits that a batch turns on in a profile of zeros, or off in one of ones.
Masks BitsChangedBy(void (*batch)(bool), bool on, uint8_t background) {
  ProfileImage image;
  image.fill(background);
  ActiveProfile().CopyIn(0, image);
  batch(on);
  Masks masks;
  for (int byte = 0; byte < kProfileSize; ++byte) {
    if (const int bits = ActiveProfile()[WholeByte(byte)] ^ background) masks[byte] = bits;
  }
  return masks;
}

TEST_F(CommandTest, BatchesSwitchExactlyTheirBits) {
  EXPECT_EQ(BitsChangedBy(SymbologyBatch1D, true, 0), (Masks{{0, 0xB8},
                                                             {1, 0x3F},
                                                             {2, 0x57},
                                                             {3, 0x44},
                                                             {4, 0x38},
                                                             {12, 0x80},
                                                             {75, 0x02},
                                                             {150, 0xF8},
                                                             {154, 0x01},
                                                             {261, 0x01},
                                                             {264, 0x03},
                                                             {280, 0x02},
                                                             {282, 0xF0},
                                                             {283, 0xE0}}));
  EXPECT_EQ(BitsChangedBy(SymbologyBatch1D, false, 0xFF), (Masks{{0, 0xB8},
                                                                 {1, 0x3F},
                                                                 {2, 0x57},
                                                                 {3, 0x44},
                                                                 {4, 0x38},
                                                                 {150, 0xF8},
                                                                 {154, 0x01},
                                                                 {261, 0x01},
                                                                 {264, 0x03},
                                                                 {280, 0x02},
                                                                 {282, 0x10}}));
  EXPECT_EQ(BitsChangedBy(SymbologyBatch2D, true, 0), (Masks{{0, 0x01},
                                                             {4, 0x80},
                                                             {5, 0x0C},
                                                             {6, 0x7F},
                                                             {150, 0xF8},
                                                             {257, 0x80},
                                                             {261, 0x42},
                                                             {262, 0xFF},
                                                             {264, 0x08},
                                                             {273, 0x82},
                                                             {513, 0x10}}));
  EXPECT_EQ(BitsChangedBy(SymbologyBatch2D, true, 0xFF), (Masks{{513, 0x04}}));
  EXPECT_EQ(BitsChangedBy(SymbologyBatch2D, false, 0xFF), (Masks{{0, 0x01},
                                                                 {4, 0x80},
                                                                 {5, 0x0C},
                                                                 {6, 0x7F},
                                                                 {150, 0xF8},
                                                                 {257, 0x80},
                                                                 {261, 0x42},
                                                                 {262, 0xFF},
                                                                 {264, 0x08},
                                                                 {273, 0x82},
                                                                 {513, 0x14}}));
  EXPECT_EQ(BitsChangedBy(SymbologyBatchAll, true, 0),
            (Masks{{0, 0xB9},   {1, 0x3F},   {2, 0x57},   {3, 0x44},   {4, 0xB8},   {5, 0x0C},   {6, 0x7F},
                   {12, 0x80},  {75, 0x02},  {150, 0xF8}, {154, 0x01}, {257, 0x80}, {261, 0x43}, {262, 0xFF},
                   {264, 0x0B}, {273, 0x82}, {280, 0x02}, {282, 0xF0}, {283, 0xE0}, {513, 0x14}}));
  EXPECT_EQ(BitsChangedBy(SymbologyBatchAll, false, 0xFF), (Masks{{0, 0xB9},
                                                                  {1, 0x3F},
                                                                  {2, 0x57},
                                                                  {3, 0x44},
                                                                  {4, 0xB8},
                                                                  {5, 0x0C},
                                                                  {6, 0x7F},
                                                                  {150, 0xF8},
                                                                  {154, 0x01},
                                                                  {257, 0x80},
                                                                  {261, 0x43},
                                                                  {262, 0xFF},
                                                                  {264, 0x0B},
                                                                  {273, 0x82},
                                                                  {280, 0x02},
                                                                  {282, 0x10},
                                                                  {513, 0x14}}));
  EXPECT_EQ(BitsChangedBy(MarketPreset, true, 0),
            (Masks{{1, 0x0E}, {2, 0x53}, {6, 0x6C}, {12, 0x80}, {75, 0x02}, {154, 0x01}, {282, 0xF0}, {283, 0xE0}}));
  EXPECT_EQ(BitsChangedBy(MarketPreset, true, 0xFF), (Masks{{0, 0xB9},
                                                            {1, 0x31},
                                                            {2, 0x04},
                                                            {3, 0x44},
                                                            {4, 0xB8},
                                                            {5, 0x0C},
                                                            {6, 0x13},
                                                            {150, 0xF8},
                                                            {257, 0x80},
                                                            {261, 0x43},
                                                            {262, 0xFF},
                                                            {264, 0x0B},
                                                            {273, 0x82},
                                                            {280, 0x02},
                                                            {294, 0x01},
                                                            {513, 0x04},
                                                            {515, 0xF0},
                                                            {537, 0x0F}}));
  MarketPreset(false);
  EXPECT_EQ(live[kCodabarEnabled], 1);
  EXPECT_EQ(live[kGridMatrixEnabled], 1);
  EXPECT_EQ(live[ByteOf(kKixEnabled)], 0xCF);
}

TEST_F(CommandTest, DetachedCommandsTouchNoFile) {
  EXPECT_TRUE(CommandApplyDetached("UDI 1;SYB2 1;RAWCMD 120617;C800"));
  EXPECT_EQ(live[kAztecEnabled] + live[kNoReadText] + live[kCode11Enabled], 3);
  for (const char* text : {"MM", "PM", "CC", "FW", "IF 7;QRON 1", ""}) EXPECT_FALSE(CommandApplyDetached(text)) << text;
  EXPECT_EQ(Saved()[kGs1Parenthesised], 0);
}

TEST_F(CommandTest, NoiseIsSurvived) {
  std::mt19937 random(1);
  for (int round = 0; round < 3000; ++round) {
    Bytes noise(random() % 12);
    for (uint8_t& byte : noise) byte = random() % 2 ? random() % 8 : '0' + random() % 10;
    HostFrameParse(noise);
    SplitCommandList(noise);
    for (const ConfigCommand& command : CommandTable()) {
      if (command.execute && random() % 16 == 0)
        CommandApplyDetached(std::string(command.tag) + " " + std::string(AsText(noise)));
    }
  }
  EXPECT_EQ(Text("WM 1"), "WM 1" + kAck);
}

TEST(Frame, IsTakenOnlyWhenWholeAndRight) {
  const Bytes bytes = {0x04, 0x42, 0x00, 0x08, 0x01, 0xB0};
  const auto frame = HostFrameParse(bytes);
  ASSERT_TRUE(frame);
  EXPECT_TRUE(frame->IsFinal());
  EXPECT_EQ(ToBytes(frame->payload), Bytes{0x01});
  EXPECT_FALSE(HostFrameParse(ByteView(bytes).first(5)));
  EXPECT_FALSE(HostFrameParse(Bytes{0x03, 0x41, 0x00, 0x00, 0xBC}));
  EXPECT_FALSE(HostFrameParse(AsBytes("\2RL_\3")));  // adds up by chance

  EXPECT_EQ(SplitCommandList(AsBytes("\2ab\3cde\0x"s)).size(), 2U);
  EXPECT_TRUE(SplitCommandList(AsBytes("\2ab\4cde")).empty());
}

}  // namespace
}  // namespace kestro
