// Micro QR Code (M1 to M4) round the finder of a QR candidate: the format information in the four orientations of
// the finder, a sample grid every two modules, the codewords from their placement list, one Reed-Solomon block and
// the data segments.
#include <algorithm>
#include <array>
#include <span>

#include "decoders/integrated/core/math/arrays.h"
#include "decoders/integrated/core/math/reed_solomon.h"
#include "decoders/integrated/matrix/qr/segments.h"
#include "decoders/integrated/matrix/qr/stages.h"
#include "decoders/symbology/qr/format.h"

namespace kestro {
namespace {

// Larger than the correction counts the format decoder can return for 15 bits, so an unreadable
// orientation loses to a readable one in a plain comparison of scores.
constexpr int kUnreadable = 1000;
constexpr int kFormatChecks = 6;

// Where the bits of one codeword lie, from its top left module: shape letter, row, column.
struct Placement {
  char shape;
  uint8_t row;
  uint8_t column;
};

// Module offsets (row, column) of each shape, most significant bit first.
struct Offset {
  int8_t row;
  int8_t column;
};
using ShapeOffsets = std::array<Offset, 8>;
// Offsets run from the bottom pair of modules to the top, right module before left. The first M1
// codeword stands at (7, 9), so its top bit is at (10, 10), the last module of a symbol 11 modules
// wide.
constexpr ShapeOffsets kUpward{{{3, 1}, {3, 0}, {2, 1}, {2, 0}, {1, 1}, {1, 0}, {0, 1}, {0, 0}}};
constexpr ShapeOffsets kDownward{{{0, 1}, {0, 0}, {1, 1}, {1, 0}, {2, 1}, {2, 0}, {3, 1}, {3, 0}}};
// Two rows by four columns, where the path turns at the edge of a column pair: down the right
// half, then up the left half. kFlatDown is the opposite turn, up the right half and down the
// left.
constexpr ShapeOffsets kFlatUp{{{0, 3}, {0, 2}, {1, 3}, {1, 2}, {1, 1}, {1, 0}, {0, 1}, {0, 0}}};
constexpr ShapeOffsets kFlatDown{{{1, 3}, {1, 2}, {0, 3}, {0, 2}, {0, 1}, {0, 0}, {1, 1}, {1, 0}}};
// The four entries left out are zero and mean nothing; Shape::bits keeps ReadCodewords from
// reading them.
constexpr ShapeOffsets kFourBits{{{1, 1}, {1, 0}, {0, 1}, {0, 0}}};

struct Shape {
  const ShapeOffsets* offsets;
  int bits;
};

constexpr Shape ShapeOf(char letter) {
  switch (letter) {
    case 'V':
      return {&kUpward, 8};
    case 'v':
      return {&kDownward, 8};
    case 'h':
      return {&kFlatUp, 8};
    case 'H':
      return {&kFlatDown, 8};
    default:  // '4'
      return {&kFourBits, 4};
  }
}

// Entries stand in codeword order, data words before check words, because ReadCodewords stores
// them as listed. The '4' entry is the last data word, half as long as the others.
constexpr Placement kM1[] = {{'V', 7, 9}, {'V', 3, 9}, {'4', 1, 9}, {'h', 9, 5}, {'h', 9, 1}};
constexpr Placement kM2[] = {{'V', 9, 11}, {'V', 5, 11}, {'V', 1, 11}, {'v', 1, 9}, {'v', 5, 9},
                             {'v', 9, 9},  {'V', 9, 7},  {'v', 9, 5},  {'V', 9, 3}, {'v', 9, 1}};
constexpr Placement kM3L[] = {{'V', 11, 13}, {'V', 7, 13}, {'V', 3, 13}, {'H', 1, 11}, {'v', 3, 11}, {'v', 7, 11},
                              {'v', 11, 11}, {'V', 11, 9}, {'V', 7, 9},  {'V', 3, 9},  {'4', 1, 9},  {'v', 9, 7},
                              {'h', 13, 5},  {'V', 9, 5},  {'v', 9, 3},  {'h', 13, 1}, {'V', 9, 1}};
// Differs from kM3L in where the four-bit data word stands: ninth here, eleventh there. The words
// after it in the same column pair shift with it.
constexpr Placement kM3M[] = {{'V', 11, 13}, {'V', 7, 13}, {'V', 3, 13}, {'H', 1, 11}, {'v', 3, 11}, {'v', 7, 11},
                              {'v', 11, 11}, {'V', 11, 9}, {'4', 9, 9},  {'V', 5, 9},  {'V', 1, 9},  {'v', 9, 7},
                              {'h', 13, 5},  {'V', 9, 5},  {'v', 9, 3},  {'h', 13, 1}, {'V', 9, 1}};
constexpr Placement kM4[] = {{'V', 13, 15}, {'V', 9, 15},  {'V', 5, 15},  {'V', 1, 15}, {'v', 1, 13}, {'v', 5, 13},
                             {'v', 9, 13},  {'v', 13, 13}, {'V', 13, 11}, {'V', 9, 11}, {'V', 5, 11}, {'V', 1, 11},
                             {'v', 1, 9},   {'v', 5, 9},   {'v', 9, 9},   {'v', 13, 9}, {'V', 13, 7}, {'V', 9, 7},
                             {'v', 9, 5},   {'v', 13, 5},  {'V', 13, 3},  {'V', 9, 3},  {'v', 9, 1},  {'v', 13, 1}};

// Both M2 kinds share a table since their words are all of eight bits and just the split into data
// and check words differs. The two M3 kinds need one each.
std::span<const Placement> PlacementOf(int symbolNumber) {
  switch (symbolNumber) {
    case 0:
      return kM1;
    case 1:
    case 2:
      return kM2;
    case 3:
      return kM3L;
    case 4:
      return kM3M;
    default:
      return kM4;
  }
}

// The codewords a symbol holds, by its kind: its data and check words.
int CodewordsOf(const qr::MicroSymbol& s) { return s.DataWords() + s.checkWords; }

static_assert(std::size(kM1) == 5 && std::size(kM2) == 10 && std::size(kM3L) == 17 && std::size(kM4) == 24);

// Errors that a symbol's check words correct.
constexpr std::array<int, 8> kCorrectable{0, 1, 2, 2, 4, 3, 5, 7};

// The frame of one of the finder's four orientations: module (row, column) at origin + (row + 1/2) R + (column + 1/2)
// C.
struct Frame {
  IntgPoint origin;
  IntgPoint rowVector;
  IntgPoint columnVector;
};

// Each k turns the frame a quarter turn and moves the origin to another corner of the seven-module
// finder. For k = 1, module (0, 0) is the one k = 0 calls (6, 0). The turns keep the handedness of
// the two vectors, so a mirrored symbol is not tried.
Frame FrameOf(const IntgQrWork& work, int k) {
  const IntgPoint o = work.origin;
  const IntgPoint a = work.moduleA;
  const IntgPoint b = work.moduleB;
  const IntgPoint minusA = IntgPointScale(-1, a);
  const IntgPoint minusB = IntgPointScale(-1, b);
  switch (k) {
    case 0:
      return {o, a, b};
    case 1:
      return {IntgPointAxpy(7, a, o), b, minusA};
    case 2:
      return {IntgPointAxpy(7, IntgPointAdd(a, b), o), minusA, minusB};
    default:
      return {IntgPointAxpy(7, b, o), minusB, a};
  }
}

struct FormatRead {
  int score = kUnreadable;
  // Darkest plus lightest sample, that is twice the mid grey, hence the doubled grey it is
  // compared with. Samples from 40 to 200 give 240, and a grey of 100 is dark since 200 < 240.
  int32_t threshold = 0;
  std::array<int32_t, 15> bits{};
};

FormatRead ReadFormatAt(const IntgQrWork& work, const Frame& f) {
  FormatRead read;
  std::array<int32_t, 15> grey{};
  const auto sample = [&](int row, int column) {
    // Doubled coordinates keep the half-module centre in integers: row 1, column 8 gives (3R +
    // 17C) / 2.
    const IntgPoint p =
        IntgPointAdd(f.origin, IntgPointShr(1, IntgPointAdd(IntgPointScale(2 * row + 1, f.rowVector),
                                                            IntgPointScale(2 * column + 1, f.columnVector))));
    const int32_t v = IntgSampleBilinear(*work.image, p);
    return work.inverted ? 255 - v : v;
  };
  // Bit 0 is at row 1 of column 8 and bit 7 at the corner (8, 8); bits 8 to 14 then follow row 8
  // from column 7 back to column 1. Row 0 and column 0 belong to the timing patterns.
  for (int k = 0; k < 8; ++k) grey[k] = sample(k + 1, 8);
  for (int k = 8; k < 15; ++k) grey[k] = sample(8, 15 - k);
  const IntgRange range = IntgArrayMinMax(grey.data(), 15);
  if (range.max - range.min < kQrMinRange) return read;
  read.threshold = range.min + range.max;
  for (int k = 0; k < 15; ++k)
    read.bits[k] = (2 * grey[k] < read.threshold ? 1 : 0) ^ ((qr::kMicroFormatMask >> k) & 1);
  const IntgRsOutcome outcome = IntgRsDecode(IntgGetGaloisField(IntgFieldId::Gf16), read.bits, kFormatChecks);
  // The decoder works on four-bit symbols, so a correction may produce a value other than 0 or 1.
  // No bit can have it, and the read is refused.
  if (outcome.status < 0 || std::ranges::any_of(read.bits, [](int32_t b) { return b != 0 && b != 1; })) return read;
  read.score = outcome.status;
  return read;
}

bool ReadFormatInfo(IntgQrWork& work) {
  std::array<FormatRead, 4> reads{};
  for (int k = 0; k < 4; ++k) reads[k] = ReadFormatAt(work, FrameOf(work, k));
  int best = 0;
  for (int k = 1; k < 4; ++k) {
    if (reads[k].score < reads[best].score) best = k;
  }
  if (reads[best].score == kUnreadable) return false;
  // Equal best scores leave the orientation undecided: 1, 3, 1, unreadable fails, although two
  // reads succeeded.
  for (int k = 0; k < 4; ++k) {
    if (k != best && reads[k].score == reads[best].score) return false;  // ambiguous
  }
  const FormatRead& r = reads[best];
  // Taken before the origin and module vectors are overwritten below, since FrameOf derives the
  // frame from them.
  const Frame f = FrameOf(work, best);
  // For now this holds the symbol number, 0 to 7, which indexes kMicroSymbols, kCorrectable and
  // PlacementOf. Bits 14, 13, 12 of 1, 0, 1 give 5.
  work.version = r.bits[12] + 2 * r.bits[13] + 4 * r.bits[14];
  work.mask[0] = r.bits[10] + 2 * r.bits[11];
  work.model = qr::kMicroSymbols[work.version].version;
  work.threshold = r.threshold;
  work.origin = f.origin;
  work.moduleA = f.rowVector;
  work.moduleB = f.columnVector;
  return true;
}

void ReadCodewords(IntgQrWork& work) {
  // Micro QR has four masks, numbered here as the QR Code masks with the same patterns.
  // MaskInverts takes the column before the row.
  const int mask = std::array{1, 4, 6, 7}[work.mask[0]];
  const auto placement = PlacementOf(work.version);
  work.codewordCount = 0;
  for (const Placement& p : placement) {
    const Shape shape = ShapeOf(p.shape);
    std::array<int32_t, 8> grey{};
    std::array<int32_t, 8> masks{};
    for (int b = 0; b < shape.bits; ++b) {
      const int r = p.row + (*shape.offsets)[b].row;
      const int c = p.column + (*shape.offsets)[b].column;
      grey[b] = work.matrix[r][c];
      masks[b] = qr::MaskInverts(mask, c, r) ? 1 : 0;
    }
    int value = IntgQrCodewordFromSamples(work.threshold, grey.data(), masks.data(), shape.bits);
    // The four bits become the high half of a byte, 0xB to 0xB0, so they directly follow the
    // preceding data word in the bit stream.
    if (shape.bits == 4) value <<= 4;
    work.codewords[work.codewordCount++] = value;
  }
}

}  // namespace

// Needs the symbol number in work.version, so it must run before IntgDecodeMicroQr replaces that.
// The words are reversed for the decoder and turned back whatever the outcome.
bool IntgMicroQrCorrect(IntgQrWork& work) {
  const qr::MicroSymbol& symbol = qr::kMicroSymbols[work.version];
  const int n = CodewordsOf(symbol);
  const std::span<int32_t> words(work.codewords.data(), n);
  IntgArrayReverse(words.data(), n);
  const IntgRsOutcome outcome = IntgRsDecode(IntgGetGaloisField(IntgFieldId::Qr), words, symbol.checkWords);
  IntgArrayReverse(words.data(), n);
  const int t = kCorrectable[work.version];
  // A correction beyond the symbol's own limit counts as a failure even if the decoder found one.
  // With a limit of 0, M1 accepts no error at all.
  if (outcome.status < 0 || outcome.status > t) return false;
  // With a limit of 4, one corrected word gives 75. A limit of 0 would divide by zero.
  if (t > 0) work.details.quality = (t - outcome.status) * 100 / t;
  return true;
}

namespace {

// The data bits into the text; false when a segment cannot be what the symbol holds.
bool DecodeData(IntgQrWork& work) {
  const qr::MicroSymbol& symbol = qr::kMicroSymbols[work.version];
  const int m = symbol.version;
  for (int i = 0; i < symbol.DataWords(); ++i) work.data[i] = static_cast<uint8_t>(work.codewords[i]);
  work.data[symbol.DataWords()] = 0;
  work.dataBits = symbol.dataBits;
  work.bitPosition = 0;
  // Leaves room for the three prefix bytes that IntgDecodeMicroQr writes after the data are read.
  work.text.length = 3;
  work.text.flags = 0;
  work.text.pendingPercent = false;
  while ((m - 1) + work.bitPosition <= work.dataBits) {
    const uint32_t mode = IntgQrReadBits(work, m - 1);
    // Widths of the count field by mode. M4 has 6, 5, 5 and 4 bits; M1 has no mode bits and a
    // numeric count of 3.
    const std::array<int, 4> countBits{m + 2, m + 1, m + 1, m};
    if (mode > 3) continue;
    if (IntgQrBitsLeft(work) < countBits[mode]) break;
    const int count = static_cast<int>(IntgQrReadBits(work, countBits[mode]));
    // The terminator is a run of zeros as long as a numeric mode and its count, so it reads as
    // mode 0 with count 0. Near the end it may be cut short, which the check on the bits left
    // catches.
    if (count == 0) break;
    bool read = false;
    switch (mode) {
      case 0:
        read = IntgQrReadNumeric(work, count);
        break;
      case 1:
        read = IntgQrReadAlphanumeric(work, count, false);
        break;
      case 2:
        read = IntgQrReadBytes(work, count, false);
        break;
      default:
        read = IntgQrReadKanji(work, count);
        break;
    }
    if (!read) return false;
  }
  return true;
}

}  // namespace

bool IntgDecodeMicroQr(IntgQrWork& work) {
  IntgQrGrid& g = work.grid;
  g.points = work.symbolGrid.data();
  g.stride = kQrGridStride;
  g.step = 2;
  g.shift = 1;
  IntgQrResetDetails(work, IntgQrKind::MicroQr);
  IntgQrChooseSamplers(work);
  // Must precede the grid: the size follows from the model, and the grid from the turned origin
  // and vectors.
  if (!ReadFormatInfo(work)) return false;
  const int m = work.model;
  work.size = 2 * m + 9;
  work.gridOrigin = IntgPointAdd(work.origin, IntgPointShr(1, IntgPointAdd(work.moduleA, work.moduleB)));
  IntgQrInitGrid(work, m + 6);
  IntgQrSeedGrid(work, 4);
  work.goodPoints = 0;
  work.totalPoints = 0;
  IntgQrGrowGrid(work);
  for (int k = 0; k < work.size; ++k) IntgQrSampleRing(work, k);
  bool corrected = false;
  // The second round binarizes the matrix and reads the codewords afresh, as the first may have
  // altered them.
  for (int round = 0; round < 2 && !corrected; ++round) {
    if (round == 1) IntgQrBinarizeMatrix(work, work.size);
    ReadCodewords(work);
    corrected = IntgMicroQrCorrect(work);
  }
  if (!corrected) return false;
  const bool decoded = DecodeData(work) && work.text.length > 3;
  work.text.bytes[0] = ']';
  work.text.bytes[1] = 'Q';
  work.text.bytes[2] = '1';
  // Replaces the symbol number, so nothing after this may use it as a table index.
  work.version = -2;
  work.orientation = 0;
  work.outline = false;
  // Reached even when the data do not decode; failures of the format or the correction return
  // earlier, without a report.
  IntgQrReportResult(work, decoded);
  return decoded;
}

}  // namespace kestro
