/*
 * Looks for an add-on in the elements after a symbol. FindAddOn first rules one out by the
 * settings, a wide gap or a missing guard, and then lets ReadDigits try five digits and two. Once
 * a guard is seen, digits that cannot be read block the symbol, even if no add-on is required.
 */
#include "decoders/fastlinear/symbols/upc_add_on.h"

#include "decoders/symbology/linear/upc_ean.h"

namespace kestro::fld {
namespace {

using upc::kDigitElements;
using upc::kDigitModules;

constexpr int kMaxGapModules = 20;
constexpr int kFirstDigit = 4;                   // after the gap and the start guard 1, 1, 2
constexpr int kDigitPitch = kDigitElements + 2;  // with the separator

// Two digits take 14 elements and five take 32, as no separator follows the last digit.
constexpr int ElementsOf(int digits) { return kFirstDigit + digits * kDigitPitch - 2; }

// The guard 1, 1, 2 is judged by the sums of neighbours, 2 and 3, which ink growth leaves
// unchanged.
bool BeginsWithGuard(const Elements& beyond, int digitWidth) {
  return beyond.PairModules(1, digitWidth, kDigitModules) == 2 && beyond.PairModules(2, digitWidth, kDigitModules) == 3;
}

std::optional<AddOn> ReadDigits(const Elements& beyond, int count, const UpcDigitReader& reader) {
  if (beyond.Count() <= ElementsOf(count)) return std::nullopt;
  for (int i = 0; i < count - 1; ++i) {
    const Elements digit = beyond.From(kFirstDigit + i * kDigitPitch);
    if (digit.PairModules(kDigitElements, digit.Span(0, kDigitElements), kDigitModules) != 2) return std::nullopt;
  }
  const auto run = reader.ReadRun(beyond.From(kFirstDigit), count, kDigitPitch);
  if (!run || run->parity != upc::AddOnParity(run->digits)) return std::nullopt;
  return AddOn{run->digits, ElementsOf(count)};
}

}  // namespace

std::optional<AddOn> FindAddOn(const Elements& beyond, int digitWidth, const UpcDigitReader& reader,
                               const AddOnProperties& properties, const Settings& settings) {
  const auto alone = settings.IsOn(properties.required) ? std::nullopt : std::optional(AddOn{});
  if (!settings.IsOn(properties.twoDigits) && !settings.IsOn(properties.fiveDigits)) return alone;
  // With modules of 3 pixels a digit is 21 wide, and a gap of more than 60 rules an add-on out.
  if (kDigitModules * beyond.Width(0) > kMaxGapModules * digitWidth) return alone;
  if (beyond.Count() <= kFirstDigit) return std::nullopt;  // the line ends too soon to tell
  if (!BeginsWithGuard(beyond, digitWidth)) return alone;

  // Five digits are tried first, because the beginning of a longer add-on could pass for a shorter
  // one.
  if (const auto five = ReadDigits(beyond, 5, reader)) return settings.IsOn(properties.fiveDigits) ? five : alone;
  if (const auto two = ReadDigits(beyond, 2, reader)) return settings.IsOn(properties.twoDigits) ? two : alone;
  return std::nullopt;
}

}  // namespace kestro::fld
