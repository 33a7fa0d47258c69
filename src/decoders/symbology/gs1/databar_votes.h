// Puts GS1 DataBar symbols together from characters seen on many scan lines, so that no line need cross a whole one.
#pragma once

#include <array>
#include <optional>

#include "decoders/symbology/gs1/databar_search.h"
#include "decoders/symbology/gs1/expanded_message.h"

namespace kestro::databar {

// The reading that prevails for one character. Each dissenting read costs it a vote, and the last one its place.
struct VoteSlot {
  int value = kNoValue;
  int checksumShare = 0;
  int votes = 1;

  void Vote(int readValue, int readShare, int maxVotes);
};

// Of an Omnidirectional or Limited symbol. gs1::AppendGtin writes it.
struct Item {
  uint64_t number;
  bool linked;  // a composite component belongs to the symbol
};

// In all three, Age() lowers the votes so far that a further read must confirm each character.
class OmniVotes {
 public:
  void Add(const Sighting& sighting);
  void Age();
  bool Complete() const;
  // Nothing unless it is complete and the checksum is right.
  std::optional<Item> Assemble() const;

 private:
  std::array<VoteSlot, 4> characters_;
  std::array<VoteSlot, 2> finders_;
};

class LimitedVotes {
 public:
  void Add(const Sighting& sighting);
  void Age();
  bool Complete() const;
  std::optional<Item> Assemble() const;

 private:
  std::array<VoteSlot, 2> characters_;
  VoteSlot check_;
};

class ExpandedVotes {
 public:
  using DataCharacters = StaticVector<int, kMaxExpandedDataCharacters>;

  void Add(const Sighting& sighting);
  void Age();
  bool Complete() const;
  std::optional<DataCharacters> Assemble() const;

 private:
  using Places = StaticVector<int, kMaxExpandedDataCharacters>;

  // Where the data characters lie in a symbol of the length that the check character gives. Empty while that is open.
  Places DataPlaces() const;

  std::array<VoteSlot, 24> characters_;
};

// The width of a run of pieces, for the outline of a result.
int OmniRunModules(int elements);
int LimitedRunModules(int elements);
int ExpandedRunModules(int elements);

// The runs that show a symbol to be in view.
inline constexpr int kOmniHalfElements = 21;
inline constexpr int kWholeSymbolElements = 42;  // Omnidirectional and Limited

}  // namespace kestro::databar
