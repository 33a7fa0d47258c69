/*
 * Puts the records of a group into message order. A record whose sequence number lies inside the
 * message takes that place; empty places are filled by following the row of symbols through the
 * image, from the end of one to the nearest start of another. If that search fails, the order of
 * arrival stands.
 */
#include <algorithm>
#include <numeric>
#include <vector>

#include "frontend/grouping/group_joining.h"

namespace kestro {
namespace {

// For each position in the message its record, or null.
using Places = StaticVector<const SdResult*, kMaxGroupRecords>;

Places PlaceBySequence(const GroupRecords& records, int size) {
  Places places;
  places.Resize(size);
  for (const SdResult& record : records) {
    // Of two records with the same number the later one wins. A number outside the message leaves
    // its record to the search by position.
    if (record.sequence >= 0 && record.sequence < size) places[record.sequence] = &record;
  }
  return places;
}

// Symbols that stand in a row, linked from the trailing end of each to the leading end of the next.
class SymbolRow {
 public:
  SymbolRow(const GroupRecords& records, bool upsideDown)
      : records_(records), reversed_((records[0].corners[0].x >= records[0].corners[1].x) != upsideDown) {}

  // Without any number the leftmost symbol starts the chain, and the finished row is turned round
  // if it reads the other way. Otherwise the chain starts at the first numbered place: if only
  // place 1 of four is filled, it fills 2 and 3, then 0.
  bool FillGaps(Places& places) const {
    const auto known = std::ranges::find_if(places, [](const SdResult* record) { return record != nullptr; });
    const bool unnumbered = known == places.end();
    const int start = unnumbered ? 0 : static_cast<int>(known - places.begin());
    if (unnumbered) places[0] = std::ranges::min_element(records_, {}, [](const SdResult& r) { return r.centre.x; });
    if (!Chain(places, start, 1) || !Chain(places, start, -1)) return false;
    if (unnumbered && reversed_) std::ranges::reverse(places);
    return true;
  }

 private:
  Point Trailing(const SdResult& record) const { return record.corners[reversed_ ? 0 : 1]; }
  Point Leading(const SdResult& record) const { return record.corners[reversed_ ? 1 : 0]; }

  bool Chain(Places& places, int start, int direction) const {
    for (int at = start + direction; at >= 0 && at < places.Count(); at += direction) {
      if (places[at] == nullptr) places[at] = Neighbour(*places[at - direction], places);
      if (places[at] == nullptr) return false;
    }
    return true;
  }

  const SdResult* Neighbour(const SdResult& from, const Places& placed) const {
    const SdResult* nearest = nullptr;
    int64_t nearestDistance = INT64_MAX;
    for (const SdResult& record : records_) {
      if (Trailing(record) == Trailing(from) || std::ranges::count(placed, &record) != 0) continue;
      const Point gap = Leading(record) - Trailing(from);
      // Squares order like the distances themselves, so no root is needed: a gap of 3 by 4 counts
      // 25. They are formed in 64 bits because they can outgrow an int.
      const int64_t distance = int64_t{gap.x} * gap.x + int64_t{gap.y} * gap.y;
      if (distance < nearestDistance) {
        nearest = &record;
        nearestDistance = distance;
      }
    }
    return nearest;
  }

  const GroupRecords& records_;
  bool reversed_;  // the symbols read against the direction of the row
};

}  // namespace

bool OrderGroup(GroupRecords& records, bool upsideDown) {
  const int size = records.back().groupSize;
  if (size < 1 || size > records.Count()) return false;

  Places places = PlaceBySequence(records, size);
  if (!SymbolRow(records, upsideDown).FillGaps(places)) {
    std::iota(places.begin(), places.end(), records.data());
  }
  // The places point into the group, so the copies must be finished before Assign overwrites it.
  std::vector<SdResult> ordered;
  ordered.reserve(size);
  for (const SdResult* record : places) {
    ordered.push_back(*record);
    ordered.back().sequence = static_cast<int>(ordered.size()) - 1;
  }
  return records.Assign(ordered);
}

}  // namespace kestro
