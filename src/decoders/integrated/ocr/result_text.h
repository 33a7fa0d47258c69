// What every OCR parser shares: a row's characters in reading order with their candidates in the chosen font, the
// text and corners of a result and its report, and the density and mark tests that settle doubtful characters. The
// user-format and MICR parsers live here too; the entries are declared in ocr.h.
#pragma once

#include <cstdint>

#include "decoders/integrated/ocr/ocr.h"

namespace kestro {

// Group separator: an unresolved character is written between two of them with its two best candidates.
inline constexpr uint8_t kIntgOcrUnresolvedMark = 29;

// One row of the format being completed, in reading order, with the chosen font's candidates.
class IntgOcrRowView {
 public:
  IntgOcrRowView(IntgOcrContext& ctx, int slot) : ctx_(ctx), slot_(slot) {}

  int Count() const { return ctx_.Row(slot_).count; }
  int Slot() const { return slot_; }
  int CharIndex(int position) const { return ctx_.Row(slot_).readingOrder[static_cast<size_t>(position)]; }
  IntgOcrChar& Char(int position) const { return ctx_.chars[static_cast<size_t>(CharIndex(position))]; }
  IntgOcrRecognition& Entry(int position) const {
    return ctx_.ChosenFont().recognition[static_cast<size_t>(CharIndex(position))];
  }
  uint16_t Distance(int position, int rank) const { return Entry(position).distance[static_cast<size_t>(rank)]; }
  // The character of the candidate of that rank: 0 for none, the space for a blank cell.
  uint8_t Reads(int position, int rank = 0) const;
  bool Has(int position, uint8_t flag) const { return (Char(position).flags & flag) != 0; }
  // Neither blank, dash-shaped nor a dot.
  bool Plain(int position) const { return !Has(position, kIntgOcrCharBlank | kIntgOcrCharDash | kIntgOcrCharDot); }
  // Makes the best candidate read as the character, in the row's orientation.
  void SetBest(int position, uint8_t character) const;
  int FontIndex() const { return ctx_.ChosenFont().fontIndex; }

 private:
  IntgOcrContext& ctx_;
  int slot_;
};

// The current row (the one just matched) and the rows of the format being completed, in reading order.
IntgOcrRowView IntgOcrCurrentRow(IntgOcrContext& ctx);
IntgOcrRowView IntgOcrBlockRow(IntgOcrContext& ctx, int row);

// The value of a character in check sums: digits 0..9, letters 10..35, anything else 0.
int IntgOcrCheckValue(uint8_t character);

}  // namespace kestro
