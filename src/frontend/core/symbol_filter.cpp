#include "frontend/core/symbol_filter.h"

#include "frontend/core/code128_extension.h"
#include "frontend/setting_marks.h"

namespace kestro {
namespace {

// An engine writes FNC1 to FNC4 as 0x81 to 0x84 or as 0xF1 to 0xF4. One that is kept takes the first form.
enum class Function : uint8_t { None = 0, Fnc1 = 0x81, Fnc2, Fnc3, Fnc4 };

Function FunctionOf(uint8_t byte) {
  const int form = byte & 0xF0;
  const int number = byte & 0x0F;
  if ((form != 0x80 && form != 0xF0) || number < 1 || number > 4) return Function::None;
  return static_cast<Function>(0x80 | number);
}

}  // namespace

bool SymbolFilter::SetProperty(SdPropertyId id, int32_t value) {
  switch (id) {
    case SdPropertyId::Code128KeepFunctionChars:
      keepFunctionChars_ = value;
      return true;
    case SdPropertyId::Gs1128Enable:
      gs1Enable_ = value;
      return true;
    case SdPropertyId::MultiReadEnable:
      multiReadEnable_ = value;
      return true;
    case SdPropertyId::MultiReadCount:
      multiReadCount_ = value;
      return true;
    default:
      return false;
  }
}

std::optional<int32_t> SymbolFilter::GetProperty(SdPropertyId id) const {
  if (id == SdPropertyId::MultiReadEnable) return multiReadEnable_;
  if (id == SdPropertyId::MultiReadCount) return multiReadCount_;
  return std::nullopt;
}

bool SymbolFilter::Apply(SdResult& symbol) const {
  // These engines stop at their first symbol, which would keep the others from finding the whole set.
  const bool settingCodesOnly = multiReadEnable_ != 0 && multiReadCount_ > 1;
  if (settingCodesOnly && symbol.codeLetter != code_letter::kCode128) return false;
  if (symbol.codeLetter != code_letter::kCode128 && symbol.codeLetter != code_letter::kGs1128) return true;
  if (!ResolveFunctionCharacters(symbol)) return false;
  return !settingCodesOnly || symbol.readerProgramming || HasSettingCodePrefix(symbol.Text());
}

// The AIM modifiers are those of ISO/IEC 15417: 1 and 2 for the position of an FNC1, 4 for FNC2.
bool SymbolFilter::ResolveFunctionCharacters(SdResult& symbol) const {
  symbol.variant = symbol.aimModifier;
  size_t length = 0;
  Code128Extension extension;
  for (const uint8_t byte : symbol.data) {
    const Function function = FunctionOf(byte);
    if (function == Function::None) {
      symbol.data[length++] = extension.Apply(byte);
      continue;
    }
    if (function == Function::Fnc1 && length > 0) {
      if (length == 1 && symbol.aimModifier == '0') symbol.aimModifier = '2';
      symbol.data[length++] = ascii::kGs;
      continue;
    }
    if (function == Function::Fnc1) {
      if (gs1Enable_ == 0) return false;
      symbol.codeLetter = code_letter::kGs1128;
      symbol.aimModifier = '1';
      symbol.variant = (symbol.variant & kVariantFnc3) | '1';
    } else if (function == Function::Fnc2) {
      symbol.aimModifier = '4';
    } else if (function == Function::Fnc4) {
      if (keepFunctionChars_ == 0) extension.Fnc4();  // a kept FNC4 is the host's to apply
    } else {
      symbol.readerProgramming = true;
      symbol.variant = kVariantFnc3;
    }
    if (keepFunctionChars_ != 0) symbol.data[length++] = static_cast<uint8_t>(function);
  }
  symbol.data.Resize(length);
  return true;
}

}  // namespace kestro
