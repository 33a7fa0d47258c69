// The classifier: every boxed character is compared with the reference cells of each font still possible for the row,
// keeps its three best distinct candidates per font, is accepted or not by the pass group's limits, settles whether
// the row is upright or turned, and drops the fonts that do not fit. IntgOcrClassifyRow (ocr.h) is its entry.
#pragma once

#include <cstdint>
#include <span>

#include "decoders/integrated/ocr/ocr.h"

namespace kestro {

// One candidate of a character in a font: class x 2 (+ 1 turned) and its distance.
struct IntgOcrCandidate {
  uint8_t code = kIntgOcrNoCode;
  uint16_t distance = UINT16_MAX;
};

// The candidates that survive the twin and second-"1" pruning, best first: at most four.
struct IntgOcrSurvivors {
  std::array<IntgOcrCandidate, 4> kept{};
  int count = 0;
};

// Prunes candidates sorted by distance: a survivor removes every later candidate (among the first seven) that reads as
// its twin, and in OCR-B one reading "1" removes every later "1".
IntgOcrSurvivors IntgOcrPruneCandidates(int fontIndex, std::span<const IntgOcrCandidate> sorted);

// What the acceptance rules need to know of one character in one font.
struct IntgOcrJudgement {
  int fontIndex = 0;
  IntgOcrSurvivors survivors;
  uint8_t cellFlags = 0;          // kIntgOcrCharDash, kIntgOcrCharDot, kIntgOcrCharWide
  IntgOcrClassMask slotMask = 0;  // the font slot's classes
  bool micrPass = false;
  bool mrzMode = false;
};

struct IntgOcrVerdict {
  bool accepted = false;
  bool zeroOrO = false;      // the cell gets the "0"/"O" undecided flag
  IntgOcrRecognition entry;  // the three candidates as stored, after the rules' replacements
};

// The acceptance rules for one character in one font under the pass group's limits.
IntgOcrVerdict IntgOcrJudge(const IntgOcrJudgement& judgement, const IntgOcrClassifierLimits& limits);

}  // namespace kestro
