// Stand-ins for the capture rules, capture images, dumps and the millisecond clock until they are built: no rule is
// ever enabled and nothing is dumped. The module that builds them replaces this file.
#include <chrono>

#include "decoders/qvo/api/services.h"

namespace kestro::qvo {

#define KESTRO_STANDIN [[gnu::weak]]

namespace {
std::chrono::steady_clock::time_point& TimeBase() {
  static std::chrono::steady_clock::time_point base = std::chrono::steady_clock::now();
  return base;
}
}  // namespace

KESTRO_STANDIN void QvoClearImageGeometry(QvoEngine& engine) {
  engine.lineGeometry = {};
  engine.linkedRegion = {};
}
KESTRO_STANDIN void QvoPrepareCapture(QvoEngine&) {}
KESTRO_STANDIN bool QvoImageRegionsEnabled(const QvoEngine&) { return false; }
KESTRO_STANDIN int QvoResultCaptureRegion(QvoEngine&, uint32_t, uint32_t) { return 1; }
KESTRO_STANDIN void QvoResetImageState(QvoEngine& engine) {
  engine.signatureCapture = {};
  engine.imageCapture = {};
}
KESTRO_STANDIN QvoCaptureInfo QvoCaptureInfoOf(const QvoEngine&, QvoCaptureKind) { return {}; }
KESTRO_STANDIN void QvoForgetCapture(QvoEngine&, QvoCaptureKind) {}
KESTRO_STANDIN uint32_t QvoGetSignatureImage(QvoEngine&, std::span<uint8_t>, bool& produced) {
  produced = false;
  return 0;
}
KESTRO_STANDIN void QvoDebugDump(QvoEngine&, std::string_view, const QvoLumaView&, const QvoResultBlock&,
                                 std::span<const uint8_t>, int) {}
KESTRO_STANDIN void QvoTimingStart() { (void)TimeBase(); }
KESTRO_STANDIN uint32_t QvoElapsedMs() {
  const auto elapsed = std::chrono::steady_clock::now() - TimeBase();
  return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}
KESTRO_STANDIN uint32_t QvoElapsedMsSince(uint32_t stamp) {
  const uint32_t elapsed = QvoElapsedMs() - stamp;  // wraps like the clock
  return elapsed > 0xFFFF ? 0xFFFF : elapsed;
}

}  // namespace kestro::qvo
