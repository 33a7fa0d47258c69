// From a sampled module grid to corrected data codewords: the data mask removed, the codewords walked in their
// placement (Model 2, or the Model 1 layout), erasures marked, the blocks de-interleaved and each one corrected.
#include <algorithm>
#include <array>

#include "decoders/qvo/geometry/pixels.h"
#include "decoders/qvo/matrix/qr/qr_context.h"
#include "decoders/symbology/qr/format.h"
#include "decoders/symbology/qr/placement.h"
#include "decoders/symbology/qr/structure.h"
#include "decoders/symbology/reed_solomon.h"

namespace kestro::qvo {

namespace iso = ::kestro::qr;  // what ISO/IEC 18004 fixes

void QvoQrFunctionMask::Mark(int row, int col) {
  if (row < 0 || col < 0 || row >= size || col >= size) return;
  const int index = row * size + col;
  bits[size_t(index / 8)] = uint8_t(bits[size_t(index / 8)] | 1u << (index % 8));
}

bool QvoQrFunctionMask::Marked(int row, int col) const {
  if (row < 0 || col < 0 || row >= size || col >= size) return false;
  const int index = row * size + col;
  return (bits[size_t(index / 8)] >> (index % 8)) & 1;
}

namespace {

constexpr int kAlignmentHalf = 2;      // a 5 x 5 pattern around its centre
constexpr int kEcWithoutErasures = 8;  // blocks with this many check words or fewer use no erasures
constexpr int kVersionAreaFirst = 11;  // rows (or columns) n - 11 .. n - 9
constexpr int kVersionAreaLast = 9;

// The level code of the format information as the standard's level.
iso::Level LevelOf(QvoQrLevelCode code) {
  switch (code) {
    case QvoQrLevelCode::L:
      return iso::Level::L;
    case QvoQrLevelCode::H:
      return iso::Level::H;
    case QvoQrLevelCode::Q:
      return iso::Level::Q;
    case QvoQrLevelCode::M:
      break;
  }
  return iso::Level::M;
}

// The codeword stream read from the grid, with the mask bits that were XORed into each codeword.
struct Streams {
  std::vector<uint8_t> data, mask;
  int bits = 0;
  void Append(int dataBit, int maskBit) {
    const size_t at = size_t(bits / 8);
    if (at >= data.size()) return;
    const int shift = 7 - bits % 8;
    data[at] = uint8_t(data[at] | dataBit << shift);
    mask[at] = uint8_t(mask[at] | maskBit << shift);
    ++bits;
  }
};

// Removes the mask: afterwards a set grid bit is a dark data module. The mask bits go to the scratch grid.
void Unmask(QvoEngine& engine, QvoQrContext& qr, bool model1) {
  const int n = qr.size;
  std::fill(qr.scratch.begin(), qr.scratch.end(), 0);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      if (model1 && i >= n - 2 && j >= n - 2) continue;
      const int c = iso::MaskInverts(qr.mask, j, i) ? 0 : 1;
      QvoGridSet(engine.work.grid, i, j, QvoGridGet(engine.work.grid, i, j) ^ c);
      const int index = i * kQvoGridSide + j;
      if (c) qr.scratch[size_t(index / 8)] = uint8_t(qr.scratch[size_t(index / 8)] | 1u << (index % 8));
    }
  }
}

int ScratchBit(const QvoQrContext& qr, int row, int col) {
  const int index = row * kQvoGridSide + col;
  return (qr.scratch[size_t(index / 8)] >> (index % 8)) & 1;
}

