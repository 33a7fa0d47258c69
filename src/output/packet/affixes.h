// What stands before and behind the data block.
#pragma once

#include "base/bytes.h"
#include "output/packet/edited_result.h"
#include "settings/profile.h"

namespace kestro::output {

Bytes HeaderItems(const SettingsProfile& profile, const EditedResult& result);

// Which of the later additions a trailer admits.
enum class TrailerEnd {
  Open,          // all
  NoBlockCheck,  // the CRC and the insertions
  Closed,        // none
};

TrailerEnd AppendTrailerItems(const SettingsProfile& profile, const EditedResult& result, Bytes& trailer);

}  // namespace kestro::output
