/*
 * Corrects one Reed-Solomon block in place, within limits on erasures, spare check words and the
 * chance of a false correction. CorrectRsBlock builds a BlockDecoder for a single call of Decode,
 * whose steps share the caller's work area and must run in order: erasures, syndromes, locator,
 * roots, corrections. Each step leaves its result in the work area for the next. Only data words
 * are corrected, so check words may still be wrong after success. After a failure, erased words
 * may already have been overwritten.
 */
#include "decoders/symbology/reed_solomon.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace kestro {
namespace {

// Syndromes, Berlekamp-Massey from the erasure locator, Chien's search and Forney's formula. Polynomials have their
// lowest coefficient first.
class BlockDecoder {
 public:
  BlockDecoder(const GaloisField& field, std::span<int> words, const RsBlock& block, RsCode code, std::span<int> work,
               const std::function<bool()>& mayGoOn)
      : field_(field), words_(words), block_(block), code_(code), work_(work), mayGoOn_(mayGoOn) {
    assert(work.size() >= RsWorkSize(block.checkWords));
    // The polynomials are built up in place and rely on zeros above their current degree.
    std::ranges::fill(work, 0);
  }

  bool Decode(const RsLimits& limits) {
    // Erasures come before the syndromes because marking them replaces values that may lie outside
    // the field.
    if (!FitsArrayAndField() || !MarkErasures(limits.erasures) || !ComputeSyndromes()) return false;
    const bool clean = std::ranges::all_of(Syndromes(), [](int syndrome) { return syndrome == 0; });
    // With erasures, even all-zero syndromes go on, so that the reserve and the misdecode chance
    // are still tested.
    if (clean && erasures_ == 0) return true;
    if (limits.testOnly || !FindLocator()) return false;
    // With 10 check words, 5 erasures still use the ordinary reserve and 6 use the other.
    const int reserve = erasures_ > block_.checkWords / 2 ? limits.reserveWithManyErasures : limits.reserve;
    // Errors are corrected only after all these tests, so a rejected solution changes no word
    // beyond the erased ones.
    if (UnusedChecks() < reserve || !Trusted(limits) || !FindRoots()) return false;
    CorrectData();
    return true;
  }

  int Erasures() const { return erasures_; }
  int Located() const { return located_; }
  // An erasure costs one check word and an error two. With 10 checks, 2 erasures and 3 errors,
  // located_ is 5 and 10 + 2 - 10 = 2 remain.
  int UnusedChecks() const { return block_.checkWords + erasures_ - 2 * located_; }

  bool Trusted(const RsLimits& limits) const {
    const double chance =
        RsMisdecodeChance(field_.Size(), Length(), block_.checkWords, erasures_, located_ - erasures_);
    return chance <= limits.mostMisdecodeChance;
  }

 private:
  // The work area is cut into arrays of checkWords + 1 entries, enough for a polynomial of degree
  // checkWords.
  std::span<int> Work(int index) {
    const size_t size = block_.checkWords + 1;
    return work_.subspan(index * size, size);
  }
  std::span<int> Syndromes() { return Work(0).first(block_.checkWords); }
  std::span<int> Locator() { return Work(1); }
  std::span<int> Update() { return Work(2); }
  std::span<int> Scratch() { return Work(3); }
  std::span<int> Roots() { return Work(4); }  // as positions in the block, the erasures first

  int Length() const { return block_.dataWords + block_.checkWords; }
  // The first word of the block is the coefficient of the highest power, the last that of power 0.
  int ExponentOf(int position) const { return Length() - 1 - position; }

  // Check words continue the stride of the data unless firstCheck places them elsewhere. With
  // first 2, stride 4 and 3 data words, the data stand at 2, 6 and 10 and the checks go on at 14,
  // or start at firstCheck.
  size_t IndexOf(int position) const {
    const bool apart = position >= block_.dataWords && block_.firstCheck;
    return apart ? *block_.firstCheck + (position - block_.dataWords) * block_.stride
                 : block_.first + position * block_.stride;
  }
  int& Word(int position) { return words_[IndexOf(position)]; }

