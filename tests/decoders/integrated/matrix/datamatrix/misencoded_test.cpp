// A symbol whose codewords correct but whose data break the encodation rules: nothing is read, unless the settings
// ask for the "MISENCODED SYMBOL" report. Its codewords are written here, since no encoder makes such a symbol.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "decoders/symbology/datamatrix/placement.h"
#include "decoders/symbology/datamatrix/sizes.h"
#include "reads.h"

namespace kestro::testing_dm {
namespace {

namespace dm = datamatrix;

// GF(256) with the Data Matrix polynomial x^8 + x^5 + x^3 + x^2 + 1.
int Multiply(int a, int b) {
  int product = 0;
  for (; b != 0; b >>= 1, a = (a << 1) ^ ((a & 0x80) != 0 ? 0x12D : 0)) {
    if ((b & 1) != 0) product ^= a;
  }
  return product & 0xFF;
}

// The check words of ISO/IEC 16022: the remainder by the generator with the roots alpha^1 .. alpha^n.
std::vector<int> WithCheckWords(std::vector<int> data, int n) {
  std::vector<int> generator = {1};
  for (int i = 1, root = 2; i <= n; ++i, root = Multiply(root, 2)) {
    std::vector<int> next(generator.size() + 1, 0);
    for (size_t k = 0; k < generator.size(); ++k) {
      next[k] ^= generator[k];
      next[k + 1] ^= Multiply(generator[k], root);
    }
    generator = next;
  }
  std::vector<int> remainder(static_cast<size_t>(n), 0);
  for (const int word : data) {
    const int factor = word ^ remainder[0];
    for (int k = 0; k + 1 < n; ++k)
      remainder[static_cast<size_t>(k)] =
          remainder[static_cast<size_t>(k + 1)] ^ Multiply(factor, generator[static_cast<size_t>(k + 1)]);
    remainder[static_cast<size_t>(n - 1)] = Multiply(factor, generator[static_cast<size_t>(n)]);
  }
  data.insert(data.end(), remainder.begin(), remainder.end());
  return data;
}

// A 10 x 10 symbol of the given three data codewords.
ModuleRows Symbol(const std::vector<int>& data) {
  const dm::Size& size = *dm::FindSize(10, 10);
  const std::vector<int> words = WithCheckWords(data, size.checkWords);
  ModuleRows rows(10, std::vector<bool>(10, false));
  for (int k = 0; k < 10; ++k) {
    rows[9][k] = true;  // the solid legs
    rows[k][0] = true;
    rows[0][k] = k % 2 == 0;  // the timing patterns
    rows[k][9] = k % 2 == 1;
  }
  size_t index = 0;
  dm::ForEachCodeword(size, [&](const dm::CodewordModules& modules) {
    const int word = words[index++];
    for (int bit = 0; bit < 8; ++bit) rows[modules[bit].y][modules[bit].x] = (word >> (7 - bit) & 1) != 0;
  });
  return rows;
}

using Misencoded = DmReads;

TEST_F(Misencoded, AWellFormedHandMadeSymbolReads) {
  Image frame = Photograph(DrawModules(Symbol({67, 68, 129})), {.moduleSize = 6, .angle = 20});
  EXPECT_EQ(ReadOne(frame), "BC");
}

TEST_F(Misencoded, AnUnassignedCodewordIsNoReadUnlessReported) {
  Image frame = Photograph(DrawModules(Symbol({67, 242, 129})), {.moduleSize = 6, .angle = 20});
  EXPECT_TRUE(Decode(frame).empty());

  Set(Id::SymbolChecks, 1 << 8);  // report misencoded Data Matrix symbols
  const auto got = Decode(frame);
  ASSERT_EQ(got.size(), 1U);
  EXPECT_EQ(got[0].data, "MISENCODED SYMBOL");
  EXPECT_EQ(got[0].modifier, -1342);
}

}  // namespace
}  // namespace kestro::testing_dm
