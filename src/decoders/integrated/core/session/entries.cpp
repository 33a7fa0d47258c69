/*
 * Holds the one entry table, built empty on the first call.
 */
#include "decoders/integrated/core/session/entries.h"

namespace kestro {

IntgDecoderEntries& IntgEntries() {
  static IntgDecoderEntries entries;
  return entries;
}

}  // namespace kestro
