// A flash that is full or read-only, and power that fails in the middle of a save.
#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <numeric>
#include <random>
#include <thread>

#include "base/console.h"
#include "endurance.h"
#include "settings/fields/keyboard.h"
#include "settings/fields/output_format.h"
#include "support/scanner_fixture.h"

namespace kestro {
namespace {

using testing::AnyOf;

class FaultyFlash : public ScannerTest, public testing::WithParamInterface<sim::FlashFault> {
 protected:
  bool SaveErrorHasSounded() {
    const auto isLongAndLow = [](const sim::Beeper::Tone& tone) { return tone.hz == 250 && tone.ms == 500; };
    return std::ranges::count_if(board.beeper.Tones(), isLongAndLow) == 10;
  }
};

TEST_P(FaultyFlash, SoundsTheSaveErrorKeepsTheOldFileAndScansOn) {
  Boot({"IF 1"});
  const std::string before = ReadFile("/data/nvram");
  board.SetFlashFault(GetParam());
  Command("SFIX1 9");
  EXPECT_TRUE(SaveErrorHasSounded());
  EXPECT_EQ(ReadFile("/data/nvram"), before);
  ASSERT_TRUE(Scan({BARCODE_CODE128, "ABC123"}));
  EXPECT_EQ(Receive(7), "ABC123\t");

  board.SetFlashFault(sim::FlashFault::None);
  ForgetHistory();
  Command("SFIX1 10");
  EXPECT_FALSE(SaveErrorHasSounded());
  EXPECT_NE(ReadFile("/data/nvram"), before);
}

TEST_P(FaultyFlash, LeavesTheScannerUsableAfterAChangeOfPort) {
  Boot({"IF 1"});
  board.SetFlashFault(GetParam());
  Command("IF 3");
  ASSERT_TRUE(Scan({BARCODE_CODE128, "ABC123"}));
  EXPECT_THAT(Receive(), testing::HasSubstr("ABC123"));
}

TEST_P(FaultyFlash, DoesNotKeepANewScannerFromStarting) {
  board.SetFlashFault(GetParam());
  Boot();
  ASSERT_TRUE(Scan({BARCODE_CODE128, "ABC123"}));
  EXPECT_EQ(Receive(7), "ABC123\n");
}

INSTANTIATE_TEST_SUITE_P(FullOrReadOnly, FaultyFlash,
                         testing::Values(sim::FlashFault::Full, sim::FlashFault::ReadOnly));

struct ChildLife {
  uint8_t reported = 0;  // the one byte that the child wrote to its report descriptor
  int status = 0;
  bool wasKilled = false;
};

// Runs `live` in a child process, which never returns from it, and waits for its end.
ChildLife LiveInAChild(const std::function<void(int report)>& live) {
  std::array<int, 2> report{};
  EXPECT_EQ(pipe(report.data()), 0);
  const pid_t child = fork();
  if (child == 0) live(report[1]);
  close(report[1]);
  ChildLife life;
  EXPECT_EQ(read(report[0], &life.reported, 1), 1);
  close(report[0]);
  waitpid(child, &life.status, 0);
  life.wasKilled = WIFSIGNALED(life.status) && WTERMSIG(life.status) == SIGKILL;
  return life;
}

// The scanner lives in child processes, one for each time it is switched on, and only its flash lasts.
class PowerCut : public testing::Test {
 protected:
  static constexpr int kNever = -1;

  struct Life {
    int suffixAtStart;
    bool wasCut;
  };

  Life SwitchOnAndSave(int suffix, int flashMoments) {
    const ChildLife life = LiveInAChild([&](int report) { Live(report, suffix, flashMoments); });
    EXPECT_TRUE(life.wasKilled || life.status == 0) << life.status;
    return {life.reported, life.wasKilled};
  }

 private:
  [[noreturn]] void Live(int report, int suffix, int flashMoments) {
    SetConsoleSink([](std::string_view) {});
    sim::Bench bench(flash_.Path());
    bench.Boot();
    const uint8_t suffixAtStart = ActiveProfile()[kSuffix1];
    bench.board.CutPowerAfter(flashMoments);
    const bool done = write(report, &suffixAtStart, 1) == 1 && bench.Set("SFIX1 " + std::to_string(suffix));
    bench.Shutdown();
    _exit(done ? EXIT_SUCCESS : EXIT_FAILURE);
  }

  sim::TemporaryFolder flash_;
};

TEST_F(PowerCut, LeavesTheOldSettingsOrTheNew) {
  constexpr int kMomentsOfASave = 7;
  std::array<int, kMomentsOfASave> moments{};
  std::iota(moments.begin(), moments.end(), 0);
  std::mt19937 random(1);

  int older = 'A';
  int newer = 'A';
  int newSurvived = 0;
  const int cuts = Rounds(kMomentsOfASave, 200);
  ASSERT_FALSE(SwitchOnAndSave(newer, kNever).wasCut);
  for (int cut = 0; cut <= cuts; ++cut) {
    if (cut % kMomentsOfASave == 0) std::ranges::shuffle(moments, random);
    const int next = 'B' + cut % 50;
    const Life life = SwitchOnAndSave(next, moments[cut % kMomentsOfASave]);
    ASSERT_TRUE(life.wasCut);
    ASSERT_THAT(life.suffixAtStart, AnyOf(older, newer)) << "after cut " << cut;
    newSurvived += life.suffixAtStart != older;
    older = life.suffixAtStart;
    newer = next;
  }
  // The cuts fell on both sides of the moment at which the new file takes over.
  RecordProperty("newSurvived", newSurvived);
  EXPECT_GT(newSurvived, 0);
  EXPECT_LT(newSurvived, cuts);
}

// A host that has its ACK may switch the scanner off at once: the setting must be in flash by then.
class KilledAfterTheAnswer : public testing::Test {
 protected:
  // Reports the delay at start, sets the next one over RS-232 and is killed as soon as the ACK arrives.
  int SwitchOnAndSet(int delay) {
    const ChildLife life = LiveInAChild([&](int report) { Live(report, delay); });
    EXPECT_TRUE(life.wasKilled) << life.status;
    return life.reported;
  }

 private:
  [[noreturn]] void Live(int report, int delay) {
    using namespace std::chrono_literals;
    SetConsoleSink([](std::string_view) {});
    sim::Bench bench(flash_.Path());
    bench.Boot();
    const uint8_t delayAtStart = ActiveProfile()[kInterCharacterDelay];
    if (!bench.Set("IF 1") || write(report, &delayAtStart, 1) != 1) _exit(EXIT_FAILURE);
    bench.board.rs232.HostSend(AsBytes("\2ICDY " + std::to_string(delay) + "\3"));
    std::string answer;
    for (const auto deadline = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < deadline;) {
      answer += bench.board.rs232.HostReceive();
      if (answer.ends_with("\x06")) kill(getpid(), SIGKILL);
      std::this_thread::sleep_for(50us);
    }
    _exit(EXIT_FAILURE);
  }

  sim::TemporaryFolder flash_;
};

TEST_F(KilledAfterTheAnswer, KeepsTheSettingThatWasAcknowledged) {
  const int lives = Rounds(10, 200);
  const auto delayOf = [](int life) { return 1 + life % 200; };
  SwitchOnAndSet(delayOf(0));
  for (int life = 1; life <= lives; ++life) {
    ASSERT_EQ(SwitchOnAndSet(delayOf(life)), delayOf(life - 1)) << "after kill " << life;
  }
}

}  // namespace
}  // namespace kestro
