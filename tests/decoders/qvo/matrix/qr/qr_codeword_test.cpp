// The stages below the geometry: format words, Reed-Solomon correction and the interpretation of data codewords.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "decoders/symbology/qr/format.h"
#include "decoders/symbology/qr/placement.h"
#include "qr_fixture.h"

namespace kestro::qvo {
namespace {

TEST(QvoQrFormatBch, CorrectsUpToThreeBitsAndRefusesFour) {
  const uint16_t valid = uint16_t(qr::kFormatWords[0b10101]);
  for (const uint16_t errors : {0x0000, 0x0001, 0x4100, 0x0825, 0x0827}) {
    uint16_t word = uint16_t(valid ^ errors);
    const bool fixed = QvoQrFormatBch(word);
    if (std::popcount(unsigned(errors)) <= 3) {
      EXPECT_TRUE(fixed) << errors;
      EXPECT_EQ(word, valid) << errors;
    } else {
      EXPECT_FALSE(fixed && word == valid) << errors;
    }
  }
}

TEST(QvoQrFormat, TheModelFollowsTheMaskThatDecodes) {
  const uint16_t model2 = uint16_t(qr::kFormatWords[0b10101] ^ qr::kModel2FormatMask);  // level H, mask 5
  const QvoQrFormat format = QvoQrDecodeFormat(model2, model2);
  EXPECT_EQ(format.model, 2);
  EXPECT_EQ((format.word >> 13) & 3, 2);
  EXPECT_EQ((format.word >> 10) & 7, 5);
  // One copy beyond repair: the other and the word around the top-left finder still agree.
  EXPECT_EQ(QvoQrDecodeFormat(uint16_t(model2 ^ 0x7F00), model2).model, 2);
  const uint16_t model1 = uint16_t(qr::kFormatWords[0b01011] ^ qr::kModel1FormatMask);
  EXPECT_EQ(QvoQrDecodeFormat(model1, model1).model, 1);
}

// The QR field, built here from its polynomial x^8 + x^4 + x^3 + x^2 + 1 rather than by the decoder.
struct QrField {
  std::array<int, 255> exp{};
  std::array<int, 256> log{};
  QrField() {
    for (int i = 0, x = 1; i < 255; ++i, x = x << 1 ^ (x & 0x80 ? 0x11D : 0)) {
      exp[size_t(i)] = x;
      log[size_t(x)] = i;
    }
  }
};

// A block of the QR field with nEc check words, data first, encoded by polynomial division.
std::vector<uint8_t> EncodeBlock(std::vector<uint8_t> data, int nEc) {
  static const QrField f;
  const auto mul = [&](int a, int b) {
    return a && b ? f.exp[size_t((f.log[size_t(a)] + f.log[size_t(b)]) % 255)] : 0;
  };
  std::vector<int> generator{1};
  for (int i = 0; i < nEc; ++i) {
    std::vector<int> next(generator.size() + 1, 0);
    for (size_t k = 0; k < generator.size(); ++k) {
      next[k] ^= generator[k];
      next[k + 1] ^= mul(generator[k], f.exp[size_t(i)]);
    }
    generator = next;
  }
  std::vector<int> remainder(data.begin(), data.end());
  remainder.resize(data.size() + size_t(nEc), 0);
  for (size_t i = 0; i < data.size(); ++i) {
    const int factor = remainder[i];
    for (size_t k = 0; k < generator.size(); ++k) remainder[i + k] ^= mul(generator[k], factor);
  }
  const size_t nData = data.size();
  for (int k = 0; k < nEc; ++k) data.push_back(uint8_t(remainder[nData + size_t(k)]));
  return data;
}

TEST(QvoRsCorrect, CorrectsErrorsAndErasuresWithinTheLimit) {
  QrReader reader;
  QvoQrContext& qr = reader.Context();
  qr.version = 5;  // no misdecode reserve
  qr.level = QvoQrLevelCode::Q;
  const std::vector<uint8_t> data{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  const std::vector<uint8_t> clean = EncodeBlock(data, 18);

  std::vector<uint8_t> block = clean;
  for (const int at : {0, 5, 9, 20, 30}) block[size_t(at)] ^= 0x5A;
  qr.erasureCount = 0;
  ASSERT_TRUE(QvoQrRsBlock(reader.engine, qr, block, 15, 18));
  EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + 15), data);
  EXPECT_EQ(reader.engine.matrixStatus, 1u);

  // Ten errors are beyond nine check pairs.
  block = clean;
  for (int at = 0; at < 10; ++at) block[size_t(at)] ^= 0x33;
  EXPECT_FALSE(QvoQrRsBlock(reader.engine, qr, block, 15, 18));
  EXPECT_EQ(reader.engine.matrixStatus, 0u);

