// The result-relative capture region: whether a rule applies to a decoded result, where its area lies, whether the
// area fits the field of view, and why it cannot be captured.
#include "decoders/qvo/capture/capture_region.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "decoders/qvo/geometry/bar_corners.h"
#include "decoders/qvo/geometry/edge_scan.h"
#include "decoders/qvo/geometry/outline.h"
#include "decoders/qvo/geometry/pixels.h"
#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/protocol/editing.h"
#include "decoders/qvo/protocol/groups.h"

namespace kestro::qvo {
namespace {

namespace direction = capture_direction;
using Mode = QvoCaptureRule::Mode;

// The readiness must equal this value exactly. The region code compares it with != and does not
// test it bit by bit.
constexpr uint32_t kCaptureReady = 0xFF;           // the readiness a capture needs
// This limit is applied to scale modes 2 and above, where the area comes from the rule and not
// from measured sides. An area of exactly this size still passes.
constexpr int64_t kLargestCaptureArea = 0x144000;  // pixels of the largest image
constexpr uint8_t kPdf417Rows = 33;
constexpr int kBoundsMode = 2;  // full-image outline, repaired and checked

QvoPoint Corner(const QvoSymbolResult& result, size_t i) {
  return {result.geometry.corners[i].x, result.geometry.corners[i].y};
}
void SetCorner(QvoSymbolResult& result, size_t i, QvoPoint p) {
  // The result stores 16-bit unsigned coordinates, while the corner finders work with signed ones.
  // A corner at x = -5 is stored as 0; a bare cast would turn it into 65531.
  result.geometry.corners[i] = {uint16_t(std::clamp(p.x, 0, 0xFFFF)), uint16_t(std::clamp(p.y, 0, 0xFFFF))};
}
// Corners 0, 1, 3, 2 of the result: a quad in winding order.
QvoQuad ResultQuad(const QvoSymbolResult& result) {
  return {Corner(result, 0), Corner(result, 1), Corner(result, 3), Corner(result, 2)};
}

// The longer of the two axis distances, not the Euclidean length: (10, 10) to (110, 60) gives 100,
// not 112.
int Chebyshev(QvoPoint a, QvoPoint b) { return std::max(std::abs(b.x - a.x), std::abs(b.y - a.y)); }

// The result's data in reading order, whichever way the module stored it.
std::vector<uint8_t> ForwardData(const QvoSymbolResult& result) {
  std::vector<uint8_t> bytes(result.dataLength);
  // Null data yields an empty vector whatever dataLength says, so a pattern is then matched
  // against no bytes.
  if (result.data == nullptr) return {};
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = result.direction < 0 ? *(result.data - std::ptrdiff_t(i)) : result.data[i];
  return bytes;
}

// A zero symbology, length or pattern length in the rule means that the field does not restrict
// the match. The pattern is tested last because it needs a copy of the data.
bool RuleMatches(const QvoCaptureRule& rule, const QvoSymbolResult& result) {
  if (rule.mode == Mode::Off) return false;
  if (rule.symbology != 0 && rule.symbology != result.symbology) return false;
  if (rule.length != 0 && rule.length != result.dataLength) return false;
  return rule.patternLength == 0 || EditPatternMatch(rule.Pattern(), ForwardData(result));
}

// The capture's status reporting, on when the control word asks for it.
class Reporter {
 public:
  Reporter(QvoEngine& engine) : status_(engine.signatureCapture) {
    // The control bit is read once here, so a reporter keeps its on or off state for its whole
    // life.
    on_ = (QvoCaptureControl(engine.protocol) & capture_control::kSignatureReporting) != 0;
  }
  // A later report overwrites the class and detail of an earlier one. Reporters made in
  // QvoResultCorners and QvoResultCaptureRegion write to the same status.
  void Report(uint8_t statusClass, uint8_t detail = 0) {
    if (!on_) return;
    status_.statusClass = statusClass;
    status_.statusDetail = detail;
    status_.statusPending = 1;
  }