  // Data and checks each advance by a fixed stride, so testing the ends of both runs covers every
  // position. A block longer than the field's order would give two positions the same power, and
  // the root search could not tell them apart.
  bool FitsArrayAndField() const {
    const auto inside = [&](int position) { return IndexOf(position) < words_.size(); };
    return Length() <= field_.Order() && inside(0) && inside(block_.dataWords - 1) && inside(block_.dataWords) &&
           inside(Length() - 1);
  }

  // An empty function sets no limit. A stop makes Decode return false, just as an uncorrectable
  // block does.
  bool MayGoOn() const { return !mayGoOn_ || mayGoOn_(); }

  int Evaluate(std::span<const int> polynomial, int x) const {
    int value = 0;
    for (size_t i = polynomial.size(); i-- > 0;) value = field_.Add(field_.Multiply(value, x), polynomial[i]);
    return value;
  }

  // One coefficient of the product of the locator and the syndromes.
  int ProductTerm(int power) {
    const auto locator = Locator();
    const auto syndromes = Syndromes();
    int term = 0;
    for (int i = 0; i <= power; ++i) term = field_.Add(term, field_.Multiply(locator[i], syndromes[power - i]));
    return term;
  }

  // A word outside the field is an erasure. If the code asks for it, so is a data word of 0 or of
  // the highest value, such as 0 and 255 in a field of 256.
  bool IsErased(int position) {
    const int word = Word(position);
    if (word < 0 || word >= field_.Size()) return true;
    return code_.zeroOnesAreErasures && position < block_.dataWords && (word == 0 || word == field_.Size() - 1);
  }

  // The limit must not exceed checkWords, since the roots and the locator have checkWords + 1
  // entries.
  bool MarkErasures(int limit) {
    const auto locator = Locator();
    locator[0] = 1;
    for (int position = 0; position < Length(); ++position) {
      if (!IsErased(position)) continue;
      // Any value of the field would do, as CorrectData later adds the difference to the right
      // one.
      Word(position) = 1;
      Roots()[erasures_++] = position;
      if (erasures_ > limit) return false;
      const int x = field_.Power(ExponentOf(position));
      // Multiplies the locator by (1 - x z), with z the unknown. Going downwards keeps locator[i -
      // 1] at its old value until it has been used.
      for (int i = erasures_; i > 0; --i) locator[i] = field_.Subtract(locator[i], field_.Multiply(x, locator[i - 1]));
    }
    return true;
  }

  bool ComputeSyndromes() {
    int exponent = code_.firstRoot;
    for (int& syndrome : Syndromes()) {
      if (!MayGoOn()) return false;
      const int root = field_.Power(exponent++);
      int value = 0;
      for (int position = 0; position < Length(); ++position) {
        // Horner's rule, which suits the block because its first word has the highest power.
        value = field_.Add(field_.Multiply(value, root), Word(position));
      }
      syndrome = value;
    }
    return true;
  }

  // Starting from the erasure locator, the rounds before erasures_ can be skipped and only errors
  // remain to be found.
  bool FindLocator() {
    const auto locator = Locator();
    const auto update = Update();
    std::ranges::copy(locator, update.begin());
    located_ = erasures_;
    for (int round = erasures_; round < block_.checkWords; ++round) {
      if (!MayGoOn()) return false;
      std::shift_right(update.begin(), update.end(), 1);
      // The shift leaves the old value in the first entry.
      update[0] = 0;
      const int discrepancy = ProductTerm(round);
      if (discrepancy == 0) continue;
      // Without erasures, a discrepancy in round 0 raises located_ to 1. One in round 1 only
      // adjusts the locator, as 2 > 1, and one in round 2 raises it to 2.
      const bool grows = 2 * located_ <= round + erasures_;
      for (size_t i = 0; i < locator.size(); ++i) {
        const int before = locator[i];
        locator[i] = field_.Subtract(before, field_.Multiply(discrepancy, update[i]));
        // The update takes the locator from before this round's change, hence the saved value.
        if (grows) update[i] = field_.Divide(before, discrepancy);
      }
      if (grows) located_ = round + 1 + erasures_ - located_;
    }
    // A zero here means that the degree is below located_, so there cannot be that many roots.
    return locator[located_] != 0;
  }

