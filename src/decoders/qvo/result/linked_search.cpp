// The searches for a linked part that a held part waits for: the composite component above a linear part,
// located and scanned as a quadrilateral, and the PDF417 symbol whose start and stop patterns a partial line met.
#include "decoders/qvo/result/linked_search.h"

#include <algorithm>
#include <optional>

#include "decoders/qvo/geometry/outline.h"
#include "decoders/qvo/geometry/pixels.h"
#include "decoders/qvo/linear/core/module_frame.h"
#include "decoders/qvo/linear/symbologies/composite_store.h"
#include "decoders/qvo/linear/symbologies/pdf417_store.h"
#include "decoders/qvo/linear/symbologies/tlc39_store.h"
#include "decoders/qvo/result/linked_lines.h"
#include "decoders/qvo/result/linked_quad.h"
#include "decoders/qvo/result/symbology_ids.h"
#include "decoders/qvo/stacked/micropdf_rows.h"

namespace kestro::qvo {

using namespace linked_lines;  // the searches' shared line decode, mask and stop tests

namespace {

constexpr int kMostCompositeAttempts = 3;
constexpr int kMostPdfAttempts = 2;
constexpr int kMostQuadScans = 2;
constexpr int kSubdivisionLevels = 7;
constexpr int kFinishBeforeLevel = 6;

// A PDF417 or MicroPDF417 component: its partner is the linear part.
bool IsComponent(uint8_t symbology) { return symbology == qvo_id::kPdf417 || symbology == qvo_id::kMicroPdf417; }

}  // namespace

void QvoLinkedSearchRestart(QvoEngine& engine) {
  QvoLinkedSearch& linked = SearchOf(engine);
  linked.compositeAttempts = linked.pdfAttempts = linked.quadScans = 0;
  linked.retryWord = 0;
  linked.trackingWords = {};
}

QvoLinkedView QvoLinkedViewOf(QvoEngine& engine) {
  QvoLinkedView view;
  const QvoLineScanState& scan = engine.lineScan;
  view.outline = {scan.microPdfStart, scan.microPdfEnd};
  view.outlineAge = {scan.microPdfStartMisses, scan.microPdfEndMisses};
  view.storedSegment = {scan.pdfStart.x, scan.pdfStart.y, scan.pdfStop.x, scan.pdfStop.y};
  view.moduleSizes = {scan.startModuleWidth, scan.stopModuleWidth};
  view.abort = engine.lineGeometry.decodeFound != 0;
  view.stop = scan.budgetExhausted != 0;
  QvoLinearContext& linear = QvoLinear(engine);
  const QvoHeldPart& held = linear.heldPart;
  if (held.linkage.heldKind != 0) {
    view.heldParts = 1;
    view.heldSymbology = held.data.symbology;
    const uint32_t mask = held.linkage.pairMask;
    const bool component = IsComponent(held.data.symbology);
    view.compositeExpected = !component && (mask & linear_bit::kMicroPdfRows);
    view.pdfLinkedPending = !component && (mask & linear_bit::kPdf417Rows);
    const auto& ends = held.lineEnds;
    if (!component && ends[0] != ends[1]) view.sideSegment = QvoSegment{ends[0].x, ends[0].y, ends[1].x, ends[1].y};
  }
  const QvoStackedContext& stacked = linear.stacked;
  view.pdfCollecting =
      (stacked.pdf417.status & pdf417_status::kCollecting) && !(stacked.pdf417.status & pdf417_status::kDone);
  const QvoMicroPdfStage& micro = *stacked.micro;
  view.microPdfCollecting = !micro.done && std::ranges::any_of(micro.columnVotes, [](uint16_t v) { return v != 0; });
  return view;
}

namespace {

// The lines of a quad scan and how they reach beyond the quad: a line ending on the symbol's sides would leave its
// rows no quiet zone to be read by.
struct QuadLines {
  const std::array<QvoPoint, 4>& quad;  // the rails run from corner 0 to 2 and from 1 to 3
  QvoQuadReach reach;
  std::array<int32_t, 2> modules;  // of the PDF417 start and stop patterns, full image

  QvoSegment Lengthened(QvoPoint start, QvoPoint end) const {
    QvoPoint newStart, newEnd;
    if (reach == QvoQuadReach::ByModules) {
      constexpr int kStopQuietHalves = 5;  // two and a half stop modules beyond the end
      const QvoPoint u = QvoStepVector(start, end);
      newStart = start - QvoStep(u, modules[0]);
      newEnd = end + QvoStep(u, kStopQuietHalves * modules[1] / 2);
    } else {
      newStart = (start * 11 - end) / 10;
      newEnd = (end * 11 - start) / 10;
    }
    return QvoSegment{newStart.x, newStart.y, newEnd.x, newEnd.y};
  }

  std::array<QvoSegment, 2> Rails() const { return {Lengthened(quad[0], quad[2]), Lengthened(quad[1], quad[3])}; }

