// Micro QR Code (ISO/IEC 18004, M1 to M4): located from its single finder by the two timing patterns that run along
// its outer edges, sampled through one map, and decoded as one Reed-Solomon block.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "decoders/qvo/geometry/pixels.h"
#include "decoders/qvo/imaging/maths.h"
#include "decoders/qvo/matrix/qr/qr_context.h"
#include "decoders/symbology/qr/format.h"
#include "decoders/symbology/qr/placement.h"
#include "decoders/symbology/qr/structure.h"

namespace kestro::qvo {

namespace iso = ::kestro::qr;  // what ISO/IEC 18004 fixes

namespace {

constexpr int kFinderCentre = 3;  // module row and column of the finder's centre
constexpr int kSeparator = 7;
constexpr int kFormatLine = 8;
constexpr int kMapTolerance = 2;
constexpr int kFifths = 5;
constexpr int kCentreFifth = 2;

// One module along an axis of the finder, with 11 fraction bits: a sixth of the way between its outer-ring centres.
QvoPoint ModuleVector(const QvoQrAxisPoints& points) {
  constexpr int kModulesBetweenRings = 6;
  return {(points[6].x - points[0].x) * kQvoOnePixel / kModulesBetweenRings,
          (points[6].y - points[0].y) * kQvoOnePixel / kModulesBetweenRings};
}

// A candidate orientation: the finder centre and one module along the columns (a) and the rows (b).
struct Frame {
  QvoPoint centre;
  QvoPoint a, b;
  QvoPoint At(int row, int col) const {
    const int64_t dc = col - kFinderCentre, dr = row - kFinderCentre;
    return {centre.x + int((dc * a.x + dr * b.x + 1024) >> 11), centre.y + int((dc * a.y + dr * b.y + 1024) >> 11)};
  }
};

bool DarkAt(const QvoImageFrames& frames, QvoPoint p) { return QvoBinaryPixel(frames, p.y, p.x) == kQvoDark; }

// The four turns of the finder's axes, the symbol lying towards +a and +b.
std::array<Frame, 4> Orientations(QvoPoint centre, QvoPoint u, QvoPoint v) {
  if (Cross(u, v) < 0) std::swap(u, v);  // a mirrored symbol is not read
  return {Frame{centre, u, v}, Frame{centre, v, -u}, Frame{centre, -u, -v}, Frame{centre, -v, u}};
}

// The format word beside the finder, sampled with the finder's own axes (it lies within eight modules of them):
// row 8 from column 1 (most significant bit) on, then column 8 upwards; unmasked.
uint16_t FormatBeside(const QvoImageFrames& frames, const Frame& f) {
  uint16_t word = 0;
  for (int c = 1; c <= kFormatLine; ++c) word = uint16_t(word << 1 | DarkAt(frames, f.At(kFormatLine, c)));
  for (int r = kSeparator; r >= 1; --r) word = uint16_t(word << 1 | DarkAt(frames, f.At(r, kFormatLine)));
  return uint16_t(word ^ iso::kMicroFormatMask);
}

// The format value nearest to a word and the number of bits that differ.
struct NearestFormat {
  int value = 0;
  int distance = iso::kFormatBits + 1;
};
NearestFormat NearestMicroFormat(uint16_t word) {
  NearestFormat best;
  for (size_t v = 0; v < iso::kFormatWords.size(); ++v) {
    const int distance = std::popcount(uint32_t(word) ^ iso::kFormatWords[v]);
    if (distance < best.distance) best = {int(v), distance};
  }
  return best;
}

// Small turns and stretches of a module vector that the finder measures only over six modules: a timing pattern
// eleven modules beyond it needs the direction to a degree and the length to a few per cent.
struct Adjustment {
  int sin4096 = 0, cos4096 = 4096;
  int scale100 = 100;
};
constexpr std::array<std::array<int, 2>, 6> kSmallTurns{
    {{0, 4096}, {71, 4095}, {143, 4094}, {214, 4090}, {286, 4086}, {357, 4080}}};  // sin, cos of 0..5 degrees
constexpr std::array<int, 7> kStretches{100, 98, 102, 96, 104, 94, 106};

QvoPoint Adjusted(QvoPoint v, int turn, int stretch) {
  const auto& [s, c] = kSmallTurns[size_t(std::abs(turn))];
  const int64_t sin = turn < 0 ? -s : s;
  const int64_t x = (int64_t{v.x} * c - int64_t{v.y} * sin) / 4096, y = (int64_t{v.x} * sin + int64_t{v.y} * c) / 4096;
  const int scale = kStretches[size_t(stretch)];
  return {int(x * scale / 100), int(y * scale / 100)};
}

// Modules of the outer edge that break the expected pattern, from the corner module along one module vector:
// the separator at 7, the timing modules up to n - 1 (dark on even ones), and two light modules of the quiet zone.
int TimingMismatches(const QvoImageFrames& frames, QvoPoint origin, QvoPoint step, int n) {
  int mismatches = 0;
  for (int k = kSeparator; k <= n + 1; ++k) {
    const QvoPoint p{origin.x + int((int64_t{k} * step.x + 1024) >> 11),
                     origin.y + int((int64_t{k} * step.y + 1024) >> 11)};
    if (!QvoPointInImage(frames, p)) return n;
    const bool dark = k < n && k % 2 == 0;
    mismatches += DarkAt(frames, p) != dark;
  }
  return mismatches;
}

// The module vector along one outer edge whose timing pattern fits best, and its mismatches: the mean of all the
// turns and stretches with the fewest, since each of them leaves the far modules anywhere within half a module.
struct EdgeFit {
  QvoPoint step;
  int mismatches = 0;
};
EdgeFit FitTimingEdge(const QvoImageFrames& frames, QvoPoint origin, QvoPoint step, int n) {
  int fewest = n + 1;
  int64_t sumX = 0, sumY = 0, count = 0;
  const int turns = int(kSmallTurns.size()) - 1;
  for (int turn = -turns; turn <= turns; ++turn) {
    for (size_t stretch = 0; stretch < kStretches.size(); ++stretch) {
      const QvoPoint adjusted = Adjusted(step, turn, int(stretch));
      const int mismatches = TimingMismatches(frames, origin, adjusted, n);
      if (mismatches > fewest) continue;
      if (mismatches < fewest) {
        fewest = mismatches;
        sumX = sumY = count = 0;
      }
      sumX += adjusted.x;
      sumY += adjusted.y;
      ++count;
    }
  }
  if (count == 0) return {step, fewest};
  return {{int(sumX / count), int(sumY / count)}, fewest};
}

// A placement of the symbol: the centre of its corner module, one module along its top edge (a) and down its
// left edge (b), its size and format value.
struct Placement {
  QvoPoint origin, a, b;
  int size = 0;
  int format = 0;
  int errors = 1 << 30;  // format bits and timing modules that do not read as they should
  QvoPoint At(int row, int col) const {
    return {origin.x + int((int64_t{col} * a.x + int64_t{row} * b.x + 1024) >> 11),
            origin.y + int((int64_t{col} * a.y + int64_t{row} * b.y + 1024) >> 11)};
  }
};

// Samples all modules through the map of the corner-module centres, the far one moved by a fraction of a module
// along each edge: no pattern marks it, and a tilted symbol narrows towards it.
bool SampleGrid(QvoEngine& engine, const Placement& placement, int alongA10 = 0, int alongB10 = 0) {
  const int n = placement.size;
  const QvoPoint p00 = placement.At(0, 0), p01 = placement.At(0, n - 1), p10 = placement.At(n - 1, 0);
  const QvoPoint far = placement.At(n - 1, n - 1);
  const QvoPoint p11{
      far.x + int((int64_t{alongA10} * placement.a.x + int64_t{alongB10} * placement.b.x) / (10 * 2048)),
      far.y + int((int64_t{alongA10} * placement.a.y + int64_t{alongB10} * placement.b.y) / (10 * 2048))};
  const std::array<int32_t, 8> quad{p00.x, p00.y, p01.x, p01.y, p11.x, p11.y, p10.x, p10.y};
  ImgProjective map;
  const int last = kFifths * n - 1 - kCentreFifth;
  if (ImgRectToQuad(kCentreFifth, kCentreFifth, last, last, quad, map, kMapTolerance) == -1) return false;
  engine.work.grid.Clear();
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      const int s = kFifths * c + kCentreFifth, t = kFifths * r + kCentreFifth;
      const int64_t w = map.W(s, t);
      if (w == 0) continue;
      const int x = int(ImgDiv64(map.X(s, t) + (w >> 1), w)), y = int(ImgDiv64(map.Y(s, t) + (w >> 1), w));
      const int sample = QvoBinaryPixel(engine.image, y, x);
      if (sample != kQvoOutside) QvoGridSet(engine.work.grid, r, c, sample);
    }
  }
  return true;
}

