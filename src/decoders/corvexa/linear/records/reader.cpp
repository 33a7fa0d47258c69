#include "decoders/corvexa/linear/records/reader.h"

#include <utility>

#include "decoders/corvexa/geometry/point.h"

namespace kestro::records {
namespace {

constexpr int kConfident = 4;        // the confidence of a scale that is sure
constexpr int kMostCandidates = 11;  // cuts tried for one character
constexpr int kNoMatch = 1 << 28;    // a cost above all real ones

// For a character cut from more or fewer records than it has elements. Blur merges two edges at most.
int RecordCountPenalty(int records, int elements) {
  constexpr int kMostLost = 2;
  constexpr int kTooManyLost = Fixed(16);
  constexpr int kPerRecordOff = Fixed(0.25);
  return elements - records > kMostLost ? kTooManyLost : CvxAbs(records - elements) * kPerRecordOff;
}

// A grey stretch may hold narrow elements of two characters: how much of it belongs to the second.
std::optional<int> PartBeyond(Element last, int overshoot, int module) {
  if (last.width <= module || overshoot >= last.width || !last.IsMidGrey()) return std::nullopt;
  if (last.width <= 2 * module) return last.width / 2;
  return std::clamp(overshoot, module, last.width - module);
}

// Elements that may make up a character.
struct Candidate {
  Window window;
  int width = 0;
  int records = 0;

  Candidate With(Element element, int capacity) const {
    Candidate longer{window, width + element.width, records + 1};
    CvxEdgeMerge(longer.window, element, capacity);
    return longer;
  }
};

}  // namespace

Reader::Reader(const CvxElementRecords& line, int first, bool backwards)
    : scale{line.narrowWidth, std::max(line.narrowModules, 1), line.narrowConfidence},
      records_(line.records),
      backwards_(backwards),
      first_(first),
      next_(first) {}

std::optional<Element> Reader::Take() {
  if (carry_) return std::exchange(carry_, std::nullopt);
  if (Remaining() == 0) return std::nullopt;
  const CvxElementRecord& record = Ahead(0);
  const int shade =
      std::clamp(record.shade + shadeOffset_, CvxElementRecord::kDarkest * kOne, CvxElementRecord::kLightest * kOne);
  const int swing = backwards_ && Remaining() > 1 ? Ahead(1).swing : record.swing;
  ++next_;
  return Element{record.width, shade, swing};
}

void Reader::Calibrate(int records, int skipped) {
  if (Remaining() < skipped + records) return;
  int heights = 0;
  for (int offset = 0; offset < records; ++offset) heights += Ahead(skipped + offset).height;
  shadeOffset_ = CvxClassOffset(heights / records);
}

std::optional<Character> Reader::CvxEdgeChar(const ModelSet& models, Order order) {
  const int module = std::max(scale.Of(1), 1);
  const int expected = scale.Of(models.modules);
  // The end is sought within half a character of where it is expected, or, once the scale is sure, within so many
  // modules; a cut off the expected width costs so much a module (16.16), little while the scale is unsure.
  constexpr int kSureToleranceModules = 3;
  constexpr int kSureCostPerModule = kOne / 4;
  constexpr int kUnsureCostPerModule = kOne / 128;
  const bool confident = scale.confidence >= kConfident;
  const int tolerance = confident ? kSureToleranceModules * expected / models.modules : expected / 2;
  const int costPerModuleOff = confident ? kSureCostPerModule : kUnsureCostPerModule;

  std::optional<Character> best;
  Reader afterBest = *this;
  int candidates = 0;
  const auto consider = [&](const Candidate& candidate, const Reader& after) {
    ++candidates;
    const int cutCost = CvxMulDiv(CvxAbs(candidate.width - expected), costPerModuleOff, module) +
                        RecordCountPenalty(candidate.records, models.elements);
    const int affordable = (best ? best->cost : kNoMatch) - cutCost;
    if (affordable <= 0) return;
    const int elements = candidate.window.Count();
    const auto match = CvxMatchWindow(candidate.window, models, order, affordable * elements);
    if (!match) return;
    best = {match->value, cutCost + match->distance / elements};
    afterBest = after;
    const int lastTwoModules = 2 * models.modules;  // the scale follows the last two characters
    afterBest.scale = {expected + candidate.width, lastTwoModules, lastTwoModules / 4 + 1};
  };

  for (Candidate taken; taken.width < expected + tolerance && candidates < kMostCandidates;) {
    const auto element = Take();
    if (!element) break;
    const Candidate shorter = std::exchange(taken, taken.With(*element, models.elements));
    if (taken.width < expected - tolerance) continue;
    consider(taken, *this);
    if (const auto beyond = PartBeyond(*element, taken.width - expected, module)) {
      Reader split = *this;
      split.GiveBack(*element, *beyond);
      consider(shorter.With({element->width - *beyond, element->shade, element->swing}, models.elements), split);
    }
  }
  *this = afterBest;
  return best;
}

int Reader::WidthTaken() const {
  int width = carry_ ? -carry_->width : 0;
  for (int step = first_; step < next_; ++step) width += records_[IndexOf(step)].width;
  return width;
}

CvxSpan Reader::Span() const {
  return backwards_ ? CvxSpan{std::max(IndexOf(next_), 0), IndexOf(first_)} : CvxSpan{first_ - 1, next_ - 1};
}

}  // namespace kestro::records
