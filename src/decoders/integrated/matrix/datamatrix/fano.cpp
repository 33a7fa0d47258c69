// The sequential (Fano) search through the tree of the convolutional code: it follows the best branch while the
// path's metric stays above a moving threshold, tries siblings and backs up when it falls below, and lowers the
// threshold when no path passes.
#include <algorithm>
#include <vector>

#include "decoders/integrated/matrix/datamatrix/ecc000.h"
#include "decoders/symbology/datamatrix/legacy.h"

namespace kestro {
namespace {

namespace dm = datamatrix;

inline constexpr int32_t kTried = -30000;  // a branch already taken; also the metric above the root

struct SearchTuning {
  int level;
  const dm::ConvolutionalCode* code;
  int32_t penalty;  // per wrong bit
  int32_t step;     // of the threshold
};

inline constexpr std::array<SearchTuning, 4> kTunings = {{
    {50, &dm::kEcc050, 31, 20},
    {80, &dm::kEcc080, 16, 11},
    {100, &dm::kEcc100, 8, 6},
    {140, &dm::kEcc140, 4, 1},
}};

enum class Move { Forward, Lateral, Back };

class FanoSearch {
 public:
  FanoSearch(const SearchTuning& tuning, std::vector<uint32_t> received)
      : code_(*tuning.code),
        penalty_(tuning.penalty),
        step_(tuning.step),
        depths_(static_cast<int>(received.size())),
        branches_(1 << code_.inputBits),
        received_(std::move(received)),
        path_(static_cast<size_t>(code_.tailSteps + depths_ + 1), 0),
        metric_(static_cast<size_t>(depths_ + 2), 0),
        table_(static_cast<size_t>((depths_ + 1) * branches_), kTried) {
    metric_[0] = kTried;
  }

  // Reaching the last depth takes a move; it must leave at least one of the budget unspent.
  bool Run(int budget) {
    Move last = Move::Forward;
    int moves = 0;
    for (; moves < budget && depth_ < depths_; ++moves) {
      if (last != Move::Back) {
        if (Current() >= threshold_) {
          if (Parent() < threshold_ + step_) {
            while (Current() >= threshold_ + step_) threshold_ += step_;
          }
          last = Forward();
        } else {
          last = Lateral();
        }
      } else if (Parent() < threshold_) {
        threshold_ -= step_;
        last = Forward();
      } else {
        last = Lateral();
      }
    }
    return depth_ >= depths_ && moves < budget;
  }

  // The inputs of depth 1 .. D - m, each the given number of bits.
  uint32_t Input(int depth) const { return path_[static_cast<size_t>(code_.tailSteps + depth)]; }
  int InformationDepths() const { return depths_ - code_.tailSteps; }

 private:
  int32_t Current() const { return metric_[static_cast<size_t>(depth_ + 1)]; }
  int32_t Parent() const { return metric_[static_cast<size_t>(depth_)]; }
  int32_t* Branches(int depth) { return &table_[static_cast<size_t>(depth * branches_)]; }

  uint32_t Expected(int depth, uint32_t input) const {
    uint32_t history = 0;
    for (int back = code_.tailSteps; back >= 1; --back) {
      history = code_.Shift(history, path_[static_cast<size_t>(code_.tailSteps + depth - back)]);
    }
    return code_.Output(code_.Shift(history, input));
  }

  Move Forward() {
    ++depth_;
    int32_t* branch = Branches(depth_);
    const uint32_t got = received_[static_cast<size_t>(depth_ - 1)];
    for (int b = 0; b < branches_; ++b) {
      const int32_t errors = std::popcount(Expected(depth_, static_cast<uint32_t>(b)) ^ got);
      branch[b] = code_.outputBits - errors - penalty_ * errors;
    }
    Take(branch);
    return Move::Forward;
  }

  Move Lateral() {
    if (depth_ == 0) return Move::Lateral;
    int32_t* branch = Branches(depth_);
    if (*std::max_element(branch, branch + branches_) <= kTried) {
      --depth_;
      return Move::Back;
    }
    Take(branch);
    return Move::Lateral;
  }

  // The best untried branch of the current depth.
  void Take(int32_t* branch) {
    const int b = static_cast<int>(std::max_element(branch, branch + branches_) - branch);
    path_[static_cast<size_t>(code_.tailSteps + depth_)] = static_cast<uint32_t>(b);
    metric_[static_cast<size_t>(depth_ + 1)] = Parent() + branch[b];
    branch[b] = kTried;
  }

  const dm::ConvolutionalCode& code_;
  const int32_t penalty_;
  const int32_t step_;
  const int depths_;
  const int branches_;
  std::vector<uint32_t> received_;  // one output group per depth
  std::vector<uint32_t> path_;      // m zero groups, then the input chosen at every depth
  std::vector<int32_t> metric_;     // index d + 1: the path's metric at depth d
  std::vector<int32_t> table_;      // per depth, the branch metrics
  int depth_ = 0;
  int32_t threshold_ = 0;
};

}  // namespace

uint32_t IntgEccBitReader::ReadMsbFirst(int n) {
  uint32_t value = 0;
  for (int i = 0; i < n; ++i) value = value << 1 | (position < bitCount && Bit(position++) ? 1U : 0U);
  return value;
}

uint32_t IntgEccBitReader::ReadLsbFirst(int n) {
  uint32_t value = 0;
  for (int i = 0; i < n; ++i) value |= (position < bitCount && Bit(position++) ? 1U : 0U) << i;
  return value;
}

int32_t IntgEccConvolutionalDecode(int level, IntgEccBitReader& reader, int moveBudget) {
  if (level == 0) return 1;
  const auto tuning = std::ranges::find(kTunings, level, &SearchTuning::level);
  if (tuning == kTunings.end()) return 0;
  const dm::ConvolutionalCode& code = *tuning->code;
  const int depths = reader.Left() / code.outputBits;
  std::vector<uint32_t> received(static_cast<size_t>(depths));
  for (uint32_t& group : received) group = reader.ReadMsbFirst(code.outputBits);

  FanoSearch search(*tuning, std::move(received));
  if (!search.Run(moveBudget) || search.InformationDepths() <= 0) return 0;
  IntgEccBitReader decoded;
  for (int depth = 1; depth <= search.InformationDepths(); ++depth) {
    const uint32_t input = search.Input(depth);
    for (int bit = code.inputBits - 1; bit >= 0; --bit) {
      if ((input >> bit & 1) != 0) decoded.Set(decoded.bitCount);
      ++decoded.bitCount;
    }
  }
  reader = decoded;
  return reader.bitCount;
}

}  // namespace kestro