// Corrects one block after another; the data words of all blocks in block order. A block that fails stops.
QvoQrCodewords CorrectBlocks(QvoEngine& engine, QvoQrContext& qr, const Streams& s, const iso::BlockLayout& layout,
                             bool interleaved) {
  QvoQrCodewords out;
  out.data.reserve(size_t(layout.dataWords));
  for (int b = 0; b < layout.blocks; ++b) {
    const int nData = layout.DataWordsOf(b);
    const int nEc = layout.checksPerBlock;
    std::vector<uint8_t> block(size_t(nData + nEc)), maskBlock(size_t(nData + nEc));
    for (int k = 0; k < nData + nEc; ++k) {
      const int at = k < nData
                         ? (interleaved ? layout.InterleavedData(b, k) : layout.DataStartOf(b) + k)
                         : (interleaved ? layout.InterleavedCheck(b, k - nData) : layout.CheckStartOf(b) + k - nData);
      if (at < 0 || size_t(at) >= s.data.size()) return {{}, true};
      block[size_t(k)] = s.data[size_t(at)];
      maskBlock[size_t(k)] = s.mask[size_t(at)];
    }
    QvoQrMarkErasures(qr, block, maskBlock);
    if (!QvoQrRsBlock(engine, qr, block, nData, nEc)) {
      out.failed = true;
      return out;
    }
    out.data.insert(out.data.end(), block.begin(), block.begin() + nData);
  }
  return out;
}

}  // namespace

void QvoQrMarkAlignmentAndVersion(QvoQrContext& qr) {
  const int n = qr.size;
  qr.functionMask.size = n;
  if (qr.version >= 2 && qr.version <= iso::kMaxVersion) {
    const iso::AlignmentLines lines = iso::AlignmentLinesOf(qr.version);
    for (const int r : lines) {
      for (const int c : lines) {
        if ((r == 6 && c == 6) || (r == 6 && c == n - 7) || (r == n - 7 && c == 6)) continue;
        for (int i = r - kAlignmentHalf; i <= r + kAlignmentHalf; ++i)
          for (int j = c - kAlignmentHalf; j <= c + kAlignmentHalf; ++j) qr.functionMask.Mark(i, j);
      }
    }
  }
  if (qr.version >= iso::kFirstVersionWithVersionInfo) {
    for (int i = n - kVersionAreaFirst; i <= n - kVersionAreaLast; ++i) {
      for (int j = 0; j < 7; ++j) {
        qr.functionMask.Mark(i, j);
        qr.functionMask.Mark(j, i);
      }
    }
  }
}

std::optional<QvoQrCodewords> QvoQrModel2Codewords(QvoEngine& engine, QvoQrContext& qr) {
  if (qr.mask > 7 || qr.version < 1 || qr.version > iso::kMaxVersion) return std::nullopt;
  const auto layout = iso::BlocksOf(iso::Model::Two, qr.version, LevelOf(qr.level));
  if (!layout) return std::nullopt;
  Unmask(engine, qr, false);
  const int n = qr.size;
  Streams s{std::vector<uint8_t>(iso::kMaxCodewords), std::vector<uint8_t>(iso::kMaxCodewords)};
  iso::WalkStrips(n, iso::kTimingLine, [&](int x, int y) {
    // Finders, separators, format and timing lie outside the walk; alignment and version areas are masked.
    const bool nearFinders = (y <= 8 && (x <= 8 || x >= n - 8)) || (y >= n - 8 && x <= 8);
    if (nearFinders || y == iso::kTimingLine || qr.functionMask.Marked(y, x)) return;
    s.Append(QvoGridGet(engine.work.grid, y, x), ScratchBit(qr, y, x));
  });
  return CorrectBlocks(engine, qr, s, *layout, true);
}

std::optional<QvoQrCodewords> QvoQrModel1Codewords(QvoEngine& engine, QvoQrContext& qr) {
  if (qr.mask > 7 || qr.version < 1 || qr.version > iso::kMaxModel1Version) return std::nullopt;
  const auto layout = iso::BlocksOf(iso::Model::One, qr.version, LevelOf(qr.level));
  if (!layout) return std::nullopt;
  qr.size = uint8_t(iso::SizeOfVersion(qr.version));
  Unmask(engine, qr, true);
  const size_t total = size_t(2 * (layout->dataWords + layout->CheckWords()));
  Streams s{std::vector<uint8_t>(total), std::vector<uint8_t>(total)};
  // The first codeword holds only its low nibble: the walk's four leading bits are the fixed corner, read as zeros.
  int visited = 0;
  iso::WalkModel1(qr.version, [&](int x, int y) {
    if (visited++ < iso::kModel1LeadingBits) {
      s.Append(0, 0);
    } else {
      s.Append(QvoGridGet(engine.work.grid, y, x), ScratchBit(qr, y, x));
    }
  });
  return CorrectBlocks(engine, qr, s, *layout, false);
}

