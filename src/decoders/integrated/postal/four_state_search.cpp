#include "decoders/integrated/postal/four_state_search.h"

#include <algorithm>

#include "decoders/integrated/core/math/reed_solomon.h"

namespace kestro {
namespace {

constexpr std::array<int32_t, 2> kFrame{kIntgBarAscender, kIntgBarTracker};  // the start bars and the stop bars
constexpr std::array<int32_t, 4> kDifferenceWeight{0, 1, 1, 2};              // by read state XOR corrected state
constexpr int kMostCodewords = 32;
constexpr int32_t kLeastScore = -1000;
constexpr int32_t kLeastLead = 29;

}  // namespace

int32_t IntgCodewordAt(const std::array<int32_t, kIntgFourStateMostBars>& s, int first) {
  return 16 * s[static_cast<size_t>(first)] + 4 * s[static_cast<size_t>(first + 1)] + s[static_cast<size_t>(first + 2)];
}

void IntgFourStateSearch::Run(const IntgPostalStateList& list, bool turned) {
  for (const IntgFourStateLayout& layout : layouts_) {
    for (int s = 0; s + layout.Bars() <= list.length; ++s) Try(list, s, layout, turned);
  }
}

void IntgFourStateSearch::Try(const IntgPostalStateList& list, int start, const IntgFourStateLayout& layout,
                              bool turned) {
  const int n = layout.Bars();
  if (n > kIntgFourStateMostBars || layout.codewords > kMostCodewords) return;
  IntgFourStateCandidate c;
  c.layout = &layout;
  c.bars = n;
  c.turned = turned;
  for (int i = 0; i < n; ++i) c.read[static_cast<size_t>(i)] = list.State(start + i);
  for (const int at : {0, n - 2}) {
    for (int k = 0; k < 2; ++k) {
      const int32_t state = c.read[static_cast<size_t>(at + k)];
      if (state == kFrame[static_cast<size_t>(k)]) continue;
      if (state == kIntgFillerState) {
        ++c.fillerMismatches;
      } else {
        ++c.mismatches;
      }
    }
  }
  if (c.fillerMismatches + 2 * c.mismatches > 2) return;

  const int words = layout.codewords;
  std::array<int32_t, kMostCodewords> codewords{};
  for (int w = 0; w < words; ++w) {
    const int first = 2 + 3 * w;
    const bool erased = std::any_of(c.read.begin() + first, c.read.begin() + first + 3,
                                    [](int32_t v) { return v == kIntgFillerState; });
    codewords[static_cast<size_t>(words - 1 - w)] = erased ? -1 : IntgCodewordAt(c.read, first);
  }
  const IntgRsOutcome outcome = IntgRsDecode(IntgGetGaloisField(IntgFieldId::Gf64),
                                             std::span(codewords).first(static_cast<size_t>(words)), layout.checks);
  if (outcome.status < 0) return;
  c.erasures = outcome.erasures;
  c.corrections = outcome.status;

  std::copy_n(kFrame.begin(), 2, c.corrected.begin());
  for (int w = 0; w < words; ++w) {
    const int32_t v = codewords[static_cast<size_t>(words - 1 - w)];
    for (int k = 0; k < 3; ++k) c.corrected[static_cast<size_t>(2 + 3 * w + k)] = (v >> (4 - 2 * k)) & 3;
  }
  for (int i = 2 + 3 * words; i < n - 2; ++i) c.corrected[static_cast<size_t>(i)] = c.read[static_cast<size_t>(i)];
  std::copy_n(kFrame.begin(), 2, c.corrected.begin() + n - 2);
  if (!accept_(c)) return;

  for (int i = 2; i <= n - 3; ++i) {
    const int32_t r = c.read[static_cast<size_t>(i)];
    if (r == kIntgFillerState) {
      ++c.fillersInData;
    } else {
      c.differences += kDifferenceWeight[static_cast<size_t>((r ^ c.corrected[static_cast<size_t>(i)]) & 3)];
    }
  }
  c.score = 100 - 20 * c.mismatches - 10 * c.fillerMismatches - 10 * c.differences - 5 * c.fillersInData;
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
