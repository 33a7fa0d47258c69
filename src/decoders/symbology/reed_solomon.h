// Correction of errors and erasures in one Reed-Solomon block. How far to trust it is for each engine to say.
#pragma once

#include <functional>
#include <optional>
#include <span>

#include "decoders/symbology/galois_field.h"

namespace kestro {

// Where the words of a block lie in an array. The first data word is the highest coefficient.
struct RsBlock {
  int dataWords = 0;
  int checkWords = 0;
  int first = 0;
  int stride = 1;
  std::optional<int> firstCheck;  // when the check words do not follow the data
};

struct RsCode {
  int firstRoot = 1;                 // the exponent of the generator polynomial's first root
  bool zeroOnesAreErasures = false;  // Aztec has no data word of all zeros or all ones
};

// How much of a code's power may be used. What stays unused guards against correcting into another message.
struct RsLimits {
  int erasures = 0;
  int reserve = 0;                  // check words
  int reserveWithManyErasures = 0;  // when they take more than half of the check words
  bool testOnly = false;
  // A correction is refused where more than this share of random words would be corrected as far: a block that
  // spends its check words on erasures and errors has few left to tell a symbol from noise.
  double mostMisdecodeChance = 1;
};

// What a correction is trusted with when nothing after it can catch a wrong one: one random word in 100,000.
inline constexpr double kRsMostMisdecodeChance = 1e-5;

// The chance that a word of random symbols of the field, `erasures` of its `length` words lost, lies within `errors`
// errors of a word of the code, which is then what a decode to that many errors makes of it. The spheres of that
// radius about the words of the code are apart while 2 x errors + erasures <= checkWords, so the chance is their
// volume over all the words that the unerased positions can hold.
double RsMisdecodeChance(int fieldSize, int length, int checkWords, int erasures, int errors);

struct RsOutcome {
  bool decoded;
  int erasures;
  int located;  // errors and erasures
  int unusedChecks;
};

constexpr size_t RsWorkSize(int checkWords) { return 5 * (checkWords + 1); }

// A word that is no element of the field is an erasure. Data words are corrected in place; check words are located
// but not rewritten. work holds RsWorkSize words. mayGoOn, if given, is asked between the stages of a long decode.
RsOutcome CorrectRsBlock(const GaloisField& field, std::span<int> words, const RsBlock& block, RsCode code,
                         const RsLimits& limits, std::span<int> work, const std::function<bool()>& mayGoOn = {});

}  // namespace kestro
