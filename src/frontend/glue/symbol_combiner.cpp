#include "frontend/glue/symbol_combiner.h"

#include <algorithm>
#include <utility>

#include "decoders/symbology/linear/code32.h"
#include "frontend/glue/symbol_length.h"
#include "frontend/glue/symbology_labels.h"
#include "frontend/glue/symbols_aligned.h"
#include "frontend/glue/upc_ean_rules.h"
#include "settings/fields/linear.h"
#include "settings/fields/postal_ocr.h"
#include "settings/fields/symbol_rules.h"

namespace kestro {
namespace {

constexpr int kCodabarModulo7 = 2;
constexpr size_t kShortestCodabarHalf = 5;  // characters, with start and stop
constexpr size_t kLongestCodabarHalf = 9;

// The characters between the start and the check character, read as a decimal number, modulo 7.
bool PassesModulo7(ByteView symbol) {
  if (symbol.size() < 4) return false;
  const auto weight = [](uint8_t c) { return c & (c <= '/' || c == ':' ? 0x07 : 0x0F); };
  int value = symbol[1] & 0x0F;
  for (const uint8_t character : symbol.subspan(2, symbol.size() - 4)) value = (value * 10 + weight(character)) % 7;
  return value == (symbol[symbol.size() - 2] & 0x0F);
}

bool IsGs1128(const SdResult& symbol) {
  const uint8_t character = symbol.VariantCharacter();
  return (character == '1' || character == '3') && (symbol.variant & (kVariantFnc2 | kVariantFnc3)) == 0;
}

// How the record of a symbol says what its second part is.
uint32_t AddOnFlag(size_t addOnDigits) { return addOnDigits == 2 ? modifier::kAddOn2 : modifier::kAddOn5; }

uint32_t PairFlag(SdSymbology first) {
  return first == SdSymbology::UpcEan ? modifier::kLinkedPart : modifier::kCodabarPair;
}

// A blank before the add-on goes with the add-on, so that the main digits end in their check digit.
size_t MainDigits(std::string_view text, size_t addOnDigits) {
  return std::min(text.find(' '), text.size() - std::min(addOnDigits, text.size()));
}

}  // namespace

void SymbolCombiner::CombineCurrent(SdResult& symbol) {
  switch (symbol.symbology) {
    case SdSymbology::Codabar:
      return CombineCodabar(symbol);
    case SdSymbology::UpcEan:
      return CombineUpcEan(symbol);
    case SdSymbology::Code128:
      return CombineCode128(symbol);
    case SdSymbology::Code39:
      return CombineCode39(symbol);
    case SdSymbology::Ocr:
      return CombineOcr(symbol);
    default:
      return PassCurrent(symbol);
  }
}

void SymbolCombiner::CombineFlushPending() {
  const Holding holding = std::exchange(holding_, Holding::Nothing);
  if ((holding == Holding::CodabarHalf && profile_[kCodabarLoneHalf] != 0) ||
      (holding == Holding::UpcAwaitingExtension && !SupplementRequired(profile_))) {
    StoreCombined(held_, held_.data);
  }
}

void SymbolCombiner::CombineCodabar(SdResult& symbol) {
  if (holding_ != Holding::CodabarHalf) CombineFlushPending();
  if (profile_[kCodabarCheckKind] == kCodabarModulo7) {
    if (!PassesModulo7(symbol.data)) return;
    if (profile_[kCodabarStripCheck] != 0) symbol.data.Erase(symbol.data.size() - 2);
  }

  const size_t length = symbol.data.size();
  const bool isHalf = profile_[kCodabarCombine] != 0 && length >= kShortestCodabarHalf && length <= kLongestCodabarHalf;
  const bool halfHeld = std::exchange(holding_, Holding::Nothing) == Holding::CodabarHalf;
  if (!isHalf) return StoreCombined(symbol, symbol.data);
  if (!halfHeld) return Hold(symbol, Holding::CodabarHalf);
  if (!StorePair(held_, symbol)) StorePair(symbol, held_);
}

void SymbolCombiner::CombineUpcEan(SdResult& symbol) {
  const bool extensionHeld = holding_ == Holding::Extension;
  CombineFlushPending();

  const auto variant = UpcEanVariant::FromCharacter(symbol.VariantCharacter());
  const ByteView digits = symbol.data;
  const size_t mainDigits = MainDigits(symbol.Text(), variant ? variant->addOnDigits : 0);
  switch (const UpcEanVerdict verdict = JudgeUpcEan(profile_, variant, symbol.Text())) {
    case UpcEanVerdict::Drop:
      return;
    case UpcEanVerdict::SendWithAddOn:
      return StoreCombined(symbol, digits.first(mainDigits), digits.subspan(mainDigits), {},
                           AddOnFlag(variant->addOnDigits));
    case UpcEanVerdict::SendAlone:
      if (!variant || variant->addOnDigits == 0) return StoreCombined(symbol, digits);
      symbol.variant = UpcEanVariant{variant->type}.Character();
      return StoreCombined(symbol, digits.first(mainDigits));
    case UpcEanVerdict::AwaitExtension:
    case UpcEanVerdict::NeedExtension:
      if (extensionHeld) {
        StorePair(symbol, held_);
      } else {
        Hold(symbol,
             verdict == UpcEanVerdict::NeedExtension ? Holding::CouponNeedingExtension : Holding::UpcAwaitingExtension);
      }
  }
}

void SymbolCombiner::CombineCode128(SdResult& symbol) {
  if (!IsGs1128(symbol)) {
    if (profile_[kCode128StripHighBit] != 0) {
      for (uint8_t& byte : symbol.data) byte &= 0x7F;
    }
    return PassCurrent(symbol);
  }

  const bool canExtend = symbol.data.size() <= kMaxPartData;
  if (canExtend && (holding_ == Holding::UpcAwaitingExtension || holding_ == Holding::CouponNeedingExtension)) {
    Reset();
    StorePair(held_, symbol);
  } else if (canExtend && CouponExtensionsExpected(profile_) && IsCouponCode(symbol.Text())) {
    CombineFlushPending();
    Hold(symbol, Holding::Extension);
  } else if (!symbol.data.empty()) {
    PassCurrent(symbol);
  }
}

void SymbolCombiner::CombineCode39(SdResult& symbol) {
  CombineFlushPending();
  if (profile_[kCode32Enabled] != 0 && symbol.data.size() == code32::kCharacters) {
    if (const auto digits = code32::ToDigits(symbol.data)) return StoreCombined(symbol, *digits);
    if (profile_[kCode32PassesCode39] == 0) return;
  }
  StoreCombined(symbol, symbol.data);
}

void SymbolCombiner::CombineOcr(SdResult& symbol) {
  CombineFlushPending();
  if (profile_[kOcrZoneVotingOff] != 0 || !ZoneLineOf(OcrKind{symbol.subKind})) {
    zones_.MultiCodeReset();
    return StoreCombined(symbol, symbol.data);
  }
  if (const auto zone = zones_.MultiCodeAddLine(OcrKind{symbol.subKind}, symbol.data, symbol.corners)) {
    symbol.subKind = static_cast<int>(zone->kind);
    symbol.corners = zone->corners;
    StoreCombined(symbol, AsBytes(zone->text));
  }
}

void SymbolCombiner::Hold(const SdResult& symbol, Holding as) {
  held_ = symbol;
  holding_ = as;
}

void SymbolCombiner::PassCurrent(const SdResult& symbol) {
  CombineFlushPending();
  StoreCombined(symbol, symbol.data);
}

bool SymbolCombiner::StorePair(const SdResult& first, const SdResult& second) {
  if (second.data.empty() || !SymbolsAligned(first.corners, second.corners)) return false;
  StoreCombined(first, first.data, second.data, second.corners, PairFlag(first.symbology));
  return true;
}

void SymbolCombiner::StoreCombined(const SdSymbolInfo& symbol, ByteView data, ByteView part, const Quad& partCorners,
                                   uint32_t partFlag) {
  if (results_.Full()) return;
  ByteView overflow;
  if (data.size() > kMaxResultData) {
    const bool splits = symbol.symbology == SdSymbology::QrCode;
    if (splits) overflow = data.subspan(kMaxResultData);
    data = data.first(splits ? kMaxResultData : 0);
  }

  DecodeResult& record = results_.Next();
  LabelRecord(record, symbol);
  record.modifiers |= partFlag;
  if (!CheckSymbolLength(profile_, record.symbologyCode, record.modifiers, data.size(), part.size())) return;
  record.data.Assign(data);
  record.extraData.Assign(overflow);
  record.partData.Assign(part);
  record.partCorners = partCorners;
  results_.Keep();
}

}  // namespace kestro
