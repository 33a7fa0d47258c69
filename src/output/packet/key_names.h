// Barcodes that name a key, and the ten-character item numbers of the labels that are used together with them.
#pragma once

#include "output/packet/edited_result.h"

namespace kestro::output {

// True when the data named a key and is now that key alone. Otherwise it may have been cut to its item number.
bool KeyNameConvert(EditedResult& result);

}  // namespace kestro::output
