// Stand-ins for the matrix, stacked and postal modules until they are built: none finds a symbol.
// The modules that build them replace this file.
#include "decoders/qvo/api/services.h"

namespace kestro::qvo {

#define KESTRO_STANDIN [[gnu::weak]]

KESTRO_STANDIN bool QvoBullseyeFind(QvoEngine&) { return false; }
KESTRO_STANDIN QvoSymbolDecoded QvoMaxiCodeDecode(QvoEngine&) { return 0; }
KESTRO_STANDIN QvoSymbolDecoded QvoAztecDecode(QvoEngine&) { return 0; }
KESTRO_STANDIN QvoSymbolDecoded QvoHanXinDecode(QvoEngine&, QvoPoint, int, uint8_t) { return 0; }
KESTRO_STANDIN bool QvoPostalEnabled(const QvoEngine&) { return false; }
KESTRO_STANDIN void QvoAppendHoldImage(QvoEngine&, const QvoDecodeRequest&) {}
KESTRO_STANDIN void QvoAppendHoldImageIfEnabled(QvoEngine&, const QvoDecodeRequest&) {}
KESTRO_STANDIN bool QvoAppendAssemble(QvoEngine&, const QvoDecodeRequest&) { return false; }
KESTRO_STANDIN void QvoAppendNotify(QvoEngine&) {}
KESTRO_STANDIN uint32_t QvoAppendPartCount(const QvoEngine&) { return 0; }

}  // namespace kestro::qvo
