// Stand-ins for the linear front end until it is built: the device-control aim point is not yet kept by the line
// state. The module that builds it replaces this file.
#include "decoders/qvo/api/services.h"

namespace kestro::qvo {

#define KESTRO_STANDIN [[gnu::weak]]

KESTRO_STANDIN void QvoSetLinearAim(QvoEngine&, int, int) {}

}  // namespace kestro::qvo
