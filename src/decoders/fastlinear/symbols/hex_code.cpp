#include "decoders/fastlinear/symbols/hex_code.h"

#include <cstdlib>

#include "decoders/symbology/reed_solomon.h"

namespace kestro::fld {
namespace {

constexpr int kDataBytes = 7;
constexpr int kCheckBytes = 7;
constexpr int kCells = kDataBytes + kCheckBytes;
constexpr int kErasure = 256;
constexpr int kModules = 170;
constexpr int kGuardElements = 8;  // from the cells outwards: a bar, a wide space, a bar and five narrow elements

using Codewords = std::array<int, kCells>;

// The guard tells which of two cell layouts the symbol has.
struct Layout {
  int firstBoundary;  // elements from the guard's outer end
  int samplePhase;    // thirds of a module from a module's edge
  bool highestBitFirst;
};

constexpr Layout kLayoutA{kGuardElements - 1, 1, true};
constexpr Layout kLayoutB{kGuardElements, 2, false};

// guard: seen from its outer end.
bool HasGuardProportions(const Elements& guard) {
  const int narrowGroup = guard.Span(0, 5);
  const int wideSpace = guard.Width(6);
  return narrowGroup > 0 && narrowGroup <= wideSpace && 3 * narrowGroup >= 2 * wideSpace;
}

// Locates and samples the cells one after the other, from the guard towards the start of the line.
class CellWalk {
 public:
  explicit CellWalk(const Elements& guard)
      : layout_(guard.Width(2) < guard.Width(0) ? kLayoutA : kLayoutB),
        cells_(guard.From(layout_.firstBoundary)),
        firstEstimate_(layout_.highestBitFirst ? 5 * guard.Span(1, 6) / 6 : 2 * guard.Span(0, kGuardElements) / 3) {}

  // Each cell is expected to be as wide as the one before, or, given the edge where the cells end, to take its share
  // of what remains. Returns the edge where they did end.
  int Read(Codewords& codewords, std::optional<int> endEdge) const {
    int estimate = firstEstimate_;
    int boundary = 0;
    int edge = 0;
    for (int cellsLeft = kCells; cellsLeft > 0; --cellsLeft) {
      if (endEdge) estimate = (Position(*endEdge) - boundary) / cellsLeft;
      const int next = NearestBoundary(edge, boundary + estimate, estimate);
      const int width = Position(next) - boundary;
      const bool fits = width > 0 && 10 * std::abs(width - estimate) <= estimate;
      codewords[cellsLeft - 1] = fits ? 255 - Sample(edge, boundary, width) : kErasure;
      if (fits) estimate = width;
      boundary += estimate;
      edge = next;
    }
    return edge;
  }

  // The far guard, seen from its outer end, if the cells end at this edge. In layout B it shares their last bar.
  Elements FarGuard(int endEdge) const {
    return cells_.BackFrom(endEdge + 2 * kGuardElements - 1 - layout_.firstBoundary);
  }

  int Position(int edge) const { return cells_.Span(0, edge); }
  int FirstBoundary() const { return layout_.firstBoundary; }

 private:
  // Cells begin at every second edge. Specks are passed over.
  int NearestBoundary(int from, int expected, int estimate) const {
    const auto distance = [&](int edge) { return std::abs(Position(edge) - expected); };
    int edge = from;
    while (edge + 2 <= cells_.Count() && distance(edge + 2) < distance(edge)) edge += 2;
    while (edge + 2 <= cells_.Count() && cells_.Span(edge, 2) < estimate / 8) edge += 2;
    return edge;
  }

  // Modules 1 to 8 carry the byte. Several edges between two samples count as ink.
  int Sample(int element, int boundary, int width) const {
    while (element > 0 && Position(element) > boundary) --element;
    unsigned bits = 0;
    for (int module = 0; module <= 8; ++module) {
      const int point = boundary + (3 * module + layout_.samplePhase) * width / 30;
      const int before = element;
      while (element < cells_.Count() && Position(element + 1) <= point) ++element;
      if (module > 0) bits = bits << 1 | (cells_.IsBar(element) || element - before > 1);
    }
    return static_cast<int>(layout_.highestBitFirst ? bits : ReversedBits(bits, 8));
  }

  Layout layout_;
  Elements cells_;
  int firstEstimate_;
};

std::optional<Symbol> Decode(Codewords& codewords, Extent extent) {
  std::array<int, RsWorkSize(kCheckBytes)> work;
  constexpr RsLimits kLimits{.erasures = 4, .reserveWithManyErasures = 3};
  if (!CorrectRsBlock(kGf256, codewords, {kDataBytes, kCheckBytes}, {}, kLimits, work).decoded) return std::nullopt;

  Symbol symbol{.letter = FldCodeLetter::HexCode, .extent = extent, .moduleCount = kModules, .requiredReads = 1};
  for (const int byte : std::span(codewords).first(kDataBytes)) {
    for (const int nibble : {byte >> 4, byte & 15}) symbol.text.Push("0123456789ABCDEF"[nibble]);
  }
  return symbol;
}

std::optional<Symbol> ReadFrom(const Elements& guard) {
  const CellWalk walk(guard);
  Codewords codewords;
  const Elements farGuard = walk.FarGuard(walk.Read(codewords, std::nullopt));
  if (HasGuardProportions(farGuard)) {
    if (auto symbol = Decode(codewords, {farGuard.LineEdge(0), guard.LineEdge(0)})) return symbol;
  }

  // The cells lost their step. Find the far guard first, and share out the distance.
  constexpr int kFewestElements = 32;
  const int shortest = 8 * guard.Span(0, kGuardElements);
  for (int endEdge = kFewestElements - kGuardElements; endEdge + walk.FirstBoundary() < guard.Count(); endEdge += 2) {
    const Elements candidate = walk.FarGuard(endEdge);
    if (guard.Span(0, walk.FirstBoundary() + endEdge) <= shortest || !HasGuardProportions(candidate)) continue;
    walk.Read(codewords, endEdge);
    return Decode(codewords, {guard.LineEdge(0), candidate.LineEdge(0)});
  }
  return std::nullopt;
}

}  // namespace

std::optional<Symbol> FindHexCode(const Elements& line) {
  constexpr int kFirstGuardEnd = 45;
  for (int edge = kFirstGuardEnd; edge <= line.Count(); edge += 2) {
    const Elements guard = line.BackFrom(edge);
    if (10 * guard.Span(0, kGuardElements) >= guard.LengthAhead() || !HasGuardProportions(guard)) continue;
    if (auto symbol = ReadFrom(guard)) return symbol;
  }
  return std::nullopt;
}

}  // namespace kestro::fld
