// Micro QR Code (ISO/IEC 18004, M1 to M4): located from its single finder by the two timing patterns that run along
// its outer edges, sampled through one map, and decoded as one Reed-Solomon block.
#include <algorithm>
#include <array>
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

constexpr int kSmallestSize = 11;
constexpr int kLargestSize = 17;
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

// The symbol size the timing pattern gives along one edge: dark on even modules from 8 on, light on odd ones.
int TimingLength(const QvoImageFrames& frames, const Frame& f, bool alongRow) {
  const auto module = [&](int k) { return alongRow ? f.At(0, k) : f.At(k, 0); };
  if (DarkAt(frames, module(kSeparator))) return 0;
  // The quiet zone's first module still reads as an odd, light one: the pattern breaks one module beyond it.
  int k = kSeparator + 1;
  for (; k <= kLargestSize + 1; ++k) {
    const QvoPoint p = module(k);
    if (!QvoPointInImage(frames, p) || DarkAt(frames, p) != (k % 2 == 0)) break;
  }
  return k - 1;
}

bool IsTimingLength(int n) { return n >= kSmallestSize && n <= kLargestSize && n % 2 == 1; }

// A module vector turned along a traced edge: the finder's own edges are too short to give the direction of a
// timing pattern that runs ten modules beyond them.
QvoPoint TurnedAlong(QvoPoint module, QvoPoint direction) {
  if (direction == QvoPoint{} || direction == QvoPoint{10, 10}) return module;
  if (int64_t{direction.x} * module.x + int64_t{direction.y} * module.y < 0) direction = -direction;
  const int64_t length = ImgIntSqrt(int64_t{module.x} * module.x + int64_t{module.y} * module.y);
  const int64_t unit = ImgIntSqrt(int64_t{direction.x} * direction.x + int64_t{direction.y} * direction.y);
  if (unit == 0) return module;
  return {int(direction.x * length / unit), int(direction.y * length / unit)};
}

// The axes of the frame along the symbol's top and left outer edges, traced from the finder along the timing
// patterns.
void AlongOuterEdges(const QvoQrContext& qr, const QvoImageFrames& frames, Frame& f) {
  const int maxLength = 2 * qr.tlAxes.width;
  const QvoPoint up = QvoStepVector({0, 0}, -f.b), left = QvoStepVector({0, 0}, -f.a);
  const QvoQrTracedEdge top = QvoQrTraceEdge(qr, frames, up, f.centre, maxLength, true);
  const QvoQrTracedEdge side = QvoQrTraceEdge(qr, frames, left, f.centre, maxLength, true);
  f.a = TurnedAlong(f.a, top.direction);
  f.b = TurnedAlong(f.b, side.direction);
}

// The four turns of the finder's axes, the symbol lying towards +a and +b.
std::array<Frame, 4> Orientations(QvoPoint centre, QvoPoint u, QvoPoint v) {
  if (Cross(u, v) < 0) std::swap(u, v);  // a mirrored symbol is not read
  return {Frame{centre, u, v}, Frame{centre, v, -u}, Frame{centre, -u, -v}, Frame{centre, -v, u}};
}

