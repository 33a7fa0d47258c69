// One decode: the session checks the request, sets up the image and the shared helpers, runs the sub-engines that the
// enabled symbologies need in interleaved passes, and cleans up. It also owns the engine's one global state and the
// three calls through which every decoder talks to the host.
#pragma once

#include <cstdint>

#include "decoders/integrated/core/session/request.h"
#include "decoders/integrated/core/session/settings.h"

namespace kestro {

struct IntgDecodeContext;
struct IntgResult;

// A sub-engine as the session sees it. destroy must be safe when init never ran or failed.
struct SubEngineTable {
  bool (*init)(IntgDecodeParams& request);  // false: the decode cannot go on
  bool (*run)(IntgDecodeContext& ctx);      // true: it wants further passes
  void (*destroy)(IntgDecodeParams& request);
};

// Thrown where a decoder gives up the whole decode because the host said stop; only the session catches it. Nothing
// between the two may be noexcept, and every buffer on the way is owned by an object that unwinding frees.
struct IntgDecodeStopped {};

[[noreturn]] void IntgAbandonDecode();

enum class IntgSessionStatus : int32_t {
  Finished = 1,
  Stopped = 0,  // the host said stop
  NoMayContinue = -1,
  NoResultCallback = -2,
  InvalidImage = -3,  // or a pre-filter program without its buffer
  OutOfMemory = -4,   // or a set-up or sub-engine init failed
  NotInitialised = -5,
  NoNotify = -6,
};

struct IntgGlobalContext {
  IntgSettings settings;
  bool initialised = false;
  IntgDecodeParams currentRequest;  // of the running decode; the host calls go through its callbacks
  IntgSessionStatus runStatus = IntgSessionStatus::Finished;
};

IntgGlobalContext& IntgGlobal();
inline IntgSettings& IntgEngineSettings() { return IntgGlobal().settings; }

// Once, before the first decode: the shared tables and the settings defaults.
void IntgEngineInit();

IntgSessionStatus IntgDecodeImage(IntgDecodeParams& request);
IntgSessionStatus IntgDecodeSession(IntgDecodeContext& ctx, IntgDecodeParams& request);

// The host's answers; kIntgHostStop also sets the run status to Stopped.
int IntgHostMayContinue();
int IntgHostNotify(int code);
void IntgHostReportResult(IntgResult& result);

}  // namespace kestro