  // The line j/2^level of the way from the second rail to the first, cut to the quad's other two edges.
  QvoSegment Between(const std::array<QvoSegment, 2>& rails, int level, int j) const {
    const int parts = 1 << level;
    const QvoPoint start{(j * rails[0].x0 + (parts - j) * rails[1].x0) >> level,
                         (j * rails[0].y0 + (parts - j) * rails[1].y0) >> level};
    const QvoPoint end{(j * rails[0].x1 + (parts - j) * rails[1].x1) >> level,
                       (j * rails[0].y1 + (parts - j) * rails[1].y1) >> level};
    return Lengthened(QvoLineIntersect(start, end, quad[0], quad[1]), QvoLineIntersect(start, end, quad[2], quad[3]));
  }
};

// The module sizes of the last partial line, which the working image measured, in the full image's scale.
std::array<int32_t, 2> FullImageModules(QvoEngine& engine) {
  const QvoImageFrames& frames = engine.image;
  std::array<int32_t, 2> modules = QvoLinkedViewOf(engine).moduleSizes;
  for (int32_t& m : modules) {
    if (frames.scaleMode == QvoScaleMode::Enlarged) m = frames.scaleFactor ? 2 * m / frames.scaleFactor : m;
    if (frames.scaleMode == QvoScaleMode::Reduced) m = frames.scaleFactor * m / 2;
  }
  return modules;
}

// While a quad is scanned, the MicroPDF417 parts of its lines must agree with each other.
class InQuad {
 public:
  InQuad(QvoLinkedSearch& linked, QvoMicroPdfStage& micro) : linked_(linked), micro_(micro) {
    linked_.inQuad = true;
    micro_.partsMustAgree = true;
  }
  ~InQuad() {
    linked_.inQuad = false;
    micro_.partsMustAgree = false;
  }
  InQuad(const InQuad&) = delete;
  InQuad& operator=(const InQuad&) = delete;

