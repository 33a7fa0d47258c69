/*
 * Drives the protocol's control commands with raw request bytes and checks the status, the reply
 * and the settings left behind. The fixture starts a fresh protocol for each test, so a test sees
 * only its own writes, protections and permission table. Requests go in through Send with a
 * command number, through the Debug helper, or straight to the functions behind them, and ReadByte
 * then shows what was really stored. Within a test the order of calls matters, because protections
 * and permissions set early decide what later writes may do. The last tests cover pattern matching
 * and the editing switch.
 */
#include "decoders/qvo/protocol/control.h"

#include <string>
#include <vector>

#include "decoders/qvo/protocol/editing.h"
#include "decoders/qvo/protocol/groups.h"
#include "decoders/qvo/protocol/library.h"

namespace kestro::qvo {
namespace {

class Control : public ::testing::Test {
 protected:
  // The capacity is the room offered for the reply. The buffer is cut to the length the command
  // reports, and status and bytes are returned together, so that one comparison covers both.
  Answer Debug(Bytes request, size_t capacity = 64) {
    Bytes reply(capacity);
    Reply answer{reply};
    const uint16_t status = QvoDebugMemoryCommand(*protocol, request, answer);
    reply.resize(answer.length);
    return {status, reply};
  }

  // Declared before the protocol, which is started on it: members are built in this order and
  // destroyed in reverse, so the root outlives its user.
  FileRoot root;
  std::unique_ptr<QvoProtocol> protocol = Started(root);
};

// Builds a memory request: 0x01, the sub-command (2 reads, 3 writes), a 32-bit offset with its
// high byte first, the count, then the bytes to write. The count is independent of the tail, so a
// test can claim more bytes than it sends.
Bytes Access(uint8_t sub, uint32_t value, uint8_t count, Bytes tail = {}) {
  Bytes request = {0x01, sub, uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value), count};
  request.insert(request.end(), tail.begin(), tail.end());
  return request;
}

TEST_F(Control, DebugMemoryReadsBackWhatWasWrittenIntoTheDebugBlock) {
  const std::string base = "rvaBaseOffset=0x" + std::string("00010000");
  EXPECT_EQ(Debug({0x01, 0x01}), (Answer{0, Bytes(base.begin(), base.end())}));
  // Fills offsets 30 and 31, the last two of the 32-byte block. The read from 29 then shows one
  // untouched zero before them.
  EXPECT_EQ(Debug(Access(3, 30, 2, {0xAB, 0xCD})), (Answer{0, {}}));
  EXPECT_EQ(Debug(Access(2, 29, 3)), (Answer{0, {0x00, 0xAB, 0xCD}}));
}

TEST_F(Control, DebugMemoryRefusesAnyRangeNotWhollyInsideAnArea) {
  const Answer refused{1, {}};
  EXPECT_EQ(Debug(Access(2, 31, 2)), refused);             // one byte past the block
  EXPECT_EQ(Debug(Access(2, 0xFFFFFFFF, 1)), refused);     // an offset that wraps
  EXPECT_EQ(Debug(Access(3, 0, 4, {1, 2})), refused);      // more bytes than the request holds
  EXPECT_EQ(Debug(Access(2, 0, 8), 4), refused);           // more than the reply holds
  // The reply text has 24 characters and the room is 8. This request also asks for a new base, and
  // the check of the base below shows that a refusal comes before the move.
  EXPECT_EQ(Debug({0x01, 0x01, 0, 0, 0, 1}, 8), refused);  // the base text does not fit
  EXPECT_EQ(Debug({'C'}), refused);
  EXPECT_EQ(Debug({'Z', 1}), refused);
  // Nothing was moved or written.
  EXPECT_EQ(protocol->debug.base, DebugMemory::kBlockAddress);
  // Reads the whole block: still all zero, so the refused write left no part of its data.
  EXPECT_EQ(Debug(Access(2, 0, 32)), (Answer{0, Bytes(32, 0)}));
  // Moving the base moves every offset with it.
  Debug({0x01, 0x01, 0, 0, 0, 16});
  // After the move the block starts at offset 16, and 15 falls just before it.
  EXPECT_EQ(Debug(Access(2, 16, 1)).status, 0);
  EXPECT_EQ(Debug(Access(2, 15, 1)).status, 1);
}

TEST_F(Control, TheScanLineIsEmptyUnlessTheDecoderHoldsOne) {
  EXPECT_EQ(Debug({'A'}), (Answer{0, {0, 0, 0, 0}}));
  Bytes reply(16);
  Reply answer{reply};
  const uint16_t widths[] = {3, 500};
  QvoDebugMemoryCommand(*protocol, Bytes{'A'}, answer, {widths, 9});
  // Four header bytes and the widths, as 16-bit words with the high byte first: two widths, the
  // value 9 passed beside them, then 3 and 500 = 0x01F4.
  EXPECT_EQ(Bytes(reply.begin(), reply.begin() + answer.length), (Bytes{0, 2, 0, 9, 0, 3, 0x01, 0xF4}));
}

TEST_F(Control, AModelsPermissionTableHidesItsGroups) {
  EXPECT_EQ(QvoSelectModelPermissions(*protocol, 1), 0);
  // The write to 'U' is refused with 0x81 and the entry's group and setting, while 'q', which
  // model 1 does not list, goes through. After the bypass is set, the same write to 'U' succeeds.
  EXPECT_EQ(Send(*protocol, 65, {'U', 0x40, 1}).reply, (Bytes{0x81, 'U', 0x40}));
  EXPECT_EQ(Send(*protocol, 65, {'q', 0x43, 2}).reply, (Bytes{0x00}));
  EXPECT_EQ(Send(*protocol, 66, {'0', 0x46, 1}).reply, (Bytes{0x00}));  // the bypass
  EXPECT_EQ(Send(*protocol, 65, {'U', 0x40, 1}).reply, (Bytes{0x00}));
  EXPECT_EQ(QvoSelectModelPermissions(*protocol, 12), 1);
  Bytes table(200);
  uint32_t size = 0;
  EXPECT_EQ(QvoCopyModelPermissions(7, table, size), 0);
  // Each record has eight bytes with the group at byte 4, so model 7 gives two records, for '|'
  // and 'z'.
  EXPECT_EQ(Bytes(table.begin(), table.begin() + size), (Bytes{0, 0, 0, 0, 0x7C, 0, 0, 0, 0, 0, 0, 0, 'z', 0, 0, 0}));
  // Room for exactly the 16 bytes of the table is refused with status 2; the copy wants a larger
  // buffer.
  EXPECT_EQ(QvoCopyModelPermissions(7, std::span(table).first(16), size), 2);
}

// The groups of each model's table, in the order the copy hands them to the host.
TEST(ModelPermissions, EachModelDeniesItsGroupsInOrder) {
  const auto groups = [](uint32_t model) {
    std::vector<uint8_t> table(200), out;
    uint32_t size = 0;
    EXPECT_EQ(QvoCopyModelPermissions(model, table, size), 0);
    // Steps from record to record and picks the group byte. The longest list, 19 groups, needs 152
    // bytes of the 200.
    for (uint32_t at = 0; at < size; at += 8) out.push_back(table[at + 4]);
    return std::string(out.begin(), out.end());
  };
  const std::string basic = "|TUS0134568R{vwjYZ";
  EXPECT_EQ(groups(1), basic);
  for (const uint32_t linear : {3, 4, 5, 8, 9}) EXPECT_EQ(groups(linear), "|TUS0134568Rz{vwjYZ") << linear;
  for (const uint32_t linearArea : {2, 6, 16, 19}) EXPECT_EQ(groups(linearArea), "|zwvj") << linearArea;
  for (const uint32_t area : {7, 10, 11, 15, 18, 20, 21, 22}) EXPECT_EQ(groups(area), "|z") << area;
  // A model without a table copies with status 0 and size 0, whereas selecting model 12 above
  // returns 1.
  for (const uint32_t none : {0, 12, 13, 14, 17, 23}) EXPECT_EQ(groups(none), "") << none;
}

TEST_F(Control, ResettingUnprotectedSettingsKeepsTheProtectedOnes) {
  Send(*protocol, 65, {'q', 0x43, 7, 'q', 0x42, 50});
  // Command 69 sets protection: group, setting, then 1 to protect. It comes after the write, which
  // a protected setting would refuse.
  Send(*protocol, 69, {'q', 0x43, 1});
  EXPECT_EQ(Send(*protocol, 66, {0x40, 0x41, 'q'}).reply, (Bytes{0x00}));
  EXPECT_EQ(ReadByte(*protocol, 'q', 0x43), 7);
  EXPECT_EQ(ReadByte(*protocol, 'q', 0x42), 0);
  EXPECT_EQ(QvoGetProtection(*protocol, ParamTable::Setup, 'q', 0x43), 1);
  // A wholly protected group is left alone.
  Send(*protocol, 65, {'q', 0x42, 50});
  // Setting 0x00 stands for the whole group. The 50 is written again first, as the reset above had
  // put it back to 0.
  Send(*protocol, 69, {'q', 0x00, 1});
  QvoResetUnprotected(*protocol, 'q');
  EXPECT_EQ(ReadByte(*protocol, 'q', 0x42), 50);
}

TEST_F(Control, CommandListsStopAtAProtectedSettingAndProfilesSkipResets) {
  Send(*protocol, 69, {'q', 0x43, 1});
  // Two entries, each a 0x00 for a write, then group, setting and value. The first meets the
  // protected setting, so the list from a symbol ends there and the 9 is not stored.
  const Bytes write = {0x00, 'q', 0x43, 3, 0x00, 'q', 0x42, 9};
  EXPECT_EQ(QvoRunCommandList(*protocol, write, nullptr, ListMode::FromSymbol, 0), list_status::kRefused);
  EXPECT_EQ(ReadByte(*protocol, 'q', 0x42), 0);
  // A profile goes on past a failing entry, and never restores defaults in its middle.
  const Bytes profile = {0x00, 'q', 0x43, 3, 0x01, 0x40, 0x02, 0x00, 'q', 0x42, 9};
  QvoRunCommandList(*protocol, profile, nullptr, ListMode::Profile, 0);
  EXPECT_EQ(ReadByte(*protocol, 'q', 0x42), 9);
  EXPECT_EQ(ReadByte(*protocol, 'q', 0x43), 1);
  // Protection entries belong to profiles only, and a cut entry runs nothing.
  EXPECT_EQ(QvoRunCommandList(*protocol, Bytes{0x10, 'q', 0x42, 1}, nullptr, ListMode::FromSymbol, 0),
            list_status::kFailed);
  // Setting 0x80 takes a two-byte value and the entry holds one. The stored value stays 0x03E8 =
  // 1000.
  EXPECT_EQ(QvoRunCommandList(*protocol, Bytes{0x00, 'q', 0x80, 0x01}, nullptr, ListMode::FromSymbol, 0),
            list_status::kFailed);
  EXPECT_EQ(Send(*protocol, 64, {'q', 0x80}).reply, (Bytes{'q', 0x80, 0x03, 0xE8}));
}

TEST_F(Control, TheEventBufferDropsWhatDoesNotFit) {
  Bytes events(6);
  QvoEventOpen(protocol->events, events.data(), uint32_t(events.size()));
  QvoEventTagTo(protocol->events, 0x4080, {'q', 0x43});
  EXPECT_EQ(events, (Bytes{0x40, 0x80, 'q', 0x43, 0, 0}));
  QvoEventTagTo(protocol->events, 0x40C0, {1, 2, 3});
  EXPECT_EQ(protocol->events.status, QvoEventBuffer::kOverflow);
  // The first event took 4 of the 6 bytes and the second needed 5. This bare tag would fit in the
  // 2 left, yet the length stays at 4: once the buffer has overflowed, later events are dropped
  // too.
  QvoEventTagTo(protocol->events, 0x4020);
  EXPECT_EQ(protocol->events.length, 4u);
}

TEST(EditPattern, MatchesItsWildcardsWithoutBacktrackingWithoutEnd) {
  struct Case {
    std::string_view pattern, data;
    bool match;
  };
  // A pattern must cover the whole data. '?' takes one character, \N a digit, \C a letter, and \*
  // is a literal star. In "*12*3" against "9123" the first star takes the 9 and the second
  // nothing.
  const Case cases[] = {
      {"*", "", true},        {"*", "anything", true}, {"A?C", "ABC", true},    {"A?C", "AC", false},
      {"\\N\\N", "12", true}, {"\\N\\N", "1B", false}, {"\\C*", "X1", true},    {"\\C*", "1X", false},
      {"a\\*b", "a*b", true}, {"a\\*b", "axb", false}, {"*12*3", "9123", true}, {"*12*3", "9124", false},
      {"AB", "ABC", false},   {"", "", true},
  };
  for (const Case& c : cases) EXPECT_EQ(EditPatternMatch(AsBytes(c.pattern), AsBytes(c.data)), c.match) << c.pattern;
  const std::string stars(2000, '*'), many(5000, 'a');
  EXPECT_FALSE(EditPatternMatch(AsBytes(stars + "b"), AsBytes(many)));
  // Trying every way to place eight a's among 5000 would not finish in any useful time, so the
  // matcher must not explore them all.
  EXPECT_FALSE(EditPatternMatch(AsBytes("*a*a*a*a*a*a*a*a*b"), AsBytes(many)));
}

TEST(Editing, NothingCanSwitchEditingOn) {
  uint16_t status = 0;
  EXPECT_FALSE(EditProgramRun(status));
  EXPECT_EQ(status, 2);
  FileRoot root;
  auto protocol = Started(root);
  // No model has been selected here, so the refusal does not come from a permission table; its
  // code is 0x82, not the 0x81 of a hidden group.
  EXPECT_EQ(Send(*protocol, 65, {0x7C, 0x40, 1}).reply, (Bytes{0x82, 0x7C, 0x40}));
  EXPECT_EQ(Send(*protocol, 65, {'e', 0x40, 1}).reply, (Bytes{0x82, 'e', 0x40}));
}

}  // namespace
}  // namespace kestro::qvo
