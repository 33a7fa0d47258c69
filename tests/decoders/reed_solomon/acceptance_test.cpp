// How often each engine's Reed-Solomon block decode accepts words that are no symbol: random words with k of them
// erased (in the engine's own way of marking a word lost), for every k from none to all the check words. What a
// block accepts then is what a frame without a symbol can read, so every block decode is held to at most one in
// 100,000 at its worst k.
//
// The run in the tests is short. For the full table, 100,000 words at every k:
//   KESTRO_RS_TRIALS=100000 build/tests/decoders_reed_solomon_test --gtest_filter='*Table*'
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/matrix/reed_solomon.h"
#include "decoders/corvexa/support.h"
#include "decoders/integrated/core/math/reed_solomon.h"
#include "decoders/integrated/matrix/aztec/context.h"
#include "decoders/integrated/matrix/hanxin/context.h"
#include "decoders/integrated/matrix/maxicode/context.h"
#include "decoders/integrated/matrix/qr/segments.h"
#include "decoders/integrated/matrix/qr/stages.h"
#include "decoders/integrated/stacked/pdf417/grid_ops.h"
#include "decoders/qvo/matrix/datamatrix/dm_context.h"
#include "decoders/qvo/matrix/qr/qr_context.h"
#include "decoders/symbology/datamatrix/sizes.h"
#include "decoders/symbology/hanxin/structure.h"
#include "decoders/symbology/qr/structure.h"

