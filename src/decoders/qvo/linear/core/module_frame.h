// What every linear symbology module of engine M shares: the symbology numbers its results carry, the line status
// word of a module attempt, the length rules of the plain stores and the reading of a store's bits.
#pragma once

#include <cstdint>
#include <span>

#include "decoders/qvo/api/state.h"
#include "decoders/qvo/protocol/registry.h"
#include "decoders/qvo/result/symbology_ids.h"

namespace kestro::qvo {

constexpr bool QvoIsEanUpcId(uint32_t symbology) {
  return symbology >= qvo_id::kEan13 && symbology <= qvo_id::kEanUpcLast;
}

// The status a module leaves of its attempt on the current candidate.
enum class QvoLineStatus : uint8_t {
  Decoded = 0,
  TooFew = 1,  // too few elements, characters or length; also "nothing found" before a candidate
  NoStartStop = 2,
  NearQuietZone = 3,
  FarQuietZone = 4,
  CharactersFailed = 5,  // also a result held back
  ConversionFailed = 6,
  CheckFailed = 7,
  RatiosFailed = 8,
  ClosingPattern = 10,
  PartialHeld = 11,        // part of a symbol read on other lines too: a position-only result
  ShortFarQuietZone = 13,  // decoded; the far quiet zone was short
  NotReportedAlone = 15,   // decoded, but its symbology is enabled only as part of a composite
};
constexpr bool QvoStatusDecoded(QvoLineStatus s) {
  return s == QvoLineStatus::Decoded || s == QvoLineStatus::ShortFarQuietZone;
}

// Length modes of item 'S': 0 at least L1 (0: any), 1 one of L1, L2, L3, 2 from L1 to L2.
bool QvoLengthAllowed(uint32_t length, uint32_t mode, uint32_t l1, uint32_t l2, uint32_t l3);
// The shortest length the mode allows; 0 when any length passes.
uint32_t QvoMinLength(uint32_t mode, uint32_t l1, uint32_t l2, uint32_t l3);

// A read-only view of one module's store.
class QvoStoreBits {
 public:
  explicit QvoStoreBits(std::span<const uint8_t> store) : store_(store) {}
  uint8_t Byte(uint32_t at) const { return at < store_.size() ? store_[at] : 0; }
  uint32_t Bits(uint32_t byte, uint32_t firstBit, uint32_t width) const {
    return (Byte(byte) >> firstBit) & ((1u << width) - 1);
  }
  bool Bit(uint32_t byte, uint32_t bit) const { return Bits(byte, bit, 1) != 0; }
  bool Empty() const { return store_.empty(); }
  std::span<const uint8_t> Span() const { return store_; }

 private:
  std::span<const uint8_t> store_;
};
QvoStoreBits QvoModuleStore(const QvoEngine& engine, uint8_t group);

// The value of one field of a module's store (a field may reach into the next byte).
uint32_t QvoStoreField(const QvoEngine& engine, uint8_t group, const GroupField& field);

// The length rule of a store's 'S', 'P', 'Q' and 'R' items.
struct QvoLengthRule {
  uint32_t mode = 0, l1 = 0, l2 = 0, l3 = 0;
  uint32_t Minimum() const { return QvoMinLength(mode, l1, l2, l3); }
  bool Allows(uint32_t length) const { return QvoLengthAllowed(length, mode, l1, l2, l3); }
};
QvoLengthRule QvoStoreLengthRule(const QvoEngine& engine, uint8_t group, const GroupField& mode, const GroupField& l1,
                                 const GroupField& l2, const GroupField& l3);
// Where a store keeps its length rule: the mode 'S' and the lengths 'P', 'Q' and 'R'.
struct QvoLengthFields {
  GroupField mode, l1, l2, l3;
};
QvoLengthRule QvoStoreLengthRule(const QvoEngine& engine, uint8_t group, const QvoLengthFields& fields);

// The code identifier and code string a module's store gives its results.
void QvoSetStoreIdentifier(const QvoEngine& engine, uint8_t group, const GroupField& identifier,
                           const GroupField& codeString, QvoSymbolResult& result);

struct QvoLinearContext;
struct QvoLineElements;
// Ends a module's attempt on the current candidate with `status`. A claim (1) tells the scheduler that enough of a
// symbol was read here for no other module to try the candidate.
uint8_t QvoLineFail(QvoLinearContext& linear, QvoLineStatus status, bool claim = false);

// A symbol read along the line between the candidate and its far quiet zone, in printed order.
struct QvoLineSymbol {
  std::span<uint8_t> text;
  uint8_t symbology = 0;
  QvoResultCheck postCheck = nullptr;
  QvoResultReencoder reencoder = nullptr;
  int candidate = 0;  // the element at the near quiet zone
  int quiet = 0;      // the far quiet zone's element
};
// Hands the text on as a result for the acceptance step, with the symbol's ends on the line.
void QvoSetLineResult(const QvoLineElements& line, const QvoLineSymbol& symbol, QvoSymbolResult& result);

// Where a module's string setting lies: a u16 length and up to four bytes packed two to a word.
QvoPackedText<6> QvoStoreCodeString(const QvoEngine& engine, uint8_t group, uint32_t at);

}  // namespace kestro::qvo
