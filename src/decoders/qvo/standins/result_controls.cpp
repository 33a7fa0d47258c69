// Stand-ins for the device-control hooks of result assembly and reread suppression until they are built. The module
// that builds them replaces this file.
#include "decoders/qvo/api/services.h"

namespace kestro::qvo {

#define KESTRO_STANDIN [[gnu::weak]]

KESTRO_STANDIN void QvoRereadTouch(QvoEngine& engine) { engine.reread.live.referenceTime = QvoElapsedMs(); }
KESTRO_STANDIN int QvoSetWidthOverride(QvoEngine& engine, uint32_t value) {
  engine.api.widthOverride = value;
  return 0;
}

}  // namespace kestro::qvo
