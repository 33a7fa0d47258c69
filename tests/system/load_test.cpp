// A working day: one symbol after another, while the host sends commands and changes ports without regard for them.
#include <malloc.h>

#include <atomic>
#include <filesystem>
#include <random>

#include "app/scan_task.h"
#include "app/startup.h"
#include "devices/host_port.h"
#include "endurance.h"
#include "runtime/task.h"
#include "support/scanner_fixture.h"

// The sanitizers bring their own allocator, and with it these functions.
extern "C" {
[[gnu::weak]] int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),  // NOLINT
                                                            void (*)(const volatile void*));
[[gnu::weak]] size_t __sanitizer_get_allocated_size(const volatile void*);  // NOLINT
}

namespace kestro {
namespace {

using namespace std::chrono_literals;

// Under a sanitizer every allocation and release is counted here. The thread sanitizer's own figure for the bytes in
// use is not to be trusted for this: in long runs it stayed higher by a multiple of 528,384 bytes (a task heap as it
// maps one) while the blocks counted here were the same to the byte.
class SanitizedHeap {
 public:
  static bool Count() {
    if (__sanitizer_install_malloc_and_free_hooks == nullptr) return false;
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(Allocated, Released) != 0;
    return installed;
  }
  static int64_t Bytes() { return bytes_; }

 private:
  static void Allocated(const volatile void* /*block*/, size_t size) { bytes_ += static_cast<int64_t>(size); }
  static void Released(const volatile void* block) {
    if (block != nullptr) bytes_ -= static_cast<int64_t>(__sanitizer_get_allocated_size(block));
  }

  static inline std::atomic<int64_t> bytes_ = 0;
};

struct Resources {
  int64_t heapBytes;
  int64_t descriptors;
};

Resources ResourcesInUse() {
  const int64_t heapBytes =
      SanitizedHeap::Count() ? SanitizedHeap::Bytes() : static_cast<int64_t>(mallinfo2().uordblks + mallinfo2().hblkhd);
  return {heapBytes, std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {})};
}

// Every label in what the host has received, whatever reports and answers lie around them.
std::vector<std::string> LabelsIn(std::string_view received) {
  std::vector<std::string> labels;
  for (size_t at = 0; (at = received.find("LOT", at)) != std::string_view::npos; ++at) {
    labels.emplace_back(received.substr(at, std::string_view("LOT10000").size()));
  }
  return labels;
}

class Load : public ScannerTest {
 protected:
  // Scans the next label, and has the command arrive at some moment before, during or after the read.
  void ScanDuring(const std::string& command) {
    constexpr int kSymbologies[] = {BARCODE_CODE128, BARCODE_QRCODE, BARCODE_CODE39, BARCODE_DATAMATRIX,
                                    BARCODE_PDF417};
    const std::string label = "LOT" + std::to_string(10000 + scans_++);
    const Image scene = Photograph(Encode({kSymbologies[random_() % std::size(kSymbologies)], label}));
    const bool takesCommands = CurrentHostKind() != HostKind::UsbKeyboard;
    const uint32_t readsBefore = KestroReadCount();

    board.camera.Show(scene);
    const auto send = [&] {
      if (takesCommands) Send("\2" + command + "\3");
    };
    const bool commandFirst = random_() % 2 == 0;
    commandFirst ? send() : board.trigger.SetDown(true);
    bench.Pause(std::chrono::milliseconds(random_() % 60));
    commandFirst ? board.trigger.SetDown(true) : send();
    // Up at the read, however soon it comes. A command ends the scan that runs, and the user presses again.
    bench.WaitUntil([&] { return KestroReadCount() != readsBefore; }, 200ms);
    bench.Release();
    std::string received;
    const std::string answer = takesCommands ? command.substr(0, command.find(' ')) : "";
    ASSERT_TRUE(WaitUntil([&] { return (received += Receive()).find(answer) != std::string::npos; })) << command;
    // The scanner goes on looking for a while after the key is up, and may still read this label.
    ASSERT_TRUE(WaitUntil([&] { return KestroReadCount() != readsBefore || !ScanTaskExists(); }));
    bench.Settle();
    if (KestroReadCount() == readsBefore) {
      ASSERT_TRUE(Scan(scene)) << label;
    }

    ASSERT_EQ(LabelsIn(received + Receive()), std::vector{label}) << "during " << command;
    if (!takesCommands && command.starts_with("IF")) {
      ASSERT_TRUE(ScanSettingBarcode(command));
    }
    ForgetHistory();
  }

  // Through all four ports in some order, and back to RS-232.
  void Tour(int scansPerPort) {
    constexpr const char* kCommands[] = {"WM ?", "VN_TG", "GL 0", "GL 1", "AIM 0", "AIM 1", "23BD 9600", "23BD 115200"};
    std::array switches{"IF 0", "IF 2", "IF 3", "IF 1"};
    std::shuffle(switches.begin(), switches.end() - 1, random_);
    for (const char* change : switches) {
      for (int scan = 1; scan <= scansPerPort && !HasFailure(); ++scan) {
        ScanDuring(scan == scansPerPort ? change : kCommands[random_() % std::size(kCommands)]);
      }
    }
  }

  // The scan task may outlive a scan, and holds megabytes; setting the scan mode, even to the one in force, ends it.
  Resources ResourcesAtRest() {
    EXPECT_TRUE(bench.Set("WM 0"));
    EXPECT_TRUE(WaitUntil([] { return TaskCount() == 0; }));
    TaskJoinEnded();
    return ResourcesInUse();
  }

  int scans_ = 0;
  std::mt19937 random_{1};
};

TEST_F(Load, EveryReadArrivesOnceAndInOrderAndNothingGrows) {
  constexpr int kScansPerPort = 5;
  constexpr int kHeapToleranceBytes = 64 * 1024;  // what the allocator keeps at hand for its threads
  Boot({"IF 1"});
  Tour(kScansPerPort);
  const Resources before = ResourcesAtRest();
  while (scans_ < Rounds(40, 1000) && !HasFailure()) Tour(kScansPerPort);
  const Resources after = ResourcesAtRest();

  RecordProperty("heapGrowth", std::to_string(after.heapBytes - before.heapBytes));
  EXPECT_LE(after.heapBytes - before.heapBytes, kHeapToleranceBytes);
  EXPECT_EQ(after.descriptors, before.descriptors);
  EXPECT_FALSE(board.watchdog.HasRunOut());
}

}  // namespace
}  // namespace kestro
