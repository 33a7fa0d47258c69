/*
 * Reads the linkage flag and the method bits at the start of an Expanded message, then writes the
 * fields which that method packs in a fixed layout. DecodeExpandedHeader matches the method table
 * against the bits and calls the chosen MethodDecoder member, which reads on from the same reader.
 * The order of the reads is therefore the layout itself.
 */
#include "decoders/symbology/gs1/expanded_message.h"

namespace kestro::databar {
namespace {

using gs1::AppendDigits;

// Each method decodes what follows its own bits, and says whether the symbol's length fits it.
class MethodDecoder {
 public:
  // The count is taken from the bits still unread, so the decoder must be built before the linkage
  // flag is read. With 60 bits it is 5; one bit later it would be 4 and Kilograms would fail.
  MethodDecoder(BitReader& bits, TextWriter& text)
      : bits_(bits), text_(text), dataCharacters_(bits.Remaining() / kExpandedCharacterBits) {}

  bool Accept(uint32_t method, int length) {
    if (bits_.Peek(length) != method) return false;
    bits_.Skip(length);
    return true;
  }

  bool Uncompressed() { return dataCharacters_ > 2 && LengthFieldFits(); }

  bool AnyItem() {
    if (dataCharacters_ <= 3 || !LengthFieldFits()) return false;
    const int firstDigit = static_cast<int>(bits_.Read(4));
    gs1::AppendCompressedGtin(text_, firstDigit, bits_);
    return true;
  }

  bool Kilograms() {
    VariableMeasureItem();
    text_.Put("3103");
    AppendDigits(text_, bits_.Read(15), 6);
    return dataCharacters_ == 5;
  }

  bool Pounds() {
    constexpr uint32_t kThreeDecimals = 10000;
    VariableMeasureItem();
    const uint32_t weight = bits_.Read(15);
    // A weight of 12345 is written as 2345 under 3203.
    text_.Put(weight < kThreeDecimals ? "3202" : "3203");
    AppendDigits(text_, weight < kThreeDecimals ? weight : weight - kThreeDecimals, 6);
    return dataCharacters_ == 5;
  }

  bool Price() {
    const bool withCurrency = bits_.ReadBit();
    if (!LengthFieldFits()) return false;
    VariableMeasureItem();
    text_.Put(withCurrency ? "393" : "392");
    AppendDigits(text_, bits_.Read(2), 1);
    if (withCurrency) AppendDigits(text_, bits_.Read(10), 3);
    // The length is not fixed here, so running out of bits is what shows a symbol to be too short.
    return !bits_.Overrun();
  }

  bool WeightAndDate() {
    constexpr uint32_t kWeightLimit = 100000;
    const uint32_t dateAi = 11 + 2 * bits_.Read(2);
    const bool pounds = bits_.ReadBit();
    VariableMeasureItem();
    const uint32_t weight = bits_.Read(20);
    text_.Put(pounds ? "320" : "310");
    AppendDigits(text_, weight / kWeightLimit, 1);
    AppendDigits(text_, weight % kWeightLimit, 6);
    if (const uint32_t date = bits_.Read(16); date < gs1::kNoDate) {
      AppendDigits(text_, dateAi, 2);
      gs1::AppendDate(text_, date);
    }
    return dataCharacters_ == 7;
  }

 private:
  void VariableMeasureItem() { gs1::AppendCompressedGtin(text_, 9, bits_); }

  bool LengthFieldFits() {
    // The check character counts too: 14 data characters make 15, so both bits must be set.
    const int symbolCharacters = dataCharacters_ + 1;
    const bool odd = bits_.ReadBit();
    const bool overFourteen = bits_.ReadBit();
    return odd == (symbolCharacters % 2 == 1) && overFourteen == (symbolCharacters > 14);
  }

  BitReader& bits_;
  TextWriter& text_;
  int dataCharacters_;
};

struct Method {
  uint32_t bits;
  int length;
  bool (MethodDecoder::*decode)();
  bool generalPurpose;
};

// No entry is a prefix of another, so their order does not affect which one matches.
constexpr Method kMethods[] = {
    {0b1, 1, &MethodDecoder::AnyItem, true},       {0b00, 2, &MethodDecoder::Uncompressed, true},
    {0b0100, 4, &MethodDecoder::Kilograms, false}, {0b0101, 4, &MethodDecoder::Pounds, false},
    {0b0110, 4, &MethodDecoder::Price, true},      {0b0111, 4, &MethodDecoder::WeightAndDate, false},
};

}  // namespace

std::optional<ExpandedHeader> DecodeExpandedHeader(BitReader& bits, TextWriter& text) {
  MethodDecoder decoder(bits, text);
  const bool linked = bits.ReadBit();
  for (const Method& method : kMethods) {
    if (!decoder.Accept(method.bits, method.length)) continue;
    // Text may already have been written when the length proves wrong, so it means nothing without
    // a returned header.
    if (!(decoder.*method.decode)()) break;
    return ExpandedHeader{linked, method.generalPurpose};
  }
  return std::nullopt;
}

}  // namespace kestro::databar
