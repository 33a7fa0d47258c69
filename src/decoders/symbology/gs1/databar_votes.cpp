/*
 * Collects sightings into one slot per character and marker, and turns the slots into an item
 * number or a list of data characters once they agree. Add votes, Complete tests whether the slots
 * have enough votes, and Assemble then compares the checksum before it gives anything out. Age
 * keeps the values but takes settled slots back below the threshold. The run functions at the end
 * are separate and only convert element counts to modules.
 */
#include "decoders/symbology/gs1/databar_votes.h"

#include <algorithm>
#include <string_view>

#include "decoders/symbology/gs1/databar_characters.h"

namespace kestro::databar {
namespace {

constexpr int kMaxCharacterVotes = 12;
constexpr int kMaxMarkerVotes = 20;
constexpr int kVotesNeeded = 4;
// Both thresholds must stay above 1, because a slot that was never read already starts with one
// vote.
constexpr int kExpandedVotesNeeded = 2;

bool AllSettled(std::span<const VoteSlot> slots) {
  return std::ranges::all_of(slots, [](const VoteSlot& slot) { return slot.votes >= kVotesNeeded; });
}

void CapBelow(int votesNeeded, std::span<VoteSlot> slots) {
  // Slots with fewer votes keep what they have. A settled Omnidirectional slot drops to 3, so one
  // agreeing read settles it again.
  for (VoteSlot& slot : slots) slot.votes = std::min(slot.votes, votesNeeded - 1);
}

int Checksum(std::span<const VoteSlot> slots, int modulus) {
  int sum = 0;
  for (const VoteSlot& slot : slots) sum += slot.checksumShare;
  return sum % modulus;
}

}  // namespace

void VoteSlot::Vote(int readValue, int readShare, int maxVotes) {
  if (readValue == value) {
    // The cap limits how long a wrong value can hold out: at 12 votes, eleven dissenting reads
    // bring it down to 1 and the twelfth replaces it. The newcomer starts with that one vote.
    votes = std::min(votes + 1, maxVotes);
  } else if (votes > 1) {
    --votes;
  } else {
    value = readValue;
    checksumShare = readShare;
  }
}

void OmniVotes::Add(const Sighting& sighting) {
  characters_[sighting.place].Vote(sighting.value, sighting.checksumShare, kMaxCharacterVotes);
  // Places 0 and 1 share the left finder, 2 and 3 the right one, so a finder gathers votes from
  // two characters.
  finders_[sighting.place / 2].Vote(sighting.marker, 0, kMaxMarkerVotes);
}

void OmniVotes::Age() {
  CapBelow(kVotesNeeded, characters_);
  CapBelow(kVotesNeeded, finders_);
}

bool OmniVotes::Complete() const { return AllSettled(characters_) && AllSettled(finders_); }

std::optional<Item> OmniVotes::Assemble() const {
  constexpr uint64_t kInsideValues = 1597;
  constexpr uint64_t kPairValues = 4537077;
  constexpr uint64_t kLinkage = 10'000'000'000'000;
  if (!Complete()) return std::nullopt;

  // The finder pairs 0, 8 and 8, 0 are not used.
  int finderPair = Checksum(characters_, kOmniModulus);
  // The second test must see the already raised number. A checksum of 70 becomes 71, finders 7 and
  // 8; 71 becomes 72 and then 73, finders 8 and 1.
  if (finderPair >= 8) ++finderPair;
  if (finderPair >= 72) ++finderPair;
  if (finderPair != 9 * finders_[0].value + finders_[1].value) return std::nullopt;

  const auto pair = [&](int outside) {
    return characters_[outside].value * kInsideValues + characters_[outside + 1].value;
  };
  // A pair has 2841 outside times 1597 inside values, which makes 4537077. The linkage flag
  // travels as an added 10^13, so 10'000'000'000'005 is item 5, linked.
  const uint64_t number = pair(0) * kPairValues + pair(2);
  return Item{number % kLinkage, number >= kLinkage};
}

void LimitedVotes::Add(const Sighting& sighting) {
  characters_[sighting.place].Vote(sighting.value, sighting.checksumShare, kMaxCharacterVotes);
  check_.Vote(sighting.marker, 0, kMaxMarkerVotes);
}

void LimitedVotes::Age() {
  CapBelow(kVotesNeeded, characters_);
  CapBelow(kVotesNeeded, {&check_, 1});
}

bool LimitedVotes::Complete() const { return AllSettled(characters_) && AllSettled({&check_, 1}); }

std::optional<Item> LimitedVotes::Assemble() const {
  constexpr uint64_t kCharacterValues = 2013571;
  constexpr uint64_t kLargestItem = 1'999'999'999'999;
  constexpr uint64_t kLinkage = 2'015'133'531'096;
  if (!Complete() || Checksum(characters_, kLimitedModulus) != check_.value) return std::nullopt;
  const uint64_t number = characters_[0].value * kCharacterValues + characters_[1].value;
  if (number <= kLargestItem) return Item{number, false};
  // Numbers between the largest item and the linkage offset stand for nothing.
  if (number < kLinkage) return std::nullopt;
  return Item{number - kLinkage, true};
}

void ExpandedVotes::Add(const Sighting& sighting) {
  characters_[sighting.place].Vote(sighting.value, sighting.checksumShare, kMaxCharacterVotes);
}

void ExpandedVotes::Age() { CapBelow(kExpandedVotesNeeded, characters_); }

ExpandedVotes::Places ExpandedVotes::DataPlaces() const {
  constexpr int kMinDataCharacters = 3;
  Places places;
  const VoteSlot& check = characters_[0];
  const int count = check.value / kExpandedModulus + kMinDataCharacters;
  // This must come before the table is indexed, since a count of 22 would run past its ten
  // sequences.
  if (check.votes < kExpandedVotesNeeded || count > kMaxExpandedDataCharacters) return places;
  const std::string_view finders = kExpandedFinderSequences[count / 2 - 1];
  // Position 0 is the check character. A check value of 700 gives 700 / 211 + 3 = 6 data
  // characters and the sequence ACBD, hence places 1, 10, 11, 4, 5 and 14.
  for (int position = 1; position <= count; ++position) places.Push(4 * (finders[position / 2] - 'A') + position % 4);
  return places;
}

bool ExpandedVotes::Complete() const {
  const Places places = DataPlaces();
  return !places.empty() &&
         std::ranges::all_of(places, [&](int place) { return characters_[place].votes >= kExpandedVotesNeeded; });
}

std::optional<ExpandedVotes::DataCharacters> ExpandedVotes::Assemble() const {
  if (!Complete()) return std::nullopt;
  DataCharacters data;
  int sum = 0;
  for (const int place : DataPlaces()) {
    data.Push(characters_[place].value);
    sum += characters_[place].checksumShare;
  }
  // The check value carries the checksum as its remainder: 67 for 700.
  if (sum % kExpandedModulus != characters_[0].value % kExpandedModulus) return std::nullopt;
  return data;
}

int OmniRunModules(int elements) {
  switch (elements) {
    case kCharacterElements + kFinderElements:
      return 30;
    case kOmniHalfElements:
      return 46;
    case kWholeSymbolElements - kCharacterElements:
      // A half of 46 modules, then an inside character and a finder of 15 each.
      return 76;
    default:
      return 92;
  }
}

// A data and a check character take 26 + 18 = 44 modules, and the second data character makes it
// 70.
int LimitedRunModules(int elements) { return elements == 2 * kLimitedElements ? 44 : 70; }

int ExpandedRunModules(int elements) {
  constexpr int kPairElements = 2 * kCharacterElements + kFinderElements;
  const bool endsWithFinder = elements % kPairElements == kCharacterElements + kFinderElements;
  return 47 * (elements / kPairElements) + (endsWithFinder ? kExpandedModules + kFinderModules : 0);
}

}  // namespace kestro::databar
