// One decode: the session checks the request, sets up the image and the shared helpers, runs the sub-engines that the
// enabled symbologies need in interleaved passes, and cleans up. It also owns the engine's one global state and the
// three calls through which every decoder talks to the host.
#pragma once

#include <cstdint>

#include "decoders/integrated/core/session/request.h"
#include "decoders/integrated/core/session/settings.h"

namespace kestro {

struct ImageDescriptor;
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

// The sub-engines that a decode can schedule. An empty one is never scheduled.
struct IntgSubEngineSet {
  const SubEngineTable* scanPattern = nullptr;     // the linear symbologies and PDF417
  const SubEngineTable* horizontalScan = nullptr;  // QR Code, MaxiCode, Aztec, Han Xin
  const SubEngineTable* texture = nullptr;         // postal codes
  const SubEngineTable* gridScan = nullptr;        // Data Matrix; sees the request's auxiliary image when it has one
  const SubEngineTable* ocr = nullptr;
};

struct IntgGlobalContext {
  IntgSettings settings;
  IntgSubEngineSet subEngines;
  bool initialised = false;
  IntgDecodeParams currentRequest;  // of the running decode; the host calls go through its callbacks
  IntgSessionStatus runStatus = IntgSessionStatus::Finished;
  const ImageDescriptor* image = nullptr;  // the running decode's
  // Sizes the sub-engines' buffers for the largest frame the instance will be given, so that decodes allocate nothing.
  void (*reserveFrame)(int32_t width, int32_t height) = nullptr;
};

IntgGlobalContext& IntgGlobal();
inline IntgSettings& IntgEngineSettings() { return IntgGlobal().settings; }

// Once, before the first decode: the shared tables, the sub-engines and the settings defaults.
void IntgEngineInit();

IntgSessionStatus IntgDecodeImage(IntgDecodeParams& request);
IntgSessionStatus IntgDecodeSession(IntgDecodeContext& ctx, IntgDecodeParams& request);

// The image of the running decode as its sub-engines see it: while the grid scan initialises and runs, its
// auxiliary image when the request has one.
const ImageDescriptor& IntgGetImageDescriptor();

// The host's answers; kIntgHostStop also sets the run status to Stopped.
int IntgHostMayContinue();
int IntgHostNotify(int code);
void IntgHostReportResult(IntgResult& result);

}  // namespace kestro
