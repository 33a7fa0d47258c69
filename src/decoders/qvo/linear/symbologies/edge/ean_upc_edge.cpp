// EAN-13, UPC-A, EAN-8 and UPC-E from the significant elements of a blurred line: an add-on is split off the span,
// the symbol form follows from the number of resolved elements or is tried form by form, and the rebuilt module
// sequence is read against the guards and the digit patterns, then checked and formatted by the EAN/UPC module.
#include "decoders/qvo/linear/symbologies/edge/ean_upc_edge.h"

#include <algorithm>

#include "decoders/qvo/imaging/maths.h"
#include "decoders/qvo/linear/symbologies/ean_upc_store.h"

namespace kestro::qvo {

namespace ean_edge {

namespace store = ean_upc_store;

constexpr int kFewestCentres = 7, kMostCentres = 37;
constexpr int kFewestAddOnEntries = 5;
constexpr uint32_t kHundredths = 100;
constexpr int kGuard = 3, kUpcEEndGuard = 6, kCentreGuard = 5, kDigitEntries = 4;

bool StoreOn(const QvoEngine& engine, const GroupField& f) {
  return QvoModuleStore(engine, store::kGroup).Bits(f.offset, f.firstBit, f.width) != 0;
}

bool AllSingles(std::span<const uint16_t> seq, size_t at, size_t count) {
  if (at + count > seq.size()) return false;
  return std::all_of(seq.begin() + at, seq.begin() + at + count, [](uint16_t v) { return v == 1; });
}

bool FormEnabled(const QvoEngine& engine, QvoEanForm form) {
  switch (form) {
    case QvoEanForm::Ean13:
      return StoreOn(engine, store::kEan13) || StoreOn(engine, store::kUpcA);
    case QvoEanForm::Ean8:
      return StoreOn(engine, store::kEan8);
    default:
      return StoreOn(engine, store::kUpcE);
  }
}

void SetEstimates(QvoEdgeDecoderState& s, uint32_t module) {
  constexpr uint32_t kTwo = 190, kThree = 285, kFour = 380;  // hundredths of a module, blur shrinks the classes
  for (const bool light : {false, true}) {
    s.Class(2, light).estimate = kTwo * module / kHundredths;
    s.Class(3, light).estimate = kThree * module / kHundredths;
    s.Class(4, light).estimate = kFour * module / kHundredths;
  }
}

// The widest light peak width, when it is also the one of the largest deviation and much wider than every other
// resolved element: the gap in front of an add-on.
void SplitAddOn(Decode& d, std::span<const uint16_t> peaks, std::span<const int16_t> dev) {
  int widest = -1, strongest = -1;
  for (int k = 0; k < int(peaks.size()); ++k) {
    if (!QvoEdgeSignPositive(dev[size_t(k)])) continue;
    if (widest < 0 || peaks[size_t(k)] > peaks[size_t(widest)]) widest = k;
    if (strongest < 0 || dev[size_t(k)] > dev[size_t(strongest)]) strongest = k;
  }
  if (widest < 0 || widest != strongest) return;
  const int g = widest;
  uint32_t before = 0, after = 0, other = 0;
  for (int k = 0; k < int(peaks.size()); ++k) {
    if (k < g) before += peaks[size_t(k)];
    if (k > g) after += peaks[size_t(k)];
    if (k != g && dev[size_t(k)] != 0) other = std::max<uint32_t>(other, peaks[size_t(k)]);
  }
  if (peaks[size_t(g)] < ((3 * other) >> 1)) return;
  Split& split = d.split;
  split.g = g;
  split.gapWidth = peaks[size_t(g)];
  if (before >= after) {
    d.ean.mainLength = before, d.ean.addOnLength = after;
    split.a = int(peaks.size()) - 1 - g;
    d.s.direction = false;
  } else {
    d.ean.mainLength = after, d.ean.addOnLength = before;
    split.a = g;
    d.s.direction = true;
  }
  if (split.a <= kFewestAddOnEntries - 1) return;
  const int from = d.s.direction ? 0 : g + 1;
  int merged = 0;
  for (int k = from; k < from + split.a; ++k) merged += QvoEdgeIsZero(uint32_t(dev[size_t(k)])) ? 1 : 0;
  split.h = split.a + 1 - merged;
  split.present = true;
  d.ean.addOnPeaks = uint8_t(split.a);
  d.ean.addOnCentres = uint8_t(split.h);
}

// The main symbol's part of the buffers; with a split the centre distance next to the gap loses the gap's half.
bool MainPart(Decode& d) {
  const QvoEdgeBuffers& b = d.linear.edgeBuffers;
  auto peaks = b.PeakWidths();
  auto dev = b.WidthDeviations();
  const auto centres = b.CentreDistances();
  std::copy(centres.begin(), centres.end(), d.edge.distances.begin());
  std::span<uint16_t> distances(d.edge.distances.data(), centres.size());
  auto widths = b.SignificantWidths();
  auto deviations = b.SignificantDeviations();
  const Split& split = d.split;
  if (split.present) {
    const size_t entries = size_t(split.a + 1), h = size_t(split.h);
    if (peaks.size() <= entries || distances.size() <= h || widths.size() < h) return false;
    const uint16_t half = uint16_t(split.gapWidth / 2);
    if (d.FromEnd()) {
      peaks = peaks.subspan(entries), dev = dev.subspan(entries);
      distances = distances.subspan(h);
      widths = widths.subspan(h), deviations = deviations.subspan(h);
      distances.front() = uint16_t(distances.front() > half ? distances.front() - half : 0);
    } else {
      peaks = peaks.first(peaks.size() - entries), dev = dev.first(dev.size() - entries);
      distances = distances.first(distances.size() - h);
      widths = widths.first(widths.size() - h), deviations = deviations.first(deviations.size() - h);
      // The symmetric case: the last distance reaches the gap's centre, not the symbol's end.
      distances.back() = uint16_t(distances.back() > half ? distances.back() - half : 0);
    }
  } else {
    d.ean.mainLength = kHundredths * b.spanLength;
  }
  d.main = {peaks, dev, distances, widths, deviations};
  return true;
}

enum class Start : uint8_t { Direct, Trials };

// The form the number of resolved elements points to, and whether its module sequence can be built directly.
Start ChooseForm(Decode& d) {
  const int n = int(d.main.distances.size());
  d.ean.form = QvoEanForm::Ean13;
  if (n != 7 && n != 9 && n != 13) return Start::Trials;
  const QvoEanForm direct = n == 7 ? QvoEanForm::UpcE : n == 9 ? QvoEanForm::Ean8 : QvoEanForm::Ean13;
  const QvoEanForm trials = n == 7 ? QvoEanForm::Ean13 : n == 9 ? QvoEanForm::UpcE : QvoEanForm::Ean8;
  uint32_t least = 0xFFFFFFFF, most = 0, sum = 0;
  const auto& peaks = d.main.peaks;
  for (size_t k = 0; k + 1 < peaks.size(); ++k) {
    if (d.main.peakDeviations[k] == 0) continue;
    least = std::min<uint32_t>(least, peaks[k]);
    most = std::max<uint32_t>(most, peaks[k]);
    sum += peaks[k];
  }
  const uint32_t u = d.ean.mainLength / Info(direct).modules;
  if (most < least || most - least >= u) {
    d.ean.form = trials;
    return Start::Trials;
  }
  d.ean.form = direct;
  // Every resolved element a 4-module one: M their mean width, v the module of the rest.
  const uint32_t m = sum / uint32_t(n - 1);
  const int rest = int(Info(direct).modules) - 4 * (n - 1);
  if (rest <= 0) return Start::Trials;
  const uint32_t v = (d.ean.mainLength > sum ? d.ean.mainLength - sum : 0) / uint32_t(rest);
  d.s.rowBase = m, d.s.rowStep = v;
  d.s.Class(4, false).estimate = d.s.Class(4, true).estimate = m;
  if (m < 2 * v) return Start::Trials;
  d.ean.moduleWidth = v;
  return Start::Direct;
}

bool DirectBuild(Decode& d) {
  QvoEdgeMarkSigns(d.edge, d.main.deviations, 4);
  QvoEdgeGridRow(d.s, 3);
  return QvoBuildModuleSequence(d.edge, d.main.distances, 0, int(d.main.distances.size()), QvoSequenceMode::SingleClass,
                                d.ean.moduleWidth);
}

// One form tried: its module width, the stretches shared out, the elements classified and the sequence built.
bool TrialBuild(Decode& d, QvoEanForm form) {
  const FormInfo& info = Info(form);
  const size_t peaks = d.main.peaks.size();
  if (peaks < info.fewestPeaks || peaks > info.mostPeaks || !FormEnabled(d.engine, form)) return false;
  const uint32_t module = ImgDivRound(d.ean.mainLength, info.modules);
  std::span<uint16_t> split(d.edge.splitWidths.data(), peaks);
  if (!QvoSplitMergedWidths(d.main.peaks, d.main.peakDeviations, module, RunLength13, split)) return false;
  d.ean.moduleWidth = module;
  SetEstimates(d.s, module);
  if (!QvoEdgeClassify(d.edge, split, d.main.peakDeviations, kLowerShare, kUpperShare)) return false;
  d.ean.classified = true;
  QvoEdgeRefine(d.edge, split, d.main.peakDeviations,
                d.narrowBins ? QvoSequenceMode::SingleClass : QvoSequenceMode::KeepClasses);
  QvoEdgePositionGrid(d.s, module);
  if (!QvoBuildModuleSequence(d.edge, d.main.distances, 0, int(d.main.distances.size()), QvoSequenceMode::ClassPairs,
                              module))
    return false;
  return d.edge.Sequence().size() >= info.elements;
}

// The guards and digits of a built sequence; the digits read so far either way.
bool ReadDigits(Decode& d, QvoEanForm form) {
  const auto seq = d.edge.Sequence();
  const bool upcE = form == QvoEanForm::UpcE;
  size_t at = kGuard, endGuard = kGuard;
  d.digitCount = 0;
  if (upcE) {
    if (AllSingles(seq, 0, kUpcEEndGuard)) {
      d.s.direction = true;
      at = kUpcEEndGuard;
    } else if (AllSingles(seq, 0, kGuard)) {
      d.s.direction = false;
      endGuard = kUpcEEndGuard;
    } else {
      return false;
    }
  } else if (!AllSingles(seq, 0, kGuard)) {
    return false;
  }
  const int centreAfter = form == QvoEanForm::Ean13 ? 6 : form == QvoEanForm::Ean8 ? 4 : -1;
  bool centreRead = false, restarted = false;
  while (at + endGuard < seq.size()) {
    if (d.digitCount == centreAfter && !centreRead) {
      if (!AllSingles(seq, at, kCentreGuard)) return false;
      at += kCentreGuard;
      centreRead = true;
      continue;
    }
    if (at + kDigitEntries > seq.size()) return false;
    uint8_t digit = 0;
    if (Digit(d, seq.subspan(at, kDigitEntries), !upcE, digit) && size_t(d.digitCount) < d.digits.size()) {
      d.digits[size_t(d.digitCount++)] = digit;
      at += kDigitEntries;
      continue;
    }
    if (restarted) break;
    restarted = true;
    if (upcE && d.FromEnd()) {
      // Not the end guard after all: read forward from behind the start guard.
      d.s.direction = false;
      at = kGuard, endGuard = kUpcEEndGuard;
    } else if (d.narrowBins) {
      return false;
    } else if (d.digitCount < 2) {
      at = kGuard + 2;
    } else {
      break;
    }
    d.digitCount = 0;
    centreRead = false;
  }
  return d.digitCount == Info(form).digits && at + endGuard == seq.size() && AllSingles(seq, at, endGuard);
}

// The digits in printed order, checked and made the result's data.
bool Deliver(Decode& d) {
  std::array<uint8_t, 12> printed{};
  const int n = d.digitCount;
  for (int i = 0; i < n; ++i) printed[size_t(i)] = d.digits[size_t(d.FromEnd() ? n - 1 - i : i)];
  return QvoEanUpcDeliverDigits(d.engine, d.result, std::span<const uint8_t>(printed.data(), size_t(n)));
}

}  // namespace ean_edge

using namespace ean_edge;

void QvoEanEdgeInit(QvoEdgeDecoders& edge) {
  QvoEdgeDecoderInit(edge, kQvoGridColumns, kQvoGridRows, kQvoLargestClass);
  edge.state.sequence = edge.sequence.data();
  edge.ean = QvoEanEdgeState{};
}

bool QvoEanEdgeGapOk(const QvoEanEdgeState& ean, uint32_t gap) {
  constexpr uint32_t kLeast = 8, kMost = 10;  // modules of the gap in front of an add-on
  return kLeast * ean.moduleWidth < gap && gap < kMost * ean.moduleWidth;
}

uint8_t QvoEanUpcEdgeDecode(QvoEngine& engine, QvoSymbolResult& result) {
  QvoLinearContext& linear = QvoLinear(engine);
  QvoEdgeDecoders& edge = linear.edgeDecoders;
  const QvoEdgeBuffers& b = linear.edgeBuffers;
  const int n = int(b.CentreDistances().size());
  if (n < kFewestCentres || n > kMostCentres) return 0;
  QvoEanEdgeInit(edge);
  Decode d{engine, result, linear, edge, edge.state, edge.ean, {}, {}};
  d.narrowBins = engine.scanPass.result & scan_pass_result::kNarrowBins;
  d.s.direction = true;
  const auto peaks = b.PeakWidths();
  const auto dev = b.WidthDeviations();
  if (peaks.size() < 2) return 0;
  if (StoreOn(engine, store::kAddOn2) || StoreOn(engine, store::kAddOn5)) {
    SplitAddOn(d, peaks, dev);
  } else {
    // Without add-ons the guards at both ends are unresolved stretches, not much narrower than the next element.
    const size_t last = peaks.size() - 1;
    if (dev[0] != 0 || dev[last] != 0 || 3 * uint32_t(peaks[1]) > 4 * uint32_t(peaks[0]) ||
        3 * uint32_t(peaks[last - 1]) > 4 * uint32_t(peaks[last]))
      return 0;
  }
  if (!MainPart(d) || d.main.distances.size() < 2) return 0;

  const Start start = ChooseForm(d);
  bool direct = start == Start::Direct;
  bool read = false;
  for (int f = int(d.ean.form); f <= int(QvoEanForm::UpcE); ++f) {
    const QvoEanForm form = QvoEanForm(f);
    d.ean.form = form;
    if (direct) {
      if (!DirectBuild(d)) return 0;
    } else if (!TrialBuild(d, form)) {
      continue;
    }
    direct = false;
    if (ReadDigits(d, form)) {
      read = true;
      break;
    }
    if (form == QvoEanForm::UpcE || d.digitCount > 1) return 0;
  }
  if (!read) return 0;
  linear.eanUpc.upcEConverted = false;
  if (!Deliver(d)) return 0;
  const AddOnOutcome addOn = AddOnStep(d);
  if (addOn == AddOnOutcome::RequiredMissing) return 0;

  result.postCheck = nullptr;
  result.reencoder = QvoEanUpcReencode;
  result.secondPostCheck = QvoEanUpcFormat;
  result.rawDataLength = 0;
  // A read that may have missed its optional add-on waits for as many equal reads as the line decoder's would, so
  // that a line which reads the add-on can still deliver it; any other read needs no more than itself.
  result.confirmationCount =
      addOn == AddOnOutcome::Missed ? QvoModuleStore(engine, store::kGroup).Byte(store::kAddOnHold.offset) : 1;
  result.kind = QvoResultKind::Decoded;
  result.geometry.corners[0].x = result.geometry.corners[1].x = 0;
  linear.lineStatus = QvoLineStatus::Decoded;
  return 1;
}

}  // namespace kestro::qvo
