/*
 * Cuts a fine profile into elements with a width, shade, height and swing, and estimates the
 * narrow width from them. The envelopes have to be in the profile before the records are made, as
 * shades, heights and edge levels are measured against them. The finder walks along the slope and
 * curvature, takes one extreme between each two inflections, and judges the edge between two
 * extremes one inflection late. An edge that counts appends the record of the element it closes;
 * ripple is merged into the open element instead.
 */
#include "decoders/corvexa/lines/element_records.h"

#include <array>
#include <numeric>
#include <optional>

#include "decoders/corvexa/lines/edge_list.h"
#include "decoders/corvexa/lines/envelopes.h"
#include "decoders/corvexa/lines/turns.h"

namespace kestro {
namespace {

using Record = CvxElementRecord;

constexpr int kFullHeight = 16;

struct Extreme {
  int index = 0;
  int shade = Record::kLightest;

  int Depth() const { return CvxAbs(shade - Record::kMidGrey); }
  bool Deep() const { return Depth() >= 2; }
};

// Edges are taken to lie at the inflections of the profile, so that an element shows even where it is a mere
// shoulder on the flank of a wider one. An edge is written at the inflection after it, when both its extremes are
// known.
class ElementFinder {
 public:
  ElementFinder(const CvxProfile& profile, std::vector<Record>& records)
      : profile_(profile), values_(profile.values), records_(records) {}

  void Run() {
    records_.clear();
    if (profile_.Count() > 2) FollowInflections();
    // The last element has no edge of its own and is closed at the last sample.
    Append(kCvxSubsamples * (profile_.Count() - 1), 0, Record::Ending::Shoulder);
  }

 private:
  int Slope(int index) const { return values_[index] - values_[index - 1]; }
  int Curvature(int index) const { return values_[index - 1] + values_[index + 1] - 2 * values_[index]; }

  void FollowInflections() {
    int slopeSign = Slope(1) >= 0 ? 1 : -1;
    int curvatureSign = Curvature(1) >= 0 ? 1 : -1;
    soughtSign_ = slopeSign;
    for (int index = 2; index + 2 < profile_.Count(); ++index) {
      if (slopeSign * Slope(index) < 0) {
        slopeSign = -slopeSign;
        // Of several turns between two inflections, the one furthest in the sought direction wins,
        // and on a tie the later one.
        if (!candidate_ || soughtSign_ * (values_[index - 1] - values_[*candidate_]) >= 0) candidate_ = index - 1;
      }
      if (curvatureSign * Curvature(index) < 0) {
        curvatureSign = -curvatureSign;
        // Curvature that has just become positive means that a crest was left behind, so the edge
        // before that crest should have risen. The new sign is therefore the direction of the
        // previous edge.
        PassInflection(index, curvatureSign);
      }
    }
  }

  // edgeSign: the direction that the edge at the inflection before this one should have had.
  void PassInflection(int index, int edgeSign) {
    // Without a turn of the slope the element is a shoulder, and the sample before the inflection
    // stands for its extreme.
    const int extreme = candidate_.value_or(index - 1);
    const Extreme next{extreme, ShadeAt(extreme)};
    if (element_) {
      Judge({edgeSign, element_->index, next.index}, next);
    } else {
      element_ = next;
    }
    candidate_ = candidate_ ? std::nullopt : std::optional(index);
    // Set only now, because Judge places the edge at the inflection before this one. The first
    // call has no open element and so never uses the initial 0.
    lastInflection_ = index;
  }

