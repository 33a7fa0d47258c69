#include "decoders/qvo/linear/core/held_part.h"

#include "decoders/qvo/linear/context.h"

namespace kestro::qvo {

namespace {

// The steps that may claim a decoded result, in order. The multi-symbol append step belongs to the result
// collection; the composite and TLC39 modules are not built on this engine yet.
constexpr std::array<QvoLinkageStep, 0> kLinkageSteps{};

const QvoHeldPart& Held(const QvoEngine& engine) {
  static const QvoHeldPart kNothing{};
  return engine.linear ? engine.linear->heldPart : kNothing;
}

}  // namespace

void QvoHeldPartSetBuffers(QvoEngine& engine, uint32_t joinCapacity, uint32_t flag, uint16_t dataCapacity) {
  QvoHeldPart& held = QvoLinear(engine).heldPart;
  held.join.assign(joinCapacity, 0);
  held.buffer.assign(dataCapacity, 0);
  held.flagByte = uint8_t((held.flagByte & ~1) | (flag & 1));
}

void QvoHeldPartClear(QvoEngine& engine) {
  QvoHeldPart& held = QvoLinear(engine).heldPart;
  held.linkage = {};
  held.data = {};
}

void QvoHeldPartReset(QvoEngine& engine) { QvoHeldPartClear(engine); }

bool QvoHeldPartPresent(const QvoEngine& engine) { return Held(engine).linkage.heldKind != 0; }

void QvoHeldPartUpdate(QvoEngine& engine, QvoSymbolResult& result) {
  QvoHeldPart& held = QvoLinear(engine).heldPart;
  bool claimed = false;
  for (const QvoLinkageStep step : kLinkageSteps) {
    if (step(engine, result)) {
      claimed = true;
      held.linkage.kindCode = uint16_t(result.kindCode);
      held.linkage.symbology = result.symbology;
      break;
    }
  }
  if (!claimed && held.linkage.heldKind != 0) QvoHeldPartReset(engine);
  if (claimed && result.kind == QvoResultKind::Decoded) QvoHeldPartReset(engine);
  if (uint8_t(result.kind) == uint8_t(QvoResultKind::PartNotAllowed)) QvoHeldPartReset(engine);
}

bool QvoHeldPartStore(QvoEngine& engine, const QvoSymbolResult& result) {
  QvoHeldPart& held = QvoLinear(engine).heldPart;
  if (result.dataLength > held.buffer.size() || (result.dataLength > 0 && !result.data)) return false;
  QvoHeldData& d = held.data;
  d.kindCode = uint16_t(result.kindCode);
  d.length = result.dataLength;
  d.data = held.buffer.data();
  d.optionBit = result.optionFlags & 1;
  d.flags = result.secondFlags & 1;
  d.symbology = result.symbology;
  held.linkage.noData = 0;
  const int step = result.direction < 0 ? -1 : 1;
  for (uint16_t i = 0; i < result.dataLength; ++i) held.buffer[i] = result.data[step * int(i)];
  return true;
}

bool QvoHeldPartIsUpcEanOr39(const QvoEngine& engine) {
  const uint8_t s = Held(engine).linkage.symbology;
  constexpr uint8_t kUpcE = 4;
  return (s >= qvo_id::kEan13 && s <= kUpcE) || s == qvo_id::kCode39;
}

const QvoHeldData& QvoHeldPartData(const QvoEngine& engine) { return Held(engine).data; }

}  // namespace kestro::qvo
