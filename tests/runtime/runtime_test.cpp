/*
 * Checks the task heap and the byte buffer on their own, then tasks, timers and channels working
 * together on a simulated board. A Runtime test begins with an open timer service and a running
 * I/O thread, and the fixture's destructor ends tasks, channels and timers again so that the next
 * test finds empty tables. Promises order the test thread against tasks and callbacks, so the
 * results do not hang on lucky timing.
 */
#include <fcntl.h>
#include <gtest/gtest.h>

#include <array>
#include <future>

#include "board/drivers.h"
#include "runtime/io_channel.h"
#include "runtime/io_thread.h"
#include "runtime/task.h"
#include "runtime/task_heap.h"
#include "runtime/timer.h"
#include "sim/simulated_board.h"
#include "sim/temporary_folder.h"

namespace kestro {
namespace {

// Serves both as the cap on a wait and as a sleep that has to be cut short for a test to end soon.
constexpr int kPatienceMs = 60'000;

TEST(TaskHeap, MergesFreedNeighboursAndIgnoresStrayPointers) {
  // A block costs 8 bytes besides its data, so three blocks of 100 fill the 324 bytes.
  TaskHeap heap(3 * (8 + 100));
  uint8_t* first = heap.Allocate(100);
  uint8_t* second = heap.Allocate(97);
  uint8_t* third = heap.Allocate(100);
  ASSERT_TRUE(first && second && third);
  heap.Free(second + 4);
  EXPECT_EQ(heap.Allocate(0), nullptr);

  heap.Free(first);
  heap.Free(first);
  heap.Free(third);
  // The two holes of 100 cannot serve 101 while the second block lies between them. Once that is
  // freed too, all three merge and 324 - 8 = 316 bytes fit.
  EXPECT_EQ(heap.Allocate(101), nullptr);
  heap.Free(second);
  EXPECT_EQ(heap.Allocate(316), first);
}

TEST(TaskHeap, TakesTheSmallestBlockThatFits) {
  TaskHeap heap(1024);
  uint8_t* large = heap.Allocate(200);
  // The blocks of 4 keep the holes of 200 and 40 from merging with each other or with the free
  // tail.
  heap.Allocate(4);
  uint8_t* small = heap.Allocate(40);
  heap.Allocate(4);
  heap.Free(large);
  heap.Free(small);
  EXPECT_EQ(heap.Allocate(30), small);
}

TEST(ByteBuffer, GrowsWithRoomToSpare) {
  ByteBuffer buffer;
  ASSERT_TRUE(buffer.Append(Bytes(1024, 'a')) && buffer.Append(AsBytes("b")));
  EXPECT_EQ(buffer.Capacity(), 2049U);
  EXPECT_EQ(AsText(buffer.View()), std::string(1024, 'a') + "b");
}

class Runtime : public ::testing::Test {
 protected:
  Runtime() {
    InstallBoard(board);
    EXPECT_TRUE(TimerServiceOpen());
    EXPECT_EQ(IoThreadStart(), 0);
  }
  ~Runtime() override {
    // Tasks go first, as they may still use channels, and the I/O thread is joined before the
    // channels it serves are removed. The board is a member, so it outlives this whole body.
    TaskKill(TaskKind::Save);
    EXPECT_TRUE(TaskAwaitEnd(TaskKind::Save, kPatienceMs));
    TaskJoinEnded();
    IoThreadRequestStop();
    IoThreadJoin();
    IoChannelRemoveAll();
    TimerServiceClose();
  }

  ChannelId AddPort() {
    return IoChannelAdd(ChannelType::Tty, OpenOnBoard(port_driver::kRs232Path, O_RDWR | O_NONBLOCK),
                        {.read = [](ChannelId channel) { IoChannelReceive(channel); }, .write = IoChannelWriteRaw});
  }

