// Stand-ins for the image analysis and the region preparation until they are built: no block grid is ever built,
// so a pass ends after its linear work. The module that builds them replaces this file.
#include "decoders/qvo/api/services.h"

namespace kestro::qvo {

#define KESTRO_STANDIN [[gnu::weak]]

KESTRO_STANDIN void QvoGridInit(QvoBlockGrid& grid, int blockWidth, int blockHeight) {
  grid = {};
  grid.blockWidth = uint16_t(blockWidth);
  grid.blockHeight = uint16_t(blockHeight);
}
KESTRO_STANDIN int QvoAnalyseImage(QvoEngine&, const QvoDecodeRequest&, QvoPoint, int, QvoBlockGrid&) { return 0; }
KESTRO_STANDIN int QvoCollectRegions(QvoEngine&, QvoBlockGrid&, std::span<QvoRegion, kQvoMaxRegions>) { return 0; }
KESTRO_STANDIN int QvoRegionContrast(const QvoLumaView&, const QvoRect&) { return 0; }
KESTRO_STANDIN int QvoEstimateModuleSize(const QvoLumaView&, const QvoRect&, int, int32_t&) { return 0; }
KESTRO_STANDIN bool QvoRegionTooWeak(const QvoBlockGrid&) { return true; }
KESTRO_STANDIN bool QvoRegionIsHard(const QvoBlockGrid&) { return false; }
KESTRO_STANDIN bool QvoBlobAxisLine(const QvoBlockGrid&, std::array<int32_t, 4>&) { return false; }
KESTRO_STANDIN uint32_t QvoBuildEdgeMap(QvoEngine& engine, int, int, int) {
  engine.work.segments.count = 0;
  engine.work.segments.segments[0] = {};
  return 0;
}
KESTRO_STANDIN void QvoBinarizeHalfPixel(QvoEngine&, const uint8_t*, uint8_t*, int) {}
KESTRO_STANDIN void QvoUpsampleRegion2x(uint8_t*, const uint8_t*, int, const QvoRect&) {}
KESTRO_STANDIN void QvoUpsampleRegion3to2(uint8_t*, const uint8_t*, int, uint8_t*, const QvoRect&) {}

}  // namespace kestro::qvo
