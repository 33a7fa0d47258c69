#include "decoders/qvo/result/linked_search.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "decoders/qvo/api/services.h"
#include "decoders/qvo/geometry/lines.h"
#include "decoders/qvo/geometry/outline.h"
#include "decoders/qvo/geometry/pixels.h"
#include "decoders/qvo/geometry/tracing.h"
#include "decoders/qvo/imaging/maths.h"
#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/linear/symbologies/databar.h"
#include "decoders/qvo/result/linear_links.h"
#include "decoders/qvo/result/result_context.h"
#include "decoders/qvo/result/symbology_ids.h"
#include "decoders/qvo/stacked/micropdf_rows.h"

namespace kestro::qvo {

namespace {

// Masks of the linear scheduler.
constexpr uint32_t kAllModules = 0xFFFFFFFFu;
constexpr uint32_t kPdf417Only = 0x8000;
constexpr uint32_t kMicroPdfOnly = 0x10000;  // also reads the composite components

// Scan modes of the line decode.
constexpr int kLineMode = 1;
constexpr int kRowMode = 2;

// Linked-search settings: the option bits of the first store byte of these groups.
constexpr uint8_t kPdfRowsGroup = 'L';
constexpr uint8_t kCompositeGroup = 'V';
constexpr uint8_t kTlc39Group = 'N';

constexpr int kMostCompositeAttempts = 3;
constexpr int kMostPdfAttempts = 2;
constexpr int kMostQuadScans = 2;
constexpr int kSubdivisionLevels = 7;
constexpr int kFinishBeforeLevel = 6;
constexpr int kMostFailedLinkedLines = 7;
constexpr int kHeldPartLineLimit = 50;
constexpr int kLineLimit = 15;

QvoLinkedSearch& Linked(QvoEngine& engine) { return Results(engine).linked; }

bool Abort(const QvoEngine& engine) { return engine.lineGeometry.decodeFound != 0; }
bool Stop(const QvoEngine& engine) { return engine.lineScan.budgetExhausted != 0; }

// The codewords a line across the PDF417 symbol being collected holds, row indicators included; 0 while unknown.
int NearMissScale(QvoEngine& engine) {
  const uint16_t columns = QvoPdf417RowStateOf(engine).dataColumns;
  return columns ? columns + 2 : 0;
}

// A PDF417 or MicroPDF417 component: its partner is the linear part.
bool IsComponent(uint8_t symbology) { return symbology == qvo_id::kPdf417 || symbology == qvo_id::kMicroPdf417; }

int DecodeLine(QvoEngine& engine, const QvoSegment& s, int mode, QvoLineResult* lineResult = nullptr) {
  QvoResultContext& results = Results(engine);
  if (results.lineDecoder) return results.lineDecoder(s.x0, s.y0, s.x1, s.y1, mode, lineResult);
  return QvoScanLineSegment(engine, s.x0, s.y0, s.x1, s.y1, mode, nullptr, lineResult, false);
}

// Sets the scheduler's mask for a search and back to all modules afterwards. A search nested in another one that
// narrowed the mask gives the outer one its narrowing back: widening it to all modules would let the outer
// search's remaining lines read the linear part again instead of its component.
class MaskFor {
 public:
  MaskFor(QvoEngine& engine, uint32_t mask) : engine_(engine) {
    const QvoLinearScheduler& scheduler = QvoLinear(engine).scheduler;
    if (scheduler.activeMask != scheduler.enabledMask) before_ = scheduler.activeMask;
    QvoSetLinearMask(engine, mask);
  }
  ~MaskFor() { QvoSetLinearMask(engine_, before_); }
  MaskFor(const MaskFor&) = delete;
  MaskFor& operator=(const MaskFor&) = delete;