namespace kestro {
namespace {

// One block as the generator hands it over: its words in symbol order (the first data word first), and which are
// erased. Erased words hold no value; the others hold an element that the engine would not itself take as lost.
struct Trial {
  std::vector<int> words;
  std::vector<bool> erased;
};

// Describes one block of one engine so that the same generator can drive them all. accepts must
// translate the neutral Trial into the engine's own word order and marking of lost words, and work
// on a copy, since the Trial is reused for the next word.
struct BlockDecode {
  std::string engine;
  std::string symbology;
  std::string shape;
  int fieldSize;
  int dataWords;
  int checkWords;
  // May be empty, when no value counts as lost. Otherwise it must leave some value free at every
  // position, or the generator would redraw forever.
  std::function<bool(int position, int value)> looksErased;  // words the engine takes as lost by their value
  std::function<bool(const Trial&)> accepts;
  // Zero limits the measurement to k = 0, for readers that never mark a word as lost.
  int mostErasures = -1;  // of the engine's own marking; -1 as many as the check words
  // A header, such as Aztec's mode message, says only how to read the blocks that follow, and those judge the read.
  bool header = false;
};

// A header's words hold too few bits to tell a symbol from noise once corrected.
BlockDecode Header(BlockDecode d) {
  d.header = true;
  return d;
}

// What a run of `trials` words at one k may accept of a block held to one in 100,000: none in a short run, and at
// most a few where chance alone would give one.
int AllowedAccepts(const BlockDecode& d, int trials) {
  constexpr int kNoiseFactor = 3;
  // The division is in integers: 1000 trials give 0, raised to 1, and 100,000 give 3. A header may
  // accept every trial, so its row is measured but cannot fail.
  return d.header ? trials : std::max(1, kNoiseFactor * trials / 100000);
}

int Length(const BlockDecode& d) { return d.dataWords + d.checkWords; }

// Accepted words out of `trials` with k erasures.
int CountAccepted(const BlockDecode& d, int k, int trials, std::mt19937& random) {
  const int n = Length(d);
  // A permutation of all places: after each shuffle its first k entries are k distinct places, so
  // the number of erasures is exact.
  std::vector<int> positions(static_cast<size_t>(n));
  std::iota(positions.begin(), positions.end(), 0);
  Trial trial{std::vector<int>(size_t(n)), std::vector<bool>(size_t(n))};
  std::uniform_int_distribution<int> value(0, d.fieldSize - 1);
  int accepted = 0;
  for (int t = 0; t < trials; ++t) {
    std::ranges::shuffle(positions, random);
    std::fill(trial.erased.begin(), trial.erased.end(), false);
    for (int i = 0; i < k; ++i) trial.erased[size_t(positions[size_t(i)])] = true;
    for (int p = 0; p < n; ++p) {
      int& w = trial.words[size_t(p)];
      // An intact word is redrawn until the engine would not take it as lost; otherwise the real
      // number of erasures would exceed k. An erased word keeps its first draw, because the
      // adapter replaces or marks it.
      do {
        w = value(random);
      } while (!trial.erased[size_t(p)] && d.looksErased && d.looksErased(p, w));
    }
    accepted += d.accepts(trial) ? 1 : 0;
  }
  return accepted;
}

// The default, k = 0 with nothing accepted, is also the answer when no k accepted a word.
struct Worst {
  int k = 0;
  int accepted = 0;
};

Worst WorstK(const BlockDecode& d, int trials, uint32_t seed) {
  // A fresh generator for each block means that its words do not depend on which other blocks were
  // measured before it.
  std::mt19937 random(seed);
  Worst worst;
  const int most = d.mostErasures >= 0 ? d.mostErasures : d.checkWords;
  for (int k = 0; k <= most; ++k) {
    const int accepted = CountAccepted(d, k, trials, random);
    // The strict comparison keeps the smallest k when several accept equally many.
    if (accepted > worst.accepted) worst = {k, accepted};
  }
  return worst;
}

// Engine A: every symbology through the one binary and the one prime decoder; a lost word is one outside the field.
class CorvexaBlocks {
 public:
  // The returned functions keep this and a reference to field, so both must outlive the
  // BlockDecode. The number of checks is not passed to the decoder, which gets the whole word list
  // and the count of data words.
  BlockDecode Binary(std::string symbology, std::string shape, const GaloisField& field, int data, int checks,
                     CvxRsCode code = {}, double mostMisdecodeChance = kRsMostMisdecodeChance) {
    // With this option a data word of all zeros or all ones counts as lost, 0 or 63 in GF(64); a
    // check word may take any value. The generator has to avoid the same values.
    const bool zeroOnes = code.zeroOnesAreErasures;
    const int q = field.Size();
    return {.engine = "A",
            .symbology = std::move(symbology),
            .shape = std::move(shape),
            .fieldSize = q,
            .dataWords = data,
            .checkWords = checks,
            .looksErased = [zeroOnes, data, q](int p, int v) { return zeroOnes && p < data && (v == 0 || v == q - 1); },
            .accepts =
                [this, &field, data, code, mostMisdecodeChance](const Trial& t) {
                  std::vector<int> words = Marked(t, field.Size());
                  // The context is shared by all blocks of this rig, so the margin is set again
                  // before each decode and no trial depends on what an earlier one left there.
                  rig_.ctx.rs.safetyMargin = 100;
                  return CvxRsDecodeBlock(rig_.ctx, field, words, data, code, mostMisdecodeChance);
                }};
  }
  // The prime-field counterpart, for words modulo 929. Here the decoder is given both counts.
  BlockDecode Prime(std::string symbology, std::string shape, int data, int checks) {
    return {.engine = "A",
            .symbology = std::move(symbology),
            .shape = std::move(shape),
            .fieldSize = kGf929.Size(),
            .dataWords = data,
            .checkWords = checks,
            .accepts = [this, data, checks](const Trial& t) {
              std::vector<int> words = Marked(t, kGf929.Size());
              return CvxRsDecodePrime(rig_.ctx, kGf929, words, {data, checks});
            }};
  }

