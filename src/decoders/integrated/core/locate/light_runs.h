// The light runs of a profile: the stretches at or above a threshold, as {start, end} index pairs with the end
// exclusive. A last pair (n, n + 1) always follows them, so a pattern search can take the end of the profile as the
// start of one more run.
#pragma once

#include <cstdint>

namespace kestro {

// runs holds n + 4 words; the profile is only read. Returns the number of words written.
int IntgFindRunsAbove(const int32_t* profile, int32_t* runs, int n, int32_t threshold);

}  // namespace kestro
