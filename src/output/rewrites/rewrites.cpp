/*
 * Runs the rewrites that the profile turns on over the results of a frame, in place and in a fixed
 * order, so each works on what the one before it left. ForEachDataResult applies one rewrite to
 * every result that is not a control result, until a rewrite ends its pass. The ISBT step may
 * reduce the results to one, and the later steps then see only that one. The other public
 * functions each work on a single result.
 */
#include "output/rewrites/rewrites.h"

#include "decoders/symbology/linear/full_ascii.h"
#include "output/rewrites/bank_form.h"
#include "output/rewrites/gs1_layouts.h"
#include "output/rewrites/identity_documents.h"
#include "output/rewrites/isbt.h"
#include "output/text_edits.h"
#include "settings/fields/keyboard.h"
#include "settings/fields/linear.h"
#include "settings/fields/output_format.h"

namespace kestro {
namespace {

using namespace output;
using enum SymbologyCode;

constexpr uint8_t kCode128Letter = 'j';
constexpr uint8_t kGs1128Letter = 'I';
constexpr uint8_t kFnc1 = 0x81;

// Some rewrites give up the rest of the frame when they meet a form that they cannot read.
enum class Pass { GoesOn, Ends };

std::string_view TextOf(const DecodeResult& result) { return AsText(result.data); }

// No text, or one that does not fit, leaves the result as it was.
void Replace(DecodeResult& result, const std::optional<Bytes>& text) {
  if (text) result.data.Assign(*text);
}

// Unlike Replace, shortens a text that is too long instead of leaving the result unchanged. It
// serves rewrites that can make the data grow.
void ReplaceCutToFit(DecodeResult& result, ByteView text) {
  result.data.Assign(text.first(std::min(text.size(), kMaxResultData)));
}

Pass ReplaceOrEndPass(DecodeResult& result, const std::optional<Bytes>& text) {
  Replace(result, text);
  // Only a missing text ends the pass; one that exists but does not fit lets it go on.
  return text ? Pass::GoesOn : Pass::Ends;
}

Pass RewriteBankForm(DecodeResult& result) {
  if (!result.Is(Interleaved25) || result.data.size() != kBankBarcodeDigits) return Pass::GoesOn;
  return ReplaceOrEndPass(result, TypeableLine(TextOf(result)));
}

void DropLeadingFnc1(DecodeResult& result) {
  const bool isGs1128 = result.Is(Code128) && result.symbologyLetter == kGs1128Letter;
  if (isGs1128 && !result.data.empty() && result.data.front() == kFnc1) result.data.Erase(0);
}

bool MayHoldElementStrings(const DecodeResult& result) {
  const bool hasCode128Letter = result.symbologyLetter == kGs1128Letter || result.symbologyLetter == kCode128Letter;
  return result.Is(DataMatrix) || (result.Is(Code128) && hasCode128Letter);
}

bool HoldsEnvelope(const DecodeResult& result) { return result.Is(DataMatrix) && IsEnvelope(TextOf(result)); }

void LayOutElements(DecodeResult& result) {
  const std::string_view text = TextOf(result);
  if (HoldsEnvelope(result)) {
    // The text is a view into the result's own data, so the replacement is built in full before
    // Replace writes to it.
    Replace(result, PharmacyRecordOf(text).value_or(WithVisibleSeparators(text)));
  } else if (MayHoldElementStrings(result)) {
    Replace(result, GS1Parenthesise(text));
  }
}

Pass LayOutElementsCompactly(DecodeResult& result) {
  // Stricter than MayHoldElementStrings: a Code 128 result needs the GS1 modifier here, whatever
  // its symbology letter.
  if (!result.Is(DataMatrix) && !(result.Is(Code128) && result.Has(modifier::kGs1))) return Pass::GoesOn;
  const std::string_view text = TextOf(result);
  // Results earlier in the frame keep their new layout; this one and those behind it stay as they
  // are.
  if (text.starts_with("30")) return Pass::Ends;  // a count, with no item that it is the count of
  Replace(result, HoldsEnvelope(result) ? WithVisibleSeparators(text) : GS1ParenthesiseCompact(text));
  return Pass::GoesOn;
}

void ExtractUdiFields(const SettingsProfile& profile, DecodeResult& result) {
  // Reads the result afresh on each call. Once a rewrite has replaced the data, a later one
  // applies only if the new data still starts with the GTIN identifier.
  const auto applies = [&](Field setting) {
    return profile[setting] && MayHoldElementStrings(result) && TextOf(result).starts_with(kGtinAi);
  };
  if (applies(kUdiDeviceIdentifier) || applies(kUdiDeviceIdentifierVariant)) {
    Replace(result, UdiSerial(TextOf(result), profile[kUdiDeviceIdentifierVariant] ? "UID:" : ""));
  }
  if (applies(kUdiLabelledFields)) Replace(result, UdiLabelledFields(TextOf(result)));
  // Keeps "01" and its 14 digits; the minimum prevents shorter data from being lengthened.
  if (applies(kGs1GtinOnly)) result.data.Resize(std::min(result.data.size(), kGtinElementLength));
}

void RewriteIdentityRecord(DecodeResult& result) {
  if (result.Is(Pdf417)) Replace(result, IdentityRecordFields(TextOf(result)));
}

Pass RewriteIdentityZone(DecodeResult& result) {
  if (!result.Is(Ocr) || !IsIdentityZone(TextOf(result))) return Pass::GoesOn;
  // Text that looked like a zone but yields no fields ends the pass for the rest of the frame.
  return ReplaceOrEndPass(result, IdentityZoneFields(TextOf(result)));
}

void BreakFmpLines(DecodeResult& result) {
  constexpr std::string_view kMark = "FMP";
  const std::string_view text = TextOf(result);
  if (!result.Is(QrCode) || !text.starts_with(kMark)) return;
  Bytes lines;
  for (size_t at = 0; at < text.size(); ++at) {
    const std::string_view rest = text.substr(at);
    // A mark at the very start or the very end of the data gets no line break. A line feed already
    // there is replaced, so "FMPa\nFMPb" becomes "FMPa\r\nFMPb". With at above 0 a character has
    // been added, so back() is valid.
    if (at > 0 && rest.size() > kMark.size() && rest.starts_with(kMark)) {
      if (lines.back() == '\n') lines.pop_back();
      Append(lines, "\r\n");
    }
    lines.push_back(text[at]);
  }
  ReplaceCutToFit(result, lines);
}

void SpellControlBytes(DecodeResult& result) {
  constexpr uint8_t kSyn = 0x16;
  Bytes spelled;
  for (const uint8_t byte : result.data) {
    if (IsControlByte(byte) || byte == ascii::kDel) {
      // DEL and SYN get their names here; the other control bytes get theirs from ControlName.
      Append(spelled, Join({"[", byte == ascii::kDel ? "DEL" : byte == kSyn ? "SYNC" : ControlName(byte), "]"}));
    } else {
      spelled.push_back(byte);
    }
  }
  ReplaceCutToFit(result, spelled);
}

void SpellDataMatrixGs(DecodeResult& result) {
  if (result.Is(DataMatrix)) ReplaceCutToFit(result, ReplaceAll(result.data, "\x1D", "#29F"));
}

template <typename Rewrite>
void ForEachDataResult(const RewriteContext& context, std::span<DecodeResult> results, Rewrite rewrite) {
  for (DecodeResult& result : results) {
    if (context.isControlResult(result)) continue;
    // A rewrite that returns nothing cannot stop the pass. The choice is made at compile time, as
    // a void result could not be compared with Pass::Ends.
    if constexpr (std::is_void_v<decltype(rewrite(result))>) {
      rewrite(result);
    } else if (rewrite(result) == Pass::Ends) {
      // Ends this rewrite only; the next one starts again from the first result.
      return;
    }
  }
}

}  // namespace

std::optional<uint8_t> FramedCharacter(ByteView data) {
  if (data.size() != 3 && data.size() != 4) return std::nullopt;
  if (data.front() != ascii::kStx || data.back() != ascii::kEtx) return std::nullopt;
  // The character before ETX counts, so in a frame of four bytes the one after STX is ignored.
  return data[data.size() - 2];
}

void UnwrapFramedCharacter(DecodeResult& result) {
  // The character is a copy, so Assign does not read from the data that it overwrites.
  if (const auto character = FramedCharacter(result.data)) result.data.Assign({&*character, 1});
}

void ApplySymbologyOptions(const SettingsProfile& profile, DecodeResult& result) {
  if (profile[kDataMatrixHyphenToTab] && result.Is(DataMatrix)) std::ranges::replace(result.data, '-', '\t');
  if (profile[kInterleaved25AsEan13] && result.Is(Interleaved25)) {
    // Only the labels change, not the digits. RewriteBankForm passes over such a result, since it
    // is no longer Interleaved 2 of 5.
    result.symbologyCode = UpcEan;
    result.modifiers = modifier::kEan13;
  }
}

std::span<DecodeResult> RewriteResults(const RewriteContext& context, std::span<DecodeResult> results) {
  const SettingsProfile& profile = context.profile;
  // Captures the span by reference, so the steps after IsbtProcess use the span that it returned.
  const auto apply = [&](auto rewrite) { ForEachDataResult(context, results, rewrite); };

  if (profile[kBankTypeableLine]) apply(RewriteBankForm);
  if (profile[kIsbtEnabled]) results = IsbtProcess(profile, results);
  // Must come before the layouts, which find no identifier in data that starts with the FNC1 byte.
  apply(DropLeadingFnc1);
  if (profile[kGs1Parenthesised]) apply(LayOutElements);
  if (profile[kGs1ParenthesisedVariant]) apply(LayOutElementsCompactly);
  apply([&profile](DecodeResult& result) { ExtractUdiFields(profile, result); });
  if (!profile[kIdentityDocumentsUnchanged]) {
    apply(RewriteIdentityRecord);
    apply(RewriteIdentityZone);
  }
  if (profile[kQrFmpFormat]) apply(BreakFmpLines);
  if (context.hostIsKeyboard && profile[kKeyboardSpellControlBytes]) apply(SpellControlBytes);
  // If control bytes have just been spelled out, no GS is left here to replace.
  if (context.hostIsKeyboard && profile[kKeyboardSpellDataMatrixGs]) apply(SpellDataMatrixGs);
  return results;
}

void ApplyCode39FullAscii(const SettingsProfile& profile, DecodeResult& result) {
  if (!result.Is(Code39) || !profile[kCode39FullAscii] || !profile[kCode39FullAsciiInOutput]) return;
  // The collapsed data is never longer than before, and the returned size cuts off what is left
  // over behind it.
  result.data.Resize(full_ascii::CollapsePairs(result.data));
}

}  // namespace kestro
