// The column band: three vertical scan lines through a given column, for symbols whose bars run across the rows.
#include "decoders/qvo/api/services.h"

namespace kestro::qvo {

int QvoScanColumnBand(QvoEngine& engine, int x, int /*y*/) {
  constexpr int kBandSpacing = 10;  // pixels between the three columns
  const int width = engine.image.workWidth, height = engine.image.workHeight;
  int status = 0;
  for (const int column : {x, x - kBandSpacing, x + kBandSpacing}) {
    if (column < 0 || column >= width) continue;
    QvoPoll(engine);
    status = QvoScanLineSegment(engine, column, 0, column, height - 1, 0, nullptr, nullptr, true);
    if (status > 0 || engine.lineScan.budgetExhausted) return status;
  }
  return status;
}

}  // namespace kestro::qvo
