/*
 * Keeps one list shared by all callers, created on first use.
 */
#include "decoders/integrated/linear/upc_ean/saved.h"

namespace kestro {

UpcEanSavedCandidates& IntgUpcEanSaved() {
  static UpcEanSavedCandidates saved;
  return saved;
}

}  // namespace kestro