  // Erasures cost one check word each; with more than half the check words erased three are held back. Ten
  // erasures leave room for two errors.
  block = clean;
  qr.erasureCount = 10;
  for (int i = 0; i < 10; ++i) {
    block[size_t(i)] = 0;
    qr.erasures[size_t(i)] = uint8_t(clean.size() - 1 - size_t(i));
  }
  block[20] ^= 1;
  block[25] ^= 1;
  std::vector<uint8_t> threeErrors = block;
  ASSERT_TRUE(QvoQrRsBlock(reader.engine, qr, block, 15, 18));
  EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + 15), data);
  threeErrors[30] ^= 1;
  EXPECT_FALSE(QvoQrRsBlock(reader.engine, qr, threeErrors, 15, 18));
}

// A Micro QR M4-M block has ten check words and no misdecode reserve: four erasures and three errors would spend
// them all, and random words corrected that far pass 7 times in 100,000. Two errors beside the erasures still correct.
TEST(QvoRsCorrect, ErasuresLeaveFewerErrorsWhereTheBlockIsSmall) {
  QrReader reader;
  QvoQrContext& qr = reader.Context();
  qr.microQr = 1;
  qr.version = 4;
  qr.level = QvoQrLevelCode(1);  // M
  const std::vector<uint8_t> data{9, 8, 7, 6, 5, 4, 3, 2, 1, 10, 20, 30, 40, 50};
  const std::vector<uint8_t> clean = EncodeBlock(data, 10);
  std::vector<uint8_t> block = clean;
  for (int i = 0; i < 4; ++i) {
    block[size_t(i)] = 0;
    qr.erasures[size_t(i)] = uint8_t(clean.size() - 1 - size_t(i));
  }
  block[8] ^= 0x11;
  block[12] ^= 0x22;
  std::vector<uint8_t> threeErrors = block;
  threeErrors[20] ^= 0x44;
  qr.erasureCount = 4;
  ASSERT_TRUE(QvoQrRsBlock(reader.engine, qr, block, 14, 10));
  EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + 14), data);
  qr.erasureCount = 4;
  EXPECT_FALSE(QvoQrRsBlock(reader.engine, qr, threeErrors, 14, 10));
}

// The worked examples of the standards, so that a wrong field or first root shows: QR Code "01234567" at version 1-M
// (ISO/IEC 18004) and Data Matrix "123456" at 10 x 10 (ISO/IEC 16022).
TEST(QvoRsCorrect, StandardsWorkedExamplesAreAcceptedAndRestored) {
  const std::vector<uint8_t> qrExample = {0x10, 0x20, 0x0C, 0x56, 0x61, 0x80, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC,
                                          0x11, 0xEC, 0x11, 0xA5, 0x24, 0xD4, 0xC1, 0xED, 0x36, 0xC7, 0x87, 0x2C, 0x55};
  EXPECT_EQ(EncodeBlock(std::vector(qrExample.begin(), qrExample.begin() + 16), 10), qrExample);
  QrReader reader;
  QvoQrContext& qr = reader.Context();
  qr.version = 1;
  qr.level = QvoQrLevelCode::M;
  qr.erasureCount = 0;
  std::vector<uint8_t> block = qrExample;
  ASSERT_TRUE(QvoQrRsBlock(reader.engine, qr, block, 16, 10));
  EXPECT_EQ(block, qrExample);
  block[3] ^= 0x40;
  block[20] ^= 0x01;
  ASSERT_TRUE(QvoQrRsBlock(reader.engine, qr, block, 16, 10));
  EXPECT_EQ(std::vector(block.begin(), block.begin() + 16), std::vector(qrExample.begin(), qrExample.begin() + 16));

  // The Data Matrix field, x^8 + x^5 + x^3 + x^2 + 1, with the first root at alpha^1.
  const std::vector<uint16_t> dmExample = {142, 164, 186, 114, 25, 5, 88, 102};
  const QvoGfTables dmField = QvoQrGfTables(0x12D, 8);
  for (const size_t wrong : {size_t(8), size_t(1), size_t(6)}) {
    std::array<uint16_t, 255> received{};  // the coefficient of x^j at j
    for (size_t i = 0; i < dmExample.size(); ++i) received[dmExample.size() - 1 - i] = dmExample[i];
    if (wrong < dmExample.size()) received[wrong] ^= 0x21;
    QvoSymbolDecoded decoded = 0;
    ASSERT_TRUE(QvoRsCorrect(decoded, received, dmField, 255, 250, 2, 8, {}, 2)) << wrong;
    for (size_t i = 0; i < dmExample.size(); ++i) EXPECT_EQ(received[dmExample.size() - 1 - i], dmExample[i]) << wrong;
  }
}

