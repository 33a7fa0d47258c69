// The decode of one frame: which engine gets it when, and the last tries when none has read it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "frontend/core/front_end.h"
#include "frontend/decoder_ops.h"
#include "frontend/glue/result_array.h"
#include "frontend/glue/timing_line.h"
#include "frontend/mrz/multi_code_session.h"
#include "settings/profile.h"

namespace kestro {

class FrameDecode {
 public:
  struct Surroundings {
    const SettingsProfile& profile;
    const std::function<uint32_t()>& clock;  // milliseconds
    const DecoderHooks& hooks;
    FrontEnd& frontEnd;
    const ResultArray& results;  // grows while an engine runs
    MultiCodeSession& zones;
    Bytes& frameBackup;
  };

  FrameDecode(const Surroundings& surroundings, const DecodeRequest& request);

  // Gives the engine that read the frame. The preferred one, which read last, may go earlier than its turn.
  std::optional<Engine> RunEngines(std::optional<Engine> preferred);
  void RetryInverted();
  void FollowUpOcr();

  // Whether the running engine is to stop.
  bool MustStop() const { return GivenUp() || ScanAborted(); }
  bool ScanAborted() const { return request_.scanAbort != nullptr && request_.scanAbort->load(); }

 private:
  // Each step tells whether its engine read the frame.
  bool FastLinearStep();
  bool WholeFrameStep(Engine engine);
  bool IntegratedStep();
  bool IntegratedTurn();
  bool Run(Engine engine);

  bool GivenUp() const;
  bool IsSharpAndSteady() const;
  void SendImageWindow();
  void Enhance();

  const Surroundings with_;
  const DecodeRequest& request_;
  const uint32_t startMs_;
  TimingLine timing_;
  FrameMeasures measures_;
  bool enhanced_ = false;
};

}  // namespace kestro