// Samples all modules through the map of the corner-module centres.
bool SampleGrid(QvoEngine& engine, const Frame& f, int n) {
  const QvoPoint p00 = f.At(0, 0), p01 = f.At(0, n - 1), p10 = f.At(n - 1, 0);
  const QvoPoint p11 = p01 + p10 - p00;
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

// The format word beside the finder: row 8 from column 1 (most significant bit) on, then column 8 upwards.
std::optional<int> ReadMicroFormat(const QvoModuleGrid& grid) {
  uint16_t word = 0;
  for (int c = 1; c <= kFormatLine; ++c) word = uint16_t(word << 1 | (QvoGridGet(grid, kFormatLine, c) == 0));
  for (int r = kSeparator; r >= 1; --r) word = uint16_t(word << 1 | (QvoGridGet(grid, r, kFormatLine) == 0));
  word = uint16_t(word ^ iso::kMicroFormatMask);
  if (!QvoQrFormatBch(word)) return std::nullopt;
  return word >> 10;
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

// The symbol of the finder in one of its four turns, sampled into the grid; its size, or nothing.
bool LocateInTurn(QvoEngine& engine, QvoQrContext& qr, Frame f) {
  const QvoImageFrames& frames = engine.image;
  if (!IsTimingLength(TimingLength(frames, f, true)) && !IsTimingLength(TimingLength(frames, f, false))) return false;
  AlongOuterEdges(qr, frames, f);
  const int n = TimingLength(frames, f, true);
  if (!IsTimingLength(n) || TimingLength(frames, f, false) != n) return false;
  if (!SampleGrid(engine, f, n)) return false;
  const auto format = ReadMicroFormat(engine.work.grid);
  if (!format) return false;
  const iso::MicroSymbol& symbol = iso::SymbolOfMicroFormat(*format);
  if (symbol.Size() != n) return false;
  qr.size = uint8_t(n);
  qr.version = uint8_t(symbol.version);
  qr.level = QvoQrLevelCode(MicroLevelCode(symbol));
  qr.mask = uint8_t(iso::MaskOfMicroFormat(*format));
  qr.model = 2;
  qr.stepA = QvoStepVector({0, 0}, f.a);
  qr.stepB = QvoStepVector({0, 0}, f.b);
  // The outer corners, half a module beyond the corner modules.
  const auto outer = [&](int row, int col, int sr, int sc) {
    const QvoPoint p = f.At(row, col);
    return QvoPoint{p.x + ((sc * f.a.x + sr * f.b.x) >> 12), p.y + ((sc * f.a.y + sr * f.b.y) >> 12)};
  };
  const QvoPoint tl = outer(0, 0, -1, -1), tr = outer(0, n - 1, -1, 1), bl = outer(n - 1, 0, 1, -1);
  qr.corners = {tl, tr, tr + bl - tl, bl};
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
    for (const Frame& f : Orientations(finder, ModuleVector(axes->right), ModuleVector(axes->down))) {
      if (LocateInTurn(engine, qr, f)) {
        location.located = true;
        return location;
      }
    }
  }
  return location;
}

bool QvoMicroQrDecode(QvoEngine& engine, QvoQrContext& qr) {
  if (qr.version < 1 || qr.version > 4) return false;
  const iso::MicroSymbol* symbol = nullptr;
  for (const iso::MicroSymbol& s : iso::kMicroSymbols)
    if (s.version == qr.version && MicroLevelCode(s) == uint8_t(qr.level)) symbol = &s;
  if (symbol == nullptr) return false;
  const int n = symbol->Size();
  // Unmask: afterwards a set bit is a dark data module.
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c)
      QvoGridSet(engine.work.grid, r, c,
                 QvoGridGet(engine.work.grid, r, c) ^ (iso::MaskInverts(qr.mask, c, r) ? 0 : 1));
  // The data bits, the short last data word of M1 and M3 in its high nibble, then the check words.
  const int dataWords = symbol->DataWords(), checkWords = symbol->checkWords;
  std::vector<uint8_t> block(size_t(dataWords + checkWords));
  const int checkBitsStart = symbol->dataBits;
  int bit = 0;
  iso::WalkMicro(n, [&](int x, int y) {
    const int value = QvoGridGet(engine.work.grid, y, x);
    int at = 0, shift = 0;
    if (bit < checkBitsStart) {
      at = bit / 8;
      shift = 7 - bit % 8;
    } else {
      const int k = bit - checkBitsStart;
      at = dataWords + k / 8;
      shift = 7 - k % 8;
    }
    if (at < int(block.size()) && value) block[size_t(at)] = uint8_t(block[size_t(at)] | 1 << shift);
    ++bit;
  });
  qr.microQr = 1;
  qr.erasureCount = 0;
  if (!QvoQrRsBlock(engine, qr, block, dataWords, checkWords)) return false;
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
