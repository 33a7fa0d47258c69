// What engine M answers for the symbologies it does not read: MaxiCode, Aztec, Han Xin, the postal codes, and the
// assembly of structured-append messages. Their setting groups still keep their values; a read finds nothing, and
// every structured-append part is delivered alone.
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

void QvoAppendHoldImage(QvoEngine&, const QvoDecodeRequest&) {}
void QvoAppendHoldImageIfEnabled(QvoEngine&, const QvoDecodeRequest&) {}
bool QvoAppendAssemble(QvoEngine&, const QvoDecodeRequest&) { return false; }  // never another pass
void QvoAppendNotify(QvoEngine&) {}
uint32_t QvoAppendPartCount(const QvoEngine&) { return 0; }

}  // namespace kestro::qvo
