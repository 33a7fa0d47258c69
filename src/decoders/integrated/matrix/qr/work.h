// The work space of engine I's QR Code and Micro QR decoder: what one attempt on a finder candidate learns, from the
// finder's outline through the sample grid and the module matrix to the codewords and the text. One exists; the core
// hands candidates to it one at a time.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/integrated/core/image/image.h"
#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/math/point.h"
#include "decoders/integrated/core/matrix/lattice_fill.h"
#include "decoders/integrated/core/session/handoff.h"
#include "decoders/integrated/core/session/result.h"
#include "decoders/symbology/qr/structure.h"

namespace kestro {

struct IntgDecodeContext;

inline constexpr int kQrMatrixSide = qr::kMaxSize;  // 177
inline constexpr int kQrGridStride = 91;            // points a row of the symbol grid
inline constexpr int kQrCellGridStride = 15;        // of the grid of one alignment cell
inline constexpr int kQrMaxAlignmentCells = qr::kMaxAlignmentLines;
inline constexpr int kQrTextCapacity = 10006;  // the text with its three-byte prefix
inline constexpr int kQrDataCapacity = 3800;
inline constexpr int kQrCodewordCapacity = 3710;

// Grey levels: a set of samples whose range is below this holds no edge.
inline constexpr int32_t kQrMinRange = 30;

// A point of a sample grid: its image position and what is known of it.
struct IntgQrGridPoint {
  int32_t x = 0;  // 20.12
  int32_t y = 0;
  int32_t status = 0;  // kQrOutside, kQrUnknown, or the snap score (>= 0) of a located point

  IntgPoint Position() const { return {x, y}; }
  bool Located() const { return status >= 0; }
};
inline constexpr int32_t kQrOutside = -3;
inline constexpr int32_t kQrUnknown = -2;

// A grid point waiting to be grown from, best score first.
struct IntgQrGridEntry {
  uint8_t row = 0;
  uint8_t column = 0;
  int16_t score = 0;
};

// The grid in use: the symbol grid, or one alignment cell's. Grid index (i, j) stands for module (step (i - 1),
// step (j - 1)); index 0 and index `extent` are the outside ring.
struct IntgQrGrid {
  IntgQrGridPoint* points = nullptr;
  int stride = kQrGridStride;
  int extent = 0;
  int step = 4;
  int shift = 2;

  IntgQrGridPoint& At(int i, int j) const { return points[i * stride + j]; }
};

// One alignment pattern (or, at three corners, finder pattern) of the alignment tracking.
struct IntgQrAlignmentCell {
  IntgPoint rowVector;     // pixels per module along the rows' direction (A)
  IntgPoint columnVector;  // along the columns' direction (B)
  IntgPoint centre;
  uint8_t located = 0;  // kCellNotLocated, kCellLocated, kCellFilled
};

enum class IntgQrKind : int32_t { QrCode = 0, MicroQr = 1 };

// What a QR Code or Micro QR result tells beside its text.
struct IntgQrDetails {
  int32_t quality = 100;  // per cent: 100 minus the Reed-Solomon load
  bool structuredAppend = false;
  int32_t position = 0;  // 1..16
  int32_t total = 0;
  int32_t parity = 0;
  IntgQrKind kind = IntgQrKind::QrCode;
};

// The text decoded from the data bits, with the "]Q" prefix and modifier in its first three bytes.
struct IntgQrText {
  std::array<uint8_t, kQrTextCapacity> bytes{};
  int length = 3;
  uint32_t flags = 0;  // kQrFlagFnc1First, kQrFlagFnc1Second, kQrFlagEci
  bool pendingPercent = false;
  bool misencoded = false;
};

// The QR Code strategies, in the order the driver tries them; a test may run one alone.
enum IntgQrStrategy : uint32_t {
  kQrGrowthByFour = 1U << 0,
  kQrOutlineLattice = 1U << 1,
  kQrAlignment = 1U << 2,
  kQrGrowthByTwo = 1U << 3,  // when no version information can be read
  kQrAllStrategies = 0xF,
};

// A data module of a placement walk: its column and row, and bit k set when data mask k inverts it.
struct IntgQrWalkModule {
  uint8_t x = 0;
  uint8_t y = 0;
  uint8_t masks = 0;
};

// The modules of the last walk read, in walk order; model 0 when none is kept. A walk visits every codeword bit and
// the remainder bits after them (Model 2), or blocks of the matrix (Model 1, versions 1 to 14).
inline constexpr int kQrModel1WalkModules =
    qr::SizeOfVersion(qr::kMaxModel1Version) * qr::SizeOfVersion(qr::kMaxModel1Version);
inline constexpr int kQrModel2WalkModules = 8 * kQrCodewordCapacity + 7;

template <int kCapacity>
struct IntgQrWalk {
  int model = 0;
  int version = 0;
  int count = 0;
  std::array<IntgQrWalkModule, kCapacity> modules{};
};

struct IntgQrWork {
  uint32_t strategies = kQrAllStrategies;

