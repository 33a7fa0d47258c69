#include "decoders/corvexa/matrix/reed_solomon.h"

#include <algorithm>
#include <vector>

#include "decoders/corvexa/core/context.h"

namespace kestro {
namespace {

// How much of a code's power may be used. What stays unused guards against correcting into another message.
struct Limits {
  int erasures = 0;
  int reserve = 0;                  // check words
  int reserveWithManyErasures = 0;  // when they take more than half of the check words
  bool testOnly = false;
};

// Syndromes, Berlekamp-Massey from the erasure locator, Chien's search and Forney's formula. Polynomials have their
// lowest coefficient first.
class BlockDecoder {
 public:
  BlockDecoder(CorvexaContext& ctx, const GaloisField& field, std::span<int> words, const CvxRsBlock& block,
               CvxRsCode code)
      : ctx_(ctx), field_(field), words_(words), block_(block), code_(code), work_(5 * (block.checkWords + 1)) {}

  bool Decode(const Limits& limits) {
    if (!FitsArrayAndField() || !MarkErasures(limits.erasures) || !ComputeSyndromes()) return false;
    const bool clean = std::ranges::all_of(Syndromes(), [](int syndrome) { return syndrome == 0; });
    if (clean && erasures_ == 0) return true;
    if (limits.testOnly || !FindLocator()) return false;
    const int reserve = erasures_ > block_.checkWords / 2 ? limits.reserveWithManyErasures : limits.reserve;
    if (UnusedChecks() < reserve || !FindRoots()) return false;
    CorrectData();
    return true;
  }

  int Erasures() const { return erasures_; }
  int Located() const { return located_; }
  int UnusedChecks() const { return block_.checkWords + erasures_ - 2 * located_; }

 private:
  std::span<int> Work(int index) {
    const size_t size = block_.checkWords + 1;
    return std::span(work_).subspan(index * size, size);
  }
  std::span<int> Syndromes() { return Work(0).first(block_.checkWords); }
  std::span<int> Locator() { return Work(1); }
  std::span<int> Update() { return Work(2); }
  std::span<int> Scratch() { return Work(3); }
  std::span<int> Roots() { return Work(4); }  // as positions in the block, the erasures first

  int Length() const { return block_.dataWords + block_.checkWords; }
  int ExponentOf(int position) const { return Length() - 1 - position; }

  size_t IndexOf(int position) const {
    const bool apart = position >= block_.dataWords && block_.firstCheck;
    return apart ? *block_.firstCheck + (position - block_.dataWords) * block_.stride
                 : block_.first + position * block_.stride;
  }
  int& Word(int position) { return words_[IndexOf(position)]; }

  bool FitsArrayAndField() const {
    const auto inside = [&](int position) { return IndexOf(position) < words_.size(); };
    return Length() <= field_.Order() && inside(0) && inside(block_.dataWords - 1) && inside(block_.dataWords) &&
           inside(Length() - 1);
  }

  bool MayGoOn() const {
    ctx_.FeedTheDog();
    return !ctx_.Stopped();
  }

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

  bool IsErased(int position) {
    const int word = Word(position);
    if (word < 0 || word >= field_.Size()) return true;
    return code_.zeroOnesAreErasures && position < block_.dataWords && (word == 0 || word == field_.Size() - 1);
  }

  bool MarkErasures(int limit) {
    const auto locator = Locator();
    locator[0] = 1;
    for (int position = 0; position < Length(); ++position) {
      if (!IsErased(position)) continue;
      Word(position) = 1;
      Roots()[erasures_++] = position;
      if (erasures_ > limit) return false;
      const int x = field_.Power(ExponentOf(position));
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
        value = field_.Add(field_.Multiply(value, root), Word(position));
      }
      syndrome = value;
    }
    return true;
  }

