// Choosing the symbol's size from the row table, and decoding it.
#include <algorithm>

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/stacked/micropdf/matrix.h"
#include "decoders/corvexa/stacked/pdf417/codeword.h"
#include "decoders/corvexa/stacked/pdf417/composite_data.h"

namespace kestro {
namespace {

using namespace pdf417;
using namespace cvx_micropdf;
using cvx_pdf417::kErased;
using cvx_pdf417::Linkage;

// The slots of the row with that left address, by place; a symbol without a centre leaves two of them null.
std::array<const MicroPdfSlot*, 4> SlotsOfRow(const RowTable& table, int address, int columns) {
  // Each address pattern further to the right counts one rotation on from the left one, while the
  // cluster stays that of the left address.
  const int cluster = address % kClusters;
  const auto slot = [&](int rotations, Place place) {
    return &table.At(address + rotations * *table.rotation, place, cluster);
  };
  if (columns < 3) return {slot(0, kAfterLeft), nullptr, nullptr, slot(1, kBeforeRight)};
  return {slot(0, kAfterLeft), slot(1, kBeforeCentre), slot(1, kAfterCentre), slot(2, kBeforeRight)};
}

// The only size that has such a row. Three and four columns are easily taken for each other, and compete together.
std::optional<int> SizeWithRow(int address, int columns, int rotation) {
  std::optional<int> found;
  for (int index = 0; index < std::ssize(kMicroSizes); ++index) {
    const MicroSize& size = kMicroSizes[index];
    // Three and four columns both count as 3 here, so a size can match a table that was taken for
    // the other width.
    if (size.rotation != rotation || std::min(size.mostColumns, 3) != std::min(columns, 3)) continue;
    if (address < size.firstAddress || address >= size.firstAddress + size.rows) continue;
    // A second match makes the row ambiguous, and it then votes for no size at all.
    if (found) return std::nullopt;
    found = index;
  }
  return found;
}

// Each row gives the sum of its slots' confidences to the one size it fits. A table whose leading
// size stays below 16 has no winner yet; of equal leaders the one listed first wins. The table's
// rotation must be known.
std::optional<int> CvxMicroPdfVoteVariant(const RowTable& table) {
  constexpr int kFewestVotes = 16;
  std::array<int, kMicroSizes.size()> votes{};
  for (int address = 0; address < kRowAddresses; ++address) {
    int confidence = 0;
    for (const MicroPdfSlot* slot : SlotsOfRow(table, address, table.columns))
      confidence += slot != nullptr ? slot->confidence : 0;
    if (confidence == 0) continue;
    if (const auto size = SizeWithRow(address, table.columns, *table.rotation)) votes[*size] += confidence;
  }
  const auto* const leader = std::ranges::max_element(votes);
  return *leader >= kFewestVotes ? std::optional(static_cast<int>(leader - votes.begin())) : std::nullopt;
}

// Picks one slot for each codeword of the symbol, in reading order. A single column lies between
// the left and right patterns, and the first of three columns between the left and centre ones, so
// these have two slots to choose from; on equal confidence the second is taken. The result points
// into the row table and holds only until that is emptied.
Matrix ChooseSlots(const RowTable& table, int columns) {
  // A codeword between two address patterns is seen from both.
  const auto surer = [](const MicroPdfSlot* a, const MicroPdfSlot* b) { return a->confidence > b->confidence ? a : b; };
  Matrix matrix{kMicroSizes[*table.size], columns};
  for (int row = 0; row < matrix.size.rows; ++row) {
    const auto [left, beforeCentre, afterCentre, right] = SlotsOfRow(table, matrix.size.firstAddress + row, columns);
    auto& cells = matrix.cells[row];
    if (columns == 1) cells = {surer(left, right)};
    if (columns == 2) cells = {left, right};
    if (columns == 3) cells = {surer(left, beforeCentre), afterCentre, right};
    if (columns == 4) cells = {left, beforeCentre, afterCentre, right};
    // A slot that was never read becomes null, which the correction takes as an erasure.
    std::ranges::replace_if(cells, [](auto* slot) { return slot != nullptr && slot->confidence == 0; }, nullptr);
  }
  return matrix;
}

using Codewords = StaticVector<int, kMostMicroRows * kMostMicroColumns>;

// Half the check words must be left for finding errors.
std::optional<Codewords> Correct(CorvexaContext& ctx, const Matrix& matrix) {
  // Data words come first and check words last, row by row, so cutting the list to the data words
  // after the correction drops the check words.
  Codewords words;
  for (const auto& row : std::span(matrix.cells).first(matrix.size.rows)) {
    for (const MicroPdfSlot* slot : std::span(row).first(matrix.columns))
      words.Push(slot != nullptr ? slot->value : kErased);
  }
  // With 34 codewords, 20 of them data, at least 27 must have been read: erasures may use up 7 of
  // the 14 check words.
  if (words.Count() - std::ranges::count(words, kErased) < (words.Count() + matrix.DataWords()) / 2)
    return std::nullopt;
  if (!CvxRsDecodePrime(ctx, kGf929, words, {matrix.DataWords(), matrix.size.checkWords})) return std::nullopt;
  words.Resize(matrix.DataWords());
  return words;
}

// Turns corrected codewords into a result and answers how the symbol is linked to another. The
// CC-A sizes hold bits for composite data and answer Composite even when the menu has that
// switched off. For the others, a linked symbol or one that was not read keeps the state the data
// decoder left; a plain one must also pass the menu's switch and length limits, or its state goes
// back to Nothing.
Linkage Interpret(CorvexaContext& ctx, const Matrix& matrix, std::span<const int> words) {
  MxResult& result = ctx.result;
  result.state = CvxState::Nothing;
  if (matrix.size.IsCcA()) {
    const CcABits bits(words);
    if (ctx.menu.On(MenuTag::CompositeOn))
      cvx_pdf417::CvxPdf417DecodeCompositeData(ctx, BitReader(bits.bytes, bits.count));
    return Linkage::Composite;
  }
  // As PDF417 does, in text compaction with upper-case letters (ISO/IEC 24728).
  const Linkage linkage = cvx_pdf417::CvxPdf417DecodeData(ctx, words);
  if (linkage != Linkage::None || !result.Is(CvxState::Read)) return linkage;
  if (ctx.menu.On(MenuTag::MicroPdfOn) &&
      ctx.menu.Allows(result.Length(), MenuTag::MicroPdfMin, MenuTag::MicroPdfMax)) {
    result.letter = CvxLetter::MicroPdf417;
    ctx.statusCharacter = '1';
  } else {
    result.state = CvxState::Nothing;
  }
  return linkage;
}

// Whether the codewords could be corrected; the row table is then emptied, whatever becomes of the data.
bool CvxMicroPdfDecodeMatrix(CorvexaContext& ctx, int columns) {
  RowTable& table = ctx.microPdf.table;
  // With three or four columns the caller may try a width that the chosen size does not have.
  if (!kMicroSizes[*table.size].Has(columns)) return false;
  const Matrix matrix = ChooseSlots(table, columns);
  const auto words = Correct(ctx, matrix);
  if (!words) {
    // An estimate that has not been taken yet is kept, not replaced. A new one is reported as
    // MicroPdfPieces, yet the answer stays false, as nothing was decoded.
    if (table.outline || !ctx.Is2D()) return false;
    table.outline = CvxMicroPdfOutlineEstimate(matrix);
    if (table.outline) ctx.result.state = CvxState::MicroPdfPieces;
    return false;
  }

  const auto corners = ctx.Is2D() ? CvxMicroPdfOutlineFinal(matrix) : std::nullopt;
  if (corners) {
    ctx.outline.corners = *corners;
    ctx.outline.scale = 0;
    ctx.outline.modules = matrix.Modules();
    ctx.perImage.stackedOutline |= !matrix.size.IsCcA();
  }
  const Linkage linkage = Interpret(ctx, matrix, *words);
  // The report reads the slots through the matrix, so it has to come before the reset that empties
  // the table.
  if (ctx.result.Is(CvxState::Read) && corners) CvxMicroPdfReport(ctx, matrix, linkage);
  CvxMicroPdfReset(ctx);
  return true;
}

}  // namespace

bool CvxDecodeCompositeAB(CorvexaContext& ctx) {
  RowTable& table = ctx.microPdf.table;
  // The changed flag is tested last, so it is only cleared when the table is otherwise ready. A
  // table that is still incomplete keeps it for a later call, and an unchanged one is not decoded
  // again.
  if (table.columns == 0 || !table.rotation || !table.aimed || !std::exchange(table.changed, false)) return false;
  table.size = CvxMicroPdfVoteVariant(table);
  if (!table.size) return false;
  const int columns = table.columns;
  if (CvxMicroPdfDecodeMatrix(ctx, columns)) return true;
  // Tries the other of the two widths that are easily confused, with the same size. An outline
  // waiting to be taken, which the first try may just have made, rules this out.
  return columns >= 3 && !table.outline && CvxMicroPdfDecodeMatrix(ctx, columns == 3 ? 4 : 3);
}

std::optional<int> CvxMicroPdfChosenRows(const CorvexaContext& ctx) {
  const std::optional<int>& size = ctx.microPdf.table.size;
  return size ? std::optional(kMicroSizes[*size].rows) : std::nullopt;
}

// Hands the estimate over once; with the table's copy gone, a later failed correction can make a
// new one.
std::optional<CvxMicroPdfOutline> CvxMicroPdfTakeOutline(CorvexaContext& ctx) {
  return std::exchange(ctx.microPdf.table.outline, std::nullopt);
}

}  // namespace kestro
