// The geometry of the three finders of a QR symbol, each measured along its own two axes and refined from its
// straight outer edges, and the two copies of the format information beside them (ISO/IEC 18004: 15 bits,
// BCH (15,5), masked), from which the model, the level and the data mask follow.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "decoders/qvo/geometry/lines.h"
#include "decoders/qvo/geometry/pixels.h"
#include "decoders/qvo/geometry/tracing.h"
#include "decoders/qvo/matrix/qr/qr_context.h"
#include "decoders/symbology/qr/format.h"

namespace kestro::qvo {

namespace iso = ::kestro::qr;  // what ISO/IEC 18004 fixes

namespace {

// k modules (module size x 1024 in steps) along an 11-bit direction.
QvoPoint Modules(QvoPoint d, int module1024, int k) {
  return {int((int64_t{k} * module1024 * d.x) >> 21), int((int64_t{k} * module1024 * d.y) >> 21)};
}

struct HalfAxis {
  int core = 0, light = 0, ring = 0;  // steps across the dark core, the light ring, the outer dark ring
  QvoPoint lightEnd, ringEnd;
};
HalfAxis WalkHalfAxis(const QvoImageFrames& frames, QvoPoint centre, QvoPoint d) {
  const int limit = frames.maxRunLength;
  const QvoWalk core = QvoWalkUntilSet(frames, centre, d, limit);
  const QvoWalk light = QvoWalkUntilClear(frames, core.end, d, limit);
  const QvoWalk ring = QvoWalkUntilSet(frames, light.end, d, limit);
  return {core.steps, light.steps, ring.steps, light.end, ring.end};
}

// The seven module centres of one axis from the walks of its two halves.
QvoQrAxisPoints AxisPoints(QvoPoint z, QvoPoint d, const HalfAxis& negative, const HalfAxis& positive, bool firstAxis) {
  const auto lightMiddle = [&](const HalfAxis& h, int sign) {
    return z + QvoPoint{sign * int((int64_t{d.x} * (2 * h.core + h.light - 2)) >> 12),
                        sign * int((int64_t{d.y} * (2 * h.core + h.light - 2)) >> 12)};
  };
  const auto coreNeighbour = [&](const HalfAxis& h, int sign) {
    return z + QvoPoint{sign * int(((int64_t{d.x} * (h.core - 2)) >> 10) / 3),
                        sign * int(((int64_t{d.y} * (h.core - 2)) >> 10) / 3)};
  };
  // Half a step back towards the centre; the negative side of the second axis rounds the other way.
  const int back = firstAxis ? 1 : 0;
  const QvoPoint unit{d.x >> kQvoDirectionBits, d.y >> kQvoDirectionBits};
  const QvoPoint outerNegative{(negative.lightEnd.x + negative.ringEnd.x + back + unit.x) >> 1,
                               (negative.lightEnd.y + negative.ringEnd.y + back + unit.y) >> 1};
  const QvoPoint outerPositive{(positive.lightEnd.x + positive.ringEnd.x + 1 - unit.x) >> 1,
                               (positive.lightEnd.y + positive.ringEnd.y + 1 - unit.y) >> 1};
  return {outerNegative,
          lightMiddle(negative, -1),
          coreNeighbour(negative, -1),
          z,
          coreNeighbour(positive, 1),
          lightMiddle(positive, 1),
          outerPositive};
}

int ModuleAlong(const HalfAxis& positive) {
  return ((positive.ring + 2 * (positive.core + positive.light) - 2) << 10) / 6;
}

// Keeps the edge points whose distance from their reference lies near the mean; all references when an edge point
// is missing.
int FilterEdgePoints(const QvoQrAxisPoints& reference, QvoQrAxisPoints& edge) {
  if (std::any_of(edge.begin(), edge.end(), [](QvoPoint p) { return p == QvoPoint{}; })) {
    edge = reference;
    return 7;
  }
  std::array<int, 7> distance{};
  int sum = 0;
  for (size_t i = 0; i < 7; ++i) {
    distance[i] = std::max(std::abs(edge[i].x - reference[i].x), std::abs(edge[i].y - reference[i].y));
    sum += distance[i];
  }
  const int mean = sum / 7;
  int kept = 0;
  for (size_t i = 0; i < 7; ++i) {
    if (std::abs(distance[i] - mean) < mean >> 2) edge[size_t(kept++)] = edge[i];
  }
  return kept;
}

// The outer boundary beyond a row of module centres: crossings by the colour each centre lies on.
QvoPoint WalkToOuterEdge(const QvoImageFrames& frames, QvoPoint from, QvoPoint d, int crossings) {
  const int limit = frames.maxRunLength;
  QvoPoint p = from;
  for (int i = 0; i < crossings; ++i) {
    const QvoWalk w =
        (crossings - i) % 2 == 1 ? QvoWalkUntilSet(frames, p, d, limit) : QvoWalkUntilClear(frames, p, d, limit);
    if (w.end == QvoPoint{}) return {};
    p = w.end;
  }
  return p;
}

// The direction of the line through the edge points, pointing along `towards`.
QvoPoint EdgeDirection(const QvoQrAxisPoints& edge, int count, QvoPoint towards) {
  if (count < 2) return towards;
  const QvoFittedLine line = QvoFitLine32(std::span<const QvoPoint>(edge.data(), size_t(count)));
  QvoPoint d = line.xOverY ? QvoStepVector(0, 0, line.a, kQvoOnePixel) : QvoStepVector(0, 0, kQvoOnePixel, line.a);
  if (int64_t{d.x} * towards.x + int64_t{d.y} * towards.y < 0) d = -d;
  return d == QvoPoint{} ? towards : d;
}

// Crossings from each module of a finder's row or column to its outer edge: outer ring, light ring, core.
constexpr std::array<int, 7> kCrossingsToEdge{1, 2, 3, 0, 3, 2, 1};

}  // namespace

QvoQrFinderAxes QvoQrSampleFinderAxes(const QvoImageFrames& frames, QvoPoint centre, QvoPoint d1, QvoPoint d2) {
  const HalfAxis n2 = WalkHalfAxis(frames, centre, -d2), p2 = WalkHalfAxis(frames, centre, d2);
  const HalfAxis n1 = WalkHalfAxis(frames, centre, -d1), p1 = WalkHalfAxis(frames, centre, d1);
  QvoQrFinderAxes axes;
  axes.down = AxisPoints(centre, d2, n2, p2, false);
  axes.right = AxisPoints(centre, d1, n1, p1, true);
  axes.moduleDown = ModuleAlong(p2);
  axes.moduleRight = ModuleAlong(p1);
  axes.width = n1.core + n1.light + n1.ring + p1.core + p1.light + p1.ring - 1;
  return axes;
}

namespace {}  // namespace

QvoQrFinderAxes QvoQrRefineFinderAxes(QvoQrContext& qr, const QvoImageFrames& frames, QvoPoint centre) {
  const QvoQrFinderAxes coarse = QvoQrSampleFinderAxes(frames, centre, qr.stepA, qr.stepB);
  QvoQrAxisPoints rightEdge{}, bottomEdge{};
  for (size_t i = 0; i < 7; ++i) {
    const int crossings = kCrossingsToEdge[i];
    rightEdge[i] = crossings == 0 ? WalkToOuterEdge(frames, coarse.right[6], qr.stepA, 1)
                                  : WalkToOuterEdge(frames, coarse.down[i], qr.stepA, crossings);
    bottomEdge[i] = crossings == 0 ? WalkToOuterEdge(frames, coarse.down[6], qr.stepB, 1)
                                   : WalkToOuterEdge(frames, coarse.right[i], qr.stepB, crossings);
  }
  const int rightCount = FilterEdgePoints(coarse.down, rightEdge);
  qr.workDown = EdgeDirection(rightEdge, rightCount, qr.stepB);
  const int bottomCount = FilterEdgePoints(coarse.right, bottomEdge);
  qr.workRight = EdgeDirection(bottomEdge, bottomCount, qr.stepA);
  return QvoQrSampleFinderAxes(frames, centre, qr.workRight, qr.workDown);
}

namespace {

uint16_t Dark(const QvoImageFrames& frames, QvoPoint p, int bit) {
  return QvoBinaryPixel(frames, p.y, p.x) == kQvoDark ? uint16_t(1u << bit) : 0;
}

}  // namespace

bool QvoQrFinderGeometry(QvoQrContext& qr, const QvoImageFrames& frames, QvoPoint corner, QvoPoint armA,
                         QvoPoint armB) {
  qr.tl = corner;
  qr.tr = armA;
  qr.bl = armB;
  qr.stepA = QvoStepVector(corner, armA);
  qr.stepB = QvoStepVector(corner, armB);
  qr.distanceAB = std::max(std::abs(armA.x - corner.x), std::abs(armA.y - corner.y));
  qr.distanceAC = std::max(std::abs(armB.x - corner.x), std::abs(armB.y - corner.y));
  qr.tlAxes = QvoQrRefineFinderAxes(qr, frames, corner);
  qr.trAxes = QvoQrRefineFinderAxes(qr, frames, armA);
  qr.trRefinedDown = qr.workDown;
  qr.blAxes = QvoQrRefineFinderAxes(qr, frames, armB);
  qr.blRefinedRight = qr.workRight;
  qr.moduleRight = ((qr.tlAxes.width + qr.trAxes.width) << 9) / 7;

  const QvoQrFinderAxes& tl = qr.tlAxes;
  uint16_t column = 0, row = 0;
  QvoPoint p{};
  for (int i = 0; i < 6; ++i) {
    p = tl.down[size_t(i)] + Modules(qr.stepA, tl.moduleRight, 5);
    column |= Dark(frames, p, i);
  }
  p += Modules(qr.stepB, tl.moduleDown, 2);
  column |= Dark(frames, p, 6);
  column |= Dark(frames, p + Modules(qr.stepB, tl.moduleDown, 1), 7);
  for (int i = 0; i < 7; ++i)
    column |= Dark(frames, qr.blAxes.down[size_t(i)] + Modules(qr.stepA, qr.blAxes.moduleRight, 5), 8 + i);

  for (int i = 0; i < 6; ++i) {
    p = tl.right[size_t(i)] + Modules(qr.stepB, tl.moduleDown, 5);
    row |= Dark(frames, p, 14 - i);
  }
  p += Modules(qr.stepA, tl.moduleRight, 2);
  row |= Dark(frames, p, 8);
  row |= Dark(frames, p + Modules(qr.stepA, tl.moduleRight, 1), 7);
  for (int i = 0; i < 7; ++i)
    row |= Dark(frames, qr.trAxes.right[size_t(i)] + Modules(qr.trRefinedDown, qr.trAxes.moduleDown, 5), 6 - i);

  const QvoQrFormat format = QvoQrDecodeFormat(column, row);
  if (format.model != 0) qr.model = format.model;
  if (format.model != 1 && format.model != 2) return false;
  qr.level = QvoQrLevelCode((format.word >> 13) & 3);
  qr.mask = uint8_t((format.word >> 10) & 7);
  return true;
}

QvoQrFormat QvoQrDecodeFormat(uint16_t columnWord, uint16_t rowWord) {
  const uint16_t aroundTopLeft = uint16_t((columnWord & 0xFF) | (rowWord & 0x7F00));
  struct Decoded {
    std::array<uint16_t, 3> words;
    std::array<bool, 3> ok;
    int count = 0;
  };
  const auto decode = [&](uint32_t mask) {
    Decoded d{{uint16_t(columnWord ^ mask), uint16_t(rowWord ^ mask), uint16_t(aroundTopLeft ^ mask)}, {}, 0};
    for (size_t i = 0; i < 3; ++i) {
      d.ok[i] = QvoQrFormatBch(d.words[i]);
      d.count += d.ok[i];
    }
    return d;
  };
  const Decoded model1 = decode(iso::kModel1FormatMask);
  if (model1.count >= 2) {
    QvoQrFormat result{model1.ok[2] && (model1.ok[0] || model1.ok[1]) ? model1.words[2] : model1.words[0], 1};
    const Decoded model2 = decode(iso::kModel2FormatMask);
    if (model2.count == 3) result = {model2.words[2], 2};
    return result;
  }
  const Decoded model2 = decode(iso::kModel2FormatMask);
  if (model2.count < 2) return {};
  return {model2.ok[2] && (model2.ok[0] || model2.ok[1]) ? model2.words[2] : model2.words[0], 2};
}

namespace {

// GF(16) over x^4 + x + 1.
constexpr std::array<int, 15> kGf16Exp{1, 2, 4, 8, 3, 6, 12, 11, 5, 10, 7, 14, 15, 13, 9};
constexpr auto kGf16Log = [] {
  std::array<int, 16> log{};
  log[0] = -1;
  for (int i = 0; i < 15; ++i) log[size_t(kGf16Exp[size_t(i)])] = i;
  return log;
}();
constexpr int Mul(int a, int b) {
  return a == 0 || b == 0 ? 0 : kGf16Exp[size_t((kGf16Log[size_t(a)] + kGf16Log[size_t(b)]) % 15)];
}
constexpr int Div(int a, int b) {
  return a == 0 ? 0 : kGf16Exp[size_t((kGf16Log[size_t(a)] - kGf16Log[size_t(b)] + 15) % 15)];
}
constexpr int Pow(int exponent) { return kGf16Exp[size_t(((exponent % 15) + 15) % 15)]; }

}  // namespace

bool QvoQrFormatBch(uint16_t& word) {
  constexpr int kLength = 15;
  std::array<int, 6> s{};  // S1..S6
  for (int j = 1; j <= 6; ++j) {
    int sum = 0;
    for (int i = 0; i < kLength; ++i)
      if (word >> i & 1) sum ^= Pow(i * j);
    s[size_t(j - 1)] = sum;
  }
  if (std::all_of(s.begin(), s.end(), [](int v) { return v == 0; })) return true;
  const int s1 = s[0], s3 = s[2], s5 = s[4];
  // The error locator 1 + l1 x + l2 x^2 + l3 x^3 solved directly (a binary code: S2 = S1^2, S4 = S2^2).
  std::array<int, 4> locator{1, 0, 0, 0};
  const int s1Cubed = Mul(s1, Mul(s1, s1));
  const int det = s1Cubed ^ s3;
  if (det != 0) {
    locator[1] = s1;
    locator[2] = Div(Mul(Mul(s1, s1), s3) ^ s5, det);
    locator[3] = det ^ Mul(s1, locator[2]);
  } else if (s1 != 0 && s5 == Mul(s1Cubed, Mul(s1, s1))) {
    locator[1] = s1;
  } else {
    return false;
  }
  const int degree = locator[3] != 0 ? 3 : locator[2] != 0 ? 2 : 1;
  int found = 0;
  uint16_t corrected = word;
  for (int i = 0; i < kLength; ++i) {
    // The error at position i is a root at alpha^-i.
    int value = 0;
    for (int k = 0; k <= 3; ++k) value ^= Mul(locator[size_t(k)], Pow(-i * k));
    if (value == 0) {
      corrected = uint16_t(corrected ^ (1u << i));
      ++found;
    }
  }
  if (found < 1 || found > 3 || found != degree) return false;
  word = corrected;
  return true;
}

}  // namespace kestro::qvo
