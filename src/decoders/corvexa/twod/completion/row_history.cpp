/*
 * Searches, checks, joins and shifts the remembered rows of a rack. An empty text stands for a row
 * not yet read: the searches pass over it and the joined message shows NR.
 */
#include "decoders/corvexa/twod/completion/row_history.h"

#include <algorithm>
#include <numeric>

namespace kestro {

std::optional<int> CvxRowHistory::Find(std::string_view text) const {
  const auto row = std::ranges::find(rows, text, &CvxRowEntry::text);
  if (text.empty() || row == rows.end()) return std::nullopt;
  return static_cast<int>(row - rows.begin());
}

bool CvxRowHistory::HasRepeatedRow() const {
  for (int position = 0; position < kRows; ++position) {
    // Find answers the first position of a text, so a later duplicate gets a smaller one than its
    // own.
    if (Find(rows[position].text).value_or(position) != position) return true;
  }
  return false;
}

std::optional<int> CvxRowHistory::Join(TextWriter& message) const {
  constexpr int kMostMissing = 3;
  constexpr uint8_t kEndOfTransmission = 4;
  message.Clear();
  message.Put(indicator.text);
  for (int position = 0; position < kRows; ++position) {
    const std::string& text = rows[position].text;
    // X3 belongs at position 2, since '1' + 2 is '3'.
    if (text.size() == 2 && text[0] == 'X' && text[1] != '1' + position) return std::nullopt;
    message.Put(position == 0 ? ':' : ',');
    message.Put(text.empty() ? std::string_view("NR") : text);
  }
  const int missing = static_cast<int>(std::ranges::count_if(rows, &CvxRowEntry::Missing));
  if (missing > kMostMissing) return std::nullopt;
  const ByteView text = message.Written();
  // The sum covers the text from the indicator to the last row, without its own two digits.
  message.Printf("%02x", std::accumulate(text.begin(), text.end(), 0U) % 256);
  message.Put(kEndOfTransmission);
  return missing;
}

void CvxRowHistoryShift(CvxRowHistory& history, int places) {
  if (places == 0) return;
  CvxRowHistory shifted;
  // A shift by 2 moves rows 0 to 3 to 2 to 5, leaves 0 and 1 empty and drops the last two.
  for (int to = std::max(places, 0); to < CvxRowHistory::kRows + std::min(places, 0); ++to) {
    shifted.rows[to] = history.rows[to - places];
  }
  history = shifted;
}

}  // namespace kestro
