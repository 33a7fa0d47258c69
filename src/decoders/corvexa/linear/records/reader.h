// Walks along the element records of a line and cuts them into characters. Edges may be missing, so the end of a
// character is not counted but sought near the place that the width of the last characters predicts.
#pragma once

#include "decoders/corvexa/linear/records/matching.h"
#include "decoders/corvexa/linear/scan_state.h"

namespace kestro::records {

// So many modules were this wide.
struct Scale {
  int width = 0;
  int modules = 1;
  int confidence = 1;

  int Of(int count) const { return count * width / modules; }
};

struct Character {
  int value = 0;
  int cost = 0;
};

// Cheap to copy, so a copy can try something out.
class Reader {
 public:
  // `first` counts in the direction of the walk, and has a record before it.
  Reader(const CvxElementRecords& line, int first, bool backwards);

  int Remaining() const { return static_cast<int>(records_.size()) - next_; }
  // As measured. -1 is the record before the next.
  const CvxElementRecord& Ahead(int offset) const { return records_[IndexOf(next_ + offset)]; }

  // The rest of a record that the last character ended in, or else the next record.
  std::optional<Element> Take();
  // Leaves so much of the element just taken to the next character.
  void GiveBack(Element element, int width) { carry_ = {width, element.shade, element.swing}; }

  // Takes the offset of all further shades from the records ahead, which are to be narrow elements.
  void Calibrate(int records, int skipped = 0);

  std::optional<Character> CvxEdgeChar(const ModelSet& models, Order order);

  int WidthTaken() const;
  bool Backwards() const { return backwards_; }
  std::span<const CvxElementRecord> Records() const { return records_; }
  // A reader that starts afresh from here, with the scale of this one.
  Reader FromHere() const {
    Reader next = *this;
    next.first_ = next_;
    next.carry_.reset();
    return next;
  }
  // Of all that was taken; record indices stand for their closing edges.
  CvxSpan Span() const;

  Scale scale;

 private:
  int IndexOf(int step) const { return backwards_ ? static_cast<int>(records_.size()) - 1 - step : step; }

  std::span<const CvxElementRecord> records_;
  bool backwards_;
  int first_;
  int next_;
  int shadeOffset_ = 0;
  std::optional<Element> carry_;
};

}  // namespace kestro::records
