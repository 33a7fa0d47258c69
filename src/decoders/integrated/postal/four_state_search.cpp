#include "decoders/integrated/postal/four_state_search.h"

#include <algorithm>

#include "decoders/integrated/core/math/reed_solomon.h"

namespace kestro {
namespace {

constexpr std::array<int32_t, kIntgFourStateFrameBars> kFrame{kIntgBarAscender, kIntgBarTracker};  // start and stop
constexpr std::array<int32_t, 4> kDifferenceWeight{0, 1, 1, 2};  // by read state XOR corrected state
constexpr int kMostCodewords = 32;
constexpr int kMostFramePenalty = 2;  // a filler counts once, a wrong bar twice
constexpr int32_t kErasedCodeword = -1;

// A candidate starts from full marks and loses them for every bar the frame or the correction had to explain away.
constexpr int32_t kFullScore = 100;
constexpr int32_t kFrameMismatchCost = 20;
constexpr int32_t kFrameFillerCost = 10;
constexpr int32_t kDifferenceCost = 10;
constexpr int32_t kDataFillerCost = 5;
constexpr int32_t kLeastScore = -1000;
constexpr int32_t kLeastLead = 29;

using Bars = std::array<int32_t, kIntgFourStateMostBars>;

int32_t& BarAt(Bars& bars, int i) { return bars[static_cast<size_t>(i)]; }
int32_t BarAt(const Bars& bars, int i) { return bars[static_cast<size_t>(i)]; }

int FirstBarOf(int codeword) { return kIntgFourStateFrameBars + kIntgFourStateCodewordBars * codeword; }

// Counts the start and stop bars that are not what the frame asks; false when too many are off.
bool CheckFrame(IntgFourStateCandidate& c) {
  for (const int first : {0, c.bars - kIntgFourStateFrameBars}) {
    for (int k = 0; k < kIntgFourStateFrameBars; ++k) {
      const int32_t state = BarAt(c.read, first + k);
      if (state == kFrame[static_cast<size_t>(k)]) continue;
      if (state == kIntgFillerState) {
        ++c.fillerMismatches;
      } else {
        ++c.mismatches;
      }
    }
  }
  return c.fillerMismatches + 2 * c.mismatches <= kMostFramePenalty;
}

// Corrects the codewords as read and writes the corrected bars; false when the correction fails. Codewords go to the
// decoder last first, as the check words end the symbol.
bool Correct(IntgFourStateCandidate& c) {
  const int words = c.layout->codewords;
  std::array<int32_t, kMostCodewords> codewords{};
  const auto slot = [&](int word) -> int32_t& { return codewords[static_cast<size_t>(words - 1 - word)]; };
  for (int w = 0; w < words; ++w) {
    const auto first = c.read.begin() + FirstBarOf(w);
    const bool erased =
        std::any_of(first, first + kIntgFourStateCodewordBars, [](int32_t state) { return state == kIntgFillerState; });
    slot(w) = erased ? kErasedCodeword : IntgCodewordAt(c.read, FirstBarOf(w));
  }
  const IntgRsOutcome outcome = IntgRsDecode(IntgGetGaloisField(IntgFieldId::Gf64),
                                             std::span(codewords).first(static_cast<size_t>(words)), c.layout->checks);
  if (outcome.status < 0) return false;
  c.erasures = outcome.erasures;
  c.corrections = outcome.status;

  std::copy_n(kFrame.begin(), kIntgFourStateFrameBars, c.corrected.begin());
  for (int w = 0; w < words; ++w) {
    for (int k = 0; k < kIntgFourStateCodewordBars; ++k) {
      const int shift = 2 * (kIntgFourStateCodewordBars - 1 - k);  // the first bar most significant
      BarAt(c.corrected, FirstBarOf(w) + k) = (slot(w) >> shift) & 3;
    }
  }
  for (int i = FirstBarOf(words); i < c.bars - kIntgFourStateFrameBars; ++i) BarAt(c.corrected, i) = BarAt(c.read, i);
  std::copy_n(kFrame.begin(), kIntgFourStateFrameBars, c.corrected.begin() + c.bars - kIntgFourStateFrameBars);
  return true;
}

// Weighs the data bars as read against them as corrected, and sets the score.
void Score(IntgFourStateCandidate& c) {
  for (int i = kIntgFourStateFrameBars; i < c.bars - kIntgFourStateFrameBars; ++i) {
    const int32_t read = BarAt(c.read, i);
    if (read == kIntgFillerState) {
      ++c.fillersInData;
    } else {
      c.differences += kDifferenceWeight[static_cast<size_t>((read ^ BarAt(c.corrected, i)) & 3)];
    }
  }
  c.score = kFullScore - kFrameMismatchCost * c.mismatches - kFrameFillerCost * c.fillerMismatches -
            kDifferenceCost * c.differences - kDataFillerCost * c.fillersInData;
}

}  // namespace

int32_t IntgCodewordAt(const std::array<int32_t, kIntgFourStateMostBars>& states, int first) {
  int32_t value = 0;
  for (int k = 0; k < kIntgFourStateCodewordBars; ++k) value = 4 * value + BarAt(states, first + k);
  return value;
}

const IntgFourStateCandidate* IntgFourStateSearch::FindBest(const IntgPostalStateList& list) {
  Run(list, false);
  Run(list.Turned(), true);
  return Winner();
}

void IntgFourStateSearch::Run(const IntgPostalStateList& list, bool turned) {
  for (const IntgFourStateLayout& layout : layouts_) {
    for (int start = 0; start + layout.Bars() <= list.length; ++start) Try(list, start, layout, turned);
  }
}

void IntgFourStateSearch::Try(const IntgPostalStateList& list, int start, const IntgFourStateLayout& layout,
                              bool turned) {
  if (layout.Bars() > kIntgFourStateMostBars || layout.codewords > kMostCodewords) return;
  IntgFourStateCandidate c;
  c.layout = &layout;
  c.bars = layout.Bars();
  c.turned = turned;
  for (int i = 0; i < c.bars; ++i) BarAt(c.read, i) = list.State(start + i);
  if (!CheckFrame(c) || !Correct(c) || !accept_(c)) return;
  Score(c);
  Offer(c);
}

void IntgFourStateSearch::Offer(const IntgFourStateCandidate& c) {
  if (c.score > best_.score) {
    second_ = best_;
    best_ = c;
  } else if (c.score > second_.score) {
    second_ = c;
  }
}

const IntgFourStateCandidate* IntgFourStateSearch::Winner() const {
  if (best_.score < kLeastScore || best_.score <= second_.score + kLeastLead) return nullptr;
  return &best_;
}

}  // namespace kestro
