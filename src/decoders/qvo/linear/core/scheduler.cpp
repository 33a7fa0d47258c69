/*
 * Runs the linear and stacked-row decoders over one scan line at a time and decides which of them
 * may try it. After QvoLinearSetupAll, a line is put in place by QvoInstallScanLine and read by
 * runLinearScanLine, whose stages stop at the first one to give a line result; FinalStage then
 * filters and finishes the result. The stores' settings become enabledMask, while activeMask is
 * what the stages obey. QvoSchedulerTick moves activeMask between the two: a part held through
 * QvoHoldPartialRead narrows it for a while, and a periodic boost widens it for Code 128.
 */
#include "decoders/qvo/linear/core/scheduler.h"

#include <algorithm>

#include "decoders/qvo/imaging/maths.h"
#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/linear/symbologies/codabar_store.h"
#include "decoders/qvo/linear/symbologies/codablock.h"
#include "decoders/qvo/linear/symbologies/codablock_store.h"
#include "decoders/qvo/linear/symbologies/code11_store.h"
#include "decoders/qvo/linear/symbologies/code128_store.h"
#include "decoders/qvo/linear/symbologies/code39_store.h"
#include "decoders/qvo/linear/symbologies/code93_store.h"
#include "decoders/qvo/linear/symbologies/composite.h"
#include "decoders/qvo/linear/symbologies/composite_store.h"
#include "decoders/qvo/linear/symbologies/databar_store.h"
#include "decoders/qvo/linear/symbologies/ean_upc_store.h"
#include "decoders/qvo/linear/symbologies/edge/edge_decoders.h"
#include "decoders/qvo/linear/symbologies/interleaved25_store.h"
#include "decoders/qvo/linear/symbologies/matrix25_store.h"
#include "decoders/qvo/linear/symbologies/msi_store.h"
#include "decoders/qvo/linear/symbologies/pdf417.h"
#include "decoders/qvo/linear/symbologies/pdf417_store.h"
#include "decoders/qvo/linear/symbologies/plain_linear_store.h"
#include "decoders/qvo/linear/symbologies/plessey_store.h"
#include "decoders/qvo/linear/symbologies/straight25_store.h"
#include "decoders/qvo/linear/symbologies/telepen_store.h"
#include "decoders/qvo/linear/symbologies/tlc39.h"
#include "decoders/qvo/linear/symbologies/tlc39_store.h"
#include "decoders/qvo/result/append.h"
#include "decoders/qvo/result/linear_links.h"
#include "decoders/qvo/result/reread.h"
#include "decoders/qvo/result/utilities.h"
#include "decoders/qvo/stacked/micropdf_rows.h"

