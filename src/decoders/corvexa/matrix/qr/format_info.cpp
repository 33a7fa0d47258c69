/*
 * Reads the format and version information of a symbol and finds the nearest valid code word.
 * Where a symbol carries two copies, they are read separately and compared: bits on which they
 * differ are ignored in the search but charged to the match. A match that costs too much yields
 * nothing. The micro format has a single reading and is judged by its errors alone.
 */
#include <initializer_list>
#include <span>

#include "decoders/corvexa/matrix/qr/modules.h"

namespace kestro::qr {
namespace {

// Transposed lets the same code read the column as a row.
constexpr int kFormatLine = 8;  // the row and the column that hold the format information

using Bits = std::optional<uint32_t>;

// Classes 0 and 1 are light and dark; anything above has no usable value.
bool IsReadable(int moduleClass) { return moduleClass <= 1; }

// The result refers to the given source and must not outlive it.
ModuleSource Transposed(const ModuleSource& modules) {
  return [&modules](int x, int y) { return modules(y, x); };
}

// From the format row, the most significant bit first.
uint32_t BitsAt(const ModuleSource& modules, std::initializer_list<int> columns) {
  uint32_t bits = 0;
  for (const int x : columns) bits = bits << 1 | (modules(x, kFormatLine) & 1);
  return bits;
}

struct Match {
  int index = 0;
  int distance = 0;
};

// The first of several equally near words wins. Bits outside trustedBits add nothing to the
// distance.
Match Nearest(std::span<const uint32_t> codeWords, uint32_t word, uint32_t trustedBits) {
  Match best{0, 32};
  for (int index = 0; index < static_cast<int>(codeWords.size()); ++index) {
    const int distance = std::popcount((codeWords[index] ^ word) & trustedBits);
    if (distance < best.distance) best = {index, distance};
  }
  return best;
}

// Two readings of one word; either stands in for the other when that lies outside the image.
struct Copies {
  uint32_t first = 0;
  uint32_t second = 0;

  static std::optional<Copies> Of(Bits first, Bits second) {
    if (!first && !second) return std::nullopt;
    return Copies{first ? *first : *second, second ? *second : *first};
  }

  // With only one copy readable both are equal, so all bits are trusted and only errors cost
  // anything.
  uint32_t Agreeing() const { return ~(first ^ second); }
  // A bit in dispute is an erasure, and costs half as much as an error.
  int Cost(const Match& match) const { return std::popcount(first ^ second) + 2 * match.distance; }
};

std::optional<Copies> ReadFormatCopies(const ModuleSource& row, int size) {
  const ModuleSource column = Transposed(row);
  const auto half = [](const ModuleSource& line, int outerEnd, std::initializer_list<int> places) {
    return IsReadable(line(outerEnd, kFormatLine)) ? Bits(BitsAt(line, places)) : std::nullopt;
  };
  // Only the outermost module of each half is tested for being readable. Place 6 is left out near
  // the top left corner, because the timing pattern crosses there.
  const int last = size - 1;
  const auto high = Copies::Of(half(row, 0, {0, 1, 2, 3, 4, 5, 7}),
                               half(column, last, {last, last - 1, last - 2, last - 3, last - 4, last - 5, last - 6}));
  const auto low =
      Copies::Of(half(row, last, {last - 7, last - 6, last - 5, last - 4, last - 3, last - 2, last - 1, last}),
                 half(column, 0, {8, 7, 5, 4, 3, 2, 1, 0}));
  if (!high || !low) return std::nullopt;
  // Seven high bits and eight low ones make the 15-bit word. Each half has its own fallback, so a
  // symbol cut at one edge can still be read.
  return Copies{high->first << 8 | low->first, high->second << 8 | low->second};
}

// The block above the bottom left finder.
Bits ReadVersionBlock(const ModuleSource& modules, int size) {
  const int top = size - 11;
  if (!IsReadable(modules(0, top + 2))) return std::nullopt;
  uint32_t bits = 0;
  // The least significant bit comes first, three to a column: bit 4 lies in column 1, row top + 1.
  for (int bit = 0; bit < kVersionBits; ++bit) bits |= (modules(bit / 3, top + bit % 3) & 1) << bit;
  return bits;
}

}  // namespace

std::optional<Format> ReadFormat(const ModuleSource& modules, int size) {
  // Two errors and one disputed bit cost 5 and pass; three errors cost 6 and fail.
  constexpr int kMaxCost = 5;
  const auto copies = ReadFormatCopies(modules, size);
  if (!copies) return std::nullopt;
  // Each model has its own mask, so the word is tried with both. It does not matter which copy is
  // used, as the disputed bits are masked out.
  const Match one = Nearest(kFormatWords, copies->first ^ kModel1FormatMask, copies->Agreeing());
  const Match two = Nearest(kFormatWords, copies->second ^ kModel2FormatMask, copies->Agreeing());
  // Equal distances are decided by the lower index, and a full tie goes to Model 1.
  const bool isModel1 = std::pair(one.distance, one.index) <= std::pair(two.distance, two.index);
  const Match& best = isModel1 ? one : two;
  if (copies->Cost(best) > kMaxCost) return std::nullopt;
  return Format{isModel1 ? Model::One : Model::Two, LevelOfFormat(best.index), MaskOfFormat(best.index)};
}

std::optional<int> ReadVersion(const ModuleSource& modules, int size) {
  constexpr int kMaxCost = 6;
  // The transposed block is the one beside the top right finder.
  const auto copies = Copies::Of(ReadVersionBlock(modules, size), ReadVersionBlock(Transposed(modules), size));
  if (!copies) return std::nullopt;
  const Match best = Nearest(kVersionWords, copies->first, copies->Agreeing());
  if (copies->Cost(best) > kMaxCost) return std::nullopt;
  return kFirstVersionWithVersionInfo + best.index;
}

std::optional<int> ReadMicroFormat(const ModuleSource& modules) {
  constexpr int kMaxErrors = 2;
  const uint32_t word =
      BitsAt(modules, {1, 2, 3, 4, 5, 6, 7, 8}) << 7 | BitsAt(Transposed(modules), {7, 6, 5, 4, 3, 2, 1});
  // Without a second copy there are no disputed bits to leave out, so every bit counts.
  const Match best = Nearest(kFormatWords, word ^ kMicroFormatMask, ~0U);
  if (best.distance > kMaxErrors) return std::nullopt;
  return best.index;
}

}  // namespace kestro::qr
