// Stand-ins for the linear front end, its scheduler and modules, until they are built: every scan finds nothing.
// The module that builds them replaces this file.
#include "decoders/qvo/api/group_stores.h"
#include "decoders/qvo/api/services.h"

namespace kestro::qvo {

#define KESTRO_STANDIN [[gnu::weak]]

KESTRO_STANDIN uint32_t QvoLocatorOptions(const QvoEngine& engine) {
  return StoreByte(engine.protocol, qvo_group::kLocator, locator_store::kWhere);
}
KESTRO_STANDIN QvoLocatorCall QvoLocatorSettings(const QvoEngine& engine) {
  const QvoProtocol& p = engine.protocol;
  return {.scale = StoreByte(p, qvo_group::kLocator, locator_store::kScale),
          .preCheck = StoreByte(p, qvo_group::kLocator, locator_store::kPreCheck),
          .minimumSize = StoreByte(p, qvo_group::kLocator, locator_store::kMinimumSize)};
}

KESTRO_STANDIN uint32_t QvoCaptureLocatedRegion(QvoEngine&, std::span<uint8_t>, bool& produced) {
  produced = false;
  return 0;
}

}  // namespace kestro::qvo
