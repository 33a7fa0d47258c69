// Correction of errors and erasures in one Reed-Solomon block, for every symbology of the engine.
//
// A word that is no element of the field is an erasure. Data words are corrected in place; check words are located
// but not rewritten. A failed or stopped decode leaves the erased words changed.
#pragma once

#include <span>

#include "decoders/symbology/reed_solomon.h"

namespace kestro {

struct CorvexaContext;

// What the last decode found, for the print-quality reports.
struct CvxRsCounts {
  int located = 0;  // errors and erasures; after a failure one less than the erasures
  int erasures = 0;
  // Percent of the check words left unused. The binary decoder only ever lowers it: set it to 100 before the first
  // block of a symbol, and it ends as that of the worst block.
  int safetyMargin = 0;

  int Errors() const { return located - erasures; }
};

using CvxRsBlock = RsBlock;
using CvxRsCode = RsCode;

// Over GF(p), with first root 1. Two check words always stay unused, and three when there are only erasures.
bool CvxRsDecodePrime(CorvexaContext& ctx, const GaloisField& field, std::span<int> words, const CvxRsBlock& block);

// Over GF(2^m). Erasures must leave at least three check words unused; a block with two is only tested. A correction
// that would pass more than `mostMisdecodeChance` of random words is refused: a block that no later check judges
// must not turn noise into a read.
bool CvxRsDecodeBinary(CorvexaContext& ctx, const GaloisField& field, std::span<int> words, const CvxRsBlock& block,
                       CvxRsCode code = {}, double mostMisdecodeChance = kRsMostMisdecodeChance);

// The same for words that form one block, the data first.
inline bool CvxRsDecodeBlock(CorvexaContext& ctx, const GaloisField& field, std::span<int> words, int dataWords,
                             CvxRsCode code = {}, double mostMisdecodeChance = kRsMostMisdecodeChance) {
  return CvxRsDecodeBinary(ctx, field, words, {dataWords, static_cast<int>(words.size()) - dataWords}, code,
                           mostMisdecodeChance);
}

}  // namespace kestro
