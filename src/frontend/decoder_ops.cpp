#include "frontend/decoder_ops.h"

#include "frontend/decoder.h"

namespace kestro {
namespace {

// Never destroyed: detached tasks may still use it while the process ends.
DecoderOps& TheDecoder() {
  static DecoderOps& decoder = *new DecoderOps(ActiveProfile());
  return decoder;
}

}  // namespace

void SetDecoderHooks(DecoderHooks hooks) { TheDecoder().SetHooks(std::move(hooks)); }

bool DecoderOpsCreate() { return TheDecoder().DecoderCreate(); }

DecodeOutcome DecoderOpsDecode(const DecodeRequest& request, std::span<DecodeResult> results) {
  return TheDecoder().DecodeImage(request, results);
}

void SD_Stop() { TheDecoder().Stop(); }

void MultiCodeReset() { TheDecoder().WithZones(&MultiCodeSession::MultiCodeReset); }

void MultiCodeResetIfComplete() { TheDecoder().WithZones(&MultiCodeSession::MultiCodeResetIfComplete); }

bool MultiCodeCheckComplete() { return TheDecoder().WithZones(&MultiCodeSession::MultiCodeCheckComplete); }

}  // namespace kestro
