#include "decoders/qvo/stacked/structured_append.h"

#include <algorithm>
#include <array>

namespace kestro::qvo {

void QvoAppendHoldImage(QvoEngine&, const QvoDecodeRequest&) {}
void QvoAppendHoldImageIfEnabled(QvoEngine&, const QvoDecodeRequest&) {}
bool QvoAppendAssemble(QvoEngine&, const QvoDecodeRequest&) { return false; }  // never another pass
void QvoAppendNotify(QvoEngine&) {}
uint32_t QvoAppendPartCount(const QvoEngine&) { return 0; }

bool QvoAppendEnabledFor(const QvoEngine&, const QvoSymbolResult&) { return false; }

bool QvoStructuredAppendPending(const QvoEngine& engine, const QvoSymbolResult& result) {
  // With nothing collected no message is ever complete; only an enabled collection waits for one.
  return QvoAppendEnabledFor(engine, result);
}

uint32_t QvoAppendParseCount(std::span<const uint8_t> text) {
  constexpr uint32_t kNoMarker = 254;
  constexpr std::array<uint8_t, 3> kMarker = {'\\', 'M', 'I'};
  const auto found = std::ranges::search(text, kMarker);
  if (found.empty()) return kNoMarker;
  uint32_t n = 0;
  for (auto it = found.end(); it != text.end() && *it >= '0' && *it <= '9'; ++it) {
    n = n * 10 + uint32_t(*it - '0');
    if (n >= kNoMarker) break;  // no header announces that many
  }
  return n + 1;
}

}  // namespace kestro::qvo
