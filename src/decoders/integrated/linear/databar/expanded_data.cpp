#include "decoders/integrated/linear/databar/expanded_data.h"

#include <array>

#include "decoders/integrated/linear/gs1/bit_field.h"
#include "decoders/integrated/linear/gs1/decompress.h"

namespace kestro {
namespace {

constexpr int32_t kMaxDataCharacters = 21;
constexpr uint32_t kCharacterLimit = 1u << kIntgExpandedCharacterBits;

// How the method bits of the first data character (below its linkage bit) select a method.
struct MethodRule {
  int32_t prefixBits;  // from bit 10 down
  uint32_t prefix;
  int32_t code;              // passed on to the decompression; -1 where the low prefix bits add to a base code
  int32_t keptBits;          // of the first data character, which lead the bit string
  int32_t symbolCharacters;  // the fixed length of the method, 0 where a length field gives it
  int32_t lengthFieldBit;    // the bit of the length field's first half, -1 without one
};

constexpr int32_t kMethodTopBit = 10;

// Tested in this order: "1", "00", "0100", "0101", "01100", "01101", "0111xxx".
constexpr std::array<MethodRule, 7> kMethodRules{{
    {1, 0b1, IntgExpandedMethod::kAnyItem, 8, 0, 9},
    {2, 0b00, IntgExpandedMethod::kGeneral, 7, 0, 8},
    {4, 0b0100, IntgExpandedMethod::kKilograms, 7, 6, -1},
    {4, 0b0101, IntgExpandedMethod::kPounds, 7, 6, -1},
    {5, 0b01100, IntgExpandedMethod::kPrice, 4, 0, 5},
    {5, 0b01101, IntgExpandedMethod::kPriceWithCurrency, 4, 0, 5},
    {4, 0b0111, -1, 4, 8, -1},
}};

uint32_t BitsOf(int32_t value, int32_t top, int32_t count) {
  return static_cast<uint32_t>(value) >> (top - count + 1) & ((1u << count) - 1);
}

// The length field of the methods with a general-purpose part: the parity of the symbol characters and whether there
// are more than 14 of them.
bool LengthFieldFits(int32_t first, int32_t fieldBit, int32_t symbolCharacters) {
  constexpr int32_t kLongSymbol = 14;
  const bool odd = BitsOf(first, fieldBit, 1) != 0;
  const bool long_ = BitsOf(first, fieldBit - 1, 1) != 0;
  return odd == (symbolCharacters % 2 == 1) && long_ == (symbolCharacters > kLongSymbol);
}

}  // namespace

bool IntgDataBarExpandedDataBits(std::span<const int32_t> dataCharacters, TextWriter& out) {
  constexpr int32_t kWeightAndDateLowBits = 3;
  const auto count = static_cast<int32_t>(dataCharacters.size());
  if (count < 1 || count > kMaxDataCharacters) return false;
  for (const int32_t value : dataCharacters) {
    if (value < 0 || static_cast<uint32_t>(value) >= kCharacterLimit) return false;
  }
  const int32_t first = dataCharacters[0];
  const int32_t symbolCharacters = count + 1;

  for (const MethodRule& rule : kMethodRules) {
    if (BitsOf(first, kMethodTopBit, rule.prefixBits) != rule.prefix) continue;
    if (rule.symbolCharacters != 0 && rule.symbolCharacters != symbolCharacters) return false;
    if (rule.lengthFieldBit >= 0 && !LengthFieldFits(first, rule.lengthFieldBit, symbolCharacters)) return false;
    int32_t code = rule.code;
    if (code < 0) {
      code = IntgExpandedMethod::kFirstWeightAndDate +
             static_cast<int32_t>(BitsOf(first, kMethodTopBit - rule.prefixBits, kWeightAndDateLowBits));
    }

    std::array<uint16_t, kIntgBitFieldCapacity / 16> words{};
    IntgPutBitField(words, 0, rule.keptBits, static_cast<uint32_t>(first));
    int32_t size = rule.keptBits;
    for (const int32_t value : dataCharacters.subspan(1)) {
      IntgPutBitField(words, static_cast<uint32_t>(size), kIntgExpandedCharacterBits, static_cast<uint32_t>(value));
      size += kIntgExpandedCharacterBits;
    }
    return IntgDecodeGs1Bits(words, size, code, out);
  }
  return false;
}

}  // namespace kestro
