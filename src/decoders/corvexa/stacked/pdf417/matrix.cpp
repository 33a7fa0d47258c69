/*
 * Collects votes in two layers: three indicator fields settle the size, and one slot per codeword
 * settles the data. A repeated value gains confidence and a different one wears it down until the
 * value is replaced. Slots, cells and centres are all indexed through the column count, so nothing
 * is stored for a data codeword until that is known, and overturning a field empties the whole
 * matrix.
 */
#include "decoders/corvexa/stacked/pdf417/matrix.h"

#include <algorithm>

namespace kestro::cvx_pdf417 {
namespace {

constexpr int kFullConfidence = 15;

}  // namespace

void Matrix::Reset() {
  fields_ = {};
  size_.reset();
  slots_.fill({});
  progress = {};
  ClearCells();
  ClearCentres();
}

int Matrix::Columns() const {
  const Vote& vote = Field(IndicatorField::Columns);
  return vote.confidence > 0 ? vote.value + 1 : 0;
}

// With a value at confidence 3, two contrary votes bring it to 1 and are refused; the third resets
// the matrix and is stored with confidence 1. A true answer can also follow a reset, so callers
// must look at Columns() again.
bool Matrix::VoteField(IndicatorField field, int value) {
  Vote& vote = fields_[static_cast<int>(field)];
  if (vote.confidence > 0 && vote.value == value) {
    vote.confidence += vote.confidence < kFullConfidence;
    return true;
  }
  if (vote.confidence > 1) {
    --vote.confidence;
    return false;
  }
  if (vote.confidence == 1) Reset();
  vote = {static_cast<int16_t>(value), 1};
  if (field == IndicatorField::Columns) ClearCells();  // they were laid out for another width
  if (std::ranges::all_of(fields_, &Vote::confidence)) CvxPdf417DeriveSize();
  return true;
}

// The remainder carries the field; which field it is depends on the side and the cluster.
bool Matrix::VoteIndicator(Side side, Codeword indicator) {
  return indicator.Readable() &&
         VoteField(FieldOfIndicator(side, indicator.cluster), indicator.value % kIndicatorFieldValues);
}

void Matrix::CvxPdf417DeriveSize() {
  using enum IndicatorField;
  size_ = SymbolSize::FromIndicators(Field(RowGroups).value, Field(Level).value, Field(IndicatorField::Columns).value);
  // From here it takes fifteen contrary votes in a row to overturn the width.
  fields_[static_cast<int>(IndicatorField::Columns)].confidence = kFullConfidence;
  if (!size_->Valid()) Reset();
}

// Rows are bounded by the array alone, as votes may come before the row count is known.
std::optional<int> Matrix::SlotOf(Place place) const {
  const int slot = place.row * Columns() + place.column;
  if (place.row < 0 || place.column < 0 || place.column >= Columns() || slot >= kMaxCodewords) return std::nullopt;
  return slot;
}

// Each row has two more cells for the indicators: with 4 columns, row 2 takes cells 12 to 17. Left
// indicators can be stored at width 0, with another spacing.
std::optional<int> Matrix::CellOf(Place place) const {
  const int cell = place.row * (Columns() + 2) + place.column + 1;
  if (place.row < 0 || place.column < -1 || place.column > Columns() || cell >= kMaxCells) return std::nullopt;
  return cell;
}

void Matrix::Replace(Vote& slot, int value, int confidence) {
  slot = {static_cast<int16_t>(value), static_cast<int16_t>(confidence)};
  progress.changes += 2;
  // Confirmations leave this alone, since they give the corrector no new codewords.
  progress.changed = true;
}

void Matrix::Confirm(Vote& slot, int weight) {
  if (slot.confidence >= kFullConfidence) return;
  slot.confidence += weight;
  ++progress.changes;
}

bool Matrix::VoteWeighed(Place place, int value, int weight) {
  const auto index = SlotOf(place);
  if (!index) return false;
  Vote& slot = slots_[*index];
  const int before = slot.confidence;
  if (before > 0 && slot.value == value) {
    Confirm(slot, weight);
  } else if (before > weight) {
    slot.confidence -= weight;
  } else {
    // Weight 2 against confidence 1 leaves the new value with 1. Against 2 it leaves 0, which
    // counts as erased, so the cell goes too.
    Replace(slot, value, weight - before);
    if (before > 0 && slot.confidence == 0) SetCell(place, std::nullopt);
  }
  return slot.confidence >= before;
}

bool Matrix::CvxPdf417VoteSlot(Place place, int value) {
  const auto index = SlotOf(place);
  if (!index) return false;
  Vote& slot = slots_[*index];
  const int before = slot.confidence;
  if (before > 0 && slot.value == value) {
    Confirm(slot, 1);
  } else if (before > 1) {
    --slot.confidence;
  } else {
    Replace(slot, value, 1);
  }
  return slot.confidence >= before;
}

// The span must not be longer than the slots, as the index is not checked.
int Matrix::CopySlots(std::span<int> codewords, int leastConfidence) const {
  int copied = 0;
  for (size_t index = 0; index < codewords.size(); ++index) {
    const bool sure = slots_[index].confidence >= leastConfidence;
    codewords[index] = sure ? slots_[index].value : kErased;
    copied += sure;
  }
  return copied;
}

void Matrix::Age() {
  // What stays drops to 1, so that a single different vote can replace it.
  for (Vote& slot : slots_) slot.confidence = slot.confidence > 1;
}

std::optional<Segment> Matrix::Cell(Place place) const {
  const auto cell = CellOf(place);
  if (!cell || !cellPresent_[*cell]) return std::nullopt;
  return cells_[*cell];
}

void Matrix::SetCell(Place place, std::optional<Segment> where) {
  const auto cell = CellOf(place);
  if (!cell) return;
  cellPresent_[*cell] = where.has_value();
  if (where) cells_[*cell] = *where;
}

// Indicators have no slot, so their centres are not kept.
void Matrix::SetCentre(Place place, CvxPoint centre) {
  const auto slot = SlotOf(place);
  if (!slot) return;
  centrePresent_.set(*slot);
  centres_[*slot] = centre;
}

void Matrix::CopyCentres(std::vector<CvxPoint>& centres) const {
  centres.clear();
  for (int slot = 0; slot < kMaxCodewords; ++slot) {
    if (centrePresent_[slot]) centres.push_back(centres_[slot]);
  }
}

}  // namespace kestro::cvx_pdf417
