/*
 * Creates the engine's result state on first use and gives the result stages bounds-checked
 * settings and a replaceable millisecond clock.
 */
#include "decoders/qvo/result/result_context.h"

#include "decoders/qvo/api/services.h"

namespace kestro::qvo {

QvoResultContext& Results(QvoEngine& engine) {
  if (!engine.results) {
    engine.results = std::make_shared<QvoResultContext>();
    QvoResultContext& results = *engine.results;
    // Runs only at creation, so later calls leave both members as they are.
    results.append.segments = results.append.ownSegments;
    results.append.output = results.append.ownOutput;
  }
  return *engine.results;
}

uint8_t QvoSettingByte(const QvoEngine& engine, uint8_t group, uint32_t at) {
  const auto store = SetupStore(engine.protocol, group);
  return at < store.size() ? store[at] : 0;
}

uint16_t QvoSettingWord(const QvoEngine& engine, uint8_t group, uint32_t at) {
  const auto store = SetupStore(engine.protocol, group);
  // Both bytes must lie inside: with a 5-byte store, 3 is the last readable offset and 4 gives 0.
  return store.size() >= at + 2 ? LoadLe16(store, at) : 0;
}

uint32_t QvoResultNow(QvoEngine& engine) {
  const QvoResultContext& results = Results(engine);
  return results.clock ? results.clock() : QvoElapsedMs();
}

uint32_t QvoResultElapsedSince(QvoEngine& engine, uint32_t stamp) {
  constexpr uint32_t kLongest = 0xFFFF;
  // A stamp of 0xFFFFFFF0 read at 0x10 gives 32 ms.
  const uint32_t elapsed = QvoResultNow(engine) - stamp;  // wraps like the clock
  return elapsed > kLongest ? kLongest : elapsed;
}

}  // namespace kestro::qvo