// A Model 1 symbol of version 1, level L and mask 0 holding the digits, made by our own encoder: the independent
// encoder makes Model 2 only.
ModuleRows Model1Symbol(const std::string& digits) {
  constexpr int kVersion = 1, kSize = 21, kDataWords = 19, kCheckWords = 7, kMask = 0;
  std::string bits = "0000000101";  // the count, after the mode that fills the first codeword alone
  for (size_t i = 0; i + 3 <= digits.size(); i += 3) {
    for (int b = 9; b >= 0; --b) bits += (std::stoi(digits.substr(i, 3)) >> b & 1) ? '1' : '0';
  }
  for (int b = 6; b >= 0; --b) bits += (std::stoi(digits.substr(3, 2)) >> b & 1) ? '1' : '0';
  bits += "0000";
  std::vector<uint8_t> data{0x01};
  for (size_t i = 0; i < bits.size(); i += 8) {
    uint8_t byte = 0;
    for (size_t k = 0; k < 8; ++k) byte = uint8_t(byte << 1 | (i + k < bits.size() && bits[i + k] == '1'));
    data.push_back(byte);
  }
  for (int pad = 0; data.size() < size_t(kDataWords); ++pad) data.push_back(pad % 2 ? 0x11 : 0xEC);
  const std::vector<uint8_t> words = EncodeBlock(data, kCheckWords);

  ModuleRows rows(kSize, std::vector<bool>(kSize, false));
  const auto finder = [&](int top, int left) {
    for (int r = 0; r < 7; ++r)
      for (int c = 0; c < 7; ++c) {
        const int ring = std::max(std::abs(r - 3), std::abs(c - 3));
        rows[size_t(top + r)][size_t(left + c)] = ring != 2;
      }
  };
  finder(0, 0);
  finder(0, kSize - 7);
  finder(kSize - 7, 0);
  for (int k = 8; k < kSize - 8; ++k) rows[6][size_t(k)] = rows[size_t(k)][6] = k % 2 == 0;
  // Format: level L (01) and the mask, masked for Model 1.
  const uint16_t format = uint16_t(qr::kFormatWords[0b01000 | kMask] ^ qr::kModel1FormatMask);
  const auto bit = [&](int i) { return (format >> i & 1) != 0; };
  for (int i = 0; i <= 5; ++i) rows[size_t(i)][8] = bit(i);
  rows[7][8] = bit(6);
  rows[8][8] = bit(7);
  rows[8][7] = bit(8);
  for (int i = 9; i <= 14; ++i) rows[8][size_t(14 - i)] = bit(i);
  for (int i = 0; i < 7; ++i) rows[8][size_t(kSize - 1 - i)] = bit(i);
  for (int i = 8; i <= 14; ++i) rows[size_t(kSize - 15 + i)][8] = bit(i);
  // The codewords along the Model 1 placement, the first four bits being the fixed corner.
  int visit = 0;
  qr::WalkModel1(kVersion, [&](int x, int y) {
    const int at = visit++ - qr::kModel1LeadingBits + 4;  // codeword 0 holds its low nibble only
    const bool value = at >= 4 && at / 8 < int(words.size()) && (words[size_t(at / 8)] >> (7 - at % 8) & 1);
    const bool corner = visit <= qr::kModel1LeadingBits;
    rows[size_t(y)][size_t(x)] = corner ? false : value != qr::MaskInverts(kMask, x, y);
  });
  return rows;
}

TEST(QvoQrModel1, IsReadOnlyWhileEnabled) {
  const Image frame = Photograph(DrawModules(Model1Symbol("12345")), {.moduleSize = 5});
  QrReader off;
  off.Show(frame);
  EXPECT_FALSE(off.Read());

  QrReader on;
  on.Store()[qr_setting::kModel1] = 1;
  on.Show(frame);
  EXPECT_EQ(on.Read(), "12345") << on.Describe();
  EXPECT_EQ(on.Context().model, 1);
  EXPECT_EQ(on.engine.result.aimModifier, '0');
}

// Version 1-M data codewords from a bit string, padded.
std::vector<uint8_t> Codewords(const std::string& bits) {
  std::vector<uint8_t> out(16, 0);
  for (size_t i = 0; i < bits.size() && i < 128; ++i)
    if (bits[i] == '1') out[i / 8] = uint8_t(out[i / 8] | 0x80 >> (i % 8));
  for (size_t i = (bits.size() + 7) / 8; i < out.size(); ++i) out[i] = (i - (bits.size() + 7) / 8) % 2 ? 0x11 : 0xEC;
  return out;
}

