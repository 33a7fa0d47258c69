#include "decoders/corvexa/stacked/pdf417/composite_data.h"

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/linear/gs1_field.h"
#include "decoders/symbology/gs1/field.h"

namespace kestro::cvx_pdf417 {
namespace {

// Encodation method 10: a production or expiry date, if any.
void DecodeDate(BitReader& bits, TextWriter& message) {
  constexpr uint32_t kNoDateFlag = 0b11;
  if (bits.Peek(2) == kNoDateFlag) return bits.Skip(2);
  const uint32_t date = bits.Read(16);
  message.Put(bits.ReadBit() ? "17" : "11");
  gs1::AppendDate(message, date);
}

// What follows the date is a lot number without its identifier, unless it begins with FNC1.
void MarkLotNumber(TextWriter& message, size_t at) {
  if (at >= message.Size()) return;
  if (message.Written()[at] == ascii::kGs) {
    message.Erase(at);
  } else {
    message.Insert(at, "10");
  }
}

// Encodation method 11: identifier 90, whose data begins with up to three digits and a letter.
gs1::FieldState DecodeAi90(BitReader& bits, TextWriter& message) {
  using enum gs1::FieldMode;
  constexpr std::string_view kCommonLetters = "BDHIJKLNPQRSTVWZ";
  constexpr uint32_t kLongForm = 31;
  gs1::FieldState state{Alphanumeric};
  if (bits.ReadBit()) state.mode = bits.ReadBit() ? LettersAndDigits : Numeric;
  if (bits.ReadBit()) state.pendingAi = bits.ReadBit() ? "8004" : "21";

  message.Put("90");
  const uint32_t shortNumber = bits.Read(5);
  const uint32_t number = shortNumber == kLongForm ? bits.Read(10) : shortNumber;
  if (number != 0) message.PutNumber(number);
  message.Put(static_cast<uint8_t>(shortNumber == kLongForm ? 'A' + bits.Read(5) : kCommonLetters[bits.Read(4)]));
  return state;
}

}  // namespace

void CvxPdf417DecodeCompositeData(CorvexaContext& ctx, BitReader bits) {
  MxResult& result = ctx.result;
  TextWriter& message = result.message;
  result.Reset();
  result.MarkRead(CvxLetter::DataBar, {'e', '0'}, CvxAppend::Composite2D);

  gs1::FieldState state;
  std::optional<size_t> lotNumber;
  if (bits.ReadBit()) {
    if (bits.ReadBit()) {
      state = DecodeAi90(bits, message);
    } else {
      DecodeDate(bits, message);
      lotNumber = message.Size();
    }
  }
  CvxDecodeGs1Field(result, bits, state, [&] {
    if (lotNumber) MarkLotNumber(message, *lotNumber);
  });
  // Both the filler of an odd digit and the padding of a field of letters read as FNC1.
  if (!message.Empty() && message.Written().back() == ascii::kGs) message.Truncate(message.Size() - 1);
}

}  // namespace kestro::cvx_pdf417
