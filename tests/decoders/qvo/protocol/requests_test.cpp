#include <random>

#include "decoders/qvo/protocol/groups.h"
#include "decoders/qvo/protocol/library.h"

namespace kestro::qvo {
namespace {

constexpr uint8_t kWrite = 65, kRead = 64, kExecute = 66, kStatus = 67, kReadProtection = 68, kWriteProtection = 69,
                  kLimits = 70;
constexpr uint8_t kQ = 'q';

class Requests : public ::testing::Test {
 protected:
  FileRoot root;
  std::unique_ptr<QvoProtocol> protocol = Started(root);
};

TEST_F(Requests, AWordSettingIsWrittenReadBackAndBounded) {
  EXPECT_EQ(Send(*protocol, kWrite, {kQ, 0x80, 0x01, 0xF4}), (Answer{0, {0x00}}));
  EXPECT_EQ(Send(*protocol, kRead, {kQ, 0x80}), (Answer{0, {kQ, 0x80, 0x01, 0xF4}}));
  EXPECT_EQ(Send(*protocol, kWrite, {kQ, 0x80, 0x0B, 0xB8}), (Answer{0, {0x83, kQ, 0x80}}));
  EXPECT_EQ(Send(*protocol, kRead, {kQ, 0x80}).reply, (Bytes{kQ, 0x80, 0x01, 0xF4}));
}

TEST_F(Requests, EveryRowPassesTheSizeCheck) {
  EXPECT_EQ(QvoTableRowCount(*protocol, ParamTable::Setup), 43u);
  EXPECT_EQ(QvoTableRowCount(*protocol, ParamTable::Command), 6u);
  EXPECT_EQ(QvoTableRowCount(*protocol, ParamTable::Status), 4u);
  EXPECT_TRUE(QvoCheckGroupSizes(*protocol));
}

TEST_F(Requests, TheSizeCheckRefusesGroupsTooLargeForTheirProtectionWordsOrAReply) {
  std::vector<QvoParamRule> rules;
  for (uint8_t code = 0x40; code < 0x51; ++code) rules.push_back(Range(code, 0, 1));
  uint8_t words[4] = {};
  auto check = [&](uint32_t wordCount) {
    QvoParamRequest request{.flags2 = request_flag::kSizeCheck};
    EXPECT_TRUE(QvoParamCheck(*protocol, {{std::span(words, 2 * wordCount)}, rules}, request));
    return request.status;
  };
  EXPECT_EQ(check(1), param_status::kTooMany);  // 17 codes, 16 bits
  EXPECT_EQ(check(2), param_status::kOk);
  // Reading every code must fit the scratch area: 17 x 3 bytes and a string of up to 255 bytes, seven times.
  for (uint8_t code = 0xC0; code < 0xC7; ++code) rules.push_back(Length(code, 0, 255));
  EXPECT_EQ(check(2), param_status::kTooMany);
}

TEST_F(Requests, AWholeGroupReadAnswersEachKnownCodeInOrder) {
  // T1 1000, T2 0, confirmations 0, aim-point 0, tolerance 0, one symbol a read.
  EXPECT_EQ(Send(*protocol, kRead, {kQ, 0x00}),
            (Answer{0, {kQ, 0x40, 0, kQ, 0x41, 0, kQ, 0x42, 0, kQ, 0x43, 1, kQ, 0x80, 0x03, 0xE8, kQ, 0x81, 0, 0}}));
  EXPECT_EQ(Send(*protocol, kRead, {'!', 0x40}), (Answer{0, {}}));  // no such group
  EXPECT_EQ(Send(*protocol, kRead, {kQ, 0x40, kQ}).status, request_status::kMalformed);
}

TEST_F(Requests, AReadStopsWhereTheNextEntryDoesNotFit) {
  // Limits of a byte code take 4 bytes, of a word code 6.
  EXPECT_EQ(Send(*protocol, kLimits, {kQ, 0x43, kQ, 0x80}, 8), (Answer{2, {kQ, 0x43, 1, 10}}));
  EXPECT_EQ(Send(*protocol, kLimits, {kQ, 0x80}, 6), (Answer{0, {kQ, 0x80, 0, 0, 0x09, 0xF6}}));
}

TEST_F(Requests, ProtectionBitsFollowTheOrderOfTheGroupsCodes) {
  // 'q' knows 0x40, 0x41, 0x42, 0x43, 0x80, 0x81: 0x43 is the fourth and takes bit 3.
  EXPECT_EQ(Send(*protocol, kWriteProtection, {kQ, 0x43, 1}), (Answer{0, {0x00}}));
  EXPECT_EQ(Send(*protocol, kReadProtection, {kQ, 0x43, kQ, 0x42}).reply, (Bytes{kQ, 0x43, 1, kQ, 0x42, 0}));
  EXPECT_EQ(QvoGetProtection(*protocol, ParamTable::Setup, kQ, 0x43), 1);
  EXPECT_EQ(Send(*protocol, kWriteProtection, {kQ, 0x43, 2}).reply, (Bytes{0x83, kQ, 0x43}));
  EXPECT_EQ(Send(*protocol, kWriteProtection, {kQ, 0x00, 1}).reply, (Bytes{0x00}));
  EXPECT_EQ(QvoGroupProtected(*protocol, ParamTable::Setup, kQ), 1);
  EXPECT_EQ(Send(*protocol, kReadProtection, {kQ, 0x81}).reply, (Bytes{kQ, 0x81, 1}));
  EXPECT_EQ(QvoGroupProtected(*protocol, ParamTable::Setup, '!'), 3);
}

TEST_F(Requests, ACommandRequestRunsNothingWhenOneEntryFailsItsCheck) {
  // Protect everything, then reset capture rule 200: the second entry fails, so the first never runs.
  EXPECT_EQ(Send(*protocol, kExecute, {0x40, 0x40, 0x01, 0x40, 0x42, 200}), (Answer{0, {0x83, 0x40, 0x42}}));
  EXPECT_EQ(QvoGroupProtected(*protocol, ParamTable::Setup, 0), 0);
  EXPECT_EQ(Send(*protocol, kExecute, {0x40, 0x40, 0x01}), (Answer{0, {0x00}}));
  EXPECT_EQ(QvoGroupProtected(*protocol, ParamTable::Setup, 0), 1);
}

TEST_F(Requests, AGroupIdOfSeveralRowsReachesTheRowThatKnowsTheCode) {
  // Three command rows are group 0x40; only the third restores defaults.
  Send(*protocol, kWrite, {kQ, 0x43, 7});
  EXPECT_EQ(Send(*protocol, kExecute, {0x40, 0x02}), (Answer{0, {0x00}}));
  EXPECT_EQ(ReadByte(*protocol, kQ, 0x43), 1);
  EXPECT_EQ(Send(*protocol, kExecute, {0x40, 0x3E}).reply, (Bytes{0x82, 0x40, 0x3E}));
}

TEST_F(Requests, StringsAreBoundedByTheirField) {
  EXPECT_EQ(Send(*protocol, kWrite, {'U', 0xC0, 0x00, 0x03, 'A', 'B', 'C'}).reply, (Bytes{0x00}));
  EXPECT_EQ(Send(*protocol, kRead, {'U', 0xC0}).reply, (Bytes{'U', 0xC0, 0, 3, 'A', 'B', 'C'}));
  EXPECT_EQ(Send(*protocol, kWrite, {'U', 0xC0, 0x00, 0x05, 'A', 'B', 'C', 'D', 'E'}).reply, (Bytes{0x83, 'U', 0xC0}));
  // A string entry whose length would wrap the entry size is malformed, as is one that runs past the request.
  EXPECT_EQ(Send(*protocol, kWrite, {'U', 0xC0, 0xFF, 0xFC}).status, request_status::kMalformed);
  EXPECT_EQ(Send(*protocol, kWrite, {'U', 0xC0, 0x00, 0x02, 'A'}).status, request_status::kMalformed);
}

TEST_F(Requests, StatusGroupsAnswerTheLibrarysOwnValues) {
  EXPECT_EQ(Send(*protocol, kStatus, {'0', 0xC2}).reply, (Bytes{'0', 0xC2, 0,   17,  'K', 'V', '3', 'M', 'c', 'o', 'd',
                                                                'e', ' ',  '2', '.', '4', '.', '0', '.', '2', '3'}));
  EXPECT_EQ(Send(*protocol, kStatus, {'0', 0xCA}).reply, (Bytes{'0', 0xCA, 0, 1, '3'}));
  EXPECT_EQ(Send(*protocol, kStatus, {0x40, 0x40, 0x40, 0x43}).reply, (Bytes{0x40, 0x40, 7, 0x40, 0x43, 1}));
  uint8_t checksum[4];
  QvoPutU32Be(QvoSettingsChecksum(*protocol), checksum);
  EXPECT_EQ(Send(*protocol, kStatus, {0x40, 0xC0}).reply,
            (Bytes{0x40, 0xC0, 0, 4, checksum[0], checksum[1], checksum[2], checksum[3]}));
}

TEST_F(Requests, TheFramedFormNamesItsReplyByClass) {
  Bytes reply(64);
  Reply answer{reply};
  const Bytes unknown = {0x4C, 0x00};
  EXPECT_EQ(QvoFramedCommand(*protocol, unknown, answer), 0);
  EXPECT_EQ(Bytes(reply.begin(), reply.begin() + answer.length), (Bytes{'Q', 0x01}));
  const Bytes read = {64, kQ, 0x43};
  EXPECT_EQ(QvoDeviceIoctl(*protocol, device_code::kFramedCommand, read.data(), read.size(), answer), 0);
  EXPECT_EQ(Bytes(reply.begin(), reply.begin() + answer.length), (Bytes{'P', kQ, 0x43, 1}));
  const Bytes write = {65, kQ, 0x43, 2};
  EXPECT_EQ(QvoDeviceIoctl(*protocol, device_code::kFramedCommand, write.data(), write.size(), answer), 0);
  EXPECT_EQ(Bytes(reply.begin(), reply.begin() + answer.length), (Bytes{'Q', 0x00}));
  EXPECT_EQ(QvoDeviceIoctl(*protocol, 0x604, nullptr, 0, answer), request_status::kNotLibraryCode);
  EXPECT_EQ(QvoDeviceIoctl(*protocol, device_code::kEventBuffer, write.data(), write.size(), answer),
            request_status::kMalformed);
}

TEST_F(Requests, CutAndRandomRequestsNeverWritePastASmallReply) {
  std::mt19937 random(23);
  const Bytes seeds[] = {{kQ, 0x80, 0x01, 0xF4}, {'U', 0xC0, 0x00, 0x02, 'A', 'B'},          {0, 0}, {'0', 0x00},
                         {0x40, 0x40, 0x01},     {'P', 0xC1, 0x00, 0x06, 'X', 0, 0, 1, 9, 9}};
  for (int round = 0; round < 3000; ++round) {
    Bytes request = seeds[round % std::size(seeds)];
    request.resize(random() % (request.size() + 1));
    for (int flip = int(random() % 3); flip > 0 && !request.empty(); --flip)
      request[random() % request.size()] = uint8_t(random());
    const uint8_t commandClass = uint8_t(64 + random() % 12);
    // The reply lies at the end of its buffer, so a write past it is a fault the sanitizer sees.
    const size_t capacity = random() % 9;
    auto buffer = std::make_unique<uint8_t[]>(capacity);
    Reply reply{std::span(buffer.get(), capacity)};
    QvoSettingsCommand(*protocol, commandClass, request, reply);
    ASSERT_LE(reply.length, capacity);
  }
}

}  // namespace
}  // namespace kestro::qvo
