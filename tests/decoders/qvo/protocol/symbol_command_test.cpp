#include <random>

#include "decoders/qvo/protocol/groups.h"
#include "decoders/qvo/protocol/library.h"
#include "decoders/qvo/protocol/symbol_command.h"

namespace kestro::qvo {
namespace {

// Code 128 symbol values, Start B and FNC3 first, check value and Stop last.
const Bytes kQrCodeOff = {104, 96, 2, 35, 32, 0, 0, 0, 25, 106};
const Bytes kResetCaptureRule200 = {104, 96, 8, 86, 2, 5, 53, 32, 19, 106};
const Bytes kCommandSymbolsOff = {104, 96, 3, 22, 1, 0, 2, 64, 15, 106};
const Bytes kCommandSymbolsOn = {104, 96, 3, 22, 1, 0, 0, 0, 70, 106};
const Bytes kIdentityText = {104, 96, 15, 55, 34, 16, 106};

class CommandSymbols : public ::testing::Test {
 protected:
  CommandSymbolResult Scan(const Bytes& values, uint8_t symbology = qvo_id::kCode128) {
    return QvoHandleCommandSymbol(*protocol, symbology, values, [this](ByteView reply) {
      delivered.assign(reply.begin(), reply.end());
      return true;
    });
  }

  FileRoot root;
  std::unique_ptr<QvoProtocol> protocol = Started(root);
  Bytes delivered;
};

TEST_F(CommandSymbols, ASymbolTurnsQrCodeOffAndTheChangeIsSaved) {
  Send(*protocol, 65, {'U', 0x40, 1});
  ASSERT_EQ(ReadByte(*protocol, 'U', 0x40), 1);
  ASSERT_EQ(QvoSaveSettings(*protocol), 0);
  const auto result = Scan(kQrCodeOff);
  EXPECT_EQ(result.outcome, CommandSymbolOutcome::Ran);
  EXPECT_EQ(result.listStatus, list_status::kDone);
  EXPECT_TRUE(delivered.empty());
  EXPECT_EQ(ReadByte(*protocol, 'U', 0x40), 0);
  bool restored = false;
  auto restarted = Started(root, &restored);
  EXPECT_TRUE(restored);
  EXPECT_EQ(ReadByte(*restarted, 'U', 0x40), 0);
}

TEST_F(CommandSymbols, ACommandValueOutOfRangeRunsNothing) {
  const uint32_t checksum = QvoSettingsChecksum(*protocol);
  const auto result = Scan(kResetCaptureRule200);
  EXPECT_EQ(result.outcome, CommandSymbolOutcome::Ran);
  EXPECT_EQ(result.listStatus, list_status::kFailed);
  EXPECT_EQ(QvoSettingsChecksum(*protocol), checksum);
}

TEST_F(CommandSymbols, WhileSwitchedOffOnlyTheSwitchOnSymbolRuns) {
  EXPECT_EQ(Scan(kCommandSymbolsOff).listStatus, list_status::kDone);
  EXPECT_TRUE(QvoCommandSymbolsOff(*protocol));
  Send(*protocol, 65, {'U', 0x40, 1});
  EXPECT_EQ(Scan(kQrCodeOff).outcome, CommandSymbolOutcome::NotCommand);
  EXPECT_EQ(ReadByte(*protocol, 'U', 0x40), 1);
  const Bytes pdf417On = {0x00, 0x74, 0x41, 0x00, 0x01, 0xDE};
  const Bytes pdf417Other = {0x00, 0x74, 0x40, 0x00, 0x01, 0xD3};
  EXPECT_EQ(Scan(pdf417Other, qvo_id::kPdf417).outcome, CommandSymbolOutcome::Refused);
  EXPECT_EQ(Scan(pdf417On, qvo_id::kPdf417).listStatus, list_status::kDone);
  EXPECT_FALSE(QvoCommandSymbolsOff(*protocol));
  Scan(kCommandSymbolsOff);
  EXPECT_EQ(Scan(kCommandSymbolsOn).listStatus, list_status::kDone);
  EXPECT_EQ(Scan(kQrCodeOff).listStatus, list_status::kDone);
  EXPECT_EQ(ReadByte(*protocol, 'U', 0x40), 0);
}

TEST_F(CommandSymbols, AStatusReadIsDeliveredAsTheReply) {
  EXPECT_EQ(Scan(kIdentityText).listStatus, list_status::kDone);
  EXPECT_EQ(AsText(delivered), "KV3Mcode 2.4.0.23");
}

TEST_F(CommandSymbols, PayloadsUnpackIntoCommandLists) {
  struct Case {
    Bytes payload;
    Bytes list;  // empty: no command
  };
  const Case cases[] = {
      {{1, 0, 5}, {0x00, 0x24, 0x05}},  // 9221: type 0, bytes 0x24 0x05
      {{2, 35, 32, 0, 0, 0}, {0x00, 'U', 0x40, 0x00}},
      {{1, 0, 5, 7}, {}},  // not whole groups
      {{2, 35, 32}, {}},   // ends inside the value
      {{96, 0, 0}, {}},    // not a payload value
      {{0, 4, 1}, {}},     // a string length and nothing after it
  };
  for (const Case& c : cases) {
    Bytes payload = c.payload;
    const size_t length = QvoUnpackCommandValues(payload);
    EXPECT_EQ(Bytes(payload.begin(), payload.begin() + long(length)), c.list);
  }
}

TEST_F(CommandSymbols, APdf417CommandNeedsItsCheck) {
  Send(*protocol, 65, {'U', 0x40, 1});
  EXPECT_EQ(Scan({0x00, 'U', 0x40, 0x00, 0x01, 0x00}, qvo_id::kPdf417).listStatus, list_status::kFailed);
  EXPECT_EQ(ReadByte(*protocol, 'U', 0x40), 1);
  // s1 runs 0x00 0x55 0x95 0x95, s2 the sum of those.
  EXPECT_EQ(Scan({0x00, 'U', 0x40, 0x00, 0x01, 0x7F}, qvo_id::kPdf417).listStatus, list_status::kDone);
  EXPECT_EQ(ReadByte(*protocol, 'U', 0x40), 0);
  EXPECT_EQ(Scan({0x00, 0x01}, qvo_id::kPdf417).listStatus, list_status::kFailed);
}

TEST_F(CommandSymbols, TheListingPassEchoesEachEntryBeforeItRuns) {
  Send(*protocol, 65, {'s', 0x44, 1, 's', 0x43, 0});
  Bytes events(64);
  QvoEventOpen(protocol->events, events.data(), uint32_t(events.size()));
  Scan(kQrCodeOff);
  // Listed: tag 0x40C1, length 5, the entry's result, type, group, code, then its value.
  ASSERT_GE(protocol->events.length, 9u);
  EXPECT_EQ(Bytes(events.begin(), events.begin() + 9), (Bytes{0x40, 0xC1, 0x00, 0x05, 0x00, 0x00, 'U', 0x40, 0x00}));
  // Each pass ends with the list-done event; the run reports the changed setting before its own.
  EXPECT_EQ(Bytes(events.begin() + 9, events.begin() + protocol->events.length),
            (Bytes{0x40, 0x20, 0x40, 0x80, 'U', 0x40, 0x40, 0x20}));
}

TEST_F(CommandSymbols, RandomPayloadsRunCleanly) {
  std::mt19937 random(130);
  for (int round = 0; round < 2000; ++round) {
    Bytes values = {104, 96};
    const int groups = int(random() % 6);
    for (int i = 0; i < 3 * groups + int(random() % 2); ++i) values.push_back(uint8_t(random() % 100));
    values.push_back(0);
    values.push_back(106);
    Scan(values);
    Bytes pdf(random() % 12);
    for (auto& byte : pdf) byte = uint8_t(random());
    Scan(pdf, qvo_id::kPdf417);
  }
}

}  // namespace
}  // namespace kestro::qvo