 private:
  QvoEngine& engine_;
  uint32_t before_ = kAllModules;
};

// The slope of a segment in 1/1024, 0 for a vertical one.
int SlopeOf(const QvoSegment& s) {
  const int dx = s.x1 - s.x0;
  if (dx == 0) return 0;
  return int((dx / 2 + (int64_t(s.y1 - s.y0) << 10)) / dx);
}
QvoPoint CentreOf(const QvoSegment& s) { return {(s.x0 + s.x1 + 1) >> 1, (s.y0 + s.y1 + 1) >> 1}; }

// Where the lines of the first side move to from a segment: one row down, or one column right for a vertical one.
QvoPoint FirstSideStep(const QvoSegment& s, int slope) {
  if (s.y0 == s.y1) return {0, 1};
  if (s.x0 == s.x1) return {1, 0};
  return slope >= 0 ? QvoPoint{-1, 1} : QvoPoint{1, 1};
}

// The side of a search segment on which a held linear part's 2D component lies: +1 the first side, -1 the second,
// 0 either. The component stands above the linear part, on the left of its reading direction. This is the cross
// product of (0, dy) with the part's direction whenever the first side lies below the segment; a vertical segment's
// first side lies to its right, where that product would always answer the second side, so that the components of
// symbols turned by a quarter were never searched.
int ComponentSide(const QvoSegment& held, const QvoSegment& search, int slope) {
  const QvoPoint v = QvoStepVector(held.Start(), held.End());
  const QvoPoint above{v.y, -v.x};
  const QvoPoint first = FirstSideStep(search, slope);
  const int64_t towards = int64_t(above.x) * first.x + int64_t(above.y) * first.y;
  return towards > 0 ? 1 : towards < 0 ? -1 : 0;
}

QvoPoint Steps(QvoPoint d, int k) { return {(k * d.x) >> kQvoDirectionBits, (k * d.y) >> kQvoDirectionBits}; }

int Chebyshev(QvoPoint a, QvoPoint b) { return std::max(std::abs(b.x - a.x), std::abs(b.y - a.y)); }

// ---------------------------------------------------------------------------------------------------------------
// Locating the linked quad

// The working image the location reads, with its thresholded classes and runs.
struct QuadSearch {
  const QvoImageFrames& frames;
  const uint8_t* pixels;
  int length;  // L: the longer axis of A to B

