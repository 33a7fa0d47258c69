/*
 * Turns a span of edges into character values for symbols whose start and stop share one pattern.
 * The first five elements suggest the direction, both ends must then match in it, and only after
 * that are the characters between them looked up in the caller's table. Each character gets its
 * wide-narrow threshold from its own width.
 */
#include "decoders/corvexa/linear/five_elements.h"

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/linear/checks.h"
#include "decoders/corvexa/linear/two_widths.h"
#include "decoders/symbology/linear/pattern.h"

namespace kestro {
namespace {

constexpr int kCharacterElements = 5;
constexpr int kPitch = kCharacterElements + 1;

unsigned CvxFiveElementPattern(CvxElements character) {
  const int threshold = CvxFiveElementThreshold(character.Width(0, kCharacterElements));
  return CvxWidePattern(character, kCharacterElements, threshold, threshold);
}

}  // namespace

// Each character takes six elements with its gap, but the last has no gap: 35 elements give (35 +
// 1) / 6 - 2 = 4.
int CvxFiveElementCharacters(const CorvexaContext& ctx) { return (ctx.linear.span.Elements() + 1) / kPitch - 2; }

bool CvxReadFiveElementSymbol(CorvexaContext& ctx, unsigned startStop, std::span<const int16_t, 32> valueByPattern) {
  const CvxSpan span = ctx.linear.span;
  const int count = CvxFiveElementCharacters(ctx);
  if (count < 1) return false;
  // A mismatch here only suggests the reverse direction; the test of both ends below settles it.
  const bool reversed = CvxFiveElementPattern({ctx.line.edges, span.start}) != startStop;
  const CvxElements symbol(ctx.line.edges, span, reversed);
  const auto patternAt = [&](int character) { return CvxFiveElementPattern(symbol.From(character * kPitch)); };
  if (patternAt(0) != startStop || patternAt(count + 1) != startStop) return false;
  if (!CvxCharWidthsAgree(ctx, span.start, kCharacterElements, count + 2)) return false;

  ctx.codewords.values.Clear();
  for (int character = 1; character <= count; ++character) {
    const int value = valueByPattern[patternAt(character)];
    if (value == kNoValue || !ctx.codewords.values.Push(value)) return false;
  }
  ctx.linear.reversed = reversed;
  ctx.linear.modules = 15 * count / 2 - 1;
  return true;
}

}  // namespace kestro
