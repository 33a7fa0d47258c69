// The QR Code matrix reader and data stage without a camera: segments from hand-made bit streams, Model 1 symbols
// from a small encoder of our own, and the re-gridding of a lattice whose size is one version off.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "decoders/integrated/core/image/image.h"
#include "decoders/integrated/core/matrix/lattice_map.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/matrix/qr/stages.h"
#include "decoders/symbology/qr/format.h"
#include "decoders/symbology/qr/placement.h"
#include "support/frames.h"

namespace kestro {
namespace {

// Bit streams written by hand, decoded by the segment reader.
class QrSegments : public testing::Test {
 protected:
  void SetUp() override {
    IntgEngineSettings()[IntgSetting::EciTransmission] = 0;
    IntgEngineSettings()[IntgSetting::MisencodedReports] = 0;
  }

  // fields: {value, bits}
  std::string Decode(std::initializer_list<std::pair<uint32_t, int>> fields, int version = 1) {
    IntgQrWork& work = IntgQrWorkSpace();
    work.data.fill(0);
    int bit = 0;
    for (const auto& [value, bits] : fields) {
      for (int k = bits - 1; k >= 0; --k, ++bit) {
        if ((value >> k) & 1) work.data[bit >> 3] |= static_cast<uint8_t>(0x80 >> (bit & 7));
      }
    }
    work.dataBits = (bit + 7) / 8 * 8;
    work.version = version;
    work.model = 2;
    IntgQrDecodeSegments(work);
    return std::string(reinterpret_cast<const char*>(work.text.bytes.data()), static_cast<size_t>(work.text.length));
  }
};

constexpr uint32_t kNumeric = 1, kAlpha = 2, kByte = 4, kFnc1First = 5, kEci = 7, kFnc1Second = 9;
constexpr uint32_t kPercent = 38;  // in the alphanumeric set

TEST_F(QrSegments, PercentSignsAfterFnc1) {
  // A, %, %, B: a percent sign; A, %, B: a field separator.
  EXPECT_EQ(Decode({{kFnc1First, 4}, {kAlpha, 4}, {4, 9}, {10 * 45 + kPercent, 11}, {kPercent * 45 + 11, 11}}),
            "]Q3A%B");
  EXPECT_EQ(Decode({{kFnc1First, 4}, {kAlpha, 4}, {3, 9}, {10 * 45 + kPercent, 11}, {11, 6}}),
            "]Q3A\x1D"
            "B");
  // The rule holds after FNC1 in second position too.
  EXPECT_EQ(Decode({{kFnc1Second, 4}, {37, 8}, {kAlpha, 4}, {3, 9}, {10 * 45 + kPercent, 11}, {11, 6}}),
            "]Q537A\x1D"
            "B");
  // Without FNC1 the characters are copied.
  EXPECT_EQ(Decode({{kAlpha, 4}, {2, 9}, {10 * 45 + kPercent, 11}}), "]Q1A%");
}

TEST_F(QrSegments, EciEscapesFollowTheSetting) {
  const auto eciAndBackslash = [&] { return Decode({{kEci, 4}, {26, 8}, {kByte, 4}, {1, 8}, {'\\', 8}}); };
  EXPECT_EQ(eciAndBackslash(), "]Q2\\000026\\");
  IntgEngineSettings()[IntgSetting::EciTransmission] = 1;
  EXPECT_EQ(eciAndBackslash(), "]Q2\\000026\\\\");
  IntgEngineSettings()[IntgSetting::EciTransmission] = 2;
  EXPECT_EQ(eciAndBackslash(), "]Q1\\");
}

TEST_F(QrSegments, SegmentsThatCannotBeInTheSymbolAreMisencoded) {
  // A count beyond the bits that remain, an alphanumeric value past the set, digits that are no digits.
  EXPECT_EQ(Decode({{kByte, 4}, {5, 8}, {'A', 8}}), "");
  EXPECT_EQ(Decode({{kAlpha, 4}, {1, 9}, {45, 6}}), "");
  EXPECT_EQ(Decode({{kNumeric, 4}, {3, 10}, {1000, 10}}), "");
  IntgEngineSettings()[IntgSetting::MisencodedReports] = 1 << 14;
  EXPECT_EQ(Decode({{kByte, 4}, {5, 8}, {'A', 8}}), "]Q1MISENCODED SYMBOL");
  // A stream may end without its terminator.
  EXPECT_EQ(Decode({{kNumeric, 4}, {2, 10}, {42, 7}}), "]Q142");
}

// Where a point of the artwork (its own pixels) lands in the frame of an untilted, unmirrored shot, 20.12.
IntgPoint InFrame(const Artwork& artwork, const Shot& shot, double x, double y) {
  const double scale = artwork.pixelsPerModule / shot.moduleSize;
  const double across = (x - artwork.image.Width() / 2.0) / scale;
  const double down = (y - artwork.image.Height() / 2.0) / scale;
  const double radians = shot.angle * std::numbers::pi / 180;
  const double fx = shot.centre.x + across * std::cos(radians) - down * std::sin(radians);
  const double fy = shot.centre.y + across * std::sin(radians) + down * std::cos(radians);
  return {static_cast<int32_t>(std::lround(fx * 4096)), static_cast<int32_t>(std::lround(fy * 4096))};
}

TEST(QrRegrid, ASizeOffByOneVersionIsCorrectedFromTheTimingPatterns) {
  const std::string text = "Re-gridded from its timing patterns";
  const Artwork artwork = Encode({.symbology = BARCODE_QRCODE, .data = text, .option1 = 2, .option2 = 5});
  const Shot shot{.moduleSize = 5, .angle = 12};
  Image frame = Photograph(artwork, shot);
  const ImageDescriptor image = IntgWholeImage(frame.Pixels().data(), kFrameWidth, kFrameHeight, kFrameWidth);
  const double w = artwork.image.Width();
  const double h = artwork.image.Height();
  const std::array<IntgPoint, 4> quad{InFrame(artwork, shot, 0, 0), InFrame(artwork, shot, w, 0),
                                      InFrame(artwork, shot, w, h), InFrame(artwork, shot, 0, h)};
  for (const int guess : {33, 41}) {
    IntgQrWork& work = IntgQrWorkSpace();
    work.image = &image;
    work.inverted = false;
    work.rotateA = 0;  // the lattice strategy reads its matrix unturned
    work.rotateB = 0;
    work.size = guess;
    IntgLatticeMap lattice{.stepsAlongV = 2 * guess, .stepsAlongU = 2 * guess, .quad = *IntgLatticeOffset(quad)};
    ASSERT_TRUE(IntgLatticeVectorMean(lattice));
    const auto size = IntgQrRegridAndDecode(work, lattice);
    ASSERT_TRUE(size.has_value()) << "from " << guess;
    EXPECT_EQ(*size, 37);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&work.text.bytes[3]), work.text.length - 3), text);
  }
}

