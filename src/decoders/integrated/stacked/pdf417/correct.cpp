// Correcting a PDF417 grid's data cells, read now or voted over several frames, and judging the correction: a
// correction that uses the last of the margin is refused unless it fixed enough errors to be trusted.
#include <functional>

#include "decoders/integrated/core/pdf417/vote_table.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/stacked/pdf417/gf929.h"
#include "decoders/integrated/stacked/pdf417/grid_ops.h"

namespace kestro {
namespace {

constexpr int kFewErrors = 4;  // below it the margin is one symbol tighter

// The data cells, row by row, into the codeword array from its end backwards.
void Gather(IntgPdfGrid& g, const std::function<int32_t(int row, int column)>& value) {
  const int n = g.rows * g.columns;
  int at = n - 1;
  for (int row = 0; row < g.rows; ++row) {
    for (int column = 0; column < g.columns; ++column) g.codewords[static_cast<size_t>(at--)] = value(row, column);
  }
}

}  // namespace

bool IntgCorrectPdfCodewords(IntgPdfGrid& g) {
  const int k = (2 << g.ecLevel) - 2;
  const int n = g.rows * g.columns;
  const IntgRs929Outcome outcome = IntgRsDecodeGf929(std::span(g.codewords).first(static_cast<size_t>(n)), k);
  if (outcome.status < 0) return false;
  g.erasures = outcome.erasures;
  g.errors = outcome.status - outcome.erasures;
  const int limit = k >= 1 && g.errors < kFewErrors ? k - 1 : k;
  const int load = g.erasures + 2 * g.errors;
  if (load > limit) return false;
  g.quality = 100 - 100 * load / (limit + 1);
  return true;
}

bool IntgCorrectPdfFromCells(IntgPdfGrid& g) {
  Gather(g, [&g](int row, int column) {
    const int32_t c = g.At(row, column + 1).codeword;
    return c >= 0 ? c : kIntgPdfUnread;
  });
  return IntgCorrectPdfCodewords(g);
}

bool IntgCorrectPdfFromVotes(IntgPdfGrid& g) {
  const GridVoteTable* table = IntgEngineSettings().voteTable;
  if (table == nullptr) return false;
  Gather(g, [table](int row, int column) { return IntgGridVoteValue(*table, row, column); });
  return IntgCorrectPdfCodewords(g);
}

}  // namespace kestro
