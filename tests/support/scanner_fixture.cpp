/*
 * Puts the firmware on a simulated bench and lets a test act as both the user and the host
 * computer. The bench is given PlayHost as a callback, which drains the host's side of the ports
 * into received_; Receive and Command take their text from there. Journal lines and console text
 * go another way, through Note into journal_, under a mutex. Boot has to come before scans and
 * commands, and it discards what its own set-up caused.
 */
#include "support/scanner_fixture.h"

#include <fstream>
#include <iterator>
#include <utility>

#include "app/startup.h"
#include "base/console.h"
#include "devices/host_port.h"

namespace kestro {

// folder_ is declared ahead of bench, so its path exists when bench is built and the folder
// outlives it.
ScannerTest::ScannerTest() : bench(folder_.Path(), [this] { PlayHost(); }) {
  board.journal.SetListener([this](const std::string& line) { Note(line + "\n"); });
  SetConsoleSink([this](std::string_view text) { Note(text); });
}

ScannerTest::~ScannerTest() {
  // The bench stops first, while the sink and the journal listener can still reach this object.
  bench.Shutdown();
  SetConsoleSink({});
  if (HasFailure()) std::cerr << "The board's journal:\n" << Journal();
}

void ScannerTest::Boot(std::initializer_list<std::string_view> commands) {
  bench.Boot();
  EXPECT_TRUE(bench.Set("DI 0"));
  for (const std::string_view command : commands) EXPECT_TRUE(bench.Set(command)) << command;
  ForgetHistory();
}

void ScannerTest::ForgetHistory() {
  board.TakeShellCommands();
  board.beeper.ForgetTones();
  board.hid.TakeReports();
  Receive();
  const std::lock_guard lock(journalMutex_);
  journal_.clear();
}

bool ScannerTest::ScanSettingBarcode(const std::string& command) {
  return Scan({.symbology = BARCODE_CODE128, .data = command, .outputOptions = READER_INIT}, {.moduleSize = 2.5});
}

bool ScannerTest::StaysUnread(Image scene, int frames) {
  // Both limits are taken before the scene is shown, so earlier reads and frames don't count.
  // After 40 frames, a call for 8 waits for frame 48.
  const uint32_t readsBefore = KestroReadCount();
  const int lastFrame = board.camera.GetStatus().frames + frames;
  const auto wasRead = [&] { return KestroReadCount() != readsBefore; };
  board.camera.Show(std::move(scene));
  bench.Press();
  // A read ends the wait early; the expectation fails only when neither a read nor enough frames
  // come in time.
  EXPECT_TRUE(WaitUntil([&] { return wasRead() || board.camera.GetStatus().frames >= lastFrame; }));
  bench.Release();
  board.camera.ShowNothing();
  bench.Settle();
  return !wasRead();
}

void ScannerTest::Send(std::string_view bytes) {
  if (CurrentHostKind() == HostKind::UsbPos) {
    // The report is a three-byte head, the bytes, then zeros up to the fixed size: "AB" becomes 02
    // 00 02 41 42 00 and so on.
    Bytes report{0x02, 0x00, static_cast<uint8_t>(bytes.size())};
    std::ranges::copy(bytes, std::back_inserter(report));
    report.resize(sim::HidPort::kPointOfSaleReportSize);
    board.hid.HostSend(report);
  } else {
    (CurrentHostKind() == HostKind::Rs232 ? board.rs232 : board.usbSerial).HostSend(AsBytes(bytes));
  }
}

std::string ScannerTest::Command(std::string_view text) {
  // Output not yet collected stays in front of the answer, so only growth beyond this size counts
  // as one.
  const size_t before = received_.size();
  Send(std::string(1, ascii::kStx).append(text).append(1, ascii::kEtx));
  EXPECT_TRUE(WaitUntil([&] { return received_.size() > before; })) << "no answer to " << text;
  bench.Settle();
  return Receive();
}

std::string ScannerTest::Receive(size_t atLeast) {
  WaitUntil([&] { return received_.size() >= atLeast; });
  return std::exchange(received_, {});
}

void ScannerTest::WaitForFrames(int count) {
  const int lastFrame = board.camera.GetStatus().frames + count;
  EXPECT_TRUE(WaitUntil([&] { return board.camera.GetStatus().frames >= lastFrame; }));
}

std::string ScannerTest::Journal() {
  const std::lock_guard lock(journalMutex_);
  return journal_;
}

std::string ScannerTest::ReadFile(std::string_view path) {
  std::ifstream file(board.Resolve(path), std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

void ScannerTest::WriteFile(std::string_view path, std::string_view contents) {
  std::ofstream(board.Resolve(path), std::ios::binary) << contents;
}

void ScannerTest::PlayHost() {
  received_ += board.hid.HostReceive();
  if (hostReads) received_ += board.rs232.HostReceive() + board.usbSerial.HostReceive();
}

void ScannerTest::Note(std::string_view text) {
  const std::lock_guard lock(journalMutex_);
  journal_ += text;
}

}  // namespace kestro
