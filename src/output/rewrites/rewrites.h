// The rewrites that the settings ask for between decoding and queuing. All work in place.
#pragma once

#include <functional>
#include <optional>
#include <span>

#include "frontend/decode_result.h"
#include "settings/profile.h"

namespace kestro {

// The c of STX c ETX or STX x c ETX.
std::optional<uint8_t> FramedCharacter(ByteView data);
// Such data become that one character.
void UnwrapFramedCharacter(DecodeResult& result);

// "DMCOV" and "I5EAN", each if it is on.
void ApplySymbologyOptions(const SettingsProfile& profile, DecodeResult& result);

struct RewriteContext {
  const SettingsProfile& profile;
  bool hostIsKeyboard = false;
  // Setting barcodes and the like, which pass untouched.
  std::function<bool(const DecodeResult&)> isControlResult;
};

// In this order, each if it is on: bank forms, ISBT 128, the leading FNC1, GS1 layouts, identity documents, "QRFMT",
// "KBDNPE", "KBDDMR". Returns the results that remain, since an ISBT pair is joined into one.
std::span<DecodeResult> RewriteResults(const RewriteContext& context, std::span<DecodeResult> results);

// Decodes the character pairs of a Code 39 result, if the settings leave that to this stage.
void ApplyCode39FullAscii(const SettingsProfile& profile, DecodeResult& result);

}  // namespace kestro