 private:
  // Valid elements run from 0 to lost - 1, so the field size itself can stand for a lost word
  // without hiding a real value: 64 in GF(64), 929 in the prime field.
  static std::vector<int> Marked(const Trial& t, int lost) {
    std::vector<int> words = t.words;
    for (size_t i = 0; i < words.size(); ++i) words[i] = t.erased[i] ? lost : words[i];
    return words;
  }
  CvxRig rig_;
};

// Engine I: its decoder takes the last word first and marks a lost one -1; each symbology judges the outcome.
std::vector<int32_t> Reversed(const Trial& t) {
  std::vector<int32_t> words(t.words.rbegin(), t.words.rend());
  // The flags are in symbol order while the words are now reversed, so the index is mirrored: of
  // 20 words, word 0 takes the flag of word 19.
  for (size_t i = 0; i < words.size(); ++i) words[i] = t.erased[t.words.size() - 1 - i] ? -1 : words[i];
  return words;
}

// The same marking with -1 for the Data Matrix and QR Code readers, which take the first data word
// first.
std::vector<int32_t> InOrder(const Trial& t) {
  std::vector<int32_t> words(t.words.begin(), t.words.end());
  for (size_t i = 0; i < words.size(); ++i) words[i] = t.erased[i] ? -1 : words[i];
  return words;
}

BlockDecode IntegratedPlain(std::string symbology, std::string shape, IntgFieldId id, int data, int checks) {
  const IntgGaloisField& field = IntgGetGaloisField(id);
  return {.engine = "I",
          .symbology = std::move(symbology),
          .shape = std::move(shape),
          .fieldSize = field.Size(),
          .dataWords = data,
          .checkWords = checks,
          .accepts =
              [&field, checks](const Trial& t) {
                std::vector<int32_t> words = Reversed(t);
                // A negative status is a refusal; any other outcome counts as accepted, whatever
                // number of errors was corrected.
                return IntgRsDecode(field, words, checks).status >= 0;
              },
          .mostErasures = 0};  // these readers mark no word as lost
}

BlockDecode IntegratedDataMatrix(std::string shape, int data, int checks) {
  return {.engine = "I",
          .symbology = "Data Matrix",
          .shape = std::move(shape),
          .fieldSize = 256,
          .dataWords = data,
          .checkWords = checks,
          .accepts =
              [data, checks](const Trial& t) {
                std::vector<int32_t> words = InOrder(t);
                // The leading 1 is the number of blocks, so the whole word list is a single block.
                return IntgDecodeDataMatrixBlocks(1, data, checks, words).corrected;
              },
          .mostErasures = 0};  // the reader marks no word as lost
}

BlockDecode IntegratedQr(std::string shape, int version, qr::Level level, int data, int checks) {
  return {.engine = "I",
          .symbology = "QR Code",
          .shape = std::move(shape),
          .fieldSize = 256,
          .dataWords = data,
          .checkWords = checks,
          .accepts = [=](const Trial& t) {
            std::vector<int32_t> words = InOrder(t);
            // The limit on errors depends on version and level as well as on the number of checks,
            // so the block must be given the version and level that really use it. An empty
            // optional is a refusal.
            return IntgQrCorrectBlock(words, checks, IntgQrCorrectableErrors(version, level, checks)).has_value();
          }};
}

BlockDecode IntegratedMicroQr(std::string shape, int symbol) {
  const qr::MicroSymbol& s = qr::kMicroSymbols[size_t(symbol)];
  // std::function needs a copyable callable, so the work area is held by a shared pointer; copies
  // of the BlockDecode then use the same one.
  auto work = std::make_shared<IntgQrWork>();
  return {.engine = "I",
          .symbology = "Micro QR",
          .shape = std::move(shape),
          .fieldSize = 256,
          .dataWords = s.DataWords(),
          .checkWords = s.checkWords,
          .accepts = [work, symbol](const Trial& t) {
            // The version field takes the index into kMicroSymbols here. It is set again for each
            // trial, together with the codewords, because the correction works inside the shared
            // work area.
            work->version = symbol;
            const std::vector<int32_t> words = InOrder(t);
            std::ranges::copy(words, work->codewords.begin());
            return IntgMicroQrCorrect(*work);
          }};
}

BlockDecode IntegratedAztec(std::string shape, aztec::Shape symbol, int data) {
  auto az = std::make_shared<IntgAztecContext>();
  // The shape fixes the total, and whatever is not data is checks: compact with one layer has 17
  // words, so 12 data words leave 5.
  const int n = symbol.Codewords();
  // The word size grows with the symbol, and the field with it: six-bit words give 64 elements,
  // eight-bit words 256.
  const int q = 1 << symbol.WordBits();
  return {.engine = "I",
          .symbology = "Aztec",
          .shape = std::move(shape),
          .fieldSize = q,
          .dataWords = data,
          .checkWords = n - data,
          .looksErased = [data, q](int p, int v) { return p < data && (v == 0 || v == q - 1); },
          .accepts =
              [az, symbol, data](const Trial& t) {
                // Shape, data count and words are all restored for each trial, since the
                // correction is handed the whole context and may change it.
                az->shape = symbol;
                az->dataWords = data;
                // A lost word is written as 0, one of the two values that looksErased keeps out of
                // the intact data words.
                for (size_t i = 0; i < t.words.size(); ++i) az->codewords[i] = t.erased[i] ? 0 : t.words[i];
                return IntgAztecCorrect(*az);
              }};
}

BlockDecode IntegratedHanXin(std::string shape, int version, int level) {
  auto hx = std::make_shared<IntgHanXinContext>();
  // Versions count from 1 and levels from 0, so "1-L2" is version 1 with level 1. Only the first
  // group of blocks is used, and one block of it.
  const hanxin::BlockGroup& group = hanxin::kBlocks[size_t(version - 1)][size_t(level)][0];
  return {.engine = "I",
          .symbology = "Han Xin",
          .shape = std::move(shape),
          .fieldSize = 256,
          .dataWords = group.dataWords,
          .checkWords = group.length - group.dataWords,
          .accepts =
              [hx, version, level](const Trial& t) {
                hx->version = version;
                hx->level = level;
                // Overwrites just the words of this block; anything after them in the context
                // keeps what it held.
                std::ranges::copy(t.words, hx->codewords.begin());
                return IntgHxCorrectCodewords(*hx);
              },
          .mostErasures = 0};  // the reader marks no word as lost
}

BlockDecode IntegratedMaxiCode(std::string shape, int data, int checks) {
  return {.engine = "I",
          .symbology = "MaxiCode",
          .shape = std::move(shape),
          .fieldSize = 64,
          .dataWords = data,
          .checkWords = checks,
          .accepts = [checks](const Trial& t) {
            std::vector<int32_t> words = Reversed(t);
            const IntgRsOutcome outcome = IntgRsDecode(IntgGetGaloisField(IntgFieldId::Gf64), words, checks);
            // The status alone does not decide: the quality function weighs it with the erasures,
            // the number of checks and the words, and a negative quality is a refusal.
            return IntgMaxiCodeQuality(outcome.status, outcome.erasures, checks, words) >= 0;
          }};
}

BlockDecode IntegratedPdf417(std::string shape, int rows, int columns, int level) {
  auto grid = std::make_shared<IntgPdfGrid>();
  // Level 0 has 2 checks and each further level doubles them, so level 2 has 8. A grid of 5 x 4 at
  // level 0 therefore carries 18 other words.
  const int checks = 2 << level;
  return {.engine = "I",
          .symbology = "PDF417",
          .shape = std::move(shape),
          .fieldSize = 929,
          .dataWords = rows * columns - checks,
          .checkWords = checks,
          .accepts = [grid, rows, columns, level](const Trial& t) {
            grid->rows = rows;
            grid->columns = columns;
            grid->ecLevel = level;
            // The grid, too, is filled with the last word first and -1 for a lost one.
            const std::vector<int32_t> words = Reversed(t);
            std::ranges::copy(words, grid->codewords.begin());
            return IntgCorrectPdfCodewords(*grid);
          }};
}

// Engine M: Data Matrix takes a blank word as lost; QR Code is given the positions that its reading found blank.
struct QvoBlocks {
  QvoBlocks() : engine(std::make_unique<qvo::QvoEngine>()) {}

