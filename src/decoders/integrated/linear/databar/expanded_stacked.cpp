#include "decoders/integrated/linear/databar/expanded.h"
namespace kestro {
bool IntgDataBarExpandedAssembleStacked(IntgDataBarExpandedState&) { return false; }
}  // namespace kestro
