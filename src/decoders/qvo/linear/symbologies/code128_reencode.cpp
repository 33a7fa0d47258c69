// Element widths of a Code 128 symbol rebuilt from its text or from its stored values.
#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/linear/core/reencode.h"
#include "decoders/symbology/linear/code128.h"

namespace kestro::qvo {

namespace {

// The pattern table holds six elements for each value, so this bar has to be added after the stop.
constexpr uint8_t kFinalBar = 2;  // the stop pattern's seventh element

void AppendValue(QvoWidthBuffer& widths, int value) {
  for (const uint8_t m : code128::kPatterns[size_t(value)]) appendElement(widths, m);
}

// Values with the running check: a start value restarts it.
class ValueWriter {
 public:
  explicit ValueWriter(QvoCode128State& state, QvoWidthBuffer& widths) : state_(state), widths_(widths) {}
  // The start value counts once and the first value after it has weight 1 too. Start B (104) and
  // 'A' (33) give 137 mod 103 = 34; 'B' (34) with weight 2 then gives 102.
  void Put(int value) {
    if (code128::IsStart(value)) {
      state_.reencodeSum = uint16_t(value);
      state_.reencodeWeight = 1;
    } else {
      state_.reencodeSum = uint16_t((state_.reencodeSum + value * state_.reencodeWeight++) % code128::kCheckModulus);
    }
    AppendValue(widths_, value);
  }
  void Close() {
    AppendValue(widths_, state_.reencodeSum);
    AppendValue(widths_, code128::kStop);
    appendElement(widths_, kFinalBar);
  }

 private:
  QvoCode128State& state_;
  QvoWidthBuffer& widths_;
};

}  // namespace

// The values already include start, check character and stop, so no sum is formed.
bool QvoCode128ReencodeValueSpan(std::span<const uint8_t> values, int8_t direction, QvoWidthBuffer& widths) {
  appendElement(widths, kQvoQuietZoneModules);
  for (size_t i = 0; i < values.size(); ++i) {
    const uint8_t v = values[direction >= 0 ? i : values.size() - 1 - i];
    // Refuses the reversed stop and anything above it; the widths appended so far stay in the
    // buffer.
    if (v > code128::kStop) return false;
    AppendValue(widths, v);
  }
  appendElement(widths, kFinalBar);
  return true;
}

// Starts in set B and goes to set A for control characters: 'A' (65) becomes 33, a tab (9) becomes
// code A and 73. Set C is never used, so digits take a character each and the widths can differ
// from those of the printed symbol. A character above 127 fails.
bool QvoCode128ReencodeSpan(QvoEngine& engine, std::span<const uint8_t> text, int8_t direction,
                            QvoWidthBuffer& widths) {
  constexpr uint8_t kFirstPrintable = 32, kLastCharacter = 127;
  constexpr int kControlOffset = 64;
  appendElement(widths, kQvoQuietZoneModules);
  ValueWriter writer(QvoLinear(engine).code128, widths);
  writer.Put(code128::kStartB);
  bool setB = true;
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t c = text[direction >= 0 ? i : text.size() - 1 - i];
    if (c > kLastCharacter) return false;
    const bool needsB = c >= kFirstPrintable;
    // The switch character goes through the writer like data, as it carries a weight in the check
    // sum.
    if (needsB != setB) {
      writer.Put(needsB ? code128::kCodeB : code128::kCodeA);
      setB = needsB;
    }
    writer.Put(needsB ? c - kFirstPrintable : c + kControlOffset);
  }
  writer.Close();
  return true;
}

bool QvoCode128ReencodeText(QvoEngine& engine, const QvoSymbolResult& result, QvoWidthBuffer& widths, uint32_t) {
  if (!result.data) return false;
  // With a negative direction data points at the highest address, so the span begins dataLength -
  // 1 bytes lower and is walked backwards.
  const uint8_t* first = result.direction >= 0 ? result.data : result.data - (result.dataLength - 1);
  return QvoCode128ReencodeSpan(engine, std::span<const uint8_t>(first, result.dataLength), result.direction, widths);
}

bool QvoCode128ReencodeValues(QvoEngine&, const QvoSymbolResult& result, QvoWidthBuffer& widths, uint32_t) {
  if (!result.symbolValues) return false;
  const int8_t direction = result.symbolValueDirection;
  const uint8_t* first = direction >= 0 ? result.symbolValues : result.symbolValues - (result.symbolValueCount - 1);
  return QvoCode128ReencodeValueSpan(std::span<const uint8_t>(first, result.symbolValueCount), direction, widths);
}

}  // namespace kestro::qvo