 private:
  QvoCaptureStatus& status_;
  bool on_ = false;
};

// Which way the rule's area leaves the field of view, remembered across images.
uint8_t FieldOfView(QvoEngine& engine, const QvoCaptureRule& rule, QvoCaptureRegion& region) {
  // Works from the corners the decoder left, before QvoResultCorners refines them. rule.unit must
  // not be zero, since it divides below; the caller checks that first.
  const QvoImageFrames& frames = engine.image;
  const QvoReferenceLine line = QvoResultReferenceLine(engine.result);
  const int c = QvoDirectionClass(line.p0, line.p1, frames.fullWidth, frames.fullHeight);
  const int64_t length = Chebyshev(line.p0, line.p1);
  const QvoPoint u = QvoStepVector(line.p0, line.p1);
  // Rule sizes are fractions of the reference line. With a line of 200 pixels and a unit of 100,
  // an offset of 50 becomes 100 pixels.
  const int64_t ox = length * rule.offsetX / rule.unit, oy = length * rule.offsetY / rule.unit;
  const int64_t w = length * rule.width / rule.unit, h = length * rule.height / rule.unit;
  // The step vector has 11 fractional bits, so 2048 stands for one. The offset is turned into the
  // line's direction and added to the line's midpoint; for a line pointing right, a positive
  // offsetY moves the centre down the image.
  const QvoPoint centre{int32_t(((u.x * ox) >> 11) + ((line.p0.x + line.p1.x) >> 1) - ((u.y * oy) >> 11)),
                        int32_t(((u.y * ox) >> 11) + ((line.p0.y + line.p1.y) >> 1) - ((-u.x * oy) >> 11))};
  // The shift is 12, not 11, because it also halves: a width of 400 along a level line gives a
  // step of 200 each way from the centre.
  const QvoPoint along{int32_t((w * u.x) >> 12), int32_t((w * u.y) >> 12)};
  const QvoPoint across{int32_t((h * u.y) >> 12), int32_t((h * -u.x) >> 12)};
  QvoPoint a = centre - along, b = centre + along, t = centre + across, d = centre - across;
  // The slots are named for the points they hold before the reorder.
  QvoOrderSideMidpoints(b, a, t, d, c);

  uint8_t code = direction::kInside;
  const int64_t pw = frames.fullWidth == 0 ? 0 : 100 * w / frames.fullWidth;
  const int64_t ph = frames.fullHeight == 0 ? 0 : 100 * h / frames.fullHeight;
  // Both percentages must be at or below the minimum for the area to count as too small. With a
  // minimum of 10, a width of 120 in a 1280-pixel image gives 9 percent, but a height of 11
  // percent would still let it through.
  if (pw <= rule.minimumSize && ph <= rule.minimumSize) {
    region.directionBits = 0;
    code = direction::kTooSmall;
  } else {
    // One bit per midpoint outside the image: 1 right, 2 left, 4 top, 8 bottom.
    const int outside = (QvoPointInFullImage(frames, b) ? 0 : 1) | (QvoPointInFullImage(frames, a) ? 0 : 2) |
                        (QvoPointInFullImage(frames, t) ? 0 : 4) | (QvoPointInFullImage(frames, d) ? 0 : 8);
    // A single left or right exit wins over top and bottom, so 5 (right and top) reports the right
    // side. When both left and right are out, a lone top or bottom decides, as in 7 and 11. What
    // remains, 3, 12 and 15, has opposite sides out with no single way to move.
    switch (outside) {
      case 0:
        region.directionBits = 0;
        code = direction::kInside;
        break;
      case 1:
      case 5:
      case 9:
      case 13:
        code = direction::kSideB;
        break;
      case 2:
      case 6:
      case 10:
      case 14:
        code = direction::kSideA;
        break;
      case 4:
      case 7:
        code = direction::kSideT;
        break;
      case 8:
      case 11:
        code = direction::kSideD;
        break;
      default:
        code = direction::kCannotFit;
        break;
    }
    // The flag was set by an earlier image and is used up here, so the message appears once before
    // directions are given again.
    if (code != direction::kInside && region.cannotFit) {
      region.cannotFit = false;
      code = direction::kCannotFit;
    }
  }
  region.directionBits |= code;
  const uint8_t bits = region.directionBits;
  const bool sideways = (bits & direction::kSideA) && (bits & direction::kSideB);
  const bool upDown = (bits & direction::kSideT) && (bits & direction::kSideD);
  // Opposite sides seen over several images mean that moving does not help. If one image leaves on
  // the left (bits 2) and the next on the right (bits 3), the second still returns its own code,
  // and the next image that is not inside returns kCannotFit.
  if (sideways || upDown) {
    region.cannotFit = true;
    region.directionBits = 0;
  }
  return code;
}

// Both rectangles share one coordinate frame. For Mode::Symbol it starts at the symbol's corner;
// otherwise its origin is the symbol's centre.
struct CaptureArea {
  QvoRect capture, symbol;
  int width = 0, height = 0;
};

// The capture rectangle in symbol-centred pixels; the failing class and detail otherwise.
std::optional<CaptureArea> AreaOf(const QvoCaptureRule& rule, const QvoSymbolResult& result, Reporter& reporter) {
  const QvoPoint c0 = Corner(result, 0);
  // Corners 0 and 2 form a side, not a diagonal, because the winding order is 0, 1, 3, 2.
  const int64_t l0 = uint16_t(Chebyshev(c0, Corner(result, 1))), l1 = uint16_t(Chebyshev(c0, Corner(result, 2)));
  CaptureArea area;
  if (rule.mode == Mode::Symbol) {
    area.width = int(l0);
    area.height = int(l1);
    area.capture = area.symbol = {0, 0, area.width, area.height};
    return area;
  }
  const int64_t unit = rule.unit, units = rule.symbolHeight;
  // Both values divide below. A zero here also made the caller skip the field-of-view check, so
  // this is where such a rule gets refused and reported.
  if (unit == 0 || units == 0) {
    reporter.Report(capture_class::kRule, 0);
    return std::nullopt;
  }
  int64_t l = l0;
  // Scale mode 1 derives the symbol's height from the rule's proportions instead of the measured
  // side: unit 100, symbolHeight 50 and a side of 201 give (50 + 10050) / 100 = 101.
  int64_t hs = rule.scaleMode == 1 ? (unit / 2 + units * l0) / unit : l1;
  // Half the divisor is added to round to the nearest pixel. A side of 200, unit 100 and width 150
  // give 300.
  int64_t w = (unit / 2 + l0 * rule.width) / unit;
  int64_t h = (units / 2 + hs * rule.height) / units;
  int64_t ox = (l0 * rule.offsetX + unit / 2) / unit;
  int64_t oy = (hs * rule.offsetY + units / 2) / units;
  if (rule.scaleMode >= 2) {
    // The length unit is a multiple of the symbol's own size word.
    const int64_t size = result.geometry.lead, factor = rule.scaleMode - 1;
    // Scale mode 2 uses the size word once, mode 3 twice: a size of 120 gives 120 or 240 pixels
    // per unit. The measured sides no longer matter from here on.
    const int64_t u = factor * size;
    l = u;
    hs = int64_t(uint16_t(size * units / unit)) * factor;
    w = u * rule.width / unit;
    h = u * rule.height / unit;
    ox = u * rule.offsetX / unit;
    oy = u * rule.offsetY / unit;
    if (w * h > kLargestCaptureArea) {
      reporter.Report(capture_class::kRule, 1);
      return std::nullopt;
    }
  }
  area.width = int(w);
  area.height = int(h);
  // The far edges are computed from the near ones so that the size stays exactly w by h. An odd
  // width of 301 with no offset runs from -151 to 150.
  area.capture.x0 = int32_t(ox - (w + 1) / 2);
  area.capture.y0 = int32_t(oy - (h + 1) / 2);
  area.capture.x1 = area.capture.x0 + int32_t(w);
  area.capture.y1 = area.capture.y0 + int32_t(h);
  area.symbol = {int32_t(-l / 2), int32_t(-hs / 2), int32_t(l / 2), int32_t(hs / 2)};
  return area;
}

// The rule's pre-check: the symbol (or, for the symbol itself, the frame around each corner) must be sharp.
bool SharpEnough(QvoEngine& engine, const QvoCaptureRule& rule, const QvoQuad& quad) {
  const QvoLumaView full = engine.image.Full();
  if (rule.mode != Mode::Symbol) return QvoQuadSharpEnough(quad, full, rule.preCheck);
  // All four corner frames must pass; one blurred corner refuses the capture.
  for (const QvoPoint& corner : quad) {
    const QvoBox box = QvoBoxAroundPoint(engine.image, corner.x, corner.y);
    const QvoQuad boxQuad{box.topLeft, QvoPoint{box.bottomRight.x, box.topLeft.y}, box.bottomRight,
                          QvoPoint{box.topLeft.x, box.bottomRight.y}};
    if (!QvoQuadSharpEnough(boxQuad, full, rule.preCheck)) return false;
  }
  return true;
}

// Shared exit for refusals in QvoResultCaptureRegion. It files no report itself, so a reason has
// to be reported before the call.
int Fail(QvoEngine& engine) {
  engine.signatureCapture.state = QvoCaptureStatus::State::Failed;
  QvoResetImageState(engine);
  return 0;
}

}  // namespace

QvoReferenceLine QvoResultReferenceLine(const QvoSymbolResult& result) {
  const QvoPoint c0 = Corner(result, 0), c1 = Corner(result, 1), c2 = Corner(result, 2), c3 = Corner(result, 3);
  if (!QvoIsAreaSymbology(result.symbology)) return {c0, c1};
  // In the order ResultQuad uses, corners 0 and 2 bound one side and 1 and 3 the opposite one, so
  // the line crosses the middle of the symbol. Corners (0, 0), (100, 0), (0, 80), (100, 80) give
  // (0, 40) to (100, 40).
  return {{(c0.x + c2.x) >> 1, (c0.y + c2.y) >> 1}, {(c1.x + c3.x) >> 1, (c1.y + c3.y) >> 1}};
}

int QvoDirectionClass(QvoPoint p0, QvoPoint p1, int fullWidth, int fullHeight) {
  // The sector limit is the angle of the image diagonal, about 37 degrees for a 4:3 image. A line
  // at 40 degrees is therefore classed as 4 and not as 1.
  const int a = ImgAtan2Deg(fullHeight / 2, fullWidth / 2);
  const int d = ImgAtan2Deg(p1.y - p0.y, p1.x - p0.x);
  if (d >= -a && d <= a) return 1;
  if (d > a && d < 180 - a) return 4;
  if (d >= a - 179 && d < -a) return 3;
  return 2;
}

// Takes the midpoints at the line's end, its start and its two flanks, and leaves them as image
// right, left, top and bottom. For class 3, where the line points up, its end becomes the top and
// its start the bottom.
void QvoOrderSideMidpoints(QvoPoint& s0, QvoPoint& s1, QvoPoint& s2, QvoPoint& s3, int directionClass) {
  const QvoPoint o0 = s0, o1 = s1, o2 = s2, o3 = s3;
  switch (directionClass) {
    case 2:
      s0 = o1, s1 = o0, s2 = o3, s3 = o2;
      break;
    case 3:
      s0 = o3, s1 = o2, s2 = o0, s3 = o1;
      break;
    case 4:
      s0 = o2, s1 = o3, s2 = o1, s3 = o0;
      break;
    default:
      break;
  }
}

bool QvoSymbolLargeEnough(const QvoCaptureRule& rule, const QvoQuad& quad, int fullWidth, int fullHeight) {
  const auto length = [](QvoPoint a, QvoPoint b) { return int64_t(ImgIntSqrt(ImgPointDistSq(a, b))); };
  // The longer of two opposite sides counts, so perspective shortening of one side does not make
  // the symbol fail.
  const int64_t across = std::max(length(quad[0], quad[1]), length(quad[2], quad[3]));
  const int64_t down = std::max(length(quad[0], quad[3]), length(quad[1], quad[2]));
  const int64_t pw = fullWidth == 0 ? 0 : 100 * across / fullWidth;
  const int64_t ph = fullHeight == 0 ? 0 : 100 * down / fullHeight;
  // One dimension above the minimum is enough, and equality does not pass. An image dimension of
  // zero gives 0 percent and so cannot pass.
  return pw > rule.minimumSize || ph > rule.minimumSize;
}

bool QvoPointInFullImage(const QvoImageFrames& frames, QvoPoint p) {
  // The border itself counts as outside: x = 0 fails just as x = fullWidth does.
  return p.x > 0 && p.x < frames.fullWidth && p.y > 0 && p.y < frames.fullHeight;
}

// Each kind of symbol takes its own path: a square search for Mode::Symbol, no change for other
// area symbologies, the outline for PDF417, and an edge scan for the rest. takeCached matters for
// PDF417 alone, where it skips the refinement.
bool QvoResultCorners(QvoEngine& engine, bool takeCached) {
  const auto rule = QvoCurrentCaptureRule(engine);
  const Mode mode = rule ? rule->mode : Mode::Off;
  QvoSymbolResult& result = engine.result;
  Reporter reporter(engine);
  if (mode == Mode::BesideSymbol && !QvoRegionAnchorSymbology(result.symbology)) {
    reporter.Report(capture_class::kRule, 2);
    return false;
  }
  if (mode == Mode::Symbol) {
    engine.image.polarity = 0;
    QvoCaptureContext& capture = QvoCaptureState(engine);
    const QvoSegment scan{Corner(result, 0).x, Corner(result, 0).y, Corner(result, 1).x, Corner(result, 1).y};
    // The locator works on the full image in a binary image of its own; the pass's images are restored after it.
    capture.squareBinary.resize(size_t(engine.image.fullWidth) * engine.image.fullHeight);
    std::optional<QvoSquareSymbol> square;
    {
      // The inner block ends the guard's life before the corners are stored and measured.
      QvoFullImageGuard guard(engine.image);
      square = QvoLocateSquareSymbol(engine.image, scan, capture.squareBinary, capture.squareFinders);
    }
    if (!square) return false;
    // The corners go into the result before the size test, because ResultQuad reads them from
    // there.
    for (size_t i = 0; i < 4; ++i) SetCorner(result, i, square->corners[i]);
    if (QvoSymbolLargeEnough(*rule, ResultQuad(result), engine.image.fullWidth, engine.image.fullHeight)) return true;
    reporter.Report(capture_class::kTooSmall);
    return false;
  }
  if (QvoIsAreaSymbology(result.symbology)) return true;

  const auto failed = [&] {
    reporter.Report(mode == Mode::BesideSymbol ? capture_class::kCorners : capture_class::kPlacement, 0);
    return false;
  };
  if (result.symbology == kPdf417Rows) {
    // The outline of the rows, as the line tracking left it or traced now.
    QvoLinkedRegion& outline = engine.linkedRegion;
    if (!outline.found) {
      QvoOutlineCache& cache = engine.lineGeometry.cache;
      cache.bothDirectionsRequired = 1;
      QvoOutlineTrace trace;
      QvoOutlineTracer tracer{engine.image, cache, trace};
      const QvoSegment& scan = engine.lineGeometry.segment;
      const auto bounds =
          QvoLinearSymbolBounds(tracer, scan.Start(), scan.End(), kBoundsMode, engine.lineGeometry.traceLimits[0],
                                engine.lineGeometry.traceLimits[1], false);
      // A failed trace is not an error here: the result keeps the corners it had, and
      // QvoResultCaptureRegion goes on to test whether they form a rectangle.
      if (!bounds) return true;
      outline.corners = *bounds;
      outline.found = 1;
    }
    // Refinement works on a copy, so the stored outline stays as traced for later calls.
    QvoQuad corners = outline.corners;
    if (!takeCached) {
      if (!QvoRefineOutlineCorners(engine.image, corners).replaced) return failed();
    }
    for (size_t i = 0; i < 4; ++i) SetCorner(result, i, corners[i]);
    return true;
  }
  // Linear symbols: the corner finder of the edge scan, from the scan segment through the result's first corners.
  const QvoSegment scan{Corner(result, 0).x, Corner(result, 0).y, Corner(result, 1).x, Corner(result, 1).y};
  const auto corners = QvoLinearResultCorners(engine.image.Full(), scan);
  if (!corners) return failed();
  for (size_t i = 0; i < 4; ++i) SetCorner(result, i, (*corners)[i]);
  return true;
}

// Returns 0 when a matching rule could not be captured, and 1 otherwise. A 1 covers both a
// finished capture and no capture at all, so callers must look at status.state to tell them apart.
int QvoResultCaptureRegion(QvoEngine& engine, uint32_t readiness, uint32_t locatorOption) {
  QvoCaptureStatus& status = engine.signatureCapture;
  // Cleared before the early returns, so a previous capture's state or report does not carry over
  // to this result.
  status = {};
  const QvoSymbolResult& result = engine.result;
  if (result.dataForm == QvoDataForm::Command) return 1;

  QvoCaptureContext& capture = QvoCaptureState(engine);
  int index = -1;
  QvoCaptureRule rule;
  // The lowest matching index wins, and rule then still holds that rule's contents.
  for (uint32_t i = 0; i < capture_rule_store::kRuleCount && index < 0; ++i) {
    rule = QvoReadCaptureRule(engine.protocol, i);
    if (RuleMatches(rule, result)) index = int(i);
  }
  if (index < 0) return 1;

  // Size and validity are cleared, but directionBits and cannotFit are left alone, since
  // FieldOfView needs them from image to image.
  QvoCaptureRegion& region = capture.region;
  region.outputWidth = region.outputHeight = 0;
  region.valid = false;
  status.ruleIndex = uint8_t(index);
  capture.currentRule = index;
  Reporter reporter(engine);

  const bool located = rule.mode == Mode::Located || rule.mode == Mode::LocatedVariant;
  uint8_t code = capture_direction::kInside;
  if (!located && rule.unit != 0 && rule.symbolHeight != 0 && rule.width != 0 && rule.height != 0) {
    code = FieldOfView(engine, rule, region);
    if (code != capture_direction::kInside) reporter.Report(capture_class::kDirection, code);
  }
  if (!located) {
    // An area outside the view stops here, before the costlier corner search runs.
    if (code != capture_direction::kInside || !QvoResultCorners(engine, false)) return Fail(engine);
  } else {
    QvoLocatorCall call;
    call.readiness = readiness;
    call.locatorOption = locatorOption;
    call.fromDecodeLoop = false;
    call.variant = rule.mode == Mode::LocatedVariant;
    call.scale = rule.scaleMode;
    call.preCheck = rule.preCheck;
    call.minimumSize = rule.minimumSize;
    // The locator reports into this capture's status.
    QvoLocateLinearInImage(engine, engine.image.Full(), call);
    // The locator sets the state through the engine, and status refers to that same object.
    if (status.state != QvoCaptureStatus::State::Ready) return Fail(engine);
    const QvoLocatorState& located = QvoLinear(engine).locator.state;
    region.fullWidth = engine.image.fullWidth;
    region.fullHeight = engine.image.fullHeight;
    region.captureWidth = region.outputWidth = status.width;
    region.captureHeight = region.outputHeight = status.height;
    region.corners = located.quad;
    region.capture = {located.left, located.top, located.right, located.bottom};
    region.valid = true;
    capture.signature.width = status.width;
    capture.signature.height = status.height;
    return 1;
  }

  // Read again from the engine because QvoResultCorners may have rewritten the corners.
  const QvoQuad quad = ResultQuad(engine.result);
  if (!QvoQuadIsRectangular(quad)) {
    reporter.Report(capture_class::kCorners, 1);
    return Fail(engine);
  }
  if (readiness != kCaptureReady) {
    reporter.Report(capture_class::kNotReady, uint8_t(readiness));
    return Fail(engine);
  }
  if (rule.preCheck != 0 && !SharpEnough(engine, rule, quad)) {
    reporter.Report(capture_class::kNotSharp, 0);
    return Fail(engine);
  }
  const auto area = AreaOf(rule, engine.result, reporter);
  if (!area) return Fail(engine);
  region.capture = area->capture;
  region.symbol = area->symbol;
  region.captureWidth = uint16_t(area->width);
  region.captureHeight = uint16_t(area->height);

  // The mapping may change region.capture, which is why the output size is taken from it
  // afterwards and not from the computed area.
  const QvoPlacement placed = QvoMapCaptureRegion(engine, quad, region, rule.mode, rule.scaleMode, rule.snapping);
  if (placed != QvoPlacement::Placed) {
    reporter.Report(placed == QvoPlacement::Rejected ? capture_class::kPlacement : capture_class::kMapping);
    return Fail(engine);
  }
  region.outputWidth = uint16_t(region.capture.Width());
  region.outputHeight = uint16_t(region.capture.Height());
  // Set after the last check that can refuse, so a failed capture leaves the region invalid with
  // an output size of zero.
  region.valid = true;
  capture.signature.width = region.outputWidth;
  capture.signature.height = region.outputHeight;
  status.state = QvoCaptureStatus::State::Ready;
  status.width = region.outputWidth;
  status.height = region.outputHeight;
  const uint8_t control = QvoCaptureControl(engine.protocol);
  status.controlBit0 = (control & capture_control::kSignatureEventA) != 0;
  status.controlBit1 = (control & capture_control::kSignatureEventB) != 0;
  return 1;
}

}  // namespace kestro::qvo
