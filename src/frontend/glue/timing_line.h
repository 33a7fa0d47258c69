// The line of debug output that tells how the engines spent their time on a frame. It grows as they run.
#pragma once

#include <ctime>

#include "frontend/decoder_ops.h"
#include "frontend/glue/result_array.h"

namespace kestro {

// What the fast linear engine measures of every frame.
struct FrameMeasures {
  int energy = 0;
  int motion = 0;
};

// Does nothing while debug output is off.
class TimingLine {
 public:
  TimingLine(const DecodeRequest& request, bool showsData);

  void BeginStep(Engine engine);
  void EndStep(Engine engine, const FrameMeasures& measures) const;
  void CloseDecoded(Engine engine, const ResultArray& results, bool enhanced) const;
  void CloseUndecoded(bool enhanced) const;

 private:
  double TotalMs(double timeUsedMs) const;

  const DecodeRequest& request_;
  bool on_;
  bool showsData_;
  std::clock_t decodeStart_ = 0;
  std::clock_t stepStart_ = 0;
  EngineSet tried_;
};

}  // namespace kestro
