// The QVO engine behind the front end's adapter interface. It owns the engine, decodes one frame per call, turns
// the one result record of a decode into an SdResult and sends the front end's properties to the engine as setting
// requests of its scanner-control protocol. The engine knows no decode window, so the adapter holds it to the front
// end's: it decodes only the window in crop mode, and drops a symbol outside it in the other modes.
#pragma once

#include <array>
#include <atomic>
#include <filesystem>
#include <memory>
#include <vector>

#include "decoders/qvo/api/interface.h"
#include "frontend/core/decode_window.h"
#include "frontend/core/engine_adapter.h"
#include "frontend/core/kept_properties.h"
#include "frontend/qvo/qvo_translation.h"

namespace kestro {

// Where the engine's "/tmp/config" lies: under the board's file root, or, in a tool without a board, in a folder of
// the process's own that goes with it.
std::filesystem::path QvoFileRoot();

class QvoAdapter final : public SdEngineAdapter {
 public:
  explicit QvoAdapter(std::filesystem::path fileRoot = QvoFileRoot());
  ~QvoAdapter() override;

  bool Create(int width, int height, SdEngineHost& host) override;
  void Destroy() override;
  // 1 when the engine read a symbol (delivered or withheld), 0 when not, else the engine's non-zero status.
  int Decode(ImageView image, DecodeDepth depth) override;
  void Stop() override { runFlag_ = kStopped; }
  bool SetProperty(SdPropertyId id, const SdPropertyValue& value) override;

  // The engine, for what no property reaches. Only between Create and Destroy.
  qvo::QvoEngine& Context() { return *engine_; }

 private:
  static constexpr int kRunning = 2;
  static constexpr int kStopped = 0;
  static constexpr size_t kResultBlockSize = 4056;
  static constexpr size_t kReplyAreaSize = 512;

  bool MayContinue();
  void SendSetting(std::span<const uint8_t> request);
  bool OutsideWindow(const qvo::QvoResultBlock& block);
  // The outline of the symbol that a line from start to end read, in the frame the engine was given.
  Quad LineOutline(Point start, Point end);

  std::filesystem::path fileRoot_;
  std::unique_ptr<qvo::QvoEngine> engine_;
  SdEngineHost* host_ = nullptr;
  std::atomic<int> runFlag_ = kRunning;
  QvoTranslation options_;
  KeptProperties kept_;  // the frame and decode window properties, as the front end keeps them
  DecodeWindow window_{kept_};
  std::array<uint8_t, kResultBlockSize> output_{};
  std::array<uint8_t, kReplyAreaSize> replies_{};
  std::vector<uint8_t> packed_;  // a frame whose rows are not back to back, copied so that they are
  std::unique_ptr<SdResult> symbol_ = std::make_unique<SdResult>();
};

}  // namespace kestro
