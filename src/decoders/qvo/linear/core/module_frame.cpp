/*
 * Gives the symbology modules their common settings access and result filling. Settings are bit
 * fields in a group's setup store; they are read out as plain numbers, some gathered into a length
 * rule that the length checks can apply. A line that reads well has its text and position put into
 * the result, while one that fails leaves a status in the linear context.
 */
#include "decoders/qvo/linear/core/module_frame.h"

#include <algorithm>

#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/protocol/protocol.h"
#include "decoders/qvo/protocol/registry.h"

namespace kestro::qvo {

// Mode 0 sets a minimum, with 0 for no limit; mode 1 lists three exact lengths; any other mode is
// an inclusive range that ignores `l3`.
bool QvoLengthAllowed(uint32_t length, uint32_t mode, uint32_t l1, uint32_t l2, uint32_t l3) {
  switch (mode) {
    case 0:
      return l1 == 0 || length >= l1;
    case 1:
      return length == l1 || length == l2 || length == l3;
    default:
      return length >= l1 && length <= l2;
  }
}

uint32_t QvoMinLength(uint32_t mode, uint32_t l1, uint32_t l2, uint32_t l3) {
  if (mode != 1) return l1;
  uint32_t least = 0;
  // Zero entries count as unset: 8, 0, 6 gives 6, and three zeros give 0.
  for (const uint32_t l : {l1, l2, l3})
    if (l != 0 && (least == 0 || l < least)) least = l;
  return least;
}

QvoStoreBits QvoModuleStore(const QvoEngine& engine, uint8_t group) {
  return QvoStoreBits(SetupStore(engine.protocol, group));
}

uint32_t QvoStoreField(const QvoEngine& engine, uint8_t group, const GroupField& field) {
  const QvoStoreBits bits = QvoModuleStore(engine, group);
  // Two bytes are joined low first, so a field may cross a byte boundary but must end within 16
  // bits. Bytes C0 02 with firstBit 6 and width 4: 0x02C0 >> 6 = 11.
  const uint32_t word = uint32_t(bits.Byte(field.offset)) | uint32_t(bits.Byte(field.offset + 1u)) << 8;
  return (word >> field.firstBit) & ((1u << field.width) - 1);
}

QvoLengthRule QvoStoreLengthRule(const QvoEngine& engine, uint8_t group, const GroupField& mode, const GroupField& l1,
                                 const GroupField& l2, const GroupField& l3) {
  return {QvoStoreField(engine, group, mode), QvoStoreField(engine, group, l1), QvoStoreField(engine, group, l2),
          QvoStoreField(engine, group, l3)};
}

QvoLengthRule QvoStoreLengthRule(const QvoEngine& engine, uint8_t group, const QvoLengthFields& fields) {
  return QvoStoreLengthRule(engine, group, fields.mode, fields.l1, fields.l2, fields.l3);
}

void QvoSetStoreIdentifier(const QvoEngine& engine, uint8_t group, const GroupField& identifier,
                           const GroupField& codeString, QvoSymbolResult& result) {
  result.codeIdentifier = uint8_t(QvoStoreField(engine, group, identifier));
  result.identifierExtra = QvoStoreCodeString(engine, group, codeString.offset);
}

uint8_t QvoLineFail(QvoLinearContext& linear, QvoLineStatus status, bool claim) {
  linear.lineStatus = status;
  return claim ? 1 : 0;
}

void QvoSetLineResult(const QvoLineElements& line, const QvoLineSymbol& symbol, QvoSymbolResult& result) {
  // The result only points into the symbol's text, so `symbol` must outlive its use.
  result.data = symbol.text.data();
  result.dataLength = uint16_t(symbol.text.size());
  result.direction = 1;
  result.symbology = symbol.symbology;
  result.postCheck = symbol.postCheck;
  result.reencoder = symbol.reencoder;
  result.dataForm = QvoDataForm::Text;
  result.geometry.corners[0].x = line.Position(symbol.candidate);
  result.geometry.corners[1].x = line.Position(symbol.quiet);
  result.firstElementPosition = result.geometry.corners[0].x;
  result.lastElementPosition = result.geometry.corners[1].x;
}

QvoPackedText<6> QvoStoreCodeString(const QvoEngine& engine, uint8_t group, uint32_t at) {
  constexpr uint32_t kFieldBytes = 6;
  const auto store = SetupStore(engine.protocol, group);
  QvoPackedText<6> text;
  // A store too short for the whole field yields the default text.
  if (store.size() < at + kFieldBytes) return text;
  // The stored length is capped at 4, the bytes that the two words hold.
  text.length = std::min<uint16_t>(LoadLe16(store, at), kFieldBytes - 2);
  for (uint32_t w = 0; w < (kFieldBytes - 2) / 2; ++w) text.words[w] = LoadLe16(store, at + 2 + 2 * w);
  return text;
}

}  // namespace kestro::qvo
