// The symbology dispatcher: each candidate region of a pass becomes a working image whose modules have a useful size
// (copied, enlarged or reduced), gets its edge map and binary image, and goes to the Hough search for linear
// symbols and then to the matrix modules: Data Matrix, QR Code, MaxiCode and Aztec behind the bullseye, Han Xin.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "decoders/qvo/api/decode_loop.h"
#include "decoders/qvo/api/group_stores.h"
#include "decoders/qvo/geometry/pixels.h"
#include "decoders/qvo/imaging/scaling.h"
#include "decoders/qvo/imaging/thresholds.h"

namespace kestro::qvo {

namespace {

// Regions per pass.
constexpr int kRegionsOne = 1;
constexpr int kRegionsSeveral = 4;

// Module sizes in pixels that choose how a region is prepared.
constexpr int kSmallestModule = 1;
constexpr int kLargestSmallModule = 3;
constexpr int kLargestCopiedModule = 7;
constexpr int kLargestTwoThirdsModule = 11;
// The limits on w x h of each preparation, so that the result fits the region buffer.
constexpr int64_t kDoubledLimit = kQvoRegionBuffer;  // 4 w h
constexpr int64_t kThreeHalvesLimit = 1443843;       // 9 w h
constexpr int64_t kCopiedLimit = kQvoRegionBuffer;   // w h
constexpr int64_t kTwoThirdsLimit = 3248640;         // 4 w h
constexpr int kTwoThirdsBlock = 6;                   // sides cut to multiples of this
constexpr uint8_t kDoubledFactor = 4, kThreeHalvesFactor = 3, kTwoThirdsFactor = 3, kHalvedFactor = 4;

// Edge maps: the quarter-resolution builder most of the time, the half-resolution one every fifth image or after
// bar-code-like lines were seen.
constexpr int kQuarterMode = 4, kQuarterThreshold = 4, kQuarterMinLength = 6;
constexpr int kHalfMode = 2, kHalfThreshold = 8, kHalfMinLength = 12;

// Ten or more partly read lines mean a stacked linear symbol: no matrix search then.
constexpr uint32_t kMostPartialLines = 10;
// The binarisation level against the mean grey M of strong-gradient pixels, moved by the threshold phase p.
constexpr int kDarkImagePercent = 115, kLightImagePercent = 85;
constexpr int kPhaseCentre = 8;
constexpr int kPhaseWeight = 2;
constexpr double kSmoothingFactor = 0.88;
// After a 2D read the linear aim scans rest for this many passes.
constexpr uint8_t kAimRestPasses = 5;
// An Aztec symbol whose text holds this is delivered even with Aztec disabled.
constexpr std::string_view kAztecKeepMarker = "DravikDL_2_0Version";
constexpr uint8_t kAztecKeptFlag = 2;

void EmptyResultText(QvoEngine& engine) {
  engine.output.Reset();
  engine.result.data = engine.output.data;
  engine.result.dataLength = 0;
}

// How the region's working image is made from the request image.
struct Preparation {
  QvoRect source;
  int width = 0, height = 0;
  int module = 0;
  QvoScaleMode mode = QvoScaleMode::Copy;
  uint8_t factor = 1;
};

Preparation Prepare(QvoDispatchState& state, const QvoRegion& region, int module) {
  QvoEngine& engine = state.engine;
  const QvoLumaView image = state.request.Image();
  std::span<uint8_t> out(engine.loopBuffers->region);
  if (module >= kSmallestModule && module <= kLargestSmallModule) {
    const QvoRect& r = region.tight;
    const int64_t area = int64_t(r.Width()) * r.Height();
    if (4 * area <= kDoubledLimit) {
      QvoUpsampleRegion2x(out.data(), image.pixels, image.width, r);
      return {r, 2 * r.Width(), 2 * r.Height(), 2 * module, QvoScaleMode::Enlarged, kDoubledFactor};
    }
    if (9 * area <= kThreeHalvesLimit) {
      QvoUpsampleRegion3to2(out.data(), image.pixels, image.width, engine.loopBuffers->binary.data(), r);
      return {r, 3 * r.Width() / 2, 3 * r.Height() / 2, 3 * module / 2, QvoScaleMode::Enlarged, kThreeHalvesFactor};
    }
  }
  QvoRect r = region.wide;
  const int64_t area = int64_t(r.Width()) * r.Height();
  if (module <= kLargestCopiedModule && area <= kCopiedLimit) {
    for (int y = 0; y < r.Height(); ++y)
      std::memcpy(out.data() + size_t(y) * size_t(r.Width()),
                  image.pixels + (size_t(r.y0) + size_t(y)) * size_t(image.width) + size_t(r.x0), size_t(r.Width()));
    return {r, r.Width(), r.Height(), module, QvoScaleMode::Copy, 1};
  }
  if (module <= kLargestTwoThirdsModule && 4 * area <= kTwoThirdsLimit) {
    r.x1 = r.x0 + r.Width() / kTwoThirdsBlock * kTwoThirdsBlock;
    r.y1 = r.y0 + r.Height() / kTwoThirdsBlock * kTwoThirdsBlock;
    const int w = 2 * r.Width() / 3, h = 2 * r.Height() / 3;
    ImgScaleRegionTwoThirds(image, {r.x0, r.y0, r.x1, r.y1}, out, w, h);
    return {r, w, h, 2 * module / 3, QvoScaleMode::Reduced, kTwoThirdsFactor};
  }
  // A wide rectangle of almost the whole of a large image would not fit halved: keep the rows that do.
  const int64_t fittingRows = int64_t(kQvoRegionBuffer) / std::max(1, r.Width() / 2) * 2;
  if (r.Height() > fittingRows) r.y1 = r.y0 + int32_t(fittingRows);
  const int w = r.Width() / 2, h = r.Height() / 2;
  ImgHalveRegion(image, {r.x0, r.y0, r.x1, r.y1}, out, w, h);
  return {r, w, h, module / 2, QvoScaleMode::Reduced, kHalvedFactor};
}

void UseRegionImage(QvoEngine& engine, const Preparation& p) {
  QvoImageContext& image = engine.image;
  image.workPixels = engine.loopBuffers->region.data();
  image.workWidth = uint16_t(p.width);
  image.workHeight = uint16_t(p.height);
  image.scaleMode = p.mode;
  image.scaleFactor = p.factor;
  image.cropOffset = {p.source.x0, p.source.y0};
  image.SetBinaryFrame(engine.work.binary);
}

// Region preparation: false when the region is too weak to go on with.
bool PrepareRegion(QvoDispatchState& state, const QvoRegion& region) {
  QvoEngine& engine = state.engine;
  const QvoLumaView image = state.request.Image();
  const int contrast = QvoRegionContrast(image, region.seed);
  int32_t threshold = 0;
  int module = QvoEstimateModuleSize(image, region.seed, contrast, threshold);
  state.grid.contrast = contrast;
  state.grid.moduleSize = module;
  if (QvoRegionTooWeak(state.grid)) {
    state.decision = QvoPassDecision::Stop;
    EmptyResultText(engine);
    return false;
  }
  if (state.smallMatrix && state.dataMatrixScan && (state.request.classMask & decode_class::kMatrixAndPostal)) {
    const uint8_t scanned = QvoDataMatrixScanRect(engine, image, region.seed);
    state.moduleSize = scanned;
    module = std::max(module, int(scanned));
  }
  const Preparation p = Prepare(state, region, module);
  UseRegionImage(engine, p);
  state.moduleSize = uint8_t(std::clamp(p.module, 0, 255));
  return true;
}

void EdgeWork(QvoDispatchState& state, uint32_t& edgeCount) {
  QvoEngine& engine = state.engine;
  const uint8_t mask = state.request.classMask;
  const bool quarter = engine.lineScan.partialResultCount == 0 &&
                       (engine.counters.fiveCycle != 0 || engine.image.scaleMode == QvoScaleMode::Enlarged);
  edgeCount = quarter ? QvoBuildEdgeMap(engine, kQuarterMode, kQuarterThreshold, kQuarterMinLength)
                      : QvoBuildEdgeMap(engine, kHalfMode, kHalfThreshold, kHalfMinLength);
  engine.work.segments.count = std::min<uint32_t>(edgeCount, kQvoMaxSegments);

  for (QvoPoint* p : engine.lineScan.SavedPoints())
    if (p->x != 0 || p->y != 0) QvoToWorkingCoordsInPlace(engine.image, *p);
  engine.linkedRegion.regionChecked = {1, 1};

  if (state.linearEnabled && edgeCount != 0 && (mask & decode_class::kLinearInRegions)) {
    engine.lineScan.lineMode = 1;
    const std::span<const QvoEdgeSegment> segments(engine.work.segments.segments.data(), engine.work.segments.count);
    int s = QvoHoughEdgeSearch(engine, segments, engine.loopBuffers->binary, 1);
    if (s < 1) {
      if (QvoHeldPartPresent(engine)) {
        bool found = false;
        QvoSeekLinkedPart(engine, s, found);
        if (found) state.decision = QvoPassDecision::Decoded;
      }
    } else {
      engine.lineMethod.countdown = 0;
      engine.lineMethod.extendedSearch = 0;
      QvoLocateLinkedRegion(engine);
      state.decision = QvoPassDecision::Decoded;
    }
  }
}

// A point of the working image back into the full image.
uint16_t ToFull(int v, const QvoImageContext& image, int offset) {
  if (image.scaleMode == QvoScaleMode::Enlarged) v = 2 * v / image.scaleFactor;
  if (image.scaleMode == QvoScaleMode::Reduced) v = image.scaleFactor * v / 2;
  return uint16_t(std::clamp(v + offset, 0, 0xFFFF));
}

void GeometryToFullImage(QvoEngine& engine) {
  if (engine.result.kind != QvoResultKind::Decoded || engine.image.WorkingIsFull()) return;
  for (int i = 0; i < 2; ++i) {
    QvoResultPoint& p = engine.result.geometry.corners[size_t(i)];
    p.x = ToFull(p.x, engine.image, engine.image.cropOffset.x);
    p.y = ToFull(p.y, engine.image, engine.image.cropOffset.y);
  }
}

// The binarisation level of the matrix search, or none when the image calls for the smoothed binariser.
void BinarizeForMatrix(QvoDispatchState& state) {
  QvoEngine& engine = state.engine;
  const QvoImageContext& image = engine.image;
  const std::span<const uint8_t> pixels(image.workPixels, size_t(image.workWidth) * image.workHeight);
  std::span<uint8_t> binary(engine.loopBuffers->binary);
  const bool alternateImage = state.control.alternate && engine.counters.alternation == 1;
  if (state.request.option == 0 && !alternateImage && !QvoRegionIsHard(state.grid)) {
    const int mean = engine.work.strongGradientMean;
    const int phase = int(engine.counters.thresholdPhase);
    const ImgDarkLight counts = ImgCountDarkLight(pixels, image.workWidth, image.workHeight, mean);
    const int level = counts.light <= counts.dark
                          ? kDarkImagePercent * mean / 100 + kPhaseWeight * (phase - kPhaseCentre)
                          : kLightImagePercent * mean / 100 + kPhaseWeight * (kPhaseCentre - phase);
    QvoBinarizeHalfPixel(engine, image.workPixels, binary.data(), level);
  } else {
    ImgExpSmooth(pixels, binary, image.workWidth, image.workHeight, kSmoothingFactor);
  }
}

uint8_t DataMatrixPolarity(const QvoDispatchState& state) {
  const uint8_t setting =
      (StoreByte(state.engine.protocol, qvo_group::kDataMatrix, 0) >> data_matrix_store::kPolarityShift) &
      data_matrix_store::kPolarityMask;
  if (setting == 0) return 0;
  if (setting == 1) return 255;
  return state.dataMatrixPolarity;
}

bool OutputHolds(const QvoOutputBuffer& output, std::string_view text) {
  const auto bytes = output.Text();
  return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

// The matrix symbologies the settings enable.
struct MatrixEnables {
  bool dataMatrix = false, qr = false, maxiCode = false, aztec = false, hanXin = false;

  explicit MatrixEnables(const QvoProtocol& protocol)
      : dataMatrix(EnableBit(protocol, qvo_group::kDataMatrix)),
        qr(EnableBit(protocol, qvo_group::kQrCode) || StoreByte(protocol, qvo_group::kQrCode, qr_store::kMicroQr)),
        maxiCode(EnableBit(protocol, qvo_group::kMaxiCode)),
        aztec(EnableBit(protocol, qvo_group::kAztec)),
        hanXin(EnableBit(protocol, qvo_group::kHanXin)) {}
};

// A small Data Matrix symbol, from the window scan's find or from the corners.
QvoSymbolDecoded SmallDataMatrix(QvoDispatchState& state) {
  QvoEngine& engine = state.engine;
  QvoSymbolDecoded decoded = 0;
  if (state.dataMatrixScan && state.windowScanFound) {
    engine.image.polarity = DataMatrixPolarity(state);
    decoded = QvoDataMatrixLocate(engine, engine.image.polarity, state.moduleSize);
    engine.image.polarity = 0;
  }
  if (decoded == 0) decoded = QvoDataMatrixFromCorners(engine);
  if (decoded != 0) state.decision = QvoPassDecision::Decoded;
  return decoded;
}

// The symbols found by their bull's eye: MaxiCode, then Aztec.
QvoSymbolDecoded BullseyeSymbol(QvoEngine& engine, const MatrixEnables& enabled) {
  QvoSymbolDecoded decoded = 0;
  if (enabled.maxiCode) decoded = QvoMaxiCodeDecode(engine);
  if (decoded != 0) return decoded;
  decoded = QvoAztecDecode(engine);
  if (OutputHolds(engine.output, kAztecKeepMarker)) engine.result.recordFlag = kAztecKeptFlag;
  // Only the Aztec read is dropped: a MaxiCode symbol does not depend on the Aztec setting.
  if (!enabled.aztec && engine.result.recordFlag == 0) {
    engine.result.kind = QvoResultKind::None;
    decoded = 0;
  }
  return decoded;
}

void MatrixSearch(QvoDispatchState& state, uint32_t edgeCount) {
  QvoEngine& engine = state.engine;
  engine.result.Clear();
  engine.image.polarity = 0;
  engine.work.grid.Clear();
  engine.image.SetBinaryFrame(engine.work.binary);
  engine.matrixStatus = 0;
  const MatrixEnables enabled(engine.protocol);
  const bool dataMatrixByEdges = enabled.dataMatrix && edgeCount > 1;

  QvoSymbolDecoded decoded = 0;
  if (state.smallMatrix && enabled.dataMatrix) decoded = SmallDataMatrix(state);
  if (decoded == 0 && (dataMatrixByEdges || enabled.qr || enabled.maxiCode || enabled.aztec || enabled.hanXin))
    BinarizeForMatrix(state);
  if (decoded == 0 && dataMatrixByEdges) decoded = QvoDataMatrixFromEdges(engine, !state.smallMatrix);
  if (decoded == 0 && enabled.qr) {
    QvoQrDecode(engine, state.smallMatrix);
    decoded = engine.matrixStatus;
  }
  if (decoded == 0 && QvoBullseyeFind(engine)) decoded = BullseyeSymbol(engine, enabled);
  if (decoded == 0 && enabled.hanXin)
    decoded = QvoHanXinDecode(engine, state.request.aim, state.tolerance, RereadAimSelection(engine.protocol));

  if (decoded == 0) {
    EmptyResultText(engine);
  } else if ((engine.result.dataForm == QvoDataForm::None || engine.result.dataForm == QvoDataForm::Text) &&
             (engine.output.length > 0 || engine.result.data == nullptr)) {
    // A module that read text left it in the output buffer; raw codeword forms keep their own data.
    engine.result.data = engine.output.data;
    engine.result.dataLength = uint16_t(engine.output.length);
  }
  if (engine.result.kind == QvoResultKind::Decoded) {
    engine.lineMethod.extendedSearch = 1;
    engine.lineMethod.countdown = kAimRestPasses;
  }
}

}  // namespace

void QvoDispatchRegions(QvoDispatchState& state) {
  std::array<QvoRegion, kQvoMaxRegions> regions{};
  int n = QvoCollectRegions(state.engine, state.grid, regions);
  n = std::min(n, state.control.severalRegions ? kRegionsSeveral : kRegionsOne);
  for (int i = 0; i < n && state.engine.result.kind != QvoResultKind::Decoded; ++i) {
    const QvoRegion& region = regions[size_t(i)];
    const auto begin = state.processed.begin(), end = begin + state.processedCount;
    if (std::any_of(begin, end, [&](const QvoRect& done) { return done.Contains(region.tight); })) continue;
    QvoDispatchRegion(state, region);
  }
}

void QvoDispatchRegion(QvoDispatchState& state, const QvoRegion& region) {
  QvoEngine& engine = state.engine;
  const uint8_t mask = state.request.classMask;
  QvoPoll(engine);
  if (state.decision == QvoPassDecision::Open) PrepareRegion(state, region);

  if (state.decision == QvoPassDecision::Open && state.smallMatrix && state.dataMatrixScan &&
      (mask & decode_class::kMatrixAndPostal))
    state.windowScanFound = QvoDataMatrixScanImage(engine, state.dataMatrixPolarity, state.moduleSize);

  uint32_t edgeCount = 0;
  if (state.decision == QvoPassDecision::Open && ((state.linearEnabled && (mask & decode_class::kLinearInRegions)) ||
                                                  (state.matrixEnabled && (mask & decode_class::kMatrixAndPostal))))
    EdgeWork(state, edgeCount);

  GeometryToFullImage(engine);

  if (engine.result.kindCode > 1 && engine.linkedRegion.linkedPart != 0 &&
      (StoreByte(engine.protocol, qvo_group::kComposite, 0) & kCompositeDeliverAtOnce)) {
    engine.result.Clear();
    EmptyResultText(engine);
  }

  if (state.decision == QvoPassDecision::Open && state.matrixEnabled && engine.lineScan.stackedCode == 0 &&
      engine.lineScan.partialResultCount < kMostPartialLines && (mask & decode_class::kMatrixAndPostal)) {
    QvoPoll(engine);
    MatrixSearch(state, edgeCount);
  }

  QvoRereadAfterDecode(engine, engine.elements.passWord, state.rereadBefore, state.request.aim, state.tolerance);
  if (engine.result.kind != QvoResultKind::Decoded && state.processedCount < kQvoProcessedRects)
    state.processed[state.processedCount++] = region.tight;
}

}  // namespace kestro::qvo
