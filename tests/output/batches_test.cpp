/*
 * Checks the queue that holds batches of records on their way out, and the collector that builds
 * one batch from several reads. Each collector test feeds records one at a time through a helper
 * of the fixture, which returns whether the set is Incomplete, Complete or the record is
 * NotInBatch. Set() then reads the finished batch in output order. Profile and collector belong to
 * the fixture, so a set grows from call to call within a test and starts empty in the next.
 */
#include <gmock/gmock.h>

#include "frontend/symbology_id_char.h"
#include "output/queue/message_queue.h"
#include "output/queue/result_collector.h"
#include "records.h"
#include "settings/fields/messages.h"
#include "settings/fields/scan.h"
#include "settings/fields/two_dimensional.h"
#include "settings/fields/upc_ean.h"

namespace kestro::output {
namespace {

using namespace std::string_literals;
using enum SymbologyCode;
using enum Collection;
using testing::ElementsAre;

// The limit counts records, not batches: 30 + 21 would make 51, so the second batch is refused
// whole and leaves nothing behind, while 30 + 20 fills the queue exactly. Popping the 30 makes
// room for 29 more. The last pop, with size 0, shows that an empty queue gives an empty batch.
TEST(MessageQueue, HoldsFiftyRecordsAndKeepsBatchesWhole) {
  const auto queue = std::make_unique<MessageQueue>();
  // Each record carries the size of its batch as text, so a comparison catches both a wrong count
  // and a wrong batch.
  const auto batchOf = [](size_t size) { return std::vector(size, Symbol(Code128, std::to_string(size))); };
  EXPECT_TRUE(queue->MessageQueuePush(batchOf(30)));
  EXPECT_FALSE(queue->MessageQueuePush(batchOf(21)));
  EXPECT_TRUE(queue->MessageQueuePush(batchOf(20)));
  EXPECT_EQ(DataOf(queue->MessageQueuePop()), DataOf(batchOf(30)));
  EXPECT_TRUE(queue->MessageQueuePush(batchOf(29)));
  for (const size_t size : {20, 29, 0}) EXPECT_EQ(DataOf(queue->MessageQueuePop()), DataOf(batchOf(size)));
}

// "AB" and "A" are equal over their one shared character, so they keep their input order in both
// directions. Bytes compare as unsigned, which puts 0xE9 after the letters.
TEST(MessageQueue, SortsOverTheShorterLength) {
  std::vector batch = {Symbol(Code128, "B"), Symbol(Code128, "AB"), Symbol(Code128, "A"), Symbol(Code128, "\xE9")};
  SortBatch(batch, false);
  EXPECT_THAT(DataOf(batch), ElementsAre("AB", "A", "B", "\xE9"));
  SortBatch(batch, true);
  EXPECT_THAT(DataOf(batch), ElementsAre("\xE9", "B", "AB", "A"));
}

class Collector : public testing::Test {
 protected:
  Collection Add(const DecodeResult& result) { return collector.Add(profile, result); }
  // Parts with the same total and parity belong to one message; a test passes another parity to
  // play a foreign one.
  Collection AddQr(std::string_view data, uint8_t position, uint8_t total, uint8_t parity = 7) {
    DecodeResult part = Symbol(QrCode, data, modifier::kStructuredAppend);
    part.structuredAppend = {.total = total, .parity = parity, .position = position};
    return Add(part);
  }
  Collection AddAztec(std::string_view data) { return Add(Symbol(Aztec, data, modifier::kStructuredAppend)); }
  Collection AddPdf(std::string_view data) { return Add(Symbol(Pdf417, data)); }
  std::vector<std::string> Set() const { return DataOf(collector.MultiResultCompact(kMaxBatchSize)); }