  bool FindRoots() {
    const auto locator = Locator().first(located_ + 1);
    const auto roots = Roots();
    int found = erasures_;
    for (int position = 0, erasure = 0; position < Length() && found < located_; ++position) {
      // Erasures were stored in ascending order, so one index suffices to skip them.
      if (erasure < erasures_ && roots[erasure] == position) {
        ++erasure;
      } else if (Evaluate(locator, field_.Power(-ExponentOf(position))) == 0) {
        roots[found++] = position;
      }
    }
    // Too few roots within the block mean that the locator describes no correctable pattern.
    return found == located_ && MayGoOn();
  }

  void CorrectData() {
    const auto evaluator = Scratch().first(located_);
    // The update polynomial is no longer needed and lends its space. Locator and syndromes must
    // stay intact, as ProductTerm still reads them.
    const auto derivative = Update().first(located_);
    const int characteristic = field_.IsBinary() ? 2 : field_.Size();
    for (int i = 0; i < located_; ++i) {
      evaluator[i] = ProductTerm(i);
      // The formal derivative multiplies each coefficient by its power, reduced by the
      // characteristic. In a binary field this keeps the odd powers and drops the even ones.
      derivative[i] = field_.Multiply((i + 1) % characteristic, Locator()[i + 1]);
    }
    for (const int position : Roots().first(located_)) {
      if (position >= block_.dataWords) continue;
      const int exponent = ExponentOf(position);
      const int x = field_.Power(-exponent);
      const int quotient = field_.Divide(Evaluate(evaluator, x), Evaluate(derivative, x));
      // Forney's formula gives the negated error, so adding it corrects the word in prime fields
      // too. The power factor is 1 when firstRoot is 1.
      Word(position) =
          field_.Add(Word(position), field_.Multiply(quotient, field_.Power(exponent * (1 - code_.firstRoot))));
    }
  }

  const GaloisField& field_;
  std::span<int> words_;
  const RsBlock& block_;
  RsCode code_;
  std::span<int> work_;
  const std::function<bool()>& mayGoOn_;
  int erasures_ = 0;
  int located_ = 0;
};

}  // namespace

// Estimates how likely a random word lies within reach of some codeword: the volume divided by
// q^(checkWords - erasures). With q = 16, length 15 and 4 checks, one error gives 226 / 65536,
// about 0.003, and two give 23851 / 65536, about 0.36. Impossible counts yield 1, the least
// trustworthy result.
double RsMisdecodeChance(int fieldSize, int length, int checkWords, int erasures, int errors) {
  const int unerased = length - erasures;
  if (errors < 0 || erasures < 0 || unerased < errors || fieldSize < 2) return 1;
  // The volume, the sum over i <= errors of C(unerased, i) (q - 1)^i, in logarithms: in long blocks of the large
  // fields it passes any floating-point range. The sum is taken relative to its largest term.
  const double logQMinusOne = std::log(double(fieldSize - 1));
  const auto forEachLogTerm = [&](auto visit) {
    double logTerm = 0;
    for (int i = 0; i <= errors; ++i) {
      visit(logTerm);
      // If errors equals unerased, the last step adds the logarithm of 0, but the loop ends before
      // that term is visited.
      logTerm += logQMinusOne + std::log(double(unerased - i)) - std::log(double(i + 1));
    }
  };
  double largest = 0;
  forEachLogTerm([&](double t) { largest = std::max(largest, t); });
  double relative = 0;
  forEachLogTerm([&](double t) { relative += std::exp(t - largest); });
  const double logChance = largest + std::log(relative) - (checkWords - erasures) * std::log(double(fieldSize));
  // The quotient can exceed 1 and is capped. It is also 1 when erasures use up all check words.
  return logChance >= 0 ? 1 : std::exp(logChance);
}

RsOutcome CorrectRsBlock(const GaloisField& field, std::span<int> words, const RsBlock& block, RsCode code,
                         const RsLimits& limits, std::span<int> work, const std::function<bool()>& mayGoOn) {
  BlockDecoder decoder(field, words, block, code, work, mayGoOn);
  const bool decoded = decoder.Decode(limits);
  // The counts are filled in after a failure too, but show only how far Decode came: located stays
  // 0 if the locator was never sought.
  return {decoded, decoder.Erasures(), decoder.Located(), decoder.UnusedChecks()};
}

}  // namespace kestro