namespace kestro::qvo {

namespace {

using namespace linear_bit;

// The modules of the candidate loop in bit order. Modules without a reader on this engine yet have none.
struct ModuleEntry {
  uint32_t bit;
  // Answers 0 to leave the candidate to the next module. Any other value ends the search on this
  // line and, with a decoded status, becomes the result's kind.
  QvoModuleDecode decode;
};
// Modules are tried on a candidate in this order, so the first to claim it shuts out those below.
constexpr auto kModuleTable = std::to_array<ModuleEntry>({
    {kCode39, QvoCode39Decode},
    {kEanUpc, QvoEanUpcDecode},
    {kCode128, QvoCode128Decode},
    {kCodabar, QvoCodabarDecode},
    {kInterleaved25, QvoItfDecode},
    {kStraight25, QvoStraight25Decode},
    {kMatrix25, QvoMatrix25Decode},
    {kCode11, QvoCode11Decode},
    {kMsi, QvoMsiDecode},
    {kPlessey, QvoPlesseyDecode},
    {kCode93, QvoCode93Decode},
    {kTelepen, QvoTelepenDecode},
    {kDataBarOmni, QvoDataBarOmniDecode},
    {kDataBarLimited, QvoDataBarLimitedDecode},
    {kDataBarExpanded, QvoDataBarExpandedDecode},
});
static_assert(kModuleTable.size() == 15);

// The boost comes on the 25th counted tick; ticks during a hold are not counted.
constexpr uint16_t kBoostAfterTicks = 24;
constexpr uint32_t kBoostedCode128Minimum = 27;
constexpr int kClaimedCharacters = 5;  // a failure after more characters still makes the line a partial read

bool Imager(const QvoEngine& engine) { return engine.api.readerMode == QvoReaderMode::Imager; }

// One field of a module's store.
uint32_t StoreValue(const QvoEngine& engine, uint8_t group, const GroupField& field) {
  return QvoStoreField(engine, group, field);
}

constexpr uint32_t kHighestSecurity = 2;  // of the stores' security levels 0 to 2

// Security-level skips for lines of a mode other than 1 in imager reader mode.
bool SkippedOnLine(const QvoEngine& engine, uint32_t bit, uint8_t lineMode) {
  if (lineMode == 1 || !Imager(engine)) return false;
  if (bit == kCode39) return StoreValue(engine, code39_store::kGroup, code39_store::kSecurity) == kHighestSecurity;
  if (bit == kCode128) return StoreValue(engine, code128_store::kGroup, code128_store::kSecurity) == kHighestSecurity;
  // Unlike the two above, Interleaved 2 of 5 is skipped from level 1 on.
  if (bit == kInterleaved25)
    return StoreValue(engine, interleaved25_store::kGroup, interleaved25_store::kSecurity) != 0;
  return false;
}

// Sets lineResult to 1 for a decoded symbol and leaves it alone otherwise, so that a line with a
// mere partial read still goes on to the edge decoders.
void ModuleLoop(QvoEngine& engine, QvoSymbolResult& result, uint8_t lineMode, uint32_t& lineResult) {
  QvoLinearContext& linear = QvoLinear(engine);
  QvoLinearScheduler& scheduler = linear.scheduler;
  if ((scheduler.activeMask & linear_bit::kModules) == 0 || !QvoCandidateScanStart(linear.reading)) {
    result.symbology = 0;
    return;
  }
  uint8_t claim = 0;
  // A claim ends the search whatever its status: a module may claim a candidate it failed on when
  // it read enough of a symbol there.
  while (claim == 0 && QvoNextCandidate(linear.reading)) {
    // Each candidate starts afresh, so that the status of an earlier one is not taken for its own.
    linear.lineStatus = QvoLineStatus::TooFew;
    for (const ModuleEntry& module : kModuleTable) {
      if (!(scheduler.activeMask & module.bit) || !module.decode || SkippedOnLine(engine, module.bit, lineMode))
        continue;
      claim = module.decode(engine, result);
      if (claim) break;
    }
  }
  const QvoLineStatus status = linear.lineStatus;
  if (claim && QvoStatusDecoded(status)) {
    result.kind = QvoResultKind(claim);
    lineResult = 1;
    return;
  }
  // The characters were good but the end was not: six characters followed by a bad far quiet zone
  // make a partial read, five do not.
  if ((status == QvoLineStatus::FarQuietZone || status == QvoLineStatus::CharactersFailed) &&
      linear.reading.reader.charactersRead > kClaimedCharacters) {
    result.partialCount = linear.reading.reader.charactersRead;
    result.kind = QvoResultKind::CharactersOnly;
  }
}

// The edge-based decoders of blurred lines, on the peak widths of the line's symbol span.
uint32_t EdgeDecoders(QvoEngine& engine, QvoSymbolResult& result) {
  if (!QvoLinearOptionActive(engine)) return 0;
  QvoScanPass& pass = engine.scanPass;
  const bool spanSearch = engine.api.readerMode == QvoReaderMode::SpanSearch;
  if (spanSearch)
    pass.result = QvoFindSymbolSpan(engine) ? uint8_t(pass.result | scan_pass_result::kSpanFound)
                                            : uint8_t(pass.result & ~scan_pass_result::kSpanFound);
  if (!(pass.result & scan_pass_result::kSpanFound)) return 0;
  const uint32_t first = pass.spanFirstElement, last = pass.spanLastElement;
  if (!QvoPeakWidths(engine, first, last)) return 0;
  const uint32_t active = QvoLinear(engine).scheduler.activeMask;
  QvoLinear(engine).reading.reader.mode = 0;  // the edge decoders keep their data in printed order or say so
  uint8_t answer = 0;
  if ((active & kCode39) && StoreValue(engine, code39_store::kGroup, code39_store::kEdgeDecoder))
    answer = QvoCode39EdgeDecode(engine, result);
  if (!answer && (active & kEanUpc) && StoreValue(engine, ean_upc_store::kGroup, ean_upc_store::kEdgeDecoder))
    answer = QvoEanUpcEdgeDecode(engine, result);
  if (!answer && (active & kCode128) && StoreValue(engine, code128_store::kGroup, code128_store::kEdgeDecoder)) {
    // The wider range is for Code 128 alone and is undone whether or not it decoded, which leaves
    // the peak widths as they were.
    const int extension = QvoExtendPeakWidths(engine, first, last);
    answer = QvoCode128EdgeDecode(engine, result);
    QvoUndoPeakExtension(engine, extension);
  }
  if (!answer) return 0;
  auto& start = result.geometry.corners[0].x;
  auto& end = result.geometry.corners[1].x;
  if (spanSearch) {
    // An element begins where the one before it ends, so both positions are the beginnings of
    // elements first and last; element 0 begins at 0.
    start = first > 0 ? QvoElementEndPosition(engine, first - 1) : 0;
    end = last > 0 ? QvoElementEndPosition(engine, last - 1) : 0;
  } else {
    start = pass.spanStart;
    end = pass.spanEnd;
  }
  result.kind = QvoResultKind(answer);
  return answer;
}

// The PDF417 rows first; MicroPDF417 when they leave the line.
uint32_t StackedRows(QvoEngine& engine, QvoSymbolResult& result) {
  const uint32_t active = QvoLinear(engine).scheduler.activeMask;
  uint32_t claim = 0;
  if (active & kPdf417Rows) claim = QvoPdf417LineDecode(engine, result);
  if (claim == 0 && (active & kMicroPdfRows)) claim = QvoMicroPdfLineDecode(engine, result);
  return claim & 0xFF;
}

// Runs for every line, decoded or not. The order counts: results that may not be reported are
// dropped first, then the positions are brought to scale and direction, and last the run of
// symbologies is updated from what is left.
void FinalStage(QvoEngine& engine, QvoSymbolResult& result, uint32_t lineResult) {
  QvoLinearContext& linear = QvoLinear(engine);
  QvoLinearScheduler& scheduler = linear.scheduler;
  // Keeps the symbology as first set; QvoReencodeResult chooses the Code 128 path by it even if
  // the reported number has changed.
  if (result.firstSymbology == 0) result.firstSymbology = result.symbology;
  if (result.kind != QvoResultKind::None && result.dataForm != QvoDataForm::Command) {
    if (result.symbology == qvo_id::kCode39) {
      // Code 39 may have run just because TLC39 or Codablock A needs it, and then a plain result
      // must not get out. The Codablock call follows the drop, so the drop cannot undo what that
      // call puts into the result. Code 128 below works the same way.
      if (!StoreValue(engine, code39_store::kGroup, code39_store::kEnabled) &&
          result.kindCode != kind_code::kCode39SingleConfirmation)
        result.kind = QvoResultKind::None;
      if (StoreValue(engine, codablock_store::kGroup, codablock_store::kCodablockA)) QvoCodablockARow(engine, result);
    } else if (result.symbology == qvo_id::kCode128) {
      if (!QvoCode128SettingsOf(engine).enabled) result.kind = QvoResultKind::None;
      if (StoreValue(engine, codablock_store::kGroup, codablock_store::kCodablockF)) QvoCodablockFRow(engine, result);
    }
  }
  QvoScanPass& pass = engine.scanPass;
  const bool rescaled = pass.flags & scan_pass_flag::kRescaled;
  // Written on both paths, so the flag speaks for this line and not for an earlier one.
  if (result.kind == QvoResultKind::Decoded && rescaled)
    pass.result |= scan_pass_result::kRescaledDecode;
  else
    pass.result &= uint8_t(~scan_pass_result::kRescaledDecode);
  const uint32_t scale = pass.Scale();
  auto& start = result.geometry.corners[0].x;
  auto& end = result.geometry.corners[1].x;
  // Positions measured on a rescaled line go back to the original scale: at scale 4, position 800
  // becomes 200.
  if (rescaled && scale > 1) {
    start = ImgDivRound16(start, scale);
    end = ImgDivRound16(end, scale);
  }
  // Puts the ends in the order of the data. A partial read keeps the order of the line.
  if (result.kind == QvoResultKind::Decoded && linear.reading.reader.BackwardData()) std::swap(start, end);
  if (result.kind == QvoResultKind::None) {
    result.symbology = 0;
  } else {
    // Counts the stacked rows taken in a row for one symbology. A change of symbology restarts the
    // count at 0 or 1, and it stays at 255 instead of wrapping to 0.
    const uint8_t rowFlag = result.flags & result_flag::kStackedRowTaken ? 1 : 0;
    if (result.symbology != scheduler.lastSymbology) {
      scheduler.lastSymbology = result.symbology;
      scheduler.runCount = rowFlag;
    } else if (scheduler.runCount != 255) {
      scheduler.runCount = uint8_t(scheduler.runCount + rowFlag);
    }
  }
  (void)lineResult;
}

}  // namespace

// Answers 0 when no stage gave a line result; the result may still hold a partial read then. Each
// stage runs only if the pass asks for it and the stages before it left lineResult at 0.
uint32_t runLinearScanLine(QvoEngine& engine, QvoSymbolResult& result, uint8_t lineMode) {
  if (!Imager(engine)) QvoSchedulerTick(engine);
  uint32_t lineResult = 0;
  const uint8_t flags = engine.scanPass.flags;
  if (flags & scan_pass_flag::kStackedRows) lineResult = StackedRows(engine, result);
  if (lineResult == 0 && (flags & scan_pass_flag::kModuleLoop)) ModuleLoop(engine, result, lineMode, lineResult);
  if (lineResult == 0 && (flags & scan_pass_flag::kEdgeDecoders)) lineResult = EdgeDecoders(engine, result);
  FinalStage(engine, result, lineResult);
  // A part held while this line was read takes effect here, before the next line. Imager mode
  // ignores holds and does not tick.
  if (!Imager(engine)) QvoSchedulerTick(engine);
  return lineResult;
}

// Must come before runLinearScanLine for each new line. The widths and both auxiliary arrays are
// borrowed, not copied, so the caller has to keep them until the line is done.
void QvoInstallScanLine(QvoEngine& engine, const QvoElementLine& line, QvoSymbolResult& result) {
  QvoLinearContext& linear = QvoLinear(engine);
  QvoLineElements& elements = linear.reading.line;
  // The count is stored in 16 bits, so a longer line is cut to 65535 elements, and the auxiliary
  // spans take the same length.
  elements.widths = line.widths.first(std::min<size_t>(line.widths.size(), 0xFFFF));
  const size_t n = elements.widths.size();
  elements.extremeOffsets =
      line.auxiliary1 ? std::span<const uint16_t>(line.auxiliary1, n) : std::span<const uint16_t>{};
  elements.extremeLevels =
      line.auxiliary2 ? std::span<const uint16_t>(line.auxiliary2, n) : std::span<const uint16_t>{};
  elements.firstColour = line.firstColour ? 1 : 0;
  QvoScanLine& scanLine = engine.scanLine;
  scanLine.widths = elements.widths.data();
  scanLine.extremeOffsets = line.auxiliary1;
  scanLine.extremeLevels = line.auxiliary2;
  scanLine.count = uint16_t(n);
  scanLine.firstColour = elements.firstColour;
  linear.reading.scan.current = int(n);
  // Starts a new reader, because a character count left from the last line could make this one
  // look like a partial read.
  linear.reading.reader = QvoElementReader{};
  result.Clear();
  QvoLinearLineReset(engine);
}

void QvoLinearLineReset(QvoEngine& engine) {
  QvoCode39Reset(engine);
  QvoCode128Reset(engine);
  QvoEanUpcReset(engine);
  QvoCodabarReset(engine);
  QvoCode93Reset(engine);
  QvoDataBarLineReset(engine);
}

// Writes enabledMask but not activeMask: a new setting reaches the stages through QvoSetLinearMask
// or a later tick.
void buildLinearEnableMask(QvoEngine& engine) {
  QvoLinearScheduler& scheduler = QvoLinear(engine).scheduler;
  const auto on = [&engine](uint8_t group, const GroupField& field) {
    return QvoStoreField(engine, group, field) != 0;
  };
  // Reads one field position for whichever group is passed, so it fits just the stores that keep
  // their enable setting where plain_linear_store does. The others are asked for their own fields
  // below.
  const auto enabled = [&on](uint8_t group) { return on(group, plain_linear_store::kEnabled); };
  // A symbology runs when it is enabled, or when a composite, Codablock or TLC39 reading needs it for its parts.
  namespace cc = composite_store;
  const bool ccAB = on(cc::kGroup, cc::kMicroPdfComponents), ccC = on(cc::kGroup, cc::kPdf417Components);
  // With linearAtOnce set, the composite settings no longer switch on the row readers by
  // themselves, though they still switch on the linear modules.
  const bool linearAtOnce = on(cc::kGroup, cc::kLinearAtOnce), upcEanLinked = on(cc::kGroup, cc::kUpcEanLinkage);
  const bool tlc39 = on(tlc39_store::kGroup, tlc39_store::kEnabled);
  const bool codablockA = on(codablock_store::kGroup, codablock_store::kCodablockA);
  const bool codablockF = on(codablock_store::kGroup, codablock_store::kCodablockF);
  const auto eanUpc = [&on](const GroupField& field) { return on(ean_upc_store::kGroup, field); };
  const auto code128 = [&on](const GroupField& field) { return on(code128_store::kGroup, field); };
  const auto dataBar = [&on](const GroupField& field) { return on(databar_store::kGroup, field); };
  const auto pdf417 = [&on](const GroupField& field) { return on(pdf417_store::kGroup, field); };
  uint32_t mask = 0;
  // Adds a bit and never removes one. With TLC39 on and Code 39 off, the Code 39 bit is still set,
  // and FinalStage drops the plain Code 39 results.
  const auto set = [&mask](uint32_t bit, bool run) { mask |= run ? bit : 0; };
  set(kCode39, enabled(code39_store::kGroup) || tlc39 || codablockA);
  set(kEanUpc, eanUpc(ean_upc_store::kEan13) || eanUpc(ean_upc_store::kEan8) || eanUpc(ean_upc_store::kUpcA) ||
                   eanUpc(ean_upc_store::kUpcE) || (ccAB && upcEanLinked));
  set(kCode128, code128(code128_store::kEnabled) || code128(code128_store::kIsbtJoining) ||
                    code128(code128_store::kGs1Enabled) || ccAB || ccC || codablockF);
  set(kCodabar, enabled(codabar_store::kGroup));
  set(kInterleaved25, enabled(interleaved25_store::kGroup));
  set(kStraight25, enabled(straight25_store::kGroup));
  set(kMatrix25, enabled(matrix25_store::kGroup));
  set(kCode11, enabled(code11_store::kGroup));
  set(kMsi, enabled(msi_store::kGroup));
  set(kPlessey, enabled(plessey_store::kGroup));
  set(kCode93, enabled(code93_store::kGroup));
  set(kTelepen, enabled(telepen_store::kGroup));
  set(kDataBarOmni, dataBar(databar_store::kOmniEnabled) || ccAB);
  set(kDataBarLimited, dataBar(databar_store::kLimitedEnabled) || ccAB);
  set(kDataBarExpanded, dataBar(databar_store::kExpandedEnabled) || ccAB);
  set(kPdf417Rows, pdf417(pdf417_store::kEnabled) || (ccC && !linearAtOnce));
  set(kMicroPdfRows, pdf417(pdf417_store::kMicroEnabled) || (ccAB && !linearAtOnce) ||
                         (tlc39 && !on(tlc39_store::kGroup, tlc39_store::kLinearAlone)));
  scheduler.enabledMask = mask;
  // Forgets the callback without calling it, so parts held at this moment are not discarded here.
  scheduler.discard = nullptr;
}

// kAll and kBoost are commands rather than sets of modules; any other value is taken as it stands,
// even with modules that are not enabled. Outside imager mode the next tick with no hold running
// puts enabledMask back.
void QvoSetLinearMask(QvoEngine& engine, uint32_t mask) {
  QvoLinearScheduler& scheduler = QvoLinear(engine).scheduler;
  if (mask == kAll) {
    scheduler.activeMask = scheduler.enabledMask;
    QvoCode128RestoreMinElements(engine, false);
  } else if (mask == kBoost) {
    // Code 128 and the PDF417 rows join in even when they are off; FinalStage still drops a plain
    // Code 128 result whose setting is off.
    scheduler.activeMask = scheduler.enabledMask | kPdf417Rows | kCode128;
    QvoCode128RestoreMinElements(engine, true);
  } else {
    scheduler.activeMask = mask;
  }
}

uint32_t QvoLinearEnabledMask(const QvoEngine& engine) {
  // Before the linear context exists nothing counts as enabled, which also makes
  // QvoLinearOptionActive answer false.
  return engine.linear ? engine.linear->scheduler.enabledMask : 0;
}

// True when at least one symbology is enabled together with its edge decoder. It looks at
// enabledMask, so a hold does not change the answer; EdgeDecoders checks activeMask itself.
bool QvoLinearOptionActive(const QvoEngine& engine) {
  const uint32_t enabled = QvoLinearEnabledMask(engine);
  return (StoreValue(engine, code39_store::kGroup, code39_store::kEdgeDecoder) && (enabled & kCode39)) ||
         (StoreValue(engine, ean_upc_store::kGroup, ean_upc_store::kEdgeDecoder) && (enabled & kEanUpc)) ||
         (StoreValue(engine, code128_store::kGroup, code128_store::kEdgeDecoder) && (enabled & kCode128));
}

void QvoLinearSetupAll(QvoEngine& engine) {
  QvoLinearContext& linear = QvoLinear(engine);
  QvoCandidateScanDefaults(linear.reading.scan);
  QvoLinearLineReset(engine);
  // Must precede the mask calls, since it wipes both masks. The enabled mask is then built before
  // kAll copies it to the active one.
  linear.scheduler = QvoLinearScheduler{};
  buildLinearEnableMask(engine);
  QvoSetLinearMask(engine, kAll);
  QvoCode39Setup(engine);
  QvoCode128Setup(engine);
  QvoIsbtSetup(engine);
  QvoEanUpcSetup(engine);
  QvoCodabarSetup(engine);
  QvoMatrix25Setup(engine);
  QvoItfSetup(engine);
  QvoCode93Setup(engine);
  QvoCode11Setup(engine);
  QvoMsiSetup(engine);
  QvoTelepenSetup(engine);
  QvoPlesseySetup(engine);
  QvoStraight25Setup(engine);
  QvoDataBarSetup(engine);
  QvoPdf417ModuleSetup(engine);
  QvoCompositeSetup(engine);
  QvoHeldPartClear(engine);
  QvoAppendReset(engine);
  QvoTlc39Setup(engine);
}

void QvoLinearRestart(QvoEngine& engine) {
  QvoLinearSetupAll(engine);
  buildLinearEnableMask(engine);
  QvoSetLinearMask(engine, kAll);
}

// The status the last line's module left: a symbol decoded after a retry or with a short far quiet zone (13) asks
// the reread confirmation for one read more.
uint8_t QvoLinearStatusWord(const QvoEngine& engine) { return engine.linear ? uint8_t(engine.linear->lineStatus) : 0; }

// Notes that part of a symbol was read, so that the next tick narrows the search to the modules in
// `bits` for narrowMs. Bits from several calls before that tick add up, while the time and the
// reread value are those of the last call.
void QvoHoldPartialRead(QvoEngine& engine, uint32_t bits, uint16_t narrowMs, uint32_t rereadValue,
                        QvoDiscardCallback discard, uint16_t discardMs) {
  if (Imager(engine)) return;
  QvoLinearScheduler& scheduler = QvoLinear(engine).scheduler;
  scheduler.rereadReference = rereadValue;
  scheduler.pendingMask |= bits;
  scheduler.narrowingMs = narrowMs;
  // One holder is tracked at a time: a different callback first makes the previous holder drop its
  // parts. The same callback again leaves its discard time unchanged.
  if (discard != scheduler.discard) {
    if (scheduler.discard) scheduler.discard(engine);
    scheduler.discard = discard;
    scheduler.discardMs = discardMs;
  }
}

// Handles one of three states per call: a newly noted hold starts, a running hold is checked
// against its times, or, with no hold, the tick is counted toward the boost.
void QvoSchedulerTick(QvoEngine& engine) {
  QvoLinearContext& linear = QvoLinear(engine);
  QvoLinearScheduler& scheduler = linear.scheduler;
  if (scheduler.pendingMask != 0) {
    scheduler.activeMask = scheduler.pendingMask;
    scheduler.pendingMask = 0;
    // Zero means that no hold is running, so the low bit is set to keep the stamp nonzero.
    scheduler.holdStamp = QvoElapsedMs() | 1;
    return;
  }
  if (scheduler.holdStamp != 0) {
    const uint32_t t = QvoElapsedMsSince(scheduler.holdStamp);
    // The mask and the held parts run on separate times. With narrowingMs 200 and discardMs 500,
    // all enabled modules are back on the first tick past 200 ms, and the parts are discarded on
    // the first tick past 500 ms.
    if (scheduler.narrowingMs == 0) {
      scheduler.activeMask = scheduler.enabledMask;
    } else if (t > scheduler.narrowingMs) {
      scheduler.narrowingMs = 0;
      scheduler.activeMask = scheduler.enabledMask;
      // The reread reference goes back to reread suppression, which keeps it with the result assembly.
      scheduler.rereadReference = 0;
    }
    // Without a discard time the hold ends together with the narrowing, and the callback is
    // dropped without being called.
    const bool ends = scheduler.discardMs != 0 ? t > scheduler.discardMs : scheduler.narrowingMs == 0;
    if (ends) {
      if (scheduler.discardMs != 0 && scheduler.discard) scheduler.discard(engine);
      scheduler.narrowingMs = 0;
      scheduler.holdStamp = 0;
      scheduler.discard = nullptr;
      scheduler.discardMs = 0;
    }
    return;
  }
  ++scheduler.ticks;
  scheduler.activeMask = scheduler.enabledMask;
  const uint8_t flags = engine.scanPass.flags;
  // A rescaled pass without the Code 128 flag puts the boost off but does not cancel it: the ticks
  // keep counting, and the first tick that allows it gets the boost.
  const bool rescaledOnly = (flags & scan_pass_flag::kRescaled) && !(flags & scan_pass_flag::kCode128Boost);
  if (scheduler.ticks > kBoostAfterTicks && !rescaledOnly) {
    scheduler.ticks = 0;
    // Lets Code 128 run for this turn even when it is not enabled. The next tick without a hold
    // sets the mask back to enabledMask.
    scheduler.activeMask |= kCode128;
    QvoCode128RestoreMinElements(engine, true);
    QvoLowerMinElements(linear.reading.scan, kBoostedCode128Minimum);
  } else {
    QvoCode128RestoreMinElements(engine, false);
  }
}

// Reading clears the status, so a run is reported once. A buffer of less than two bytes gets 0 and
// leaves the status in place for a later call.
uint32_t QvoTakeDecodeStatus(QvoEngine& engine, std::span<uint8_t> out) {
  if (out.size() < 2) return 0;
  QvoLinearScheduler& scheduler = QvoLinear(engine).scheduler;
  out[0] = scheduler.lastSymbology;
  out[1] = scheduler.runCount;
  scheduler.lastSymbology = scheduler.runCount = 0;
  return 2;
}

void QvoSetDecodeStatus(QvoEngine& engine, uint8_t a, uint8_t b) {
  QvoLinearScheduler& scheduler = QvoLinear(engine).scheduler;
  scheduler.lastSymbology = a;
  scheduler.runCount = b;
}

// Drops what was gathered over several lines, whereas QvoLinearLineReset prepares the modules for
// a single new line. The masks and a running hold are not touched by the code here.
void QvoResetPartialReads(QvoEngine& engine) {
  QvoDataBarOmniReset(engine);
  QvoDataBarExpandedReset(engine);
  QvoCompositeDiscard(engine);
  QvoRereadReset(engine);
  QvoPdf417ResetRows(engine);
  QvoMicroPdfResetRows(engine);
  QvoStackedCode39Discard(engine);
  QvoHeldPartReset(engine);
  QvoRowOwnerClear(engine);
  QvoLinkedIdClear(engine);
  QvoTlc39Discard(engine);
  QvoSetDecodeStatus(engine, 0, 0);
}

}  // namespace kestro::qvo