  void Judge(const CvxSwing& edge, Extreme next) {
    // Negative when the profile ran against the expected direction, as it does at a shoulder.
    const int swing = values_[edge.Peak()] - values_[edge.Valley()];
    const int gap = profile_.upper[edge.Peak()] - profile_.lower[edge.Valley()];
    const bool sameColour =
        element_->Deep() && next.Deep() && (element_->shade > Record::kMidGrey) == (next.shade > Record::kMidGrey);
    // A backward swing counts as a faint element only if neither extreme is deep. A forward one is
    // ripple if both are deep in the same colour and it fills less than a quarter of the gap.
    const bool ripple = swing < 0 ? element_->Deep() || next.Deep() : sameColour && swing < gap >> 2;
    if (ripple) {
      // The merged element moves on to the new extreme but keeps the deeper of the two shades.
      element_ = {next.index, element_->Depth() > next.Depth() ? element_->shade : next.shade};
      return;
    }
    const auto ending = edge.Rising() ? Record::Ending::Rising : Record::Ending::Falling;
    // Append takes shade and height from element_, so the next extreme may replace it only
    // afterwards.
    Append(swing > 0 ? LevelCrossing(edge, swing, gap) : InflectionPosition(edge), swing,
           swing < 0 ? Record::Ending::Shoulder : ending);
    element_ = next;
    soughtSign_ = -edge.sign;
  }

  // Interpolates a quantity to where the curvature passes zero. The choice of the sample to measure from makes the
  // truncation treat rising and falling edges alike.
  int AtInflection(int before, int after, bool fromAfter) const {
    // Never 0, since the two curvatures have opposite signs or only the first is 0. With
    // curvatures 6 and -2 between positions 144 and 160, the result is 144 + 6 * 16 / 8 = 156, and
    // from the other side 160 - 2 * 16 / 8 = 156.
    const int change = Curvature(lastInflection_ - 1) - Curvature(lastInflection_);
    return (fromAfter ? after : before) +
           CvxMulDiv(Curvature(lastInflection_ - (fromAfter ? 0 : 1)), after - before, change);
  }

  int InflectionPosition(const CvxSwing& edge) const {
    return AtInflection(kCvxSubsamples * (lastInflection_ - 1), kCvxSubsamples * lastInflection_, edge.Rising());
  }

  // The level of the inflection is pulled towards mid-grey as far as the swing fills the gap.
  int LevelCrossing(const CvxSwing& edge, int swing, int gap) const {
    const int steepest = AtInflection(values_[lastInflection_ - 1], values_[lastInflection_], !edge.Rising());
    const int midGrey = (profile_.upper[edge.Peak()] + profile_.lower[edge.Valley()]) >> 1;
    // With a steepest level of 500, mid-grey 400 and a swing of 400 in a gap of 800, the level is
    // 500 - 400 * 100 / 800 = 450. A swing that fills the gap gives mid-grey itself.
    const int level = steepest - CvxMulDiv(swing, steepest - midGrey, gap);
    // These two exits keep the edge strictly between its extremes, and they guarantee that the
    // search below finds a crossing by edge.to at the latest.
    if (edge.sign * (level - values_[edge.from]) <= 0) return kCvxSubsamples * edge.from + 1;
    if (edge.sign * (level - values_[edge.to]) >= 0) return kCvxSubsamples * edge.to - 1;

    int index = edge.from + 1;
    while ((values_[index] >= level) != edge.Rising()) ++index;
    // Measured from the darker sample, truncation acts alike on both kinds of edge. For a level of
    // 450 between 300 and 500, the edge lies 12 sixteenths from the 300, after it when rising and
    // before it when falling.
    const int darker = edge.Rising() ? index - 1 : index;
    return kCvxSubsamples * darker + kCvxSubsamples * (level - values_[darker]) / Slope(index);
  }

  int ShadeAt(int index) const {
    const int belowWhite = profile_.upper[index] - values_[index];
    const int aboveBlack = values_[index] - profile_.lower[index];
    const int gap = belowWhite + aboveBlack;
    int shortfall = 0;
    // In a gap of 800 the margins are 0, 100 and 200, so a value 150 below white comes out two
    // steps short of the lightest shade. White is tested first, so a flat stretch without a gap
    // counts as lightest.
    for (const int margin : {0, gap >> 3, gap >> 2}) {
      if (belowWhite <= margin) return Record::kLightest - shortfall;
      if (aboveBlack <= margin) return Record::kDarkest + shortfall;
      ++shortfall;
    }
    return Record::kMidGrey;
  }

