// From module values to corrected codewords: each codeword's six modules decided against the message's own contrast,
// the primary message's block and the secondary blocks of each mode, with erasures tried where the decisions were
// least sure.
#include <algorithm>
#include <array>

#include "decoders/integrated/core/math/reed_solomon.h"
#include "decoders/integrated/matrix/maxicode/context.h"

namespace kestro {
namespace {

// A uniform codeword has no gap between light and dark samples to measure, so it gets this fixed
// confidence. Codewords with a lower value are erased before it.
constexpr int kUniformConfidence = 257;
constexpr int kErasedConfidence = 396;  // never the least sure again
// The first try has no erasures and each later one adds one, so at most six codewords of a block
// are erased.
constexpr int kTries = 7;
constexpr int kPrimaryChecks = 10;
constexpr int kTooMuchDamage = -100;
constexpr int kAllZero = -101;

struct BlockPlan {
  // Every plan covers 124 codewords. What the checks leave is what the message reader takes: 4 x
  // 21 in mode 0, 2 x 34 in mode 5, 2 x 42 otherwise.
  int blocks;  // interleaved, codeword i of the message in block i mod blocks; or consecutive when not
  bool interleaved;
  int length;
  int checks;
};

BlockPlan PlanOf(int mode) {
  if (mode == 0) return {4, false, 31, 10};
  if (mode == 5) return {2, true, 62, 28};
  return {2, true, 62, 20};
}

}  // namespace

// Modules in a row lie two x units apart and odd rows start one unit further right. In row 3 an x
// offset of 7 gives column (7 - 1) / 2 = 3.
IntgMcGridPosition IntgMcGridOf(maxicode::Module module) {
  const int row = module.y - maxicode::kCorners[0].y;
  return {row, (module.x - maxicode::kCorners[0].x - row % 2) / 2};
}

void IntgMaxiCodeCodewords(IntgMaxiCodeWork& work, const maxicode::Placement& placement, int first, int n) {
  const auto value = [&](const maxicode::Module m) {
    const IntgMcGridPosition p = IntgMcGridOf(m);
    return work.samples[static_cast<size_t>(p.row)][static_cast<size_t>(p.column)];
  };
  // These samples are already decided: bit 0 goes into the word, and the confidence is the mean of
  // the bits above it.
  if (work.binarySamples) {
    for (int k = first; k < first + n; ++k) {
      int word = 0, sum = 0;
      for (int bit = maxicode::kWordBits - 1; bit >= 0; --bit) {
        const int32_t sample = value(placement[static_cast<size_t>(k)][static_cast<size_t>(bit)]);
        word = word << 1 | (sample & 1);
        sum += sample >> 1;
      }
      work.codewords[static_cast<size_t>(k)] = word;
      work.confidence[static_cast<size_t>(k)] = sum / maxicode::kWordBits;
    }
    return;
  }
  // The sums of the codewords' lightest and darkest samples set what a uniform codeword is.
  int64_t maxima = 0, minima = 0;
  for (int k = first; k < first + n; ++k) {
    int32_t hi = 0, lo = 1 << 30;
    for (const maxicode::Module m : placement[static_cast<size_t>(k)]) {
      hi = std::max(hi, value(m));
      lo = std::min(lo, value(m));
    }
    maxima += hi;
    minima += lo;
  }
  const int64_t range = maxima - minima;
  const int64_t middle = maxima + minima;
  for (int k = first; k < first + n; ++k) {
    const auto& modules = placement[static_cast<size_t>(k)];
    int32_t hi = 0, lo = 1 << 30;
    for (const maxicode::Module m : modules) {
      hi = std::max(hi, value(m));
      lo = std::min(lo, value(m));
    }
    // Uniform means a spread under a third of the mean spread. With n = 20 and mean extremes of
    // 200 and 50, range is 3000, so a spread below 50 counts, and the word is light when hi + lo
    // exceeds 250.
    if (int64_t{hi - lo} * 3 * n < range) {
      work.codewords[static_cast<size_t>(k)] = int64_t{hi + lo} * n > middle ? 0 : maxicode::kWordMask;
      work.confidence[static_cast<size_t>(k)] = kUniformConfidence;
      continue;
    }
    int word = 0;
    int32_t darkestLight = 1 << 30, lightestDark = -1;
    for (int bit = maxicode::kWordBits - 1; bit >= 0; --bit) {
      const int32_t sample = value(modules[static_cast<size_t>(bit)]);
      // A sample exactly halfway counts as light. If hi exceeds lo, both kinds occur; if every
      // codeword is flat, range is 0 and they all come here and read as 0.
      const bool dark = 2 * sample < hi + lo;
      word = word << 1 | (dark ? 1 : 0);
      if (dark) {
        lightestDark = std::max(lightestDark, sample);
      } else {
        darkestLight = std::min(darkestLight, sample);
      }
    }
    work.codewords[static_cast<size_t>(k)] = word;
    // Samples 200, 190, 120, 60, 50, 40 split at 120, which is light, so the confidence is 120 -
    // 60 = 60.
    work.confidence[static_cast<size_t>(k)] = darkestLight - lightestDark;
  }
}

int IntgMaxiCodeQuality(int corrections, int erasures, int checks, std::span<const int32_t> codewords) {
  if (corrections < 0) return corrections;
  // An erasure costs one check and an error at an unknown place two. Three errors on 10 checks
  // make damage 6 against limit 8, so the quality is 100 - 600 / 9 = 34; five errors make 10 and
  // fail.
  const int damage = erasures + 2 * (corrections - erasures);
  const int limit = checks < 2 * erasures ? checks - 4 : checks - 2;
  if (damage > limit) return kTooMuchDamage;
  // All zeros satisfy any Reed-Solomon code, so a plain light area would otherwise pass as a
  // perfect block.
  if (std::ranges::all_of(codewords, [](int32_t w) { return w == 0; })) return kAllZero;
  return 100 - damage * 100 / (limit + 1);
}

bool IntgMaxiCodeCorrectPrimary(IntgMaxiCodeWork& work) {
  std::array<int32_t, maxicode::kPrimaryWords> words{};
  // The decoder takes the last codeword first. It works on a copy, so a failure leaves the
  // codewords as they were read.
  std::reverse_copy(work.codewords.begin(), work.codewords.begin() + maxicode::kPrimaryWords, words.begin());
  const IntgRsOutcome outcome = IntgRsDecode(IntgGetGaloisField(IntgFieldId::Gf64), words, kPrimaryChecks);
  const int quality = IntgMaxiCodeQuality(outcome.status, outcome.erasures, kPrimaryChecks, words);
  if (quality < 0) return false;
  std::reverse_copy(words.begin(), words.end(), work.codewords.begin());
  work.primaryQuality = quality;
  return true;
}

bool IntgMaxiCodeSecondary(IntgMaxiCodeWork& work) {
  const BlockPlan plan = PlanOf(work.mode);
  constexpr int kFirst = maxicode::kPrimaryWords;
  // For block 1 and i = 3 the offset is 7 when interleaved, and 34 when blocks of 31 follow each
  // other.
  const auto index = [&](int block, int i) {
    return kFirst + (plan.interleaved ? i * plan.blocks + block : block * plan.length + i);
  };
  work.secondaryQuality = 100;
  for (int block = 0; block < plan.blocks; ++block) {
    std::array<int32_t, 64> saved{};
    for (int i = 0; i < plan.length; ++i)
      saved[static_cast<size_t>(i)] = work.codewords[static_cast<size_t>(index(block, i))];
    std::array<int32_t, 64> confidence{};
    for (int i = 0; i < plan.length; ++i)
      confidence[static_cast<size_t>(i)] = work.confidence[static_cast<size_t>(index(block, i))];
    std::array<bool, 64> erased{};
    int quality = -1;
    std::array<int32_t, 64> words{};
    for (int attempt = 0; attempt < kTries && quality < 0; ++attempt) {
      const std::span<int32_t> block_words = std::span(words).first(static_cast<size_t>(plan.length));
      // The decoder wants the last codeword first.
      for (int i = 0; i < plan.length; ++i) {
        // Each try starts again from the saved values, since the decoder works in place; -1 marks
        // an erasure.
        block_words[static_cast<size_t>(plan.length - 1 - i)] =
            erased[static_cast<size_t>(i)] ? -1 : saved[static_cast<size_t>(i)];
      }
      const IntgRsOutcome outcome = IntgRsDecode(IntgGetGaloisField(IntgFieldId::Gf64), block_words, plan.checks);
      quality = IntgMaxiCodeQuality(outcome.status, outcome.erasures, plan.checks, block_words);
      if (quality >= 0) break;
      // Erase the least sure codeword not yet erased.
      int least = -1;
      for (int i = 0; i < plan.length; ++i) {
        if (erased[static_cast<size_t>(i)]) continue;
        if (least < 0 || confidence[static_cast<size_t>(i)] < confidence[static_cast<size_t>(least)]) least = i;
      }
      if (least < 0) break;
      erased[static_cast<size_t>(least)] = true;
      confidence[static_cast<size_t>(least)] = kErasedConfidence;
    }
    // Blocks before the failing one have already been written back corrected.
    if (quality < 0) return false;
    for (int i = 0; i < plan.length; ++i)
      work.codewords[static_cast<size_t>(index(block, i))] = words[static_cast<size_t>(plan.length - 1 - i)];
    // The weakest block sets the quality of the whole secondary message.
    work.secondaryQuality = std::min(work.secondaryQuality, quality);
  }
  return true;
}

}  // namespace kestro
