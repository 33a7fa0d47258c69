// The one place where engine I is put together: its sub-engines, its vote table's keeping, then its settings. The OCR
// engine and its set-up come with the decoders' entries.
#include "decoders/integrated/core/locate/grid_scan.h"
#include "decoders/integrated/core/locate/row_scan.h"
#include "decoders/integrated/core/locate/scan_pattern.h"
#include "decoders/integrated/core/locate/texture.h"
#include "decoders/integrated/core/pdf417/vote_table.h"
#include "decoders/integrated/core/session/entries.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/linear/scan/dispatch.h"
#include "decoders/integrated/matrix/aztec/aztec.h"
#include "decoders/integrated/matrix/datamatrix/drivers.h"
#include "decoders/integrated/matrix/hanxin/hanxin.h"
#include "decoders/integrated/matrix/maxicode/maxicode.h"
#include "decoders/integrated/matrix/qr/stages.h"
#include "decoders/integrated/ocr/ocr.h"
#include "decoders/integrated/postal/postal.h"
#include "decoders/integrated/stacked/composite/composite.h"
#include "decoders/integrated/stacked/pdf417/pdf417.h"

namespace kestro {
namespace {

// Stored in global.reserveFrame below, so one call hands the same frame size to all three
// scanners. A scanner that keeps buffers sized by the frame has to be added here too, or it would
// still allocate during a decode.
void ReserveFrame(int32_t width, int32_t height) {
  IntgScanPatternReserve(width, height);
  IntgRowScanReserve(width, height);
  IntgGridScanReserve(width, height);
}

}  // namespace

void IntgEngineInit() {
  IntgGlobalContext& global = IntgGlobal();
  // The whole record is assigned at once: a sub-engine left out of this list falls back to its
  // default value and does not keep an earlier one.
  global.subEngines = {
      .scanPattern = &kIntgScanPatternSubEngine,
      .horizontalScan = &kIntgHorizontalScanSubEngine,
      .texture = &kIntgPeriodicTextureSubEngine,
      .gridScan = &kIntgGridScanSubEngine,
  };
  global.reserveFrame = ReserveFrame;
  // Only function pointers are stored here; no vote is reset or aged until a caller goes through
  // the entry.
  IntgEntries().resetVotes = IntgVoteTableReset;
  IntgEntries().ageVotes = IntgVoteTableAge;
  IntgInstallLinearDecoders();
  IntgEntries().decodePostal = IntgDecodePostal;
  IntgInstallPdf417();
  IntgInstallComposite();
  IntgEntries().decodeQrCode = IntgDecodeQrCode;
  IntgInstallDataMatrix();
  IntgInstallHanXin();
  IntgInstallAztec();
  IntgInstallMaxiCode();
  IntgInstallOcr();
  global.settings.SetEngineDefaults();
  // Set last, when the entries and the default settings are in place, so that the flag does not
  // announce a half-built engine.
  global.initialised = true;
}

}  // namespace kestro