  bool FindLocator() {
    const auto locator = Locator();
    const auto update = Update();
    std::ranges::copy(locator, update.begin());
    located_ = erasures_;
    for (int round = erasures_; round < block_.checkWords; ++round) {
      if (!MayGoOn()) return false;
      std::shift_right(update.begin(), update.end(), 1);
      update[0] = 0;
      const int discrepancy = ProductTerm(round);
      if (discrepancy == 0) continue;
      const bool grows = 2 * located_ <= round + erasures_;
      for (size_t i = 0; i < locator.size(); ++i) {
        const int before = locator[i];
        locator[i] = field_.Subtract(before, field_.Multiply(discrepancy, update[i]));
        if (grows) update[i] = field_.Divide(before, discrepancy);
      }
      if (grows) located_ = round + 1 + erasures_ - located_;
    }
    return locator[located_] != 0;
  }

  bool FindRoots() {
    const auto locator = Locator().first(located_ + 1);
    const auto roots = Roots();
    int found = erasures_;
    for (int position = 0, erasure = 0; position < Length() && found < located_; ++position) {
      if (erasure < erasures_ && roots[erasure] == position) {
        ++erasure;
      } else if (Evaluate(locator, field_.Power(-ExponentOf(position))) == 0) {
        roots[found++] = position;
      }
    }
    return found == located_ && MayGoOn();
  }

  void CorrectData() {
    const auto evaluator = Scratch().first(located_);
    const auto derivative = Update().first(located_);
    const int characteristic = field_.IsBinary() ? 2 : field_.Size();
    for (int i = 0; i < located_; ++i) {
      evaluator[i] = ProductTerm(i);
      derivative[i] = field_.Multiply((i + 1) % characteristic, Locator()[i + 1]);
    }
    for (const int position : Roots().first(located_)) {
      if (position >= block_.dataWords) continue;
      const int exponent = ExponentOf(position);
      const int x = field_.Power(-exponent);
      const int quotient = field_.Divide(Evaluate(evaluator, x), Evaluate(derivative, x));
      Word(position) =
          field_.Add(Word(position), field_.Multiply(quotient, field_.Power(exponent * (1 - code_.firstRoot))));
    }
  }

  CorvexaContext& ctx_;
  const GaloisField& field_;
  std::span<int> words_;
  const CvxRsBlock& block_;
  CvxRsCode code_;
  std::vector<int> work_;
  int erasures_ = 0;
  int located_ = 0;
};

// Leaves the block's counts in the context, with a safety margin of at most marginSoFar.
bool DecodeAndCount(CorvexaContext& ctx, const GaloisField& field, std::span<int> words, const CvxRsBlock& block,
                    CvxRsCode code, const Limits& limits, int marginSoFar) {
  if (block.dataWords <= 0 || block.checkWords <= 0) return false;
  BlockDecoder decoder(ctx, field, words, block, code);
  const bool decoded = decoder.Decode(limits);
  if (limits.testOnly && decoder.Erasures() == 0) return decoded;
  ctx.rs.erasures = decoder.Erasures();
  ctx.rs.located = decoded ? decoder.Located() : decoder.Erasures() - 1;
  ctx.rs.safetyMargin = decoded ? std::min(marginSoFar, 100 * decoder.UnusedChecks() / block.checkWords) : 0;
  return decoded;
}

}  // namespace

bool CvxRsDecodePrime(CorvexaContext& ctx, const GaloisField& field, std::span<int> words, const CvxRsBlock& block) {
  const Limits limits{.erasures = block.checkWords - 3, .reserve = 2, .reserveWithManyErasures = 2};
  return DecodeAndCount(ctx, field, words, block, {}, limits, 100);
}

bool CvxRsDecodeBinary(CorvexaContext& ctx, const GaloisField& field, std::span<int> words, const CvxRsBlock& block,
                       CvxRsCode code) {
  const Limits limits{.erasures = block.checkWords - ((block.checkWords / 16 + 3) | 1),
                      .reserveWithManyErasures = 3,
                      .testOnly = block.checkWords == 2};
  return DecodeAndCount(ctx, field, words, block, code, limits, ctx.rs.safetyMargin);
}

}  // namespace kestro
