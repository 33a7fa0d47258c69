// Sampling over the alignment patterns (ISO/IEC 18004) without a projective map: from the finder inner corners each
// alignment pattern is predicted along the symbol's two axes and refined where it lies, then every cell of their
// lattice is read by bilinear stepping and the bands beside the timing patterns piecewise between the anchors.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "decoders/qvo/geometry/pixels.h"
#include "decoders/qvo/geometry/tracing.h"
#include "decoders/qvo/matrix/qr/qr_context.h"
#include "decoders/qvo/matrix/qr/samplers.h"
#include "decoders/symbology/qr/structure.h"

namespace kestro::qvo {

namespace iso = ::kestro::qr;  // what ISO/IEC 18004 fixes

namespace {

constexpr int kFirstLineSearchVersion = 21;  // larger symbols refine their anchors by line searches
constexpr int kSmallestFirstRun = 2;

int Dominant(QvoPoint d) { return std::max(std::abs(d.x), std::abs(d.y)); }
QvoPoint Along(QvoPoint step, int s) { return QvoStep(step, s); }
// The pixel reader takes the row first, hence y before x.
bool Dark(const QvoImageFrames& frames, QvoPoint p) { return QvoBinaryPixel(frames, p.y, p.x) == kQvoDark; }

// Light, dark and light runs along one sampled line, as (start, length) pairs.
struct Run {
  int start = 0;
  int length = 0;
  bool light = false;
};
// Neighbouring runs differ in colour, so a light run with two successors is always a light, dark,
// light triple. No samples give no runs.
std::vector<Run> RunsOf(std::span<const uint8_t> samples) {
  std::vector<Run> runs;
  for (int i = 0; i < int(samples.size()); ++i) {
    const bool light = samples[size_t(i)] != 0;
    if (runs.empty() || runs.back().light != light) runs.push_back({i, 0, light});
    ++runs.back().length;
  }
  return runs;
}

// The centre of an alignment pattern found by lines parallel to stepA around p.
class LineSearch {
 public:
  LineSearch(QvoQrContext& qr, const QvoImageFrames& frames) : qr_(qr), frames_(frames) {}

  // Moves p only on success, so a caller may ignore the result and go on with its prediction. One
  // call makes at most one pass, chosen by the colour under p. The steps and the module size in
  // the context must be set beforehand.
  bool Find(QvoPoint& p) {
    // Module sizes get ten fraction bits: shifting right by 10 gives a module, by 11 half a module
    // and by 8 four modules. These context fields stay overwritten after the search.
    qr_.moduleRight = qr_.moduleDown = qr_.moduleSize * 1024;
    sizeA_ = qr_.moduleRight;
    sizeB_ = qr_.moduleDown;
    if (Dark(frames_, p)) {
      QvoPoint q = p;
      if (QvoCentreInRun(frames_, q, qr_.stepA, sizeA_ >> 10)) return p = q, true;
      return Pass(p, false);
    }
    return Pass(p, true);
  }

