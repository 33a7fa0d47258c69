/*
 * Keeps a ring of lines that gave no symbol and compares new lines with them. A line matches only
 * if its records, its scale and the readers are all equal. Adding does not look for a duplicate,
 * so a caller that asks first keeps one line from taking two slots.
 */
#include "decoders/corvexa/linear/records/fruitless_lines.h"

#include <algorithm>

namespace kestro::records {
namespace {

bool SameRecord(const CvxElementRecord& a, const CvxElementRecord& b) {
  return a.width == b.width && a.shade == b.shade && a.height == b.height && a.swing == b.swing &&
         a.position == b.position && a.ending == b.ending;
}

}  // namespace

bool FruitlessLines::Holds(const CvxElementRecords& line, unsigned readers) const {
  // Slots fill from the front, so the first count_ are those in use.
  return std::any_of(lines_.begin(), lines_.begin() + count_, [&](const Line& kept) {
    return kept.readers == readers && kept.narrowWidth == line.narrowWidth &&
           kept.narrowModules == line.narrowModules && kept.narrowConfidence == line.narrowConfidence &&
           std::ranges::equal(kept.records, line.records, SameRecord);
  });
}

void FruitlessLines::Add(const CvxElementRecords& line, unsigned readers) {
  Line& kept = lines_[next_];
  kept.readers = readers;
  kept.narrowWidth = line.narrowWidth;
  kept.narrowModules = line.narrowModules;
  kept.narrowConfidence = line.narrowConfidence;
  kept.records.assign(line.records.begin(), line.records.end());
  next_ = (next_ + 1) % kKept;
  count_ = std::min(count_ + 1, kKept);
}

}  // namespace kestro::records
