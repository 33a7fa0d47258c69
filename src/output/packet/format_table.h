// The four formats that fit into the profile: each selects results and rebuilds their data from pieces and literals.
#pragma once

#include "output/packet/edited_result.h"
#include "settings/profile.h"

namespace kestro::output {

// The first entry that selects input writes output.
void ApplyFormatTable(const SettingsProfile& profile, const EditedResult& input, EditedResult& output);

}  // namespace kestro::output
