// One QR read of a prepared image: the finders are found and selected, a strategy is chosen by how many of them
// could be used, the module grid is fitted and sampled, the codewords corrected and interpreted, and the result
// identified. Micro QR symbols, found from a single finder, go to their own decoder.
#include <algorithm>
#include <array>
#include <bit>

#include "decoders/qvo/api/services.h"
#include "decoders/qvo/capture/context.h"
#include "decoders/qvo/geometry/lines.h"
#include "decoders/qvo/geometry/pixels.h"
#include "decoders/qvo/geometry/tracing.h"
#include "decoders/qvo/matrix/qr/qr_context.h"
#include "decoders/qvo/matrix/qr/samplers.h"
#include "decoders/symbology/qr/format.h"

namespace kestro::qvo {

namespace iso = ::kestro::qr;  // what ISO/IEC 18004 fixes

namespace {

constexpr uint8_t kQrSymbology = 41;
constexpr uint8_t kAimLetter = 'Q';
constexpr int kVersionBlockRows = 6;
constexpr int kVersionBlockColumns = 3;
constexpr int kUnreliableVersionDistance = 4;  // bits that differ from the nearest version word
constexpr int kLargestEstimatedVersion = 6;    // above it the version information is read

uint8_t StoreAt(std::span<const uint8_t> store, uint32_t at) { return at < store.size() ? store[at] : 0; }

}  // namespace

QvoQrSettings QvoQrReadSettings(const QvoProtocol& protocol) {
  const auto store = SetupStore(protocol, 'U');
  const uint8_t options = StoreAt(store, qr_setting::kOptionByte);
  QvoQrSettings s;
  s.qrEnabled = options & qr_setting::kQrEnabled;
  s.appendCollection = options & qr_setting::kAppendCollection;
  s.appendMarkOption = options & qr_setting::kAppendMarkOption;
  s.model1 = StoreAt(store, qr_setting::kModel1) != 0;
  s.microQr = StoreAt(store, qr_setting::kMicroQr) != 0;
  s.outputForm = uint16_t(StoreAt(store, qr_setting::kOutputForm) | StoreAt(store, qr_setting::kOutputForm + 1) << 8);
  s.codeIdentifier = StoreAt(store, qr_setting::kCodeIdentifier);
  s.codeString.length =
      uint16_t(StoreAt(store, qr_setting::kCodeStringLength) | StoreAt(store, qr_setting::kCodeStringLength + 1) << 8);
  for (size_t i = 0; i < s.codeString.words.size(); ++i) {
    const uint32_t at = qr_setting::kCodeString + 2 * uint32_t(i);
    s.codeString.words[i] = uint16_t(StoreAt(store, at) | StoreAt(store, at + 1) << 8);
  }
  return s;
}

void QvoQrContext::ClearForCall() {
  QvoQrContext fresh;
  fresh.finders = std::move(finders);
  fresh.scratch = std::move(scratch);
  fresh.rowLine = std::move(rowLine);
  fresh.columnLine = std::move(columnLine);
  std::fill(fresh.finders.points.begin(), fresh.finders.points.end(), QvoPoint{});
  std::fill(fresh.finders.scores.begin(), fresh.finders.scores.end(), 0);
  std::fill(fresh.scratch.begin(), fresh.scratch.end(), 0);
  *this = std::move(fresh);
}

namespace {

// The finder search of the square-symbol locator of the capture: the finders of the binary frame it prepared, and
// their triples in four-finder mode.
void InstallSquareFinderSearch(QvoEngine& engine) {
  QvoSquareFinderSearch& search = QvoCaptureState(engine).squareFinders;
  if (search.findFinders) return;
  search.findFinders = [&engine] {
    QvoQrContext& qr = QvoQrState(engine);
    std::fill(qr.finders.scores.begin(), qr.finders.scores.end(), 0);
    qr.lastSearch = QvoQrFindFinders(engine.image, qr.finders.points, qr.finders.scores);
    return qr.lastSearch.count;
  };
  search.locate = [&engine] {
    QvoQrContext& qr = QvoQrState(engine);
    QvoQrTriples triples;
    const QvoQrSelection selection =
        QvoQrLocateSymbol(engine.image, qr.finders.points, qr.finders.scores, qr.lastSearch.count,
                          qr.lastSearch.moduleSize, triples, QvoQrLocateMode::FourFinders);
    std::array<std::vector<QvoPoint>, 3> lists;
    const auto n = size_t(std::min(selection.triples, kQvoQrMaxTriples));
    lists[0].assign(triples.corner.begin(), triples.corner.begin() + n);
    lists[1].assign(triples.armA.begin(), triples.armA.begin() + n);
    lists[2].assign(triples.armB.begin(), triples.armB.begin() + n);
    return lists;
  };
}

}  // namespace

QvoQrContext& QvoQrState(QvoEngine& engine) {
  constexpr size_t kScratchBytes = (kQvoGridSide * kQvoGridSide + 7) / 8 + 4000;  // the mask grid, or the raw data
  if (!engine.qr) {
    engine.qr = std::make_shared<QvoQrContext>();
    engine.qr->finders.points.resize(kQvoQrMaxCandidates);
    engine.qr->finders.scores.resize(kQvoQrMaxCandidates);
    engine.qr->scratch.resize(kScratchBytes);
    InstallSquareFinderSearch(engine);
  }
  return *engine.qr;
}

void QvoQrSetResultId(QvoEngine& engine, const QvoQrContext& qr) {
  QvoSymbolResult& result = engine.result;
  result.symbology = kQrSymbology;
  result.identifierExtra = qr.settings.codeString;
  result.codeIdentifier = qr.settings.codeIdentifier;
  result.aimCode = kAimLetter;
  if (qr.model == 1) {
    result.aimModifier = '0';
  } else {
    const bool eci = qr.eci != 0 || result.structuredAppendFlags != 0;
    const uint8_t base = uint8_t('1' + 2 * std::min<int>(qr.fnc1Mode, 2));
    result.aimModifier = uint8_t(base + (eci ? 1 : 0));
  }
  if (result.structuredAppendFlags != 0 && !(qr.settings.appendCollection && !qr.settings.appendMarkOption))
    result.flags = uint8_t(result.flags | result_flag::kStructuredAppendMark);
}

namespace {

// Reads the version information of both blocks (6 x 3 modules beside the upper-right and the lower-left finder).
struct VersionBlockRead {
  QvoPoint from, to;              // along the timing line, from the far finder towards the corner finder
  QvoPoint back;                  // the step that leads back along it
  QvoPoint across;                // the far finder's refined axis along the block's columns
  const QvoQrAxisPoints* lines0;  // module centres of the six lines crossing the block, on the corner finder
  const QvoQrAxisPoints* lines1;  // and on the far finder
  int module1024 = 0;
};

uint32_t ReadVersionBlock(const QvoImageFrames& frames, const VersionBlockRead& r, std::vector<uint8_t>& line) {
  const int n = QvoSampleLine(frames, r.from, r.to, line);
  int t0 = -1;
  for (int i = 2; i + 3 < n && t0 < 0; ++i) {
    if (line[size_t(i)] != 0 && line[size_t(i + 1)] != 0 && line[size_t(i + 2)] == 0 && line[size_t(i + 3)] == 0)
      t0 = i + 2;
  }
  if (t0 < 0) return 0;
  uint32_t word = 0;
  for (int column = 0; column < kVersionBlockColumns; ++column) {
    const int reach = r.module1024 / 512;  // two modules
    int t1 = t0 + r.module1024 / 1024;
    for (int i = t0 + 1; i + 1 < n && i <= t0 + reach; ++i) {
      if (line[size_t(i)] != line[size_t(i - 1)] && line[size_t(i + 1)] == line[size_t(i)]) {
        t1 = i;
        break;
      }
    }
    const int back = t0 + t1 + 2;
    const QvoPoint start =
        r.from - QvoPoint{int((int64_t{r.back.x} * back) >> 12), int((int64_t{r.back.y} * back) >> 12)};
    const QvoPoint end = start + r.across;
    for (int k = 0; k < kVersionBlockRows; ++k) {
      const QvoPoint p = QvoLineIntersect(start, end, (*r.lines0)[size_t(k)], (*r.lines1)[size_t(k)]);
      if (QvoBinaryPixel(frames, p.y, p.x) == kQvoDark) word |= 1u << (2 - column + 3 * k);
    }
    t0 = t1;
  }
  return word;
}

// The version of the blocks: an exact entry, or the nearest within three bits; 0 when neither is near.
int VersionOfBlocks(uint32_t block1, uint32_t block2) {
  for (size_t i = 0; i < iso::kVersionWords.size(); ++i) {
    if (block1 == iso::kVersionWords[i] || block2 == iso::kVersionWords[i])
      return int(i) + iso::kFirstVersionWithVersionInfo;
  }
  int best = 0, bestDistance = iso::kVersionBits + 1;
  for (size_t i = 0; i < iso::kVersionWords.size(); ++i) {
    for (const uint32_t block : {block1, block2}) {
      const int distance = std::popcount(block ^ iso::kVersionWords[i]);
      if (distance < bestDistance) {
        bestDistance = distance;
        best = int(i) + iso::kFirstVersionWithVersionInfo;
      }
    }
  }
  return bestDistance < kUnreliableVersionDistance ? best : 0;
}

}  // namespace

bool QvoQrReadVersion(QvoQrContext& qr, const QvoImageFrames& frames) {
  if (qr.model == 1) {
    qr.size = uint8_t(iso::SizeOfVersion(qr.version));
    return true;
  }
  if (qr.version >= 1 && qr.version <= kLargestEstimatedVersion) {
    qr.size = uint8_t(iso::SizeOfVersion(qr.version));
    return true;
  }
  std::vector<uint8_t> line(size_t(frames.maxRunLength) + 1);
  const uint32_t block1 = ReadVersionBlock(
      frames, {qr.trInner, qr.tlInner, qr.stepA, qr.trRefinedDown, &qr.tlAxes.down, &qr.trAxes.down, qr.moduleRight},
      line);
  const uint32_t block2 = ReadVersionBlock(
      frames, {qr.blInner, qr.tlInner, qr.stepB, qr.blRefinedRight, &qr.tlAxes.right, &qr.blAxes.right, qr.moduleDown},
      line);
  const int version = VersionOfBlocks(block1, block2);
  if (version != 0) {
    qr.version = uint8_t(version);
  } else if (qr.version == 0 || qr.version == 255) {
    qr.version = 0;
    qr.size = 0;
    return false;
  }
  qr.size = uint8_t(iso::SizeOfVersion(qr.version));
  return true;
}

namespace {

// The timing lines cross the symbol between the inner corners: their length must fit the module size.
bool Plausible(const QvoQrContext& qr) {
  const int d = qr.size - 14;
  if (d <= 0 || qr.version < 1 || qr.version > 254) return false;
  const int least = 2 * qr.moduleSize / 3;
  return qr.rowSamples / d >= least && qr.columnSamples / d >= least;
}

// Codewords, interpretation and output form of a sampled grid.
bool DecodeGrid(QvoEngine& engine, QvoQrContext& qr) {
  std::optional<QvoQrCodewords> codewords;
  if (qr.model == 1) {
    if (!qr.settings.model1) return false;
    codewords = QvoQrModel1Codewords(engine, qr);
  } else {
    QvoQrMarkAlignmentAndVersion(qr);
    codewords = QvoQrModel2Codewords(engine, qr);
  }
  if (!codewords || codewords->failed) return false;
  if (!QvoQrInterpretData(engine, qr, codewords->data)) return false;
  QvoQrOutputDetails(engine, qr, codewords->data);
  return true;
}

void Identify(QvoEngine& engine, const QvoQrContext& qr) {
  QvoSymbolResult& result = engine.result;
  switch (QvoQrOutputForm(qr.settings.outputForm)) {
    case QvoQrOutputForm::RawCodewords:
      QvoQrSetResultId(engine, qr);
      result.kind = QvoResultKind::Decoded;
      result.dataLength = uint16_t(qr.dataCodewords);
      result.dataForm = QvoDataForm::WidenBytes;
      break;
    case QvoQrOutputForm::Text:
    case QvoQrOutputForm::Details:
      QvoQrSetResultId(engine, qr);
      result.dataForm = QvoDataForm::Text;
      result.kind = QvoResultKind::Decoded;
      break;
  }
}

// The outer corners from the finders' module centres and the fourth corner a sampler found, into the result.
bool OuterCorners(QvoEngine& engine, const QvoQrContext& qr) {
  const QvoImageFrames& frames = engine.image;
  const int m = qr.moduleSize;
  const QvoPoint topRow0 = qr.tlAxes.down[0], topRow1 = qr.trAxes.down[0];
  const QvoPoint leftColumn0 = qr.tlAxes.right[0], leftColumn1 = qr.blAxes.right[0];
  std::array<QvoPoint, 3> corners{QvoLineIntersect(topRow0, topRow1, leftColumn0, leftColumn1),
                                  QvoLineIntersect(topRow0, topRow1, qr.trAxes.right[6], qr.fourthCorner),
                                  QvoLineIntersect(leftColumn0, leftColumn1, qr.blAxes.down[6], qr.fourthCorner)};
  if (!std::all_of(corners.begin(), corners.end(), [&](QvoPoint p) { return QvoPointInImage(frames, p); }))
    return false;
  // Each corner module's centre moves to the symbol's outer corner: where a walk outwards leaves the module, or
  // half a module out along both axes.
  const std::array<QvoPoint, 3> centres{qr.tl, qr.tr, qr.bl};
  const std::array<QvoPoint, 3> outwards{QvoPoint{-1, -1}, QvoPoint{1, -1}, QvoPoint{-1, 1}};
  for (size_t i = 0; i < corners.size(); ++i) {
    const QvoWalk walk = QvoWalkUntilSet(frames, corners[i], QvoStepVector(centres[i], corners[i]), 4 * m);
    if (std::abs(walk.steps - m) < m) {
      corners[i] = walk.end;
    } else {
      corners[i] += QvoPoint{
          outwards[i].x * int((int64_t{qr.stepA.x} * m) >> 12) + outwards[i].y * int((int64_t{qr.stepB.x} * m) >> 12),
          outwards[i].x * int((int64_t{qr.stepA.y} * m) >> 12) + outwards[i].y * int((int64_t{qr.stepB.y} * m) >> 12)};
    }
  }
  const QvoPoint d = QvoStepVector(qr.tl, qr.fourthCorner);
  const QvoPoint fourth =
      qr.fourthCorner + QvoPoint{int((int64_t{d.x} * (m / 2)) >> 11), int((int64_t{d.y} * (m / 2)) >> 11)};
  return QvoQrStoreCorners(engine, qr, {corners[0], corners[1], fourth, corners[2]});
}

// The one retry of a failed attempt: sampled again from the finders and the timing patterns.
bool Retry(QvoEngine& engine, QvoQrContext& qr) {
  qr.functionMask.Clear();
  engine.work.grid.Clear();
  bool sampled = false;
  if (qr.model == 1) {
    if (!qr.settings.model1) return false;
    sampled = QvoQrSampleFromFinders(engine, qr);
  } else {
    sampled = QvoQrResampleByVersion(engine, qr);
  }
  if (!sampled || !DecodeGrid(engine, qr)) return false;
  OuterCorners(engine, qr);  // a symbol whose corners leave the image is still read
  return true;
}

bool DecodeSymbol(QvoEngine& engine, QvoQrContext& qr, uint32_t gridOption) {
  qr.moduleDown = qr.moduleRight;
  QvoQrReadVersion(qr, engine.image);
  if (!Plausible(qr)) return false;
  bool decoded = false;
  if (QvoQrFitSymbolFrame(engine, qr, gridOption)) {
    const auto& c = qr.frame.sampling;
    const bool sampled = qr.version != 1 && qr.model != 1 ? QvoQrSampleByAnchorLattice(engine, qr, c, 0, gridOption)
                                                          : QvoQrSampleByCorners(engine, qr, c, 0, gridOption);
    decoded = sampled && DecodeGrid(engine, qr);
  }
  if (!decoded && !Retry(engine, qr)) {
    engine.matrixStatus = 0;
    return false;
  }
  Identify(engine, qr);
  return true;
}

// The common tail of the two-finder strategy: codewords, message and corners of the sampled grid.
bool DecodeFromCorners(QvoEngine& engine, QvoQrContext& qr) {
  if (!DecodeGrid(engine, qr)) return false;
  OuterCorners(engine, qr);
  Identify(engine, qr);
  return true;
}

bool DecodeTwoFinders(QvoEngine& engine, QvoQrContext& qr) {
  // The version from the module count along the side that was seen, or one more or one less.
  const int estimate = qr.moduleCountEstimate;
  QvoQrVersionFromTiming(qr, estimate);
  if (qr.version == 255) QvoQrVersionFromTiming(qr, estimate + 1);
  if (qr.version == 255) QvoQrVersionFromTiming(qr, estimate - 1);
  if (qr.version == 255) return false;
  qr.size = uint8_t(iso::SizeOfVersion(qr.version));
  qr.functionMask.Clear();
  engine.work.grid.Clear();
  const bool sampled =
      qr.model == 1 || qr.version == 1 ? QvoQrSampleFromFinders(engine, qr) : QvoQrSampleWithAlignment(engine, qr);
  if (sampled && DecodeFromCorners(engine, qr)) return true;
  if (qr.model != 1) return false;

  // Model 1: the far corners of the traced far edge, then the strip of seven rows or columns along the finders.
  std::array<QvoPoint, 4> corners = qr.referenceCorners;
  const auto retry = [&](uint8_t stripMode) {
    return QvoQrSampleByCorners(engine, qr, corners, stripMode, 0) &&
           QvoQrFormatFromWords(qr, QvoQrReadFormatWords(engine.work.grid, qr.size)) && DecodeFromCorners(engine, qr);
  };
  if (qr.twoFinderLayout == 1 || qr.twoFinderLayout == 2) {
    if (qr.twoFinderLayout == 1) {
      corners[2] = qr.alternativeCorners[1];
      corners[3] = qr.alternativeCorners[0];
    } else {
      corners[1] = qr.alternativeCorners[1];
      corners[2] = qr.alternativeCorners[0];
    }
    if (retry(0)) return true;
  }
  corners = qr.referenceCorners;
  return retry(1);
}

bool DecodeOneFinder(QvoEngine& engine, QvoQrContext& qr) {
  qr.functionMask.Clear();
  engine.work.grid.Clear();
  const bool sampled =
      qr.model == 1 || qr.version == 1 ? QvoQrSampleFromFinders(engine, qr) : QvoQrSampleWithAlignment(engine, qr);
  if (sampled && DecodeFromCorners(engine, qr)) return true;
  return QvoQrSampleByCorners(engine, qr, qr.referenceCorners, 1, 0) &&
         QvoQrFormatFromWords(qr, QvoQrReadFormatWords(engine.work.grid, qr.size)) && DecodeFromCorners(engine, qr);
}

bool DecodeThreeFinders(QvoEngine& engine, QvoQrContext& qr, const QvoQrTriples& triples, uint32_t gridOption) {
  if (!QvoQrFinderGeometry(qr, engine.image, triples.corner[0], triples.armA[0], triples.armB[0])) return false;
  if (!QvoQrTimingVersion(qr, engine.image)) return false;
  // From here on the module size goes with the step vectors: it is counted in steps of their dominant axis, as the
  // finders' widths are. The selection measured it down the columns, which a turned symbol lengthens by up to
  // twice as much (both the run and the step grow by the square root of two at half a right angle).
  if (const int steps = (qr.moduleRight + 512) >> 10; steps > 0 && steps < qr.moduleSize)
    qr.moduleSize = uint8_t(steps);
  return DecodeSymbol(engine, qr, gridOption);
}

}  // namespace

void QvoQrDecode(QvoEngine& engine, bool smallMatrix) {
  QvoQrContext& qr = QvoQrState(engine);
  qr.ClearForCall();
  qr.settings = QvoQrReadSettings(engine.protocol);
  engine.matrixStatus = 0;
  engine.work.grid.Clear();
  const uint32_t gridOption = smallMatrix ? 1 : 0;
  QvoImageFrames& frames = engine.image;
  if (frames.binaryPixels == nullptr || frames.binaryWidth < 4 || frames.binaryHeight < 4) return;

  QvoQrTriples triples;
  auto& list = qr.finders.points;
  auto& scores = qr.finders.scores;
  const QvoQrFinderSearch search = QvoQrFindFinders(frames, list, scores);
  if (search.count == 0) {
    frames.polarity = 0;
    return;  // no finder: nothing to decode
  }
  const QvoQrSelection selection =
      QvoQrLocateSymbol(frames, list, scores, search.count, search.moduleSize, triples, QvoQrLocateMode::QrCode);
  qr.moduleSize = uint8_t(selection.moduleSize);
  qr.moduleSizeCopy = qr.moduleSize;
  qr.finderPolarity = selection.polarity;

  bool decoded = false;
  if (selection.triples > 0) {
    qr.strategy = QvoQrStrategy::ThreeFinders;
    if (qr.settings.qrEnabled) decoded = DecodeThreeFinders(engine, qr, triples, gridOption);
  } else if (selection.finders == 2) {
    qr.strategy = QvoQrStrategy::TwoFinders;
    const std::array<QvoPoint, 2> found{list[0], list[1]};
    std::array<QvoPoint, 4> p{list[0], list[1], list[2], list[3]};
    if (qr.settings.qrEnabled && QvoQrLocateTwoFinders(engine, qr, p)) {
      qr.stepA = QvoStepVector(p[0], p[1]);
      qr.stepB = QvoStepVector(p[0], p[3]);
      const uint16_t word = QvoQrCompleteTwoFinders(engine, qr, p);
      if (QvoQrFormatFromWords(qr, {word, word})) decoded = DecodeTwoFinders(engine, qr);
    }
    // The data of a Micro QR symbol can imitate a second finder (or two): each of the two may be its one finder.
    for (size_t i = 0; i < found.size() && !decoded && qr.settings.microQr; ++i) {
      qr.strategy = QvoQrStrategy::OneFinder;
      qr.twoFinderLayout = 0;
      engine.work.grid.Clear();
      if (QvoMicroQrLocate(engine, qr, found[i]).located) decoded = QvoMicroQrDecode(engine, qr);
    }
  } else if (selection.finders == 1) {
    // Micro QR has a single finder.
    qr.strategy = QvoQrStrategy::OneFinder;
    const QvoMicroQrLocation micro = QvoMicroQrLocate(engine, qr, list[0]);
    if (micro.located && qr.settings.microQr) {
      decoded = QvoMicroQrDecode(engine, qr);
    } else if (micro.finderMeasured && qr.settings.qrEnabled) {
      qr.microQr = 0;
      if (QvoQrLocateOneFinder(engine, qr, list[0])) decoded = DecodeOneFinder(engine, qr);
    }
  }
  // The shared status says decoded only when a result was written.
  engine.matrixStatus = decoded && engine.result.kind == QvoResultKind::Decoded ? 1 : 0;
  frames.polarity = 0;
}

}  // namespace kestro::qvo