  BlockDecode DataMatrix(std::string shape, int sizeIndex) {
    // A reference into the table of sizes, which the accepting function keeps; the data and check
    // counts come from the same entry, so they cannot disagree.
    const datamatrix::Size& size = datamatrix::kSizes[size_t(sizeIndex)];
    return {.engine = "M",
            .symbology = "Data Matrix",
            .shape = std::move(shape),
            .fieldSize = 256,
            .dataWords = size.dataWords,
            .checkWords = size.checkWords,
            .looksErased = [](int, int v) { return v == 0 || v == 0xFF; },
            .accepts =
                [this, &size](const Trial& t) {
                  std::vector<uint8_t> words(t.words.size());
                  // Unlike Aztec, this reader treats 0 and 0xFF as lost at every position, checks
                  // included, so an erased word can simply be written as 0 anywhere.
                  for (size_t i = 0; i < words.size(); ++i) words[i] = t.erased[i] ? 0 : uint8_t(t.words[i]);
                  return qvo::QvoDmCorrectBlocks(*engine, size, words, true);
                }};
  }

  // level: the QR level code, or the Micro QR one (0 L, 1 M, 2 Q).
  BlockDecode Qr(std::string symbology, std::string shape, bool micro, int version, int level, int data, int checks) {
    // The numbers of data and check words are given by the caller and must match version and
    // level, which are stored in the context separately.
    return {.engine = "M",
            .symbology = std::move(symbology),
            .shape = std::move(shape),
            .fieldSize = 256,
            .dataWords = data,
            .checkWords = checks,
            .accepts = [=, this](const Trial& t) {
              qvo::QvoQrContext& qr = qvo::QvoQrState(*engine);
              // One QR context serves QR Code and Micro QR blocks alike, so the kind, version and
              // level are written before every decode.
              qr.microQr = micro ? 1 : 0;
              qr.version = uint8_t(version);
              qr.level = qvo::QvoQrLevelCode(level);
              std::vector<uint8_t> words(t.words.begin(), t.words.end());
              std::vector<uint8_t> mask(words.size());
              // A blank area reads as its mask pattern: an erased word equals its mask word.
              for (size_t i = 0; i < words.size(); ++i) mask[i] = t.erased[i] ? words[i] : uint8_t(words[i] ^ 0x5A);
              // Must come before the block decode, which gets the lost positions through qr and
              // not as an argument. XOR with a nonzero constant never gives the same word back, so
              // exactly the k erased words match the mask.
              qvo::QvoQrMarkErasures(qr, words, mask);
              return qvo::QvoQrRsBlock(*engine, qr, words, data, checks);
            }};
  }

