// What the three DataBar variants share: finders, width normalisation, slots, settings and identifiers.
#include <algorithm>
#include <numeric>
#include <utility>

#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/linear/symbologies/databar.h"
#include "decoders/qvo/linear/symbologies/databar_line.h"
#include "decoders/qvo/linear/symbologies/databar_store.h"
#include "decoders/symbology/gs1/databar_characters.h"

namespace kestro::qvo {

namespace {

namespace store = databar_store;

// A finder's pair sums against its fourteen modules before the closing single one; the ratio window of its wide
// middle against its narrow end tells a finder from data (cross-multiplied: 19/5 < ratio < 25/3).
constexpr uint32_t kFinderPairModules = 14;
constexpr uint32_t kRatioLowNumerator = 19, kRatioLowDenominator = 5;
constexpr uint32_t kRatioHighNumerator = 25, kRatioHighDenominator = 3;
constexpr uint32_t kWidestElement = 9;

// Both bounds are strict, and a zero narrow sum fails the upper one, so missing elements are never
// taken for a finder. Example: wide 10 and narrow 2 give 50 > 38 and 30 < 50, which passes.
bool InFinderRatio(uint32_t wide, uint32_t narrow) {
  return wide * kRatioLowDenominator > narrow * kRatioLowNumerator &&
         wide * kRatioHighDenominator < narrow * kRatioHighNumerator;
}

// The index in the table is the finder value. Two widths are enough to tell the entries apart,
// because the last two elements are single modules and the third width is what remains of the
// fifteen.
template <size_t N>
std::optional<uint8_t> FinderByFirstWidths(const std::array<Pattern<5>, N>& finders, int e0, int e1) {
  for (size_t v = 0; v < N; ++v)
    if (finders[v][0] == e0 && finders[v][1] == e1) return uint8_t(v);
  return std::nullopt;
}

}  // namespace

// Adding half the divisor before the integer division rounds halves up. Width 30 of 14 modules in
// a total of 100 is 4.2 modules: (840 + 100) / 200 = 4.
uint32_t QvoWidthScale(uint32_t width, uint32_t modules, uint32_t total) {
  if (total == 0) return 0;
  return (2 * width * modules + total) / (2 * total);
}

// The narrow closing pair is looked for at the line's far side first, then at its near side.
// Widths 3 8 2 1 1 give 10 against 2 and return true; mirrored, 1 1 2 8 3 fails the first test
// with 3 against 11 and returns false. A returned false is therefore still a finder, and callers
// must test for the empty optional separately.
std::optional<bool> QvoFinderOrientation(std::span<const uint16_t, 5> e) {
  if (InFinderRatio(uint32_t(e[1]) + e[2], uint32_t(e[3]) + e[4])) return true;
  if (InFinderRatio(uint32_t(e[2]) + e[3], uint32_t(e[0]) + e[1])) return false;
  return std::nullopt;
}

std::optional<QvoDataBarFinder> QvoDataBarFinderValue(std::span<const uint16_t, 5> elements, QvoFinderSet set) {
  const std::optional<bool> printed = QvoFinderOrientation(elements);
  if (!printed) return std::nullopt;
  std::array<uint32_t, 5> e;
  // From here on the elements stand in printed order, so one set of equations serves both
  // directions.
  for (size_t i = 0; i < e.size(); ++i) e[i] = elements[*printed ? i : e.size() - 1 - i];
  const uint32_t total = e[0] + e[1] + e[2] + e[3];  // P0 + P2
  const auto modules = [&](uint32_t sum) { return int(QvoWidthScale(sum, kFinderPairModules, total)); };
  // Sums of neighbouring elements run between edges of the same kind, so evenly spread ink cancels
  // out where single widths would be off.
  const int p0 = modules(e[0] + e[1]), p1 = modules(e[1] + e[2]), p2 = modules(e[2] + e[3]);
  const int p3 = modules(e[3] + e[4]);
  if (p3 != 2 || p0 + p2 != int(kFinderPairModules)) return std::nullopt;
  // The fourth element is one module, so the third is p2 - 1 and the second p1 less that. Widths
  // 12 32 8 4 4 total 56 without the last: p0 = 11, p1 = 10, p2 = 3, p3 = 2, hence e1 = 8 and e0 =
  // 3.
  const int e1 = p1 + 1 - p2, e0 = p0 - e1;
  if (e1 < 1 || e1 > 8 || e0 < 1 || e0 > 3) return std::nullopt;
  const auto value = set == QvoFinderSet::Omni ? FinderByFirstWidths(databar::kOmniFinders, e0, e1)
                                               : FinderByFirstWidths(databar::kExpandedFinders, e0, e1);
  if (!value) return std::nullopt;
  return QvoDataBarFinder{*value, *printed};
}

// Works backwards from one known width: each pair sum less the width already found gives the
// element before it. With 17 modules over 68 units, a last width of 8 beside a neighbour of 12
// known as 3 modules gives 5 - 3 = 2; a width of 4 before it gives 3 - 2 = 1. On failure, out may
// be partly written.
bool QvoNormaliseWidths(std::span<const uint16_t> widths, uint16_t neighbour, uint32_t modules, uint32_t known,
                        QvoNormalise mode, std::span<int> out) {
  const size_t n = widths.size();
  if (n < 2 || out.size() < n) return false;
  const uint32_t total = std::accumulate(widths.begin(), widths.end(), 0u);
  if (total == 0) return false;
  const auto pairModules = [&](uint32_t sum) { return int(QvoWidthScale(sum, modules, total)); };
  if (mode == QvoNormalise::Neighbour) {
    if (neighbour == 0) return false;
    out[n - 1] = pairModules(uint32_t(widths[n - 1]) + neighbour) - int(known);
  } else {
    // The closing pair measures two modules: between 1.5 and 2.5; the pair of elements before it at least 2.5.
    if (n < 4) return false;
    // Doubled to keep the half-module limits in integers: 3 x total stands for 1.5 modules and 5 x
    // total for 2.5, both limits included.
    const uint32_t twice = 2 * (uint32_t(widths[n - 2]) + widths[n - 1]) * modules;
    if (twice < 3 * total || twice > 5 * total) return false;
    if (2 * (uint32_t(widths[n - 4]) + widths[n - 3]) * modules < 5 * total) return false;
    out[n - 1] = int(known);
  }
  if (out[n - 1] < 1 || out[n - 1] > int(kWidestElement)) return false;
  // An error in one width passes to all those before it with alternating sign, so the range is
  // tested at each step.
  for (size_t i = n - 1; i-- > 0;) {
    out[i] = pairModules(uint32_t(widths[i]) + widths[i + 1]) - out[i + 1];
    if (out[i] < 1 || out[i] > int(kWidestElement)) return false;
  }
  return true;
}

// A value is displaced only after its confirmations are used up. From count 3, a steady dissenter
// lowers it to 2, 1 and 0, and its fourth reading takes over with count 1. The same value under
// another finder tag counts as dissent. At count 0 the value stays in the slot, so readers must
// test the count as well.
void QvoDataBarMerge(QvoDataBarSlot& slot, uint16_t value, uint8_t tag, uint8_t checksum, QvoSlotRule rule) {
  constexpr uint8_t kMostConfirmations = 3;
  const auto lower = [&slot] {
    if (slot.count > 0) --slot.count;
  };
  if (slot.value == QvoDataBarSlot::kEmpty) {
    slot.value = value;
    slot.tag = tag;
    slot.checksum = checksum;
    slot.count = 1;
  } else if (value == slot.value && tag == slot.tag) {
    slot.count = std::min<uint8_t>(slot.count + 1, kMostConfirmations);
  } else if (slot.alternative == QvoDataBarSlot::kEmpty) {
    lower();
    slot.alternative = value;
    slot.alternativeTag = tag;
  } else if (value == slot.alternative && tag == slot.alternativeTag) {
    if (slot.count == 0) {
      // The old value becomes the alternative and can win its place back. The checksum comes from
      // this reading, since none is kept for the alternative.
      slot.alternative = std::exchange(slot.value, value);
      slot.alternativeTag = std::exchange(slot.tag, tag);
      slot.checksum = checksum;
      slot.count = 1;
    } else {
      lower();
    }
  } else {
    slot.alternative = value;
    slot.alternativeTag = tag;
    if (rule == QvoSlotRule::Omni) lower();
  }
}

void QvoDataBarOmniReset(QvoEngine& engine) {
  QvoDataBarOmniState& omni = QvoLinear(engine).dataBar.omni;
  omni.slots.fill({});
  omni.heldLine = {};
}
// Finish copies the held line to completedFrom before calling this, as the outline would otherwise
// be lost. The per-line fields are left alone; Decode clears them at the start of a line.
void QvoDataBarExpandedReset(QvoEngine& engine) {
  QvoDataBarExpandedState& expanded = QvoLinear(engine).dataBar.expanded;
  expanded.slots.fill({});
  expanded.heldLine = {};
}

// Slots and held lines survive, since characters gathered on earlier lines must still be there for
// the next one.
void QvoDataBarLineReset(QvoEngine& engine) {
  QvoDataBarState& state = QvoLinear(engine).dataBar;
  state.omni.heldLine.noteNext = state.expanded.heldLine.noteNext = false;
  state.completedFrom.reset();
}

void QvoDataBarNoteLine(QvoEngine& engine, QvoPoint start, QvoPoint end) {
  QvoDataBarState& state = QvoLinear(engine).dataBar;
  for (QvoDataBarHeldLine* line : {&state.omni.heldLine, &state.expanded.heldLine}) {
    // The exchange comes first so that the note is spent even when a line is already held; only
    // the first line of a symbol is kept.
    if (!std::exchange(line->noteNext, false) || line->held) continue;
    line->start = start;
    line->end = end;
    line->held = true;
  }
  const auto completed = std::exchange(state.completedFrom, std::nullopt);
  QvoSymbolResult& result = engine.result;
  if (!completed || result.kind != QvoResultKind::Decoded) return;
  const auto point = [](QvoPoint p) { return QvoResultPoint{uint16_t(std::max(p.x, 0)), uint16_t(std::max(p.y, 0))}; };
  // End before start, so that the corners run round the outline after corners 0 and 1, which lie
  // on the completing line.
  result.geometry.corners[2] = point(completed->end);
  result.geometry.corners[3] = point(completed->start);
}

void QvoDataBarSetup(QvoEngine& engine) {
  constexpr uint32_t kFewestElements = 23;  // one finder and a character on each side, with the guard
  constexpr uint32_t kWidestRatio = 9;      // of a finder's wide element against its narrow ones
  QvoDataBarOmniReset(engine);
  const QvoStoreBits bits = QvoModuleStore(engine, store::kGroup);
  // Limited alone leaves the scan limits as they are.
  if (bits.Bit(0, store::kOmniEnabled.firstBit) || bits.Bit(0, store::kExpandedEnabled.firstBit)) {
    QvoCandidateScan& scan = QvoLinear(engine).reading.scan;
    QvoLowerMinElements(scan, kFewestElements);
    QvoRaiseRatioLimit(scan, kWidestRatio);
  }
}

uint32_t QvoDataBarAccept(QvoEngine& engine, QvoSymbolResult& result) {
  struct Identifiers {
    uint8_t symbology;
    GroupField codeIdentifier, codeString;
  };
  constexpr Identifiers kByVariant[] = {
      {kDataBarOmniId, store::kOmniCodeIdentifier, store::kOmniCodeString},
      {kDataBarLimitedId, store::kLimitedCodeIdentifier, store::kLimitedCodeString},
      {kDataBarExpandedId, store::kExpandedCodeIdentifier, store::kExpandedCodeString},
  };
  const QvoStoreBits bits = QvoModuleStore(engine, store::kGroup);
  bool known = false;
  for (const Identifiers& id : kByVariant) {
    if (id.symbology != result.symbology) continue;
    // The identifier may straddle two bytes, so both are joined before the shift: with a first bit
    // of 4 it takes the high half of the first byte and the low half of the second. The store must
    // have a byte after the identifier's offset.
    const uint32_t word =
        uint32_t(bits.Byte(id.codeIdentifier.offset)) | uint32_t(bits.Byte(id.codeIdentifier.offset + 1u)) << 8;
    result.codeIdentifier = uint8_t(word >> id.codeIdentifier.firstBit);
    result.identifierExtra = QvoStoreCodeString(engine, store::kGroup, id.codeString.offset);
    known = true;
  }
  // A symbology outside the table keeps its code identifier and extra as they were and gets '0'
  // here; the result is accepted all the same.
  result.aimCode = known ? 'e' : '0';
  result.aimModifier = '0';
  return 1;
}

// The line the decoders read.

std::optional<QvoDataBarFinder> DataBarLine::FinderEndingAt(int last, QvoFinderSet set) const {
  // The elements are taken in ascending line order whatever the symbol's direction, so
  // printedOrder is relative to the line. A zero width means there is no finder here.
  std::array<uint16_t, 5> e;
  for (int i = 0; i < 5; ++i) {
    e[size_t(i)] = line.Width(last - 4 + i);
    if (e[size_t(i)] == 0) return std::nullopt;
  }
  return QvoDataBarFinderValue(e, set);
}

// Expanded reads nine widths from a character's outer end toward the finder, from either side, so
// the last one is the finder element that QvoNormaliseWidths needs as neighbour. The range is the
// caller's to check.
void DataBarLine::Read(int from, bool forwards, std::span<uint16_t> widths) const {
  for (size_t i = 0; i < widths.size(); ++i) widths[i] = line.Width(forwards ? from + int(i) : from - int(i));
}

bool DataBarLine::Enough(int elements) const { return c + 1 - lineStart >= elements; }

// Corner 0 gets the symbol's printed start: the far end normally, the element c when the symbol
// lies reversed. Only x is set.
void DataBarLine::Place(QvoSymbolResult& result, int start, bool reversed) const {
  const uint16_t far = line.Position(start), near = line.Position(c);
  result.geometry.corners[0].x = reversed ? near : far;
  result.geometry.corners[1].x = reversed ? far : near;
}

DataBarLine DataBarLineOf(QvoEngine& engine) {
  QvoLinearContext& linear = QvoLinear(engine);
  return {linear.reading.line, linear.reading.scan.current, linear.reading.scan.lineStart};
}

// Being disabled does not stop an Expanded decode: Finish asks only once the text is built, and a
// symbol with its linkage flag set is still reported as decoded.
bool DataBarEnabled(const QvoEngine& engine, const GroupField& enable) {
  return QvoModuleStore(engine, store::kGroup).Bit(enable.offset, enable.firstBit);
}

// The result points into the caller's buffer, which must stay unchanged while the result is in
// use. Flags are cleared here, so a caller sets its own afterwards, as it must the kind code,
// which is not touched.
void DataBarFillResult(QvoSymbolResult& result, std::span<uint8_t> text, uint8_t symbology) {
  result.data = text.data();
  result.dataLength = uint16_t(text.size());
  result.direction = 1;
  result.symbology = symbology;
  result.postCheck = QvoDataBarAccept;
  result.dataForm = QvoDataForm::Text;
  result.reencoder = nullptr;
  result.reencoderWord = 0;
  result.flags = 0;
}

// Writes exactly 16 characters and no terminator; digits holds values 0 to 9, at least fourteen of
// them. For a 1 followed by twelve zeros the weighted sum is 3, so the check digit is 7.
void DataBarGtinText(const QvoDecimal& digits, std::span<uint8_t> out) {
  // "01", the thirteen digits behind the linkage digit and their check digit.
  out[0] = '0';
  out[1] = '1';
  std::array<uint8_t, 13> gtin;
  std::copy_n(digits.begin() + 1, gtin.size(), gtin.begin());
  for (size_t i = 0; i < gtin.size(); ++i) out[2 + i] = uint8_t('0' + gtin[i]);
  out[2 + gtin.size()] = uint8_t('0' + QvoGtinCheckDigit(gtin));
}

}  // namespace kestro::qvo