// The level as the Micro QR reader codes it: 0 L (and M1, which only detects errors), 1 M, 2 Q.
uint8_t MicroLevelCode(const iso::MicroSymbol& symbol) {
  if (!symbol.level) return 0;
  return *symbol.level == iso::Level::M ? 1 : *symbol.level == iso::Level::Q ? 2 : 0;
}

}  // namespace

namespace {

// The finder's axes measured from a first guess and once more from their own first estimate.
std::optional<QvoQrFinderAxes> MeasureFinder(QvoQrContext& qr, const QvoImageFrames& frames, QvoPoint finder,
                                             QvoPoint right, QvoPoint down) {
  qr.stepA = right;
  qr.stepB = down;
  QvoQrRefineFinderAxes(qr, frames, finder);
  qr.stepA = qr.workRight;
  qr.stepB = qr.workDown;
  const QvoQrFinderAxes axes = QvoQrRefineFinderAxes(qr, frames, finder);
  if (axes.moduleRight <= 0 || axes.moduleDown <= 0 || axes.width <= 0) return std::nullopt;
  return axes;
}

// The symbol of the finder in one of its four turns: its format word beside the finder gives the size, and the
// timing patterns along the two outer edges the module vectors out to the far corners.
std::optional<Placement> PlaceInTurn(const QvoImageFrames& frames, const Frame& f) {
  constexpr int kMostFormatErrors = 3;  // the BCH code corrects three
  constexpr int kMostTimingErrors = 2;  // per edge, of six to twelve modules
  const NearestFormat format = NearestMicroFormat(FormatBeside(frames, f));

  if (format.distance > kMostFormatErrors) return std::nullopt;
  const int n = iso::SymbolOfMicroFormat(format.value).Size();
  const QvoPoint origin = f.At(0, 0);
  const EdgeFit top = FitTimingEdge(frames, origin, f.a, n);
  const EdgeFit side = FitTimingEdge(frames, origin, f.b, n);

  if (top.mismatches > kMostTimingErrors || side.mismatches > kMostTimingErrors) return std::nullopt;
  return Placement{origin, top.step, side.step, n, format.value, format.distance + top.mismatches + side.mismatches};
}

// Takes the placement: samples the grid and sets the context's symbol fields and corners.
bool TakePlacement(QvoEngine& engine, QvoQrContext& qr, const Placement& f) {
  if (!SampleGrid(engine, f)) return false;
  const int n = f.size;
  const iso::MicroSymbol& symbol = iso::SymbolOfMicroFormat(f.format);
  qr.size = uint8_t(n);
  qr.version = uint8_t(symbol.version);
  qr.level = QvoQrLevelCode(MicroLevelCode(symbol));
  qr.mask = uint8_t(iso::MaskOfMicroFormat(f.format));
  qr.model = 2;
  qr.stepA = QvoStepVector({0, 0}, f.a);
  qr.stepB = QvoStepVector({0, 0}, f.b);
  qr.microPlacement = {f.origin, f.a, f.b};
  // The outer corners, half a module beyond the corner modules.
  const auto outer = [&](int row, int col, int sr, int sc) {
    const QvoPoint p = f.At(row, col);
    return QvoPoint{p.x + ((sc * f.a.x + sr * f.b.x) >> 12), p.y + ((sc * f.a.y + sr * f.b.y) >> 12)};
  };
  qr.corners = {outer(0, 0, -1, -1), outer(0, n - 1, -1, 1), outer(n - 1, n - 1, 1, 1), outer(n - 1, 0, 1, -1)};
  return true;
}

}  // namespace