// No available encoder makes the original QR Code, Model 1: a small one of our own, digits only.
class Model1Encoder {
 public:
  // The module matrix of a symbol of `version` holding `digits` at a level given by its format value.
  static void Encode(IntgQrWork& work, int version, int levelBits, int mask, const std::string& digits) {
    const qr::Level level = std::array{qr::Level::M, qr::Level::L, qr::Level::H, qr::Level::Q}[levelBits];
    const qr::BlockLayout layout = *qr::BlocksOf(qr::Model::One, version, level);
    const int k = layout.dataWords / layout.blocks;
    // Four leading bits that the corner pattern takes, then mode, count, digits and the terminator.
    std::vector<bool> bits(4, false);
    const auto put = [&](uint32_t v, int n) {
      for (int i = n - 1; i >= 0; --i) bits.push_back(((v >> i) & 1) != 0);
    };
    put(1, 4);
    put(static_cast<uint32_t>(digits.size()), 10);
    for (size_t i = 0; i < digits.size(); i += 3) {
      const std::string group = digits.substr(i, 3);
      put(static_cast<uint32_t>(std::stoi(group)), std::array{0, 4, 7, 10}[group.size()]);
    }
    put(0, 4);
    std::vector<int32_t> data(static_cast<size_t>(layout.dataWords));
    for (size_t i = 0; i < data.size() * 8; ++i) {
      const bool b = i < bits.size() ? bits[i] : ((i - bits.size()) / 8 % 2 == 0 ? 0xEC : 0x11) >> (7 - i % 8) & 1;
      data[i / 8] = data[i / 8] << 1 | (b ? 1 : 0);
    }
    std::vector<int32_t> words = data;
    for (int b = 0; b < layout.blocks; ++b) {
      const auto checks =
          Checks(std::span(data).subspan(static_cast<size_t>(k * b), static_cast<size_t>(k)), layout.checksPerBlock);
      words.insert(words.end(), checks.begin(), checks.end());
    }
    // The check words of all blocks follow all data words, block by block.
    std::vector<int32_t> ordered(data.begin(), data.end());
    for (int b = 0; b < layout.blocks; ++b) {
      ordered.insert(ordered.end(), words.begin() + layout.dataWords + b * layout.checksPerBlock,
                     words.begin() + layout.dataWords + (b + 1) * layout.checksPerBlock);
    }
    for (auto& row : work.matrix) row.fill(255);
    int bit = 0;
    qr::WalkModel1(version, [&](int x, int y) {
      const int word = bit / 8;
      const bool dark = word < static_cast<int>(ordered.size()) && ((ordered[word] >> (7 - bit % 8)) & 1) != 0;
      work.matrix[y][x] = dark != qr::MaskInverts(mask, x, y) ? 0 : 255;
      ++bit;
    });
    const uint32_t format = qr::kFormatWords[levelBits << 3 | mask] ^ qr::kModel1FormatMask;
    const int size = qr::SizeOfVersion(version);
    const std::array<std::pair<int, int>, 15> copy1{{{0, 8},
                                                     {1, 8},
                                                     {2, 8},
                                                     {3, 8},
                                                     {4, 8},
                                                     {5, 8},
                                                     {7, 8},
                                                     {8, 8},
                                                     {8, 7},
                                                     {8, 5},
                                                     {8, 4},
                                                     {8, 3},
                                                     {8, 2},
                                                     {8, 1},
                                                     {8, 0}}};
    for (int i = 0; i < 15; ++i) {
      const uint8_t v = ((format >> i) & 1) != 0 ? 0 : 255;
      work.matrix[copy1[i].first][copy1[i].second] = v;
      if (i < 8) {
        work.matrix[8][size - 1 - i] = v;
      } else {
        work.matrix[size - 15 + i][8] = v;
      }
    }
  }

