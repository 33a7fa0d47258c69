/*
 * Matches the edge distances of a segment against the character patterns, then verifies and
 * decodes the values. ReadCode93 filters by element count and setting and tries both directions.
 * ReadForwards takes the form from the two end characters, collects the values between them and
 * hands them to VerifiedData, where the form decides between error correction and two check
 * characters. The data that comes back is a view into the collected values, so these must outlive
 * it.
 */
#include "decoders/symbology/linear/code93.h"

#include "decoders/fastlinear/line/widths.h"
#include "decoders/fastlinear/symbols/readers.h"
#include "decoders/symbology/reed_solomon.h"

namespace kestro::fld {
namespace {

using enum FldProperty;
using code93::Form;
using code93::kCharacterElements;

constexpr EdgeDistanceTable kValues(code93::kPatterns);

// A start character among the values is an erasure.
std::optional<std::span<int>> CorrectedData(std::span<int> values) {
  constexpr int kChecks = code93::kCorrectionValues;
  std::array<int, RsWorkSize(kChecks)> work;
  const RsBlock block{.dataWords = static_cast<int>(values.size()) - kChecks, .checkWords = kChecks};
  constexpr RsLimits kLimits{.erasures = 3, .reserve = 2, .reserveWithManyErasures = 2};
  // The order matters: the values are first rearranged in place, and the correction then works on
  // that block.
  if (!code93::ArrangeAsBlock(values) || !CorrectRsBlock(kGf53, values, block, {}, kLimits, work).decoded) {
    return std::nullopt;
  }
  return code93::DataOfBlock(values);
}

std::optional<std::span<int>> VerifiedData(std::span<int> values, Form form) {
  if (form == Form::ErrorCorrecting) return CorrectedData(values);
  if (!code93::EndsWithChecks(values, form)) return std::nullopt;
  const std::span<int> data = values.first(values.size() - 2);
  if (form == Form::Standard && !code93::ShiftsPrecedeLetters(data)) return std::nullopt;
  return data;
}

std::optional<Symbol> ReadForwards(const Segment& segment, const Settings& settings) {
  const int characters = segment.count / kCharacterElements;
  // The last character is looked up from the far end, so its pattern starts with the termination
  // bar.
  const auto form = code93::FormOf(kValues.ValueOf(segment.elements), kValues.ValueOf(segment.Reversed().elements));
  if (!form || !CharacterWidthsAgree(segment.elements, characters, kCharacterElements)) return std::nullopt;

  Values values;
  // The two end characters are left out: 37 elements make six characters and four values. An
  // unknown pattern or a full list ends the attempt.
  for (int i = 1; i < characters - 1; ++i) {
    const int value = kValues.ValueOf(segment.elements.From(i * kCharacterElements));
    if (value == kNoValue || !values.Push(value)) return std::nullopt;
  }
  const auto data = VerifiedData(values, *form);
  if (!data) return std::nullopt;

  std::array<uint8_t, kMaxTextLength> buffer;
  TextWriter text(buffer);
  const auto modifierIncrease = code93::DecodeData(*data, text);
  if (!modifierIncrease || !settings.AllowsLength(text.Size(), Code93MinLength, Code93MaxLength)) return std::nullopt;

  const bool wideTerminationBar = *form == Form::Extended || *form == Form::ExtendedAppended;
  // A decoded text of fewer than three characters asks for five reads, a longer one for a single
  // read.
  Symbol symbol{.letter = FldCodeLetter::Code93,
                .aimCode = 'G',
                .aimModifier = static_cast<uint8_t>('0' + *modifierIncrease),
                .extent = ExtentOf(segment),
                .moduleCount = 11 * values.Count() + (wideTerminationBar ? 20 : 19),
                .requiredReads = text.Size() < 3 ? 5 : 1,
                .withheld = *form == Form::ExtendedAppended ? Withheld::Appended : Withheld::No};
  symbol.text.Assign(text.Written());
  return symbol;
}

}  // namespace

std::optional<Symbol> ReadCode93(const Segment& segment, const Settings& settings) {
  // Six elements for each character and one termination bar leave a remainder of one.
  if (segment.count % kCharacterElements != 1 || !settings.IsOn(Code93Enable)) return std::nullopt;
  return ReadEitherWay(segment, [&](const Segment& oriented) { return ReadForwards(oriented, settings); });
}

}  // namespace kestro::fld
