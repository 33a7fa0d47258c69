// Presentation: with presence detection on, the scanner reads what is held up before it, once per showing.
#include <gmock/gmock.h>

#include "app/startup.h"
#include "runtime/app_timers.h"
#include "runtime/task.h"
#include "runtime/timer.h"
#include "support/scanner_fixture.h"

namespace kestro {
namespace {

Image Code(const std::string& data) { return Photograph(Encode({BARCODE_CODE128, data})); }

class Presentation : public ScannerTest {
 protected:
  // No scan runs or is about to start, and the scanner watches the scene and has had a first look at it. A change of
  // the settings starts one scan, which may begin only after the scanner has started watching; it gives up within
  // seconds.
  void AwaitWatching() {
    const auto watching = [] {
      return !TaskExists(TaskKind::Scan) && TaskExists(TaskKind::Presence) && TimerIsIdle(AppTimer::PresenceStart);
    };
    ASSERT_TRUE(WaitUntil(watching));
    WaitForFrames(30);
    ASSERT_TRUE(WaitUntil(watching));
    WaitForFrames(10);  // two looks: what is in view when watching starts is no change
    ASSERT_TRUE(watching());
  }
};

// The same symbol comes back long after the same-symbol time-out of 750 ms, then another one. Each showing is left
// in view until the scanner watches again, which must not read it twice.
TEST_F(Presentation, EachShowingReadsOnce) {
  Boot({"WM 2"});
  AwaitWatching();
  uint32_t reads = 0;
  for (const std::string data : {"ABC123", "ABC123", "XYZ789"}) {
    board.camera.Show(Code(data));
    EXPECT_EQ(Receive(data.size() + 1), data + "\n") << "showing " << reads + 1;
    AwaitWatching();
    EXPECT_EQ(KestroReadCount(), ++reads);
    board.camera.ShowNothing();
    WaitForFrames(10);
    EXPECT_FALSE(TaskExists(TaskKind::Scan)) << "taking a symbol away starts no scan";
  }
}

}  // namespace
}  // namespace kestro