namespace {

// How many of the 49 modules of a finder read as they should around the centre with module vectors a and b.
int FinderPatternMatches(const QvoImageFrames& frames, QvoPoint centre, QvoPoint a, QvoPoint b) {
  const Frame f{centre, a, b};
  int matches = 0;
  for (int r = 0; r < 7; ++r) {
    for (int c = 0; c < 7; ++c) {
      const int ring = std::max(std::abs(r - kFinderCentre), std::abs(c - kFinderCentre));
      matches += DarkAt(frames, f.At(r, c)) == (ring != 2);
    }
  }
  return matches;
}

}  // namespace

QvoMicroQrLocation QvoMicroQrLocate(QvoEngine& engine, QvoQrContext& qr, QvoPoint finder) {
  const QvoImageFrames& frames = engine.image;
  QvoMicroQrLocation location;
  // Measuring converges from within about 30 degrees: first from upright, then from half a right angle.
  constexpr std::array<std::array<QvoPoint, 2>, 2> kGuesses{
      {{{{kQvoOnePixel, 0}, {0, kQvoOnePixel}}}, {{{kQvoOnePixel, kQvoOnePixel}, {-kQvoOnePixel, kQvoOnePixel}}}}};
  int bestMatches = -1;
  std::optional<Placement> best;
  for (const auto& guess : kGuesses) {
    const auto axes = MeasureFinder(qr, frames, finder, guess[0], guess[1]);
    if (!axes) continue;
    location.finderMeasured = true;
    qr.tlAxes = *axes;
    const QvoPoint a = ModuleVector(axes->right), b = ModuleVector(axes->down);
    // The square of the measurement whose module centres show the finder pattern best: the centres of its corner
    // modules.
    if (const int matches = FinderPatternMatches(frames, finder, a, b); matches > bestMatches) {
      bestMatches = matches;
      const auto corner = [&](int sa, int sb) {
        return finder + QvoPoint{int((int64_t{3} * (sa * a.x + sb * b.x)) >> 11),
                                 int((int64_t{3} * (sa * a.y + sb * b.y)) >> 11)};
      };
      qr.finderSquare = {corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1)};
    }
    // The turn whose format word and timing patterns read with the fewest errors.
    for (const Frame& f : Orientations(finder, a, b)) {
      const auto placement = PlaceInTurn(frames, f);
      if (placement && (!best || placement->errors < best->errors)) best = placement;
    }
  }
  location.located = best && TakePlacement(engine, qr, *best);
  return location;
}

