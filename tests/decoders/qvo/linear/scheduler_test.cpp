/*
 * Drives the linear scheduler and the status queries around it directly, mostly without an image.
 * Time-dependent behaviour is tested by replacing the engine's clock with one moved by hand and
 * ticking the scheduler after each step, so limits can be checked to the millisecond. The other
 * tests set store bytes or engine fields, call one entry point and look at the masks, replies or
 * decoded text that result.
 */
#include "decoders/qvo/linear/core/scheduler.h"

#include <gtest/gtest.h>

#include "bench.h"
#include "decoders/qvo/capture/diagnostics.h"
#include "decoders/qvo/protocol/classes.h"
#include "decoders/qvo/result/utilities.h"
#include "support/frames.h"

namespace kestro::qvo {
namespace {

// Global because the discard callback is a plain function that receives only the engine; the test
// using it sets it to zero first.
int discards = 0;
void CountDiscard(QvoEngine&) { ++discards; }

// The decoder's millisecond clock, moved by hand while a test runs.
int64_t gNowMicros = 0;
int64_t TestClock() { return gNowMicros; }
// Installs the manual clock for its lifetime and gives the source back as null on destruction.
// Declare it before the bench, so that the bench is built after the clock is in place and
// destroyed before it goes. Copying is disabled because a copy's destructor would remove the
// source while the original still needs it.
class HandClock {
 public:
  HandClock() {
    gNowMicros = 1'000'000'000'000;
    QvoSetClockSource(TestClock);
    QvoTimingStart();
  }
  HandClock(const HandClock&) = delete;
  HandClock& operator=(const HandClock&) = delete;
  ~HandClock() { QvoSetClockSource(nullptr); }
  // The clock counts microseconds, so 40 ms adds 40,000.
  void Advance(uint32_t ms) { gNowMicros += int64_t(ms) * 1000; }
};

// Both limits are inclusive. With 40 and 400 ms the mask is still narrow at 40 and wide at 41, and
// the partial read is still held at 400 and discarded at 401.
TEST(QvoScheduler, AHoldNarrowsThenWidensThenDiscards) {
  HandClock clock;
  LinearBench bench;
  bench.engine.api.readerMode = QvoReaderMode::ElementWidths;  // holds run outside imager mode only
  QvoLinearScheduler& s = QvoLinear(bench.engine).scheduler;
  const uint32_t enabled = s.enabledMask;
  ASSERT_NE(enabled, 0u);
  discards = 0;
  constexpr uint16_t kNarrowMs = 40, kDiscardMs = 400;
  QvoHoldPartialRead(bench.engine, linear_bit::kCode39, kNarrowMs, 0, CountDiscard, kDiscardMs);
  QvoSchedulerTick(bench.engine);
  EXPECT_EQ(s.activeMask, linear_bit::kCode39);
  clock.Advance(kNarrowMs);
  QvoSchedulerTick(bench.engine);
  EXPECT_EQ(s.activeMask, linear_bit::kCode39) << "narrowed up to the last millisecond";
  clock.Advance(1);
  QvoSchedulerTick(bench.engine);
  EXPECT_EQ(s.activeMask, enabled);
  EXPECT_EQ(discards, 0);
  // Brings the time since the hold from 41 to exactly 400 ms, as 400 - 40 - 1 = 359.
  clock.Advance(kDiscardMs - kNarrowMs - 1);
  QvoSchedulerTick(bench.engine);
  EXPECT_EQ(discards, 0) << "held up to the last millisecond";
  clock.Advance(1);
  QvoSchedulerTick(bench.engine);
  EXPECT_EQ(discards, 1);
  EXPECT_EQ(s.holdStamp, 0u);
  QvoSchedulerTick(bench.engine);
  EXPECT_EQ(discards, 1) << "discarded once";
}

// The reader mode stays as the bench set it, and even a hold of 500 ms then leaves no pending
// mask.
TEST(QvoScheduler, ImagerModeHoldsNothing) {
  LinearBench bench;
  QvoLinearScheduler& s = QvoLinear(bench.engine).scheduler;
  QvoHoldPartialRead(bench.engine, linear_bit::kCode39, 500, 0, nullptr, 0);
  EXPECT_EQ(s.pendingMask, 0u);
}

TEST(QvoScheduler, TheBoostMaskAddsRowsAndCode128) {
  LinearBench bench;
  bench.SetByte('C', 1, 0);  // Code 128 and ISBT off
  bench.SetByte('C', 2, 0);  // GS1-128 off
  bench.Restart();
  QvoLinearScheduler& s = QvoLinear(bench.engine).scheduler;
  // Shows that the Code 128 bit is absent beforehand, so its presence in the active mask below
  // comes from the boost.
  EXPECT_EQ(s.enabledMask & linear_bit::kCode128, 0u);
  QvoSetLinearMask(bench.engine, linear_bit::kBoost);
  EXPECT_EQ(s.activeMask, s.enabledMask | linear_bit::kPdf417Rows | linear_bit::kCode128);
  EXPECT_EQ(QvoLinear(bench.engine).code128.minElements, 27);
}

TEST(QvoScheduler, TheDecodeStatusIsTakenOnce) {
  LinearBench bench;
  QvoSetDecodeStatus(bench.engine, 23, 2);
  std::array<uint8_t, 2> out{};
  // One byte is too short for the two-byte status: the call returns 0 and leaves the status for
  // the next one.
  EXPECT_EQ(QvoTakeDecodeStatus(bench.engine, std::span<uint8_t>(out).first(1)), 0u);
  EXPECT_EQ(QvoTakeDecodeStatus(bench.engine, out), 2u);
  EXPECT_EQ(out, (std::array<uint8_t, 2>{23, 2}));
  // A status already taken still returns a length of 2, but its bytes are zero.
  EXPECT_EQ(QvoTakeDecodeStatus(bench.engine, out), 2u);
  EXPECT_EQ(out, (std::array<uint8_t, 2>{0, 0}));
}

// The status table's group ' ' answers the decode status and the scan centre from the linear front end.
TEST(QvoScheduler, TheStatusQueriesAnswerFromTheLinearFrontEnd) {
  LinearBench bench;
  QvoModulesInit(bench.engine);
  QvoSetDecodeStatus(bench.engine, 23, 2);
  bench.engine.lineScan.scanCentre = {320, 240};
  constexpr uint8_t kStatusClass = 67;
  const auto ask = [&](uint8_t code) {
    Bytes reply(64);
    Reply answer{reply};
    QvoSettingsCommand(bench.engine.protocol, kStatusClass, Bytes{' ', code}, answer);
    // Cuts the 64-byte buffer to the length actually written, so the comparisons below check the
    // reply's size too.
    reply.resize(answer.length);
    return reply;
  };
  EXPECT_EQ(ask(0xC0), (Bytes{' ', 0xC0, 0, 2, 23, 2}));
  EXPECT_EQ(ask(0xC0), (Bytes{' ', 0xC0, 0, 2, 0, 0}));  // taken once
  EXPECT_EQ(ask(0xC1), (Bytes{' ', 0xC1, 0, 4, 5, 16, 4, 0}));
  // The centre comes back high byte first: 320 is 0x01 0x40 and 240 is 0x00 0xF0.
  EXPECT_EQ(ask(0xC2), (Bytes{' ', 0xC2, 0, 4, 0x01, 0x40, 0x00, 0xF0}));
}

// Discarding the partial reads forgets what the earlier reads left, the reread confirmations included: an
// Interleaved 2 of 5 symbol then needs its two identical reads again.
TEST(QvoScheduler, DiscardedPartialReadsForgetTheConfirmationsToo) {
  const ModuleRows rows = EncodeModules({.symbology = BARCODE_C25INTER, .data = "12345678"});
  std::vector<int> runs;
  for (size_t i = 0; i < rows[0].size(); ++i) {
    if (i == 0 || rows[0][i] != rows[0][i - 1])
      runs.push_back(1);
    else
      ++runs.back();
  }
  if (runs.size() % 2 == 0) runs.pop_back();  // a final space belongs to the quiet zone
  const std::vector<uint16_t> widths = Scaled(runs, 5, 15);
  LinearBench bench;
  bench.SetByte('D', 0, 0x01);
  bench.Restart();
  const auto read = [&] {
    bench.DecodeWidths(widths, false);
    return bench.engine.result.kind == QvoResultKind::Decoded;
  };
  EXPECT_FALSE(read());  // waits for a second identical read
  // A nonzero id is set first, so the 0 read after the reset shows that the reset cleared it.
  QvoLinkedIdSet(bench.engine, 43);
  QvoResetPartialReads(bench.engine);
  EXPECT_EQ(QvoLinkedIdGet(bench.engine), 0);
  // Had the first read still counted, this one would be the second identical read and would
  // decode.
  EXPECT_FALSE(read());
  EXPECT_TRUE(read());
  EXPECT_EQ(bench.Text(), "12345678");
}

}  // namespace
}  // namespace kestro::qvo
