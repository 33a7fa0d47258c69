/*
 * Decodes one image in passes that go from cheap to costly: the line through the aim point, more
 * lines around it, then the block analysis with its scans and the dispatch of regions. The stages
 * share a QvoDispatchState, whose decision starts Open and becomes Decoded or Stop; a stage
 * normally runs while it is still Open. QvoDecodeLoop prepares the counters and the output buffer,
 * then repeats RunPass while linked parts or further codes call for another pass. QvoDecodeImage
 * wraps the loop: it empties the caller's block first and builds the result record and the capture
 * events afterwards. Most results travel through the engine, so BeginPass has to reset its
 * per-pass state before any scan.
 */
#include "decoders/qvo/api/decode_loop.h"

#include <algorithm>
#include <numeric>

#include "decoders/qvo/api/group_stores.h"
#include "decoders/qvo/api/interface.h"
#include "decoders/qvo/capture/capture_region.h"
#include "decoders/qvo/linear/search/locator.h"
#include "decoders/qvo/protocol/events.h"
#include "decoders/qvo/result/multi_code.h"
#include "decoders/qvo/result/symbology_ids.h"

namespace kestro::qvo {

namespace {

constexpr int kBlockWidth = 32, kBlockHeight = 24;
constexpr int kLargeBlockWidth = 48, kLargeBlockHeight = 36;
// An image is small below this many block heights: the block-guided scans then give way to the aim rows.
constexpr int kSmallImageBlocks = 4;
constexpr int kImageCycle = 30;  // every 30th image drops the stacked-code row collections
constexpr int kFiveCycle = 5;
constexpr uint32_t kThresholdPhases = 16;
// 7 and 16 share no factor, so the phase runs through all 16 values before it repeats: 0, 7, 14,
// 5, 12 and so on.
constexpr uint32_t kThresholdPhaseStep = 7;
// After this many segments in one image the loop no longer analyses the image unless the block scans are asked for.
constexpr int kSegmentsBeforeStop = 250;
constexpr int kToleranceDivisor = 400;  // the reread tolerance is per cent of the half perimeter, times 2

// The linear masks of the aim line: every enabled module, with the Code 128 and PDF417 modules forced on.
constexpr uint32_t kMaskAimLine = 0x80000000u;
constexpr uint32_t kMaskAll = 0xFFFFFFFFu;

// Analysis modes of the block grid.
constexpr int kAnalyseDefault = 0;
constexpr int kAnalyseNearAim = 1;
constexpr int kAnalyseSeveral = 2;
constexpr int kAnalyseAlternate = 3;

// The aim rows: their spacing and reach by aim-scan mode.
constexpr int kDenseRowStep = 3;
constexpr int kSparseRowStep = 6;
constexpr int kDenseRowReach = 24;

// Capture events.
constexpr uint16_t kEventSignatureSize = 0x50C4;
constexpr uint16_t kEventSignatureSizeB = 0x50C0;
constexpr uint16_t kEventSignatureStatus = 0x50C1;
constexpr uint16_t kEventImageSize = 0x50C5;
constexpr uint16_t kEventImageSizeB = 0x50C2;
constexpr uint16_t kEventImageStatus = 0x50C3;

// The models that count as the "model flag" of a request.
bool ModelFlag(uint32_t model) { return model == engine_model::kLargeBlock || model == engine_model::kFlagged; }

// Clamps before narrowing, since a plain cast would wrap: -3 becomes 0, not 65533.
QvoResultPoint ToResultPoint(QvoPoint p) {
  return {uint16_t(std::clamp(p.x, 0, 0xFFFF)), uint16_t(std::clamp(p.y, 0, 0xFFFF))};
}

// The scan segment of the last decoded line becomes the result's first two geometry points.
void TakeScanSegment(QvoEngine& engine) {
  engine.result.geometry.corners[0] = ToResultPoint(engine.elements.decodedStart);
  engine.result.geometry.corners[1] = ToResultPoint(engine.elements.decodedEnd);
}

// While extendedSearch is set, the scans around the aim point and along the active blocks are
// skipped; clearing it lets them run again.
void ReleaseAimHold(QvoEngine& engine) {
  engine.lineMethod.countdown = 0;
  engine.lineMethod.extendedSearch = 0;
}

// The outcome of a scan: a positive status decoded a symbol; otherwise a held linked part may complete.
void ConcludeScan(QvoDispatchState& state, int& lineStatus, bool setGeometry, bool releaseHold) {
  QvoEngine& engine = state.engine;
  if (lineStatus < 1) {
    // Zero and negative statuses both come here. The decision stays as it was unless the search
    // finds the missing part of a held linked symbol.
    if (QvoHeldPartPresent(engine)) {
      bool found = false;
      QvoSeekLinkedPart(engine, lineStatus, found);
      if (found) state.decision = QvoPassDecision::Decoded;
    }
    return;
  }
  QvoLocateLinkedRegion(engine);
  state.decision = QvoPassDecision::Decoded;
  // The aim line releases the hold but leaves the geometry alone; the scans around the aim point
  // do the opposite.
  if (releaseHold) ReleaseAimHold(engine);
  if (setGeometry) TakeScanSegment(engine);
}

// Points the full and the working image at the request's pixels without copying and undoes scale,
// crop and polarity, so a pass doesn't inherit them from the one before. The loop buffers must
// exist by now.
void StartPassImages(QvoEngine& engine, const QvoDecodeRequest& request) {
  QvoImageContext& image = engine.image;
  image.fullPixels = request.pixels;
  image.fullWidth = request.width;
  image.fullHeight = request.height;
  image.workPixels = request.pixels;
  image.workWidth = request.width;
  image.workHeight = request.height;
  image.scaleMode = QvoScaleMode::Copy;
  image.scaleFactor = 1;
  image.cropOffset = {};
  image.polarity = 0;
  engine.work.binary = engine.loopBuffers->binary.data();
  image.SetBinaryFrame(engine.work.binary);
}

void WriteCaptureEvents(QvoEngine& engine) {
  QvoEventBuffer& events = engine.protocol.events;
  // Two zero bytes, the rule, then width and height with the high byte first: 640 by 480 ends in
  // 2, 128, 1, 224.
  const auto sizeBytes = [](const QvoCaptureStatus& status) {
    return std::array<uint8_t, 7>{0,
                                  0,
                                  status.ruleIndex,
                                  uint8_t(status.width >> 8),
                                  uint8_t(status.width),
                                  uint8_t(status.height >> 8),
                                  uint8_t(status.height)};
  };
  if (const QvoCaptureStatus& s = engine.signatureCapture; s.state != QvoCaptureStatus::State::None) {
    const auto size = sizeBytes(s);
    // The two control bits are independent, so the same size may go out under both tags.
    if (s.controlBit0) QvoEventTagTo(events, kEventSignatureSize, size);
    if (s.controlBit1) QvoEventTagTo(events, kEventSignatureSizeB, size);
    if (s.statusPending) {
      // Placement, mapping and size failures carry no detail: their report leaves its byte out.
      const bool shortForm = s.statusClass == capture_class::kPlacement || s.statusClass == capture_class::kMapping ||
                             s.statusClass == capture_class::kTooSmall;
      const std::array<uint8_t, 3> detail{s.ruleIndex, s.statusClass, s.statusDetail};
      QvoEventTagTo(events, kEventSignatureStatus, std::span<const uint8_t>(detail).first(shortForm ? 2 : 3));
    }
  }
  if (const QvoCaptureStatus& s = engine.imageCapture; s.state != QvoCaptureStatus::State::None) {
    const auto size = sizeBytes(s);
    if (s.controlBit0) QvoEventTagTo(events, kEventImageSize, size);
    if (s.controlBit1) QvoEventTagTo(events, kEventImageSizeB, size);
    if (s.state == QvoCaptureStatus::State::Failed) {
      const std::array<uint8_t, 3> detail{s.ruleIndex, s.statusClass, s.statusDetail};
      // The class is the locator's reason; not held still and the countdown report their count with it.
      const auto reason = QvoLocatorStatus(s.statusClass);
      if (reason == QvoLocatorStatus::NotSteady || reason == QvoLocatorStatus::CountdownRunning)
        QvoEventTagTo(events, kEventImageStatus, detail);
      // These reasons are sent without the detail byte. A reason in neither group writes no status
      // event.
      if (reason == QvoLocatorStatus::Unusable || reason == QvoLocatorStatus::TooSmall ||
          reason == QvoLocatorStatus::NotRectangular)
        QvoEventTagTo(events, kEventImageStatus, std::span<const uint8_t>(detail).first(2));
    }
  }
}

int LocateInImage(QvoDispatchState& state) {
  QvoLocatorCall call = QvoLocatorSettings(state.engine);
  call.readiness = state.request.readiness;
  call.locatorOption = state.request.locatorOption;
  call.fromDecodeLoop = true;
  call.variant = false;
  return QvoLocateLinearInImage(state.engine, state.request.Image(), call);
}

// The order of the tests is the priority: the alternate analysis wins over the aim, and the aim
// wins over a search for several regions.
int AnalysisMode(const QvoDispatchState& state) {
  const QvoEngine& engine = state.engine;
  if (state.alternate) return kAnalyseAlternate;
  if (RereadAimSelection(engine.protocol) != 0 || state.request.modelFlag) return kAnalyseNearAim;
  if (QvoImageRegionsEnabled(engine) || QvoMultiEnabled(engine) || state.control.aimScanMode == aim_scan::kActiveBlocks)
    return kAnalyseSeveral;
  return state.control.severalRegions ? kAnalyseSeveral : kAnalyseDefault;
}

// The linear scans around the aim point, by the aim-scan settings and the class mask.
void ScanAroundAim(QvoDispatchState& state) {
  QvoEngine& engine = state.engine;
  const QvoDecodeControl& c = state.control;
  const QvoPoint aim = state.request.aim;
  std::span<uint8_t> regionBuffer(engine.loopBuffers->region);
  int lineStatus = 0;
  engine.lineScan.lineMode = 1;
  if (state.request.classMask & decode_class::kAimLines) {
    // The branch below relies on the numeric order of the aim-scan modes: those under
    // kActiveBlocks scan rows, apart from kAroundAim when it is tested first. On an image that
    // isn't small, kActiveBlocks scans nothing here, because its lines follow the block analysis.
    const bool rowModes = c.aimScanMode != aim_scan::kAboveAndBelow && c.aimScanMode != aim_scan::kAroundAim;
    if (!c.scanAroundPoint || rowModes) {
      if (c.aimScanMode == aim_scan::kAroundAim) {
        lineStatus = QvoScanAroundAimPoint(engine, aim.x, aim.y, regionBuffer);
      } else if (c.aimScanMode < aim_scan::kActiveBlocks ||
                 (c.aimScanMode == aim_scan::kActiveBlocks && state.smallImage)) {
        if (c.fullSearch) engine.lineScan.lineMode = 0;
        lineStatus = QvoScanAimRows(state, engine.image.Working());
      }
    } else {
      lineStatus = QvoScanAroundPoint(engine, aim.x, aim.y, c.aimScanMode == aim_scan::kAboveAndBelow, regionBuffer);
    }
  }
  // The column band needs a status of exactly 0, so it is skipped after a decode and after a
  // negative status. With a mask that leaves out the aim lines the status is still 0 and the band
  // is scanned directly.
  if ((state.request.classMask & decode_class::kColumnBand) && lineStatus == 0 && c.fullSearch) {
    engine.lineScan.lineMode = 0;
    lineStatus = QvoScanColumnBand(engine, aim.x, aim.y);
  }
  ConcludeScan(state, lineStatus, true, false);
}

// The start of a pass: the per-pass state of the lines, the images and the modules.
void BeginPass(QvoDispatchState& state) {
  QvoEngine& engine = state.engine;
  const QvoDecodeRequest& request = state.request;
  state.decision = QvoPassDecision::Open;
  state.gridBuilt = false;

  // Cleared before rereadBefore is taken further down, so the snapshot doesn't carry the flag over
  // from the last pass.
  engine.reread.live.lineFlags &= uint8_t(~reread_line::kAfterLine);
  // The hold ends one pass after the countdown reaches zero: a countdown of 2 goes to 1, then to
  // 0, and the third pass clears extendedSearch.
  if (engine.lineMethod.countdown > 0) {
    --engine.lineMethod.countdown;
  } else {
    engine.lineMethod.extendedSearch = 0;
  }

  engine.output.Reset();
  QvoResetLineScanState(engine, request.newSession);
  QvoResetLineTracking(engine);
  // This sets the image counter to zero, so the stacked-code collections at the end of BeginPass
  // are dropped as well.
  if (engine.lineScan.passValue != 0) QvoResetSessionTracking(engine, state.control);
  engine.lineMethod.edgeMethodCounter = -1;
  // The reread state from before the scans; QvoRereadAfterDecode and QvoMultiCollect are given it
  // once the pass has changed the live one.
  state.rereadBefore = engine.reread.live;

  state.linearEnabled = QvoLinearEnabledMask(engine) != 0 || QvoPostalEnabled(engine);
  state.matrixEnabled = QvoAny2dEnabled(engine.protocol);

  StartPassImages(engine, request);
  engine.lineScan.stackedCode = 0;
  engine.lineScan.budgetExhausted = 0;
  QvoPdf417PassStart(engine);
  QvoClearImageGeometry(engine);
  QvoLocatorReset(engine);
  QvoHeldPartClear(engine);
  // Reached on every 30th image of the cycle and after a session reset. Otherwise the rows
  // collected so far carry over to the next image.
  if (engine.counters.image == 0) {
    QvoMicroPdfReset(engine);
    QvoPdf417Reset(engine);
    QvoStackedCode39Discard(engine);
  }
}

// The line through the aim point: its status.
int ScanAimLine(QvoDispatchState& state) {
  QvoEngine& engine = state.engine;
  const QvoDecodeRequest& request = state.request;
  // Counting starts here, so the limit in EndsAfterAimScans covers the aim line and the scans that
  // follow it.
  engine.lineScan.segmentCount = 0;
  QvoSetLinearMask(engine, kMaskAimLine);
  engine.lineScan.lineMode = state.control.fullSearch ? 0 : 1;
  const int lineStatus =
      QvoScanLineSegment(engine, 0, request.aim.y, request.width - 1, request.aim.y, 0, nullptr, nullptr, false);
  // A negative status leaves the aim-line mask in force.
  if (lineStatus >= 0) QvoSetLinearMask(engine, kMaskAll);
  return lineStatus;
}

// A class mask that asks for the linear scans around the aim point alone.
bool LinearOnlyMask(uint8_t mask) {
  // The column band on its own is not included; EndsAfterAimScans tests for it separately.
  return mask == decode_class::kAimLines || mask == (decode_class::kAimLines | decode_class::kColumnBand);
}

// Whether the pass ends after the linear work around the aim point.
bool EndsAfterAimScans(const QvoDispatchState& state) {
  const QvoDecodeControl& c = state.control;
  const uint8_t mask = state.request.classMask;
  // The band alone ends the pass whatever the other settings say.
  if (mask == decode_class::kColumnBand) return true;
  // Reduced search, more than 250 segments or a mask for linear scans ends the pass, unless the
  // active blocks are to be scanned: those need the grid, so the analysis must still run. A small
  // image has no such exception, as its rows were scanned instead.
  return (!c.fullSearch || state.engine.lineScan.segmentCount > kSegmentsBeforeStop || LinearOnlyMask(mask)) &&
         (c.aimScanMode != aim_scan::kActiveBlocks || state.smallImage);
}

// The image analysis, and the scans along its active blocks.
void AnalyseAndScanBlocks(QvoDispatchState& state) {
  QvoEngine& engine = state.engine;
  const QvoDecodeRequest& request = state.request;
  const QvoDecodeControl& c = state.control;
  // Without a grid the pass stops, and RunPass then skips the region dispatch too, since both of
  // its conditions fail.
  state.gridBuilt = QvoAnalyseImage(engine, request, request.aim, AnalysisMode(state), state.grid) != 0;
  if (!state.gridBuilt) {
    state.decision = QvoPassDecision::Stop;
    return;
  }
  if (c.aimScanMode == aim_scan::kActiveBlocks && !state.smallImage && state.linearEnabled &&
      engine.lineMethod.extendedSearch == 0) {
    engine.lineScan.lineMode = 0;
    // A failed scan leaves the decision Open, so the regions are still dispatched when the search
    // goes on.
    if (QvoScanActiveBlocks(state, engine.image.Working()) > 0) {
      QvoLocateLinkedRegion(engine);
      state.decision = QvoPassDecision::Decoded;
      TakeScanSegment(engine);
    }
  }
}

// A postal symbol along the axis of the grid's strongest blob.
void ScanPostalAxis(QvoDispatchState& state) {
  QvoEngine& engine = state.engine;
  std::array<int32_t, 4> line{};
  // Without an axis the decision stays Open and the pass goes on to the region dispatch.
  if (!QvoBlobAxisLine(state.grid, line)) return;
  engine.lineScan.lineMode = 1;
  if (QvoScanLineSegment(engine, line[0], line[1], line[2], line[3], 0, nullptr, nullptr, false) > 0) {
    QvoLocateLinkedRegion(engine);
    state.decision = QvoPassDecision::Decoded;
    ReleaseAimHold(engine);
  }
}

// The end of a pass: the capture rules, the locator after the scans, and a PDF417 part's image kept.
uint32_t EndPass(QvoDispatchState& state, uint32_t status) {
  QvoEngine& engine = state.engine;
  const QvoDecodeRequest& request = state.request;
  // The symbol was decoded, but the capture rules did not accept its region; the changed kind
  // keeps it from counting as a plain decode.
  if (engine.result.kind == QvoResultKind::Decoded &&
      QvoResultCaptureRegion(engine, request.readiness, request.locatorOption) == 0)
    engine.result.kind = QvoResultKind::CaptureWithheld;

  // The locator's status replaces the pass's own. It runs for a full class mask and is left out
  // once a signature capture is ready.
  if (QvoLocatorOptions(engine) == locator_option::kAfterScans &&
      engine.signatureCapture.state != QvoCaptureStatus::State::Ready && request.classMask == decode_class::kAll)
    status = uint32_t(LocateInImage(state));

  // Must happen before QvoDecodeLoop compares the count with the limit of passes.
  ++state.passCount;
  // The next pass must not take this pass's scores or grid flag for its own.
  state.grid.scores = {};
  state.gridBuilt = false;

  // The image is held while no part has been counted yet, and for a PDF417 command result that
  // carries the macro flag.
  if (engine.result.dataForm == QvoDataForm::Command && engine.result.symbology == qvo_id::kPdf417 &&
      QvoAppendPartCount(engine) == 0 && engine.result.macroFlag != 0)
    QvoAppendHoldImage(engine, request);
  return status;
}

// One pass over the image; the status of the image-based locator, when it ran.
uint32_t RunPass(QvoDispatchState& state, uint32_t status, bool& finished) {
  QvoEngine& engine = state.engine;
  const QvoDecodeRequest& request = state.request;
  const uint8_t mask = request.classMask;
  QvoPoll(engine);
  BeginPass(state);

  // The aim line runs before the locator because the test below needs to know whether it read a
  // command.
  int lineStatus = ScanAimLine(state);
  if (QvoLocatorOptions(engine) == locator_option::kBeforeScans && mask == decode_class::kAll) {
    status = uint32_t(LocateInImage(state));
    // Unless a command was read and the locator returned 0, the locator's answer is the outcome of
    // the whole call: the result is dropped, and finished makes QvoDecodeLoop return at once.
    if (!(engine.result.dataForm == QvoDataForm::Command && status == 0)) {
      engine.result.kind = QvoResultKind::None;
      finished = true;
      return status;
    }
  }
  ConcludeScan(state, lineStatus, false, true);

  if (state.decision == QvoPassDecision::Open && (mask & (decode_class::kAimLines | decode_class::kColumnBand)) &&
      state.linearEnabled && engine.lineMethod.extendedSearch == 0)
    ScanAroundAim(state);
  // From here on each test looks at the decision again, because the stage before it may have
  // settled the pass.
  if (state.decision == QvoPassDecision::Open && EndsAfterAimScans(state)) state.decision = QvoPassDecision::Stop;
  if (state.decision == QvoPassDecision::Open) AnalyseAndScanBlocks(state);
  // Reached after the analysis, so this stop can leave a grid behind, and the regions are then
  // still dispatched when nothing was read.
  if (state.decision == QvoPassDecision::Open && (!state.control.fullSearch || LinearOnlyMask(mask)))
    state.decision = QvoPassDecision::Stop;
  if (state.decision == QvoPassDecision::Open && QvoPostalEnabled(engine) && (mask & decode_class::kMatrixAndPostal) &&
      state.gridBuilt)
    ScanPostalAxis(state);

  // Runs whether or not something was decoded, and before the dispatch.
  QvoRereadAfterDecode(engine, engine.elements.passWord, state.rereadBefore, request.aim, state.tolerance);
  // A settled pass still goes to the dispatcher when it has a grid but no result. A stop before
  // the analysis does not, because no grid was built.
  if (state.decision == QvoPassDecision::Open || (state.gridBuilt && engine.result.kind == QvoResultKind::None))
    QvoDispatchRegions(state);
  return EndPass(state, status);
}

}  // namespace

QvoDecodeControl QvoDecodeControlSettings(const QvoProtocol& protocol) {
  const auto store = SetupStore(protocol, qvo_group::kDecodeCore);
  // A store shorter than expected reads as zeros, which turns the missing settings off.
  const auto at = [&](size_t i) -> uint8_t { return i < store.size() ? store[i] : 0; };
  QvoDecodeControl c;
  c.fullSearch = at(decode_core::kFullSearch) != 0;
  c.aimScanMode = at(decode_core::kAimScanMode);
  c.smallMatrix = at(decode_core::kSmallMatrix);
  c.scanAroundPoint = at(decode_core::kScanAroundPoint) != 0;
  c.severalRegions = at(decode_core::kSeveralRegions) != 0;
  c.alternate = at(decode_core::kAlternate) != 0;
  return c;
}

bool QvoAny2dEnabled(const QvoProtocol& protocol) {
  // Micro QR has a setting of its own and counts even when the QR Code bit is clear.
  return EnableBit(protocol, qvo_group::kQrCode) || StoreByte(protocol, qvo_group::kQrCode, qr_store::kMicroQr) != 0 ||
         EnableBit(protocol, qvo_group::kDataMatrix) || EnableBit(protocol, qvo_group::kMaxiCode) ||
         EnableBit(protocol, qvo_group::kAztec) || EnableBit(protocol, qvo_group::kHanXin);
}

// Starts the tracking across images afresh. With full search the aim hold survives, unless
// passValue is 2, which also restarts the cycle of five and the threshold phase.
void QvoResetSessionTracking(QvoEngine& engine, const QvoDecodeControl& control) {
  QvoResetPartialReads(engine);
  engine.counters.image = 0;
  QvoLineMethodState& method = engine.lineMethod;
  method.edgeMethodCounter = -1;
  method.codewordWidthHint = 0;
  method.aimWords = {};
  if (!control.fullSearch) ReleaseAimHold(engine);
  if (engine.lineScan.passValue == 2) {
    engine.counters.fiveCycle = 0;
    engine.counters.thresholdPhase = 0;
    ReleaseAimHold(engine);
  }
}

uint32_t QvoDecodeImage(QvoEngine& engine, const QvoLumaView& image, QvoResultBlock& block, uint8_t* newSession,
                        QvoPoint aim, QvoFocus focus, uint32_t option, uint8_t classMask) {
  // Both words are cleared before the first return, so an early end can't leave values from an
  // earlier call.
  block.SetPresent(0);
  block.SetStatus(0);
  if (block.Capacity() < QvoResultBlock::kOverhead) return qvo_status::kTooSmall;
  const QvoDecodeRequest request{
      .pixels = image.pixels,
      .width = uint16_t(image.width),
      .height = uint16_t(image.height),
      .newSession = newSession ? *newSession : uint8_t{0},
      .aim = aim,
      .modelFlag = ModelFlag(engine.api.engineModel),
      .readiness = focus.readiness,
      .locatorOption = focus.option,
      .option = option,
      .classMask = classMask,
  };
  // The decoders write their text straight into the record's data area; the rest of the block keeps its headers.
  const uint32_t room = std::min<uint32_t>(block.Capacity() - QvoResultBlock::kOverhead, 0xFFFF);
  // The text is already in the block when the loop returns; buildResultRecord then completes the
  // record around it. A non-zero status ends the call before that.
  uint32_t status = QvoDecodeLoop(engine, request, block.Bytes().subspan(QvoResultBlock::kDataAt, room));
  if (status != 0) return status;
  status = uint32_t(buildResultRecord(engine, block, block.Capacity()));
  if (status != 0) return status;
  QvoPrepareCapture(engine);
  if (!engine.api.captureEventsSuppressed) WriteCaptureEvents(engine);
  // A captured image that is ready is announced through the status word, while the return value
  // stays 0.
  if (engine.imageCapture.state == QvoCaptureStatus::State::Ready) block.SetStatus(1);
  return 0;
}

uint32_t QvoDecodeLoop(QvoEngine& engine, const QvoDecodeRequest& request, std::span<uint8_t> out) {
  // Allocated on the first call and kept with the engine, so later images reuse the buffers.
  if (!engine.loopBuffers) engine.loopBuffers = std::make_shared<QvoDecodeLoopBuffers>();
  // Later passes see the image as part of the same session.
  QvoDecodeRequest pass = request;
  QvoDispatchState state{.engine = engine, .request = pass, .control = QvoDecodeControlSettings(engine.protocol)};
  const QvoDecodeControl& c = state.control;
  QvoImageCounters& counters = engine.counters;

  // Integer arithmetic: 5 per cent on a 640 by 480 image gives 5 * 1120 / 400 = 14.
  state.tolerance = int(RereadTolerancePercent(engine.protocol)) * (request.width + request.height) / kToleranceDivisor;
  engine.elements.passWord = 0;
  engine.lineScan.secondPathOption = QvoLinearOptionActive(engine) ? 1 : 0;

  const bool largeBlocks = engine.api.engineModel == engine_model::kLargeBlock;
  const int blockWidth = largeBlocks ? kLargeBlockWidth : kBlockWidth;
  const int blockHeight = largeBlocks ? kLargeBlockHeight : kBlockHeight;
  // Below 96 rows with the normal blocks, below 144 with the large ones.
  state.smallImage = request.height < kSmallImageBlocks * blockHeight;

  // A new session, or the setting being off, gives 0. Otherwise the value flips with each image,
  // so the first image of a session is an ordinary one and the next is the alternate.
  counters.alternation = request.newSession == 0 && c.alternate ? uint16_t(1 - counters.alternation) : 0;
  const bool alternateImage = c.alternate && counters.alternation == 1;
  state.smallMatrix = c.smallMatrix != 0;
  // Any non-zero setting turns the small-matrix handling on, but the value 1 alone asks for this
  // scan.
  state.dataMatrixScan = c.smallMatrix == 1;
  state.alternate = state.smallMatrix || request.option != 0 || alternateImage;

  QvoSpecialModeSet(engine, 0);
  QvoMultiImageStart(engine, request);
  if (const uint8_t* copy = QvoMultiImagePixels(engine)) pass.pixels = copy;  // the passes read the masked copy
  // Given the caller's image, not the masked copy that the passes read.
  QvoAppendHoldImageIfEnabled(engine, request);

  engine.lineScan.scanCentre = request.aim;
  engine.output = QvoOutputBuffer{out.data(), 0, uint32_t(out.size())};
  engine.output.Reset();

  counters.fiveCycle = (counters.fiveCycle + 1) % kFiveCycle;
  // Counts once per image, not per pass, and comes back to 0 on the thirtieth.
  counters.image = uint16_t((counters.image + 1) % kImageCycle);
  // Alternate images and those with an option leave the phase alone, so the ordinary ones still
  // meet all 16 phases in turn.
  if (request.option == 0 && !alternateImage)
    counters.thresholdPhase = (counters.thresholdPhase + kThresholdPhaseStep) % kThresholdPhases;

  uint32_t status = 0;
  for (;;) {
    QvoGridInit(state.grid, blockWidth, blockHeight);
    bool finished = false;
    status = RunPass(state, status, finished);
    if (finished) return status;
    // QvoMultiCollect is called when the assembly wants no further pass, and before the limit is
    // tested, so the last pass allowed is still collected. EndPass has already counted the pass: a
    // limit of 4 gives 4 passes. The limit does not apply to passes that the assembly asks for.
    const bool another = (QvoAppendAssemble(engine, pass) || (QvoMultiCollect(engine, pass, state.rereadBefore) &&
                                                              state.passCount < QvoMultiPassLimit(engine))) &&
                         !QvoImageRegionsEnabled(engine) && QvoLocatorOptions(engine) == 0 && c.smallMatrix == 0;
    if (!another) break;
    pass.newSession = 0;
  }
  QvoAppendNotify(engine);
  QvoMultiImageEnd(engine);
  return status;
}

// Scans full-width rows outwards from the aim row, the lower one first at each distance, and stops
// at the first that decodes. Otherwise the status of the last row scanned is returned, or 0 when
// there was none.
int QvoScanAimRows(QvoDispatchState& state, const QvoLumaView& image) {
  QvoEngine& engine = state.engine;
  const QvoDecodeControl& c = state.control;
  const int y0 = engine.lineScan.scanCentre.y;
  bool above = true, below = true;
  int step = kSparseRowStep;
  int reach = image.height / 2 - 1;
  switch (c.aimScanMode) {
    case aim_scan::kBelow:
      above = false;
      break;
    case aim_scan::kActiveBlocks:
      break;
    case aim_scan::kAbove:
      below = false;
      break;
    default:  // above and below, and around the aim
      step = kDenseRowStep;
      // With a reach of 24 and a step of 3, k runs from 0 to 21, so the rows lie 1, 4, 7 up to 22
      // away from the aim row.
      reach = std::min(reach, kDenseRowReach);
      break;
  }
  QvoLineGuide guide;
  int lineStatus = 0;
  const auto scanRow = [&](int y, int k) {
    QvoPoll(engine);
    // True for the first two distances, k = 0 and 3 at a step of 3, and for all of them when
    // scanAroundPoint is set.
    const bool quiet = c.scanAroundPoint || k < 2 * step;
    uint32_t retried = 0;
    lineStatus = QvoScanLineSegment(engine, 0, y, image.width - 1, y, 0, &guide, nullptr, quiet);
    // The follow-up may turn the status into a decode or take one back, so its answer is the one
    // tested.
    lineStatus = QvoFollowUpLineDecode(engine, lineStatus, 0, y, image.width - 1, y, &retried, &guide);
    return lineStatus > 0;
  };
  for (int k = 0; k < reach - 1; k += step) {
    // Flips once per distance and not per row, so the rows above and below at the same distance
    // share a direction.
    if (above && below) engine.lineScan.directionToggle ^= 1;
    // The extra 1 leaves out the aim row, which ScanAimLine has already covered.
    if (below && y0 + k + 1 < image.height && scanRow(y0 + k + 1, k)) return lineStatus;
    if (above && y0 - k - 1 >= 0 && scanRow(y0 - k - 1, k)) return lineStatus;
  }
  return lineStatus;
}

namespace {

// The indexes of rows (or columns) of the grid by decreasing sum of their block scores.
std::vector<int> RanksBySum(const QvoBlockGrid& grid, bool rows) {
  const int lines = rows ? grid.rows : grid.columns;
  const int across = rows ? grid.columns : grid.rows;
  // 64-bit sums, so that adding up many block scores can't overflow.
  std::vector<int64_t> sums(static_cast<size_t>(lines), 0);
  for (int i = 0; i < lines; ++i)
    for (int j = 0; j < across; ++j)
      sums[size_t(i)] +=
          rows ? grid.scores[size_t(i) * grid.columns + size_t(j)] : grid.scores[size_t(j) * grid.columns + size_t(i)];
  std::vector<int> order(static_cast<size_t>(lines));
  std::iota(order.begin(), order.end(), 0);
  // Stable, so lines with equal sums stay in index order; lines without a positive sum are then
  // dropped. Sums 0, 5, 9, 5 give 2, 1, 3.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return sums[size_t(a)] > sums[size_t(b)]; });
  std::vector<int> positive;
  for (const int i : order)
    if (sums[size_t(i)] > 0) positive.push_back(i);
  return positive;
}

// Runs of positive blocks along one grid row or column that bridge gaps of up to two blocks: [first, end).
constexpr int kBridgedGap = 2;
constexpr int kShortestRun = 2;
template <typename Visit>
bool ForEachRun(const QvoBlockGrid& grid, int line, bool row, Visit visit) {
  // The visitor returns true to end the search, and that answer is passed on. Scores 0 4 0 0 3 0 0
  // 0 6 give one run, [1, 5): the gap of two is bridged, the gap of three ends the run, and the
  // single block at 8 is too short.
  const int n = row ? grid.columns : grid.rows;
  const auto score = [&](int k) {
    return row ? grid.scores[size_t(line) * grid.columns + size_t(k)]
               : grid.scores[size_t(k) * grid.columns + size_t(line)];
  };
  int first = -1, last = -1, gap = 0;
  for (int k = 0; k < n; ++k) {
    if (score(k) > 0) {
      if (first < 0) first = k;
      last = k;
      gap = 0;
    } else if (first >= 0 && ++gap > kBridgedGap) {
      // The run ends after its last positive block, so the gap that closed it isn't part of it.
      if (last - first + 1 >= kShortestRun && visit(first, last + 1)) return true;
      first = -1;
    }
  }
  // A run still open at the edge of the grid has no gap to close it and is visited here.
  return first >= 0 && last - first + 1 >= kShortestRun && visit(first, last + 1);
}

}  // namespace

int QvoScanActiveBlocks(QvoDispatchState& state, const QvoLumaView& image) {
  constexpr int kBlocksBeyondRun = 2;  // a scan reaches this far past each end of its run
  QvoEngine& engine = state.engine;
  const QvoBlockGrid& grid = state.grid;
  // An empty grid, or scores that don't cover it, would make the indexing below run past the end.
  if (grid.scores.size() < size_t(grid.columns) * grid.rows || grid.columns == 0 || grid.rows == 0) return 0;
  const std::vector<int> rows = RanksBySum(grid, true);
  const std::vector<int> columns = RanksBySum(grid, false);
  int status = 0;
  const auto scan = [&](int x0, int y0, int x1, int y1) {
    QvoPoll(engine);
    uint32_t retried = 0;
    status = QvoScanLineSegment(engine, x0, y0, x1, y1, 0, nullptr, nullptr, false);
    status = QvoFollowUpLineDecode(engine, status, x0, y0, x1, y1, &retried, nullptr);
    return status > 0;
  };
  // Two lines along each run of a grid row (or column), a quarter and three quarters into its blocks.
  const auto scanRuns = [&](int line, bool row) {
    const int along = row ? grid.blockWidth : grid.blockHeight, across = row ? grid.blockHeight : grid.blockWidth;
    const int last = (row ? image.width : image.height) - 1;
    return ForEachRun(grid, line, row, [&](int first, int end) {
      // With blocks 32 wide, the run [3, 7) is scanned from x = 32 to 288, cut off at the last
      // pixel of the image.
      const int from = std::max(0, along * (first - kBlocksBeyondRun));
      const int to = std::min(along * (end + kBlocksBeyondRun), last);
      const auto scanAt = [&](int at) { return row ? scan(from, at, to, at) : scan(at, from, at, to); };
      // Grid row 5 with blocks 24 high gives y = 126 and then 138.
      const int at = line * across + across / 4;
      return scanAt(at) || scanAt(at + across / 2);
    });
  };
  const size_t ranks = std::max<size_t>(grid.columns, grid.rows);
  // Takes the strongest row, the strongest column, then the second of each, so the likeliest
  // places come first. When one list is shorter, the other goes on alone.
  for (size_t i = 0; i < ranks; ++i) {
    if (i < rows.size() && scanRuns(rows[i], true)) return status;
    if (i < columns.size() && scanRuns(columns[i], false)) return status;
  }
  // Returns 0 and not the last line's status, so a negative status of a single scan doesn't reach
  // the caller.
  return 0;
}

}  // namespace kestro::qvo
