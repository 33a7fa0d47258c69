// What the two halves of the EAN/UPC edge decoder share: the symbol forms, the views of the peak widths that belong
// to the main symbol and to an add-on, and the digit lookup.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/linear/symbologies/edge/edge_decoders.h"
#include "decoders/qvo/protocol/registry.h"

namespace kestro::qvo::ean_edge {

struct FormInfo {
  uint32_t modules;
  uint16_t fewestPeaks, mostPeaks;
  uint16_t elements;
  uint8_t digits;
};
// EAN-13 and UPC-A, EAN-8, UPC-E (whose 50 modules leave out its last guard bar's half).
inline constexpr std::array<FormInfo, 3> kForms = {{{95, 25, 51, 59, 12}, {67, 17, 35, 43, 8}, {50, 13, 26, 33, 6}}};
inline const FormInfo& Info(QvoEanForm form) { return kForms[size_t(form)]; }

// A part of the edge buffers: peak widths with their deviations, centre distances, significant widths and deviations.
struct Part {
  std::span<const uint16_t> peaks;
  std::span<const int16_t> peakDeviations;
  std::span<uint16_t> distances;  // a copy the decoder may adjust
  std::span<const uint16_t> widths;
  std::span<const int16_t> deviations;
};

// An add-on split off the span: the widest light peak width g with `a` entries and `h` centre distances beyond it.
struct Split {
  bool present = false;
  int g = 0, a = 0, h = 0;
  uint16_t gapWidth = 0;
};

struct Decode {
  QvoEngine& engine;
  QvoSymbolResult& result;
  QvoLinearContext& linear;
  QvoEdgeDecoders& edge;
  QvoEdgeDecoderState& s;
  QvoEanEdgeState& ean;
  Split split;
  Part main;
  bool narrowBins = false;
  std::array<uint8_t, 12> digits{};
  int digitCount = 0;

  bool FromEnd() const { return s.direction; }
};

// The digit of four module counts in sequence order, as the element reader's value table has it; bit 6 marks set
// G. With `decidesDirection`, a set G digit among the first two turns the reading to the other direction.
bool Digit(Decode& d, std::span<const uint16_t> counts, bool decidesDirection, uint8_t& out);
int RunLength13(uint32_t width, bool sameColour, uint32_t module);
// The class estimates of every colour from the module width.
void SetEstimates(QvoEdgeDecoderState& s, uint32_t module);
bool StoreOn(const QvoEngine& engine, const GroupField& field);  // of the EAN/UPC store
inline constexpr uint32_t kLowerShare = 40, kUpperShare = 20;    // percent of the class spacing, for the windows
// How the add-on step after the main symbol ended.
enum class AddOnOutcome {
  NotSought,  // add-ons off, or the 14-digit form
  Joined,
  Missed,  // an optional add-on not read: the main symbol stands alone
  RequiredMissing,
};
AddOnOutcome AddOnStep(Decode& d);

}  // namespace kestro::qvo::ean_edge