 private:
  QvoLinkedSearch& linked_;
  QvoMicroPdfStage& micro_;
};

}  // namespace

int QvoScanLinkedQuad(QvoEngine& engine, const std::array<QvoPoint, 4>& quad, QvoQuadReach reach) {
  constexpr int kRailMargin = 2;  // rows kept from the image's top and bottom
  QvoLinkedSearch& linked = SearchOf(engine);
  if (linked.quadScans >= kMostQuadScans) {
    linked.retryWord = 0;
    return 0;
  }
  if (++linked.quadScans == kMostQuadScans) linked.retryWord = 0;

  // The scan runs in the full image.
  const QuadLines lines{quad, reach, FullImageModules(engine)};
  const std::array<QvoSegment, 2> rails = lines.Rails();
  const int lowest = std::min({rails[0].y0, rails[0].y1, rails[1].y0, rails[1].y1});
  const int highest = std::max({rails[0].y0, rails[0].y1, rails[1].y0, rails[1].y1});
  if (lowest < kRailMargin || highest >= engine.image.fullHeight - kRailMargin) return 0;

  QvoFullImageGuard full(engine.image);
  const InQuad inQuad(linked, *QvoLinear(engine).stacked.micro);
  int status = 0;
  const auto finished = [&] { return status > 0 || Abort(engine); };
  // The rails first, then lines halfway between those scanned, ever finer.
  QvoSegment line = rails[0];
  for (const QvoSegment& rail : rails) {
    line = rail;
    status = DecodeLine(engine, line, kRowMode);
    if (finished() || Stop(engine)) break;
  }
  for (int level = 1; level <= kSubdivisionLevels && !finished() && !Stop(engine); ++level) {
    if (level == kFinishBeforeLevel) QvoPdf417RequestFinish(engine);
    for (int j = 1; j < (1 << level) && !finished(); j += 2) {
      line = lines.Between(rails, level, j);
      status = DecodeLine(engine, line, kRowMode);
    }
  }
  if (!finished() && !Stop(engine)) {
    QvoPdf417RequestFinish(engine);
    status = DecodeLine(engine, line, kRowMode);
    if (status < 0) status = 0;
  }
  return status;
}

int QvoDecodeCompositeAbove(QvoEngine& engine, int status, QvoSymbolResult& result) {
  QvoLinkedSearch& linked = SearchOf(engine);
  const QvoLinkedView view = QvoLinkedViewOf(engine);
  const auto& [a, b] = view.outline;
  const bool stored = a.x && a.y && b.x && b.y;
  if (view.heldParts != 1 || result.kind != QvoResultKind::CaptureRegion || result.symbology != qvo_id::kMicroPdf417 ||
      !stored || linked.compositeAttempts >= kMostCompositeAttempts) {
    return view.abort ? 0 : status;
  }
  ++linked.compositeAttempts;
  QvoLineScanState& scan = engine.lineScan;
  if (!QvoLocateLinkedQuad(engine, engine.image.workPixels, a, b, result)) {
    // The older half goes, so that the next line can store it afresh.
    if (view.outlineAge[0] >= view.outlineAge[1]) {
      scan.microPdfStart = {};
      scan.microPdfStartMisses = 0;
    } else {
      scan.microPdfEnd = {};
      scan.microPdfEndMisses = 0;
    }
    return status;
  }
  const auto& c = engine.linkedRegion.corners;  // A, B, CA, CB
  const int scanned = QvoScanLinkedQuad(engine, {c[0], c[2], c[1], c[3]}, QvoQuadReach::ByTenth);
  scan.microPdfStart = scan.microPdfEnd = {};
  scan.microPdfStartMisses = scan.microPdfEndMisses = 0;
  if (scanned > 0) return Abort(engine) ? 0 : scanned;
  return status;
}

std::optional<QvoQuad> QvoLinkedPdfBounds(QvoEngine& engine) {
  // The crossings lie on the outer edges of the side patterns, give or take a pixel or two, and the outline's
  // corners are the ends of the outer bars: the start pattern's wide bar and the stop pattern's terminating bar of
  // one module. Each trace starts on the darkest pixel within a module inside its crossing and expects runs as wide
  // as the patterns' wide bars.
  constexpr int kStartBarModules = 8, kStopBarModules = 7;
  constexpr int kBoundsMode = 2;
  const QvoLinkedView view = QvoLinkedViewOf(engine);
  const QvoSegment& segment = view.storedSegment;
  const QvoImageFrames& frames = engine.image;
  if (segment.Start() == segment.End() || !frames.workPixels) return std::nullopt;  // none stored, or no length
  const auto [startModule, stopModule] = view.moduleSizes;
  const QvoPoint d = QvoStepVector(segment.Start(), segment.End());
  const auto onBar = [&](QvoPoint crossing, QvoPoint inward, int module) {
    QvoPoint best = crossing;
    int darkest = 256;
    for (int k = 0; k <= std::max(module, 1); ++k) {
      const QvoPoint p = crossing + QvoStepRounded(inward, k);
      if (p.x < 0 || p.y < 0 || p.x >= frames.workWidth || p.y >= frames.workHeight) break;
      const int grey = frames.workPixels[size_t(p.y) * frames.workWidth + size_t(p.x)];
      if (grey < darkest) darkest = grey, best = p;
    }
    return best;
  };
  QvoOutlineCache cache;
  QvoOutlineTrace trace;
  QvoOutlineTracer tracer{engine.image, cache, trace};
  return QvoLinearSymbolBounds(tracer, onBar(segment.Start(), d, startModule), onBar(segment.End(), -d, stopModule),
                               kBoundsMode, kStartBarModules * startModule, kStopBarModules * stopModule, false);
}

int QvoDecodeLinkedPdfSegment(QvoEngine& engine, int status, QvoSymbolResult& result) {
  QvoLinkedSearch& linked = SearchOf(engine);
  const QvoLinkedView view = QvoLinkedViewOf(engine);
  const QvoSegment& segment = view.storedSegment;
  const bool stored = segment.Start() != QvoPoint{} || segment.End() != QvoPoint{};
  if (view.heldParts != 1 || result.kind != QvoResultKind::CaptureRegion || result.symbology != qvo_id::kPdf417 ||
      !stored || linked.pdfAttempts > kMostPdfAttempts) {
    return status;
  }
  ++linked.pdfAttempts;
  const auto bounds = QvoLinkedPdfBounds(engine);
  engine.lineScan.pdfStart = engine.lineScan.pdfStop = {};
  if (!bounds) return status;
  linked.trackingWords = {};
  return QvoScanLinkedQuad(engine, *bounds, QvoQuadReach::ByModules);
}

int QvoTryLinkedComponents(QvoEngine& engine, int status, QvoSymbolResult& result) {
  const auto on = [&engine](uint8_t group, const GroupField& field) {
    return QvoStoreField(engine, group, field) != 0;
  };
  namespace cc = composite_store;
  const bool microPdfWanted = on(pdf417_store::kGroup, pdf417_store::kMicroEnabled) ||
                              on(cc::kGroup, cc::kMicroPdfComponents) || on(tlc39_store::kGroup, tlc39_store::kEnabled);
  if (microPdfWanted) {
    int found = 0;
    {
      const MaskFor mask(engine, kMicroPdfOnly);
      found = QvoDecodeCompositeAbove(engine, status, result);
    }
    if (found > 0) return found;
    status = found;
  }
  if (on(pdf417_store::kGroup, pdf417_store::kEnabled) || on(cc::kGroup, cc::kPdf417Components)) {
    const MaskFor mask(engine, kPdf417Only);
    return QvoDecodeLinkedPdfSegment(engine, status, result);
  }
  return status;
}

}  // namespace kestro::qvo
