// Rows of valid symbols with bars lost, added, stretched and repeated. Without a frame to search, the linear and
// stacked readers see hundreds of times as many inputs as they do behind the frame fuzzer.
#include <vector>

#include "decoders/corvexa/core/requests.h"
#include "fuzz/decoders/engine_settings.h"
#include "fuzz/decoders/symbols.h"

namespace kestro {
namespace {

// Also the element count at which Spoil stops repeating, so a line stays near this size in both
// forms.
constexpr int kLineLength = 2048;  // samples
constexpr int kQuietModules = 12;

// A space first, in the unit of an edge list.
using Widths = std::vector<int>;

// Parity carries the colour: even indices are spaces, odd ones bars. At width 12, the row dark,
// dark, light gives {144}, then {144, 24}, then {144, 24, 12}, and the closing margin makes it
// {144, 24, 156}.
Widths WidthsOf(const std::vector<bool>& row, int moduleWidth) {
  Widths widths{kQuietModules * moduleWidth};
  for (const bool dark : row) {
    // An odd count means that the last element is a space, so a dark module then opens a new
    // element, and a light one does so after a bar.
    if (dark == (widths.size() % 2 == 1)) widths.push_back(0);
    widths.back() += moduleWidth;
  }
  // A row that ends in a bar needs a new space here, or the margin would widen that bar.
  if (widths.size() % 2 == 0) widths.push_back(0);
  widths.back() += kQuietModules * moduleWidth;
  return widths;
}

void Spoil(Widths& widths, Choices& choices) {
  enum Damage { Stretch, Lose, Repeat, Reverse, kDamages };
  const int count = static_cast<int>(widths.size());
  const int place = choices.Below(count);
  const auto first = widths.begin() + place;
  // At most count - place - 1 elements, so Lose leaves at least one and the next Spoil has a place
  // to choose.
  const Widths piece(first, first + choices.Below(count - place));
  switch (choices.Below(kDamages)) {
    case Stretch:
      *first = choices.Between(1, 256);
      break;
    case Lose:
      // Losing an odd number of elements swaps bars and spaces in the rest of the line.
      widths.erase(first, first + std::ssize(piece));
      break;
    case Repeat:
      for (int times = choices.Between(1, 16); times > 0 && widths.size() < kLineLength; --times) {
        // The position is worked out anew each time, because an insertion may move the storage and
        // leave first dangling.
        widths.insert(widths.begin() + place, piece.begin(), piece.end());
      }
      break;
    default:
      std::ranges::reverse(widths);
  }
}

EdgeList EdgesOf(const Widths& widths) {
  EdgeList edges{{0}};
  for (const int width : widths) edges.Add(edges.Length() + width);
  return edges;
}

// Each sample is the mean of the stretch of line that it covers.
Bytes GreysOf(const Widths& widths) {
  // A sample starts as ink and gains 14 for each subsample under a space, so one on an edge gets a
  // grey in between.
  constexpr int kInk = 16;
  constexpr int kPaperPerSubsample = 14;
  Bytes greys(std::min(EdgesOf(widths).Length() / kCvxSubsamples + 1, kLineLength), kInk);
  size_t position = 0;
  for (size_t element = 0; element < widths.size(); ++element) {
    // Stops at the last sample, which cuts off a line longer than kLineLength.
    for (int left = widths[element]; left > 0 && position / kCvxSubsamples < greys.size(); --left, ++position) {
      if (element % 2 == 0) greys[position / kCvxSubsamples] += kPaperPerSubsample;
    }
  }
  return greys;
}

void Show(CorvexaContext& ctx, const Widths& widths, Choices& choices) {
  if (!choices.OneIn(8)) return CvxDecode(ctx, EdgesOf(widths));
  const Bytes greys = GreysOf(widths);
  const CvxLineSamples line = CvxLineSamples::Of(greys);
  if (choices.OneIn(2)) return CvxDecode(ctx, CvxBlurredLineSamples{line});
  CvxDecode(ctx, CvxModeLineSamples{-choices.Below(2), line});
}

void Sweep(Choices choices) {
  constexpr int kMostLines = 48;
  // Declared before the context, whose timer callback refers to it, and so destroyed after it.
  uint32_t nowMs = 0;
  const CvxHandle ctx = CvxCreate(kLineLength, 1);
  CvxSetCallbacks(*ctx, {.processResult = [](const CvxDecodeResult& segment) { Consume(segment.message); },
                         .milliSecondTimer = [&] { return nowMs; }});
  ChooseCorvexaSettings(*ctx, choices);
  for (int symbols = choices.Between(1, 3); symbols > 0; --symbols) {
    const ModuleRows rows = EncodeModules(ChooseSymbol(choices));
    const int moduleWidth = choices.Between(12, 64);
    // A one-row symbol gets 1 to 6 lines. Twenty rows shown three times would make 60, which is
    // cut to 48.
    const int lines = std::min(static_cast<int>(rows.size()) * choices.Between(1, 6), kMostLines);
    for (int line = 0; line < lines; ++line, nowMs += 20) {
      Widths widths = WidthsOf(rows[line % rows.size()], moduleWidth);
      while (choices.OneIn(3)) Spoil(widths, choices);
      Show(*ctx, widths, choices);
    }
  }
}

}  // namespace
}  // namespace kestro

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kestro::Sweep(kestro::Choices({data, size}));
  return 0;
}
