// Reed-Solomon correction of engine I over its nine numbered binary fields, and the block stage of Data Matrix ECC
// 200. A codeword array holds the coefficient of x^i at index i (position i has locator alpha^i); a decoder that
// keeps its words in transmission order reverses them first. The value -1 marks an erasure.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "decoders/symbology/galois_field.h"

namespace kestro {

enum class IntgFieldId : uint8_t {
  DataMatrix = 0,  // GF(256), x^8 + x^5 + x^3 + x^2 + 1
  Gf64 = 1,        // x^6 + x + 1
  Qr = 2,          // GF(256), x^8 + x^4 + x^3 + x^2 + 1; roots from alpha^0
  Gf16 = 3,        // x^4 + x + 1
  Gf1024 = 4,      // x^10 + x^3 + 1
  Gf4096 = 5,      // x^12 + x^6 + x^5 + x^3 + 1
  Gf32 = 6,        // x^5 + x^2 + 1, with a stored generator of degree 5
  HanXin = 7,      // GF(256), x^8 + x^6 + x^5 + x + 1
  Postal = 8,      // GF(16), x^4 + x + 1
};
inline constexpr int kIntgFieldCount = 9;

// One field as the engine's decoders use it.
struct IntgGaloisField {
  const GaloisField* field;
  bool rootsFromZero;                  // roots alpha^0 .. alpha^(nCheck - 1), else alpha^1 .. alpha^nCheck
  std::span<const int32_t> generator;  // coefficients, lowest first; empty but for the field with one

  int32_t Size() const { return field->Size(); }
};

// Field n, or nothing for a number above 8.
std::optional<IntgGaloisField> IntgSelectGaloisField(int n);
const IntgGaloisField& IntgGetGaloisField(IntgFieldId id);

int32_t IntgGfMul(const IntgGaloisField& gf, int32_t a, int32_t b);
// p(alpha^e), p of the given degree; a negative e counts back from q - 1.
int32_t IntgGfPolyEval(const IntgGaloisField& gf, std::span<const int32_t> p, int32_t e, int32_t degree);

inline constexpr int kIntgRsMaxWords = 4096;
inline constexpr int kIntgRsTooManyErrors = -1;
inline constexpr int kIntgRsLocatorRootsMissing = -2;  // the error locator has fewer roots than its degree
inline constexpr int kIntgRsInvalidWord = -3;          // a word below -1 or not in the field; nothing changed

struct IntgRsOutcome {
  int status;  // positions corrected (0: none), or one of the negative codes above
  int erasures;
};

// Corrects codewords in place; nCheck check words. At most kIntgRsMaxWords words.
IntgRsOutcome IntgRsDecode(const IntgGaloisField& gf, std::span<int32_t> codewords, int nCheck);

// Whether the decode of a block of `length` words that gave `outcome` may stand alone: a correction as far as that
// would turn no more than one in 100,000 random words into a read.
bool IntgRsTrusted(const IntgGaloisField& gf, int length, int nCheck, const IntgRsOutcome& outcome);

// Appends the check words of the field's stored generator behind nData data words; the word after them is cleared as
// working space, so codewords holds nData + degree + 1 words.
void IntgRsEncode(const IntgGaloisField& gf, std::span<int32_t> codewords, int nData);

inline constexpr int kIntgDmMaxCodewords = 2178;

struct IntgDmBlockOutcome {
  bool corrected = false;
  int correctedCount = 0;  // positions corrected over all blocks
  int quality = 100;       // per cent, the worst block's
};

// De-interleaves the blocks of an ECC 200 symbol (data words then check words, in symbol order), corrects each and
// writes the corrected data words back.
IntgDmBlockOutcome IntgDecodeDataMatrixBlocks(int blocks, int dataWords, int checkWords, std::span<int32_t> codewords);

}  // namespace kestro
