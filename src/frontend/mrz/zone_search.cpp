/*
 * Tries combinations of line readings by depth-first search and keeps the best one. FindBestZone
 * chooses the layouts, TryWithSibling pairs them, Extend adds one line at a time, and Judge scores
 * each full set by its check digits and certainty.
 */
#include "frontend/mrz/zone_search.h"

#include <algorithm>
#include <string>

#include "frontend/mrz/check_digits.h"

namespace kestro::mrz {
namespace {

class ZoneSearch {
 public:
  explicit ZoneSearch(std::span<const MultiCodeEntry> readings) : readings_(readings) {}

  // Each document with its own lines first, then with the lower line of the other.
  void TryWithSibling(const ZoneLayout& layout) {
    Try(layout, layout);
    for (const ZoneLayout& sibling : kZoneLayouts) {
      // Lines can be exchanged only between layouts of equal line length.
      if (&sibling == &layout || sibling.lineLength != layout.lineLength) continue;
      Try(sibling, sibling);
      Try(sibling, layout);
      Try(layout, sibling);
    }
  }

  const std::optional<MrzCandidate>& Best() const { return best_; }

 private:
  // The upper line begins with the document code, so it decides which checks apply.
  void Try(const ZoneLayout& upper, const ZoneLayout& rest) {
    MrzCandidate candidate{.layout = &upper};
    Extend(candidate, rest);
  }

  void Extend(MrzCandidate& candidate, const ZoneLayout& rest) {
    const size_t index = candidate.lines.size();
    if (index == rest.lineCount) return Judge(candidate);
    // The first line's kind comes from the upper layout, the others from the layout that supplies
    // the rest.
    const OcrKind kind = index == 0 ? candidate.layout->kinds[0] : rest.kinds[index];
    for (const MultiCodeEntry& reading : readings_) {
      if (reading.kind != kind || reading.characters.size() != rest.lineLength) continue;
      candidate.lines.Push(&reading);
      Extend(candidate, rest);
      // Taking the line off again lets the next reading fill the same place: three upper and two
      // lower readings give six candidates.
      candidate.lines.Pop();
    }
  }

  void Judge(MrzCandidate candidate) {
    if (best_ && best_->perfect) return;
    std::string zone;
    for (const MultiCodeEntry* line : candidate.lines) zone += line->Text();
    candidate.checkFailures = CountCheckFailures(*candidate.layout, zone);
    candidate.perfect =
        candidate.checkFailures == 0 && std::ranges::all_of(candidate.lines, &MultiCodeEntry::IsCertain);
    // A tie keeps the earlier candidate, so a document's own lines win over a mixture, unless the
    // later one is perfect.
    if (!best_ || candidate.perfect || candidate.checkFailures < best_->checkFailures) best_ = candidate;
  }

  std::span<const MultiCodeEntry> readings_;
  std::optional<MrzCandidate> best_;
};

}  // namespace

std::optional<MrzCandidate> FindBestZone(std::span<const MultiCodeEntry> readings, std::optional<ZoneLine> near) {
  ZoneSearch search(readings);
  for (const ZoneLayout& layout : kZoneLayouts) {
    // Layouts are compared by address, so near must point into kZoneLayouts.
    if (!near || near->layout == &layout) search.TryWithSibling(layout);
  }
  return search.Best();
}

}  // namespace kestro::mrz
