#include "frontend/decode_result.h"

#include <algorithm>

namespace kestro {
namespace {

Quad CornersOf(const Rect& r) { return {{{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}}}; }

// Whether the shadows of the two shapes across the line from a to b lie apart.
bool ApartAcross(Point a, Point b, const Quad& first, const Quad& second) {
  const auto shadow = [&](const Quad& quad) {
    const auto side = [&](Point point) { return Cross(b - a, point - a); };
    return std::minmax({side(quad[0]), side(quad[1]), side(quad[2]), side(quad[3])});
  };
  const auto [firstLow, firstHigh] = shadow(first);
  const auto [secondLow, secondHigh] = shadow(second);
  return firstHigh < secondLow || secondHigh < firstLow;
}

}  // namespace

void DecodeResult::Clear() {
  batchIndex = batchLast = 0;
  name = {};
  symbologyCode = SymbologyCode::None;
  modifiers = variant = 0;
  symbologyLetter = 0;
  symbologyClass = SymbologyClass::None;
  data.Clear();
  partData.Clear();
  extraData.Clear();
  structuredAppend.reset();
  corners = partCorners = {};
  isSettingCode = false;
  readTime = {};
  engine.reset();
}

DecodeResult TextMessage(MessageKind kind, ByteView text) {
  DecodeResult message{.modifiers = static_cast<uint32_t>(kind)};
  message.data.Assign(text.first(std::min(text.size(), kMaxResultData)));
  return message;
}

bool DecodeResultRepeats(const DecodeResult& result, const DecodeResult& other, ByteView lastReadData) {
  return result.data == other.data || std::ranges::equal(result.data, lastReadData);
}

// Two convex shapes meet unless one of their edges separates them.
bool ResultIntersectsAoi(const DecodeResult& result, const Rect& area) {
  const Quad& outline = result.corners;
  const Quad box = CornersOf(area);
  if (ApartAcross({0, 0}, {1, 0}, outline, box) || ApartAcross({0, 0}, {0, 1}, outline, box)) return false;
  for (size_t i = 0; i < outline.size(); ++i) {
    if (ApartAcross(outline[i], outline[(i + 1) % outline.size()], outline, box)) return false;
  }
  return true;
}

}  // namespace kestro
