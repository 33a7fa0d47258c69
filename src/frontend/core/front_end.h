// One set of calls over the four decoder engines: it routes properties to them, runs one at a time on a frame, and
// collects their symbols into complete messages. Only SD_Stop may be called while another call runs.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "frontend/core/decode_window.h"
#include "frontend/core/engine_adapter.h"
#include "frontend/core/kept_properties.h"
#include "frontend/grouping/result_list.h"

namespace kestro {

// Any of them may be empty.
struct SdCallbacks {
  ResultList::Callbacks list;
  std::function<void()> keepAlive;
  std::function<void(Engine, int event)> event;
  std::function<void()> abortPoll;  // may call SD_Stop
};

struct VersionSelection {
  bool controlLogic = true;
  EngineSet engines = EngineSet::All();
};

class FrontEnd final : private SdEngineHost {
 public:
  explicit FrontEnd(EngineAdapters adapters);
  FrontEnd(const FrontEnd&) = delete;
  FrontEnd& operator=(const FrontEnd&) = delete;
  ~FrontEnd();

  // Starts from the default properties and no callbacks. True when any engine could be created.
  bool SD_Create(int width, int height, int stride);
  void SD_Destroy();
  void SD_SetCallbacks(SdCallbacks callbacks) { callbacks_ = std::move(callbacks); }

  // The engine's count of symbols, or its error code. A retry for inverse symbols leaves the frame inverted.
  int SD_Decode(MutableImageView frame, Engine engine);
  void SD_Stop();
  void SD_ClearStop();

  // True when any engine took it.
  bool SD_SetProperty(SdPropertyId id, const SdPropertyValue& value);
  std::optional<int32_t> SD_GetProperty(SdPropertyId id);
  std::string SD_GetVersion(VersionSelection selection);

  EngineSet Engines() const { return created_; }
  const DecodeWindow& Window() const { return window_; }

 private:
  // The Integrated engine's second look at a frame, on its negative.
  struct InversePass {
    bool running = false;
    bool resultHeld = false;  // the list waits for partners of a symbol that it found
    std::optional<uint32_t> startMs;
  };

  void SD_ResultCallback(const SdResult& result) override;
  uint32_t Milliseconds() override;
  void KeepAlive() override;
  void OnEvent(Engine engine, int event) override;
  bool PollAbort() override;
  bool ImageIsNegative() override { return negative_; }

  // Null for an absent engine.
  SdEngineAdapter* Adapter(Engine engine);
  void Collect(const SdResult& result);

  int RunFastLinear(SdEngineAdapter& adapter);
  int RunIntegrated(SdEngineAdapter& adapter);
  int RunInversePass(SdEngineAdapter& adapter);
  int DecodeWithoutMatrix(SdEngineAdapter& adapter);
  int DecodeWithPolaritiesSwapped(SdEngineAdapter& adapter);
  int RunWholeFrameEngine(SdEngineAdapter& adapter);

  bool Route(Engine engine, SdPropertyId id, const SdPropertyValue& value);
  void UpdateWindow();
  void TellWindowEngines(SdPropertyId idOfX, SdPropertyId idOfY, Point values);

  EngineAdapters adapters_;
  EngineSet created_;
  EngineSet routing_ = EngineSet::All();
  SdCallbacks callbacks_;
  KeptProperties properties_;
  DecodeWindow window_{properties_};
  ResultList results_{properties_, callbacks_.list};
  InversePass inversePass_;
  int pollsUntilCheck_ = 0;  // polls left before the clock and the host's stop are read again
  MutableImageView image_;   // what the running engine looks at
  bool negative_ = false;    // image_ has been inverted during this decode
};

}  // namespace kestro
