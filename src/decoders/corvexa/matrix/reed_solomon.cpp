/*
 * Runs the shared Reed-Solomon corrector on one block and turns its findings into the counts kept
 * in the context. The two public entries differ in their limits and in the margin they start from:
 * the prime one begins at 100 with each block, the binary one goes on from the margin already in
 * the context.
 */
#include "decoders/corvexa/matrix/reed_solomon.h"

#include <algorithm>
#include <vector>

#include "decoders/corvexa/core/context.h"

namespace kestro {
namespace {

// Leaves the block's counts in the context, with a safety margin of at most marginSoFar.
bool DecodeAndCount(CorvexaContext& ctx, const GaloisField& field, std::span<int> words, const CvxRsBlock& block,
                    CvxRsCode code, const RsLimits& limits, int marginSoFar) {
  if (block.dataWords <= 0 || block.checkWords <= 0) return false;
  std::vector<int> work(RsWorkSize(block.checkWords));
  const auto [decoded, erasures, located, unusedChecks] = CorrectRsBlock(field, words, block, code, limits, work, [&] {
    ctx.FeedTheDog();
    return !ctx.Stopped();
  });
  // A plain test leaves the counts untouched, so a block that is only checked does not lower the
  // margin.
  if (limits.testOnly && erasures == 0) return decoded;
  ctx.rs.erasures = erasures;
  ctx.rs.located = decoded ? located : erasures - 1;
  // With 4 of 10 check words unused this is 40, unless the margin so far is lower.
  ctx.rs.safetyMargin = decoded ? std::min(marginSoFar, 100 * unusedChecks / block.checkWords) : 0;
  return decoded;
}

}  // namespace

bool CvxRsDecodePrime(CorvexaContext& ctx, const GaloisField& field, std::span<int> words, const CvxRsBlock& block) {
  const RsLimits limits{.erasures = block.checkWords - 3, .reserve = 2, .reserveWithManyErasures = 2};
  return DecodeAndCount(ctx, field, words, block, {}, limits, 100);
}

bool CvxRsDecodeBinary(CorvexaContext& ctx, const GaloisField& field, std::span<int> words, const CvxRsBlock& block,
                       CvxRsCode code, double mostMisdecodeChance) {
  // The part held back grows with the block and is odd: 10 check words allow 7 erasures, 16 allow
  // 11 and 32 allow 27.
  const RsLimits limits{.erasures = block.checkWords - ((block.checkWords / 16 + 3) | 1),
                        .reserveWithManyErasures = 3,
                        .testOnly = block.checkWords == 2,
                        .mostMisdecodeChance = mostMisdecodeChance};
  return DecodeAndCount(ctx, field, words, block, code, limits, ctx.rs.safetyMargin);
}

}  // namespace kestro