  std::unique_ptr<qvo::QvoEngine> engine;
};

class ReedSolomonAcceptance : public testing::Test {
 protected:
  std::vector<BlockDecode> Blocks() {
    using qr::Level;
    std::vector<BlockDecode> b;
    // Engine A.
    b.push_back(corvexa.Binary("Data Matrix", "10x10", kGf256, 3, 5));
    b.push_back(corvexa.Binary("Data Matrix", "12x12", kGf256, 5, 7));
    b.push_back(corvexa.Binary("Data Matrix", "14x14", kGf256, 8, 10));
    b.push_back(corvexa.Binary("Data Matrix", "18x18", kGf256, 18, 14));
    b.push_back(corvexa.Binary("Data Matrix", "24x24", kGf256, 36, 24));
    // QR Code generators start at the root alpha^0, so firstRoot is given for these blocks; the
    // Data Matrix entries keep the default.
    b.push_back(corvexa.Binary("QR Code", "1-L", kGf256Qr, 19, 7, {.firstRoot = 0}));
    b.push_back(corvexa.Binary("QR Code", "1-M", kGf256Qr, 16, 10, {.firstRoot = 0}));
    b.push_back(corvexa.Binary("QR Code", "3-L", kGf256Qr, 55, 15, {.firstRoot = 0}));
    b.push_back(corvexa.Binary("Micro QR", "M1", kGf256Qr, 3, 2, {.firstRoot = 0}));
    b.push_back(corvexa.Binary("Micro QR", "M2-L", kGf256Qr, 5, 5, {.firstRoot = 0}));
    b.push_back(corvexa.Binary("Micro QR", "M3-L", kGf256Qr, 11, 6, {.firstRoot = 0}));
    b.push_back(corvexa.Binary("Micro QR", "M4-L", kGf256Qr, 16, 8, {.firstRoot = 0}));
    // The same symbol with two splits of its 17 words, to see both a weak and a strong choice of
    // checks.
    b.push_back(corvexa.Binary("Aztec", "compact 1, 5 checks", kGf64, 12, 5, {.zeroOnesAreErasures = true}));
    b.push_back(corvexa.Binary("Aztec", "compact 1, 9 checks", kGf64, 8, 9, {.zeroOnesAreErasures = true}));
    b.push_back(corvexa.Binary("Aztec", "compact 3, 10 checks", kGf256, 30, 10, {.zeroOnesAreErasures = true}));
    b.push_back(corvexa.Binary("Aztec", "full 2, 10 checks", kGf64, 30, 10, {.zeroOnesAreErasures = true}));
    // Header lifts the acceptance limit in this test, and the final 1 replaces the engine's
    // default limit on the chance of a misdecode.
    b.push_back(Header(corvexa.Binary("Aztec mode message", "compact", kGf16, 2, 5, {}, 1)));
    b.push_back(Header(corvexa.Binary("Aztec mode message", "full", kGf16, 4, 6, {}, 1)));
    b.push_back(corvexa.Binary("MaxiCode", "primary", kGf64, 10, 10));
    b.push_back(corvexa.Binary("MaxiCode", "secondary, standard", kGf64, 42, 20));
    b.push_back(corvexa.Binary("Grid Matrix", "1 layer, level 2", kGf128, 15, 3));
    b.push_back(corvexa.Binary("Grid Matrix", "1 layer, level 3", kGf128, 13, 5));
    b.push_back(corvexa.Binary("Grid Matrix", "2 layers, level 1", kGf128, 45, 5));
    b.push_back(corvexa.Prime("PDF417", "level 0, 20 words", 18, 2));
    b.push_back(corvexa.Prime("PDF417", "level 1, 20 words", 16, 4));
    b.push_back(corvexa.Prime("PDF417", "level 2, 30 words", 22, 8));
    b.push_back(corvexa.Prime("MicroPDF417", "1 x 11", 4, 7));
    // Engine I.
    b.push_back(IntegratedDataMatrix("10x10", 3, 5));
    b.push_back(IntegratedDataMatrix("12x12", 5, 7));
    b.push_back(IntegratedDataMatrix("18x18", 18, 14));
    b.push_back(IntegratedQr("1-L", 1, Level::L, 19, 7));
    b.push_back(IntegratedQr("1-M", 1, Level::M, 16, 10));
    b.push_back(IntegratedQr("1-Q", 1, Level::Q, 13, 13));
    b.push_back(IntegratedQr("3-L", 3, Level::L, 55, 15));
    b.push_back(IntegratedQr("5-Q", 5, Level::Q, 15, 18));
    // Covers the eight entries of the Micro QR table by index; their data and check counts are
    // read from it.
    for (int symbol = 0; symbol < 8; ++symbol) {
      b.push_back(IntegratedMicroQr("symbol " + std::to_string(symbol), symbol));
    }
    b.push_back(IntegratedAztec("compact 1, 5 checks", {.compact = true, .layers = 1}, 12));
    b.push_back(IntegratedAztec("compact 1, 9 checks", {.compact = true, .layers = 1}, 8));
    b.push_back(IntegratedAztec("compact 3, 10 checks", {.compact = true, .layers = 3}, 40));
    // The plain decoder is used here with no judgement beyond its status, and without erasures, so
    // each of these headers is measured only at k = 0.
    b.push_back(Header(IntegratedPlain("Aztec mode message", "compact", IntgFieldId::Gf16, 2, 5)));
    b.push_back(Header(IntegratedPlain("Aztec mode message", "full", IntgFieldId::Gf16, 4, 6)));
    b.push_back(IntegratedMaxiCode("primary", 10, 10));
    b.push_back(IntegratedMaxiCode("secondary, standard", 42, 20));
    b.push_back(IntegratedMaxiCode("secondary, enhanced", 34, 28));
    b.push_back(IntegratedHanXin("1-L1", 1, 0));
    b.push_back(IntegratedHanXin("1-L2", 1, 1));
    b.push_back(IntegratedHanXin("3-L1", 3, 0));
    b.push_back(Header(IntegratedPlain("Han Xin function information", "", IntgFieldId::Gf16, 3, 4)));
    b.push_back(IntegratedPdf417("level 0, 5 x 4", 5, 4, 0));
    b.push_back(IntegratedPdf417("level 1, 5 x 4", 5, 4, 1));
    b.push_back(IntegratedPdf417("level 2, 10 x 3", 10, 3, 2));
    // Engine M.
    b.push_back(qvo.DataMatrix("10x10", 0));
    b.push_back(qvo.DataMatrix("12x12", 1));
    b.push_back(qvo.DataMatrix("14x14", 2));
    b.push_back(qvo.DataMatrix("18x18", 4));
    b.push_back(qvo.DataMatrix("20x20", 5));
    b.push_back(qvo.DataMatrix("24x24", 7));
    using L = qvo::QvoQrLevelCode;
    // The level enumeration is converted to int because the same parameter also takes the Micro QR
    // codes used further down.
    b.push_back(qvo.Qr("QR Code", "1-L", false, 1, int(L::L), 19, 7));
    b.push_back(qvo.Qr("QR Code", "1-M", false, 1, int(L::M), 16, 10));
    b.push_back(qvo.Qr("QR Code", "1-Q", false, 1, int(L::Q), 13, 13));
    b.push_back(qvo.Qr("QR Code", "3-L", false, 3, int(L::L), 55, 15));
    b.push_back(qvo.Qr("QR Code", "5-Q", false, 5, int(L::Q), 15, 18));
    b.push_back(qvo.Qr("QR Code", "10-H", false, 10, int(L::H), 15, 28));
    b.push_back(qvo.Qr("Micro QR", "M1", true, 1, 0, 3, 2));
    b.push_back(qvo.Qr("Micro QR", "M2-L", true, 2, 0, 5, 5));
    // For Micro QR the version is the M number and the level is 0 for L, 1 for M and 2 for Q.
    b.push_back(qvo.Qr("Micro QR", "M3-M", true, 3, 1, 9, 8));
    b.push_back(qvo.Qr("Micro QR", "M4-M", true, 4, 1, 14, 10));
    b.push_back(qvo.Qr("Micro QR", "M4-Q", true, 4, 2, 10, 14));
    return b;
  }