 private:
  // Reed-Solomon check words over GF(256), x^8 + x^4 + x^3 + x^2 + 1, generator roots from alpha^0.
  static std::vector<int32_t> Checks(std::span<const int32_t> data, int n) {
    std::array<int, 512> exp{};
    std::array<int, 256> log{};
    for (int i = 0, v = 1; i < 255; ++i, v = v << 1 ^ (v & 0x80 ? 0x11D : 0)) {
      exp[i] = exp[i + 255] = v;
      log[v] = i;
    }
    const auto mul = [&](int a, int b) { return a == 0 || b == 0 ? 0 : exp[log[a] + log[b]]; };
    std::vector<int> g{1};
    for (int i = 0; i < n; ++i) {
      std::vector<int> next(g.size() + 1, 0);
      for (size_t j = 0; j < g.size(); ++j) {
        next[j] ^= g[j];
        next[j + 1] ^= mul(g[j], exp[i]);
      }
      g = next;
    }
    std::vector<int32_t> r(static_cast<size_t>(n), 0);
    for (const int32_t d : data) {
      const int f = d ^ r[0];
      r.erase(r.begin());
      r.push_back(0);
      for (int j = 0; j < n; ++j) r[j] ^= mul(f, g[j + 1]);
    }
    return r;
  }
};

TEST(QrModel1, OriginalSymbolsReadWithModifierZero) {
  IntgEngineSettings()[IntgSetting::EciTransmission] = 2;
  struct Case {
    int version;
    int levelBits;
    int mask;
    int codewords;
  };
  for (const Case c : {Case{1, 1, 3, 26}, Case{2, 0, 5, 46}, Case{7, 3, 6, 212}}) {
    IntgQrWork& work = IntgQrWorkSpace();
    const std::string digits = "0123456789" + std::to_string(c.version);
    Model1Encoder::Encode(work, c.version, c.levelBits, c.mask, digits);
    work.version = c.version;
    work.rotateA = 0;
    work.rotateB = 0;
    ASSERT_TRUE(IntgQrDecodeMatrix(work)) << "version " << c.version;
    EXPECT_EQ(work.model, 1);
    EXPECT_EQ(work.codewordCount, c.codewords);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(work.text.bytes.data()), work.text.length), "]Q0" + digits);
  }
}

}  // namespace
}  // namespace kestro