namespace {

// The codewords of the sampled grid: the data bits, the short last data word of M1 and M3 in its high nibble, then
// the check words.
std::vector<uint8_t> ReadBlock(QvoEngine& engine, const QvoQrContext& qr, const iso::MicroSymbol& symbol) {
  const int n = symbol.Size();
  const auto dark = [&](int x, int y) {
    return QvoGridGet(engine.work.grid, y, x) == 0 ? !iso::MaskInverts(qr.mask, x, y) : iso::MaskInverts(qr.mask, x, y);
  };
  const int dataWords = symbol.DataWords();
  std::vector<uint8_t> block(size_t(dataWords + symbol.checkWords));
  const int checkBitsStart = symbol.dataBits;
  int bit = 0;
  iso::WalkMicro(n, [&](int x, int y) {
    const int at = bit < checkBitsStart ? bit / 8 : dataWords + (bit - checkBitsStart) / 8;
    const int shift = 7 - (bit < checkBitsStart ? bit : bit - checkBitsStart) % 8;
    if (at < int(block.size()) && dark(x, y)) block[size_t(at)] = uint8_t(block[size_t(at)] | 1 << shift);
    ++bit;
  });
  return block;
}

// Far-corner moves tried when the block does not correct, in tenths of a module along each edge.
constexpr std::array<int, 4> kFarCornerMoves{-3, 3, -6, 6};

}  // namespace

bool QvoMicroQrDecode(QvoEngine& engine, QvoQrContext& qr) {
  if (qr.version < 1 || qr.version > 4) return false;
  const iso::MicroSymbol* symbol = nullptr;
  for (const iso::MicroSymbol& s : iso::kMicroSymbols)
    if (s.version == qr.version && MicroLevelCode(s) == uint8_t(qr.level)) symbol = &s;
  if (symbol == nullptr) return false;
  const int dataWords = symbol->DataWords(), checkWords = symbol->checkWords;
  qr.microQr = 1;
  qr.erasureCount = 0;
  std::vector<uint8_t> block = ReadBlock(engine, qr, *symbol);
  bool corrected = QvoQrRsBlock(engine, qr, block, dataWords, checkWords);
  const Placement placement{qr.microPlacement.origin, qr.microPlacement.a, qr.microPlacement.b, symbol->Size()};
  // M1's two check words only detect errors, so that every guessed far corner is one more chance for a grid of
  // anything to pass them: M1 is read where its patterns put it.
  const bool guessFarCorner = symbol->level.has_value();
  for (size_t i = 0; i <= kFarCornerMoves.size() && !corrected && guessFarCorner; ++i) {
    for (size_t j = 0; j <= kFarCornerMoves.size() && !corrected; ++j) {
      if (i == 0 && j == 0) continue;
      const int alongA = i == 0 ? 0 : kFarCornerMoves[i - 1], alongB = j == 0 ? 0 : kFarCornerMoves[j - 1];
      if (!SampleGrid(engine, placement, alongA, alongB)) continue;
      block = ReadBlock(engine, qr, *symbol);
      corrected = QvoQrRsBlock(engine, qr, block, dataWords, checkWords);
    }
  }
  if (!corrected) return false;
  const std::span<const uint8_t> data(block.data(), size_t(dataWords));
  if (!QvoMicroQrInterpretData(engine, qr, data, symbol->dataBits)) {
    engine.matrixStatus = 0;
    return false;
  }
  QvoQrOutputDetails(engine, qr, data);
  QvoQrStoreCorners(engine, qr, qr.corners);
  QvoQrSetResultId(engine, qr);
  QvoSymbolResult& result = engine.result;
  result.kind = QvoResultKind::Decoded;
  if (QvoQrOutputForm(qr.settings.outputForm) == QvoQrOutputForm::RawCodewords) {
    result.dataLength = uint16_t(qr.dataCodewords);
    result.dataForm = QvoDataForm::WidenBytes;
  } else {
    result.dataForm = QvoDataForm::Text;
  }
  engine.matrixStatus = 1;
  return true;
}

}  // namespace kestro::qvo