  // Passed to the collector on each Add, so a test may replace it before its first record.
  SettingsProfile profile = FactoryProfileWith({kStructuredAppend});
  ResultCollector collector;
};

// The part with parity 8 is dropped when parity 7 arrives. A repeated part changes nothing, and
// position 0, position 4 of 3 or a total of 51 is refused without losing the parts already held.
TEST_F(Collector, QrPartsInAnyOrder) {
  EXPECT_EQ(AddQr("other", 3, 3, 8), Incomplete);
  EXPECT_EQ(AddQr("two", 2, 3), Incomplete);
  EXPECT_EQ(AddQr("two", 2, 3), Incomplete);
  EXPECT_EQ(AddQr("zero", 0, 3), NotInBatch);
  EXPECT_EQ(AddQr("four", 4, 3), NotInBatch);
  EXPECT_EQ(AddQr("many", 1, 51), NotInBatch);
  EXPECT_EQ(AddQr("one", 1, 3), Incomplete);
  EXPECT_EQ(AddQr("three", 3, 3), Complete);
  EXPECT_THAT(Set(), ElementsAre("one", "two", "three"));
}

// Two letters give position and total, so "BB" is the second of two. An id between spaces may
// stand before them: " id BBtwo" therefore starts a new set and drops "plain", and an id without
// its closing space is refused.
TEST_F(Collector, AztecPartsLoseTheirHeaders) {
  EXPECT_EQ(AddAztec("ABplain"), Incomplete);
  EXPECT_EQ(AddAztec(" id BBtwo"), Incomplete);
  EXPECT_EQ(AddAztec(" unended"), NotInBatch);
  EXPECT_EQ(AddAztec(" id ABone"), Complete);
  EXPECT_THAT(Set(), ElementsAre("one", "two"));
}

TEST_F(Collector, MacroPdf417NeedsEverySegment) {
  EXPECT_EQ(AddPdf(R"(a\928\111\100\017\053)"), Incomplete);
  // Drops the first segment, which is why "a" has to be read again below.
  collector.Reset();
  EXPECT_EQ(AddPdf(R"(c\928\111\102\017\053\922)"), Incomplete);
  EXPECT_EQ(AddPdf(R"(stray\928\111\107\017\053)"), Incomplete);
  EXPECT_EQ(AddPdf(R"(b\928\111\101\017\053)"), Incomplete);
  EXPECT_EQ(AddPdf(R"(a\928\111\100\017\053)"), Complete);
  EXPECT_THAT(Set(), ElementsAre("a", "b", "c"));
}

// Unlike a bad QR part, a record that does not fit ends the collection, so each round has to start
// again with segment "a".
TEST_F(Collector, MacroPdf417GivesUpOnAStranger) {
  for (const char* stranger : {R"(b\928\111\101\018)", R"(b\928\111\150\017)", R"(b\928)", "plain"}) {
    EXPECT_EQ(AddPdf(R"(a\928\111\100\017)"), Incomplete);
    EXPECT_EQ(AddPdf(stranger), NotInBatch);
    EXPECT_FALSE(collector.Collecting());
  }
}

// "too long" discards the set begun by "lost"; otherwise "128" would already have completed three
// records. The batch follows the rules and not the order of reading, and the EAN-8 data is still
// eight digits long here.
TEST_F(Collector, RulesFixTheOrder) {
  profile = FactoryProfileWith({kMultiCodeRules, kEan8AsEan13, {kMultiCodeRuleTable, "\x03S\0P\x01\x05"s}});
  EXPECT_EQ(Add(Symbol(Code39, "lost")), Incomplete);
  EXPECT_EQ(Add(Symbol(Code128, "too long")), NotInBatch);
  EXPECT_EQ(Add(Symbol(UpcEan, "96385074", modifier::kEan8)), Incomplete);
  EXPECT_EQ(Add(Symbol(Code128, "128")), Incomplete);
  EXPECT_EQ(Add(Symbol(Code39, "39")), Complete);
  EXPECT_THAT(Set(), ElementsAre("128", "39", "96385074"));
}

TEST_F(Collector, PatternRulesAndPreference) {
  // The s suffix keeps the NUL bytes in the tables; a plain literal would end at the first one.
  profile = FactoryProfileWith({kMultiCodeRules,
                                kMultiCodePatternForm,
                                kSendFirstOfSet,
                                {kMultiCodeFurtherPatterns, "\0\0SN"s},
                                {kMultiCodePatterns, "\0\0\0\0P"s}});
  EXPECT_EQ(Add(Symbol(QrCode, "S1")), NotInBatch);
  EXPECT_EQ(Add(Symbol(QrCode, "P1")), Incomplete);
  EXPECT_EQ(Add(Symbol(Code39, "SN1")), Complete);
  // Both records were needed to complete the set, but just the preferred one is handed out,
  // although it was read last.
  EXPECT_THAT(Set(), ElementsAre("SN1"));
}

}  // namespace
}  // namespace kestro::output
