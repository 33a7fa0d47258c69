// A rack of up to six Code 128 rows with a two-digit indicator standing across their ends. Its rows may be read in
// different images, so they are remembered by position.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "base/text_writer.h"

namespace kestro {

struct CvxRowEntry {
  std::string text;       // empty while the row has not been read
  bool reversed = false;  // it reads towards the indicator
  bool complete = false;  // an assembly has started from it already

  bool Missing() const { return text.empty(); }
};

// A missing row contradicts nothing.
inline bool CvxRowTextMatches(const CvxRowEntry& a, const CvxRowEntry& b) {
  return a.Missing() || b.Missing() || (a.text == b.text && a.reversed == b.reversed);
}

struct CvxRowHistory {
  static constexpr int kRows = 6;

  CvxRowEntry indicator;
  std::array<CvxRowEntry, kRows> rows;  // the first is level with the indicator

  std::optional<int> Find(std::string_view text) const;
  bool HasRepeatedRow() const;

  // Writes the message with its checksum and answers how many rows it lacks; nothing when too many are missing or an
  // empty slot's label is out of place.
  std::optional<int> Join(TextWriter& message) const;
};

inline void CvxRowHistoryReset(CvxRowHistory& history) { history = {}; }

// Towards the last row for a positive count. The indicator no longer fits rows that have moved.
void CvxRowHistoryShift(CvxRowHistory& history, int places);

}  // namespace kestro
