// From the encoder's module matrix to text, without a camera: the placement of every ECC 200 size, the encodation
// schemes, the correction of damaged symbols and the data stage's own rules on codewords written by hand.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/matrix/datamatrix/codewords.h"
#include "decoders/integrated/matrix/datamatrix/data.h"
#include "decoders/symbology/datamatrix/sizes.h"
#include "support/frames.h"

namespace kestro {
namespace {

namespace dm = datamatrix;

struct Matrix {
  std::unique_ptr<IntgDmContext> ctx = std::make_unique<IntgDmContext>();
};

// The data regions of the encoder's symbol pushed together, as the sampler leaves them.
Matrix FromSymbol(const ModuleRows& rows) {
  Matrix m;
  IntgDmContext& ctx = *m.ctx;
  const dm::Size* size = dm::FindSize(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  EXPECT_NE(size, nullptr);
  if (size == nullptr) return m;
  ctx.rows = size->MappingRows();
  ctx.cols = size->MappingColumns();
  ctx.isRect = ctx.rows != ctx.cols;
  ctx.regionSide = ctx.rows;
  for (int y = 0; y < ctx.rows; ++y) {
    for (int x = 0; x < ctx.cols; ++x) {
      const Point s = size->MappingToSymbol({x, y});
      ctx.modules[static_cast<size_t>(ctx.rows - 1 - y)][static_cast<size_t>(x)] = rows[s.y][s.x] ? kIntgDmDark : 0;
    }
  }
  EXPECT_TRUE(IntgDmCodewordCounts(ctx));
  return m;
}

// The text after the AIM prefix, or "<error n>".
std::string Read(IntgDmContext& ctx) {
  if (!IntgDmCorrectEcc200(ctx)) return "<uncorrectable>";
  IntgDmDecodeData(ctx);
  if (ctx.data.errorCode != 0) return "<error " + std::to_string(ctx.data.errorCode) + ">";
  return std::string(reinterpret_cast<const char*>(ctx.text.data()) + 3, static_cast<size_t>(ctx.textLength - 3));
}

std::string RandomText(std::mt19937& rng, int length) {
  std::string s;
  std::uniform_int_distribution<int> c(32, 126);
  for (int i = 0; i < length; ++i) s += static_cast<char>(c(rng));
  return s;
}

TEST(DmMatrix, EverySizeReadsFromItsModules) {
  std::mt19937 rng(7);
  const std::array<int, 30> capacity = {1,   3,   6,   10,  16,  20,  28,   34,   42,   58, 82, 108, 138, 166, 196,
                                        270, 356, 442, 560, 678, 796, 1026, 1276, 1526, 3,  8,  14,  20,  30,  47};
  for (int version = 1; version <= 30; ++version) {
    const std::string text = RandomText(rng, capacity[static_cast<size_t>(version - 1)] * 2 / 3 + 1);
    const auto rows = EncodeModules({.symbology = BARCODE_DATAMATRIX, .data = text, .option2 = version});
    Matrix m = FromSymbol(rows);
    EXPECT_EQ(Read(*m.ctx), text) << "size option " << version;
  }
}

TEST(DmMatrix, EachEncodationReadsBack) {
  for (const std::string text : {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCDEFGH", "lower case text in the text set",
                                 "ABC*DEF>GHI\rJKL*MNO>PQR*STU", "@@@@^^^^____[[[[", "1234567890123456789012",
                                 "\x80\x81\x82\xfe\xff binary", "Mixed 12345678 abc DEF \x7f"}) {
    const auto rows = EncodeModules({.symbology = BARCODE_DATAMATRIX, .data = text});
    Matrix m = FromSymbol(rows);
    EXPECT_EQ(Read(*m.ctx), text);
    EXPECT_EQ(m.ctx->result.modifier, '1');
  }
}

TEST(DmMatrix, ApplicationIdentifiersAndReaderProgramming) {
  Matrix gs1 = FromSymbol(
      EncodeModules({.symbology = BARCODE_DATAMATRIX, .data = "[01]09501101530003[10]AB1", .inputMode = GS1_MODE}));
  EXPECT_EQ(Read(*gs1.ctx),
            "0109501101530003"
            "10AB1");
  EXPECT_EQ(gs1.ctx->result.modifier, '2');

  Matrix init =
      FromSymbol(EncodeModules({.symbology = BARCODE_DATAMATRIX, .data = "PROGRAM", .outputOptions = READER_INIT}));
  EXPECT_EQ(Read(*init.ctx), "PROGRAM");
  EXPECT_EQ(init.ctx->result.modifier, 'R');

  const std::string macro =
      "[)>\x1e"
      "05\x1d"
      "DATA\x1e\x04";
  Matrix m05 = FromSymbol(EncodeModules({.symbology = BARCODE_DATAMATRIX, .data = macro}));
  EXPECT_EQ(Read(*m05.ctx), macro);
}

TEST(DmMatrix, StructuredAppendGivesTheDataAlone) {
  ZintSymbol symbol{.symbology = BARCODE_DATAMATRIX, .data = "PART TWO"};
  symbol.structuredAppend.index = 2;
  symbol.structuredAppend.count = 3;
  Matrix m = FromSymbol(EncodeModules(symbol));
  EXPECT_EQ(Read(*m.ctx), "PART TWO");
}

TEST(DmMatrix, DamageWithinTheCheckWordsIsCorrectedToTheExactData) {
  const std::string text = "CORRECTED TO THE VERY SAME DATA 0123456789";
  const auto rows = EncodeModules({.symbology = BARCODE_DATAMATRIX, .data = text, .option2 = 10});  // 32 x 32
  Matrix m = FromSymbol(rows);
  // A blot of 3 x 3 modules spoils at most four codewords; the symbol has 36 check words.
  for (int r = 10; r < 13; ++r) {
    for (int c = 5; c < 8; ++c) m.ctx->modules[static_cast<size_t>(r)][static_cast<size_t>(c)] ^= kIntgDmDark;
  }
  EXPECT_EQ(Read(*m.ctx), text);
  EXPECT_LT(m.ctx->quality, 100);
  EXPECT_GT(m.ctx->correctedErrors, 0);
}

// The data stage on codewords written by hand, for what an encoder does not make.
struct Codewords {
  std::vector<int32_t> words;
  std::string text;  // or "<error n>"
  int32_t modifier = '1';
};

class DmDataStage : public testing::TestWithParam<Codewords> {};

TEST_P(DmDataStage, Reads) {
  const Codewords& c = GetParam();
  auto ctx = std::make_unique<IntgDmContext>();
  std::copy(c.words.begin(), c.words.end(), ctx->codewords.begin());
  ctx->dataCount = static_cast<int32_t>(c.words.size());
  IntgEngineSettings()[IntgSetting::EciTransmission] = 0;
  IntgDmDecodeData(*ctx);
  const std::string got = ctx->data.errorCode != 0 ? "<error " + std::to_string(ctx->data.errorCode) + ">"
                                                   : std::string(reinterpret_cast<const char*>(ctx->text.data()) + 3,
                                                                 static_cast<size_t>(ctx->textLength - 3));
  EXPECT_EQ(got, c.text);
  if (ctx->data.errorCode == 0) {
    EXPECT_EQ(ctx->result.modifier, c.modifier);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, DmDataStage,
    testing::Values(Codewords{{129}, ""}, Codewords{{232, 66, 67}, "AB", '2'}, Codewords{{66, 232, 67}, "AB", '3'},
                    Codewords{{66, 67, 232, 68},
                              "AB\x1d"
                              "C"},
                    Codewords{{241, 4, 66}, "\\000003A", '4'},
                    Codewords{{237, 66, 129},
                              "[)>\x1e"
                              "06\x1d"
                              "A\x1e\x04"},
                    Codewords{{66, 234}, "<error 1234>"}, Codewords{{0}, "<error 1000>"},
                    Codewords{{241, 0}, "<error 1001>"}, Codewords{{241, 208}, "<error 1002>"},
                    Codewords{{242}, "<error 1342>"},
                    // A Base 256 field of length 0 runs to the end of the data.
                    Codewords{{231, 44, 2, 153}, "AB"},
                    // EDIFACT unlatched in the first value of a triple goes on in ASCII at its second codeword.
                    Codewords{{240, 124, 67, 68}, "BC"},
                    // A pair or an ECI cut off by the end of the data.
                    Codewords{{230, 91}, "<error 1003>"}, Codewords{{241}, "<error 1003>"},
                    Codewords{{230, 0, 0}, "<error 1003>"},
                    // C40 value 40 under a pending shift writes a 0 byte and ends the shift.
                    Codewords{{230, 89, 217, 252, 105}, std::string("AB\0BC", 5)},
                    // Structured append: the three words behind it are no data, and FNC1 counts from behind them.
                    Codewords{{233, 66, 1, 1, 232, 67}, "B", '2'}));

}  // namespace
}  // namespace kestro
