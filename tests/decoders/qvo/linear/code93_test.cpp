#include "decoders/qvo/linear/symbologies/code93.h"

#include <gtest/gtest.h>

#include "bench.h"
#include "decoders/symbology/linear/code93.h"
#include "support/frames.h"

namespace kestro::qvo {
namespace {

std::string ReadFrame(LinearBench& bench, const std::string& data, double angle, uint8_t flags = 0x01) {
  bench.SetByte('A', 0, uint8_t(0x10 | flags));
  bench.Restart();
  bench.Show(Photograph(Encode({.symbology = BARCODE_CODE93, .data = data}), {.moduleSize = 2.5, .angle = angle}));
  bench.ScanRows();
  return bench.engine.result.aimCode == 0 ? "" : bench.Text();
}

// Full ASCII pairs give lower case and control characters; the text is the same from either end.
TEST(QvoCode93, ReadsZintFramesInBothDirections) {
  const std::string kData = std::string("Ab-1 \x01\x1F") + "%$z";
  for (const double angle : {0.0, 180.0}) {
    LinearBench bench;
    EXPECT_EQ(ReadFrame(bench, kData, angle), kData) << angle;
    EXPECT_EQ(bench.Aim(), "]G0");
    EXPECT_EQ(bench.engine.result.symbology, 25);
  }
}

TEST(QvoCode93, PercentUAndVGiveNulAndAt) {
  LinearBench bench;
  EXPECT_EQ(ReadFrame(bench, std::string("A\0@B", 4), 0), std::string("A\0@B", 4));
}

}  // namespace
}  // namespace kestro::qvo

