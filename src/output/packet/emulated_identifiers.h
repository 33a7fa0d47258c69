// Code identifiers in the styles of other scanners, for hosts that were written for those.
#pragma once

#include "base/bytes.h"
#include "output/packet/edited_result.h"
#include "settings/profile.h"

namespace kestro::output {

Bytes SanyoIdentifier(const SettingsProfile& profile, const EditedResult& result);
Bytes LowerCaseIdentifier(const SettingsProfile& profile, const EditedResult& result);
Bytes PunctuationIdentifier(const SettingsProfile& profile, const EditedResult& result);
Bytes UpperCaseIdentifier(const SettingsProfile& profile, const EditedResult& result);
Bytes NumberedIdentifier(const SettingsProfile& profile, const EditedResult& result);

// In these two a symbology without a letter of its own gets "M" and its length.
Bytes CountedIdentifier(const SettingsProfile& profile, const EditedResult& result);
Bytes CountedIdentifierVariant(const SettingsProfile& profile, const EditedResult& result);

// Empty for other symbologies.
Bytes UpcEanHeaderLetters(const SettingsProfile& profile, const EditedResult& result);
Bytes UpcEanTrailerLetters(const SettingsProfile& profile, const EditedResult& result);

}  // namespace kestro::output
