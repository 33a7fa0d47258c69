// What engine M answers for the symbologies it does not read: MaxiCode, Aztec, Han Xin and the postal codes. Their
// setting groups still keep their values; a read finds nothing.
#include <array>

#include "decoders/qvo/api/services.h"
#include "decoders/qvo/linear/core/module_frame.h"

namespace kestro::qvo {

namespace {

// The postal groups: Intelligent Mail, Postnet, Planet, Royal Mail, Canada Post, Australia Post, KIX, Japan Post
// and InfoMail. Byte 0 bit 0 enables each.
constexpr auto kPostalGroups = std::to_array<uint8_t>({':', '0', '1', '2', '3', '4', '5', '6', '9'});

}  // namespace

bool QvoBullseyeFind(QvoEngine&) { return false; }
QvoSymbolDecoded QvoMaxiCodeDecode(QvoEngine&) { return 0; }
QvoSymbolDecoded QvoAztecDecode(QvoEngine&) { return 0; }
QvoSymbolDecoded QvoHanXinDecode(QvoEngine&, QvoPoint, int, uint8_t) { return 0; }

bool QvoPostalEnabled(const QvoEngine& engine) {
  for (const uint8_t group : kPostalGroups)
    if (QvoModuleStore(engine, group).Bit(0, 0)) return true;
  return false;
}

}  // namespace kestro::qvo
