// Code 128 from the significant elements of a blurred line: the stop pattern's two outer resolved bars give the
// direction, the start and stop characters seed the class estimates, and the rebuilt module sequence is read six
// elements a character and handed to the Code 128 module's checks and text.
#include <algorithm>
#include <cstdlib>

#include "decoders/qvo/imaging/maths.h"
#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/linear/symbologies/code128_store.h"
#include "decoders/qvo/linear/symbologies/edge/edge_decoders.h"
#include "decoders/symbology/linear/code128.h"

namespace kestro::qvo {

namespace {

constexpr int kFewestPeakWidths = 19;
constexpr int kOuterPeakWidths = 5;  // a start character, or the stop without its narrow middle, at either end
constexpr int kClassSide = 64;       // bar or space index: three counts of 1 to 4
constexpr uint8_t kNoValue = 255;
constexpr int kStopElements = 7;
constexpr uint32_t kHundredths = 100;
constexpr uint8_t kGridColumns = 9;  // single modules between two resolved elements, at most 8

// Indexed by space index and bar index of six counts in printed order.
constexpr std::array<uint8_t, kClassSide * kClassSide> BuildTable() {
  std::array<uint8_t, kClassSide * kClassSide> table{};
  table.fill(kNoValue);
  for (size_t v = 0; v < code128::kPatterns.size(); ++v) {
    const auto& p = code128::kPatterns[v];
    const int bars = 16 * (p[0] - 1) + 4 * (p[2] - 1) + (p[4] - 1);
    const int spaces = 16 * (p[1] - 1) + 4 * (p[3] - 1) + (p[5] - 1);
    table[size_t(spaces * kClassSide + bars)] = uint8_t(v);
  }
  return table;
}
constexpr auto kTable = BuildTable();

enum class Start : uint8_t { A, B, C };

// The four outermost significant elements at one end, from the outside inward.
struct End {
  std::array<uint32_t, 4> w{};
  std::array<int32_t, 4> dev{};
};

End OuterElements(std::span<const uint16_t> widths, std::span<const int16_t> deviations, bool atLineEnd) {
  End e;
  const size_t n = widths.size();
  for (size_t k = 0; k < 4; ++k) {
    const size_t i = atLineEnd ? n - 1 - k : k;
    e.w[k] = widths[i];
    e.dev[k] = deviations[i];
  }
  return e;
}

uint32_t OuterSum(std::span<const uint16_t> peaks, bool atLineEnd) {
  uint32_t sum = 0;
  for (int k = 0; k < kOuterPeakWidths; ++k) sum += peaks[atLineEnd ? peaks.size() - 1 - size_t(k) : size_t(k)];
  return sum;
}

uint32_t Half3(uint32_t x) { return (3 * x) >> 1; }
uint32_t Quarter5(uint32_t x) { return (5 * x) >> 2; }

// The start character from its resolved elements; nullopt when the shapes do not fit.
std::optional<Start> StartOf(const End& q) {
  const auto& Q = q.w;
  if (Q[1] > Half3(Q[0])) return Q[2] <= Half3(Q[0]) ? std::optional(Start::A) : std::nullopt;
  if (Q[1] <= Q[0] / 2) return std::nullopt;
  if (QvoEdgeSignPositive(q.dev[2])) return Q[2] > Q[1] ? std::optional(Start::B) : std::nullopt;
  const bool fits = Q[1] / 2 < Q[3] && Q[3] < Half3(Q[1]) && Q[2] > Quarter5(Q[0]);
  return fits ? std::optional(Start::C) : std::nullopt;
}

uint32_t Abs(int32_t v) { return uint32_t(std::abs(v)); }

// Estimates and means from the stop (P) and start (Q) characters.
void Seed(QvoEdgeDecoderState& s, const End& p, const End& q, Start start) {
  for (auto& byClass : s.classes)
    for (QvoEdgeClass& c : byClass) c.estimate = 0;
  const auto& P = p.w;
  const auto& Q = q.w;
  QvoEdgeClass& d2 = s.Class(2, false);
  d2.estimate = (P[0] + P[3] + Q[0]) / 3;
  d2.mean = d2.estimate * Abs(p.dev[0] + p.dev[3] + q.dev[0]) / 3;
  s.Class(3, false).estimate = P[1];
  s.Class(3, false).mean = P[1] * Abs(p.dev[1]);
  QvoEdgeClass& l3 = s.Class(3, true);
  l3.estimate = P[2];
  l3.mean = P[2] * Abs(p.dev[2]);
  QvoEdgeClass& l2 = s.Class(2, true);
  QvoEdgeClass& l4 = s.Class(4, true);
  switch (start) {
    case Start::A:
      l2.estimate = Q[2], l2.mean = Q[2] * Abs(q.dev[2]);
      l4.estimate = Q[1], l4.mean = Q[1] * Abs(q.dev[1]);
      break;
    case Start::B:
      l2.estimate = Q[1], l2.mean = Q[1] * Abs(q.dev[1]);
      l4.estimate = Q[2], l4.mean = Q[2] * Abs(q.dev[2]);
      break;
    case Start::C:
      l2.estimate = (Q[1] + Q[3]) / 2;
      l4.estimate = 2 * l2.estimate;
      l2.mean = l2.estimate * Abs(q.dev[1] + q.dev[3]) / 2;
      l4.mean = 2 * l3.mean > l2.mean ? 2 * l3.mean - l2.mean : 0;
      break;
  }
  s.Class(4, false).estimate = l4.estimate;
  s.Class(4, false).mean = l4.mean;
}

// The values of the module sequence in reading order: with the stop at the line's end the start comes first and the
// stop is appended; with it at the line's start the stop is stored first and every character is read backwards.
bool ReadCharacters(QvoEdgeDecoders& edge, std::span<uint8_t> values, uint16_t& count) {
  const auto seq = edge.Sequence();
  const bool forward = edge.state.direction;
  const auto store = [&](uint8_t v) {
    if (count >= values.size()) return false;
    values[count++] = v;
    return true;
  };
  size_t at = 0, limit = seq.size();
  if (forward) {
    if (limit < kStopElements) return false;
    limit -= kStopElements;
  } else {
    if (!QvoCode128StopAtEnd(edge, false)) return false;
    if (!store(code128::kStop)) return false;
    at = kStopElements;
  }
  for (; at < limit; at += code128::kCharacterElements) {
    if (at + code128::kCharacterElements > limit) return false;
    uint8_t v = 0;
    if (!QvoCode128EdgeChar(std::span<const uint16_t, 6>(seq.data() + at, 6), forward, v) || !store(v)) return false;
  }
  if (forward) {
    if (!QvoCode128StopAtEnd(edge, true)) return false;
    return store(code128::kStop);
  }
  return true;
}

}  // namespace

bool QvoCode128StopAtEnd(const QvoEdgeDecoders& edge, bool atEnd) {
  const auto seq = edge.Sequence();
  if (seq.size() < kStopElements) return false;
  for (size_t k = 0; k < kStopElements; ++k) {
    // At the line's end as printed; at its start met from the terminating bar.
    const uint16_t expected = code128::kStopPattern[atEnd ? k : kStopElements - 1 - k];
    if (seq[atEnd ? seq.size() - kStopElements + k : k] != expected) return false;
  }
  return true;
}

bool QvoCode128EdgeChar(std::span<const uint16_t, 6> c, bool forward, uint8_t& value) {
  const auto index = [&](uint16_t a, uint16_t b, uint16_t d) {
    const auto ok = [](uint16_t x) { return x >= 1 && x <= 4; };
    return ok(a) && ok(b) && ok(d) ? 16 * (a - 1) + 4 * (b - 1) + (d - 1) : kClassSide;
  };
  const int bars = forward ? index(c[0], c[2], c[4]) : index(c[5], c[3], c[1]);
  const int spaces = forward ? index(c[1], c[3], c[5]) : index(c[4], c[2], c[0]);
  if (bars >= kClassSide || spaces >= kClassSide) return false;
  const uint8_t v = kTable[size_t(spaces * kClassSide + bars)];
  if (v == kNoValue || v > code128::kStartC) return false;
  value = v;
  return true;
}

uint8_t QvoCode128EdgeDecode(QvoEngine& engine, QvoSymbolResult& result) {
  QvoLinearContext& linear = QvoLinear(engine);
  QvoEdgeDecoders& edge = linear.edgeDecoders;
  QvoEdgeDecoderState& s = edge.state;
  const QvoEdgeBuffers& b = linear.edgeBuffers;
  edge.code128Count = 0;
  const QvoCode128Settings settings = QvoCode128SettingsOf(engine);
  const auto peaks = b.PeakWidths();
  if (int(peaks.size()) < kFewestPeakWidths || settings.isbtJoining) return 0;
  QvoEdgeDecoderInit(edge, kGridColumns, kQvoGridRows, kQvoLargestClass);
  s.sequence = edge.sequence.data();

  const auto widths = b.SignificantWidths();
  const auto deviations = b.SignificantDeviations();
  const auto d = b.CentreDistances();
  const size_t n = d.size();
  if (widths.size() < 4 || widths.size() + 1 != n) return 0;
  if (QvoEdgeSignNegative(deviations[0]) && QvoEdgeSignNegative(deviations[1]))
    s.direction = false;  // the stop pattern stands at the line's start
  else if (QvoEdgeSignNegative(deviations[n - 2]) && QvoEdgeSignNegative(deviations[n - 3]))
    s.direction = true;
  else
    return 0;
  const bool stopAtEnd = s.direction;
  const End p = OuterElements(widths, deviations, stopAtEnd);
  const End q = OuterElements(widths, deviations, !stopAtEnd);

  const uint32_t total = kHundredths * b.spanLength;
  const uint32_t stopPart = OuterSum(peaks, stopAtEnd), startPart = OuterSum(peaks, !stopAtEnd);
  if (total <= stopPart) return 0;
  const uint16_t characters = uint16_t(ImgDivRound(total - stopPart, startPart));
  if (characters == 0) return 0;
  edge.code128Module = (total - stopPart) / (uint32_t(code128::kCharacterModules) * characters);

  const bool shapes = QvoEdgeSignNegative(p.dev[1]) && QvoEdgeSignPositive(p.dev[2]) && QvoEdgeSignNegative(q.dev[0]) &&
                      QvoEdgeSignPositive(q.dev[1]) && p.w[1] >= p.w[0];
  if (!shapes) return 0;
  const auto start = StartOf(q);
  if (!start) return 0;
  Seed(s, p, q, *start);

  QvoEdgePositionGrid(s, edge.code128Module);
  QvoEdgeRefine(edge, widths, deviations, QvoSequenceMode::ClassPairs);
  constexpr int16_t kOuterBar = -2;
  if (edge.classList[0] != kOuterBar || edge.classList[n - 2] != kOuterBar) return 0;
  s.sequence[0] = 2;
  if (!QvoBuildModuleSequence(edge, d, 1, int(n), QvoSequenceMode::ClassPairs, edge.code128Module)) return 0;

  QvoCode128State& state = linear.code128;
  uint16_t count = 0;
  if (!ReadCharacters(edge, state.values, count)) return 0;
  edge.code128Count = count;
  state.valueCount = count;
  state.printedDirection = !s.direction;
  for (int i = 0; i < count; ++i)
    state.ordered[size_t(i)] = state.values[size_t(state.printedDirection ? count - 1 - i : i)];
  result.symbolValues = state.printedDirection ? &state.values[size_t(count - 1)] : state.values.data();
  result.symbolValueCount = count;
  result.symbolValueDirection = state.printedDirection ? -1 : 1;
  result.symbology = qvo_id::kCode128;
  result.geometry.corners[0].x = result.geometry.corners[1].x = 0;
  linear.reading.reader.charactersRead = 0;  // no claim on a failed interpretation
  linear.lineStatus = QvoLineStatus::Decoded;
  const uint8_t answer = QvoCode128Interpret(engine, result);
  if (answer == 0 || !QvoStatusDecoded(linear.lineStatus)) return 0;
  if (settings.security == 0)
    result.confirmationCount = 0;
  else if (settings.security <= 2)
    result.confirmationCount = 2;
  return answer;
}

}  // namespace kestro::qvo
