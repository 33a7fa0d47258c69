// The MaxiCode bull's-eye search: a row edge list whose edges sit symmetrically round one centre, confirmed by the
// rings down the column through that centre.
#pragma once

#include <cstdint>
#include <span>

namespace kestro {

struct IntgDecodeContext;

// The longest column profile the confirmation reads.
inline constexpr int32_t kIntgBullseyeLongestColumn = 400;

// Every window of eight edges whose four symmetric pairs share one centre, outside the regions already found, is
// checked down its column. Asks the host after each check and ends the decode when told to stop.
void IntgFindMaxiBullseyeRow(int32_t row, std::span<const int32_t> edges, IntgDecodeContext& ctx);

// Looks for five symmetric pairs of ring edges round row y down column c, the bull's-eye being about w wide, and
// hands each centre found to the MaxiCode decoder (unless candidates are only located).
void IntgCheckMaxiBullseyeColumn(int32_t c, int32_t y, int32_t w, IntgDecodeContext& ctx);

}  // namespace kestro
