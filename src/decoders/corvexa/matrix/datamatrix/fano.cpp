#include "decoders/corvexa/matrix/datamatrix/fano.h"

#include <algorithm>

#include "decoders/corvexa/core/context.h"

namespace kestro {
namespace {

using datamatrix::ConvolutionalCode;

// A right bit earns 1.
struct Tuning {
  int level;
  int wrongBitPenalty;
  int thresholdStep;
};
constexpr std::array<Tuning, 4> kTunings = {{{50, 31, 20}, {80, 16, 11}, {100, 8, 6}, {140, 4, 1}}};

// Follows the best path through the code's tree for as long as its metric stays above a threshold, and lowers the
// threshold only when no path does.
class FanoDecoder {
 public:
  FanoDecoder(const ConvolutionalCode& code, const Tuning& tuning, BitReader stream)
      : code_(code), tuning_(tuning), steps_(stream.Remaining() / code.outputBits) {
    for (int step = 0; step < steps_; ++step) path_[step].received = stream.Read(code.outputBits);
  }

  bool Finished() const { return depth_ == steps_; }

  void Move() {
    const int metric = path_[depth_].metric;
    const int before = depth_ > 0 ? path_[depth_ - 1].metric : kImpossible;
    if (backingUp_ ? before >= threshold_ : metric < threshold_) return Lateral();
    if (backingUp_) {
      threshold_ -= tuning_.thresholdStep;
    } else if (before < threshold_ + tuning_.thresholdStep) {  // the first visit to this node
      threshold_ += (metric - threshold_) / tuning_.thresholdStep * tuning_.thresholdStep;
    }
    Forward();
  }

  CvxDmBits Information() const {
    CvxDmBits bits;
    for (int step = 1; step <= steps_ - code_.tailSteps; ++step) {
      for (int input = code_.inputBits - 1; input >= 0; --input, ++bits.count) {
        if (path_[step].history >> input & 1) bits.Flip(bits.count);
      }
    }
    return bits;
  }

 private:
  static constexpr int kImpossible = -30000;
  static constexpr int8_t kTried = INT8_MIN;

  struct Node {
    int metric = 0;        // of the path up to here
    uint32_t history = 0;  // the encoder's register
    uint8_t received = 0;  // on the way to the next node
    std::array<int8_t, 8> branchMetrics{};
  };

  std::span<int8_t> BranchesOf(Node& node) const { return std::span(node.branchMetrics).first(1U << code_.inputBits); }

  void Forward() {
    Node& node = path_[depth_];
    for (uint32_t input = 0; int8_t& metric : BranchesOf(node)) {
      const int wrong = std::popcount(code_.Output(code_.Shift(node.history, input++)) ^ node.received);
      metric = static_cast<int8_t>(code_.outputBits - wrong - tuning_.wrongBitPenalty * wrong);
    }
    backingUp_ = !TakeBestBranch();
  }

  // To the next best branch of the node before, or back to that node when it has none left.
  void Lateral() {
    backingUp_ = false;
    if (depth_ == 0) return;
    --depth_;
    backingUp_ = !TakeBestBranch();
  }

  bool TakeBestBranch() {
    Node& node = path_[depth_];
    const std::span<int8_t> branches = BranchesOf(node);
    const auto best = std::ranges::max_element(branches);
    if (*best == kTried) return false;
    Node& next = path_[++depth_];
    next.metric = node.metric + std::exchange(*best, kTried);
    next.history = code_.Shift(node.history, static_cast<uint32_t>(best - branches.begin()));
    return true;
  }

  const ConvolutionalCode& code_;
  const Tuning& tuning_;
  const int steps_;
  std::array<Node, datamatrix::kLegacyMaxBits / 2 + 1> path_;
  int depth_ = 0;
  int threshold_ = 0;
  bool backingUp_ = false;
};

}  // namespace

std::optional<CvxDmBits> CvxDmFanoDecode(const CorvexaContext& ctx, const datamatrix::LegacyLevel& level,
                                         BitReader stream) {
  constexpr int kMaxMoves = 32000;
  FanoDecoder decoder(*level.code, *std::ranges::find(kTunings, level.number, &Tuning::level), stream);
  for (int moves = 0; !decoder.Finished(); ++moves) {
    if (moves == kMaxMoves || ctx.Stopped()) return std::nullopt;
    decoder.Move();
  }
  return decoder.Information();
}

}  // namespace kestro
