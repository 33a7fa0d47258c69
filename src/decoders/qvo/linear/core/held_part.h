// The held linked part: the piece of a composite or TLC39 symbol read first, kept until its partner arrives on
// another scan line.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "decoders/qvo/api/services.h"

namespace kestro::qvo {

inline constexpr uint16_t kQvoHeldBufferSize = 3000;

// What is held and which partner is wanted.
struct QvoHeldLinkage {
  uint8_t heldKind = 0;                  // the held part's result kind; 0: nothing held
  std::array<uint8_t, 3> moduleBytes{};  // the composite and TLC39 modules' own
  uint32_t pairMask = 0;                 // scheduler bits of the held part and its partner
  uint16_t kindCode = 0;                 // of the last result a linkage step claimed
  uint8_t symbology = 0;
  uint8_t noData = 0;  // a component without data
};

// The held part's data, copied in reading order.
struct QvoHeldData {
  uint8_t symbology = 0;
  uint8_t optionBit = 0;
  uint16_t length = 0;
  uint16_t kindCode = 0;
  const uint8_t* data = nullptr;  // the data buffer
  uint32_t flags = 0;             // bit 0: bit 0 of the result's second flag word
};

struct QvoHeldPart {
  std::vector<uint8_t> join = std::vector<uint8_t>(kQvoHeldBufferSize);  // the assembled message
  std::vector<uint8_t> buffer = std::vector<uint8_t>(kQvoHeldBufferSize);
  uint8_t flagByte = 0;
  QvoHeldLinkage linkage;
  QvoHeldData data;
  std::array<QvoPoint, 2> lineEnds{};  // where the held part lay on its scan line (full image)
};

// A linkage step offered a decoded result: true when it claims it.
using QvoLinkageStep = bool (*)(QvoEngine&, QvoSymbolResult&);

void QvoHeldPartSetBuffers(QvoEngine& engine, uint32_t joinCapacity, uint32_t flag, uint16_t dataCapacity);
void QvoHeldPartReset(QvoEngine& engine);
void QvoHeldPartUpdate(QvoEngine& engine, QvoSymbolResult& result);
// False when the part's data do not fit: such a part is not held.
bool QvoHeldPartStore(QvoEngine& engine, const QvoSymbolResult& result);
bool QvoHeldPartIsUpcEanOr39(const QvoEngine& engine);
const QvoHeldData& QvoHeldPartData(const QvoEngine& engine);

}  // namespace kestro::qvo
