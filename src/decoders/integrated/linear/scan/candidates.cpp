#include "decoders/integrated/linear/scan/candidates.h"

#include <cstdlib>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/session.h"

namespace kestro {
namespace {

// The one-track code with no start or stop pattern registers whole symbols, which may be long.
constexpr uint8_t kUnboundedLetter = 'X';
constexpr uint8_t kUnboundedModifier = '1';
constexpr int kSpanShift = 2;      // a pattern spans less than a quarter of the frame
constexpr int32_t kSamePlace = 2;  // positions

bool TooLong(const IntgDecodeContext& ctx, int32_t start, int32_t end) {
  const ImageDescriptor& image = IntgGetImageDescriptor();
  const bool acrossRows = image.checkRows && ctx.line.direction != IntgLineDirection::Horizontal;
  const int32_t limit = (acrossRows ? image.height : image.width) >> kSpanShift;
  return std::abs(start - end) >= limit;
}

bool FoundAlready(const IntgDecodeContext& ctx, const IntgLinearCandidate& find) {
  for (const IntgLinearCandidate& c : ctx.candidates) {
    if (c.letter == find.letter && c.modifier == find.modifier && std::abs(c.start - find.start) <= kSamePlace &&
        std::abs(c.end - find.end) <= kSamePlace) {
      return true;
    }
  }
  return false;
}

// The line's positions in the image: x on a row, y on a column, steps from the origin on a diagonal.
void SetSegment(IntgDecodeContext& ctx, int32_t start, int32_t end) {
  const Point o = ctx.line.origin;
  switch (ctx.line.direction) {
    case IntgLineDirection::Horizontal:
      ctx.segment = {{start, o.y}, {end, o.y}};
      break;
    case IntgLineDirection::Vertical:
      ctx.segment = {{o.x, start}, {o.x, end}};
      break;
    case IntgLineDirection::DiagonalDownRight:
      ctx.segment = {{o.x + start, o.y + start}, {o.x + end, o.y + end}};
      break;
    case IntgLineDirection::DiagonalDownLeft:
      ctx.segment = {{o.x - start, o.y + start}, {o.x - end, o.y + end}};
      break;
  }
}

}  // namespace

bool IntgRegisterLinearCandidate(IntgDecodeContext& ctx, int32_t start, int32_t end, uint8_t letter, uint8_t modifier) {
  ctx.aimLetter = letter;
  ctx.aimModifier = modifier;
  const bool unbounded = letter == kUnboundedLetter && modifier == kUnboundedModifier;
  if (!unbounded && TooLong(ctx, start, end)) return false;
  const IntgLinearCandidate find{.start = start, .end = end, .letter = letter, .modifier = modifier};
  if (FoundAlready(ctx, find)) return false;
  // A full list still lets the find be decoded; only its repeats go uncaught.
  ctx.candidates.Push(find);
  SetSegment(ctx, start, end);
  return true;
}

}  // namespace kestro