void QvoQrMarkErasures(QvoQrContext& qr, std::span<const uint8_t> codewords, std::span<const uint8_t> maskCodewords) {
  constexpr int kFewest = 2;
  const int n = int(codewords.size());
  int count = 0;
  for (int i = 0; i < n && count < kQvoQrMaxErasures; ++i) {
    // A codeword area read all dark or all light before the mask was removed.
    const uint8_t c = codewords[size_t(i)], m = maskCodewords[size_t(i)];
    if (c == m || c == uint8_t(~m)) qr.erasures[size_t(count++)] = uint8_t(n - 1 - i);
  }
  qr.erasureCount = uint8_t(count >= kFewest ? count : 0);
}

namespace {

// The correction limit, lowered where erasures and errors together would spend so many check words that random
// words pass more than one time in 100,000 (a Micro QR M4-M with four erasures and three errors: 7 in 100,000). The
// decoder counts the erasures only below 2 t, and then allows t - (e + 1) / 2 errors beside them.
int TrustedLimit(int n, int nEc, int e, int t) {
  constexpr int kFieldSize = 256;
  const auto chance = [&](int limit) {
    const int counted = e < 2 * limit ? e : 0;
    return RsMisdecodeChance(kFieldSize, n, nEc, counted, limit - (counted + 1) / 2);
  };
  while (t > 0 && chance(t) > kRsMostMisdecodeChance) --t;
  return t;
}

}  // namespace

bool QvoQrRsBlock(QvoEngine& engine, QvoQrContext& qr, std::span<uint8_t> codewords, int nData, int nEc) {
  constexpr uint32_t kQrPolynomialBits = 0x11D;  // x^8 + x^4 + x^3 + x^2 + 1
  const int n = nData + nEc;
  // Check words held back against correcting into another message, for the weakest blocks.
  int reserve = 0;
  if (qr.microQr == 0) {
    const int v = qr.version;
    const QvoQrLevelCode l = qr.level;
    if (v == 1 && l == QvoQrLevelCode::L)
      reserve = 3;
    else if ((v == 1 && l == QvoQrLevelCode::M) || (v == 2 && l == QvoQrLevelCode::L))
      reserve = 2;
    else if ((v == 1 && (l == QvoQrLevelCode::Q || l == QvoQrLevelCode::H)) || (v == 3 && l == QvoQrLevelCode::L))
      reserve = 1;
  } else {
    const int micro = qr.version, level = int(qr.level);
    if (micro == 2 && level == 0)
      reserve = 3;
    else if (micro == 1 || micro == 3 || (micro == 2 && level == 1) || (micro == 4 && level == 0))
      reserve = 2;
  }
  if (nEc <= kEcWithoutErasures) qr.erasureCount = 0;
  const int e = qr.erasureCount;
  if (e > nEc / 2) reserve = 3;
  if (e > 0 && nEc % 2 == 1) ++reserve;
  const int t = TrustedLimit(n, nEc, e, (nEc - reserve) / 2);
  const QvoGfTables field = QvoQrGfTables(kQrPolynomialBits, 8);
  std::array<uint16_t, 255> received{};
  for (int i = 0; i < n && i < 255; ++i) received[size_t(n - 1 - i)] = codewords[size_t(i)];
  const bool ok = QvoRsCorrect(engine.matrixStatus, received, field, 255, 255 - nEc, t, n,
                               std::span<const uint8_t>(qr.erasures.data(), size_t(e)), 0);
  for (int i = 0; i < nData; ++i) codewords[size_t(i)] = uint8_t(received[size_t(n - 1 - i)]);
  return ok;
}

}  // namespace kestro::qvo
