/*
 * Offers a symbol result to the linkage steps and looks after the one held part they share, which
 * lives in the linear context. Update runs the steps, then decides from the claim and the result's
 * kind whether that state survives. Store copies a part's data in, and the queries read it back
 * without changing anything.
 */
#include "decoders/qvo/linear/core/held_part.h"

#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/linear/symbologies/composite.h"
#include "decoders/qvo/linear/symbologies/tlc39.h"
#include "decoders/qvo/result/append.h"
#include "decoders/qvo/result/linked_search.h"
#include "decoders/qvo/result/reread.h"
#include "decoders/qvo/result/utilities.h"

namespace kestro::qvo {

namespace {

// The steps that may claim a decoded result, in order: Code 128 message append and split commands, composite
// linkage, TLC39.
constexpr auto kLinkageSteps = std::to_array<QvoLinkageStep>({QvoAppendResult, QvoCompositeLink, QvoTlc39Update});

// Falls back to an empty part while the engine has no linear context, so the queries answer
// "nothing held"; being static, it can be returned by reference.
const QvoHeldPart& Held(const QvoEngine& engine) {
  static const QvoHeldPart kNothing{};
  return engine.linear ? engine.linear->heldPart : kNothing;
}

}  // namespace

void QvoHeldPartSetBuffers(QvoEngine& engine, uint32_t joinCapacity, uint32_t flag, uint16_t dataCapacity) {
  QvoHeldPart& held = QvoLinear(engine).heldPart;
  held.join.assign(joinCapacity, 0);
  held.buffer.assign(dataCapacity, 0);
  // Replaces bit 0 alone; the other bits of the byte keep their values.
  held.flagByte = uint8_t((held.flagByte & ~1) | (flag & 1));
}

void QvoHeldPartClear(QvoEngine& engine) {
  QvoHeldPart& held = QvoLinear(engine).heldPart;
  held.linkage = {};
  held.data = {};
  held.lineEnds = {};
  QvoLinkedSearchRestart(engine);  // the next part gets its own attempts
}

void QvoHeldPartReset(QvoEngine& engine) {
  QvoHeldPartClear(engine);
  QvoAppendReset(engine);
}

bool QvoHeldPartPresent(const QvoEngine& engine) { return Held(engine).linkage.heldKind != 0; }

// The first step to claim ends the loop, so the table's order decides between steps.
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
  // An unclaimed result drops a held part along with the append state; with nothing held, the
  // append state is left alone.
  if (!claimed && held.linkage.heldKind != 0) QvoHeldPartReset(engine);
  if (claimed && result.kind == QvoResultKind::Decoded) {
    // Must precede the reset, which clears the held state.
    QvoRereadRecordJoin(engine, result);
    QvoHeldPartReset(engine);  // the join is complete
  }
  if (uint8_t(result.kind) == uint8_t(QvoResultKind::PartNotAllowed)) {
    QvoCompositeDiscard(engine);
    QvoTlc39Discard(engine);
    QvoHeldPartReset(engine);
  }
}

// Does not touch `heldKind`, so storing alone does not make QvoHeldPartPresent true.
bool QvoHeldPartStore(QvoEngine& engine, const QvoSymbolResult& result) {
  QvoHeldPart& held = QvoLinear(engine).heldPart;
  // Checked before the first write, so a refused part leaves the held data as they were.
  if (result.dataLength > held.buffer.size() || (result.dataLength > 0 && !result.data)) return false;
  QvoHeldData& d = held.data;
  d.kindCode = uint16_t(result.kindCode);
  d.length = result.dataLength;
  d.data = held.buffer.data();
  d.optionBit = result.flags & result_flag::kAimPrefixed;  // the linkage modules skip the prefix when joining
  d.flags = result.secondFlags & 1;
  d.symbology = result.symbology;
  held.linkage.noData = 0;
  const int step = result.direction < 0 ? -1 : 1;
  // With a negative direction `data` points at the byte read first and the rest lie below it:
  // length 3 copies data[0], data[-1], data[-2].
  for (uint16_t i = 0; i < result.dataLength; ++i) held.buffer[i] = result.data[step * int(i)];
  constexpr uint8_t kComponentHeldFirst = 43;
  if (result.symbology == qvo_id::kPdf417 || result.symbology == qvo_id::kMicroPdf417)
    QvoLinkedIdSet(engine, kComponentHeldFirst);
  return true;
}

bool QvoHeldPartIsUpcEanOr39(const QvoEngine& engine) {
  const uint8_t s = Held(engine).linkage.symbology;
  constexpr uint8_t kUpcE = 4;
  return (s >= qvo_id::kEan13 && s <= kUpcE) || s == qvo_id::kCode39;
}

const QvoHeldData& QvoHeldPartData(const QvoEngine& engine) { return Held(engine).data; }

}  // namespace kestro::qvo