  // Declared in the fixture so that the engines live as long as the test body that runs the
  // accepting functions.
  CorvexaBlocks corvexa;
  QvoBlocks qvo;
};

int TrialsPerK() {
  const char* trials = std::getenv("KESTRO_RS_TRIALS");
  // Text that is not a number reads as 0 and is raised to 1, which also keeps the division by the
  // number of trials valid.
  return trials != nullptr ? std::max(1, std::atoi(trials)) : 1000;
}

TEST_F(ReedSolomonAcceptance, Table) {
  const int trials = TrialsPerK();
  const std::vector<BlockDecode> blocks = Blocks();
  const char* only = std::getenv("KESTRO_RS_ONLY");  // a symbology, to measure it alone
  std::printf("| engine | symbology | block | data | checks | worst k | accepted per 100,000 |\n");
  for (const BlockDecode& d : blocks) {
    // The name must match exactly and selects that symbology in every engine. A name that matches
    // nothing prints just the heading and the test passes.
    if (only != nullptr && d.symbology != only) continue;
    const Worst worst = WorstK(d, trials, 1);
    // One accepted word in a run of 1000 shows as 100.0 and still passes, so the column is a rough
    // figure until many more trials are run.
    const double per100k = 100000.0 * worst.accepted / trials;
    std::printf("| %s | %s | %s | %d | %d | %d | %.1f |\n", d.engine.c_str(), d.symbology.c_str(), d.shape.c_str(),
                d.dataWords, d.checkWords, worst.k, per100k);
    // An expectation and not an assertion, so the remaining rows are still measured and printed
    // after a block exceeds its limit.
    EXPECT_LE(worst.accepted, AllowedAccepts(d, trials))
        << d.engine << " " << d.symbology << " " << d.shape << ": " << worst.accepted << " of " << trials
        << " random words accepted with " << worst.k << " erasures";
  }
}

}  // namespace
}  // namespace kestro