  int HeightAt(int index) const {
    const int black = profile_.lower[index];
    // Values may pass the envelopes, which were drawn in by the noise margin, so the height can
    // fall below 0 or exceed 16.
    return CvxMulDiv(values_[index] - black, kFullHeight, profile_.upper[index] - black);
  }

  void Append(int position, int swing, Record::Ending ending) {
    // Before any inflection there is no open element, and the record gets the lightest shade and
    // half the height.
    records_.push_back({.width = position - (records_.empty() ? 0 : records_.back().position),
                        .shade = element_.value_or(Extreme{}).shade << Record::kShadeBits,
                        .height = element_ ? HeightAt(element_->index) : kFullHeight / 2,
                        .swing = swing,
                        .position = position,
                        .ending = ending});
  }

  const CvxProfile& profile_;
  std::span<const int> values_;
  std::vector<Record>& records_;
  std::optional<Extreme> element_;  // the extreme of the element whose closing edge is awaited
  std::optional<int> candidate_;    // for the extreme after it
  int soughtSign_ = 1;
  int lastInflection_ = 0;
};

}  // namespace

void CvxEnvelopesAndDiffs(const CvxProfile& profile) {
  constexpr CvxEnvelopeDecay kDecay;
  const auto sample = [&](int index) { return CvxEnvelope{profile.values[index], profile.values[index]}; };

  // Needs at least one sample. The forward pass parks its result in the profile, and the backward
  // pass widens it, so that an extreme is felt on both of its sides.
  CvxEnvelope forwards = sample(0);
  for (int index = 0; index < profile.Count(); ++index) {
    forwards = kDecay.Next(forwards, sample(index));
    profile.upper[index] = forwards.upper;
    profile.lower[index] = forwards.lower;
  }
  CvxEnvelope backwards = sample(profile.Count() - 1);
  for (int index = profile.Count() - 1; index >= 0; --index) {
    backwards = kDecay.Next(backwards, sample(index));
    const CvxEnvelope both{std::max(profile.upper[index], backwards.upper),
                           std::min(profile.lower[index], backwards.lower)};
    // Envelopes of 900 and 100 have a gap of 800 and move in by 50, to 850 and 150.
    const int noiseMargin = both.Gap() / 16;  // lets every wide element reach the envelope
    profile.upper[index] = both.upper - noiseMargin;
    profile.lower[index] = both.lower + noiseMargin;
  }
}

void CvxProfileEdgeRecords(const CvxProfile& profile, std::vector<CvxElementRecord>& records) {
  ElementFinder(profile, records).Run();
}

int CvxNarrowWidthEstimate(std::span<const CvxElementRecord> records) {
  constexpr int kNarrowest = 12;
  constexpr int kWidest = 29;
  constexpr int kSpread = 2;
  std::array<int, kWidest + kSpread + 1> histogram{};
  for (const Record& record : records) {
    const bool faded = record.shade == Record::kMidGrey << Record::kShadeBits;
    // Only elements that stay mid-grey are counted. The bounds on the width keep the index inside
    // the histogram.
    if (faded && record.width >= 0 && record.width < std::ssize(histogram)) ++histogram[record.width];
  }
  const auto around = [&](int width) {
    return std::accumulate(histogram.begin() + width - kSpread, histogram.begin() + width + kSpread + 1, 0);
  };
  int best = kNarrowest;
  for (int width = kNarrowest + 1; width <= kWidest; ++width) {
    // Each width is scored with its two neighbours on either side, and a tie keeps the narrower
    // one. Widths 17, 18 and 20 are first all covered at 18, which is the answer; without any
    // counted record it is 12.
    if (around(width) > around(best)) best = width;
  }
  return best;
}

}  // namespace kestro