 private:
  // The first pass starts on a dark point, the second on a light one and looks closer.
  bool Pass(QvoPoint& p, bool light) {
    const int larger = std::max(sizeA_, sizeB_);
    // Four modules to each side from a light start, five from a dark one: 16 or 20 pixels at 4
    // pixels per module.
    const int radius = light ? larger >> 8 : (larger >> 8) + (larger >> 10);
    bool failedBefore = false, darkProbeSeen = false;
    std::vector<uint8_t> samples(size_t(std::max<int>(frames_.maxRunLength, 1)));
    for (int j = 0; j <= 2 * radius; ++j) {
      // Visits the lines in the order 0, -1, 1, -2, 2 and so on, so the pattern nearest the
      // prediction is tried first.
      const int shift = (j + 1) / 2 * (j % 2 == 1 ? -1 : 1);
      const QvoPoint centre = p + Along(qr_.stepB, shift);
      const QvoPoint start = centre - Along(qr_.stepA, radius), end = centre + Along(qr_.stepA, radius);
      const int count = QvoSampleLine(frames_, start, end, samples);
      const std::vector<Run> runs = RunsOf(std::span<const uint8_t>(samples.data(), size_t(count)));
      for (size_t r = 0; r + 2 < runs.size(); ++r) {
        const Run &a = runs[r], &b = runs[r + 1], &c = runs[r + 2];
        if (!a.light) continue;
        // The three runs may average at most one and a half modules, which is 6 pixels at a module
        // of 4.
        if ((a.length + b.length + c.length) / 3 > (sizeA_ >> 11) + (sizeA_ >> 10)) continue;
        // The light runs on both sides must agree to half a module. A triple that fails ends this
        // line for a dark start, while a light start tries the next triple.
        if (std::abs(a.length - c.length) > sizeA_ >> 11 ||
            std::min({a.length, b.length, c.length}) < kSmallestFirstRun) {
          if (light) continue;
          break;
        }
        // Middle of the dark run: start 10 and length 5 give 9 + 3 = 12. The step has eleven
        // fraction bits, and adding 1024 rounds to the nearest pixel.
        const int at = b.start - 1 + (b.length + 1) / 2;
        QvoPoint candidate{start.x + ((qr_.stepA.x * at + 1024) >> 11), start.y + ((qr_.stepA.y * at + 1024) >> 11)};
        if (!Dark(frames_, candidate)) {
          // Rounding or a speck can put the point on a light pixel, so dark is also looked for two
          // pixels away on each axis. If none is found, the point is still tested once an earlier
          // probe hit dark (light start) or an earlier candidate was refused (dark start).
          const std::array<QvoPoint, 4> probes{{{2, 0}, {-2, 0}, {0, 2}, {0, -2}}};
          const auto probe =
              std::find_if(probes.begin(), probes.end(), [&](QvoPoint o) { return Dark(frames_, candidate + o); });
          if (probe != probes.end()) {
            candidate += *probe;
            darkProbeSeen = true;
          } else if (light ? !darkProbeSeen : !failedBefore) {
            if (light) continue;
            break;
          }
        }
        if (Accept(candidate, light)) return p = candidate, true;
        failedBefore = true;
        // From a dark start each line offers one candidate at most; from a light start the
        // remaining triples still get their turn.
        if (!light) break;
      }
    }
    return false;
  }

  // The centre module of a pattern: light around it within a module on every side.
  bool Accept(QvoPoint& candidate, bool light) {
    // Moves the candidate to the middle of its run along stepA first, because the walks below
    // measure from there.
    if (!QvoCentreInRun(frames_, candidate, qr_.stepA, sizeA_ >> 10)) return false;
    const int limit = frames_.maxRunLength;
    const QvoPoint b = qr_.stepB;
    // Along stepB each walk leaves the dark centre and then crosses the light ring, in both
    // directions.
    const QvoWalk w1 = QvoWalkUntilSet(frames_, candidate, b, limit);
    const QvoWalk l1 = QvoWalkUntilClear(frames_, w1.end, b, limit);
    const QvoWalk w2 = QvoWalkUntilSet(frames_, candidate, -b, limit);
    const QvoWalk l2 = QvoWalkUntilClear(frames_, w2.end, -b, limit);
    const QvoPoint d{(qr_.stepA.x + b.x) >> 1, (qr_.stepA.y + b.y) >> 1};
    const std::array<QvoPoint, 4> diagonals{d, -d, QvoPoint{d.y, -d.x}, QvoPoint{-d.y, d.x}};
    // The ring may be as wide as the measured centre plus a module, or plus half a module for a
    // dark start. At 4 pixels per module and a centre of 4, that means below 8 or at most 6.
    const int ringLimit = w1.steps + w2.steps + (light ? sizeB_ >> 10 : sizeB_ >> 11);
    const bool ringOk =
        light ? l1.steps < ringLimit && l2.steps < ringLimit : l1.steps <= ringLimit && l2.steps <= ringLimit;
    // Along the diagonals the dark centre must end within two modules, or one and a half for a
    // dark start; this turns down larger dark areas.
    const int diagonalLimit = light ? (sizeB_ >> 10) + (sizeA_ >> 10) : (sizeB_ >> 11) + (sizeB_ >> 10);
    const bool diagonalsOk = std::all_of(diagonals.begin(), diagonals.end(), [&](QvoPoint g) {
      return QvoWalkUntilSet(frames_, candidate, g, limit).steps < diagonalLimit;
    });
    return ringOk && diagonalsOk;
  }