struct Interpreted {
  bool ok;
  std::string text;
};
Interpreted Interpret(QrReader& reader, const std::string& bits) {
  QvoQrContext& qr = reader.Context();
  qr.version = 1;
  qr.model = 2;
  qr.level = QvoQrLevelCode::M;
  const bool ok = QvoQrInterpretData(reader.engine, qr, Codewords(bits));
  return {ok, std::string(reader.engine.output.data, reader.engine.output.data + reader.engine.output.length)};
}

TEST(QvoQrInterpret, SegmentsEcisAndRefusals) {
  struct Case {
    const char* what;
    std::string bits;
    bool ok;
    std::string text;
  };
  const Case cases[] = {
      {"numeric 012",
       "0001"
       "0000000011"
       "0000001100"
       "0000",
       true, "012"},
      {"numeric group above 999",
       "0001"
       "0000000011"
       "1111101000"
       "0000",
       false, ""},
      {"numeric group above 99",
       "0001"
       "0000000010"
       "1100100"
       "0000",
       false, ""},
      // An ECI after a numeric segment starts at an odd bit: "1", backslash, 000026, then byte 'A'.
      {"eci between segments",
       "0001"
       "0000000001"
       "0001"
       "0111"
       "00011010"
       "0100"
       "00000001"
       "01000001"
       "0000",
       true, "1\\000026A"},
      // FNC1 in second position: the application indicator leads the data, as two digits or as a letter.
      {"fnc1 second, digits",
       "1001"
       "00100101"
       "0100"
       "00000001"
       "01000001"
       "0000",
       true, "37A"},
      {"fnc1 second, letter",
       "1001"
       "11000101"
       "0100"
       "00000001"
       "01000001"
       "0000",
       true, "aA"},
      {"fnc1 second, no indicator",
       "1001"
       "10010110"
       "0100"
       "00000001"
       "01000001"
       "0000",
       false, ""},
      {"invalid mode",
       "0110"
       "0000",
       false, ""},
      {"count beyond the data",
       "0100"
       "11111111"
       "01000001",
       false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QrReader reader;
    const Interpreted r = Interpret(reader, c.bits);
    EXPECT_EQ(r.ok, c.ok);
    if (c.ok) {
      EXPECT_EQ(r.text, c.text);
    }
  }
}

TEST(QvoQrInterpret, Fnc1TurnsAlphanumericPercentsIntoSeparators) {
  QrReader reader;
  // FNC1 first, alphanumeric "A%B%%": A% B% %
  const int a = 10, b = 11, percent = 38;
  const auto pair = [](int x, int y) {
    std::string s;
    for (int bit = 10; bit >= 0; --bit) s += ((x * 45 + y) >> bit & 1) ? '1' : '0';
    return s;
  };
  std::string last;
  for (int bit = 5; bit >= 0; --bit) last += (percent >> bit & 1) ? '1' : '0';
  const Interpreted r = Interpret(reader,
                                  "0101"
                                  "0010"
                                  "000000101" +
                                      pair(a, percent) + pair(b, percent) + last + "0000");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.text,
            "A\x1d"
            "B%");
}

TEST(QvoQrInterpret, AFailedAttemptLeavesNoStaleText) {
  QrReader reader;
  ASSERT_FALSE(Interpret(reader,
                         "0100"
                         "00000011"
                         "01000001"
                         "01000010"
                         "0110")
                   .ok);
  const Interpreted r = Interpret(reader,
                                  "0100"
                                  "00000001"
                                  "01011010"
                                  "0000");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.text, "Z");
}

}  // namespace
}  // namespace kestro::qvo

namespace kestro::qvo {
namespace {

TEST(QvoSymbolPose, ASquareIsSquareAndARhombusIsNot) {
  QvoEngine engine;
  engine.image.fullWidth = 640;
  engine.image.fullHeight = 480;
  const QvoSymbolPose square = QvoEstimateSymbolPose(engine, {270, 190}, {370, 190}, {270, 290}, {370, 290});
  EXPECT_NEAR(square.squareness, 1.0f, 1e-3);
  EXPECT_NEAR(square.sideRatio, 1.0f, 1e-3);
  EXPECT_NEAR(square.tiltDeg, 0.0f, 0.5f);
  // A rhombus with 50 degrees at the first corner, centred on the image.
  const double c = std::cos(50 * 3.14159265 / 180), s = std::sin(50 * 3.14159265 / 180);
  const QvoPoint p0{int(320 - 50 - 50 * c), int(240 - 50 * s)};
  const QvoPoint p1 = p0 + QvoPoint{100, 0}, p2 = p0 + QvoPoint{int(100 * c), int(100 * s)};
  const QvoSymbolPose rhombus = QvoEstimateSymbolPose(engine, p0, p1, p2, p1 + p2 - p0);
  EXPECT_LT(rhombus.squareness, 0.5f);
}

}  // namespace
}  // namespace kestro::qvo
