/*
 * Decodes a span as Code 93 in three steps that share the codeword store. The start and stop
 * characters give the direction and the form, and the values between them go into the store. These
 * are then verified by their check characters or, in the error-correcting form, corrected, and the
 * remaining data is decoded into the result. The data is a view of the values, so the store must
 * not change until the message is written.
 */
#include "decoders/corvexa/linear/code93/code93.h"

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/linear/checks.h"
#include "decoders/symbology/linear/code93.h"
#include "decoders/symbology/linear/elements.h"

namespace kestro {
namespace {

using code93::Form;
using code93::kCharacterElements;
using Values = std::span<const int>;

constexpr EdgeDistanceTable kCharacters(code93::kPatterns);

int CvxCode93Char(const Elements& character) { return kCharacters.ValueOf(character); }

// Puts the values between start and stop into the codeword store, and notes the direction.
std::optional<Form> ReadValues(CorvexaContext& ctx) {
  const CvxSpan span = ctx.linear.span;
  const int characters = span.Elements() / kCharacterElements;
  if (characters < 3) return std::nullopt;
  const Elements line(ctx.line.edges.positions);
  const int first = CvxCode93Char(line.From(span.start));
  // The character at the far end is read backwards. If the symbol lies reversed, that reading is
  // its start character, so the two are first tried in swapped order.
  const int last = CvxCode93Char(line.BackFrom(span.end));
  const bool reversed = code93::FormOf(last, first).has_value();
  const auto form = reversed ? code93::FormOf(last, first) : code93::FormOf(first, last);
  // The closing bar is one element beyond the last character. In a reversed symbol it comes first
  // along the line, so the characters begin one entry later.
  if (!form || !CvxCharWidthsAgree(ctx, span.start + reversed, kCharacterElements, characters)) return std::nullopt;

  const Elements symbol = reversed ? line.BackFrom(span.end) : line.From(span.start);
  ctx.codewords.values.Clear();
  for (int index = 1; index < characters - 1; ++index) {
    const int value = CvxCode93Char(symbol.From(index * kCharacterElements));
    if (value == kNoValue || !ctx.codewords.values.Push(value)) return std::nullopt;
  }
  ctx.linear.reversed = reversed;
  return form;
}

std::optional<Values> CheckedData(Values values, Form form) {
  if (!code93::EndsWithChecks(values, form)) return std::nullopt;
  const Values data = values.first(values.size() - 2);
  if (form == Form::Standard && !code93::ShiftsPrecedeLetters(data)) return std::nullopt;
  return data;
}

// Too slow for the aim-point probe.
std::optional<Values> CorrectedData(CorvexaContext& ctx, std::span<int> values) {
  // Arranging, correcting and taking out the data work on the same values in turn, so their order
  // matters.
  if (ctx.perImage.fastRead || !code93::ArrangeAsBlock(values)) return std::nullopt;
  const CvxRsBlock block{static_cast<int>(values.size()) - code93::kCorrectionValues, code93::kCorrectionValues};
  if (!CvxRsDecodePrime(ctx, kGf53, values, block)) return std::nullopt;
  return code93::DataOfBlock(values);
}

bool CvxCode93Data(CorvexaContext& ctx, Values data, Form form) {
  constexpr int kSpace = 38;
  MxResult& result = ctx.result;
  const bool leadingSpace = ctx.menu.On(MenuTag::Code93Append) && !data.empty() && data[0] == kSpace;
  result.Reset();
  // The flag serves as a count: true skips one value, which keeps the space out of the message and
  // its length.
  const auto fnc1 = code93::DecodeData(data.subspan(leadingSpace), result.message);
  if (!fnc1 || !ctx.menu.Allows(result.Length(), MenuTag::Code93Min, MenuTag::Code93Max)) return false;
  CvxLabelRead(result, CvxLetter::Code93, {'G', static_cast<uint8_t>('0' + *fnc1)}, result.Length() < 3 ? 5 : 1);
  if (leadingSpace || form == Form::ExtendedAppended) result.append = CvxAppend::Continued;
  return true;
}

}  // namespace

bool CvxDecodeCode93(CorvexaContext& ctx) {
  const auto form = ReadValues(ctx);
  if (!form) return false;
  auto& values = ctx.codewords.values;
  const auto data = *form == Form::ErrorCorrecting ? CorrectedData(ctx, values) : CheckedData(values, *form);
  const bool modulo53 = *form == Form::Extended || *form == Form::ExtendedAppended;
  ctx.linear.modules = 11 * values.Count() + (modulo53 ? 20 : 19);
  return data && CvxCode93Data(ctx, *data, *form);
}

}  // namespace kestro