  QvoQrContext& qr_;
  const QvoImageFrames& frames_;
  int sizeA_ = 0, sizeB_ = 0;
};

// The lattice of anchors, k x k in row order.
class Lattice {
 public:
  Lattice(QvoQrContext& qr, const QvoImageFrames& frames, int k)
      : qr_(qr), frames_(frames), k_(k), points_(size_t(k * k)) {}

  // Row i runs down along stepB and column j right along stepA. The vector keeps its size after
  // construction, so these references stay valid while the lattice is filled.
  QvoPoint& At(int i, int j) { return points_[size_t(i * k_ + j)]; }
  const std::vector<QvoPoint>& Points() const { return points_; }

  // An anchor refined where it lies, by the window search or, on large symbols, by lines.
  void Refine(QvoPoint& p) {
    // If the line search fails, the anchor keeps its predicted place and the lattice goes on from
    // there.
    if (qr_.version >= kFirstLineSearchVersion) {
      LineSearch(qr_, frames_).Find(p);
    } else {
      QvoQrSearchAlignment(qr_, frames_, p);
    }
  }
  // The fourth corner of the parallelogram on a, b and c, refined.
  QvoPoint Complete(QvoPoint a, QvoPoint b, QvoPoint c, bool refine = true) {
    // c is the corner opposite the new one: a (10, 30), b (30, 10) and c (10, 10) give (30, 30).
    QvoPoint p = a + b - c;
    if (refine) Refine(p);
    return p;
  }

