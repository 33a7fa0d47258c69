// Working out which rows a scan line has run through, and voting its codewords into the matrix.
#include <algorithm>

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/stacked/pdf417/row.h"

namespace kestro::cvx_pdf417 {
namespace {

using Words = std::span<const Sighting>;

bool IsReadable(const Sighting& word) { return word.codeword.Readable(); }

// The rows by which the line has sunk between the first word, which must be readable, and the last readable one.
int Drift(Words words) {
  int drift = 0;
  int cluster = words.front().codeword.cluster;
  for (const Sighting& word : words) {
    if (IsReadable(word)) drift += RowStep(std::exchange(cluster, word.codeword.cluster), word.codeword.cluster);
  }
  return drift;
}

// Passes a line from indicator to indicator only if it stays within one group of three rows.
bool DriftIsPlausible(Words words) {
  if (!IsReadable(words.front()) || !IsReadable(words.back())) return true;
  const auto level = [](Codeword indicator) { return indicator.value / kIndicatorFieldValues + indicator.cluster; };
  return level(words.front().codeword) + Drift(words) == level(words.back().codeword);
}

// A word counts for more the surer it is that the line has not cut across a row boundary there.
int CvxPdf417RowWeight(Words words, size_t index, bool levelLine) {
  const int cluster = words[index].codeword.cluster;
  const int likeBefore = words[index - 1].codeword.cluster == cluster;
  const int likeAfter = index + 1 < words.size() && words[index + 1].codeword.cluster == cluster;
  return std::max<int>(likeBefore + likeAfter, levelLine);
}

// The row that an accepted indicator gives. A rejected one becomes unreadable.
std::optional<int> TakeIndicator(CorvexaContext& ctx, Side side, Codeword& indicator) {
  Matrix& matrix = ctx.pdf417.matrix;
  if (!matrix.VoteIndicator(side, indicator)) {
    indicator = kUnreadable;
    return std::nullopt;
  }
  const int row = CvxPdf417RowOfIndicator(indicator);
  if (row < matrix.Rows()) ctx.pdf417.line.On(side).row = row;
  return row;
}

// The words begin with the accepted indicator of that side.
void VoteData(CorvexaContext& ctx, Words words, Side from, bool levelLine) {
  Matrix& matrix = ctx.pdf417.matrix;
  const int count = std::min<int>(matrix.Columns(), std::ssize(words) - 1);
  Place place{CvxPdf417RowOfIndicator(words.front().codeword), matrix.IndicatorColumn(from)};
  int cluster = words.front().codeword.cluster;
  for (int index = 1; index <= count; ++index) {
    const auto& [codeword, where] = words[index];
    place.column += from == Side::Left ? 1 : -1;
    if (!codeword.Readable()) continue;
    place.row += RowStep(std::exchange(cluster, codeword.cluster), codeword.cluster);
    const int weight = CvxPdf417RowWeight(words, index, levelLine);
    if (!matrix.VoteWeighed(place, codeword.value, weight) || weight == 0) continue;
    const Segment pixels = where >> ctx.frame.fractionBits;
    if (matrix.Size()) matrix.SetCell(place, pixels);
    matrix.SetCentre(place, pixels.Middle());
  }
}

// Only a row of full length has a second indicator.
void PlaceWords(CorvexaContext& ctx, Pdf417Row& row, bool fullLength) {
  Matrix& matrix = ctx.pdf417.matrix;
  auto& words = row.words;
  const int columns = matrix.Columns();
  const Side far = Opposite(row.from);
  const auto nearRow = TakeIndicator(ctx, row.from, words.front().codeword);
  const auto farRow = fullLength ? TakeIndicator(ctx, far, words.back().codeword) : std::nullopt;

  const int bits = ctx.frame.fractionBits;
  if (nearRow) matrix.SetCell({*nearRow, matrix.IndicatorColumn(row.from)}, words.front().where >> bits);
  if (farRow) matrix.SetCell({*farRow, matrix.IndicatorColumn(far)}, words.back().where >> bits);

  if (matrix.Columns() != columns) return;
  if (nearRow && farRow && *nearRow + Drift(words) != *farRow) return;
  if (farRow) {
    std::ranges::reverse(words);
    VoteData(ctx, words, far, nearRow == farRow);
  } else if (nearRow) {
    VoteData(ctx, words, row.from, false);
  }
}

}  // namespace

void CvxPdf417PlaceRow(CorvexaContext& ctx, Pdf417Row& row) {
  Matrix& matrix = ctx.pdf417.matrix;
  ctx.FeedTheDog();
  const int columns = row.words.Count() - 2;
  if (row.complete) {
    if (columns < 1 || columns > kMaxColumns || !matrix.VoteField(IndicatorField::Columns, columns - 1)) return;
  }
  const bool fullLength = columns > 0 && columns == matrix.Columns();
  if (row.complete && !fullLength) return;

  ctx.result.state = fullLength ? CvxState::Pdf417RowsPlaced : CvxState::Pdf417RowPlaced;
  if (fullLength && ctx.menu.On(MenuTag::QualityReport)) {
    ++matrix.progress.fullScans.count;
    matrix.progress.fullScans.readableCodewords += static_cast<int>(std::ranges::count_if(row.words, IsReadable));
  }
  if (fullLength && !DriftIsPlausible(row.words)) return;
  PlaceWords(ctx, row, fullLength);
  ctx.perImage.allowances.pdf417Areas = CvxAllowances().pdf417Areas;
}

}  // namespace kestro::cvx_pdf417
