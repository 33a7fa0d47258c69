/*
 * Scores the reads of up to four symbols at once, told apart by fingerprint, and believes one when
 * its score passes what its requiredReads demands.
 */
#include "decoders/fastlinear/line/confirmation.h"

#include <algorithm>

namespace kestro::fld {
namespace {

constexpr int kFirstReadScore = 9;
constexpr int kFurtherReadScore = 17;

// With 2 required reads the score must exceed 33: 9 + 17 = 26 is too little, 9 + 34 = 43 passes,
// so two further lines are needed.
constexpr int ScoreToExceed(int requiredReads) { return 16 * requiredReads + 1; }

}  // namespace

Confirmation::Fingerprint Confirmation::FingerprintOf(const Symbol& symbol) {
  Fingerprint print{symbol.letter, symbol.text.size(), 0, 0};
  // The second sum makes order count: from zero, bytes 1, 2 bring it to 4, but 2, 1 to 5.
  const auto add = [&print](uint8_t byte) {  // both sums wrap
    print.sum += byte;
    print.sumOfSums += print.sum;
  };
  add(symbol.aimCode);
  add(symbol.aimModifier);
  std::ranges::for_each(symbol.text, add);
  return print;
}

bool Confirmation::Confirm(const Symbol& symbol, const ScanLine& line) {
  const Fingerprint fingerprint = FingerprintOf(symbol);
  Candidate* const known = std::ranges::find(candidates_, fingerprint, &Candidate::fingerprint);
  if (known == candidates_.end()) {
    if (symbol.requiredReads == 0) return true;
    if (candidates_.Full()) candidates_.Erase(0);
    candidates_.Push({fingerprint, kFirstReadScore, symbol.requiredReads, line});
    return false;
  }
  // Reading the first line again adds nothing.
  if (known->firstLine != line) known->score += kFurtherReadScore;
  known->requiredReads = std::max(known->requiredReads, symbol.requiredReads);
  if (known->score <= ScoreToExceed(known->requiredReads)) return false;
  candidates_.Erase(known - candidates_.begin());
  return true;
}

}  // namespace kestro::fld