  // The candidate as the finder handed it.
  const IntgQrContext* candidate = nullptr;
  IntgDecodeContext* decodeContext = nullptr;
  const ImageDescriptor* image = nullptr;
  bool inverted = false;
  int32_t contrastThreshold = 30;

  // The finder's four corner modules, their centres in the order of the candidate's corners.
  std::array<IntgPoint, 4> cornerCentres{};
  int outerCorner = 0;
  // Module (row, column) lies at origin + (row + 1/2) A + (column + 1/2) B.
  IntgPoint origin;
  IntgPoint moduleA;
  IntgPoint moduleB;
  IntgPoint savedOrigin;
  IntgPoint savedA;
  IntgPoint savedB;
  IntgPoint gridOrigin;  // the centre of module (0, 0)

  // The symbol as read so far.
  int version = -1;  // 1..40; Micro QR: the symbol number 0..7
  int size = 0;
  int rotateA = 0;
  int rotateB = 0;
  uint32_t orientation = 0;    // of the reported corners
  int model = 2;               // QR Code model 1 or 2; Micro QR: M1..M4
  std::array<int, 3> level{};  // by model: the format's two level bits
  std::array<int, 3> mask{};
  bool transpose = false;
  int32_t threshold = 0;  // twice the mid grey, carried from codeword to codeword
  std::array<int32_t, kQrCodewordCapacity> codewords{};
  int codewordCount = 0;
  // The codeword reads of one symbol's many tries walk the same modules.
  IntgQrWalk<kQrModel1WalkModules> model1Walk;
  IntgQrWalk<kQrModel2WalkModules> model2Walk;

  // The module matrices: row r, column c at [r][c]. 0 darkest, 255 lightest, inverted for an inverted candidate.
  std::array<std::array<uint8_t, kQrMatrixSide>, kQrMatrixSide> matrix{};
  std::array<std::array<uint8_t, kQrMatrixSide>, kQrMatrixSide> binarized{};
  IntgLatticeFill tileFill;                                                 // the re-binariser's
  std::array<std::array<uint8_t, kQrMatrixSide>, kQrMatrixSide> sampled{};  // kept while a repair tries variants

  // The sample grid and its growth.
  std::array<IntgQrGridPoint, kQrGridStride * kQrGridStride> symbolGrid{};
  std::array<IntgQrGridPoint, kQrCellGridStride * kQrCellGridStride> cellGrid{};
  IntgQrGrid grid;
  std::array<IntgQrGridEntry, kQrGridStride * kQrGridStride> workList{};
  int workCount = 0;
  int goodPoints = 0;
  int totalPoints = 0;
  IntgLineSampler lineSampler = IntgSampleLine;

  // The alignment tracking.
  std::array<std::array<IntgQrAlignmentCell, kQrMaxAlignmentCells>, kQrMaxAlignmentCells> cells{};

  // The outline strategy writes its own corners.
  bool outline = false;

  // The data stage.
  std::array<uint8_t, kQrDataCapacity + 1> data{};  // the corrected data words, then a 0
  int dataBits = 0;
  int bitPosition = 0;
  IntgQrText text;
  IntgQrDetails details;
  IntgResult result;
};

// The one work space, made on first use.
IntgQrWork& IntgQrWorkSpace();

// Samples a line with the work's sampler, inverted for an inverted candidate.
void IntgQrSampleLine(const IntgQrWork& work, IntgPoint start, IntgPoint step, std::span<int32_t> out);

// origin + (row + 1/2) A + (column + 1/2) B with the working vectors.
IntgPoint IntgQrModuleCentre(const IntgQrWork& work, IntgPoint origin, int32_t row2, int32_t column2);

}  // namespace kestro