namespace kestro::qvo {
namespace {

constexpr uint8_t kExtended = 53, kStandard = 54;

// An encoder of this engine's own for the forms no independent encoder makes: values in printed order, start and
// stop included, then the terminating bar (one module after the standard stop, two after the extended one).
std::vector<uint16_t> Code93Widths(const std::vector<int>& values) {
  std::vector<int> modules;
  for (const int v : values) {
    const auto& p = v == kExtended   ? code93::kPatterns[code93::kSecondStart]
                    : v == kStandard ? code93::kPatterns[code93::kStart]
                                     : code93::kPatterns[size_t(v)];
    modules.insert(modules.end(), p.begin(), p.end());
  }
  modules.push_back(values.back() == kStandard ? 1 : 2);
  return Scaled(modules, 6, 15);
}

// C and K: weights 1 to 20 and 1 to 15 from the right, modulo m, K with an addend.
std::vector<int> WithChecks(std::vector<int> data, int modulus, int addend = 0) {
  const auto check = [&](int maxWeight, int extra) {
    int sum = extra;
    for (size_t i = 0; i < data.size(); ++i) sum += data[data.size() - 1 - i] * int(1 + i % size_t(maxWeight));
    return sum % modulus;
  };
  data.push_back(check(20, 0));
  data.push_back(check(15, addend));
  return data;
}

std::vector<int> Framed(int start, const std::vector<int>& inner, int stop) {
  std::vector<int> v{start};
  v.insert(v.end(), inner.begin(), inner.end());
  v.push_back(stop);
  return v;
}

struct Read {
  std::string text, aim, extra;
};

Read DecodeCode93(const std::vector<uint16_t>& widths, uint8_t flags = 0x01, bool reversed = false) {
  LinearBench bench;
  bench.SetByte('A', 0, uint8_t(0x10 | flags));
  bench.Restart();
  std::vector<uint16_t> line = widths;
  if (reversed) std::reverse(line.begin(), line.end());
  bench.DecodeWidths(line, false);
  const QvoSymbolResult& r = bench.engine.result;
  if (r.aimCode == 0) return {};
  std::string extra;
  for (size_t i = 0; i < r.aimExtra.Length(); ++i) extra += char(r.aimExtra.At(i));
  return {bench.Text(), bench.Aim(), extra};
}

TEST(QvoCode93Widths, StandardChecksAndRawValues) {
  // "AB1": A = 10, B = 11, 1 = 1.
  const auto values = Framed(kStandard, WithChecks({10, 11, 1}, 47), kStandard);
  for (const bool reversed : {false, true}) {
    const Read read = DecodeCode93(Code93Widths(values), 0x01, reversed);
    EXPECT_EQ(read.text, "AB1") << reversed;
    EXPECT_EQ(read.aim, "]G0");
  }
  auto wrongK = values;
  wrongK[wrongK.size() - 2] = (wrongK[wrongK.size() - 2] + 1) % 47;
  EXPECT_EQ(DecodeCode93(Code93Widths(wrongK)).text, "");
  // With 'a' the values between start and stop are delivered as they are.
  const auto inner = WithChecks({10, 11, 1}, 47);
  EXPECT_EQ(DecodeCode93(Code93Widths(values), 0x03).text, std::string(inner.begin(), inner.end()));
}

// The extended stop (form 1) is checked modulo 53; FNC1 first and numeric compaction.
TEST(QvoCode93Widths, ExtendedFormChecksModulo53) {
  // 48 compacts: 0 43 21 gives 2304 * 0 + 48 * 43 + 21 = 2085 as "02085"; 5 alone gives "5".
  const auto values = Framed(kStandard, WithChecks({51, 48, 0, 43, 21, 5}, 53), kExtended);
  for (const bool reversed : {false, true}) {
    const Read read = DecodeCode93(Code93Widths(values), 0x01, reversed);
    EXPECT_EQ(read.text, "020855") << reversed;
    EXPECT_EQ(read.aim, "]GH");  // FNC1 first (16) plus one in the extended forms
  }
  const auto standardChecks = Framed(kStandard, WithChecks({51, 48, 0, 43, 21, 5}, 47), kExtended);
  EXPECT_EQ(DecodeCode93(Code93Widths(standardChecks)).text, "");
}

// Both extended ends (form 3): K gets an addend of 1, and the identifier value 43 is reported as (43).
TEST(QvoCode93Widths, BothExtendedEndsAddOneAndReportAnIdentifier) {
  const auto values = Framed(kExtended, WithChecks({10, 47, 44, 7}, 53, 1), kExtended);
  const Read read = DecodeCode93(Code93Widths(values));
  EXPECT_EQ(read.text, "A\\000051");  // an escape: 44 then 7 gives 51
  EXPECT_EQ(read.extra, "(43)");
}

// The error-correcting form (extended start, standard stop): six check values over GF(53), the values between start
// and stop the highest coefficients first.
std::vector<int> WithCorrection(std::vector<int> data) {
  constexpr int kP = 53, kChecks = 6;
  const auto mul = [](int a, int b) { return a * b % kP; };
  std::vector<int> g{1};
  for (int i = 1, root = 2; i <= kChecks; ++i, root = mul(root, 2)) {
    std::vector<int> next(g.size() + 1, 0);
    for (size_t k = 0; k < g.size(); ++k) {
      next[k] = (next[k] + g[k]) % kP;
      next[k + 1] = (next[k + 1] + kP - mul(g[k], root)) % kP;
    }
    g = next;
  }
  std::vector<int> r(data);
  r.resize(data.size() + kChecks, 0);
  for (size_t i = 0; i < data.size(); ++i) {
    const int f = r[i];
    if (f == 0) continue;
    for (size_t k = 0; k < g.size(); ++k) r[i + k] = (r[i + k] + kP - mul(f, g[k])) % kP;
  }
  const size_t n = data.size();
  for (int k = 0; k < kChecks; ++k) data.push_back((kP - r[n + size_t(k)]) % kP);
  return data;
}

TEST(QvoCode93Widths, CorrectedFormRepairsValues) {
  const std::vector<int> data{17, 14, 21, 21, 24, 38, 1, 2};  // "HELLO 12"
  auto values = Framed(kExtended, WithCorrection(data), kStandard);
  EXPECT_EQ(DecodeCode93(Code93Widths(values)).text, "HELLO 12");
  values[3] = 30;  // one error: twice one within the four the module trusts
  EXPECT_EQ(DecodeCode93(Code93Widths(values)).text, "HELLO 12");
  values[5] = 30;
  values[7] = 31;  // three errors
  EXPECT_EQ(DecodeCode93(Code93Widths(values)).text, "");
}

// A corrected symbol whose middle character cannot be read is read in two halves, one from each end of the line, and
// the value between them is an erasure. The split character 52 and the length after it (8 data values) tell where the
// halves belong; without them the gap's width does.
TEST(QvoCode93Widths, TwoHalvesJoinAroundADamagedCharacter) {
  const auto damaged = [](std::vector<uint16_t> widths, size_t value) {
    // Six elements of one module each: no character, and too narrow for the reading to go on.
    for (size_t e = 0; e < 6; ++e) widths[1 + 6 * value + e] = 6;
    return widths;
  };
  // The block holds the length but not the split character.
  const auto block = WithCorrection({17, 14, 21, 21, 8, 24, 38, 1, 2});
  std::vector<int> split{block.begin(), block.begin() + 4};
  split.push_back(52);
  split.insert(split.end(), block.begin() + 4, block.end());
  const auto withSplit = Code93Widths(Framed(kExtended, split, kStandard));
  EXPECT_EQ(DecodeCode93(withSplit).text, "HELLO 12");
  for (const bool reversed : {false, true})
    EXPECT_EQ(DecodeCode93(damaged(withSplit, 8), 0x01, reversed).text, "HELLO 12") << reversed;

  const auto plain = Code93Widths(Framed(kExtended, WithCorrection({17, 14, 21, 21, 24, 38, 1, 2}), kStandard));
  EXPECT_EQ(DecodeCode93(damaged(plain, 5)).text, "HELLO 12");
  // A standard symbol has no halves.
  const auto standard = Code93Widths(Framed(kStandard, WithChecks({10, 11, 1, 2, 3}, 47), kStandard));
  EXPECT_EQ(DecodeCode93(damaged(standard, 3)).text, "");
}

}  // namespace
}  // namespace kestro::qvo
