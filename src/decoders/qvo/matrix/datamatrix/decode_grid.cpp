// From the sampled module grid to corrected codewords: the ECC 200 placement read back, the interleaved blocks
// corrected one by one, and the data handed to the interpretation (or delivered raw).
#include <vector>

#include "decoders/qvo/geometry/pixels.h"
#include "decoders/qvo/matrix/datamatrix/dm_context.h"
#include "decoders/qvo/matrix/qr/qr_context.h"
#include "decoders/symbology/datamatrix/placement.h"

namespace kestro::qvo {

namespace iso = ::kestro::datamatrix;  // what ISO/IEC 16022 fixes

namespace {

constexpr uint32_t kFieldPolynomial = 0x12D;  // x^8 + x^5 + x^3 + x^2 + 1
constexpr int kFieldBits = 8;
constexpr int kFieldOrder = 255;
constexpr int kFirstRootAtOne = 2;     // the generator's roots start at alpha^1
constexpr int kFirstRootCautious = 1;  // the same, with one error of margin when erasures are given
constexpr uint8_t kRawStatus = 5;
constexpr uint8_t kTextStatus = 1;

// The codewords of the grid read as a symbol of `size`. A transposed read exchanges the roles of P1 and P2, which
// reflects the grid about the diagonal through P0 (its last row, first column) and P3 (its first row, last column).
std::vector<uint8_t> ReadCodewords(const QvoModuleGrid& grid, const iso::Size& size, bool transposed) {
  const int gridWidth = transposed ? size.MappingRows() : size.MappingColumns();
  const int gridHeight = transposed ? size.MappingColumns() : size.MappingRows();
  std::vector<uint8_t> codewords;
  codewords.reserve(size_t(size.Codewords()));
  const int regionWidth = size.regionWidth, regionHeight = size.RegionHeight();
  iso::ForEachCodeword(size, [&](const iso::CodewordModules& modules) {
    uint8_t value = 0;
    for (const Point& m : modules) {
      const int column = m.x - 1 - 2 * (m.x / (regionWidth + 2));
      const int row = m.y - 1 - 2 * (m.y / (regionHeight + 2));
      const bool light =
          transposed ? QvoGridGet(grid, gridHeight - 1 - column, gridWidth - 1 - row) : QvoGridGet(grid, row, column);
      value = uint8_t(value << 1 | (light ? 0 : 1));  // a dark module is a one
    }
    codewords.push_back(value);
  });
  return codewords;
}

// Check words kept back to detect a wrong correction once erasures take more than half of them (ISO/IEC 16022: e +
// 2t <= d - p). With one or two left to judge, a block of random words passes about one time in 256.
constexpr int kReserveWithManyErasures = 3;

}  // namespace

bool QvoDmCorrectBlocks(QvoEngine& engine, const iso::Size& size, std::span<uint8_t> codewords, bool erasures) {
  static const QvoGfTables field = QvoQrGfTables(kFieldPolynomial, kFieldBits);
  const int blocks = size.blocks, checks = size.CheckWordsPerBlock();
  if (codewords.size() < size_t(size.Codewords())) return false;
  for (int b = 0; b < blocks; ++b) {
    const int data = size.DataWordsOf(b), n = data + checks;
    std::vector<size_t> at;  // the block's codewords, first (highest degree) first
    for (int k = 0; k < data; ++k) at.push_back(size_t(b + k * blocks));
    for (int k = 0; k < checks; ++k) at.push_back(size_t(size.dataWords + b + k * blocks));
    std::array<uint16_t, 255> received{};
    std::vector<uint8_t> erased;
    for (int i = 0; i < n; ++i) {
      const uint8_t value = codewords[at[size_t(i)]];
      received[size_t(n - 1 - i)] = value;
      // A codeword read as all dark or all light most likely lies where the image holds nothing.
      if (erasures && (value == 0 || value == 0xFF) && int(erased.size()) < checks)
        erased.push_back(uint8_t(n - 1 - i));
    }
    const int reserve = int(erased.size()) > checks / 2 ? kReserveWithManyErasures : 0;
    QvoSymbolDecoded decoded = 0;
    const bool ok = QvoRsCorrect(decoded, received, field, kFieldOrder, kFieldOrder - checks, (checks - reserve) / 2, n,
                                 erased, erased.empty() ? kFirstRootAtOne : kFirstRootCautious);
    engine.matrixStatus = decoded;
    if (!ok) return false;
    for (int i = 0; i < n; ++i) codewords[at[size_t(i)]] = uint8_t(received[size_t(n - 1 - i)]);
  }
  return true;
}

namespace {

bool DeliverRaw(QvoEngine& engine, std::span<const uint8_t> data, QvoSymbolResult& result) {
  QvoOutputBuffer& output = engine.output;
  output.Reset();
  for (const uint8_t codeword : data) {
    if (output.Full()) return false;
    output.AppendByte(codeword);
  }
  output.Commit(result);
  result.dataForm = QvoDataForm::WidenBytes;
  result.aimModifier = '1';
  return true;
}

bool ReadAs(QvoEngine& engine, int width, int height, bool transposed, bool erasures, QvoSymbolResult& result) {
  const int columns = QvoDmSymbolSizeOf(transposed ? height : width);
  const int rows = QvoDmSymbolSizeOf(transposed ? width : height);
  const iso::Size* size = iso::FindSize(columns, rows);
  if (!size || size->MappingColumns() != (transposed ? height : width) ||
      size->MappingRows() != (transposed ? width : height))
    return false;
  std::vector<uint8_t> codewords = ReadCodewords(engine.work.grid, *size, transposed);
  if (!QvoDmCorrectBlocks(engine, *size, codewords, erasures)) return false;
  const std::span<const uint8_t> data(codewords.data(), size_t(size->dataWords));
  const QvoDataMatrixContext& context = QvoDmContext(engine);
  if (context.settings.rawCodewords != 0) {
    if (!DeliverRaw(engine, data, result)) return false;
    result.decoderWords[0] = kRawStatus;
  } else {
    if (!QvoDmInterpretCodewords(engine, data, result)) return false;
    result.decoderWords[0] = kTextStatus;
  }
  return true;
}

}  // namespace

QvoSymbolDecoded QvoDmDecodeGrid(QvoEngine& engine, bool mirror, bool erasures, QvoSymbolResult& result) {
  const QvoDataMatrixState& s = QvoDmContext(engine).state;
  const int width = s.rows, height = s.cols;
  bool read = false;
  if (width >= height) read = ReadAs(engine, width, height, false, erasures, result);
  // Seen in a mirror: the rows of the grid are the symbol's columns.
  if (!read && mirror && width <= height) read = ReadAs(engine, width, height, true, erasures, result);
  engine.matrixStatus = read ? 1 : 0;
  return engine.matrixStatus;
}

}  // namespace kestro::qvo
