#include "frontend/glue/symbols_aligned.h"

#include <algorithm>
#include <cstdint>

namespace kestro {
namespace {

constexpr int kReach = 100;  // symbol lengths

struct Segment {
  Point from;
  Point to;

  Point Middle() const { return (from + to) / 2; }

  int SideOf(Point point) const {
    const int64_t side = Cross(to - from, point - from);
    return (side > 0) - (side < 0);
  }

  bool Straddles(const Segment& other) const { return other.SideOf(from) * other.SideOf(to) <= 0; }
};

bool Overlap(int a1, int a2, int b1, int b2) {
  return std::max(a1, a2) >= std::min(b1, b2) && std::max(b1, b2) >= std::min(a1, a2);
}

// The overlap decides for segments on one line.
bool Meet(const Segment& a, const Segment& b) {
  return a.Straddles(b) && b.Straddles(a) && Overlap(a.from.x, a.to.x, b.from.x, b.to.x) &&
         Overlap(a.from.y, a.to.y, b.from.y, b.to.y);
}

Segment StartSide(const Quad& symbol) { return {symbol[0], symbol[3]}; }
Segment EndSide(const Quad& symbol) { return {symbol[1], symbol[2]}; }

// From the middle of one side through the middle of the other, and far beyond.
Segment Axis(const Segment& from, const Segment& through) {
  return {from.Middle(), through.Middle() + (through.Middle() - from.Middle()) * kReach};
}

}  // namespace

bool SymbolsAligned(const Quad& first, const Quad& second) {
  return Meet(Axis(StartSide(first), EndSide(first)), StartSide(second)) ||
         Meet(Axis(EndSide(second), StartSide(second)), EndSide(first));
}

}  // namespace kestro