 private:
  QvoQrContext& qr_;
  const QvoImageFrames& frames_;
  int k_;
  std::vector<QvoPoint> points_;
};

// A translation rebuilt as a step vector times its dominant length.
QvoPoint Translation(QvoPoint from, QvoPoint to) {
  const QvoPoint d = QvoStepVector(from, to);
  return Along(d, Dominant(to - from));
}

// In these cases the builders replace the top right inner corner by one extrapolated from the
// anchors before it; otherwise the corner is used as given.
bool ReDerivesTopRight(const QvoQrContext& qr) {
  return qr.twoFinderLayout == 2 || qr.strategy == QvoQrStrategy::OneFinder;
}
bool ReDerivesBottomLeft(const QvoQrContext& qr) {
  return qr.twoFinderLayout == 1 || qr.strategy == QvoQrStrategy::OneFinder;
}

// Expects anchor (0, 0) to be set. The top left four come first, since the right column and bottom
// row reuse the spacing found between them; the last corner needs both.
void BuildMiddleLattice(QvoQrContext& qr, const QvoImageFrames& frames, Lattice& l, int dA, int dB) {
  const auto search = [&](QvoPoint& p) { QvoQrSearchAlignment(qr, frames, p); };
  l.At(0, 1) = l.At(0, 0) + Along(qr.stepA, (dA + 1) / 2);
  l.At(1, 0) = l.At(0, 0) + Along(qr.stepB, (dB + 1) / 2);
  l.At(1, 1) = l.At(1, 0) + l.At(0, 1) - l.At(0, 0);
  search(l.At(0, 1));
  search(l.At(1, 0));
  search(l.At(1, 1));
  // Mirrors the first anchor about the middle one: 20 and 60 give 100. The context is updated too,
  // because the bands are later sampled up to this corner.
  if (ReDerivesTopRight(qr)) qr.trInner = l.At(0, 1) * 2 - l.At(0, 0);
  l.At(0, 2) = qr.trInner;
  l.At(1, 2) = qr.trInner + Translation(l.At(0, 1), l.At(1, 1));
  search(l.At(1, 2));
  if (ReDerivesBottomLeft(qr)) qr.blInner = l.At(1, 0) * 2 - l.At(0, 0);
  l.At(2, 0) = qr.blInner;
  l.At(2, 1) = qr.blInner + Translation(l.At(1, 0), l.At(1, 1));
  search(l.At(2, 1));
  l.At(2, 2) = l.At(2, 1) + Translation(l.At(1, 1), l.At(1, 2));
  search(l.At(2, 2));
}

void BuildLargeLattice(QvoQrContext& qr, Lattice& l, int k, const iso::AlignmentLines& c, int dA, int dB) {
  const int n = qr.size;
  // The first gap between alignment lines can differ from the others, so it has its own length.
  const int first = c[1] - c[0], regular = c[size_t(k - 1)] - c[size_t(k - 2)];
  // The inner finder corners are n - 14 modules apart, which turns a gap in modules into pixels,
  // rounded. For n = 73 and dA = 236, a gap of 20 gives (4720 + 29) / 59 = 80.
  const auto lengthA = [&](int interval) { return (dA * interval + (n - 14) / 2) / (n - 14); };
  const auto lengthB = [&](int interval) { return (dB * interval + (n - 14) / 2) / (n - 14); };
  l.At(0, 1) = l.At(0, 0) + Along(qr.stepA, lengthA(first));
  l.Refine(l.At(0, 1));
  l.At(1, 0) = l.At(0, 0) + Along(qr.stepB, lengthB(first));
  l.Refine(l.At(1, 0));
  l.At(1, 1) = l.Complete(l.At(1, 0), l.At(0, 1), l.At(0, 0));
  // Each prediction starts from an anchor already refined, so errors do not add up along the row.
  // The last column is left out, as it comes from the finder corner.
  for (int j = 2; j <= k - 2; ++j) {
    l.At(0, j) = l.At(0, j - 1) + Along(qr.stepA, lengthA(regular));
    l.Refine(l.At(0, j));
    l.At(1, j) = l.Complete(l.At(0, j), l.At(1, j - 1), l.At(0, j - 1));
  }
  if (ReDerivesTopRight(qr)) qr.trInner = l.At(0, k - 2) * 2 - l.At(0, k - 3);
  l.At(0, k - 1) = qr.trInner;
  l.At(1, k - 1) = l.Complete(qr.trInner, l.At(1, k - 2), l.At(0, k - 2));
  // Needs the row above complete and column 0 of this row set; it then works from left to right,
  // as each anchor uses its left neighbour.
  const auto fillRow = [&](int i) {
    for (int j = 1; j < k; ++j) l.At(i, j) = l.Complete(l.At(i, j - 1), l.At(i - 1, j), l.At(i - 1, j - 1));
  };
  for (int i = 2; i <= k - 2; ++i) {
    l.At(i, 0) = l.At(i - 1, 0) + Along(qr.stepB, lengthB(regular));
    l.Refine(l.At(i, 0));
    fillRow(i);
  }
  if (ReDerivesBottomLeft(qr)) qr.blInner = l.At(k - 2, 0) * 2 - l.At(k - 3, 0);
  l.At(k - 1, 0) = qr.blInner;
  fillRow(k - 1);
}

// The bands beside the timing patterns, piece by piece between the anchors of the first row (column).
void SampleBands(QvoEngine& engine, QvoQrContext& qr, Lattice& l, int k, const iso::AlignmentLines& c) {
  const int n = qr.size;
  for (const QvoQrBand::Side side : {QvoQrBand::Side::Top, QvoQrBand::Side::Left}) {
    const bool top = side == QvoQrBand::Side::Top;
    const QvoPoint step = top ? qr.stepA : qr.stepB;
    // Read after the lattice is built, since building may have replaced this corner.
    const QvoPoint farInner = top ? qr.trInner : qr.blInner;
    const auto anchor = [&](int j) { return top ? l.At(0, j) : l.At(j, 0); };
    const auto band = [&](QvoPoint from, QvoPoint to, int first, int last, bool centre) {
      QvoQrSampleBand(engine, qr, {side, from, to, step, first, last, centre});
    };
    if (k == 2) {
      band(qr.tlInner, farInner, 8, n - 8, false);
    } else if (k == 3) {
      // Both halves start at a finder corner and meet in the middle, so the second counts down:
      // for n = 45 they run from 8 to 23 and from 36 to 23.
      band(qr.tlInner, anchor(1), 8, n / 2 + 1, false);
      band(farInner, anchor(1), n - 9, n / 2 + 1, false);
    } else {
      band(qr.tlInner, anchor(1), 8, c[1], false);
      // The last argument is true for pieces that start on an alignment anchor and false for those
      // that start at a finder corner.
      for (int j = 1; j <= k - 3; ++j) band(anchor(j), anchor(j + 1), c[size_t(j)], c[size_t(j + 1)], true);
      band(anchor(k - 2), farInner, c[size_t(k - 2)], c[size_t(k - 1)] - 1, true);
    }
  }
}

}  // namespace

// The three inner corners, both steps, the module size and the version must be set. On success the
// fourth corner is set as well; false means an impossible version or corners too close together.
bool QvoQrSampleWithAlignment(QvoEngine& engine, QvoQrContext& qr) {
  const QvoImageFrames& frames = engine.image;
  const int dA = Dominant(qr.trInner - qr.tlInner), dB = Dominant(qr.blInner - qr.tlInner);
  const int n = iso::SizeOfVersion(qr.version);
  qr.size = uint8_t(n);
  const int least = 2 * qr.moduleSize / 3;
  // The version is tested first, so the divisions are reached only with n - 14 of at least 7. The
  // pitch must be at least two thirds of the module size: with 6 pixels and n = 45, each side
  // needs 31 * 4 = 124.
  if (qr.version < 1 || qr.version > iso::kMaxVersion || dA / (n - 14) < least || dB / (n - 14) < least) return false;
  QvoQrMarkAlignmentAndVersion(qr);
  const int m = qr.moduleSize;
  // Adds six and a half modules on both axes; the shift by 12 yields the half. The last anchor is
  // the centre of module n - 7, so this reaches the outer edge: 66.5 + 6.5 = 73 for n = 73.
  const auto outerCorner = [&](QvoPoint last) {
    return last + QvoStep(qr.stepA, 6 * m) + QvoStep(qr.stepB, 6 * m) +
           QvoPoint{(m * qr.stepA.x) >> 12, (m * qr.stepA.y) >> 12} +
           QvoPoint{(m * qr.stepB.x) >> 12, (m * qr.stepB.y) >> 12};
  };
  // Version 1 has no alignment pattern, so this sets the corner and reads no cells.
  if (qr.version == 1) {
    qr.fourthCorner = outerCorner(qr.trInner + qr.blInner - qr.tlInner);
    return true;
  }
  const iso::AlignmentLines c = iso::AlignmentLinesOf(qr.version);
  const int k = int(c.size());
  Lattice l(qr, frames, k);
  l.At(0, 0) = qr.tlInner;
  // Three corners come from the finders and a single pattern is searched. The directions from the
  // finder corners to it are kept in the context.
  if (k == 2) {
    l.At(0, 1) = qr.trInner;
    l.At(1, 0) = qr.blInner;
    l.At(1, 1) = l.At(0, 1) + l.At(1, 0) - l.At(0, 0);
    QvoQrSearchAlignment(qr, frames, l.At(1, 1));
    qr.blRefinedRight = QvoStepVector(l.At(1, 0), l.At(1, 1));
    qr.trRefinedDown = QvoStepVector(l.At(0, 1), l.At(1, 1));
  } else if (k == 3) {
    BuildMiddleLattice(qr, frames, l, dA, dB);
  } else {
    BuildLargeLattice(qr, l, k, c, dA, dB);
  }
  SampleBands(engine, qr, l, k, c);
  for (int i = 0; i + 1 < k; ++i) {
    for (int j = 0; j + 1 < k; ++j) {
      const std::array<QvoPoint, 4> quad{l.At(i, j), l.At(i, j + 1), l.At(i + 1, j), l.At(i + 1, j + 1)};
      const int row = c[size_t(i)], column = c[size_t(j)];
      const int nextRow = c[size_t(i + 1)], nextColumn = c[size_t(j + 1)];
      // The last row and column of blocks reach on to n - 1, past the last alignment line, to take
      // in the outer six modules. For version 2 the one block starts at 6, spans 12 modules and
      // ends at 24.
      QvoQrSampleQuadBlock(engine, quad,
                           {row, column, nextRow - row, nextColumn - column, i + 2 == k ? n - 1 : nextRow,
                            j + 2 == k ? n - 1 : nextColumn});
    }
  }
  qr.fourthCorner = outerCorner(l.At(k - 1, k - 1));
  return true;
}

// Besides p this changes the module sizes to the right and down in the context, even when nothing
// is found.
bool QvoQrFindAlignmentByLines(QvoQrContext& qr, const QvoImageFrames& frames, QvoPoint& p) {
  return LineSearch(qr, frames).Find(p);
}

// Version 1 has to go to the finder sampler, as the alignment path would report success without
// reading its cells.
bool QvoQrResampleByVersion(QvoEngine& engine, QvoQrContext& qr) {
  return qr.version == 1 ? QvoQrSampleFromFinders(engine, qr) : QvoQrSampleWithAlignment(engine, qr);
}

}  // namespace kestro::qvo
