// The add-on of the EAN/UPC edge decoder: split off the span or searched beyond it on the line's levels, its module
// sequence rebuilt like the main symbol's, and its two or five digits joined to the data when their parities agree.
#include <algorithm>
#include <cstdlib>

#include "decoders/qvo/linear/symbologies/ean_upc_store.h"
#include "decoders/qvo/linear/symbologies/edge/ean_upc_edge.h"

namespace kestro::qvo::ean_edge {

namespace {

namespace store = ean_upc_store;

constexpr uint32_t kHundredths = 100;
constexpr int kShortestAddOn = 6;          // elements
constexpr uint32_t kTwoDigitModules = 23;  // an add-on of fewer modules has two digits
constexpr int kDelineator = 2, kGuard = 3, kDigitEntries = 4;
constexpr uint32_t kWidestAddOnElement = 5;  // modules: a wider element ends the search

struct Levels {
  const QvoLineElements& line;
  // An index off either end of the line reads as level 0, so the scans below can look at a
  // neighbour without checking it first.
  int Level(int i) const { return i >= 0 && size_t(i) < line.extremeLevels.size() ? line.extremeLevels[size_t(i)] : 0; }
  // The module width is in hundredths of the line's unit, so the element width is scaled to match.
  // With a module of 300, a width of 15 still passes (1500 against 1500) and 16 is too wide.
  bool TooWide(int i, uint32_t module) const { return kHundredths * line.Width(i) > kWidestAddOnElement * module; }
};

// The elements of an add-on beyond the span on the levels of the line: first and last element.
std::optional<std::pair<int, int>> SearchAddOn(const Decode& d) {
  const Levels levels{d.linear.reading.line};
  const int count = levels.line.Count();
  const QvoScanPass& pass = d.engine.scanPass;
  const uint32_t module = d.ean.moduleWidth;
  if (!d.FromEnd()) {
    const int e = pass.spanLastElement;
    const int quiet = levels.Level(e);
    // Skips elements whose level stays within a twentieth of the span's last one. With a level of
    // 200 the limit is 10, so 191 is skipped and 190 is taken as the add-on's first element.
    int a0 = e + 1;
    while (a0 < count && std::abs(levels.Level(a0) - quiet) < quiet / 20) ++a0;
    if (a0 + 5 >= count) return std::nullopt;
    // Six elements are taken for granted, then the scan runs on until a level reaches that of the
    // element before the add-on or an element is too wide. Running off the line instead means no
    // end was found, and the search fails.
    int z = a0 + 5;
    while (z < count && levels.Level(z) < levels.Level(a0 - 1) && !levels.TooWide(z, module)) ++z;
    if (z >= count) return std::nullopt;
    // Steps back over a flat tail, where neighbouring levels hardly differ, so that it is not
    // counted as part of the add-on.
    int t = z - 1;
    while (t > a0 && std::abs(levels.Level(t + 1) - levels.Level(t)) < levels.Level(z - 1) / 20) --t;
    if (t - (a0 - 1) < kShortestAddOn) return std::nullopt;
    return std::pair{a0, t};
  }
  const int f = pass.spanFirstElement;
  if (f < kShortestAddOn) return std::nullopt;
  // The same search mirrored, towards the line's start, with a tenth as the tolerance. For f = 20,
  // i may stay at 18; o then starts at 12, and if it stops at 5 with no flat stretch after it, the
  // result is elements 6 to 18.
  int i = f - 2;
  while (i > 0 && std::abs(levels.Level(i) - levels.Level(i + 1)) < levels.Level(f - 3) / 10) --i;
  if (i - kShortestAddOn < 1) return std::nullopt;
  int o = i - kShortestAddOn;
  while (o > 0 && levels.Level(o) < levels.Level(i + 1) && !levels.TooWide(o, module)) --o;
  if (o <= 0) return std::nullopt;
  int b = o;
  while (b + 1 < i && std::abs(levels.Level(b + 1) - levels.Level(o)) < levels.Level(o) / 10) ++b;
  if (i - b < kShortestAddOn) return std::nullopt;
  return std::pair{b + 1, i};
}

// The add-on's part of the buffers.
bool AddOnPart(Decode& d, Part& part, int& entries, int& centres) {
  const QvoEdgeBuffers& b = d.linear.edgeBuffers;
  const auto peaks = b.PeakWidths();
  const auto dev = b.WidthDeviations();
  const auto all = b.CentreDistances();
  // Works on a copy because ClassifiedSequence overwrites an end distance. The main symbol's
  // distances live in the same array and are lost here, so its sequence has to be read before
  // this.
  std::copy(all.begin(), all.end(), d.edge.distances.begin());
  std::span<uint16_t> distances(d.edge.distances.data(), all.size());
  const auto widths = b.SignificantWidths();
  const auto deviations = b.SignificantDeviations();
  // After a successful search the buffers hold the add-on alone and are taken whole; after a split
  // they still hold the full span, and the add-on is cut from one end.
  if (d.ean.addOnFound) {
    entries = int(peaks.size()), centres = int(distances.size());
    part = {peaks, dev, distances, widths, deviations};
    return true;
  }
  const Split& split = d.split;
  entries = split.a, centres = split.h;
  const size_t a = size_t(split.a), h = size_t(split.h);
  // There is one significant width fewer than there are centre distances. The split counts at
  // least one distance, so h - 1 cannot wrap.
  if (peaks.size() < a + 1 || distances.size() < h || widths.size() + 1 < h) return false;
  if (d.FromEnd()) {
    part = {peaks.first(a), dev.first(a), distances.first(h), widths.first(h - 1), deviations.first(h - 1)};
  } else {
    part = {peaks.last(a), dev.last(a), distances.last(h), widths.last(h - 1), deviations.last(h - 1)};
  }
  return true;
}

// Five digits resolved as 4-module elements alone: every resolved element of 4 modules but the guard's bar of 2.
bool ResolvedSequence(Decode& d, const Part& part, int entries) {
  const uint32_t module = d.ean.moduleWidth;
  // Four full modules, unlike the 3.8 of SetEstimates.
  d.s.Class(4, false).estimate = d.s.Class(4, true).estimate = 4 * module;
  const int n = std::min<int>(entries, kQvoClassListSize);
  for (int k = 0; k < n; ++k) {
    const int16_t v = part.peakDeviations[size_t(k)];
    // The magnitude is the module count and the sign the colour; 0 marks an unresolved entry.
    d.edge.classList[size_t(k)] = v == 0 ? int16_t(0) : QvoEdgeSignPositive(v) ? int16_t(4) : int16_t(-4);
  }
  const int guardBar = d.FromEnd() ? n - 1 : 1;
  if (guardBar >= 0 && guardBar < n) d.edge.classList[size_t(guardBar)] = -2;
  d.edge.classList[size_t(n)] = 0;
  return QvoAddOnModuleSequence(d.edge, part.peaks, part.peakDeviations, 0, entries, module);
}

bool ClassifiedSequence(Decode& d, Part& part, int entries, int centres) {
  const uint32_t module = d.ean.moduleWidth;
  std::span<uint16_t> split(d.edge.splitWidths.data(), part.peaks.size());
  if (!QvoSplitMergedWidths(part.peaks, part.peakDeviations, module, RunLength13, split)) return false;
  QvoEdgeRefine(d.edge, split.first(size_t(entries)), part.peakDeviations, QvoSequenceMode::SingleClass);
  QvoEdgePositionGrid(d.s, module);
  int from = 0;
  if (!d.FromEnd()) {
    // After a split this distance starts inside the gap rather than at the add-on's edge, so the
    // first peak width replaces it.
    if (!d.ean.addOnFound && !part.distances.empty()) part.distances.front() = part.peaks.front();
  } else if (!part.distances.empty()) {
    part.distances.back() = part.peaks.back();
    // A resolved first element gets its module count straight from its class, without the colour's
    // sign, and the builder starts one distance later.
    if (part.peakDeviations.front() != 0) {
      d.s.sequence[0] = uint16_t(std::abs(d.edge.classList[0]));
      from = 1;
    }
  }
  return QvoBuildModuleSequence(d.edge, part.distances, from, centres, QvoSequenceMode::ClassPairs, module);
}

// The digits of the add-on sequence in printed order; 0 when a guard or a digit fails.
int AddOnDigits(Decode& d, std::array<uint8_t, 5>& printed) {
  const auto seq = d.edge.Sequence();
  constexpr uint16_t kGuardPattern[kGuard] = {1, 1, 2};
  // Two digits make 13 entries: guard 3, digit 4, delineator 2, digit 4. Read forward, `at` goes
  // 3, 7, 9, 13; from the end the guard comes last, so the limit is 10 and `at` goes 0, 4, 6, 10.
  size_t at = 0, limit = seq.size();
  if (!d.FromEnd()) {
    if (seq.size() < kGuard || !std::equal(kGuardPattern, kGuardPattern + kGuard, seq.begin())) return 0;
    at = kGuard;
  } else {
    if (seq.size() < kGuard || !std::equal(kGuardPattern, kGuardPattern + kGuard, seq.rbegin())) return 0;
    limit -= kGuard;
  }
  std::array<uint8_t, 5> read{};
  int count = 0;
  while (at < limit) {
    uint8_t digit = 0;
    if (at + kDigitEntries > limit || count >= int(read.size()) ||
        !Digit(d, seq.subspan(at, kDigitEntries), false, digit))
      return 0;
    read[size_t(count++)] = digit;
    at += kDigitEntries;
    // Skipped only between digits. Stray entries after the last digit either fail as a digit or
    // carry `at` past the limit, and both give 0.
    if (at < limit) at += kDelineator;
  }
  if (at != limit) return 0;
  for (int k = 0; k < count; ++k) printed[size_t(k)] = read[size_t(d.FromEnd() ? count - 1 - k : k)];
  return count;
}

bool ReadAddOn(Decode& d) {
  Part part;
  int entries = 0, centres = 0;
  // The zero test also protects the division by the module width below.
  if (!AddOnPart(d, part, entries, centres) || d.ean.moduleWidth == 0) return false;
  const bool fewCentres = centres == 7 || centres == 4;
  // Classes left by a trial build of the main symbol are reused. After a direct build there are
  // none, so they are made here unless the centre count suggests that only wide elements were
  // resolved.
  if (!d.ean.classified && !fewCentres) {
    SetEstimates(d.s, d.ean.moduleWidth);
    if (!QvoEdgeClassify(d.edge, part.widths, part.deviations, kLowerShare, kUpperShare)) return false;
  }
  // Only a split has a measured gap to test. With a module of 300 it must lie strictly between
  // 2400 and 3000.
  if (!d.ean.addOnFound && !QvoEanEdgeGapOk(d.ean, d.split.gapWidth)) return false;
  // With a module of 300, a length of 6000 gives 20 modules and two digits, 14100 gives 47 and
  // five. This only chooses how the sequence is built; AddOnDigits counts the digits itself.
  const bool two = d.ean.addOnLength / d.ean.moduleWidth < kTwoDigitModules;
  const bool resolved = (two && centres == 4) || (!two && centres == 7);
  const bool built = resolved ? ResolvedSequence(d, part, entries) : ClassifiedSequence(d, part, entries, centres);
  if (!built) return false;
  std::array<uint8_t, 5> printed{};
  const int count = AddOnDigits(d, printed);
  return count != 0 &&
         QvoEanUpcAppendAddOn(d.engine, d.result, std::span<const uint8_t>(printed.data(), size_t(count)));
}

}  // namespace

bool Digit(Decode& d, std::span<const uint16_t> c, bool decidesDirection, uint8_t& out) {
  QvoElementReader& reader = d.linear.reading.reader;
  // The reader is the line's own, so its mode and table are set on every call and stay set
  // afterwards.
  reader.mode = reader_mode::kBarByteFirst;
  reader.values = QvoEanUpcValueTable();
  reader.valueColumns = kQvoEanValueColumns;
  // Must precede the packing: a count of 0 would wrap when 1 is taken off, and one above 4 would
  // spill into its neighbour's bits. Counts 3, 2, 1, 1 give low 2 and high 1, hence key 0x102.
  if (std::any_of(c.begin(), c.end(), [](uint16_t v) { return v < 1 || v > 4; })) return false;
  const uint32_t low = uint32_t(c[0] - 1) + 4u * (c[2] - 1), high = uint32_t(c[1] - 1) + 4u * (c[3] - 1);
  const uint8_t value = QvoLookupWidthValue(reader, high << 8 | low);
  constexpr uint8_t kNoValue = 255;
  if (value == kNoValue) return false;
  // Met from its start, the first digits look like set G: the table is laid out for reading from the end.
  if (decidesDirection && d.digitCount < 2 && (value & kQvoEanSetG)) d.s.direction = false;
  // Uses the direction as it stands after the test above, so the digit that turns the reading
  // already has its set bit flipped. Add-on digits never turn it, since the add-on's side was
  // chosen by it.
  out = d.FromEnd() ? value : uint8_t(value ^ kQvoEanSetG);
  return true;
}

int RunLength13(uint32_t width, bool sameColour, uint32_t module) {
  return QvoModuleRunLength(kQvoGridColumns, sameColour, width, module);
}

AddOnOutcome AddOnStep(Decode& d) {
  QvoEngine& engine = d.engine;
  const bool addOns = StoreOn(engine, store::kAddOn2) || StoreOn(engine, store::kAddOn5);
  const QvoSymbolResult& result = d.result;
  const auto starts = [&](std::string_view prefix) {
    return result.symbology == 1 && result.data && result.dataLength >= 3 &&
           std::equal(prefix.begin(), prefix.end(), result.data);
  };
  // Looks at the delivered digits, so the main symbol's data must be in the result before this
  // step. The two prefixes demand an add-on only while five-digit ones are enabled.
  const bool required =
      StoreOn(engine, store::kAddOnRequired) || ((starts("378") || starts("379")) && StoreOn(engine, store::kAddOn5));
  if (!addOns || StoreOn(engine, store::kFourteenDigits))
    return required ? AddOnOutcome::RequiredMissing : AddOnOutcome::NotSought;
  const AddOnOutcome absent = required ? AddOnOutcome::RequiredMissing : AddOnOutcome::Missed;
  if (!d.split.present) {
    const auto found = SearchAddOn(d);
    // The search returns its last element inclusively, while this call takes the end one past it.
    // It refills the shared edge buffers, so views of the main symbol's part must not be used
    // afterwards.
    if (found && QvoPeakWidths(engine, uint32_t(found->first), uint32_t(found->second + 1)) &&
        !d.linear.edgeBuffers.PeakWidths().empty()) {
      uint32_t sum = 0;
      for (const uint16_t w : d.linear.edgeBuffers.PeakWidths()) sum += w;
      d.ean.addOnLength = sum;
      d.ean.addOnCentres = uint8_t(d.linear.edgeBuffers.CentreDistances().size());
      d.ean.addOnPeaks = uint8_t(d.linear.edgeBuffers.PeakWidths().size());
      d.ean.addOnFound = true;
    }
  }
  if (!d.split.present && !d.ean.addOnFound) return absent;
  const uint16_t mainLength = d.result.dataLength;
  const uint8_t mainSymbology = d.result.symbology;
  if (ReadAddOn(d)) return AddOnOutcome::Joined;
  // A failed attempt may already have touched the result, so length and symbology go back to those
  // of the main symbol, which can then stand alone.
  d.result.dataLength = mainLength;
  d.result.symbology = mainSymbology;
  return absent;
}

}  // namespace kestro::qvo::ean_edge