  int ClassAt(QvoPoint p, int threshold) const { return QvoThresholdPixel(frames, pixels, p.x, p.y, threshold); }
  QvoRun Run(QvoPoint from, int threshold, QvoPoint d) const {
    return QvoRunEnd(frames, pixels, from.x, from.y, threshold, d);
  }
  bool StrictlyInside(QvoPoint p) const {
    return p.x > 0 && p.x < frames.workWidth && p.y > 0 && p.y < frames.workHeight;
  }
  int Reach() const { return std::max<int>(frames.workWidth, frames.workHeight); }
};

// Moves a point along or against d to the end of its run: light runs go along `lightAlong`, dark ones against it.
// None when the point lies outside.
std::optional<QvoRun> SnapRun(const QuadSearch& q, QvoPoint p, int threshold, QvoPoint lightAlong) {
  const int cls = q.ClassAt(p, threshold);
  if (cls == kQvoOutside) return std::nullopt;
  return q.Run(p, threshold, cls == kQvoLight ? lightAlong : -lightAlong);
}

// The corner of the 2D part beside an outline point P: lines start at Q + k N and run along `along`; the corner is
// the last run end that keeps to the reference direction.
std::optional<QvoPoint> FindCorner(const QuadSearch& q, QvoPoint p, QvoPoint base, QvoPoint d, QvoPoint along,
                                   int threshold) {
  constexpr int kFirstLine = 10;
  constexpr int kShortestRun = 5, kLongestRun = 20;
  constexpr int kEnoughGood = 2;
  for (int pass = 0; pass < 2; ++pass) {
    const QvoPoint n = pass == 0 ? QvoPoint{-d.y, d.x} : QvoPoint{d.y, -d.x};
    int good = 0;
    std::optional<QvoPoint> lastGood;
    QvoPoint reference{};
    int k = kFirstLine;
    bool missed = false;
    while (!missed) {
      const QvoPoint s = base + Steps(n, k);
      const QvoRun run = q.Run(s, threshold, along);
      const QvoPoint f = run.end;
      bool nextLine = false;
      if (good > kEnoughGood && run.steps > kLongestRun) return lastGood;
      if (run.steps < kShortestRun || run.steps > kLongestRun) {
        missed = true;
      } else if (k == kFirstLine) {
        reference = p - f;
        nextLine = true;
      } else {
        // How far this run's end lies off the line through P along the reference, measured across the reference:
        // dividing by its smaller component would magnify a pixel of jitter.
        const QvoPoint off = p - f;
        int deviation = 0;
        if (reference.x == 0) {
          deviation = off.x;
        } else if (reference.y == 0) {
          deviation = off.y;
        } else if (std::abs(reference.x) >= std::abs(reference.y)) {
          deviation = off.y - int(int64_t(off.x) * reference.y / reference.x);
        } else {
          deviation = off.x - int(int64_t(off.y) * reference.x / reference.y);
        }
        if (std::abs(deviation) <= 1) {
          lastGood = f;
          ++good;
          nextLine = true;
        } else if (good > 0) {
          return lastGood;
        } else {
          missed = true;
        }
      }
      if (nextLine) {
        ++k;
        if (k - kFirstLine > q.Reach()) return std::nullopt;
        // The start of the next line must lie in the image.
        if (!q.StrictlyInside(base + Steps(n, k)) || k > good + kFirstLine + 1) missed = true;
      }
    }
    if (k == kFirstLine + 2 && lastGood) return lastGood;
  }
  return std::nullopt;
}

// Follows one edge of the 2D part from P along g V, measuring runs across it along W, until the run across is a long
// one (an eighth of L): P then is the edge's corner. False when the walk leaves the image first.
bool TrackEdge(const QuadSearch& q, QvoPoint& p, QvoPoint v, int g, QvoPoint w, int& threshold, int startOffset) {
  constexpr int kExpectedRun = 3;
  const QvoPoint back = Steps(-w, 3);  // 3 pixels along -W
  QvoPoint bs = p + Steps(-w, startOffset);
  int k = 0, expected = kExpectedRun, n = 0;
  const int longRun = q.length / 8;
  for (;;) {
    QvoPoint s = bs + Steps(v, k) * g;
    const int cls = q.ClassAt(s, threshold);
    if (cls == kQvoOutside) return false;
    if (cls == kQvoDark) {
      bs = s + back;
      s = bs;
      k = 0;
      expected = kExpectedRun;
    }
    const QvoRun run = q.Run(s, threshold, w);
    int steps = run.steps;
    if (std::abs(steps - expected) <= 2) {
      if (steps == expected) threshold = QvoLineMidThreshold(q.frames, q.pixels, p.x, p.y, q.length / 4, w);
      expected = steps;
      p = run.end;
      if (steps > 4) {
        expected = kExpectedRun;
        k = 1;
        bs = run.end + back;
      }
    }
    ++k;
    if (++n > q.Reach()) steps = longRun;
    if (!q.StrictlyInside(s) || steps >= longRun) return steps >= longRun;
  }
}

int FoldedAngle(int a, int b) {
  int difference = std::abs(a - b) % 360;
  return difference > 180 ? 360 - difference : difference;
}
int DirectionDeg(QvoPoint from, QvoPoint to) {
  const int angle = ImgAtan2Deg(to.y - from.y, to.x - from.x);
  return angle < 0 ? angle + 360 : angle;
}

// Right-ish corners and opposite sides of about one length.
bool PlausibleQuad(QvoPoint a, QvoPoint b, QvoPoint cb, QvoPoint ca) {
  constexpr int kLeastAngle = 45, kLargestAngle = 135;
  const std::array<QvoPoint, 4> round{a, b, cb, ca};
  for (int i = 0; i < 4; ++i) {
    const QvoPoint corner = round[i], previous = round[(i + 3) % 4], next = round[(i + 1) % 4];
    const int angle = FoldedAngle(DirectionDeg(corner, previous), DirectionDeg(corner, next));
    if (angle < kLeastAngle || angle > kLargestAngle) return false;
  }
  const auto balanced = [](int first, int second) { return std::abs(first - second) < std::max(first, second) / 5; };
  return balanced(Chebyshev(a, b), Chebyshev(ca, cb)) && balanced(Chebyshev(a, ca), Chebyshev(b, cb));
}

}  // namespace

void QvoLinkedSearchRestart(QvoEngine& engine) {
  QvoLinkedSearch& linked = Linked(engine);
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

bool QvoLocateLinkedQuad(QvoEngine& engine, const uint8_t* pixels, QvoPoint a, QvoPoint b, QvoSymbolResult& result) {
  const QvoImageFrames& frames = engine.image;
  if (!pixels) return false;
  const QuadSearch q{frames, pixels, Chebyshev(a, b)};
  const QvoPoint d = QvoStepVector(a, b);
  const QvoPoint ten = Steps(d, 10);
  int ta = QvoLineMidThreshold(frames, pixels, (a - ten).x, (a - ten).y, q.length / 8, d);
  int tb = QvoLineMidThreshold(frames, pixels, (b + ten).x, (b + ten).y, q.length / 8, -d);

  const auto snapA = SnapRun(q, a, ta, d);
  if (!snapA) return false;
  if (snapA->steps <= 4) a = snapA->end;
  auto ca = FindCorner(q, a, a - ten, d, d, ta);
  if (!ca) return false;
  const auto snapCa = SnapRun(q, *ca, ta, d);
  if (!snapCa) return false;
  ca = snapCa->end;

  const auto snapB = SnapRun(q, b, tb, -d);
  if (!snapB) return false;
  if (snapB->steps <= 4) b = snapB->end;
  auto cb = FindCorner(q, b, b + ten, d, -d, tb);
  if (!cb) return false;
  if (const auto snapCb = SnapRun(q, *cb, tb, -d)) cb = snapCb->end;

  const QvoPoint e = QvoStepVector(*ca, *cb);
  QvoPoint v = QvoStepVector(*ca, a);
  if (int64_t(d.y) * v.x - int64_t(d.x) * v.y < 0) v = -v;
  const QvoPoint w{-v.y, v.x};
  QvoPoint v2 = QvoStepVector(*cb, b);
  if (int64_t(e.y) * v2.x - int64_t(e.x) * v2.y < 0) v2 = -v2;
  const QvoPoint w2{v2.y, -v2.x};

  const bool nested = engine.linkedRegion.nestedSearch != 0;
  if (!TrackEdge(q, a, v, 1, w, ta, 3)) return false;
  if (!nested && !TrackEdge(q, *ca, v, -1, w, ta, 3)) return false;
  if (!TrackEdge(q, b, v2, 1, w2, tb, 3)) return false;
  if (!nested && !TrackEdge(q, *cb, v2, -1, w2, tb, 5)) return false;

  a = QvoToFullCoords(frames, a);
  b = QvoToFullCoords(frames, b);
  ca = QvoToFullCoords(frames, *ca);
  cb = QvoToFullCoords(frames, *cb);
  if (!engine.linkedRegion.skipTests && !PlausibleQuad(a, b, *cb, *ca)) return false;
  const auto insideFull = [&frames](QvoPoint p) {
    return p.x > 0 && p.x < frames.fullWidth && p.y > 0 && p.y < frames.fullHeight;
  };
  if (!insideFull(a) || !insideFull(b) || !insideFull(*ca) || !insideFull(*cb)) return false;

  const std::array<QvoPoint, 4> corners{a, b, *ca, *cb};
  for (int i = 0; i < 4; ++i) {
    result.geometry.corners[i] = {uint16_t(corners[i].x), uint16_t(corners[i].y)};
    engine.linkedRegion.corners[i] = corners[i];
  }
  engine.linkedRegion.found = 1;
  return true;
}

int QvoScanLinkedQuad(QvoEngine& engine, const std::array<QvoPoint, 4>& quad, int mode) {
  QvoLinkedSearch& linked = Linked(engine);
  if (linked.quadScans >= kMostQuadScans) {
    linked.retryWord = 0;
    return 0;
  }
  if (++linked.quadScans == kMostQuadScans) linked.retryWord = 0;

  // Module sizes into the full image's scale: the scan runs there.
  const QvoImageFrames& frames = engine.image;
  std::array<int32_t, 2> modules = QvoLinkedViewOf(engine).moduleSizes;
  for (int32_t& m : modules) {
    if (frames.scaleMode == QvoScaleMode::Enlarged) m = frames.scaleFactor ? 2 * m / frames.scaleFactor : m;
    if (frames.scaleMode == QvoScaleMode::Reduced) m = frames.scaleFactor * m / 2;
  }
  // Lines across the quad are lengthened at both ends, so that the rows they cross keep their quiet zones.
  const auto lengthened = [&](QvoPoint start, QvoPoint end) {
    QvoPoint newStart, newEnd;
    if (mode == 0) {
      const QvoPoint u = QvoStepVector(start, end);
      newStart = start - Steps(u, modules[0]);
      newEnd = end + Steps(u, 5 * modules[1] / 2);
    } else {
      newStart = (start * 11 - end) / 10;
      newEnd = (end * 11 - start) / 10;
    }
    return QvoSegment{newStart.x, newStart.y, newEnd.x, newEnd.y};
  };
  const std::array<QvoSegment, 2> rails{lengthened(quad[0], quad[2]), lengthened(quad[1], quad[3])};
  const int lowest = std::min({rails[0].y0, rails[0].y1, rails[1].y0, rails[1].y1});
  const int highest = std::max({rails[0].y0, rails[0].y1, rails[1].y0, rails[1].y1});
  if (lowest < 2 || highest >= frames.fullHeight - 2) return 0;

  QvoFullImageGuard full(engine.image);
  struct InQuad {
    QvoLinkedSearch& linked;
    QvoMicroPdfStage& micro;
    InQuad(QvoLinkedSearch& l, QvoMicroPdfStage& m) : linked(l), micro(m) {
      linked.inQuad = true;
      micro.partsMustAgree = true;
    }
    ~InQuad() {
      linked.inQuad = false;
      micro.partsMustAgree = false;
    }
  } inQuad(linked, *QvoLinear(engine).stacked.micro);
  int status = 0;
  const auto finished = [&] { return status > 0 || Abort(engine); };
  QvoSegment line = rails[0];
  for (const QvoSegment& rail : rails) {
    line = rail;
    status = DecodeLine(engine, line, kRowMode);
    if (finished() || Stop(engine)) break;
  }
  for (int level = 1; level <= kSubdivisionLevels && !finished() && !Stop(engine); ++level) {
    if (level == kFinishBeforeLevel) QvoPdf417RequestFinish(engine);
    const int parts = 1 << level;
    for (int j = 1; j < parts && !finished(); j += 2) {
      const QvoPoint start{(j * rails[0].x0 + (parts - j) * rails[1].x0) >> level,
                           (j * rails[0].y0 + (parts - j) * rails[1].y0) >> level};
      const QvoPoint end{(j * rails[0].x1 + (parts - j) * rails[1].x1) >> level,
                         (j * rails[0].y1 + (parts - j) * rails[1].y1) >> level};
      // Cut to the quad's other two edges, then lengthened as the rails are: a line ending on the symbol's sides
      // would leave its rows no quiet zone to be read by.
      line = lengthened(QvoLineIntersect(start, end, quad[0], quad[1]), QvoLineIntersect(start, end, quad[2], quad[3]));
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
  QvoLinkedSearch& linked = Linked(engine);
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
  const int scanned = QvoScanLinkedQuad(engine, {c[0], c[2], c[1], c[3]}, 1);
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
  QvoLinkedSearch& linked = Linked(engine);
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
  return QvoScanLinkedQuad(engine, *bounds, 0);
}

int QvoTryLinkedComponents(QvoEngine& engine, int status, QvoSymbolResult& result) {
  constexpr uint8_t kBit0 = 1 << 0, kBit1 = 1 << 1;
  const uint8_t pdfRows = QvoSettingByte(engine, kPdfRowsGroup, 0);
  const uint8_t composite = QvoSettingByte(engine, kCompositeGroup, 0);
  const uint8_t tlc39 = QvoSettingByte(engine, kTlc39Group, 0);
  if ((pdfRows & kBit1) || (composite & kBit0) || (tlc39 & kBit0)) {
    int found = 0;
    {
      const MaskFor mask(engine, kMicroPdfOnly);
      found = QvoDecodeCompositeAbove(engine, status, result);
    }
    if (found > 0) return found;
    status = found;
  }
  if ((pdfRows & kBit0) || (composite & kBit1)) {
    const MaskFor mask(engine, kPdf417Only);
    return QvoDecodeLinkedPdfSegment(engine, status, result);
  }
  return status;
}

namespace {

// While composite components are read, a line that read a MicroPDF417 row only in part, and found nothing in it
// that earlier lines had not read, does not show that the rescan is still on the symbol: the bars of the linear part
// beside a component imitate the same start of a row on every line across them, and the walk would spend the
// image's line budget there.
bool NothingNewRead(QvoEngine& engine, uint32_t mask) {
  const QvoSymbolResult& result = engine.result;
  const bool components = QvoSettingByte(engine, kCompositeGroup, 0) & 1;
  return components && mask == kMicroPdfOnly && result.symbology == qvo_id::kMicroPdf417 &&
         result.kind == QvoResultKind::StackedRows && QvoMicroPdfPartAddedNothing(engine);
}

}  // namespace

int QvoRescanForLinked(QvoEngine& engine, const QvoSegment& segment, QvoSymbolResult& result) {
  QvoLinkedSearch& linked = Linked(engine);
  // The linked search may lay more segments than the image's usual budget.
  QvoLineScanState& scan = engine.lineScan;
  struct ExtendedBudget {
    QvoLineScanState& scan;
    const uint32_t before;
    explicit ExtendedBudget(QvoLineScanState& s) : scan(s), before(s.extendedBudget) { scan.extendedBudget = 1; }
    ~ExtendedBudget() { scan.extendedBudget = before; }
  } extended(scan);

  const QvoLinkedView view = QvoLinkedViewOf(engine);
  int missLimit = 3;
  uint32_t mask = kAllModules;
  linked.nearMissScale = 0;
  if (view.pdfCollecting) {
    mask = kPdf417Only;
    linked.nearMissScale = NearMissScale(engine);
    if (view.pdfLinkedPending) {
      const MaskFor masked(engine, mask);
      const int status = QvoDecodeLinkedPdfSegment(engine, 0, result);
      if (status > 0 || Abort(engine)) return status;
    }
  } else if (view.microPdfCollecting) {
    mask = kMicroPdfOnly;
    missLimit = 1;
  }
  const MaskFor masked(engine, mask);

  const QvoImageFrames& frames = engine.image;
  const bool vertical = segment.x0 == segment.x1;
  int slope = SlopeOf(segment);
  QvoSegment line = segment;
  int status = 0;
  for (const int sign : {1, -1}) {
    line = segment;
    int step = 1, failed = 0;
    for (;;) {
      if (vertical) {
        line.x0 = line.x1 = line.x0 + sign * step;
        if (line.x0 < 0 || line.x0 >= frames.workWidth) break;
      } else {
        const QvoPoint c = CentreOf(line);
        const QvoPoint through = slope >= 0 ? QvoPoint{c.x - sign * step, c.y + sign * step}
                                            : QvoPoint{c.x + sign * step, c.y + sign * step};
        const auto next = QvoLineThroughImage(frames, through.x, through.y, slope);
        if (!next || Stop(engine)) break;
        line = *next;
      }
      QvoLineResult lineResult{};
      status = DecodeLine(engine, line, kLineMode, &lineResult);
      if (status > 0 || Abort(engine)) return status;
      if (lineResult.refinedSlopeAvailable) slope = lineResult.refinedSlope;
      step = linked.nearMissScale != 0 && -status >= linked.nearMissScale / 2 ? 2 : 1;
      if (QvoLinkedViewOf(engine).pdfLinkedPending) {
        const int pdf = QvoDecodeLinkedPdfSegment(engine, status, result);
        if (pdf > 0 || Abort(engine)) return pdf;
      }
      if (-status >= missLimit && !NothingNewRead(engine, mask)) {
        failed = 0;
      } else if (++failed > kMostFailedLinkedLines) {
        break;
      }
    }
  }
  if (linked.nearMissScale == 0) return status > 0 ? status : 0;
  linked.collectionMarked = true;
  QvoPdf417RequestFinish(engine);
  return DecodeLine(engine, line, kLineMode);
}

int QvoRescanParallelLines(QvoEngine& engine, const QvoSegment& segment, QvoSymbolResult& result) {
  const QvoImageFrames& frames = engine.image;
  const QvoLinkedView view = QvoLinkedViewOf(engine);
  const int limit = view.heldParts > 0 ? kHeldPartLineLimit : kLineLimit;
  QvoPoint v = QvoStepVector(segment.Start(), segment.End());
  if (v == QvoPoint{}) return 0;
  // The rounds step to the left of the segment's direction. A held linear part's component stands on the left of
  // the part's reading direction: a segment laid the other way round would lead the rounds away from it.
  if (view.sideSegment) {
    const QvoPoint reading = QvoStepVector(view.sideSegment->Start(), view.sideSegment->End());
    if (int64_t(v.x) * reading.x + int64_t(v.y) * reading.y < 0) v = -v;
  }
  const QvoPoint sideways{(2 * v.y + kQvoHalfPixel / 2) >> kQvoDirectionBits,
                          (kQvoHalfPixel / 2 - 2 * v.x) >> kQvoDirectionBits};
  QvoSegment line = segment;
  int count = 0;
  while (count < limit) {
    line.x0 += sideways.x;
    line.y0 += sideways.y;
    line.x1 += sideways.x;
    line.y1 += sideways.y;
    QvoExtendSegmentToImage(frames, line, true);
    const bool outside = std::min({line.x0, line.y0, line.x1, line.y1}) < 0 || line.x0 >= frames.workWidth ||
                         line.x1 >= frames.workWidth || line.y0 >= frames.workHeight || line.y1 >= frames.workHeight;
    if (outside) break;
    const int status = DecodeLine(engine, line, kLineMode);
    if (!QvoLinkedViewOf(engine).pdfLinkedPending) {
      if (status > 0) return status;
      count = status < 0 ? 0 : count + 1;
    } else {
      const int pdf = QvoDecodeLinkedPdfSegment(engine, status, result);
      if (pdf > 0 || Stop(engine)) return pdf;
      count = pdf != 0 ? 0 : count + 1;
    }
  }
  // The given segment once more, for the PDF417 collection to finish with: only its rows are read, since the caller
  // has read the segment already, and the same pixels read twice would confirm a symbol that asks for two lines.
  QvoPdf417RequestFinish(engine);
  const MaskFor rows(engine, kPdf417Only);
  const int last = DecodeLine(engine, segment, kLineMode);
  return last < 0 ? 0 : last;
}

int QvoRescanShifted(QvoEngine& engine, const QvoSegment& segment) {
  const QvoImageFrames& frames = engine.image;
  const auto telling = [](int status) { return status > 0 || status == kQvoLinkedPartExpected; };
  int status = DecodeLine(engine, segment, kLineMode);
  if (telling(status)) return status;
  const bool steep = std::abs(segment.x1 - segment.x0) < std::abs(segment.y1 - segment.y0);
  const auto moved = [&](bool start, int by) {
    QvoSegment s = segment;
    int& x = start ? s.x0 : s.x1;
    int& y = start ? s.y0 : s.y1;
    if (by > 0) {
      if (steep && x < frames.workWidth - 2) {
        x += 2;
      } else if (y < frames.workHeight - 2) {
        y += 2;
      }
    } else {
      if (steep && x >= 3) {
        x -= 2;
      } else if (y >= 3) {
        y -= 2;
      }
    }
    return s;
  };
  // An end point that cannot move, being at the border, leaves the very segment just decoded: reading the same
  // pixels again would only confirm their read to the reread stage, which asks for a read from another line.
  for (const auto& [start, by] : {std::pair{true, 2}, {true, -2}, {false, -2}, {false, 2}}) {
    const QvoSegment variant = moved(start, by);
    if (variant == segment) continue;
    status = DecodeLine(engine, variant, kLineMode);
    if (telling(status)) return status;
  }
  return status;
}

int QvoRescanAdjacentLines(QvoEngine& engine, const QvoSegment& segment, QvoSymbolResult& result) {
  const QvoImageFrames& frames = engine.image;
  const QvoLinkedView view = QvoLinkedViewOf(engine);
  int limit = view.heldParts > 0 && QvoHeldPartIsUpcEanOr39(engine) ? kHeldPartLineLimit : kLineLimit;
  const int slope = SlopeOf(segment);
  const int side = view.sideSegment ? ComponentSide(*view.sideSegment, segment, slope) : 0;
  bool shifted = false;
  for (const int sign : {1, -1}) {
    if ((sign == 1 && side == -1) || (sign == -1 && side == 1)) continue;
    QvoSegment line = segment;
    int count = 0;
    for (;;) {
      if (segment.y0 == segment.y1) {
        line.y0 = line.y1 = line.y0 + sign;
        if (line.y0 < 0 || line.y0 >= frames.workHeight) break;
      } else if (segment.x0 == segment.x1) {
        line.x0 = line.x1 = line.x0 + sign;
        if (line.x0 < 0 || line.x0 >= frames.workWidth) break;
      } else {
        const QvoPoint c = CentreOf(line);
        const QvoPoint through = slope >= 0 ? QvoPoint{c.x - sign, c.y + sign} : QvoPoint{c.x + sign, c.y + sign};
        const auto next = QvoLineThroughImage(frames, through.x, through.y, slope);
        if (!next) break;
        line = *next;
      }
      if (count > limit / 2) shifted = true;
      const int status = shifted ? QvoRescanShifted(engine, line) : DecodeLine(engine, line, kLineMode);
      if (status > 0 || Stop(engine)) return status;
      if (QvoLinkedViewOf(engine).compositeExpected) {
        int found = 0;
        {
          const MaskFor mask(engine, kMicroPdfOnly);
          found = QvoDecodeCompositeAbove(engine, status, result);
        }
        if (found > 0) return found;
      }
      if (Abort(engine)) return status;
      if (status == kQvoLinkedPartExpected) {
        if (QvoIsDataBarOmniOrExpanded(result.symbology)) break;
        count = 0;
        limit = kLineLimit;
        shifted = false;
      } else if (++count >= limit) {
        break;
      }
    }
  }
  return 0;
}

}  // namespace kestro::qvo
