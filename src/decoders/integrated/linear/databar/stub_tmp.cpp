/*
 * Defines the linked decode with an empty body: calls do nothing.
 */
#include "decoders/integrated/linear/databar/expanded.h"
namespace kestro {
void IntgDecodeDataBarExpandedLinked(IntgDecodeContext&, bool) {}
}  // namespace kestro
