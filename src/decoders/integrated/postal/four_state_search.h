// The search shared by the four-state codes that frame their codewords with the same start and stop bars (Australia
// Post and the format-identifier code): every start and layout in both reading directions, the codewords corrected by
// Reed-Solomon over GF(64), each candidate scored by how far its bars had to be corrected. The best is taken when it
// is clearly ahead of the next.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "decoders/integrated/postal/state_list.h"

namespace kestro {

inline constexpr int kIntgFourStateFrameBars = 2;  // the start bars, and again the stop bars
inline constexpr int kIntgFourStateCodewordBars = 3;

// The customer information and item characters of these codes, by codeword.
inline constexpr std::string_view kIntgFourStateCharacters =
    "ABC DEF#GHIabcdeJKLfMNOgPQRhijklSTUmVWXnYZ0opqrs123t456u789vwxyz";

struct IntgFourStateLayout {
  int codewords;  // the check words included
  int checks;
  int extraBars = 0;  // after the codewords, taken as read

  int Bars() const { return kIntgFourStateFrameBars + DataBars() + kIntgFourStateFrameBars; }
  int DataBars() const { return kIntgFourStateCodewordBars * codewords + extraBars; }
};

inline constexpr int kIntgFourStateMostBars = 200;
inline constexpr int32_t kIntgFourStateNoScore = -1000000;

struct IntgFourStateCandidate {
  const IntgFourStateLayout* layout = nullptr;
  int bars = 0;
  bool turned = false;
  int mismatches = 0;  // of the start and stop bars
  int fillerMismatches = 0;
  int32_t differences = 0;  // weighted, between the data bars as read and as corrected
  int fillersInData = 0;
  int erasures = 0;
  int corrections = 0;
  int32_t score = kIntgFourStateNoScore;
  std::array<int32_t, kIntgFourStateMostBars> read{};
  std::array<int32_t, kIntgFourStateMostBars> corrected{};
};

class IntgFourStateSearch {
 public:
  // Judges a corrected candidate by its symbology's own rules; false drops it.
  using Accept = bool (*)(const IntgFourStateCandidate& candidate);

  IntgFourStateSearch(std::span<const IntgFourStateLayout> layouts, Accept accept)
      : layouts_(layouts), accept_(accept) {}

  // Tries every start and layout on the list read forwards and turned; the best candidate when it is clearly ahead
  // of the next.
  const IntgFourStateCandidate* FindBest(const IntgPostalStateList& list);

 private:
  void Run(const IntgPostalStateList& list, bool turned);
  const IntgFourStateCandidate* Winner() const;
  void Try(const IntgPostalStateList& list, int start, const IntgFourStateLayout& layout, bool turned);
  void Offer(const IntgFourStateCandidate& c);

  std::span<const IntgFourStateLayout> layouts_;
  Accept accept_;
  IntgFourStateCandidate best_;
  IntgFourStateCandidate second_;
};

// Three corrected bars as a codeword, first bar most significant.
int32_t IntgCodewordAt(const std::array<int32_t, kIntgFourStateMostBars>& states, int first);

}  // namespace kestro
