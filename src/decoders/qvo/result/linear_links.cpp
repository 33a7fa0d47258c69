// Stand-ins for what the structured-append collection and the linear front end's aim test report to the result
// stages; their modules replace them.
#include "decoders/qvo/result/linear_links.h"

#include <algorithm>

#include "decoders/qvo/api/state.h"
#include "decoders/qvo/protocol/protocol.h"

namespace kestro::qvo {

[[gnu::weak]] bool QvoStructuredAppendPending(const QvoEngine&, const QvoSymbolResult&) { return false; }

[[gnu::weak]] bool QvoPointWithinSpan(const QvoEngine& engine, QvoPoint a, QvoPoint b, QvoPoint p) {
  constexpr uint32_t kRereadGroup = 'q';
  constexpr uint32_t kToleranceByte = 8;
  const auto store = SetupStore(engine.protocol, kRereadGroup);
  const int percent = store.size() > kToleranceByte ? store[kToleranceByte] : 0;
  const int margin = engine.image.workWidth * percent / 100;
  const int low = std::min(a.x, b.x) - margin / 2;
  const int high = std::max(a.x, b.x) + margin / 2;
  return p.x > low && p.x < high;
}

}  // namespace kestro::qvo