  sim::TemporaryFolder folder;
  sim::SimulatedBoard board{folder.Path()};
};

TEST_F(Runtime, AKilledTaskFinishesShieldedWorkThenUnwindsAndGivesUpItsClaims) {
  const ChannelId port = AddPort();
  std::promise<void> shielded;
  std::promise<void> killed;
  std::string trace;
  const auto main = [&] {
    IoChannelClaim(port);
    {
      const KillShield shield;
      shielded.set_value();
      killed.get_future().wait();
      // The kill is already pending here, since the promise is set after TaskKill. The shield lets
      // this sleep finish; the next one, outside the shield, unwinds the task.
      TaskSleep(1);
      trace += "work ";
    }
    TaskSleep(kPatienceMs);
    trace += "too far ";
  };
  ASSERT_EQ(TaskCreate({.kind = TaskKind::Save, .main = main, .exit = [&] { trace += "exit"; }}), 0);
  shielded.get_future().wait();
  EXPECT_FALSE(IoChannelClaim(port));
  EXPECT_TRUE(TaskKill(TaskKind::Save));
  killed.set_value();
  ASSERT_TRUE(TaskAwaitEnd(TaskKind::Save, kPatienceMs));
  EXPECT_EQ(trace, "work exit");
  EXPECT_TRUE(IoChannelClaim(port));
}

TEST_F(Runtime, TheTablesAreBounded) {
  const TaskPlan sleeper{.kind = TaskKind::Save, .main = [] { TaskSleep(kPatienceMs); }};
  for (int i = 0; i < kMaxTasks; ++i) ASSERT_EQ(TaskCreate(sleeper), 0);
  EXPECT_EQ(TaskCreate(sleeper), -1);
  EXPECT_EQ(TaskCount(), kMaxTasks);

  for (int i = 0; i < kMaxChannels; ++i) ASSERT_NE(AddPort(), kNoChannel);
  EXPECT_EQ(AddPort(), kNoChannel);
}

TEST_F(Runtime, TimersCallBackInTheIoThread) {
  std::promise<bool> inIoThread;
  const TimerId timer = TimerCreate(TimerKind::OneShot, [&] { inIoThread.set_value(CallerIsIoThread()); });
  EXPECT_TRUE(TimerIsIdle(timer));
  ASSERT_TRUE(TimerStart(timer, kPatienceMs));
  EXPECT_FALSE(TimerStart(timer, -5));
  EXPECT_FALSE(TimerIsIdle(timer));
  // A start with 0 stops the timer, whereas the refused -5 left it running. The promise can be set
  // once, so a second callback would throw.
  ASSERT_TRUE(TimerStart(timer, 0));
  EXPECT_TRUE(TimerIsIdle(timer));

  TimerStart(timer, 1);
  EXPECT_TRUE(inIoThread.get_future().get());
  TimerDelete(timer);
  EXPECT_FALSE(TimerStart(timer, 1));
  EXPECT_EQ(TimerRemainingMs(TimerId{300}), -1);
}

TEST_F(Runtime, AReaderGetsWhatFitsAndThenTimesOut) {
  const ChannelId port = AddPort();
  board.rs232.HostSend(AsBytes("hello"));
  std::array<uint8_t, 3> buffer;
  EXPECT_EQ(IoChannelRead(port, buffer, {.atLeast = 3}), 3U);
  EXPECT_EQ(IoChannelRead(port, buffer, {.atLeast = 2}), 2U);
  // The second read puts "lo" over the first two bytes of "hel" and leaves the third alone.
  EXPECT_EQ(AsText(buffer), "lol");
  EXPECT_EQ(IoChannelRead(port, buffer, {.timeoutMs = 5}), 0U);
}

TEST_F(Runtime, HostOutputSkipsAHeldChannel) {
  const ChannelId port = AddPort();
  IoChannelSetState(port, HostOutput::Held);
  EXPECT_FALSE(HostChannelWrite(HostTarget::AllHosts, AsBytes("x")));
  IoChannelResume(port);
  EXPECT_TRUE(HostChannelWrite(HostTarget::AllHosts, AsBytes("x")));
  // The port takes output again, yet TaskDefault finds no channel when called from the test's own
  // thread.
  EXPECT_FALSE(HostChannelWrite(HostTarget::TaskDefault, AsBytes("x")));
}

}  // namespace
}  // namespace kestro
